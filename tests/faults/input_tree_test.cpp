// What dat2asc takes as its inputs: collisions between inputs that would
// write one file, links in scanned folders and below -o, entries that only
// look like traces, folders without traces or that cannot be read, and a
// folder swapped for a link while a run goes on.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include "dat2asc_run.h"
#include "expected_messages.h"
#include "tree_case.h"
#include "tree_state.h"

namespace fs = std::filesystem;
using faults::AsciiFile;
using faults::FailureLine;
using faults::TreeCase;

namespace {

const fixture::Bytes kOne = faults::CountingTrace(8, 1);
const fixture::Bytes kTwo = faults::CountingTrace(8, 2);
const fixture::Bytes kBad = fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd");
const std::string kBadHeader = shown::Line(shown::kBadHeader);

void Put(const fs::path& path, const fixture::Bytes& trace) {
    fs::create_directories(path.parent_path());
    fixture::WriteFile(path, trace);
}

std::string Folder(std::string_view mode = "0755") { return "folder " + std::string(mode); }

class InputTree : public testing::TestWithParam<TreeCase> {};

TEST_P(InputTree, LeavesExactlyWhatItShould) { faults::CheckTreeCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Faults, InputTree,
    testing::Values(
        // Two inputs, one output: the first in argument order converts.
        TreeCase{"CollisionInOneOutputFolder", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "day1" / "TR1A.DAT", kOne);
                     Put(root / "work" / "day2" / "TR1A.DAT", kTwo);
                     Put(root / "work" / "day2" / "TR2A.DAT", kTwo);
                 },
                 {"-o", "merged", "day1", "day2"},
                 1,
                 {"dat2asc: day2/TR1A.DAT: same output as day1/TR1A.DAT: merged/TR1A.ASC"},
                 {{"work/merged", Folder()},
                  {"work/merged/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")},
                  {"work/merged/TR2A.ASC", AsciiFile(kTwo, "TR2A.DAT")}}},
        TreeCase{"CollisionWhenTheFirstFails", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "a" / "TR1A.DAT", kBad);
                     Put(root / "work" / "b" / "TR1A.DAT", kTwo);
                 },
                 {"-o", "out", "a/TR1A.DAT", "b/TR1A.DAT"},
                 1,
                 {FailureLine("a/TR1A.DAT", kBadHeader),
                  "dat2asc: b/TR1A.DAT: same output as a/TR1A.DAT: out/TR1A.ASC"},
                 {}},
        TreeCase{"SameFileNamedTwice", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "d" / "TR1A.DAT", kOne);
                     fs::create_directories(root / "work" / "x");
                 },
                 {"d/TR1A.DAT", "./d//TR1A.DAT", "x/../d/TR1A.DAT"},
                 1,
                 {"dat2asc: ./d//TR1A.DAT: same output as d/TR1A.DAT: d/TR1A.ASC",
                  "dat2asc: x/../d/TR1A.DAT: same output as d/TR1A.DAT: d/TR1A.ASC"},
                 {{"work/d/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}}},
        // A ".." after a link leads to the link target's parent: another
        // file than the one in the current folder, and -v names it.
        TreeCase{"DotDotAfterALink", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "TR1A.DAT", kOne);
                     Put(root / "real" / "TR1A.DAT", kTwo);
                     fs::create_directories(root / "real" / "sub");
                     fs::create_symlink("../real/sub", root / "work" / "link");
                 },
                 {"-v", "TR1A.DAT", "link/../TR1A.DAT"},
                 0,
                 {},
                 {{"work/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}, {"real/TR1A.ASC", AsciiFile(kTwo, "TR1A.DAT")}},
                 {"TR1A.DAT -> {root}/work/TR1A.ASC", "link/../TR1A.DAT -> {root}/work/link/../TR1A.ASC"}},
        // Two names of one trace write two outputs, each beside its name.
        TreeCase{"HardLinksAreTwoOutputs", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "d1" / "TR1A.DAT", kOne);
                     fs::create_directories(root / "work" / "d2");
                     fs::create_hard_link(root / "work" / "d1" / "TR1A.DAT", root / "work" / "d2" / "TR1A.DAT");
                 },
                 {"d1/TR1A.DAT", "d2/TR1A.DAT"},
                 0,
                 {},
                 {{"work/d1/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")},
                  {"work/d2/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}}},
        // A folder below -o not made yet, mirrored from two folder arguments.
        TreeCase{"NotYetMadeOutputFolderReachedTwice", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "day1" / "sub" / "TR1A.DAT", kOne);
                     Put(root / "work" / "day2" / "sub" / "TR1A.DAT", kTwo);
                     Put(root / "work" / "day2" / "sub" / "TR2A.DAT", kTwo);
                 },
                 {"-r", "-o", "new/merged", "day1", "day2"},
                 1,
                 {"dat2asc: day2/sub/TR1A.DAT: same output as day1/sub/TR1A.DAT: new/merged/sub/TR1A.ASC"},
                 {{"work/new", Folder()},
                  {"work/new/merged", Folder()},
                  {"work/new/merged/sub", Folder()},
                  {"work/new/merged/sub/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")},
                  {"work/new/merged/sub/TR2A.ASC", AsciiFile(kTwo, "TR2A.DAT")}}},
        // A folder scanned twice, in two spellings, and one of its traces named.
        TreeCase{"SameFolderScannedTwice", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "d" / "TR1A.DAT", kOne);
                     Put(root / "work" / "d" / "TR2A.DAT", kTwo);
                 },
                 {"d", "./d/", "d/TR2A.DAT"},
                 1,
                 {"dat2asc: ./d/TR1A.DAT: same output as d/TR1A.DAT: d/TR1A.ASC",
                  "dat2asc: ./d/TR2A.DAT: same output as d/TR2A.DAT: d/TR2A.ASC",
                  "dat2asc: d/TR2A.DAT: same output as d/TR2A.DAT: d/TR2A.ASC"},
                 {{"work/d/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}, {"work/d/TR2A.ASC", AsciiFile(kTwo, "TR2A.DAT")}}},
        // Letter case makes two names on Linux, so two outputs.
        TreeCase{"CaseMakesTwoOutputs", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "d" / "TR1A.DAT", kOne);
                     Put(root / "work" / "d" / "TR1A.dat", kTwo);
                 },
                 {"d"},
                 0,
                 {},
                 {{"work/d/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}, {"work/d/TR1A.asc", AsciiFile(kTwo, "TR1A.dat")}}},
        // In scanned folders: a link to a trace is converted, a link to a
        // folder is not entered, and one named like a trace fails.
        TreeCase{"LinksInAScannedFolder", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "in" / "TR1A.DAT", kOne);
                     Put(root / "elsewhere" / "real.DAT", kTwo);
                     Put(root / "elsewhere" / "folder" / "TR3A.DAT", kOne);
                     fs::create_symlink("../../elsewhere/real.DAT", root / "work" / "in" / "TR2A.DAT");
                     fs::create_symlink("../../elsewhere/folder", root / "work" / "in" / "sub");
                     fs::create_symlink("../../elsewhere/folder", root / "work" / "in" / "SUB.DAT");
                 },
                 {"-r", "in"},
                 1,
                 {FailureLine("in/SUB.DAT", shown::Line(shown::kNotRead), EISDIR)},
                 {{"work/in/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}, {"work/in/TR2A.ASC", AsciiFile(kTwo, "TR2A.DAT")}}},
        // A folder named like a trace is entered by -r, and fails without.
        TreeCase{"EntriesThatOnlyLookLikeTraces", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "in" / "TR1A.DAT", kOne);
                     fs::create_symlink("nowhere", root / "work" / "in" / "TR2A.DAT");
                     mkfifo((root / "work" / "in" / "TR3A.DAT").c_str(), 0644);
                     fs::create_directories(root / "work" / "in" / "TR4A.DAT");
                 },
                 {"in"},
                 1,
                 {FailureLine("in/TR2A.DAT", shown::Line(shown::kLengthQuery), ENOENT),
                  FailureLine("in/TR3A.DAT", shown::Line(shown::kBadLength)),
                  FailureLine("in/TR4A.DAT", shown::Line(shown::kNotRead), EISDIR)},
                 {{"work/in/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}}},
        // Nothing to do is no failure, and -q does not hide the warning.
        TreeCase{"FoldersWithoutTraces", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "notes" / "notes.txt", kOne);
                     Put(root / "work" / "tree" / "a" / "b" / "readme", kOne);
                     Put(root / "work" / "tree" / "TR1A.DAT.bak", kOne);
                     Put(root / "work" / "d" / "TR1A.DAT", kOne);
                 },
                 {"-q", "-r", "notes/", "d", "tree"},
                 0,
                 {"dat2asc: notes/: no .DAT files", "dat2asc: tree: no .DAT files"},
                 {{"work/d/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}}},
        // Without -r, the warning counts the sub-folders not entered; links
        // to folders, which -r would not enter either, do not count.
        TreeCase{"SubFoldersNotEnteredWithoutR", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "flat" / "notes.txt", kOne);
                     Put(root / "work" / "one" / "day1" / "TR1A.DAT", kOne);
                     Put(root / "work" / "three" / "a" / "TR1A.DAT", kOne);
                     Put(root / "work" / "three" / "b" / "TR1A.DAT", kTwo);
                     fs::create_directories(root / "work" / "three" / "c");
                     fs::create_symlink("a", root / "work" / "three" / "linked");
                     fs::create_directories(root / "work" / "links");
                     fs::create_symlink("../three/a", root / "work" / "links" / "a");
                 },
                 {"-q", "flat", "one", "three", "links"},
                 0,
                 {"dat2asc: flat: no .DAT files",
                  "dat2asc: one: no .DAT files (1 sub-folder not entered; -r converts it too)",
                  "dat2asc: three: no .DAT files (3 sub-folders not entered; -r converts them too)",
                  "dat2asc: links: no .DAT files"},
                 {}},
        // A folder that cannot be read fails at its place in input order.
        TreeCase{"UnreadableFolderInInputOrder", true,
                 [](const fs::path& root) {
                     Put(root / "work" / "a" / "BAD1.DAT", kBad);
                     Put(root / "work" / "locked" / "TR1A.DAT", kOne);
                     Put(root / "work" / "b" / "BAD2.DAT", kBad);
                     chmod((root / "work" / "locked").c_str(), 0311);
                 },
                 {"-j", "4", "a", "locked", "b"},
                 1,
                 {FailureLine("a/BAD1.DAT", kBadHeader), FailureLine("locked", "the folder cannot be read", EACCES),
                  FailureLine("b/BAD2.DAT", kBadHeader)},
                 {}},
        // Below -o, mirrored folders are made and entered without
        // following links; the -o folder itself is followed as given.
        TreeCase{"LinkInTheMirroredFolders", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "in" / "TR1A.DAT", kOne);
                     Put(root / "work" / "in" / "sub" / "TR2A.DAT", kTwo);
                     Put(root / "work" / "in" / "file" / "TR3A.DAT", kTwo);
                     fs::create_directories(root / "elsewhere" / "target");
                     fs::create_directories(root / "work" / "out");
                     fs::create_symlink("../../elsewhere/target", root / "work" / "out" / "sub");
                     Put(root / "work" / "out" / "file", kOne);
                 },
                 {"-r", "-o", "out", "in"},
                 1,
                 {"dat2asc: in/file/TR3A.DAT: out/file: not a folder",
                  "dat2asc: in/sub/TR2A.DAT: out/sub: a link where a folder was, not followed"},
                 {{"work/out/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}}},
        // The reason is the first failing call's: the folder's making.
        TreeCase{"OutputFolderThatCannotBeMade", true,
                 [](const fs::path& root) {
                     Put(root / "work" / "in" / "TR1A.DAT", kOne);
                     fs::create_directories(root / "work" / "ro");
                     chmod((root / "work" / "ro").c_str(), 0555);
                 },
                 {"-o", "ro/new", "in/TR1A.DAT"},
                 1,
                 {"dat2asc: in/TR1A.DAT: ro/new: " + std::string(shown::kFolderNotMade.text) + " (Permission denied)"},
                 {}},
        TreeCase{"MirroredFolderThatCannotBeMade", true,
                 [](const fs::path& root) {
                     Put(root / "work" / "in" / "sub" / "TR1A.DAT", kOne);
                     fs::create_directories(root / "work" / "out");
                     chmod((root / "work" / "out").c_str(), 0555);
                 },
                 {"-r", "-o", "out", "in"},
                 1,
                 {"dat2asc: in/sub/TR1A.DAT: out/sub: " + std::string(shown::kFolderNotMade.text) +
                  " (Permission denied)"},
                 {}},
        // A link to itself given as -o is followed, and the system says why
        // that fails.
        TreeCase{"OutputFolderALinkToItself", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "in" / "TR1A.DAT", kOne);
                     fs::create_symlink("loopy", root / "work" / "loopy");
                 },
                 {"-o", "loopy", "in/TR1A.DAT"},
                 1,
                 {"dat2asc: in/TR1A.DAT: loopy: the folder cannot be opened (Too many levels of symbolic links)"},
                 {}},
        TreeCase{"OutputFolderAndFolderArgumentLinksAreFollowed", false,
                 [](const fs::path& root) {
                     Put(root / "elsewhere" / "traces" / "TR1A.DAT", kOne);
                     Put(root / "elsewhere" / "traces" / "sub" / "TR2A.DAT", kTwo);
                     fs::create_directories(root / "elsewhere" / "results");
                     fs::create_symlink("../elsewhere/traces", root / "work" / "linked");
                     fs::create_symlink("../elsewhere/results", root / "work" / "out");
                 },
                 {"-r", "-o", "out", "linked"},
                 0,
                 {},
                 {{"elsewhere/results/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")},
                  {"elsewhere/results/sub", Folder()},
                  {"elsewhere/results/sub/TR2A.ASC", AsciiFile(kTwo, "TR2A.DAT")}}},
        // A line holding a NUL byte is no path: the system would stop at
        // the NUL, and TR1A.DAT would be overwritten with its own .ASC.
        TreeCase{"NulByteInAListEntry", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "TR1A.DAT", kOne);
                     Put(root / "work" / "in\tx" / "TR2A.DAT", kTwo);
                     Put(root / "work" / "TR3A.DAT", kOne);
                     // The last entry is nothing before its NUL.
                     const std::string list("TR1A.DAT\0.DAT\nin\tx/TR2A.DAT\0\nTR3A.DAT\n\0TR1A.DAT\n", 48);
                     Put(root / "work" / "list", fixture::ToBytes(list));
                 },
                 {"-v", "--files-from", "list"},
                 1,
                 {"dat2asc: TR1A.DAT: the list entry holds a NUL byte",
                  "dat2asc: 'in'$'\\t''x/TR2A.DAT': the list entry holds a NUL byte",
                  "dat2asc: '': the list entry holds a NUL byte"},
                 {{"work/TR3A.ASC", AsciiFile(kOne, "TR3A.DAT")}},
                 {"TR3A.DAT -> {root}/work/TR3A.ASC"}}),
    [](const auto& param) { return std::string(param.param.name); });

// A trace written over while dat2asc reads it fails, and its old .ASC
// stays; to the next -u run the trace is newer than that .ASC, and it is
// converted, the new .ASC carrying the trace's time.
TEST(ChangedTrace, FailsAndTheNextUpdateConvertsIt) {
    fixture::TempDir dir;
    const fs::path work = dir / "work";
    Put(work / "TR1A.DAT", kOne);
    Put(work / "TR1A.ASC", fixture::ToBytes("an earlier .ASC"));
    const fs::file_time_type measured = fs::last_write_time(work / "TR1A.DAT") - std::chrono::hours(1);
    fs::last_write_time(work / "TR1A.DAT", measured);
    fs::last_write_time(work / "TR1A.ASC", measured);
    const fixture::Bytes full = faults::CountingTrace(40, 3);
    {
        const faults::ChangeOnFirstRead watch(work / "TR1A.DAT", [&] { fixture::WriteFile(work / "TR1A.DAT", full); });
        if (!watch.problem().empty()) GTEST_SKIP() << watch.problem();
        const fixture::Finished run = fixture::RunDat2asc(work, {"-v", "TR1A.DAT"});
        EXPECT_EQ(watch.changes(), 1);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "dat2asc: TR1A.DAT: " + std::string(shown::kChangedWhileRead.text) + "\n");
        EXPECT_EQ(fixture::ReadFile(work / "TR1A.ASC"), "an earlier .ASC");
        EXPECT_EQ(faults::Listing(work), (std::vector<std::string>{"TR1A.ASC", "TR1A.DAT"}));
    }
    const fixture::Finished again = fixture::RunDat2asc(work, {"-u", "TR1A.DAT"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(fixture::ReadFile(work / "TR1A.ASC"), faults::ExpectedAscii(full, "/TR1A.DAT"));
    EXPECT_EQ(fs::last_write_time(work / "TR1A.ASC"), fs::last_write_time(work / "TR1A.DAT"));
}

// A folder of a -r walk swapped for a link while the run goes on: the run
// never follows it. Either the folder that was scanned is used (its handle
// was kept) or the trace fails, when the run had to open it again.
struct SwapCase {
    const char* name;
    int otherFolders;  // folders scanned before: beyond the handles kept, the folder is opened again
    int tracesEach;    // in each of them: enough to keep the run busy while the folder is swapped
    bool convertsTheScannedFolder;
    bool info = false;  // --info: the folder's traces described, or failing, the same way
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class SwappedFolder : public testing::TestWithParam<SwapCase> {};

TEST_P(SwappedFolder, IsNeverFollowed) {
    const SwapCase& c = GetParam();
    fixture::TempDir dir;
    const fs::path work = dir / "work";
    for (int f = 0; f < c.otherFolders; ++f) {
        for (int t = 0; t < c.tracesEach; ++t)
            Put(work / "a" / ("f" + std::to_string(1000 + f)) / ("TR1A" + std::to_string(t) + ".DAT"), kOne);
    }
    Put(work / "z" / "sub" / "TR2A.DAT", kTwo);
    Put(dir / "evil" / "TR2A.DAT", kOne);
    fs::create_directories(work / "out");
    const fixture::TreeState evilBefore = fixture::Tree(dir / "evil");

    // The first output: an .ASC, or with --info the first lines written.
    const fixture::TempDir capture;
    fixture::WriteFile(capture / "o", {});
    const int events = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(events, 0);
    ASSERT_GE(c.info ? inotify_add_watch(events, (capture / "o").c_str(), IN_MODIFY)
                     : inotify_add_watch(events, (work / "out").c_str(), IN_CREATE | IN_MOVED_TO),
              0);
    std::vector<std::string> arguments{"-q", "-j", "1", "-r", "-o", "out", "a", "z"};
    if (c.info) arguments = {"-q", "-j", "1", "-r", "--info", "a", "z"};
    const pid_t child = fixture::StartDat2asc({.workDir = work, .arguments = arguments}, capture / "o", capture / "e");
    // Stopped as soon as the first output appears, long before z/sub's turn
    // (with --info: the first change that leaves lines; the truncation as
    // the program's standard output is opened leaves none).
    pollfd ready{events, POLLIN, 0};
    bool appeared = false;
    while (!appeared && poll(&ready, 1, 60'000) == 1) {
        char drained[4096];
        if (read(events, drained, sizeof drained) < 0) break;
        appeared = !c.info || fs::file_size(capture / "o") > 0;
    }
    kill(child, SIGSTOP);
    close(events);
    const bool early = c.info ? fixture::ReadFile(capture / "o").find("z/sub/") == std::string::npos
                              : !fs::exists(work / "out" / "sub");
    fs::rename(work / "z" / "sub", work / "z" / "sub.old");
    fs::create_symlink("../../evil", work / "z" / "sub");
    kill(child, SIGCONT);
    const int status = fixture::WaitFor(child);
    ASSERT_TRUE(appeared);
    if (!early) GTEST_SKIP() << "the run reached the folder before it could be swapped";

    EXPECT_EQ(fixture::Tree(dir / "evil"), evilBefore);
    const std::string err = fixture::ReadFile(capture / "e");
    if (c.info) {
        const std::vector<std::string> lines = faults::LinesOf(fixture::ReadFile(capture / "o"));
        ASSERT_FALSE(lines.empty());
        if (c.convertsTheScannedFolder) {
            EXPECT_EQ(status, 0) << err;
            EXPECT_EQ(err, "");
            EXPECT_TRUE(lines.back().starts_with(R"({"input":"z/sub/TR2A.DAT","output":)")) << lines.back();
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(err, "dat2asc: z/sub/TR2A.DAT: z/sub: a link where a folder was, not followed\n");
            EXPECT_EQ(lines.back(), R"({"input":"z/sub/TR2A.DAT",)"
                                    R"("text":"z/sub: a link where a folder was, not followed","caption":""})");
        }
        return;
    }
    if (c.convertsTheScannedFolder) {
        EXPECT_EQ(status, 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(fixture::ReadFile(work / "out" / "sub" / "TR2A.ASC"), faults::ExpectedAscii(kTwo, "/TR2A.DAT"));
    } else {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, "dat2asc: z/sub/TR2A.DAT: z/sub: a link where a folder was, not followed\n");
        EXPECT_FALSE(fs::exists(work / "out" / "sub" / "TR2A.ASC"));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, SwappedFolder,
                         testing::Values(SwapCase{"HandleKept", 2, 400, true}, SwapCase{"OpenedAgain", 80, 10, false},
                                         SwapCase{"InfoHandleKept", 2, 400, true, true},
                                         SwapCase{"InfoOpenedAgain", 80, 10, false, true}),
                         [](const auto& param) { return std::string(param.param.name); });


// The folders made below -o for the traces that go there: --parents, which
// keeps each input's folder path as given, and what stands on the way.
class MirroredFolders : public testing::TestWithParam<TreeCase> {};

TEST_P(MirroredFolders, LeavesExactlyWhatItShould) { faults::CheckTreeCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Faults, MirroredFolders,
    testing::Values(
        // A list of an archive whose folders hold equally named traces.
        TreeCase{"FindListKeepsTheTree", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "archive" / "2020" / "day1" / "TR1A.DAT", kOne);
                     Put(root / "work" / "archive" / "2020" / "day2" / "TR1A.DAT", kTwo);
                     Put(root / "work" / "archive" / "TR1A.dat", kTwo);
                     Put(root / "work" / "archive" / "notes.txt", kOne);
                     const std::string find = "cd " + fixture::ShellQuoted((root / "work").string()) +
                                              " && find archive -iname '*.dat' -print0 >list";
                     ASSERT_EQ(std::system(find.c_str()), 0);
                 },
                 {"-0", "--files-from", "list", "-o", "flat", "--parents"},
                 0,
                 {},
                 {{"work/flat", Folder()},
                  {"work/flat/archive", Folder()},
                  {"work/flat/archive/2020", Folder()},
                  {"work/flat/archive/2020/day1", Folder()},
                  {"work/flat/archive/2020/day1/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")},
                  {"work/flat/archive/2020/day2", Folder()},
                  {"work/flat/archive/2020/day2/TR1A.ASC", AsciiFile(kTwo, "TR1A.DAT")},
                  {"work/flat/archive/TR1A.asc", AsciiFile(kTwo, "TR1A.dat")}}},
        // /proc/self/cwd: an absolute path to the run's own folder.
        TreeCase{"AbsolutePathsLoseTheirRoot", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "d" / "TR1A.DAT", kOne);
                     Put(root / "work" / "d" / "TR2A.DAT", kTwo);
                 },
                 {"-o", "flat", "--parents", "/proc/self/cwd/d/TR1A.DAT", "//proc/self/cwd/d/TR2A.DAT"},
                 0,
                 {},
                 {{"work/flat", Folder()},
                  {"work/flat/proc", Folder()},
                  {"work/flat/proc/self", Folder()},
                  {"work/flat/proc/self/cwd", Folder()},
                  {"work/flat/proc/self/cwd/d", Folder()},
                  {"work/flat/proc/self/cwd/d/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")},
                  {"work/flat/proc/self/cwd/d/TR2A.ASC", AsciiFile(kTwo, "TR2A.DAT")}}},
        TreeCase{"DotsAndDoubledSeparatorsAreSkipped", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "a" / "b" / "TR1A.DAT", kOne);
                     Put(root / "work" / "a" / "b" / "TR2A.DAT", kTwo);
                     Put(root / "work" / "TR3A.DAT", kOne);
                 },
                 {"-o", "flat", "--parents", "./a/./b/TR1A.DAT", "a//b/TR2A.DAT", "TR3A.DAT"},
                 0,
                 {},
                 {{"work/flat", Folder()},
                  {"work/flat/TR3A.ASC", AsciiFile(kOne, "TR3A.DAT")},
                  {"work/flat/a", Folder()},
                  {"work/flat/a/b", Folder()},
                  {"work/flat/a/b/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")},
                  {"work/flat/a/b/TR2A.ASC", AsciiFile(kTwo, "TR2A.DAT")}}},
        // Anywhere in a file's or a FOLDER's path, even where it would stay
        // below the output folder.
        TreeCase{"DotDotIsRefused", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "a" / "TR1A.DAT", kOne);
                     Put(root / "work" / "a" / "TR2A.DAT", kTwo);
                 },
                 {"-r", "-o", "flat", "--parents", "../work/a/TR1A.DAT", "a/../a/TR2A.DAT", "../work/a", "a/TR2A.DAT"},
                 1,
                 {"dat2asc: ../work/a/TR1A.DAT: --parents takes no \"..\" in a path",
                  "dat2asc: a/../a/TR2A.DAT: --parents takes no \"..\" in a path",
                  "dat2asc: ../work/a: --parents takes no \"..\" in a path"},
                 {{"work/flat", Folder()},
                  {"work/flat/a", Folder()},
                  {"work/flat/a/TR2A.ASC", AsciiFile(kTwo, "TR2A.DAT")}}},
        // As cp --parents -r: the FOLDER's path, then the tree below it.
        TreeCase{"FolderArgumentsPutTheirPathFirst", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "archive" / "TR3A.DAT", kOne);
                     Put(root / "work" / "archive" / "day1" / "TR1A.DAT", kOne);
                     Put(root / "work" / "archive" / "day1" / "deep" / "TR1A.DAT", kTwo);
                     Put(root / "work" / "other" / "TR1A.DAT", kTwo);
                 },
                 {"-r", "-o", "flat", "--parents", "archive/day1", "./other/"},
                 0,
                 {},
                 {{"work/flat", Folder()},
                  {"work/flat/archive", Folder()},
                  {"work/flat/archive/day1", Folder()},
                  {"work/flat/archive/day1/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")},
                  {"work/flat/archive/day1/deep", Folder()},
                  {"work/flat/archive/day1/deep/TR1A.ASC", AsciiFile(kTwo, "TR1A.DAT")},
                  {"work/flat/other", Folder()},
                  {"work/flat/other/TR1A.ASC", AsciiFile(kTwo, "TR1A.DAT")}}},
        TreeCase{"ParentsNeedAnOutputFolder", false,
                 [](const fs::path& root) { Put(root / "work" / "a" / "TR1A.DAT", kOne); },
                 {"--parents", "a/TR1A.DAT"},
                 2,
                 {"dat2asc: --parents needs -o DIR", "Run with --help for more information."},
                 {}},
        // Made without following links, and named where it stands.
        TreeCase{"LinkOrFileOnTheWayBelowTheOutputFolder", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "archive" / "day1" / "TR1A.DAT", kOne);
                     Put(root / "work" / "other" / "TR2A.DAT", kTwo);
                     Put(root / "work" / "good" / "TR1A.DAT", kOne);
                     fs::create_directories(root / "elsewhere");
                     fs::create_directories(root / "work" / "flat");
                     fs::create_symlink("../../elsewhere", root / "work" / "flat" / "archive");
                     Put(root / "work" / "flat" / "other", kOne);
                 },
                 {"-o", "flat", "--parents", "archive/day1/TR1A.DAT", "other/TR2A.DAT", "good/TR1A.DAT"},
                 1,
                 {"dat2asc: archive/day1/TR1A.DAT: flat/archive: a link where a folder was, not followed",
                  "dat2asc: other/TR2A.DAT: flat/other: not a folder"},
                 {{"work/flat/good", Folder()}, {"work/flat/good/TR1A.ASC", AsciiFile(kOne, "TR1A.DAT")}}},
        TreeCase{"LinkFurtherUpTheMirroredTree", false,
                 [](const fs::path& root) {
                     Put(root / "work" / "in" / "sub" / "deeper" / "TR1A.DAT", kOne);
                     fs::create_directories(root / "elsewhere");
                     fs::create_directories(root / "work" / "out");
                     fs::create_symlink("../../elsewhere", root / "work" / "out" / "sub");
                 },
                 {"-r", "-o", "out", "in"},
                 1,
                 {"dat2asc: in/sub/deeper/TR1A.DAT: out/sub: a link where a folder was, not followed"},
                 {}},
        // No folder for a trace that fails its checks.
        TreeCase{"NoFolderForATraceThatFails", false,
                 [](const fs::path& root) { Put(root / "work" / "bad" / "deep" / "BAD1.DAT", kBad); },
                 {"-o", "flat", "--parents", "bad/deep/BAD1.DAT", "gone/TR1A.DAT"},
                 1,
                 {FailureLine("bad/deep/BAD1.DAT", kBadHeader),
                  FailureLine("gone/TR1A.DAT", shown::Line(shown::kLengthQuery), ENOENT)},
                 {}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
