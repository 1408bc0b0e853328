// dat2asc end to end: the program runs as a child process on traces made
// here, and what it leaves on disk and prints is checked.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion_job.h"
#include "dat2asc_run.h"
#include "expected_messages.h"
#include "trace_fixture.h"
#include "tree_state.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fixture::Bytes;
using fixture::TempDir;

// Traces built by the helpers below are put in a temporary folder, the program runs there, and its
// exit status, printed text and files are compared with what Expected gets from the library for
// the same bytes. The tests put an error line together from a path, one of these constants and a
// newline, so a constant holds neither of the other two.
const std::string kHeaderError = shown::Line(shown::kBadHeader);
// The text in brackets is the system's own for ENOENT, so the comparison needs the child to print
// its reasons in English.
const std::string kMissingError = shown::Line(shown::kLengthQuery) + " (No such file or directory)";
const std::string kLengthError = shown::Line(shown::kBadLength);
const std::string kNameError = shown::Line(shown::kBadName);

// What a terminal showed of a run on one (its standard error), or nothing
// when no terminal could be made.
std::optional<std::string> Dat2ascOnTerminal(const fs::path& workDir, const std::vector<std::string>& arguments) {
    fixture::Dat2ascRun run;
    run.workDir = workDir;
    run.arguments = arguments;
    run.onTerminal = true;
    const fixture::Finished finished = fixture::RunDat2asc(run);
    // A usage error (status 2) and a run that printed nothing also give nullopt, so a caller must
    // pass arguments that make the program print something.
    if (finished.status < 0 || finished.status > 1 || finished.err.empty()) return std::nullopt;
    return finished.err;
}

// A valid trace whose samples tell it apart from others.
Bytes Trace(unsigned char seed, bool words = false) {
    // The one count feeds both the header and the loop. Were the file to hold fewer samples than
    // its header gives, the run would add a warning line and the tests that expect empty error
    // text would fail.
    const std::int32_t count = 6;
    Bytes samples;
    // Word traces need two bytes a sample, so 12 bytes instead of 6. The cast keeps the low 8
    // bits: seed 1 gives 7, 38, 69, 100, 131, 162. As 7 is odd, no two seeds share a first byte.
    for (int i = 0; i < count * (words ? 2 : 1); ++i) samples.push_back(static_cast<unsigned char>(seed * 7 + i * 31));
    return fixture::Trace(fixture::TraceHeader(words ? "VKT410" : "VKT320", count, words), samples);
}

// Long enough to get past the length check, so that it fails with kHeaderError and not with
// kLengthError as an empty file does.
Bytes BadHeader() { return fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd"); }

// The parent folders are made first, which lets a test name a file at any depth in one call;
// folders that are already there are no error.
void Put(const fs::path& path, const Bytes& content) {
    fs::create_directories(path.parent_path());
    fixture::WriteFile(path, content);
}

// What the library itself writes for this trace under this file name.
std::string Expected(const Bytes& trace, const std::string& name) {
    const TempDir dir;
    fixture::WriteFile(dir / name, trace);
    std::string path = (dir / name).string();
    // The call leaves the output's name in path, which is why path is not const and is read back
    // below. EXPECT is used since ASSERT returns without a value, which a function returning a
    // string cannot do.
    EXPECT_TRUE(ConvertTraceFile(path, {}));
    return fixture::ReadFile(path);
}

// A map runs in key order, so the names come sorted by byte: capitals before small letters, and a
// folder before what it holds. Expected lists must be written in that order.
std::vector<std::string> Names(const std::map<std::string, std::string>& tree) {
    std::vector<std::string> names;
    for (const auto& [name, content] : tree) names.push_back(name);
    return names;
}

// A folder of traces with extensions in several cases, files that are not
// traces by name, and a sub-folder.
void MakeMixedFolder(const fs::path& in) {
    Put(in / "TR1A.DAT", Trace(1));
    // The one word trace among byte traces, so that both sample sizes go through a folder run.
    Put(in / "TR2A.dat", Trace(2, true));
    Put(in / "TR3A.Dat", Trace(3));
    Put(in / "TR4A.DAT.bak", Trace(4));  // would become TR4A.ASC if taken
    // The content is a valid trace, so its name is all that keeps it from being converted.
    Put(in / "notes.txt", Trace(5));
    Put(in / "sub" / "TR5A.DAT", Trace(6));
}

TEST(Dat2asc, FolderConvertsItsDatFilesInAnyLetterCase) {
    const TempDir work;
    MakeMixedFolder(work / "in");
    const fixture::Finished outcome = fixture::RunDat2asc(work.path(), {"in"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");

    const auto tree = fixture::Contents(work / "in");
    // The output's extension follows the letter case of the trace's: DAT gives ASC, dat gives asc,
    // Dat gives Asc. Without -r the sub-folder is not entered, so TR5A.DAT has no output beside
    // it.
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"TR1A.ASC", "TR1A.DAT", "TR2A.asc", "TR2A.dat", "TR3A.Asc",
                                                      "TR3A.Dat", "TR4A.DAT.bak", "notes.txt", "sub",
                                                      "sub/TR5A.DAT"}));
    EXPECT_EQ(tree.at("TR1A.ASC"), Expected(Trace(1), "TR1A.DAT"));
    EXPECT_EQ(tree.at("TR2A.asc"), Expected(Trace(2, true), "TR2A.dat"));
    EXPECT_EQ(tree.at("TR3A.Asc"), Expected(Trace(3), "TR3A.Dat"));
}

TEST(Dat2asc, RecursiveDescendsIntoSubFolders) {
    const TempDir work;
    MakeMixedFolder(work / "in");
    Put(work / "in" / "sub" / "deeper" / "TR6A.dat", Trace(7));
    // The trailing slash on the folder must make no difference to where the outputs go.
    const fixture::Finished outcome = fixture::RunDat2asc(work.path(), {"-r", "in/"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    const auto tree = fixture::Contents(work / "in");
    EXPECT_EQ(tree.at("sub/TR5A.ASC"), Expected(Trace(6), "TR5A.DAT"));
    EXPECT_EQ(tree.at("sub/deeper/TR6A.asc"), Expected(Trace(7), "TR6A.dat"));
    // Going into sub-folders must not loosen the choice by name: TR4A.DAT.bak is still passed
    // over.
    EXPECT_EQ(tree.count("TR4A.ASC"), 0u);
}

TEST(Dat2asc, OutputFolderMirrorsSubFoldersAndLeavesTheInputsAlone) {
    const TempDir work;
    Put(work / "in" / "TR1A.DAT", Trace(1));
    Put(work / "in" / "sub" / "TR1A.DAT", Trace(2));
    Put(work / "in" / "sub" / "BAD1.DAT", BadHeader());
    Put(work / "in" / "only-bad" / "BAD2.DAT", BadHeader());
    const auto before = fixture::Contents(work / "in");

    // Neither out nor out/new exists yet, so the program has to make both levels.
    const fixture::Finished outcome = fixture::RunDat2asc(work.path(), {"-r", "-o", "out/new", "in"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(fixture::Contents(work / "in"), before);
    // A sub-folder is made only for outputs that are written.
    const auto out = fixture::Contents(work / "out" / "new");
    // The folder sub is there because its TR1A.DAT converts, although BAD1.DAT beside it fails;
    // only-bad holds nothing that converts and so is absent. The two TR1A.DAT files do not
    // collide, since each keeps its sub-folder.
    EXPECT_EQ(Names(out), (std::vector<std::string>{"TR1A.ASC", "sub", "sub/TR1A.ASC"}));
    EXPECT_EQ(out.at("TR1A.ASC"), Expected(Trace(1), "TR1A.DAT"));
    EXPECT_EQ(out.at("sub/TR1A.ASC"), Expected(Trace(2), "TR1A.DAT"));
}

TEST(Dat2asc, OfEquallyNamedTracesTheFirstConvertsAndLaterOnesFail) {
    const TempDir work;
    Put(work / "a" / "TR1A.DAT", Trace(1));
    Put(work / "b" / "TR1A.DAT", Trace(2));
    // An input folder's own name does not go into the output path, so the file a/TR1A.DAT and the
    // one found in b both map to out/TR1A.ASC.
    const fixture::Finished outcome = fixture::RunDat2asc(work.path(), {"-o", "out", "a/TR1A.DAT", "b"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "dat2asc: b/TR1A.DAT: same output as a/TR1A.DAT: out/TR1A.ASC\n");
    EXPECT_EQ(Names(fixture::Contents(work / "out")), std::vector<std::string>{"TR1A.ASC"});
    EXPECT_EQ(fixture::ReadFile(work / "out" / "TR1A.ASC"), Expected(Trace(1), "TR1A.DAT"));
}

// Folders whose traces share names, some broken, so that several inputs
// write, or fail to write, the same .ASC.
void MakeCollidingFolders(const fs::path& in) {
    for (int folder = 0; folder < 4; ++folder) {
        for (int trace = 0; trace < 16; ++trace) {
            // The letter runs from A to P, so the 16 names in a folder differ, while the four
            // folders hold the same 16. Trace 0 is TR1A.DAT, trace 1 is TR2B.DAT and trace 5 is
            // TR1F.DAT.
            const fs::path path = in / ("f" + std::to_string(folder)) / ("TR" + std::to_string(trace % 5 + 1) +
                                                                       static_cast<char>('A' + trace) + ".DAT");
            // In f0 this breaks traces 0, 3, 6, 9, 12 and 15 and leaves 10 good ones. The pattern
            // shifts with the folder, so a name broken in f0 is good in f1. The seeds run from 0
            // to 63 without a repeat, so content shows which folder an output came from.
            const bool broken = (folder + trace) % 3 == 0;
            Put(path, broken ? BadHeader() : Trace(static_cast<unsigned char>(folder * 16 + trace), trace % 2 == 1));
        }
    }
}

TEST(Dat2asc, ParallelRunLeavesTheSameFilesAsASerialRun) {
    const TempDir work;
    MakeCollidingFolders(work / "in");
    // TR2B.DAT of f1 is named twice, through its folder and by itself, so the runs also meet one
    // input a second time.
    const std::vector<std::string> folders = {"in/f0", "in/f1", "in/f2", "in/f3", "in/f1/TR2B.DAT"};

    // Into one folder, where equally named traces overwrite each other.
    std::vector<std::string> serial = {"-j", "1", "-o", "serial"};
    std::vector<std::string> parallel = {"-j", "8", "-o", "parallel"};
    serial.insert(serial.end(), folders.begin(), folders.end());
    parallel.insert(parallel.end(), folders.begin(), folders.end());
    const fixture::Finished one = fixture::RunDat2asc(work.path(), serial);
    const fixture::Finished eight = fixture::RunDat2asc(work.path(), parallel);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(eight.status, one.status);
    std::string eightErr = eight.err;  // the lines name their own output folder
    // The pattern is 11 characters long, and its colon and space tie it to the output name at the
    // end of a line. The replacement does not contain the pattern, so the loop ends.
    for (std::size_t at; (at = eightErr.find(": parallel/")) != std::string::npos;)
        eightErr.replace(at, 11, ": serial/");
    // Equal text means that eight workers report in input order too, whatever order they finish
    // in.
    EXPECT_EQ(eightErr, one.err);
    EXPECT_EQ(fixture::Contents(work / "parallel"), fixture::Contents(work / "serial"));
    // f0's traces write the outputs, those of f0 that are not broken; the
    // equally named ones of the other folders fail.
    EXPECT_EQ(Names(fixture::Contents(work / "serial")).size(), 10u);
    // The TR1A.DAT of f1 is valid, yet it does not step in: the first trace to claim an output
    // name keeps it even when its own conversion fails.
    EXPECT_FALSE(fs::exists(work / "serial" / "TR1A.ASC"));  // f0's is broken
    // Folder 0 and trace 1 give seed 0 * 16 + 1 = 1, and an odd trace number gives words.
    EXPECT_EQ(fixture::ReadFile(work / "serial" / "TR2B.ASC"), Expected(Trace(1, true), "TR2B.DAT"));
    EXPECT_NE(one.err.find("dat2asc: in/f1/TR2B.DAT: same output as in/f0/TR2B.DAT: serial/TR2B.ASC\n"),
              std::string::npos);

    // Beside the inputs, in two copies of the tree.
    fs::copy(work / "in", work / "copy", fs::copy_options::recursive);
    // The copy has to be made before this run, or it would start out holding this run's .ASC
    // files. Both runs name their input as "." from inside their own tree, so the error lines can
    // be compared without replacing anything.
    const fixture::Finished inPlaceOne = fixture::RunDat2asc(work / "in", {"-j", "1", "-r", "."});
    const fixture::Finished inPlaceEight = fixture::RunDat2asc(work / "copy", {"-j", "8", "-r", "."});
    EXPECT_EQ(inPlaceEight.status, inPlaceOne.status);
    EXPECT_EQ(inPlaceEight.err, inPlaceOne.err);
    EXPECT_EQ(fixture::Contents(work / "copy"), fixture::Contents(work / "in"));
}

TEST(Dat2asc, ExitStatusAndOneErrorLinePerFailureInInputOrder) {
    const TempDir work;
    Put(work / "TR1A.DAT", Trace(1));
    Put(work / "BAD1.DAT", BadHeader());
    Put(work / "EMPTY.DAT", {});
    Put(work / "LONG.DAT", Bytes(60001, 'x'));
    // A valid trace under a wrong name. Named directly it is an error, while a folder run passes
    // such a file over in silence.
    Put(work / "trace.txt", Trace(2));
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;  // exact; "*" for any non-empty text
    };
    // The case with -j 8 mixes failures of several kinds around one good trace, to show that the
    // lines keep the order of the arguments and that paths are printed as given, "./" included.
    // Usage errors end with status 2, failed conversions with 1.
    const Case cases[] = {
        {{"TR1A.DAT"}, 0, ""},
        {{"TR1A.DAT", "BAD1.DAT"}, 1, "dat2asc: BAD1.DAT: " + kHeaderError + "\n"},
        {{"missing/TR9A.DAT"}, 1, "dat2asc: missing/TR9A.DAT: " + kMissingError + "\n"},
        {{"trace.txt"}, 1, "dat2asc: trace.txt: " + kNameError + "\n"},
        {{"-j", "8", "LONG.DAT", "BAD1.DAT", "TR1A.DAT", "EMPTY.DAT", "./nothing.DAT"},
         1,
         "dat2asc: LONG.DAT: " + kLengthError + "\ndat2asc: BAD1.DAT: " + kHeaderError +
             "\ndat2asc: EMPTY.DAT: " + kLengthError + "\ndat2asc: ./nothing.DAT: " + kMissingError + "\n"},
        {{}, 2, "*"},
        {{"--no-such-option", "TR1A.DAT"}, 2, "*"},
        {{"-j", "0", "TR1A.DAT"}, 2, "*"},
        {{"-j", "many", "TR1A.DAT"}, 2, "*"},
        {{"-o", "BAD1.DAT", "TR1A.DAT"}, 2, "*"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        // An output left by an earlier case would make the check that usage errors convert nothing
        // fail; removing a file that is not there is no error.
        fs::remove(work / "TR1A.ASC");
        const fixture::Finished outcome = fixture::RunDat2asc(work.path(), c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        if (c.err == "*") {
            EXPECT_NE(outcome.err, "");
            EXPECT_FALSE(fs::exists(work / "TR1A.ASC"));  // usage errors convert nothing
        } else {
            EXPECT_EQ(outcome.err, c.err);
        }
        EXPECT_EQ(outcome.out, "");
    }
}

// A trace whose file ends before the last sample its header gives is
// converted with a warning line, which -q keeps; --strict fails it, in every
// mode, and keeps its old .ASC; -u leaves an up-to-date .ASC alone.
TEST(Dat2asc, TraceThatEndsEarlyWarnsAndWithStrictFails) {
    const TempDir work;
    const Bytes bytesShort = fixture::Trace(fixture::TraceHeader("VKT320", 2000), Bytes(598, 0x41));
    // Seven bytes hold three whole words and one odd byte, which does not count: the warning below
    // says 3 of 5.
    const Bytes wordsShort = fixture::Trace(fixture::TraceHeader("VKT410", 5, true), {1, 2, 3, 4, 5, 6, 7});
    const Bytes exact = Trace(1);
    // Bytes after the last sample the header gives are no fault. This trace and the next, whose
    // header gives no samples at all, must convert without a warning, under --strict too.
    const Bytes longer = fixture::Trace(fixture::TraceHeader("VKT320", 2), {1, 2, 3});
    const Bytes none = fixture::Trace(fixture::TraceHeader("VKT320", 0), {1, 2, 3});
    const std::map<std::string, const Bytes*> traces = {
        {"BYTES.DAT", &bytesShort}, {"WORDS.DAT", &wordsShort}, {"EXACT.DAT", &exact},
        {"LONGER.DAT", &longer},    {"NONE.DAT", &none},
    };
    for (const auto& [name, image] : traces) Put(work / "in" / name, *image);
    // The warnings name the samples found and the samples the header gives. A folder's traces are
    // reported by name, so BYTES comes before WORDS.
    const std::string bytesWarning = "dat2asc: in/BYTES.DAT: 598 of 2000 samples: the file ends early\n";
    const std::string wordsWarning = "dat2asc: in/WORDS.DAT: 3 of 5 samples: the file ends early\n";
    const std::string ends = shown::Line(shown::kEndsEarly);
    const std::string old = "old .ASC\r\n";

    struct Case {
        std::vector<std::string> arguments;
        bool upToDate;  // the old BYTES.ASC is newer than its trace
        int status;
        std::string out;
        std::string err;
        std::vector<std::string> converted;  // the .ASC files written; any other keeps its old text
    };
    // The message goes into the JSON unescaped, which is right only while it holds no quote,
    // backslash or control character.
    const std::string info = "{\"input\":\"in/BYTES.DAT\",\"text\":\"" + std::string(shown::kEndsEarly.text) +
                             "\",\"caption\":\"" + std::string(shown::kEndsEarly.caption) + "\"}\n";
    // With -u an up-to-date output wins over --strict: the short trace gives no line and status 0.
    // With -c the text goes to standard output, so converted is empty and the old .ASC must
    // survive even when the run succeeds.
    const Case cases[] = {
        {{"in"}, false, 0, "", bytesWarning + wordsWarning, {"BYTES", "EXACT", "LONGER", "NONE", "WORDS"}},
        {{"-q", "in/WORDS.DAT"}, false, 0, "", wordsWarning, {"WORDS"}},
        {{"--strict", "in"}, false, 1, "",
         "dat2asc: in/BYTES.DAT: " + ends + "\ndat2asc: in/WORDS.DAT: " + ends + "\n", {"EXACT", "LONGER", "NONE"}},
        {{"--strict", "-u", "in/BYTES.DAT"}, true, 0, "", "", {}},
        {{"-u", "in/BYTES.DAT"}, false, 0, "", bytesWarning, {"BYTES"}},
        {{"--strict", "--info", "in/BYTES.DAT"}, false, 1, info, "dat2asc: in/BYTES.DAT: " + ends + "\n", {}},
        {{"--strict", "-c", "in/BYTES.DAT"}, false, 1, "", "dat2asc: in/BYTES.DAT: " + ends + "\n", {}},
        {{"-c", "in/WORDS.DAT"}, false, 0, Expected(wordsShort, "WORDS.DAT"), wordsWarning, {}},
        {{"--strict", "-c", "in/LONGER.DAT"}, false, 0, Expected(longer, "LONGER.DAT"), "", {}},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + " ";
        SCOPED_TRACE(joined);
        for (const auto& [name, image] : traces) {
            const fs::path ascii = (work / "in" / name).replace_extension(".ASC");
            fixture::WriteFile(ascii, fixture::ToBytes(old));
            const auto traceTime = fs::last_write_time(work / "in" / name);
            // An hour either way is far beyond the resolution of file times, so which of the two
            // is newer is never in doubt. The times are set for each case again, since a
            // conversion before it may have replaced the file.
            fs::last_write_time(ascii, traceTime + (c.upToDate ? 1h : -1h));
        }
        const fixture::Finished outcome = fixture::RunDat2asc(work.path(), c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
        for (const auto& [name, image] : traces) {
            // Drops the four characters of ".DAT": BYTES.DAT gives BYTES, the form used in
            // converted.
            const std::string stem = name.substr(0, name.size() - 4);
            const bool converted = std::find(c.converted.begin(), c.converted.end(), stem) != c.converted.end();
            EXPECT_EQ(fixture::ReadFile(work / "in" / (stem + ".ASC")), converted ? Expected(*image, name) : old)
                << name;
        }
    }
}

TEST(Dat2asc, RelativePathTakesTheChannelFromTheFileName) {
    const TempDir work;
    // Both files hold the same bytes, so a difference in channel can come only from the names: 3
    // from TR3A.DAT and 4 from TR4B.DAT, whose folder must not count.
    Put(work / "TR3A.DAT", Trace(1));
    Put(work / "in" / "TR4B.DAT", Trace(1));
    EXPECT_EQ(fixture::RunDat2asc(work.path(), {"TR3A.DAT", "in"}).status, 0);
    // Read from the relative name itself, character 3 would be "A" and "4".
    EXPECT_NE(fixture::ReadFile(work / "TR3A.ASC").find("Channel Number\t3M\t\r\n"), std::string::npos);
    EXPECT_NE(fixture::ReadFile(work / "in" / "TR4B.ASC").find("Channel Number\t4M\t\r\n"), std::string::npos);
}

TEST(Dat2asc, ProgressLineOnATerminalUnlessQuiet) {
    const TempDir work;
    Put(work / "in" / "TR1A.DAT", Trace(1));
    Put(work / "in" / "BAD1.DAT", BadHeader());
    const auto shown = Dat2ascOnTerminal(work.path(), {"in"});
    if (!shown) GTEST_SKIP() << "no pseudo-terminal";
    // The failed file counts among those done, hence 2 of 2. Parts of lines are looked for because
    // a terminal by default turns a newline into a carriage return and a newline.
    EXPECT_NE(shown->find("dat2asc: 2 of 2 files done, 1 failed"), std::string::npos) << *shown;
    EXPECT_NE(shown->find("dat2asc: in/BAD1.DAT: " + kHeaderError), std::string::npos) << *shown;

    const auto quiet = Dat2ascOnTerminal(work.path(), {"-q", "in"});
    // The first run has shown that a terminal can be made, so nothing here is a failure and no
    // reason to skip. The error for BAD1.DAT keeps the text from being empty under -q.
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->find("files done"), std::string::npos) << *quiet;
    EXPECT_NE(quiet->find("dat2asc: in/BAD1.DAT: " + kHeaderError), std::string::npos) << *quiet;
}

TEST(Dat2asc, VerboseVersionAndHelp) {
    const TempDir work;
    Put(work / "in" / "TR1A.DAT", Trace(1));
    Put(work / "in" / "BAD1.DAT", BadHeader());
    const fixture::Finished verbose = fixture::RunDat2asc(work.path(), {"-v", "-o", "out", "in"});
    // The input is printed as it was found and the output as an absolute path, although -o was
    // relative. The trace that fails gets no such line.
    EXPECT_EQ(verbose.out, "in/TR1A.DAT -> " + (work / "out" / "TR1A.ASC").string() + "\n");

    const fixture::Finished version = fixture::RunDat2asc(work.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("dat2asc ") + DAT2ASC_VERSION + "\n");

    const fixture::Finished help = fixture::RunDat2asc(work.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"-r", "-o", "-j", "-q", "-v", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

// The committed examples are what the current build makes of them.
TEST(Dat2asc, ExamplesAreInStepWithTheProgram) {
    const TempDir out;
    // The outputs go to a temporary folder, so the .ASC files in EXAMPLES_DIR stay as they are to
    // be compared. A warning would fail the empty error text below, so no example may end early.
    const fixture::Finished outcome = fixture::RunDat2asc(out.path(), {"-o", out.path().string(), EXAMPLES_DIR});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR)) {
        if (entry.path().extension() != ".DAT") continue;
        fs::path ascii = entry.path();
        ascii.replace_extension(".ASC");
        SCOPED_TRACE(ascii.filename().string());
        // A .DAT added to the examples needs its .ASC beside it, or the test stops here.
        ASSERT_TRUE(fs::exists(ascii));
        EXPECT_EQ(fixture::ReadFile(out / ascii.filename().string()), fixture::ReadFile(ascii));
        ++compared;
    }
    // Without a lower bound the test would pass on a folder in which the loop found nothing to
    // compare.
    EXPECT_GE(compared, 4);
}

}  // namespace
