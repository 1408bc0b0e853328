// What dat2asc writes, and what it leaves alone: the extension rule, names
// with a backslash, headers without a data offset, whatever stands where
// the .ASC goes (links, FIFOs, folders, read-only files), the permissions
// of a new .ASC, and nothing left behind by a run that is killed.
#include <chrono>
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "dat2asc_run.h"
#include "expected_messages.h"
#include "tree_case.h"

namespace fs = std::filesystem;
using faults::AsciiFile;
using faults::FailureLine;
using faults::TreeCase;

namespace {

// The trace shared by the cases whose subject is the name, the link or the permissions, not the
// samples. PutTrace uses it by default, and the expected files are built from it again, so both
// sides must keep using the same one.
const fixture::Bytes kTrace = faults::CountingTrace(16);
const std::string kNotCreated = shown::Line(shown::kNotCreated);
const std::string kBadName = shown::Line(shown::kBadName);
const std::string kBadHeader = shown::Line(shown::kBadHeader);

// Makes the missing parent folders too, so a setup can name a path straight away. The mode is set
// by chmod after the content is written: the umask then takes no bits away, and a mode such as
// 0444 cannot get in the way of the writing.
void PutTrace(const fs::path& path, const fixture::Bytes& trace = kTrace, mode_t mode = 0644) {
    fs::create_directories(path.parent_path());
    fixture::WriteFile(path, trace);
    chmod(path.c_str(), mode);
}

// Goes through PutTrace, so plain text files get the same parent folders and exact mode as traces.
void PutFile(const fs::path& path, std::string_view content, mode_t mode = 0644) {
    PutTrace(path, fixture::ToBytes(content), mode);
}

// Holds no state: what a case needs is in its TreeCase, and its setup works below the root path
// handed to it.
class OutputSafety : public testing::TestWithParam<TreeCase> {};

TEST_P(OutputSafety, LeavesExactlyWhatItShould) { faults::CheckTreeCase(GetParam()); }

// The function at the end names each test after its case, as in
// Faults/OutputSafety.LeavesExactlyWhatItShould/Fifo. GoogleTest therefore needs case names that
// are unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, OutputSafety,
    testing::Values(
        // The old .ASC is never opened: a planted link is replaced, and
        // what it led to keeps its content.
        TreeCase{"LinkToAnotherUsersFile", true,
                 [](const fs::path& root) {
                     PutTrace(root / "work" / "TR2A.DAT");
                     PutFile(root / "elsewhere" / "root-owned", "someone's file\n", 0644);
                     // A relative link is resolved from the folder that holds it, so from work/
                     // this leads to elsewhere/root-owned below the same root.
                     fs::create_symlink("../elsewhere/root-owned", root / "work" / "TR2A.ASC");
                 },
                 {"TR2A.DAT"},
                 0,
                 {},
                 {{"work/TR2A.ASC", AsciiFile(kTrace, "TR2A.DAT")}}},
        TreeCase{"LinkToOwnFile", true,
                 [](const fs::path& root) {
                     PutTrace(root / "work" / "TR2A.DAT");
                     PutFile(root / "elsewhere" / "notes.txt", "notes\n", 0600);
                     fs::create_symlink("../elsewhere/notes.txt", root / "work" / "TR2A.ASC");
                 },
                 {"TR2A.DAT"},
                 0,
                 {},
                 {{"work/TR2A.ASC", AsciiFile(kTrace, "TR2A.DAT")}}},
        TreeCase{"DanglingLink", true,
                 [](const fs::path& root) {
                     PutTrace(root / "work" / "TR2A.DAT");
                     // Creating a link does not need its target. Output written through this one
                     // would turn up as elsewhere/new.
                     fs::create_symlink("../elsewhere/new", root / "work" / "TR2A.ASC");
                     fs::create_directories(root / "elsewhere");
                 },
                 {"TR2A.DAT"},
                 0,
                 {},
                 {{"work/TR2A.ASC", AsciiFile(kTrace, "TR2A.DAT")}}},
        TreeCase{"Fifo", true,
                 [](const fs::path& root) {
                     PutTrace(root / "work" / "TR2A.DAT");
                     // Opening a FIFO for writing normally blocks until a reader comes, and none
                     // does here. A run that opened the old output instead of replacing it would
                     // hang.
                     mkfifo((root / "work" / "TR2A.ASC").c_str(), 0644);
                 },
                 {"TR2A.DAT"},
                 0,
                 {},
                 {{"work/TR2A.ASC", AsciiFile(kTrace, "TR2A.DAT")}}},
        TreeCase{"ReadOnlyOldOutput", true,
                 [](const fs::path& root) {
                     PutTrace(root / "work" / "TR2A.DAT");
                     // A rename asks for write permission on the folder, not on the file it
                     // replaces. The expected EACCES thus needs the old file's own permissions to
                     // be respected before anything is put in its place.
                     PutFile(root / "work" / "TR2A.ASC", "old\r\n", 0444);
                 },
                 {"TR2A.DAT"},
                 1,
                 {FailureLine("TR2A.DAT", kNotCreated, EACCES)},
                 {}},
        TreeCase{"OldOutputOfAnotherUser", true,
                 [](const fs::path& root) {
                     PutTrace(root / "work" / "TR2A.DAT");
                     // Unlike the 0444 case, this mode lets the owner write, so the refusal
                     // expected here depends on the run not being the file's owner.
                     PutFile(root / "work" / "root-owned.ASC", "old\r\n", 0644);
                     PutTrace(root / "work" / "root-owned.DAT");
                 },
                 {"root-owned.DAT"},
                 1,
                 {FailureLine("root-owned.DAT", kNotCreated, EACCES)},
                 {}},
        TreeCase{"FolderAsOldOutput", false,
                 [](const fs::path& root) {
                     PutTrace(root / "work" / "TR2A.DAT");
                     // TR2A.ASC becomes a folder simply by being the parent of this file, and the
                     // file keeps it from being empty.
                     PutFile(root / "work" / "TR2A.ASC" / "keep", "kept\n");
                 },
                 {"TR2A.DAT"},
                 1,
                 {FailureLine("TR2A.DAT", kNotCreated, EISDIR)},
                 {}},
        // Permissions never widen: a private trace, even reached through a
        // link, gives a private .ASC; a read-only one a replaceable .ASC.
        TreeCase{"PrivateTraceThroughALink", true,
                 [](const fs::path& root) {
                     PutTrace(root / "elsewhere" / "private.DAT", kTrace, 0600);
                     // A link's own mode on Linux is 0777, so the expected 0600 can only come from
                     // the trace it leads to. This setup creates nothing else in work/, which must
                     // exist already.
                     fs::create_symlink("../elsewhere/private.DAT", root / "work" / "TR2A.DAT");
                 },
                 {"TR2A.DAT"},
                 0,
                 {},
                 {{"work/TR2A.ASC", AsciiFile(kTrace, "TR2A.DAT", "0600")}}},
        TreeCase{"ReadOnlyTrace", true, [](const fs::path& root) { PutTrace(root / "work" / "TR2A.DAT", kTrace, 0444); },
                 {"TR2A.DAT"},
                 0,
                 {},
                 {{"work/TR2A.ASC", AsciiFile(kTrace, "TR2A.DAT", "0644")}}},
        TreeCase{"GroupReadableTraceOverAWorldWritableOldOutput", true,
                 [](const fs::path& root) {
                     PutTrace(root / "work" / "TR2A.DAT", kTrace, 0640);
                     // The old output is more open than the trace. The new file is expected with
                     // the trace's 0640, so the 0666 must not be carried over.
                     PutFile(root / "work" / "TR2A.ASC", "old\r\n", 0666);
                 },
                 {"TR2A.DAT"},
                 0,
                 {},
                 {{"work/TR2A.ASC", AsciiFile(kTrace, "TR2A.DAT", "0640")}}},
        // The extension rule: only a ".DAT" that ends the name is replaced.
        TreeCase{"ExtensionRule", false,
                 [](const fs::path& root) {
                     // Cutting at the first dot would send both shot.data names to shot.ASC.
                     // A1.DAT.dat keeps its inner .DAT and, its extension being in lower case,
                     // becomes A1.DAT.asc.
                     for (const char* name : {"shot.data1.DAT", "shot.data2.DAT", "A1.DAT.dat", "TR5A.DAT.bak",
                                              "TR2A.DATA"})
                         PutTrace(root / "work" / name);
                     // The name that TR5A.DAT.bak would lead to if the .DAT in its middle counted
                     // as the extension.
                     PutFile(root / "work" / "TR5A.ASC", "kept\r\n");
                 },
                 {"shot.data1.DAT", "shot.data2.DAT", "A1.DAT.dat", "TR5A.DAT.bak", "TR2A.DATA"},
                 1,
                 {FailureLine("TR5A.DAT.bak", kBadName), FailureLine("TR2A.DATA", kBadName)},
                 {{"work/shot.data1.ASC", AsciiFile(kTrace, "shot.data1.DAT")},
                  {"work/shot.data2.ASC", AsciiFile(kTrace, "shot.data2.DAT")},
                  {"work/A1.DAT.asc", AsciiFile(kTrace, "A1.DAT.dat")}}},
        // On Linux "\" is a name character: two names, two outputs.
        TreeCase{"BackslashIsPartOfTheName", false,
                 [](const fs::path& root) {
                     // If the backslash separated folders, both inputs would be called TR1A.DAT.
                     // Each is built with its own second argument, repeated in the expected files,
                     // to tell the outputs apart.
                     PutTrace(root / "work" / "a\\TR1A.DAT", faults::CountingTrace(16, 1));
                     PutTrace(root / "work" / "TR1A.DAT", faults::CountingTrace(16, 2));
                 },
                 {"-j", "2", "a\\TR1A.DAT", "TR1A.DAT"},
                 0,
                 {},
                 {{"work/a\\TR1A.ASC", AsciiFile(faults::CountingTrace(16, 1), "a\\TR1A.DAT")},
                  {"work/TR1A.ASC", AsciiFile(faults::CountingTrace(16, 2), "TR1A.DAT")}}},
        // No data offset but samples claimed: the header's own bytes are no samples.
        TreeCase{"NoDataOffset", false,
                 [](const fs::path& root) {
                     PutFile(root / "work" / "TR2A.DAT", "|CF,1;|CT|CS,1,8 12345678");
                     // A trace refused for its header must not cost the user the output of an
                     // earlier run.
                     PutFile(root / "work" / "TR2A.ASC", "old\r\n");
                 },
                 {"TR2A.DAT"},
                 1,
                 {FailureLine("TR2A.DAT", kBadHeader)},
                 {}}),
    [](const auto& param) { return std::string(param.param.name); });

// Killed in the middle of a batch, dat2asc leaves only complete .ASC files:
// no temporary file, no partial output.
TEST(KilledRun, LeavesOnlyCompleteOutputs) {
    constexpr int kTraces = 2000;
    constexpr std::size_t kKillAfter = 20;  // outputs
    fixture::TempDir dir;
    const fixture::Bytes trace = faults::CountingTrace(8000);
    for (int i = 0; i < kTraces; ++i) PutTrace(dir / "in" / ("TR1A" + std::to_string(i) + ".DAT"), trace);
    // One expected text serves for every output, since all the inputs hold the same trace.
    const std::string expected = faults::ExpectedAscii(trace, "/TR1A.DAT");
    fs::create_directories(dir / "out");

    // Told of each name that appears in the output folder.
    const int events = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(events, 0);
    // The watch is in place before the child starts, so the first outputs cannot be missed; the
    // folder has to exist by then.
    ASSERT_GE(inotify_add_watch(events, (dir / "out").c_str(), IN_CREATE | IN_MOVED_TO), 0);

    const fixture::TempDir capture;
    const pid_t child =
        fixture::StartDat2asc({.workDir = dir.path(), .arguments = {"-q", "-j", "2", "-o", "out", "in"}}, capture / "o",
                              capture / "e");
    std::size_t appeared = 0;
    // The records are read in place through a cast, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[4096];
    while (appeared < kKillAfter) {
        pollfd ready{events, POLLIN, 0};
        if (poll(&ready, 1, 60'000) <= 0) break;  // none for a minute: something hangs
        const ssize_t n = read(events, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            ++appeared;
            // A record is the fixed header plus len bytes of name, padding included. For
            // TR1A0.ASC, 9 characters and a null are padded to 16, so the step is 16 + 16 = 32
            // bytes.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // The child has not been waited for yet, so its process id still belongs to it even if it has
    // already ended.
    kill(child, SIGKILL);
    const int status = fixture::WaitFor(child);
    close(events);
    const std::vector<std::string> left = faults::Listing(dir / "out");
    // WaitFor reports death by a signal as 128 plus its number, here 128 + 9 = 137. With any other
    // status, or all 2000 outputs present, nothing was interrupted and the test would prove
    // nothing.
    if (status != 128 + SIGKILL || left.size() == kTraces) GTEST_SKIP() << "the run ended before it was killed";
    // Relies on each counted event standing for an output that stays. A temporary name created and
    // then renamed in this folder would count twice.
    EXPECT_GE(left.size(), kKillAfter);
    for (const std::string& name : left) {
        ASSERT_TRUE(name.starts_with("TR1A") && name.ends_with(".ASC")) << name;
        ASSERT_EQ(fixture::ReadFile(dir / "out" / name), expected) << name;
    }
}

// The catalog page goes into an unnamed file as its rows are made; where
// that file cannot be linked, the page is written again, whole, into a
// named temporary that replaces the old page, and nothing else is left.
TEST(RefusedLinkPage, IsWholeAndNothingElseIsLeft) {
    fixture::TempDir dir;
    const fixture::Bytes trace = faults::CountingTrace(5000);
    for (int i = 0; i < 200; ++i) PutTrace(dir / "in" / ("TR1A" + std::to_string(i) + ".DAT"), trace);
    // The reference page is made while links still work, from the same input, so the two ways of
    // writing can be compared byte for byte.
    ASSERT_EQ(fixture::RunDat2asc(dir.path(), {"-q", "--catalog", "expected.html", "in"}).status, 0);
    fixture::WriteFile(dir / "page.html", fixture::ToBytes("old page"));
    // A seccomp filter cannot be removed and is inherited by the programs started under it.
    // Installing it in a child makes it reach dat2asc but not the rest of this test process.
    const std::string result = faults::InChild([&] {
        if (!faults::RefuseLinks(faults::Refused::EveryWay))
            return std::string(faults::kSkip) + "no seccomp filter here";
        const fixture::Finished run = fixture::RunDat2asc(dir.path(), {"-q", "--catalog", "page.html", "in"});
        // Status and error output travel back as one string, so the "0" expected below means both
        // exit status 0 and nothing printed as an error.
        return std::to_string(run.status) + run.err;
    });
    if (result.starts_with(faults::kSkip)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "0");
    EXPECT_EQ(fixture::ReadFile(dir / "page.html"), fixture::ReadFile(dir / "expected.html"));
    // The whole listing is compared, so a temporary left beside the pages would show up as an
    // extra name.
    EXPECT_EQ(faults::Listing(dir.path()), (std::vector<std::string>{"expected.html", "in", "page.html"}));
}

}  // namespace
