// dat2asc on growing archives: -u re-runs and --files-from lists, run as a
// child process on traces made here.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dat2asc_run.h"
#include "expected_messages.h"
#include "trace_fixture.h"
#include "tree_state.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::TempDir;

// Begins the standard error of the runs below that meet a bad header. It is put together by the
// same helper as the other expected messages, so a changed wording is followed here without an
// edit.
const std::string kHeaderError = shown::Line(shown::kBadHeader);

// Makes a small valid trace whose five byte samples depend on the seed: seed 3 gives 33, 62, 91,
// 120, 149. Different seeds from 1 to 5 give different samples, so the output of one trace cannot
// pass for that of another. The header's count of 5 must match the loop's.
Bytes Trace(unsigned char seed) {
    Bytes samples;
    for (int i = 0; i < 5; ++i) samples.push_back(static_cast<unsigned char>(seed * 11 + i * 29));
    return fixture::Trace(fixture::TraceHeader("VKT330", 5), samples);
}

// Creates the parent folders first, so a test can lay out a nested tree file by file without
// preparing it.
void Put(const fs::path& path, const Bytes& content) {
    fs::create_directories(path.parent_path());
    fixture::WriteFile(path, content);
}

// What a plain run writes for this trace.
std::string Converted(const Bytes& trace) {
    // The run gets a folder of its own, so nothing in the caller's tree can influence the
    // reference text.
    const TempDir dir;
    Put(dir / "TR1A.DAT", trace);
    const fixture::Finished outcome = fixture::RunDat2asc(dir.path(), {"TR1A.DAT"});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do
    // not compile in a function that returns a string.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return fixture::ReadFile(dir / "TR1A.ASC");
}

// Builds the -v line for one converted trace: the input as given, then the absolute path of the
// output. With work /tmp/w, "in/TR1A.DAT" and "in/TR1A.ASC" it gives "in/TR1A.DAT ->
// /tmp/w/in/TR1A.ASC". The path is normalised as text only, so this does not fit outputs reached
// through a link and "..".
std::string Converting(const fs::path& work, const std::string& given, const std::string& output) {
    return given + " -> " + (work / output).lexically_normal().string() + "\n";
}

// Runs each case twice, once with the trace named and once with its folder given, and checks the
// printed line, the .ASC's content and its time together. A skipped trace must keep the earlier
// content, a converted one must get the reference text.
TEST(Dat2ascUpdate, ConvertsOnlyWhenTheAscIsMissingOrOlder) {
    using std::chrono::nanoseconds;
    // What lies at the .ASC's path before the run. Only kMissing and the two link kinds change the
    // setup; kOlder, kEqual and kNewer all write a plain file, and the offset alone decides its
    // age.
    enum class Asc { kMissing, kOlder, kEqual, kNewer, kLinkToNewer, kLinkToFolder };
    struct Case {
        const char* name;
        Asc asc;
        // The one-nanosecond offsets catch a comparison made in coarser units, which would see
        // equal times. They need a file system that stores times to the nanosecond.
        nanoseconds ascMinusTrace;  // the .ASC's modification time less the trace's
        bool intoFolder;            // -o out
        bool converted;
    };
    const Case cases[] = {
        {"missing", Asc::kMissing, nanoseconds(0), false, true},
        {"older by a nanosecond", Asc::kOlder, nanoseconds(-1), false, true},
        {"older by a day", Asc::kOlder, std::chrono::hours(-24), false, true},
        {"equal times", Asc::kEqual, nanoseconds(0), false, false},
        {"newer by a nanosecond", Asc::kNewer, nanoseconds(1), false, false},
        {"in -o, missing", Asc::kMissing, nanoseconds(0), true, true},
        {"in -o, older", Asc::kOlder, nanoseconds(-1), true, true},
        {"in -o, newer", Asc::kNewer, nanoseconds(1), true, false},
        // A link counts by what it leads to, which must be a regular file.
        {"a link to a newer file", Asc::kLinkToNewer, nanoseconds(1), false, false},
        {"a link to a newer folder", Asc::kLinkToFolder, nanoseconds(1), false, true},
    };
    // One trace and one reference text serve all cases, since the cases differ only in times and
    // places, not in samples.
    const Bytes trace = Trace(3);
    const std::string expected = Converted(trace);
    // A trace named on the command line is compared by its paths, one found
    // by a folder scan through the folder's handle: both must agree.
    for (const bool scanned : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (scanned ? ", found by a scan" : ", named"));
            const TempDir work;
            Put(work / "in" / "TR1A.DAT", trace);
            const fs::path asc = c.intoFolder ? work / "out" / "TR1A.ASC" : work / "in" / "TR1A.ASC";
            // Moves the trace an hour into the past. An .ASC written by the run would otherwise
            // carry nearly the same time as the trace, and the last check could not tell a copied
            // time from the current one.
            const fs::file_time_type traceTime = fs::last_write_time(work / "in" / "TR1A.DAT") - std::chrono::hours(1);
            fs::last_write_time(work / "in" / "TR1A.DAT", traceTime);
            // The link cases put the link beside the trace, in a folder that already exists. A
            // link case with -o would have to create "out" first, as create_symlink makes no
            // parent folders.
            if (c.asc == Asc::kLinkToFolder) {
                fs::create_directories(work / "elsewhere");
                // Sets the time on the folder, not on the link. It is newer than the trace, so
                // only the rule that the target must be a regular file makes this case convert.
                fs::last_write_time(work / "elsewhere", traceTime + c.ascMinusTrace);
                fs::create_symlink(work / "elsewhere", asc);
            } else if (c.asc == Asc::kLinkToNewer) {
                Put(work / "elsewhere.ASC", fixture::ToBytes("an earlier .ASC"));
                // The link itself is made now, about an hour after the trace's time; the offset of
                // one nanosecond belongs to the file it leads to.
                fs::last_write_time(work / "elsewhere.ASC", traceTime + c.ascMinusTrace);
                fs::create_symlink(work / "elsewhere.ASC", asc);
            } else if (c.asc != Asc::kMissing) {
                Put(asc, fixture::ToBytes("an earlier .ASC"));
                fs::last_write_time(asc, traceTime + c.ascMinusTrace);
            }
            // Without -v an up-to-date trace would leave no line to check. The scan finds the same
            // trace that the other pass names, so both must print it as in/TR1A.DAT.
            std::vector<std::string> arguments{"-u", "-v", scanned ? "in" : "in/TR1A.DAT"};
            if (c.intoFolder) arguments.insert(arguments.end(), {"-o", "out"});
            const fixture::Finished outcome = fixture::RunDat2asc(work.path(), arguments);
            EXPECT_EQ(outcome.status, 0);
            EXPECT_EQ(outcome.err, "");
            const std::string output = c.intoFolder ? "out/TR1A.ASC" : "in/TR1A.ASC";
            EXPECT_EQ(outcome.out, c.converted ? Converting(work.path(), "in/TR1A.DAT", output) : "in/TR1A.DAT: up to date\n");
            // For the link to a folder this also shows that the link was replaced: reading through
            // the old link would reach a folder, not the converted text.
            EXPECT_EQ(fixture::ReadFile(asc), c.converted ? expected : "an earlier .ASC");
            // A new .ASC carries its trace's time, to the nanosecond: the next run finds it up to date.
            EXPECT_EQ(fs::last_write_time(asc), c.converted ? traceTime : traceTime + c.ascMinusTrace);
        }
    }
}

// A ".." after a link leads to the link target's parent: its .ASC is the one
// compared, not the one in the current folder.
TEST(Dat2ascUpdate, ComparesTheAscThatADotDotAfterALinkLeadsTo) {
    const TempDir work;
    Put(work / "real" / "TR1A.DAT", Trace(1));
    fs::create_directories(work / "real" / "sub");
    // A relative target is resolved from the folder that holds the link, so this leads to
    // real/sub, and link/.. is real. Shortening "link/.." as text would give the work folder
    // instead, which has no TR1A.DAT.
    fs::create_symlink("real/sub", work / "link");
    const fixture::Finished first = fixture::RunDat2asc(work.path(), {"-u", "-v", "link/../TR1A.DAT"});
    // Written out by hand because Converting would normalise "link/.." away, while the printed
    // path must keep it.
    EXPECT_EQ(first.out, "link/../TR1A.DAT -> " + (work / "link" / ".." / "TR1A.ASC").string() + "\n");
    const fixture::Finished again = fixture::RunDat2asc(work.path(), {"-u", "-v", "link/../TR1A.DAT"});
    EXPECT_EQ(again.status, 0) << again.err;
    // The first run's .ASC is found again by the same route; looked for in the work folder, it
    // would be missing and the trace converted a second time.
    EXPECT_EQ(again.out, "link/../TR1A.DAT: up to date\n");
    EXPECT_FALSE(fs::exists(work / "TR1A.ASC"));
}

// Below -o a link where a mirrored folder was fails the trace, with -u as
// without: a newer .ASC behind the link is not the trace's output.
TEST(Dat2ascUpdate, BelowOAnAscBehindALinkedFolderIsNotUpToDate) {
    const TempDir work;
    Put(work / "in" / "TR1A.DAT", Trace(1));
    Put(work / "in" / "sub" / "TR2A.DAT", Trace(2));
    Put(work / "elsewhere" / "TR2A.ASC", fixture::ToBytes("not this run's"));
    fs::create_directories(work / "out");
    // The target is relative to out, so it names the "elsewhere" beside it. TR2A.ASC there was
    // written after the trace, so a plain comparison of times through the link would call the
    // trace up to date.
    fs::create_symlink("../elsewhere", work / "out" / "sub");
    // The pass with -u comes first, while out holds no TR1A.ASC, so that pass shows TR1A being
    // converted although the other trace fails.
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "-u" : "without -u");
        std::vector<std::string> arguments = {"-r", "-o", "out", "in"};
        if (update) arguments.insert(arguments.begin(), "-u");
        const fixture::Finished finished = fixture::RunDat2asc(work.path(), arguments);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.err, "dat2asc: in/sub/TR2A.DAT: out/sub: a link where a folder was, not followed\n");
        // The file behind the link must keep its text in both passes: it is neither accepted as
        // the output nor overwritten.
        EXPECT_EQ(fixture::ReadFile(work / "elsewhere" / "TR2A.ASC"), "not this run's");
        EXPECT_TRUE(fs::exists(work / "out" / "TR1A.ASC"));
    }
}

// Three runs over one folder: the first converts two traces and fails one, the second skips the
// two and fails the same one again, and the third converts the mended trace alone.
TEST(Dat2ascUpdate, AFailedEarlierRunIsTriedAgainAndAnUnchangedFolderIsLeftAlone) {
    const TempDir work;
    Put(work / "in" / "TR1A.DAT", Trace(1));
    Put(work / "in" / "TR2A.DAT", fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd"));
    Put(work / "in" / "TR3A.DAT", Trace(3));
    const std::string failure = "dat2asc: in/TR2A.DAT: " + kHeaderError;

    const fixture::Finished first = fixture::RunDat2asc(work.path(), {"-u", "in"});
    EXPECT_EQ(first.status, 1);
    // rfind with position 0 can match only at the very start, so this is a "begins with" test;
    // whatever follows the expected text is left open and printed if the check fails.
    EXPECT_EQ(first.err.rfind(failure, 0), 0u) << first.err;
    const fs::file_time_type converted = fs::last_write_time(work / "in" / "TR1A.ASC");

    // The trace that failed has no .ASC, so it is tried again and fails again;
    // the others are up to date and not touched.
    const fixture::Finished second = fixture::RunDat2asc(work.path(), {"-u", "-v", "in"});
    EXPECT_EQ(second.status, 1);
    // The failed trace appears only on the standard error, so the standard output goes straight
    // from TR1A to TR3A.
    EXPECT_EQ(second.out, "in/TR1A.DAT: up to date\nin/TR3A.DAT: up to date\n");
    EXPECT_EQ(second.err.rfind(failure, 0), 0u) << second.err;
    EXPECT_EQ(fs::last_write_time(work / "in" / "TR1A.ASC"), converted);
    EXPECT_FALSE(fs::exists(work / "in" / "TR2A.ASC"));

    // Mended, it is newer than any .ASC it could have, and is converted.
    Put(work / "in" / "TR2A.DAT", Trace(2));
    // Exit status 0 again: an earlier failure leaves nothing behind that could fail a later run.
    const fixture::Finished third = fixture::RunDat2asc(work.path(), {"-u", "-v", "in"});
    EXPECT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(third.out, "in/TR1A.DAT: up to date\n" + Converting(work.path(), "in/TR2A.DAT", "in/TR2A.ASC") +
                             "in/TR3A.DAT: up to date\n");
}

TEST(Dat2ascUpdate, TheSummaryOnATerminalCountsTheSkippedTraces) {
    const TempDir work;
    Put(work / "in" / "TR1A.DAT", Trace(1));
    Put(work / "in" / "TR2A.DAT", Trace(2));
    Put(work / "in" / "TR3A.DAT", fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd"));
    // Converts TR1A beforehand so that the run on the terminal meets one trace of each kind: TR1A
    // up to date, TR2A to convert, TR3A with a bad header. That gives the counts 1, 1 and 1 out of
    // 3. ASSERT, because without this .ASC the counts would be wrong from the start.
    ASSERT_EQ(fixture::RunDat2asc(work.path(), {"in/TR1A.DAT"}).status, 0);
    // What the terminal showed is the standard error.
    fixture::Dat2ascRun run;
    run.workDir = work.path();
    run.arguments = {"-u", "in"};
    run.onTerminal = true;
    const fixture::Finished outcome = fixture::RunDat2asc(run);
    // An empty standard error is taken to mean that no terminal could be had, and the test is
    // skipped rather than failed.
    if (outcome.err.empty()) GTEST_SKIP() << "no pseudo-terminal";
    // The expected text stops after the counts; the rest of the summary is not checked.
    EXPECT_NE(outcome.err.find("dat2asc: 3 files: 1 converted, 1 up to date, 1 failed, "), std::string::npos)
        << outcome.err;
}

// Every case has the same five traces on disk and checks the whole standard output, so a trace
// converted without being listed, or in the wrong place, shows up as a difference.
TEST(Dat2ascFileList, ListedPathsFollowTheArgumentsInTheListsOrder) {
    struct Case {
        const char* name;
        // Lists with NUL bytes need std::string's explicit length, since a plain literal would end
        // at the first NUL. "sp ace/TR4A.DAT" is 15 bytes and "a/TR1A.DAT" 10; with one NUL
        // between them and two at the end that makes 28.
        std::string list;                    // written to list.txt
        std::string input;                   // the standard input
        std::vector<std::string> arguments;  // "@list" stands for list.txt
        // Paths named directly come first even when they stand after the list option: in "two
        // lists" b/TR2A.DAT is the last argument but the first converted. The lists then follow in
        // the order of their options.
        std::vector<std::string> converted;  // the inputs converted, in order, as given
    };
    const Case cases[] = {
        {"lines", "b/TR2A.DAT\na/TR1A.DAT\n", "", {"c/TR3A.DAT", "--files-from", "@list"},
         {"c/TR3A.DAT", "b/TR2A.DAT", "a/TR1A.DAT"}},
        {"no newline at the end", "b/TR2A.DAT\na/TR1A.DAT", "", {"--files-from", "@list"},
         {"b/TR2A.DAT", "a/TR1A.DAT"}},
        {"blank lines and CR LF", "\n\na/TR1A.DAT\r\n\r\n\nc/TR3A.DAT\n\n", "", {"--files-from", "@list"},
         {"a/TR1A.DAT", "c/TR3A.DAT"}},
        {"NUL-terminated", std::string("sp ace/TR4A.DAT\0a/TR1A.DAT\0\0", 28), "", {"-0", "--files-from", "@list"},
         {"sp ace/TR4A.DAT", "a/TR1A.DAT"}},
        {"standard input", "", std::string("c/TR3A.DAT\0b/TR2A.DAT", 21), {"--null", "--files-from", "-", "a/TR1A.DAT"},
         {"a/TR1A.DAT", "c/TR3A.DAT", "b/TR2A.DAT"}},
        {"a folder is scanned", "b\nc/TR3A.DAT\n", "", {"--files-from", "@list"},
         {"b/TR2A.DAT", "b/TR5A.DAT", "c/TR3A.DAT"}},
        {"two lists", "a/TR1A.DAT\n", "c/TR3A.DAT\n", {"--files-from", "@list", "--files-from", "-", "b/TR2A.DAT"},
         {"b/TR2A.DAT", "a/TR1A.DAT", "c/TR3A.DAT"}},
        {"an empty list is nothing to do", "", "", {"--files-from", "@list"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir work;
        Put(work / "a" / "TR1A.DAT", Trace(1));
        Put(work / "b" / "TR2A.DAT", Trace(2));
        // A second trace in b, so that a folder named in a list has to expand to more than one
        // input.
        Put(work / "b" / "TR5A.DAT", Trace(5));
        Put(work / "c" / "TR3A.DAT", Trace(3));
        Put(work / "sp ace" / "TR4A.DAT", Trace(4));
        Put(work / "list.txt", fixture::ToBytes(c.list));
        std::vector<std::string> arguments{"-v", "-j", "1"};
        for (const std::string& argument : c.arguments) arguments.push_back(argument == "@list" ? "list.txt" : argument);
        const fixture::Finished outcome = fixture::RunDat2asc(work.path(), arguments, c.input);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        std::string expected;
        for (const std::string& given : c.converted) {
            // Drops the last three characters and adds the new ending: "b/TR2A.DAT" is cut to
            // "b/TR2A." and becomes "b/TR2A.ASC". With an empty list the loop does not run and the
            // expected output stays empty.
            expected += Converting(work.path(), given, given.substr(0, given.size() - 3) + "ASC");
        }
        EXPECT_EQ(outcome.out, expected);
    }
}

// A list that cannot be read ends the run with status 2 before any conversion, even when a good
// trace is named beside it, as in the first case.
TEST(Dat2ascFileList, UnreadableListsAndStandardInputTwiceAreUsageErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
    };
    // The texts in parentheses are the system's own error messages, so they depend on the C
    // library and its language. Only the errors in the options themselves end with the --help
    // line.
    const Case cases[] = {
        {"missing list file", {"a/TR1A.DAT", "--files-from", "missing.txt"},
         "dat2asc: missing.txt: the file list cannot be read (No such file or directory)\n"},
        {"a folder as the list", {"--files-from", "a"}, "dat2asc: a: the file list cannot be read (Is a directory)\n"},
        {"- twice", {"--files-from", "-", "--files-from", "-"},
         "dat2asc: --files-from - given more than once: the standard input holds one list\n"
         "Run with --help for more information.\n"},
        {"nothing at all", {"-0"}, "dat2asc: no FILE|FOLDER or --files-from given\nRun with --help for more information.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir work;
        Put(work / "a" / "TR1A.DAT", Trace(1));
        // The standard input holds a usable list in every case, so the refusal of a second "-"
        // cannot come from an empty input.
        const fixture::Finished outcome = fixture::RunDat2asc(work.path(), c.arguments, "a/TR1A.DAT\n");
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(fs::exists(work / "a" / "TR1A.ASC")) << "nothing is converted";
    }
}

TEST(Dat2ascStdout, WritesTheBytesOfANormalRunAndNothingToDisk) {
    struct Case {
        const char* name;
        std::string file;  // the trace, in the work folder
        Bytes trace;
        std::vector<std::string> extra;  // more arguments
    };
    // Three word samples in six bytes, matching the header's count of 3; the third argument of
    // TraceHeader asks for words.
    const Bytes words = fixture::Trace(fixture::TraceHeader("VKT410", 3, true), {0x12, 0x34, 0xFF, 0xFE, 0, 1});
    const Case cases[] = {
        {"byte samples", "TR1A.DAT", Trace(1), {}},
        {"word samples, lower-case name", "TR3A.dat", words, {}},
        {"channel from the name", "TR5C.DAT", Trace(2), {"--stdout"}},
        {"from a list on the standard input", "TR2A.DAT", Trace(3), {"--files-from", "-"}},
        {"an .ASC that could not be replaced is no matter", "TR4A.DAT", Trace(4), {}},
        {"-j and -q change nothing", "TR1A.DAT", Trace(5), {"-j", "3", "-q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir work;
        Put(work / c.file, c.trace);
        // The setup hangs on the case's name: the one case with ".ASC" in its name gets the
        // blocking folder, so renaming it changes what is tested.
        if (std::string(c.name).find(".ASC") != std::string::npos) {
            fs::create_directory(work / "TR4A.ASC");  // a folder where the .ASC would go
        }
        // The reference is an ordinary run in a second folder without the blocking folder, so it
        // can write its .ASC there while the run under test has none to write.
        const TempDir reference;
        Put(reference / c.file, c.trace);
        ASSERT_EQ(fixture::RunDat2asc(reference.path(), {c.file}).status, 0);
        // The .ASC's ending follows the case of the trace's: "TR3A.dat" ends in 't' and gives
        // "TR3A.asc", "TR1A.DAT" gives "TR1A.ASC".
        const std::string asc = c.file.substr(0, c.file.size() - 3) + (c.file.back() == 't' ? "asc" : "ASC");
        // Taken after all setup and before the run, so any file that -c leaves behind makes the
        // later comparison fail.
        const auto before = fixture::Contents(work.path());

        std::vector<std::string> arguments{"-c"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        // A "-" among the extra arguments means the trace arrives through the list on the standard
        // input. It must then not be named as an argument too, because -c takes exactly one trace.
        const bool listed = std::find(c.extra.begin(), c.extra.end(), "-") != c.extra.end();
        if (!listed) arguments.push_back(c.file);
        const fixture::Finished outcome = fixture::RunDat2asc(work.path(), arguments, listed ? c.file + "\n" : "");
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, fixture::ReadFile(reference / asc));
        EXPECT_EQ(fixture::Contents(work.path()), before) << "nothing is written to disk";
    }
}

TEST(Dat2ascStdout, FailuresGiveTheirLineAndNoOutput) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // Written as {} in most cases, which means false.
        bool toFullDevice;
        int status;
        // Entries without a final newline leave the rest of the line open, such as the system's
        // reason after the message. Status 1 stands for a trace that failed, 2 for a command line
        // that was refused.
        std::string err;  // the start of the standard error
    };
    const Case cases[] = {
        {"header", {"-c", "bad.DAT"}, {}, 1, "dat2asc: bad.DAT: " + kHeaderError + "\n"},
        {"missing", {"-c", "missing.DAT"}, {}, 1, "dat2asc: missing.DAT: " + shown::Line(shown::kLengthQuery)},
        {"empty", {"-c", "empty.DAT"}, {}, 1, "dat2asc: empty.DAT: " + shown::Line(shown::kBadLength) + "\n"},
        {"name", {"-c", "TR1A.txt"}, {}, 1,
         "dat2asc: TR1A.txt: " + shown::Line(shown::kBadName) + "\n"},
        {"a full device", {"-c", "TR1A.DAT"}, true, 1,
         "dat2asc: TR1A.DAT: " + shown::Line(shown::kNotWritten)},
        {"two traces", {"-c", "TR1A.DAT", "TR1A.txt"}, {}, 2,
         "dat2asc: -c converts exactly one trace, and 2 were given\n"},
        {"a folder of three", {"-c", "."}, {}, 2, "dat2asc: -c converts exactly one trace, and 3 were given\n"},
        {"none", {"-c", "--files-from", "-"}, {}, 2, "dat2asc: -c converts exactly one trace, and 0 were given\n"},
        {"with -o", {"-c", "-o", "out", "TR1A.DAT"}, {}, 2, "dat2asc: -c and -o cannot be used together\n"},
        {"with -u", {"-c", "-u", "TR1A.DAT"}, {}, 2, "dat2asc: -c and -u cannot be used together\n"},
        {"with --info", {"--info", "-c", "TR1A.DAT"}, {}, 2, "dat2asc: -c and --info cannot be used together\n"},
        {"with -v", {"-v", "-c", "TR1A.DAT"}, {}, 2, "dat2asc: -c and -v cannot be used together\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir work;
        // The folder case counts three traces: TR1A.DAT, bad.DAT and empty.DAT. TR1A.txt is passed
        // over by the scan, but counts when named, as in "two traces".
        Put(work / "TR1A.DAT", Trace(1));
        Put(work / "TR1A.txt", Trace(1));
        Put(work / "bad.DAT", fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd"));
        Put(work / "empty.DAT", {});
        const auto before = fixture::Contents(work.path());
        fixture::Dat2ascRun run;
        run.workDir = work.path();
        run.arguments = c.arguments;
        // On Linux each write to /dev/full fails with "no space left", which gives a failed write
        // without filling a disk.
        if (c.toFullDevice) run.stdoutFile = "/dev/full";
        const fixture::Finished outcome = fixture::RunDat2asc(run);
        EXPECT_EQ(outcome.status, c.status);
        // Compares only as many characters as the case expects; a shorter standard error still
        // differs and fails.
        EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(fixture::Contents(work.path()), before);
    }
}

TEST(Dat2ascStdout, AClosedPipeEndsQuietly) {
    const TempDir work;
    // 30000 word samples: far more text than a pipe holds.
    Bytes samples(60000 - 128, 0x7F);
    // 29936 words of two bytes are 59872 bytes, which is 60000 - 128, so the header's count agrees
    // with the samples passed. Change one and the other must follow.
    Bytes trace = fixture::Trace(fixture::TraceHeader("VKT410", 29936, true), samples);
    // Fixes the file at 60000 bytes whatever the header's length, by cutting the end or adding
    // zero bytes.
    trace.resize(60000);
    Put(work / "TR1A.DAT", trace);
    fixture::Dat2ascRun run;
    run.workDir = work.path();
    run.arguments = {"-c", "TR1A.DAT"};
    // head leaves after five bytes and closes its end of the pipe. The text still to come is more
    // than the pipe can take, so dat2asc has to write again after the reader is gone.
    run.pipeTail = "head -c 5";
    const fixture::Finished outcome = fixture::RunDat2asc(run);
    EXPECT_EQ(outcome.out, "Title");
    EXPECT_EQ(outcome.err, "");
    // 128 plus the signal's number is how shells report a process ended by a signal: SIGPIPE is 13
    // on Linux, so 141.
    EXPECT_EQ(outcome.status, 128 + SIGPIPE) << "ended by the signal, as other tools are";
}

// Where the parent ignores SIGPIPE, a reader gone is a failed write like any
// other, but one that says nothing: exit status 1. -v still converts every
// trace (the .ASC files are the product); --info and -c stop.
TEST(Dat2ascStdout, AClosedPipeWithSigpipeIgnoredIsExitOneAndNoLine) {
    const TempDir work;
    // More -v lines and JSON lines than a pipe holds.
    constexpr int kTraces = 2000;
    for (int i = 0; i < kTraces; ++i) Put(work / "in" / ("T" + std::to_string(i) + ".DAT"), Trace(1));
    Bytes samples(60000 - 128, 0x7F);
    Bytes big = fixture::Trace(fixture::TraceHeader("VKT410", 29936, true), samples);
    big.resize(60000);
    Put(work / "TR1A.DAT", big);
    struct Case {
        std::vector<std::string> arguments;
        bool convertsAll;
    };
    // The cases share one tree and run in this order. The -v run must be the one that creates the
    // .ASC files checked below, and no other case here writes any.
    for (const Case& c : {Case{{"-v", "in"}, true}, Case{{"--info", "-j", "1", "in"}, false},
                          Case{{"-c", "TR1A.DAT"}, false}}) {
        SCOPED_TRACE(c.arguments.front());
        fixture::Dat2ascRun run;
        run.workDir = work.path();
        run.arguments = c.arguments;
        run.pipeTail = "head -c 5";
        // An ignored signal stays ignored across exec, so dat2asc starts with SIGPIPE ignored and
        // its write returns an error instead of ending the process.
        run.inChild = [] { std::signal(SIGPIPE, SIG_IGN); };
        const fixture::Finished outcome = fixture::RunDat2asc(run);
        // Only the length is checked, because the three cases begin with different text: a path,
        // JSON and the converted trace.
        EXPECT_EQ(outcome.out.size(), 5u);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 1);
        if (c.convertsAll) {
            // Looks for each of the 2000 files, since a run that stopped at the failed line would
            // have written only the first of them.
            for (int i = 0; i < kTraces; ++i)
                ASSERT_TRUE(std::filesystem::exists(work / "in" / ("T" + std::to_string(i) + ".ASC"))) << i;
        }
    }
}

}  // namespace
