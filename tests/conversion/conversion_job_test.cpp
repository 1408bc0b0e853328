/*
 * Exercises the conversion of a trace image into its ASCII text, from the whole-file entry points
 * down to the folder and output-file helpers beneath them. The usual path is to build an image
 * with the fixture functions, write it into a fresh TempDir, convert it with a Recorder's observer
 * attached, then compare the result, the recorded events, the output's bytes and the names left in
 * the folder. kGoodAscii and GoodTrace() are a matched pair shared by many tests, so one cannot
 * change without the other. Signals, file size limits and closed descriptors would disturb the
 * whole process, so they are set in forked children that report through their exit status. The
 * umask and the locale are changed in place and put back before the outcome is checked.
 */
#include "conversion_job.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "expected_messages.h"
#include "recording_observer.h"
#include "trace_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Recorder;
using fixture::TempDir;

// The exact text expected for GoodTrace(), compared byte for byte: CR LF line ends, exponents of
// three digits, and a tab kept after the channel. Samples print as unsigned decimals, so the bytes
// 0x80 and 0xFF must come out as 128 and 255; read as signed bytes they would give -128 and -1.
const std::string kGoodAscii =
    "Title\tVKT320\r\n"
    "WaveLength\t4\r\n"
    "Channel Number\t2M\t\r\n"
    "Sample Rate\t2.0000E-007\r\n"
    "Timebase\t0.0000E+000\r\n"
    "Trigger Delay\t8.0000E-004\r\n"
    "Volts per division\t1.1719E+000\r\n"
    "Volts Full Screen\t1.0000E+001\r\n"
    "Trace Offset in Volts\t5.0000E-001\r\n"
    "Trace Offset in Divs\t4.2667E-001\r\n"
    "Trace Offset in Levels\t12\r\n"
    "Data\r\n"
    "0\r\n127\r\n128\r\n255\r\n";

// The header claims 4 samples and 4 follow, so this trace neither ends early nor has bytes left
// over. A test that wants a failure has to bring it about by some other means than the content.
Bytes GoodTrace() { return fixture::Trace(fixture::TraceHeader("VKT320", 4), {0x00, 0x7F, 0x80, 0xFF}); }

// Names in the folder other than the ones given.
std::vector<std::string> Others(const TempDir& dir, std::vector<std::string> expected) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // Gathers unexpected names only: an expected name that is absent goes unnoticed, so a test
        // that needs a file to exist must check that separately. With an empty expected list the
        // result is all the names in the folder, in no fixed order.
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
    }
    return others;
}

// One conversion that must fail. createInput tells a missing file from an empty one: with the same
// empty content, false writes no file and true writes one of 0 bytes, and the two end in different
// errors.
struct JobCase {
    const char* what;
    const char* name;      // input file name in a fresh folder
    Bytes content;
    bool createInput;
    std::vector<std::string> errors;  // caption: text, in order
    bool targetShown;
};

TEST(ConvertTraceFile, ReportsEachFailureOnceAndWritesNothing) {
    const Bytes header = fixture::ToBytes("|CF,1;|CT|CS,1,0,");
    // Filled up to 60000 bytes, the largest length accepted; the copy below gets one byte more, so
    // 60001 is the smallest length that must be refused.
    Bytes atLimit = header;
    atLimit.resize(60000, 0x41);
    Bytes overLimit = atLimit;
    overLimit.push_back(0x41);
    // The fourth row has two faults, a bad header and a name without .DAT, yet expects the
    // header's error alone. That pins the order of the checks: length, then header, then name.
    const JobCase cases[] = {
        {"missing input", "TR2A.DAT", {}, false, {shown::Line(shown::kLengthQuery)}, false},
        {"empty input", "TR2A.DAT", {}, true, {shown::Line(shown::kBadLength)}, false},
        {"60001 bytes", "TR2A.DAT", overLimit, true, {shown::Line(shown::kBadLength)}, false},
        {"header rejected before the name test", "TR2A.TXT", fixture::ToBytes("|CF,2;|CT|CS,1,0,"), true,
         {shown::Line(shown::kBadHeader)}, false},
        {"no .DAT in the name", "TR2A.TRC", header, true,
         {shown::Line(shown::kBadName)}, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string input = (dir / c.name).string();
        if (c.createInput) fixture::WriteFile(input, c.content);
        Recorder recorder;
        std::string path = input;
        EXPECT_FALSE(ConvertTraceFile(path, recorder.observer())) << c.what;
        // The source is announced even when the file turns out to be missing. The lists are
        // compared whole, so a target event or a second error for the same fault would fail the
        // row.
        std::vector<std::string> expected = {"source " + input};
        for (const auto& e : c.errors) expected.push_back("error " + e);
        EXPECT_EQ(recorder.events, expected) << c.what;
        EXPECT_EQ(Others(dir, {c.name}), std::vector<std::string>{}) << c.what;
    }
}

TEST(ConvertTraceFile, WritesTheAsciiFileBesideTheTrace) {
    TempDir dir;
    const std::string input = (dir / "TR2A.DAT").string();
    fixture::WriteFile(input, GoodTrace());
    Recorder recorder;
    std::string path = input;
    ASSERT_TRUE(ConvertTraceFile(path, recorder.observer()));
    const std::string output = (dir / "TR2A.ASC").string();
    // On success the path passed in is overwritten with the output's path, so it goes in as
    // TR2A.DAT and comes back as TR2A.ASC. This is why the test keeps the input's path in a string
    // of its own.
    EXPECT_EQ(path, output);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"source " + input, "target " + output}));
    EXPECT_EQ(fixture::ReadFile(output), kGoodAscii);
    EXPECT_EQ(Others(dir, {"TR2A.DAT", "TR2A.ASC"}), std::vector<std::string>{});
}

TEST(ConvertTraceFile, AcceptsTheLargestFileAndLowerCaseNames) {
    TempDir dir;
    // The header claims 70000 samples, more than a file of the allowed size can hold. The image
    // starts as the header alone and is then filled with the value 7 up to exactly 60000 bytes,
    // the limit itself.
    Bytes image = fixture::Trace(fixture::TraceHeader("VKT310", 70000), {});
    image.resize(60000, 7);
    fixture::WriteFile(dir / "big.dat", image);
    std::string path = (dir / "big.dat").string();
    Recorder recorder;
    ASSERT_TRUE(ConvertTraceFile(path, recorder.observer()));
    // The new extension follows the case of the old one: .dat becomes .asc, where .DAT becomes
    // .ASC.
    EXPECT_EQ(path, (dir / "big.asc").string());
    const std::string text = fixture::ReadFile(path);
    // The image holds fewer samples than the header claims: the lines stop there.
    const std::size_t samples = 60000 - fixture::TraceHeader("VKT310", 70000).size();
    // Because the compared ending starts at the Data line, it fixes the number of sample lines
    // exactly: one line too many or too few would move Data out of place and fail the match.
    EXPECT_TRUE(text.ends_with("Data\r\n" + [&] {
        std::string lines;
        for (std::size_t i = 0; i < samples; ++i) lines += "7\r\n";
        return lines;
    }()));
}

TEST(ConvertTraceFile, ReplacesAnExistingAsciiFileWhole) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    // Far longer than the new text, so an output written over the old bytes without cutting the
    // file would leave a tail of x's behind.
    fixture::WriteFile(dir / "TR2A.ASC", Bytes(100000, 'x'));
    std::string path = (dir / "TR2A.DAT").string();
    Recorder recorder;
    EXPECT_TRUE(ConvertTraceFile(path, recorder.observer()));
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), kGoodAscii);
    EXPECT_EQ(Others(dir, {"TR2A.DAT", "TR2A.ASC"}), std::vector<std::string>{});
}

// The new .ASC grants no more than the trace does, and its owner can
// always replace it: (trace & 0666 | 0200) & ~umask, with or without an
// old .ASC of other permissions there.
TEST(ConvertTraceFile, OutputPermissionsNeverExceedTheTraces) {
    // Worked through for a trace of 0400 under umask 022: 0400 & 0666 is 0400, with 0200 added it
    // is 0600, and the umask takes nothing from that, so 0600. For 04777 under umask 0 the first
    // step already drops the set-user-ID and execute bits, which leaves 0666.
    struct Case {
        mode_t trace;
        mode_t mask;
        mode_t output;
    } const cases[] = {
        {0600, 022, 0600}, {0644, 022, 0644}, {0444, 022, 0644}, {0400, 022, 0600}, {0666, 002, 0664},
        {0640, 027, 0640}, {0755, 022, 0644}, {0666, 077, 0600}, {04777, 0, 0666},
    };
    for (const bool oldOutput : {false, true}) {
        for (const auto& c : cases) {
            TempDir dir;
            fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
            // Set with chmod rather than at creation, because a creation mode would pass through
            // the umask of whoever runs the tests.
            ASSERT_EQ(chmod((dir / "TR2A.DAT").c_str(), c.trace), 0);
            if (oldOutput) {
                fixture::WriteFile(dir / "TR2A.ASC", fixture::ToBytes("old"));
                // Wider than what the rows expect, apart from the last one, so an output that took
                // over the old file's permissions would be noticed.
                chmod((dir / "TR2A.ASC").c_str(), 0666);
            }
            // The umask belongs to the whole process. It is changed just around the conversion,
            // after the fixture files exist, and restored before the first check, so that a failed
            // assertion cannot leave it set for later tests.
            const mode_t oldMask = umask(c.mask);
            std::string path = (dir / "TR2A.DAT").string();
            const bool converted = ConvertTraceFile(path, {});
            umask(oldMask);
            EXPECT_TRUE(converted);
            struct stat st {};
            ASSERT_EQ(stat((dir / "TR2A.ASC").c_str(), &st), 0);
            // The mask 07777 takes in the set-ID and sticky bits too, so they would show if they
            // were carried over from the trace.
            EXPECT_EQ(st.st_mode & 07777, c.output) << std::oct << "trace " << c.trace << " umask " << c.mask
                                                     << (oldOutput ? " over an old .ASC" : "");
        }
    }
}
// An output folder replaces the trace's folder in the output path, while the file name still comes
// from the trace with its extension changed. Nothing may appear beside the input.
TEST(ConvertTrace, WritesIntoAnotherFolderWhenAsked) {
    TempDir dir;
    fs::create_directory(dir / "in");
    fs::create_directory(dir / "out");
    fixture::WriteFile(dir / "in" / "TR2A.DAT", GoodTrace());
    const std::string path = (dir / "in" / "TR2A.DAT").string();
    const std::string outputDir = (dir / "out").string();
    Recorder recorder;
    const ConversionResult result = ConvertTrace({.path = path, .output = {.dir = outputDir}}, recorder.observer());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.outputPath, (dir / "out" / "TR2A.ASC").string());
    EXPECT_EQ(fixture::ReadFile(dir / "out" / "TR2A.ASC"), kGoodAscii);
    EXPECT_FALSE(fs::exists(dir / "in" / "TR2A.ASC"));
}

// An output place that makes its folder makes it, with the folders above
// it, only for a trace that passed every check; one that cannot be made
// says why, in the result.
TEST(ConvertTrace, MakesTheOutputFolderOnceTheChecksPass) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    fixture::WriteFile(dir / "TR3A.DAT", fixture::ToBytes("no header"));
    fixture::WriteFile(dir / "file", fixture::ToBytes("in the way"));
    const std::string outputDir = (dir / "new" / "below").string();
    const std::string good = (dir / "TR2A.DAT").string();
    const std::string bad = (dir / "TR3A.DAT").string();

    // The bad trace has to come first, while the folder "new" does not exist yet: a folder made
    // before the header check would be seen right after this call. Once the good trace has been
    // converted the folder is there and the question could no longer be asked.
    EXPECT_EQ(ConvertTrace({.path = bad, .output = {.dir = outputDir, .make = true}}, {}).failure.failure,
              Failure::BadHeader);
    EXPECT_FALSE(fs::exists(dir / "new"));

    const ConversionResult made = ConvertTrace({.path = good, .output = {.dir = outputDir, .make = true}}, {});
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.folderNotMade, 0);
    EXPECT_EQ(fixture::ReadFile(dir / "new" / "below" / "TR2A.ASC"), kGoodAscii);

    // A regular file stands where a parent folder is needed, so making the folder fails with
    // ENOTDIR. The result carries that code twice, as folderNotMade and as the failure's
    // systemError, while the observer hears the ordinary "not created" error once.
    const std::string blocked = (dir / "file" / "below").string();
    Recorder recorder;
    const ConversionResult notMade =
        ConvertTrace({.path = good, .output = {.dir = blocked, .make = true}}, recorder.observer());
    EXPECT_EQ(notMade.failure.failure, Failure::NotCreated);
    EXPECT_EQ(notMade.folderNotMade, ENOTDIR);
    EXPECT_EQ(notMade.failure.systemError, ENOTDIR);
    EXPECT_EQ(recorder.errors(), std::vector<std::string>{shown::Line(shown::kNotCreated)});
}

// The output place's folder maker: the root as given, links followed and
// made with its parents; below it a level at a time, a link not followed
// and nothing made through it, and which call failed.
TEST(MakeOutputFolder, MakesTheRootAndEntersSubFoldersWithoutFollowingLinks) {
    TempDir dir;
    fs::create_directory(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
    fixture::WriteFile(dir / "file", fixture::ToBytes("in the way"));

    // "linked" leads to "elsewhere", so a root below it must be made in "elsewhere". For the root
    // a link on the way is followed; the table further down expects the opposite for sub folders.
    const files::Folder root = MakeOutputFolder((dir / "linked" / "new").string(), true);
    ASSERT_TRUE(root.IsOpen());
    EXPECT_TRUE(fs::is_directory(dir / "elsewhere" / "new"));
    EXPECT_EQ(MakeOutputFolder((dir / "absent").string(), false).error(), ENOENT);
    // NotMade marks a code that came from making the folder. The line above did not ask for the
    // folder to be made, so there ENOENT is expected bare, as the error of the opening.
    EXPECT_EQ(MakeOutputFolder((dir / "file" / "below").string(), true).error(), NotMade(ENOTDIR));

    const files::Folder top = files::OpenFolder(dir.path().string());
    // The errors here are bare because they come from the opening, even in the rows that ask for
    // the folder to be made. "file" and "linked" already exist, so there is nothing to make, and
    // it is entering them that fails.
    const struct {
        const char* name;
        bool make;
        int error;  // 0: made (when asked) and open
    } cases[] = {
        {"sub", true, 0},
        {"elsewhere", false, 0},
        {"missing", false, ENOENT},
        {"linked", true, kLinkNotFollowed},
        {"file", true, ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const files::Folder folder = MakeOutputSubFolder(top, c.name, c.make);
        EXPECT_EQ(folder.IsOpen(), c.error == 0);
        if (c.error != 0) {
            EXPECT_EQ(folder.error(), c.error);
        }
    }
    // "sub" was made because its row asked for it; "missing" was merely looked up, and a lookup
    // must not create anything.
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // A parent folder that never opened passes its own error on, marked as a failure to make the
    // sub folder, so the caller still learns the first cause.
    EXPECT_EQ(MakeOutputSubFolder(files::Folder::Failed(EACCES), "sub", true).error(), NotMade(EACCES));
}

// An output of another format: its bytes, made from the loaded trace only
// once the checks passed, written as the .ASC is (under the path given);
// a failure it returns is the conversion's, reported once, and leaves the
// old file as it was.
TEST(ConvertTrace, WritesTheBytesOfAnotherFormat) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    fixture::WriteFile(dir / "TR3A.DAT", fixture::ToBytes("no header"));
    fixture::WriteFile(dir / "TR2A.txt", fixture::ToBytes("old"));
    // Counts the calls of the writer, which proves that a trace failing its checks never reaches
    // it.
    int made = 0;
    // What the writer returns once its bytes are written. It is captured by reference: as it
    // stands here it means success, and setting it later makes the same writer fail after it has
    // already written.
    ConversionFailure failure;
    // The writer gets the checked trace and an output file that is already open, and it decides
    // the content alone. An error from Write is handed back as a NotWritten failure with the
    // system's code; putting the file in place or dropping it is left to the conversion.
    const TraceOutputWriter write = [&](const LoadedTrace& trace, files::OutputFile& file) {
        ++made;
        const std::string bytes = std::to_string(trace.sampleCount) + " samples";
        if (const int error = file.Write(bytes.data(), bytes.size()); error != 0)
            return ConversionFailure{Failure::NotWritten, error};
        return failure;
    };
    const auto convert = [&](const char* name, const char* output, ConversionWorkspace* workspace = nullptr) {
        Recorder recorder;
        const std::string path = (dir / name).string();
        const std::string outputPath = (dir / output).string();
        ConversionRequest request;
        request.path = path;
        // Names the output file itself, where output.dir in the other tests names just its folder.
        // The extension is therefore the caller's choice and is not derived from the trace.
        request.output.path = outputPath;
        request.write = write;
        request.workspace = workspace;
        const ConversionResult result = ConvertTrace(request, recorder.observer());
        return std::pair{result, recorder.errors()};
    };

    EXPECT_EQ(convert("TR3A.DAT", "TR3A.txt").first.failure.failure, Failure::BadHeader);
    EXPECT_EQ(made, 0);

    ConversionWorkspace workspace;
    const auto [written, errors] = convert("TR2A.DAT", "TR2A.txt", &workspace);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(written.outputPath, (dir / "TR2A.txt").string());
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.txt"), "4 samples");
    EXPECT_EQ(errors, std::vector<std::string>{});

    // From here on the writer writes its bytes and then reports a full disk. The output is
    // complete as far as the file goes, and must still be dropped because of what the writer
    // returned.
    failure = {Failure::NotWritten, ENOSPC};
    // The conversion above replaced this file with "4 samples", so the old content is put back for
    // the comparison at the end to mean something.
    fixture::WriteFile(dir / "TR2A.txt", fixture::ToBytes("old"));
    const auto [failed, told] = convert("TR2A.DAT", "TR2A.txt");
    EXPECT_EQ(failed.failure.failure, Failure::NotWritten);
    EXPECT_EQ(failed.failure.systemError, ENOSPC);
    EXPECT_EQ(told, std::vector<std::string>{shown::Line(shown::kNotWritten)});
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.txt"), "old");
    EXPECT_EQ(Others(dir, {"TR2A.DAT", "TR3A.DAT", "TR2A.txt"}), std::vector<std::string>{});
}

TEST(ConvertTraceFile, LeavesAnUnwritableTargetAlone) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    fs::create_directory(dir / "TR2A.ASC");
    // Something inside the folder, so that a conversion which cleared the way by removing the
    // folder would be found out.
    fixture::WriteFile(dir / "TR2A.ASC" / "keep", Bytes{1});
    std::string path = (dir / "TR2A.DAT").string();
    Recorder recorder;
    EXPECT_FALSE(ConvertTraceFile(path, recorder.observer()));
    EXPECT_EQ(recorder.events.back(), "error " + shown::Line(shown::kNotCreated));
    EXPECT_TRUE(fs::exists(dir / "TR2A.ASC" / "keep"));
    EXPECT_EQ(Others(dir, {"TR2A.DAT", "TR2A.ASC"}), std::vector<std::string>{});
}

TEST(ConvertTraceFile, ReportsAFailedWriteAndKeepsTheOldFile) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    fixture::WriteFile(dir / "TR2A.ASC", fixture::ToBytes("old"));
    // A file size limit stands in for a full disk, in a child so that the
    // limit goes with it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Going past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write return an error instead, and that is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        // 100 bytes is less than the text of the trace, so the output file can be created but not
        // written in full.
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string path = (dir / "TR2A.DAT").string();
        Recorder recorder;
        const bool converted = ConvertTraceFile(path, recorder.observer());
        // Three events are expected: the source, the target, and the write error. The target has
        // been announced by then, because the failure comes while the output is being written.
        const bool told = recorder.events.size() == 3 &&
                          recorder.events[2] == "error " + shown::Line(shown::kNotWritten);
        // Leaves without running destructors, since the child holds a copy of the parent's TempDir
        // and would otherwise remove the folder the parent still has to inspect. The child's
        // verdict travels in the exit status because its test results would not reach the parent.
        _exit(!converted && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), "old");
    EXPECT_EQ(Others(dir, {"TR2A.DAT", "TR2A.ASC"}), std::vector<std::string>{});
}

TEST(ConvertTraceFile, PrintsTheSameUnderACommaDecimalLocale) {
    // In this locale the C library's number formatting writes a decimal comma, so 1.1719E+000
    // would become 1,1719E+000. The output is a file format and must keep the point.
    const char* comma = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (comma == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    std::string path = (dir / "TR2A.DAT").string();
    Recorder recorder;
    const bool converted = ConvertTraceFile(path, recorder.observer());
    // Restored before the assertion, which returns from the test when it fails and would leave the
    // comma locale to the tests that follow.
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(converted);
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), kGoodAscii);
}

}  // namespace

namespace {

// A header that claims samples but has no comma after its wave length, so
// that no data offset is found: its own bytes must not become samples.
TEST(ConvertTraceFile, NoDataOffsetWithSamplesClaimedIsAHeaderError) {
    // The first row claims 8 samples, but a space follows the 8 instead of a comma, so the start
    // of the data is unknown and the conversion must fail. The last row differs in that single
    // byte and converts. With a count of zero or less there are no samples to print, so a missing
    // offset does no harm.
    struct Case {
        const char* what;
        std::string image;
        bool converted;
    } const cases[] = {
        {"samples claimed, no offset", "|CF,1;|CT|CS,1,8 12345678", false},
        {"no size record at all, none claimed", "|CF,1;|CT 12345678", true},
        {"zero samples claimed, no offset", "|CF,1;|CT|CS,1,0 12345678", true},
        {"negative count, no offset", "|CF,1;|CT|CS,1,-3 12345678", true},
        {"an offset found", "|CF,1;|CT|CS,1,8,12345678", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fixture::WriteFile(dir / "TR2A.DAT", fixture::ToBytes(c.image));
        const std::string path = (dir / "TR2A.DAT").string();
        Recorder recorder;
        const ConversionResult result = ConvertTrace({.path = path}, recorder.observer());
        const ConversionFailure& failure = result.failure;
        EXPECT_EQ(result.ok(), c.converted) << c.what;
        if (c.converted) continue;
        EXPECT_EQ(failure.failure, Failure::BadHeader) << c.what;
        EXPECT_EQ(recorder.errors(), std::vector<std::string>{shown::Line(shown::kBadHeader)})
            << c.what;
        EXPECT_EQ(Others(dir, {"TR2A.DAT"}), std::vector<std::string>{}) << c.what;
    }
}

// What stands where the .ASC goes: replaced by a rename, never opened or
// written through, unless it is a folder or a regular file that may not be
// written.
TEST(ConvertTraceFile, OldOutputIsNeverOpened) {
    struct Case {
        const char* what;
        // Puts the old entry at target. elsewhere is a file in another folder that the entry may
        // lead to, and its content must survive the conversion.
        std::function<void(const fs::path& target, const fs::path& elsewhere)> plant;
        bool converted;
    } const cases[] = {
        {"link to another file",
         [](const fs::path& target, const fs::path& elsewhere) { fs::create_symlink(elsewhere, target); }, true},
        {"link to nothing", [](const fs::path& target, const fs::path&) { fs::create_symlink("nowhere", target); },
         true},
        {"link to a folder",
         [](const fs::path& target, const fs::path& elsewhere) {
             // This link leads to a folder and must still be replaced, while a real folder at the
             // same place is refused. The decision therefore has to look at the link itself and
             // not at what it points to.
             fs::create_symlink(elsewhere.parent_path(), target);
         },
         true},
        {"FIFO", [](const fs::path& target, const fs::path&) { ASSERT_EQ(mkfifo(target.c_str(), 0644), 0); }, true},
        {"hard link to another file",
         [](const fs::path& target, const fs::path& elsewhere) { fs::create_hard_link(elsewhere, target); }, true},
        {"folder", [](const fs::path& target, const fs::path&) { fs::create_directory(target); }, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directory(dir / "in");
        fixture::WriteFile(dir / "in" / "TR2A.DAT", GoodTrace());
        const fs::path elsewhere = dir / "other" / "precious";
        fs::create_directory(elsewhere.parent_path());
        fixture::WriteFile(elsewhere, fixture::ToBytes("precious"));
        const fs::path target = dir / "in" / "TR2A.ASC";
        c.plant(target, elsewhere);

        // In a child with a bound: opening a FIFO for writing would wait.
        std::string path = (dir / "in" / "TR2A.DAT").string();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The default action of SIGALRM ends the child, so a conversion that hangs on the FIFO
            // shows up as a child that did not exit normally, instead of stalling the whole test
            // run.
            alarm(20);
            _exit(ConvertTraceFile(path, {}) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status) == 0, c.converted) << c.what;
        // Matters most for the hard link, where target and elsewhere are one file under two names:
        // writing into the old output would change both, while a rename detaches just the target.
        EXPECT_EQ(fixture::ReadFile(elsewhere), "precious") << c.what;
        if (c.converted) {
            // symlink_status does not follow links. A link left in place that leads to a regular
            // file would pass a plain status check, but it fails this one.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << c.what;
            EXPECT_EQ(fixture::ReadFile(target), kGoodAscii) << c.what;
        } else {
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(target))) << c.what;
        }
        EXPECT_EQ(Others(dir, {"in", "other"}), std::vector<std::string>{});
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir / "in")) names.push_back(entry.path().filename());
        // Directory iteration gives names in no fixed order, so they are sorted before being
        // compared as a list.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"TR2A.ASC", "TR2A.DAT"})) << c.what;
    }
}

// Cancelled is asked before anything and just before the output is put in
// place; a yes leaves everything as it was and reports nothing.
TEST(ConvertTraceFile, CancelledDiscardsTheOutput) {
    // The number of the question that is answered with yes. 1 stops the conversion before it has
    // announced anything; 2 stops it when the output is finished and only needs its name.
    for (const int yesAt : {1, 2}) {
        for (const bool oldOutput : {false, true}) {
            TempDir dir;
            fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
            if (oldOutput) fixture::WriteFile(dir / "TR2A.ASC", fixture::ToBytes("old"));
            Recorder recorder;
            ConversionObserver observer = recorder.observer();
            int asked = 0;
            std::vector<std::string> seenAtCommit;
            // Replaces this one callback and keeps the recorder's others, so the events are still
            // collected. The question is counted first and answered afterwards, which lets the
            // second one list the folder even when its answer is yes.
            observer.Cancelled = [&] {
                if (++asked == 2) {
                    // The finished output, not yet in place: no name of its own.
                    for (const auto& entry : fs::directory_iterator(dir.path()))
                        seenAtCommit.push_back(entry.path().filename());
                }
                return asked == yesAt;
            };
            const std::string path = (dir / "TR2A.DAT").string();
            const ConversionResult result = ConvertTrace({.path = path}, observer);
            EXPECT_EQ(result.failure.failure, Failure::Cancelled);
            // Nothing may be asked again after a yes, and the second question must really have
            // come when the first was answered no.
            EXPECT_EQ(asked, yesAt);
            EXPECT_EQ(recorder.errors(), std::vector<std::string>{});
            // A yes at once leaves no events at all. At the second question the source and the
            // target have been announced, and the cancellation itself adds no error.
            EXPECT_EQ(recorder.events.size(), yesAt == 1 ? 0u : 2u);
            std::vector<std::string> expected = {"TR2A.DAT"};
            if (oldOutput) expected.push_back("TR2A.ASC");
            EXPECT_EQ(Others(dir, expected), std::vector<std::string>{});
            if (oldOutput) {
                EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), "old");
            }
            // Equality here depends on the file system offering unnamed files. Where the output
            // goes through a named temporary, its .tmp name would be in the listing too.
            if (yesAt == 2) {
                std::sort(seenAtCommit.begin(), seenAtCommit.end());
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(seenAtCommit, expected) << "a temporary name showed before the output was complete";
            }
        }
    }
}

// Killed just before its output is in place, a conversion leaves nothing:
// the output had no name yet.
TEST(ConvertTraceFile, KilledBeforeCommitLeavesNothing) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ConversionObserver observer;
        int asked = 0;
        observer.Cancelled = [&] {
            // The second question comes when the output is finished but not yet in place. SIGKILL
            // cannot be caught, so no destructor or handler of the conversion runs, and whatever
            // cleaning up there is must come from the system dropping a file without a name.
            if (++asked == 2) raise(SIGKILL);
            return false;
        };
        std::string path = (dir / "TR2A.DAT").string();
        ConvertTraceFile(path, observer);
        // Reached only if the signal was never raised. The parent requires death by a signal, so a
        // conversion that stopped asking the second question fails the test instead of passing by
        // accident.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Others(dir, {"TR2A.DAT"}), std::vector<std::string>{});
}

// The system's calls end a path at a NUL byte: such a path would name
// another file (the trace itself, for "TR2A.DAT\0.DAT", whose .ASC would
// then be written over it). It is refused before any of them.
TEST(ConvertTraceFile, RefusesAPathHoldingANulByte) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    // The lengths are given explicitly because a string built from a plain literal would end at
    // the leading NUL. "\0.DAT" counts 5 bytes and "\0/TR2A.DAT" 10. Both paths end in .DAT as a
    // whole, so a look at the extension alone would not refuse them.
    const std::string paths[] = {
        (dir / "TR2A.DAT").string() + std::string("\0.DAT", 5),
        (dir / "TR2A.DAT").string() + std::string("\0/TR2A.DAT", 10),
    };
    for (const std::string& given : paths) {
        const ConversionFailure failure = ConvertTrace({.path = given}, {}).failure;
        // The refusal is reported like a failed length query, the first thing that can go wrong
        // with an input, and carries EINVAL though no system call was made.
        EXPECT_EQ(failure.failure, Failure::LengthQuery);
        EXPECT_EQ(failure.systemError, EINVAL);
        // Loading alone refuses the path in the same way, so the rule does not depend on going
        // through a conversion.
        const LoadedTrace trace = LoadTrace({.path = given});
        EXPECT_EQ(trace.failure.failure, Failure::LengthQuery);
        EXPECT_EQ(trace.failure.systemError, EINVAL);
    }
    const std::string path = (dir / "TR2A.DAT").string();
    const std::string outputDir("out\0put", 7);
    // Here the trace's own path is good and its checks pass, so the NUL in the output folder comes
    // up later, as an output that could not be created.
    const ConversionFailure failure = ConvertTrace({.path = path, .output = {.dir = outputDir}}, {}).failure;
    EXPECT_EQ(failure.failure, Failure::NotCreated);
    EXPECT_EQ(failure.systemError, EINVAL);
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.DAT"), fixture::ToString(GoodTrace()));
    EXPECT_EQ(Others(dir, {"TR2A.DAT"}), std::vector<std::string>{});
}

// The .ASC carries the modification time its trace had when it was opened,
// to the nanosecond, new or over an old one. A trace written over after its
// read (here just before the output is put in place, where the job asks
// Cancelled) is then newer than the .ASC made of what was read.
TEST(ConvertTraceFile, OutputHasTheTimeTheTraceHadWhenItWasRead) {
    // A moment long past with a fraction that is not round. A trace rewritten during the test gets
    // a clearly later second, and a time kept only to the second or the microsecond would lose
    // digits.
    constexpr timespec kMeasured = {1234567890, 123456789};
    for (const bool oldOutput : {false, true}) {
        SCOPED_TRACE(oldOutput ? "over an old .ASC" : "new");
        TempDir dir;
        const fs::path input = dir / "TR2A.DAT";
        fixture::WriteFile(input, GoodTrace());
        if (oldOutput) fixture::WriteFile(dir / "TR2A.ASC", fixture::ToBytes("old"));
        // utimensat takes the access time first and the modification time second; both are set to
        // the same moment.
        const timespec times[2] = {kMeasured, kMeasured};
        ASSERT_EQ(utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
        ConversionObserver observer;
        int asked = 0;
        observer.Cancelled = [&] {
            // Rewrites the trace after it was read, with six samples instead of four. The output
            // must still hold the four that were read, and it must carry the time that belongs to
            // them.
            if (++asked == 2) fixture::WriteFile(input, fixture::Trace(fixture::TraceHeader("VKT320", 6), Bytes(6, 9)));
            return false;
        };
        std::string path = input.string();
        ASSERT_TRUE(ConvertTraceFile(path, observer));
        EXPECT_EQ(asked, 2);
        // path now names the .ASC, because the conversion replaced it, while input still names the
        // trace. The two stat calls below rely on this.
        EXPECT_EQ(fixture::ReadFile(path), kGoodAscii);
        struct stat output {};
        struct stat trace {};
        ASSERT_EQ(stat(path.c_str(), &output), 0);
        ASSERT_EQ(stat(input.c_str(), &trace), 0);
        EXPECT_EQ(output.st_mtim.tv_sec, kMeasured.tv_sec);
        EXPECT_EQ(output.st_mtim.tv_nsec, kMeasured.tv_nsec);
        // Confirms that the trace really was rewritten in the middle; without that the checks
        // above would say little about which of the two times was taken.
        EXPECT_GT(trace.st_mtim.tv_sec, kMeasured.tv_sec);
    }
}

// LoadTrace runs every check up to the name and keeps what it read.
TEST(LoadTrace, HoldsTheImageTheHeaderAndTheOutputPath) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    // A good image under a wrong extension, so that the BadName row further down can fail by its
    // name alone.
    fixture::WriteFile(dir / "TR2A.TXT", GoodTrace());
    chmod((dir / "TR2A.DAT").c_str(), 0640);
    const std::string path = (dir / "TR2A.DAT").string();
    // The output folder does not have to exist for a load: its path is joined with the new file
    // name and nothing is opened or created there.
    const LoadedTrace trace = LoadTrace({.path = path, .output = {.dir = "/out"}});
    ASSERT_TRUE(trace.ok());
    EXPECT_EQ(trace.length, static_cast<std::int32_t>(GoodTrace().size()));
    EXPECT_EQ(Bytes(trace.image.get(), trace.image.get() + trace.length), GoodTrace());
    EXPECT_EQ(trace.info.lWaveLength, 4);
    EXPECT_EQ(trace.info.nChannel, 1);
    EXPECT_EQ(trace.dataOffset, fixture::TraceHeader("VKT320", 4).size());
    EXPECT_EQ(trace.outputPath, "/out/TR2A.ASC");
    // The permission bits alone, without the file type. The conversion needs them later to limit
    // the permissions of the output.
    EXPECT_EQ(trace.permissions, 0640u);
    EXPECT_FALSE(fs::exists("/out/TR2A.ASC"));

    // The first three rows fail before there is a file to read, each with the system's own code. A
    // folder gets past the length query and fails when it is read, with EISDIR. A wrong name
    // involves no system call, so its code is 0.
    struct Case {
        std::string path;
        Failure failure;
        int systemError;
    } const cases[] = {
        {(dir / "missing" / "TR2A.DAT").string(), Failure::LengthQuery, ENOENT},
        {(dir / "TR2A.DAT" / "x.DAT").string(), Failure::LengthQuery, ENOTDIR},
        {"", Failure::LengthQuery, ENOENT},
        {(dir / "TR2A.TXT").string(), Failure::BadName, 0},
        {dir.path().string(), Failure::NotReadWhole, EISDIR},
    };
    for (const auto& c : cases) {
        const LoadedTrace failed = LoadTrace({.path = c.path});
        EXPECT_EQ(failed.failure.failure, c.failure) << c.path;
        EXPECT_EQ(failed.failure.systemError, c.systemError) << c.path;
        // After a failure the image is gone, whichever check failed, so a caller must look at ok()
        // before touching the bytes.
        EXPECT_EQ(failed.image, nullptr) << c.path;
    }
}

// The loaded trace knows the samples its file holds beside the wave length
// its header claims. A strict conversion fails a trace that ends early after
// every other check, writes nothing and keeps the old .ASC; any other trace
// it converts as a lenient one does.
TEST(LoadTrace, CountsTheSamplesHeldAndStrictFailsATraceThatEndsEarly) {
    // words chooses both the model in the title and samples of two bytes instead of one. claimed
    // goes into the header and has no effect on how many sample bytes follow, which is how the
    // rows below make the two disagree.
    const auto trace = [](std::int32_t claimed, bool words, Bytes samples) {
        return fixture::Trace(fixture::TraceHeader(words ? "VKT410" : "VKT320", claimed, words), samples);
    };
    // sampleCount is the smaller of what is claimed and what is held, in whole samples. Five bytes
    // of word samples hold 2 and leave a byte over: with 3 claimed the trace ends early, with 2
    // claimed it does not.
    struct Case {
        const char* what;
        Bytes image;
        std::size_t sampleCount;
        bool endsEarly;
    } const cases[] = {
        {"byte samples, fewer than claimed", trace(2000, false, Bytes(598, 9)), 598, true},
        {"byte samples, one fewer than claimed", trace(4, false, {1, 2, 3}), 3, true},
        {"byte samples, as claimed", trace(4, false, {1, 2, 3, 4}), 4, false},
        {"byte samples, more than claimed", trace(4, false, {1, 2, 3, 4, 5, 6}), 4, false},
        {"none claimed", trace(0, false, {1, 2}), 0, false},
        {"word samples, fewer than claimed, an odd byte left", trace(3, true, {1, 2, 3, 4, 5}), 2, true},
        {"word samples, as claimed, an odd byte left", trace(2, true, {1, 2, 3, 4, 5}), 2, false},
    };
    const std::string ends = "error " + shown::Line(shown::kEndsEarly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = (dir / "TR2A.DAT").string();
        const std::string output = (dir / "TR2A.ASC").string();
        fixture::WriteFile(input, c.image);

        const LoadedTrace lenient = LoadTrace({.path = input});
        ASSERT_TRUE(lenient.ok());
        EXPECT_EQ(lenient.sampleCount, c.sampleCount);
        EXPECT_EQ(lenient.endsEarly(), c.endsEarly);
        // The same file loaded strictly. The early end is now a failure, so the image is dropped
        // as well, while a trace that holds what it claims loads as before.
        const LoadedTrace strict = LoadTrace({.path = input, .checks = {.strict = true}});
        EXPECT_EQ(strict.failure.failure, c.endsEarly ? Failure::EndsEarly : Failure::None);
        EXPECT_EQ(strict.image == nullptr, c.endsEarly);

        // Lenient: converted, and the result tells what the trace holds.
        Recorder recorder;
        const ConversionObserver observer = recorder.observer();
        const ConversionResult lenientResult = ConvertTrace({.path = input}, observer);
        ASSERT_TRUE(lenientResult.ok());
        EXPECT_EQ(lenientResult.sampleCount, c.sampleCount);
        EXPECT_EQ(lenientResult.waveLength, lenient.info.lWaveLength);
        EXPECT_EQ(lenientResult.endsEarly(), c.endsEarly);
        // A lenient conversion says nothing of the early end to the observer; the result is the
        // one place where it can be seen.
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"source " + input, "target " + output}));
        const std::string converted = fixture::ReadFile(output);

        // Stands in for an earlier output. The strict conversion below must either leave it
        // untouched or replace it with the same text the lenient one wrote.
        fixture::WriteFile(output, fixture::ToBytes("old"));
        // The observer keeps adding to the same recorder, so the lenient run's events have to go
        // before the strict run is compared.
        recorder.events.clear();
        const ConversionResult strictResult = ConvertTrace({.path = input, .checks = {.strict = true}}, observer);
        const ConversionFailure& failure = strictResult.failure;
        EXPECT_EQ(strictResult.ok(), !c.endsEarly);
        if (c.endsEarly) {
            // No target event: the strict check fails before the output is announced, unlike a
            // failed write, which comes after it.
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"source " + input, ends}));
            EXPECT_EQ(failure.failure, Failure::EndsEarly);
            EXPECT_EQ(failure.systemError, 0);
            EXPECT_EQ(fixture::ReadFile(output), "old");
        } else {
            EXPECT_EQ(fixture::ReadFile(output), converted);
        }
        EXPECT_EQ(Others(dir, {"TR2A.DAT", "TR2A.ASC"}), std::vector<std::string>{});
    }

    // The checks every conversion makes come first.
    TempDir dir;
    // This image ends early and its name is wrong as well. BadName must win even under a strict
    // load, which puts the early end last among the checks.
    fixture::WriteFile(dir / "TR2A.TXT", cases[0].image);
    const std::string named = (dir / "TR2A.TXT").string();
    EXPECT_EQ(LoadTrace({.path = named, .checks = {.strict = true}}).failure.failure, Failure::BadName);
}

// A conversion given its folders reads and writes through them, whatever
// the paths now lead to.
TEST(ConvertTrace, UsesTheFoldersItWasGiven) {
    TempDir dir;
    fs::create_directories(dir / "in");
    fs::create_directories(dir / "out");
    fixture::WriteFile(dir / "in" / "TR2A.DAT", GoodTrace());
    // Opened while the paths still lead here. From then on the handles stand for the folders
    // themselves, so the renames below change their names but not what the conversion reaches.
    const files::Folder input = files::OpenFolder((dir / "in").string());
    const files::Folder output = files::OpenFolder((dir / "out").string());
    ASSERT_TRUE(input.IsOpen());
    ASSERT_TRUE(output.IsOpen());
    // Both folders move away; the paths now name nothing.
    fs::rename(dir / "in", dir / "in2");
    fs::rename(dir / "out", dir / "out2");

    const std::string path = (dir / "in" / "TR2A.DAT").string();
    const std::string shownDir = (dir / "out").string();
    Recorder recorder;
    int opened = 0;
    // Called by the conversion when it needs the folder, and counted to show that it is asked just
    // once. It returns a reference, so the Folder must outlive the conversion; without the written
    // return type the lambda would return a Folder by value.
    const OutputPlace place{.dir = shownDir, .open = [&]() -> const files::Folder& {
                                ++opened;
                                return output;
                            }};
    const ConversionResult result = ConvertTrace({.path = path, .folder = &input, .output = place}, recorder.observer());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(opened, 1);
    // The reported path is put together from the folder name that was passed in, although the file
    // itself lies in the renamed folder, as the next line shows.
    EXPECT_EQ(result.outputPath, shownDir + "/TR2A.ASC");
    EXPECT_EQ(fixture::ReadFile(dir / "out2" / "TR2A.ASC"), kGoodAscii);

    // An output folder that will not open fails the trace, after the checks.
    const files::Folder link = files::Folder::Failed(ELOOP);
    const OutputPlace refused{.dir = shownDir, .open = [&]() -> const files::Folder& { return link; }};
    const ConversionFailure failure =
        ConvertTrace({.path = path, .folder = &input, .output = refused}, recorder.observer()).failure;
    EXPECT_EQ(failure.failure, Failure::NotCreated);
    EXPECT_EQ(failure.systemError, ELOOP);
}

// One workspace carried through a batch: each .ASC equals the one a
// conversion without it writes, whatever came before (a longer text in the
// kept buffer, other folders opened, an old .ASC replaced, a failure).
TEST(ConvertTraceFile, AWorkspaceChangesNoOutput) {
    Bytes longSamples(59000);
    // Multiplying by 37, an odd number, and keeping the low byte runs through all 256 values
    // before repeating, so the text mixes numbers of one, two and three digits.
    for (std::size_t i = 0; i < longSamples.size(); ++i) longSamples[i] = static_cast<unsigned char>(i * 37);
    // The order of the steps is part of the test, since they share one workspace: a very long text
    // first, a short one in the same folder, word samples into another folder, a trace that fails,
    // and then two that replace old files. Moving a step changes what the next one inherits.
    struct Step {
        const char* folder;
        const char* name;
        Bytes trace;
        const char* outputDir;  // below the test folder; "" beside the trace
        bool oldOutput;
        bool converted;
    } const steps[] = {
        {"a", "TR1A.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 59000), longSamples), "", false, true},
        {"a", "TR2A.DAT", GoodTrace(), "", false, true},
        {"b", "TR3A.DAT", fixture::Trace(fixture::TraceHeader("VKT310", 3, true), {0xFF, 0xFF, 0, 7, 1, 0}), "out1",
         false, true},
        {"b", "TR4A.DAT", fixture::ToBytes("no header"), "out1", false, false},
        {"a", "TR1B.DAT", GoodTrace(), "out2", true, true},
        {"a", "TR2B.DAT", GoodTrace(), "", true, true},
    };
    TempDir dir;
    // Receives the same files and the same steps in the same order, but is converted without a
    // workspace, which makes it the measure for the first folder.
    TempDir reference;
    ConversionWorkspace workspace;
    for (const Step& step : steps) {
        for (const fs::path& root : {dir.path(), reference.path()}) {
            fs::create_directories(root / step.folder);
            fixture::WriteFile(root / step.folder / step.name, step.trace);
            const fs::path outputDir = *step.outputDir ? root / step.outputDir : root / step.folder;
            fs::create_directories(outputDir);
            // Both old files are written in either of the two steps that ask for them, so one of
            // them stays behind unconverted in each folder. That happens in both trees alike and
            // does not disturb the comparison of names at the end.
            if (step.oldOutput) fixture::WriteFile(outputDir / "TR1B.ASC", Bytes(300000, 'x'));
            if (step.oldOutput) fixture::WriteFile(outputDir / "TR2B.ASC", Bytes(300000, 'x'));
        }
        const std::string path = (dir / step.folder / step.name).string();
        const std::string referencePath = (reference / step.folder / step.name).string();
        const std::string outputDir = *step.outputDir ? (dir / step.outputDir).string() : "";
        const std::string referenceDir = *step.outputDir ? (reference / step.outputDir).string() : "";
        EXPECT_EQ(ConvertTrace({.path = path, .output = {.dir = outputDir}, .workspace = &workspace}, {}).ok(),
                  step.converted)
            << step.name;
        EXPECT_EQ(ConvertTrace({.path = referencePath, .output = {.dir = referenceDir}}, {}).ok(), step.converted)
            << step.name;
        if (step.converted) {
            EXPECT_EQ(fixture::ReadFile(path), fixture::ReadFile(referencePath)) << step.name;
            EXPECT_EQ(fs::relative(path, dir.path()), fs::relative(referencePath, reference.path())) << step.name;
        }
    }
    // This short text was written straight after that of the 59000 samples, so anything left over
    // from the longer text in the kept buffer would show here.
    EXPECT_EQ(fixture::ReadFile(dir / "a" / "TR2A.ASC"), kGoodAscii);
    for (const char* folder : {"a", "b", "out1", "out2"}) {
        std::vector<std::string> names;
        std::vector<std::string> referenceNames;
        for (const auto& entry : fs::directory_iterator(dir / folder)) names.push_back(entry.path().filename());
        for (const auto& entry : fs::directory_iterator(reference / folder))
            referenceNames.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        std::sort(referenceNames.begin(), referenceNames.end());
        EXPECT_EQ(names, referenceNames) << folder;
    }
}

// Deeper than PATH_MAX: each folder is opened once and used by handle, so
// only each name must fit.
TEST(ConvertTraceFile, PathsLongerThanPathMax) {
    TempDir dir;
    const std::string name(200, 'd');
    files::Folder folder = files::OpenFolder(dir.path().string());
    std::string path = dir.path().string();
    int depth = 0;
    // Each round adds 201 characters, a slash and the name. With a PATH_MAX of 4096 it takes about
    // 22 folders to pass 4396, while the single name of 200 stays within what a file system
    // accepts.
    while (path.size() <= PATH_MAX + 300) {
        ASSERT_EQ(files::MakeSubFolder(folder, name), 0);
        // Each folder is opened from the handle of the one above it, because the joined path soon
        // becomes too long for any call that takes it whole. The assignment then lets the upper
        // handle go.
        folder = files::OpenSubFolder(folder, name, false);
        ASSERT_TRUE(folder.IsOpen());
        path += "/" + name;
        ++depth;
    }
    {
        const Bytes trace = GoodTrace();
        // The trace is created relative to the folder's handle for the same reason: an open of the
        // full path would fail with ENAMETOOLONG.
        const int fd = openat(folder.descriptor(), "TR2A.DAT", O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, trace.data(), trace.size()), static_cast<ssize_t>(trace.size()));
        close(fd);
    }
    std::string input = path + "/TR2A.DAT";
    Recorder recorder;
    EXPECT_TRUE(ConvertTraceFile(input, recorder.observer())) << ::testing::PrintToString(recorder.errors());
    EXPECT_EQ(input, path + "/TR2A.ASC");
    // Into another deep folder too.
    const std::string again = path + "/TR2A.DAT";
    const std::string outputDir = path + "/out";
    ASSERT_EQ(files::MakeSubFolder(folder, "out"), 0);
    EXPECT_TRUE(ConvertTrace({.path = again, .output = {.dir = outputDir}}, recorder.observer()).ok());

    std::vector<files::FolderEntry> entries;
    ASSERT_EQ(files::ListFolder(folder, &entries), 0);
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    // Compared in byte order, in which capitals sort before small letters, so "out" comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"TR2A.ASC", "TR2A.DAT", "out"}));
    // Zero-filled and read one byte short of its size, so the text is terminated whatever number
    // of bytes arrives.
    char text[64] = {};
    const int fd = openat(folder.descriptor(), "out/TR2A.ASC", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_GT(read(fd, text, sizeof text - 1), 0);
    close(fd);
    EXPECT_TRUE(std::string(text).starts_with("Title\tVKT320\r\n"));

    // Taken down from the inside out: the whole path is too long for the
    // removal of the temporary folder.
    unlinkat(folder.descriptor(), "out/TR2A.ASC", 0);
    unlinkat(folder.descriptor(), "out", AT_REMOVEDIR);
    unlinkat(folder.descriptor(), "TR2A.ASC", 0);
    unlinkat(folder.descriptor(), "TR2A.DAT", 0);
    // Climbs one level per round: the parent is opened through the child's handle first, since
    // that is the only short way to reach it, and then the child, by now empty, is removed by
    // name. depth stops the climb at the temporary folder itself.
    for (; depth > 0; --depth) {
        files::Folder parent = files::OpenSubFolder(folder, "..", false);
        ASSERT_TRUE(parent.IsOpen());
        unlinkat(parent.descriptor(), name.c_str(), AT_REMOVEDIR);
        folder = std::move(parent);
    }
}

// Where the file system refuses unnamed files the output goes through a
// named temporary, which is removed unless put in place.
TEST(OutputFile, NamedTemporaryWhenUnnamedIsNotOffered) {
    TempDir dir;
    const files::Folder folder = files::OpenFolder(dir.path().string());
    {
        // This block ends without a Commit, so the destructor has to remove the temporary. The
        // listing after the block checks that it did.
        files::OutputFile file;
        ASSERT_EQ(file.Create(folder, "TR2A.ASC", 0644, false), 0);
        EXPECT_FALSE(file.unnamed());
        ASSERT_EQ(file.Write("abc", 3), 0);
        const std::vector<std::string> during = Others(dir, {});
        // While the file is being written the folder shows one entry, the temporary; the final
        // name must not appear before Commit.
        ASSERT_EQ(during.size(), 1u);
        EXPECT_TRUE(during[0].starts_with(".TR2A.ASC.") && during[0].ends_with(".tmp")) << during[0];
    }
    EXPECT_EQ(Others(dir, {}), std::vector<std::string>{});  // discarded
    {
        files::OutputFile file;
        // 255 bytes is the usual limit for one name. The temporary's name adds a leading dot and a
        // .tmp ending, so it cannot contain the whole of such a name and still fit.
        ASSERT_EQ(file.Create(folder, std::string(255, 'L'), 0644, false), 0);  // its temporary fits too
        ASSERT_EQ(file.Write("abc", 3), 0);
        // The time is set after the last write, which would otherwise move it on, and before
        // Commit, so the file never appears under its final name with another time.
        ASSERT_EQ(file.SetModified({1234567890, 123456789}), 0);
        ASSERT_EQ(file.Commit(false), 0);
    }
    EXPECT_EQ(Others(dir, {}), std::vector<std::string>{std::string(255, 'L')});
    EXPECT_EQ(fixture::ReadFile(dir / std::string(255, 'L')), "abc");
    struct stat written {};
    ASSERT_EQ(stat((dir / std::string(255, 'L')).c_str(), &written), 0);
    EXPECT_EQ(written.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(written.st_mtim.tv_nsec, 123456789);
}

// The descriptors closed in a child before the call come back on the null
// device, each with its direction, and a file opened next gets none of them.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnTheNullDevice) {
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    // Each digit stands for a descriptor that is closed before the call, so "02" closes standard
    // input and standard error and leaves standard output alone.
    for (const std::string closed : {"", "0", "1", "2", "02", "012"}) {
        SCOPED_TRACE("closed: " + closed);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (const char fd : closed) close(fd - '0');
            const files::StandardDescriptors found = files::OpenClosedStandardDescriptors();
            int wrong = 0;  // a bit for each descriptor found wrong, 8 for the next file
            for (int fd = 0; fd < 3; ++fd) {
                const bool wasClosed = closed.find(static_cast<char>('0' + fd)) != std::string::npos;
                struct stat st {};
                // For a descriptor that is still closed fcntl returns -1, and the masked value
                // matches neither direction; fstat fails on it as well, so it cannot pass for an
                // opened one.
                const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
                // The device number recognizes the null device whatever path was used to open it.
                // st_rdev has a meaning for device files only, hence the test for a character
                // device.
                const bool onNull = fstat(fd, &st) == 0 && st.st_rdev == null.st_rdev && S_ISCHR(st.st_mode);
                // Standard input has to be open for reading, the other two for writing.
                const bool opened = onNull && mode == (fd == 0 ? O_RDONLY : O_WRONLY);
                // A descriptor that was open beforehand only has to be reported as such, because
                // what it leads to depends on how the tests were started. If 0 and 2 are wrong,
                // the bits add up to 1 + 4 = 5.
                if (found.closed[fd] != wasClosed || (wasClosed && !opened)) wrong |= 1 << fd;
            }
            // open gives out the lowest free descriptor. If one of the three were still closed,
            // this file would get its number, and output meant for a standard stream would end up
            // in it.
            const int next = open("/dev/null", O_RDONLY);
            if (next < 3) wrong |= 8;
            // The child may have no standard error left to print to, so the bits are returned as
            // the exit status, and 0 means that all was well.
            _exit(wrong);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

}  // namespace
