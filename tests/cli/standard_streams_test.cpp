// dat2asc and its standard streams: what it does when they are closed or
// cannot be written, run as a child process on traces made here.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dat2asc_run.h"
#include "expected_ascii.h"
#include "expected_messages.h"
#include "trace_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::TempDir;

const std::string kHeaderError = shown::Line(shown::kBadHeader);

Bytes Trace(int seed, int count = 6) {
    Bytes samples;
    for (int i = 0; i < count; ++i) samples.push_back(static_cast<unsigned char>(seed * 13 + i * 37));
    return fixture::Trace(fixture::TraceHeader("VKT320", count), samples);
}

const Bytes kBroken = fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd");

// Runs whose standard output goes to a file, or that start without some
// standard descriptors.
fixture::Dat2ascRun ToFile(const std::string& file) {
    fixture::Dat2ascRun to;
    to.stdoutFile = file;
    return to;
}

fixture::Dat2ascRun Closed(const std::string& descriptors) {
    fixture::Dat2ascRun to;
    to.closed = descriptors;
    return to;
}

fixture::Finished RunIn(fixture::Dat2ascRun run, const fs::path& workDir, const std::vector<std::string>& arguments) {
    run.workDir = workDir;
    run.arguments = arguments;
    return fixture::RunDat2asc(run);
}

// A trace file and the .ASC it must get; "" for one that fails.
struct Made {
    fs::path asc;
    std::string expected;
};

// count traces in folder of `samples` samples each; every tenth fails when
// everyTenthBroken.
std::vector<Made> MakeTraces(const fs::path& folder, int count, bool everyTenthBroken, int samples = 6) {
    fs::create_directories(folder);
    std::vector<Made> made;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "TR1A%05d.DAT", i);
        const bool broken = everyTenthBroken && i % 10 == 9;
        const Bytes image = broken ? kBroken : Trace(i, samples);
        fixture::WriteFile(folder / name, image);
        fs::path asc = folder / name;
        asc.replace_extension(".ASC");
        made.push_back({asc, broken ? "" : fixture::ExpectedAscii(image, "/" + std::string(name))});
    }
    return made;
}

// Every .ASC is the one its trace makes, byte for byte, and a trace that
// failed has none.
void ExpectEveryAsc(const std::vector<Made>& made) {
    int wrong = 0;
    for (const Made& m : made) {
        const bool ok = m.expected.empty() ? !fs::exists(m.asc) : fixture::ReadFile(m.asc) == m.expected;
        if (!ok && ++wrong <= 3) ADD_FAILURE() << "wrong: " << m.asc.filename().string();
    }
    EXPECT_EQ(wrong, 0) << "of " << made.size();
}

TEST(Dat2ascStandardStreams, AFailedWriteToTheStandardOutputIsOneLineAndStatus1) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        fixture::Dat2ascRun stdoutTo;
        int status;
        std::string err;
        bool converted;  // every .ASC of in/ written (else none)
    };
    const std::string full = "dat2asc: write error: No space left on device\n";
    const std::string closed = "dat2asc: write error: Bad file descriptor\n";
    const std::string broken = "dat2asc: in/TR1A00009.DAT: " + kHeaderError + "\n";
    const Case cases[] = {
        // -v: the .ASC files are the product, so the conversions go on.
        {"-v, a full device", {"-v", "in"}, ToFile("/dev/full"), 1, broken + full, true},
        {"-v, closed", {"-v", "in"}, Closed("1"), 1, broken + closed, true},
        {"-u -v, all up to date, closed", {"-u", "-v", "done"}, Closed("1"), 1, closed, false},
        // --info: its lines are the product; it stops at the first that
        // cannot be written, so the broken trace at the end is never read.
        {"--info, a full device", {"--info", "-j", "1", "in"}, ToFile("/dev/full"), 1, full, false},
        {"--info, closed", {"--info", "-j", "1", "in"}, Closed("1"), 1, closed, false},
        // -c: the standard output is the converted file.
        {"-c, closed", {"-c", "in/TR1A00000.DAT"}, Closed("1"), 1,
         "dat2asc: in/TR1A00000.DAT: " + shown::Line(shown::kNotWritten) + " (Bad file descriptor)\n",
         false},
        {"--help, a full device", {"--help"}, ToFile("/dev/full"), 1, full, false},
        {"--version, a full device", {"--version"}, ToFile("/dev/full"), 1, full, false},
        {"--version, closed", {"--version"}, Closed("1"), 1, closed, false},
        // Nothing to print: a closed standard output is no matter.
        {"no -v, closed", {"in"}, Closed("1"), 1, broken, true},
        {"a list on a closed standard input", {"--files-from", "-"}, Closed("0"), 2,
         "dat2asc: -: the file list cannot be read (Bad file descriptor)\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir work;
        std::vector<Made> made = MakeTraces(work / "in", 10, true);
        fs::create_directories(work / "done");
        fixture::WriteFile(work / "done" / "TR1A.DAT", Trace(1));
        fixture::WriteFile(work / "done" / "TR1A.ASC", fixture::ToBytes("converted before"));
        const fixture::Finished outcome = RunIn(c.stdoutTo, work.path(), c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.err, c.err);
        if (!c.converted) {
            for (Made& m : made) m.expected.clear();
        }
        ExpectEveryAsc(made);
    }
}

// A closed standard output or error must not leave its number to a file
// that the run opens, whose .ASC would then get the run's own lines. Many
// traces at once, each long enough to be written for a while, in a few
// rounds: the fault is a race that hits a few .ASC files of a run.
TEST(Dat2ascStandardStreams, ClosedStandardDescriptorsPutNoLineIntoAnAsc) {
    struct Case {
        const char* name;
        std::string closed;
        std::string err;  // its end
    };
    const Case cases[] = {
        {"standard output closed", "1", "dat2asc: write error: Bad file descriptor\n"},
        {"standard error closed", "2", ""},
        {"all three closed", "012", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir work;
        std::vector<Made> made = MakeTraces(work / "A", 100, true, 3000);
        const std::vector<Made> more = MakeTraces(work / "B", 1000, true, 3000);
        made.insert(made.end(), more.begin(), more.end());
        for (int round = 0; round < 3; ++round) {
            const fixture::Finished outcome = RunIn(Closed(c.closed), work.path(), {"-v", "-j", "16", "A", "B"});
            EXPECT_EQ(outcome.status, 1);
            EXPECT_TRUE(outcome.err.ends_with(c.err)) << outcome.err;
            ExpectEveryAsc(made);
        }
    }
}

TEST(Dat2ascStandardStreams, ParserErrorsCarryTheProgramsName) {
    struct Case {
        std::vector<std::string> arguments;
        std::string first;  // the first line; the hint follows
    };
    const Case cases[] = {
        {{"-j", "0", "in"}, "dat2asc: --jobs: Value 0 not in range 1 to 1024"},
        {{"-j", "1025", "in"}, "dat2asc: --jobs: Value 1025 not in range 1 to 1024"},
        {{"-j", "", "in"}, "dat2asc: --jobs: Value '' not in range 1 to 1024"},
        {{"-j", "many", "in"}, "dat2asc: --jobs: Value many not in range 1 to 1024"},
        {{"in", "-j"}, "dat2asc: --jobs: 1 required N:UINT in [1 - 1024] missing"},
        {{"--no-such-option", "in"}, "dat2asc: The following argument was not expected: --no-such-option"},
        {{"-o", "", "in"}, "dat2asc: --output: the output folder name is empty"},
        // "--name=" is an empty value, not a name for the next argument.
        {{"--jobs=", "in"}, "dat2asc: --jobs: Value '' not in range 1 to 1024"},
        {{"--output=", "in", "in/TR1A00000.DAT"}, "dat2asc: --output: the output folder name is empty"},
        {{"-o", "in/TR1A00000.DAT", "in"}, "dat2asc: --output: in/TR1A00000.DAT is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const TempDir work;
        const std::vector<Made> made = MakeTraces(work / "in", 1, false);
        const fixture::Finished outcome = fixture::RunDat2asc(work.path(), c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, c.first + "\nRun with --help for more information.\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(fs::exists(made.front().asc));
    }
}

}  // namespace
