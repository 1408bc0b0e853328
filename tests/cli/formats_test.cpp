// dat2asc --format: the csv, mat and h5 outputs keep every rule of the .ASC
// runs (names, -o, -r, --parents, collisions, permissions, times, -u, no
// debris, error lines), and the options each format refuses. The values
// themselves are read back by other programs in tests/formats.
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion_job.h"
#include "dat2asc_run.h"
#include "expected_messages.h"
#include "fault_support.h"
#include "trace_csv.h"
#include "trace_fields.h"
#include "trace_fixture.h"
#include "tree_state.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::TempDir;

// A trace of six samples, bytes or words, that the tests put on disk for the program to convert;
// the CSV checks then load the same file through the library and compare texts. The 6 stands in
// both the loop and the header and must change in both, or the file would no longer hold what its
// header gives. The seed shifts the sample bytes, so that an output made from the wrong trace
// shows.
Bytes Trace(unsigned char seed, bool words = false) {
    Bytes samples;
    for (int i = 0; i < 6 * (words ? 2 : 1); ++i) samples.push_back(static_cast<unsigned char>(seed * 7 + i * 31));
    return fixture::Trace(fixture::TraceHeader(words ? "VKT410" : "VKT320", 6, words), samples);
}

// Fails when its header is read, which gives a run one bad trace among good ones.
Bytes BadHeader() { return fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd"); }

void Put(const fs::path& path, const Bytes& content) {
    fs::create_directories(path.parent_path());
    fixture::WriteFile(path, content);
}

// The CSV text the formats library makes of the trace at path.
std::string ExpectedCsv(const fs::path& path) {
    // Takes the library's own steps: load the file, find its samples, gather its fields, append
    // the text. The trace is read where it lies, so it must still be there when this is called,
    // and trace must outlive the use of samples.
    const std::string absolute = fs::absolute(path).string();
    const LoadedTrace trace = LoadTrace({.path = absolute});
    EXPECT_TRUE(trace.ok()) << path;
    const SampleSpan samples = TraceSamples(trace.image.get(), trace.length, trace.dataOffset, trace.info);
    std::string text;
    EXPECT_TRUE(AppendCsvTrace(text, TraceFields(trace.info, {trace.dataOffset, samples.count}), samples));
    return text;
}

// Whether content is a MAT-file of this build (Level 5, uncompressed).
bool IsMatFile(const std::string& content) {
    // A Level 5 file opens with a header of 128 bytes that starts with this text, so a longer file
    // holds something after the header. Nothing beyond that is looked at.
    return content.starts_with("MATLAB 5.0 MAT-file") && content.size() > 128;
}

// A macro that is not defined counts as 0 in #if, so a build that says nothing about the library
// is taken as one without it. Tests then skip, or expect the program's refusal.
bool SupportsMat() {
#if CORVANE_HAVE_MATIO
    return true;
#else
    return false;
#endif
}

bool SupportsH5() {
#if CORVANE_HAVE_HDF5
    return true;
#else
    return false;
#endif
}

// Folders are listed as well as files, so a comparison of names also finds a folder that was made
// or left behind.
std::vector<std::string> Names(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& [name, state] : fixture::Tree(root)) names.push_back(name);
    return names;
}

struct Check {
    const char* format;
    const char* extension;
};

TEST(Dat2ascFormats, OutputsAreNamedInLowerCaseBesideTheTraceUnderOAndMirrored) {
    // A build without MAT-file support passes over that round alone, and the csv round still runs.
    for (const Check c : {Check{"csv", ".csv"}, Check{"mat", ".mat"}}) {
        SCOPED_TRACE(c.format);
        if (std::string(c.format) == "mat" && !SupportsMat()) continue;
        const TempDir work;
        Put(work / "in" / "TR1A.DAT", Trace(1));
        Put(work / "in" / "TR2A.dat", Trace(2, true));
        Put(work / "in" / "sub" / "TR3A.Dat", Trace(3));
        const std::string ext = c.extension;
        struct Run {
            std::vector<std::string> arguments;
            std::vector<std::string> written;  // below work, the inputs left out
        };
        // The first run leaves in/sub alone for want of -r. The second drops the input folder's
        // own name and keeps what is below it, giving out/sub. With --parents the whole path as
        // given is kept, giving out/in/sub.
        const Run runs[] = {
            {{"in"}, {"in/TR1A" + ext, "in/TR2A" + ext}},
            {{"-r", "-o", "out", "in"}, {"out/TR1A" + ext, "out/TR2A" + ext, "out/sub/TR3A" + ext}},
            {{"--parents", "-o", "out", "in/sub/TR3A.Dat"}, {"out/in/sub/TR3A" + ext}},
        };
        for (const Run& run : runs) {
            SCOPED_TRACE(run.arguments.size());
            const fs::path out = work / "out";
            // Each run must start without the outputs of the one before, as the names are gathered
            // from the whole of work. Removing what is not there is no error.
            fs::remove_all(out);
            for (const char* name : {"TR1A", "TR2A"}) fs::remove(work / "in" / (name + ext));
            std::vector<std::string> arguments = {"--format", c.format};
            arguments.insert(arguments.end(), run.arguments.begin(), run.arguments.end());
            const fixture::Finished finished = fixture::RunDat2asc(work.path(), arguments);
            EXPECT_EQ(finished.status, 0) << finished.err;
            EXPECT_EQ(finished.err, "");
            std::vector<std::string> written;
            // The inputs end in .DAT, .dat or .Dat, so the lower-case extension picks out the
            // outputs alone.
            for (const std::string& name : Names(work.path())) {
                if (name.ends_with(ext)) written.push_back(name);
            }
            EXPECT_EQ(written, run.written);
            for (const std::string& name : written) {
                const std::string content = fixture::ReadFile(work / name);
                if (ext == ".csv") {
                    // Cuts off the first folder and the extension; the 5 is the slash and the four
                    // characters of ".csv". For in/TR1A.csv this takes 11 - 2 - 5 = 4 characters
                    // from position 3, TR1A. For out/sub/TR3A.csv it gives sub/TR3A.
                    const std::string trace = name.substr(name.find('/') + 1, name.size() - name.find('/') - 5);
                    // The output no longer shows the letter case of the trace's extension, so .DAT
                    // and .dat are tried in turn. The names that still hold a folder match neither
                    // and fall to the one trace in sub.
                    const fs::path in = fs::exists(work / "in" / (trace + ".DAT")) ? work / "in" / (trace + ".DAT")
                                        : fs::exists(work / "in" / (trace + ".dat"))
                                            ? work / "in" / (trace + ".dat")
                                            : work / "in" / "sub" / "TR3A.Dat";
                    EXPECT_EQ(content, ExpectedCsv(in)) << name;
                } else {
                    EXPECT_TRUE(IsMatFile(content)) << name;
                }
            }
        }
    }
}

TEST(Dat2ascFormats, OutputsKeepPermissionsTimesUpdateAndCollisionsAndLeaveNoDebris) {
    for (const Check c : {Check{"csv", ".csv"}, Check{"mat", ".mat"}}) {
        SCOPED_TRACE(c.format);
        if (std::string(c.format) == "mat" && !SupportsMat()) continue;
        const TempDir work;
        const std::string ext = c.extension;
        Put(work / "a" / "TR1A.DAT", Trace(1));
        Put(work / "b" / "TR1A.DAT", Trace(2));
        // Mode 0440. The output is expected below as 0640: the trace's bits with write added for
        // the owner.
        fs::permissions(work / "a" / "TR1A.DAT", fs::perms::owner_read | fs::perms::group_read);
        // An old output to replace, and a folder where an output would go.
        Put(work / "out" / ("TR1A" + ext), fixture::ToBytes("old"));
        Put(work / "c" / "TR2A.DAT", Trace(3));
        // This folder is in the way only when the output goes beside the trace. The first run
        // writes to out and must not be troubled by it.
        fs::create_directories(work / "c" / ("TR2A" + ext));

        const fixture::Finished finished = fixture::RunDat2asc(
            work.path(), {"--format", c.format, "-o", "out", "a/TR1A.DAT", "b", "c/TR2A.DAT"});
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.err, "dat2asc: b/TR1A.DAT: same output as a/TR1A.DAT: out/TR1A" + ext + "\n");
        // The exact list shows that no temporary file stays behind, neither from the output that
        // replaced the old one nor from the trace that was refused.
        EXPECT_EQ(Names(work / "out"), (std::vector<std::string>{"TR1A" + ext, "TR2A" + ext}));
        struct stat trace {}, output {};
        ASSERT_EQ(stat((work / "a" / "TR1A.DAT").c_str(), &trace), 0);
        ASSERT_EQ(stat((work / "out" / ("TR1A" + ext)).c_str(), &output), 0);
        EXPECT_EQ(output.st_mode & 0777, 0640u);
        EXPECT_EQ(output.st_mtim.tv_sec, trace.st_mtim.tv_sec);
        // The trace's time is carried over to the nanosecond; whole seconds alone would not do.
        EXPECT_EQ(output.st_mtim.tv_nsec, trace.st_mtim.tv_nsec);

        // Beside the trace, a folder in the output's place: the error line
        // with its reason, and the folder as it was.
        const fixture::Finished beside = fixture::RunDat2asc(work.path(), {"--format", c.format, "c/TR2A.DAT"});
        EXPECT_EQ(beside.status, 1);
        EXPECT_EQ(beside.err, "dat2asc: c/TR2A.DAT: " + shown::Line(shown::kNotCreated) + " (Is a directory)\n");
        EXPECT_EQ(Names(work / "c"), (std::vector<std::string>{"TR2A.DAT", "TR2A" + ext}));

        // -u compares the output of the format asked for.
        const fixture::Finished update =
            fixture::RunDat2asc(work.path(), {"--format", c.format, "-u", "-v", "-o", "out", "a/TR1A.DAT"});
        // The first run gave the output the very time of its trace, so equal times have to count
        // as up to date.
        EXPECT_EQ(update.status, 0);
        EXPECT_EQ(update.out, "a/TR1A.DAT: up to date\n");
    }
}

TEST(Dat2ascFormats, StdoutWritesTheCsvText) {
    const TempDir work;
    Put(work / "TR2A.DAT", Trace(4, true));
    const fixture::Finished finished = fixture::RunDat2asc(work.path(), {"--format", "csv", "-c", "TR2A.DAT"});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.out, ExpectedCsv(work / "TR2A.DAT"));
    // With -c nothing may be written beside the trace.
    EXPECT_EQ(Names(work.path()), std::vector<std::string>{"TR2A.DAT"});
}

// The groups of an archive, as h5ls lists them recursively.
std::string Groups(const fs::path& archive) {
    std::string text;
    // Standard error is joined in, so that a complaint from h5ls shows in the message of a failed
    // check. The path goes through a shell and has to be quoted.
    if (FILE* pipe = popen(("h5ls -r " + fixture::ShellQuoted(archive.string()) + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

TEST(Dat2ascFormats, H5HoldsAGroupPerConvertedTraceNamedByItsPathBelowTheFolder) {
    if (!SupportsH5()) GTEST_SKIP() << "no HDF5 in this build";
    const TempDir work;
    Put(work / "in" / "TR1A.DAT", Trace(1));
    Put(work / "in" / "sub" / "TR2A.DAT", Trace(2, true));
    Put(work / "in" / "sub" / "BAD1.DAT", BadHeader());
    Put(work / "x" / "TR3A.DAT", Trace(3));
    // A second in/TR1A.DAT, one level down. Named directly it gets the group /x/in/TR1A.DAT, while
    // the one found in the folder in gets /TR1A.DAT, so the two do not collide.
    Put(work / "x" / "in" / "TR1A.DAT", Trace(5));
    const fixture::TreeState before = fixture::Tree(work.path());

    const fixture::Finished finished = fixture::RunDat2asc(
        work.path(), {"--format", "h5", "-o", "run.h5", "-r", "-v", "in", "./x/TR3A.DAT", "x/../x/TR3A.DAT",
                      "x/in/TR1A.DAT", "./x//in/TR1A.DAT"});
    EXPECT_EQ(finished.status, 1);
    // The errors come in input order. A leading "./" and a doubled slash are dropped when the
    // group name is made, so ./x//in/TR1A.DAT meets x/in/TR1A.DAT; a ".." is refused and not
    // resolved, even where it would lead to a valid trace.
    EXPECT_EQ(finished.err, "dat2asc: in/sub/BAD1.DAT: " + shown::Line(shown::kBadHeader) +
                                "\ndat2asc: x/../x/TR3A.DAT: --format h5 takes no \"..\" in a path\n"
                                "dat2asc: ./x//in/TR1A.DAT: same group as x/in/TR1A.DAT: x/in/TR1A.DAT\n");
    // The program prints the archive's absolute path, though -o named it relative to the working
    // folder.
    const std::string archive = fs::absolute(work / "run.h5").lexically_normal().string();
    EXPECT_EQ(finished.out, "in/TR1A.DAT -> " + archive + ":/TR1A.DAT\nin/sub/TR2A.DAT -> " + archive +
                                ":/sub/TR2A.DAT\n./x/TR3A.DAT -> " + archive + ":/x/TR3A.DAT\nx/in/TR1A.DAT -> " +
                                archive + ":/x/in/TR1A.DAT\n");
    fixture::TreeState after = fixture::Tree(work.path());
    ASSERT_EQ(after.count("run.h5"), 1u);
    // With the archive taken out of the listing, everything else below work has to be as it was,
    // temporary files included.
    after.erase("run.h5");
    EXPECT_EQ(fixture::Differences(before, after), "");
    const std::string groups = Groups(work / "run.h5");
    // The space after a name is h5ls's own padding. It makes the match end with the name, so
    // "/TR1A.DAT " is not met by the line for /TR1A.DAT/samples.
    for (const char* group : {"/TR1A.DAT ", "/TR1A.DAT/samples ", "/sub/TR2A.DAT/samples ", "/x/TR3A.DAT/samples ",
                              "/x/in/TR1A.DAT/samples "}) {
        EXPECT_NE(groups.find(group), std::string::npos) << group << " in\n" << groups;
    }
    // A trace that fails must not leave an empty group either.
    EXPECT_EQ(groups.find("BAD1"), std::string::npos) << groups;

    // An archive name already taken is replaced.
    const fixture::Finished again = fixture::RunDat2asc(work.path(), {"--format", "h5", "-o", "run.h5", "x/TR3A.DAT"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    // The first archive held /TR1A.DAT and /x/in/TR1A.DAT. Neither may remain, which shows that
    // the file was replaced and not added to.
    EXPECT_EQ(Groups(work / "run.h5").find("/TR1A.DAT"), std::string::npos) << Groups(work / "run.h5");
}

// A trace's group holds its samples and values alone: of two traces whose
// groups would hold one another, the later fails, whichever holds which,
// and the rest of the run is written.
TEST(Dat2ascFormats, H5TraceGroupsHoldNoOtherTrace) {
    if (!SupportsH5()) GTEST_SKIP() << "no HDF5 in this build";
    struct Case {
        std::vector<std::string> folders;
        std::string err;
        std::vector<const char*> groups;
    };
    // RUN.DAT is a trace in day1 and a folder in day2, so below their folders the groups would be
    // RUN.DAT and RUN.DAT/TR1A.DAT. The order of the arguments decides which one is kept; TR2A.DAT
    // is written either way.
    const std::vector<Case> cases = {
        {{"day2", "day1"},
         "dat2asc: day1/RUN.DAT: group holding that of day2/RUN.DAT/TR1A.DAT: RUN.DAT\n",
         {"/RUN.DAT/TR1A.DAT/samples ", "/TR2A.DAT/samples "}},
        {{"day1", "day2"},
         "dat2asc: day2/RUN.DAT/TR1A.DAT: group within that of day1/RUN.DAT: RUN.DAT/TR1A.DAT\n",
         {"/RUN.DAT/samples ", "/TR2A.DAT/samples "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders[0]);
        const TempDir work;
        Put(work / "day1" / "RUN.DAT", Trace(1));
        Put(work / "day1" / "TR2A.DAT", Trace(2));
        Put(work / "day2" / "RUN.DAT" / "TR1A.DAT", Trace(3));
        std::vector<std::string> arguments = {"--format", "h5", "-o", "run.h5", "-r"};
        arguments.insert(arguments.end(), c.folders.begin(), c.folders.end());
        const fixture::Finished finished = fixture::RunDat2asc(work.path(), arguments);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.err, c.err);
        const std::string groups = Groups(work / "run.h5");
        for (const char* group : c.groups) EXPECT_NE(groups.find(group), std::string::npos) << group << groups;
        // First and last match are the same when the text occurs once or not at all, so this rules
        // out a second samples entry for RUN.DAT.
        EXPECT_EQ(groups.find("RUN.DAT/samples "), groups.rfind("RUN.DAT/samples ")) << groups;
        // The inner group may exist only where day2 came first.
        EXPECT_EQ(groups.find("RUN.DAT/TR1A.DAT") != std::string::npos, c.folders[0] == "day2") << groups;
    }
}

// Whether the process holds an unnamed file (O_TMPFILE) of folder open:
// the archive being written.
bool HoldsUnnamedFileIn(pid_t process, const fs::path& folder) {
    std::error_code error;
    // On Linux the link in /proc for a file opened with O_TMPFILE reads as its folder, then "/#"
    // and a number. The folder has to be given as the kernel names it, without symbolic links.
    const std::string prefix = folder.string() + "/#";
    for (fs::directory_iterator it("/proc/" + std::to_string(process) + "/fd", error), end; !error && it != end;
         it.increment(error)) {
        // A descriptor may be closed between the listing and this call. That error skips the one
        // entry, since the increment sets error afresh; an error from the increment itself ends
        // the loop, and the answer is false.
        const fs::path target = fs::read_symlink(it->path(), error);
        if (!error && target.string().starts_with(prefix)) return true;
    }
    return false;
}

TEST(Dat2ascFormats, InterruptedH5RunLeavesNothing) {
    if (!SupportsH5()) GTEST_SKIP() << "no HDF5 in this build";
    const TempDir work;
    // More -v lines than a pipe holds: held unread, they stall the run
    // before its end until the signal has come, sent once the archive is
    // being written.
    for (int i = 0; i < 3000; ++i) Put(work / "in" / ("TR1A" + std::to_string(i) + ".DAT"), Trace(1));
    const fixture::TreeState before = fixture::Tree(work.path());
    bool sent = false;
    fixture::Dat2ascRun run;
    run.workDir = work.path();
    run.arguments = {"--format", "h5", "-o", "run.h5", "-v", "-j", "2", "in"};
    run.watch = [&](pid_t child, const std::string&, const std::function<void(char)>&) {
        // The signal goes out once. Until then the answer is Hold, which keeps the child from
        // finishing; afterwards it is Read, so that the child is not left stuck on a full pipe.
        if (!sent && HoldsUnnamedFileIn(child, work.path())) {
            kill(child, SIGINT);
            sent = true;
        }
        return sent ? fixture::Stdout::Read : fixture::Stdout::Hold;
    };
    const fixture::Finished finished = fixture::RunDat2asc(run);
    ASSERT_FALSE(finished.hung);
    // The program has to die of the signal itself, as a shell or a calling script expects, and not
    // exit with a status of its own.
    EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "signal " + std::to_string(SIGINT));
    EXPECT_EQ(fixture::Differences(before, fixture::Tree(work.path())), "");
}

// A stop that comes while the archive is being closed, after every trace
// was written, leaves nothing either.
TEST(Dat2ascFormats, H5RunStoppedWhileItsFileIsClosedLeavesNothing) {
    if (!SupportsH5()) GTEST_SKIP() << "no HDF5 in this build";
    const TempDir work;
    Put(work / "in" / "TR1A.DAT", Trace(1));
    const fixture::TreeState before = fixture::Tree(work.path());
    fixture::Dat2ascRun run;
    run.workDir = work.path();
    run.arguments = {"--format", "h5", "-o", "run.h5", "in"};
    run.inChild = [] {
        // Set in the child, so the library is loaded into dat2asc and not into the test program.
        setenv("LD_PRELOAD", STOP_AT_UNNAMED_CLOSE_PATH, 1);
        // A sanitizer build's runtime would refuse a library loaded before it.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Options already set are kept, with the new one added after a colon. The old value is
        // copied into a string before setenv changes the environment it points into.
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
    };
    const fixture::Finished finished = fixture::RunDat2asc(run);
    ASSERT_FALSE(finished.hung);
    EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "signal " + std::to_string(SIGINT)) << finished.err;
    EXPECT_EQ(fixture::Differences(before, fixture::Tree(work.path())), "");
}

// A file-size limit stands for a full disk: the output that does not fit
// fails with its line, the old one stays, nothing else is left; an h5
// archive that does not fit is not put in place at all.
TEST(Dat2ascFormats, WriteThatDoesNotFitFailsAndLeavesNoOutput) {
    struct Case {
        const char* format;
        std::vector<std::string> arguments;
        std::string lastLine;
    };
    // The cases differ in their reason: csv and h5 end with the text for EFBIG, mat with that for
    // EIO. An h5 run has two lines, one for the trace whose write failed and one for the archive
    // as a whole.
    std::vector<Case> cases = {
        {"csv", {"in"}, "dat2asc: in/TR2A.DAT: " + shown::Line(shown::kNotWritten) + " (File too large)\n"},
    };
    if (SupportsMat())
        cases.push_back({"mat", {"in"}, "dat2asc: in/TR2A.DAT: " + shown::Line(shown::kNotWritten) +
                                            " (Input/output error)\n"});
    // The write that fails fails its trace, with the reason, and the file.
    if (SupportsH5())
        cases.push_back({"h5", {"-j", "1", "-o", "in/run.h5", "in"},
                         "dat2asc: in/TR2A.DAT: " + shown::Line(shown::kNotWritten) +
                             " (File too large)\n"
                             "dat2asc: in/run.h5: the HDF5 file cannot be written (File too large)\n"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const TempDir work;
        Put(work / "in" / "TR1A.DAT", Trace(1));
        // 8000 samples take more than 4096 bytes as text even at one character each, while the six
        // of TR1A.DAT fit.
        Put(work / "in" / "TR2A.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 8000), Bytes(8000, 0x55)));
        // For h5 there is no old file, so the comparison at the end asks that run.h5 does not
        // exist at all. For the others it asks that the old text is still there.
        if (std::string(c.format) != "h5")
            Put(work / "in" / ("TR2A." + std::string(c.format)), fixture::ToBytes("old"));
        const fixture::TreeState before = fixture::Tree(work.path());
        fixture::Dat2ascRun run;
        run.workDir = work.path();
        run.arguments = {"--format", c.format};
        run.arguments.insert(run.arguments.end(), c.arguments.begin(), c.arguments.end());
        run.inChild = [] {
            // By default SIGXFSZ would kill the program at the first write past the limit.
            // Ignored, which an exec keeps, it lets the write fail with EFBIG, so the program has
            // an error to report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
        };
        const fixture::Finished finished = fixture::RunDat2asc(run);
        EXPECT_EQ(finished.status, 1);
        EXPECT_TRUE(finished.err.ends_with(c.lastLine)) << finished.err;
        fixture::TreeState after = fixture::Tree(work.path());
        // In an h5 run no file has this name, and erasing it does nothing.
        after.erase("in/TR1A." + std::string(c.format));  // small enough to fit
        EXPECT_EQ(fixture::Differences(before, after), "");
    }
}

// A real full file system (a small tmpfs filled up, where mounting one is
// permitted: root in a mount namespace of its own): the MAT-file, made in
// memory, fails in its write to the output with the system's reason, and
// the old one stays.
TEST(Dat2ascFormats, MatOnAFullFileSystemFailsWithTheReasonAndLeavesNoOutput) {
    if (!SupportsMat()) GTEST_SKIP() << "no MAT-file support";
    const TempDir work;
    // The mounts are made in a child process to keep them away from the test program. What
    // happened comes back as text and is checked out here, where a failed check or a skip counts.
    const std::string result = faults::InChild([&]() -> std::string {
        if (std::string skip = faults::PrivateMounts(); !skip.empty()) return skip;
        // The tmpfs covers the temporary folder, so the files have to be put there after this line
        // to lie on it.
        if (mount("tmpfs", work.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            return std::string(faults::kSkip) + "tmpfs not mountable (" + std::strerror(errno) + ")";
        Put(work / "in" / "TR2A.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 8000), Bytes(8000, 0x55)));
        Put(work / "in" / "TR2A.mat", fixture::ToBytes("old"));
        // Fill what is left.
        std::FILE* filler = std::fopen((work / "filler").c_str(), "wb");
        const std::vector<char> block(4096, 'x');
        // Writes blocks until one comes up short, which leaves no room for a new output.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        std::fclose(filler);
        // Taken after the filling, so the filler is in both listings and does not show as a
        // difference.
        const fixture::TreeState before = fixture::Tree(work.path());
        const fixture::Finished finished = fixture::RunDat2asc(work.path(), {"--format", "mat", "in"});
        // Differences adds nothing when the tree is unchanged, so the expected text ends with the
        // error line. An old output lost or a temporary file left would show after it.
        return "exit " + std::to_string(finished.status) + "\n" + finished.err +
               fixture::Differences(before, fixture::Tree(work.path()));
    });
    if (result.starts_with(faults::kSkip)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "exit 1\ndat2asc: in/TR2A.DAT: " + shown::Line(shown::kNotWritten) +
                          " (No space left on device)\n");
}

TEST(Dat2ascFormats, UsageErrors) {
    struct Case {
        std::vector<std::string> arguments;
        std::string first;  // the first line; the hint follows
    };
    // The first case names no known format, the second joins two options that exclude each other,
    // and the third gives an existing file where csv needs a folder.
    std::vector<Case> cases = {
        {{"--format", "txt", "in"}, "dat2asc: --format: txt not in {asc,csv,mat,h5}"},
        {{"--format", "asc", "--info", "in"}, "dat2asc: --info and --format cannot be used together"},
        {{"--format", "csv", "-o", "in/TR1A.DAT", "in"}, "dat2asc: --output: in/TR1A.DAT is not a folder"},
    };
    if (SupportsMat()) {
        cases.push_back(
            {{"--format", "mat", "-c", "in/TR1A.DAT"}, "dat2asc: -c and --format mat cannot be used together"});
    } else {
        cases.push_back({{"--format", "mat", "in"}, "dat2asc: this build has no MAT-file support"});
    }
    if (SupportsH5()) {
        cases.push_back({{"--format", "h5", "in"}, "dat2asc: --format h5 needs -o FILE.h5"});
        cases.push_back({{"--format", "h5", "-o", "in", "in"}, "dat2asc: --format h5 writes one file: in is a folder"});
        // The folder new does not exist; the slash at the end is enough for the name to be taken
        // as a folder.
        cases.push_back(
            {{"--format", "h5", "-o", "new/", "in"}, "dat2asc: --format h5 writes one file: new/ is a folder"});
        cases.push_back(
            {{"--format", "h5", "-o", "a.h5", "-u", "in"}, "dat2asc: --format h5 and -u cannot be used together"});
        cases.push_back(
            {{"--format", "h5", "-c", "in/TR1A.DAT"}, "dat2asc: -c and --format h5 cannot be used together"});
        // The archive's name forgotten: the first trace taken for it.
        cases.push_back({{"--format", "h5", "-o", "in/TR1A.DAT", "in/TR1A.DAT"},
                         "dat2asc: --format h5: in/TR1A.DAT ends in .DAT, as traces do: "
                         "give the archive another name"});
    } else {
        cases.push_back({{"--format", "h5", "-o", "a.h5", "in"}, "dat2asc: this build has no HDF5 support"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const TempDir work;
        Put(work / "in" / "TR1A.DAT", Trace(1));
        const fixture::TreeState before = fixture::Tree(work.path());
        const fixture::Finished finished = fixture::RunDat2asc(work.path(), c.arguments);
        // Status 2 marks a command line that was refused, against 1 for traces that failed.
        EXPECT_EQ(finished.status, 2);
        EXPECT_EQ(finished.err, c.first + "\nRun with --help for more information.\n");
        EXPECT_EQ(finished.out, "");
        // The check runs before any output is made, so not even an empty folder may appear.
        EXPECT_EQ(fixture::Differences(before, fixture::Tree(work.path())), "");
    }
}

#ifdef DAT2ASC_WRITERS_PATH
// libmatio and HDF5 bring some forty shared libraries: only the runs that
// write their formats may load them (the dynamic loader names each file it
// opens when LD_DEBUG=files).
TEST(Dat2ascFormats, OnlyMatAndH5RunsLoadTheirLibraries) {
    struct Case {
        std::vector<std::string> arguments;
        bool loads;
    };
    // Options that only read or that write text must do without the libraries. The mat and h5 runs
    // are both expected to load all of them, whichever format is asked for.
    const Case cases[] = {
        {{"--version"}, false},
        {{"-o", "asc", "in"}, false},
        {{"--format", "csv", "-o", "csv", "in"}, false},
        {{"--info", "in/TR1A.DAT"}, false},
        {{"--catalog", "page.html", "in"}, false},
        {{"--format", "mat", "-o", "mat", "in"}, true},
        {{"--format", "h5", "-o", "all.h5", "in"}, true},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        const TempDir work;
        Put(work / "in" / "TR1A.DAT", Trace(1));
        fixture::Dat2ascRun run{.workDir = work.path(), .arguments = c.arguments};
        // The loader's report goes to standard error, mixed with the program's own lines, so error
        // text is searched here and not compared whole.
        run.inChild = [] { setenv("LD_DEBUG", "files", 1); };
        const fixture::Finished finished = fixture::RunDat2asc(run);
        EXPECT_EQ(finished.status, 0) << finished.err;
        // Every run loads the C library. If it is not named, the loader printed nothing, and the
        // checks for absent libraries would pass without having shown anything.
        EXPECT_NE(finished.err.find("file=libc.so"), std::string::npos) << "LD_DEBUG had no effect";
        // The name of HDF5 stands without ".so", so that a variant such as libhdf5_serial.so is
        // matched as well.
        for (const char* library : {"file=libmatio.so", "file=libhdf5", "file=libcurl.so"})
            EXPECT_EQ(finished.err.find(library) != std::string::npos, c.loads) << library;
    }
}

// dat2asc copied without the module of its writers: mat and h5 runs stop
// before reading anything, with the reason; the other formats are untouched.
TEST(Dat2ascFormats, WithoutItsWritersModuleMatAndH5StopAtOnceAndTheRestConvert) {
    const TempDir work;
    Put(work / "in" / "TR1A.DAT", Trace(1));
    // The copy stands in a bin folder with no lib beside it. The program looks for the module in
    // ../lib from its own place, as the expected path below shows, and finds none.
    const fs::path alone = work / "bin" / "dat2asc";
    fs::create_directories(alone.parent_path());
    fs::copy_file(DAT2ASC_PATH, alone);
    struct Case {
        std::vector<std::string> arguments;
        int status;
        bool refused;
    };
    // A missing module gives status 1 and not 2, since the command line itself is in order.
    const Case cases[] = {
        {{"--format", "mat", "-o", "mat", "in"}, 1, true},
        {{"--format", "h5", "-o", "all.h5", "in"}, 1, true},
        {{"-o", "asc", "in"}, 0, false},
        {{"--format", "csv", "-o", "csv", "in"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        // Taken anew for each case, because the runs that succeed leave their outputs in the same
        // folder.
        const fixture::TreeState before = fixture::Tree(work.path());
        const fixture::Finished finished =
            fixture::RunDat2asc({.workDir = work.path(), .arguments = c.arguments, .program = alone.string()});
        EXPECT_EQ(finished.status, c.status) << finished.err;
        if (!c.refused) {
            EXPECT_EQ(finished.err, "");
            continue;
        }
        EXPECT_TRUE(finished.err.starts_with("dat2asc: the MAT-file and HDF5 writers cannot be loaded: " +
                                             (work / "bin").string() + "/../lib/"))
            << finished.err;
        EXPECT_NE(finished.err.find("dat2asc-writers.so: cannot open shared object file"), std::string::npos);
        // One newline means one line for the whole run: it stops at the module and does not go on
        // to report each trace.
        EXPECT_EQ(std::count(finished.err.begin(), finished.err.end(), '\n'), 1) << finished.err;
        EXPECT_EQ(fixture::Differences(before, fixture::Tree(work.path())), "");
    }
}
#endif

}  // namespace
