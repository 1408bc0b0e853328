#include "conversion_job.h"

#include <clocale>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "recording_observer.h"
#include "trace_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Recorder;
using fixture::TempDir;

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

Bytes GoodTrace() { return fixture::Trace(fixture::TraceHeader("VKT320", 4), {0x00, 0x7F, 0x80, 0xFF}); }

// Names in the folder other than the ones given.
std::vector<std::string> Others(const TempDir& dir, std::vector<std::string> expected) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
    }
    return others;
}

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
    Bytes atLimit = header;
    atLimit.resize(60000, 0x41);
    Bytes overLimit = atLimit;
    overLimit.push_back(0x41);
    const JobCase cases[] = {
        {"missing input", "TR2A.DAT", {}, false, {"File Read Error: Error reading file length"}, false},
        {"empty input", "TR2A.DAT", {}, true, {"File Error: File length too short or too long"}, false},
        {"60001 bytes", "TR2A.DAT", overLimit, true, {"File Error: File length too short or too long"}, false},
        {"header rejected before the name test", "TR2A.TXT", fixture::ToBytes("|CF,2;|CT|CS,1,0,"), true,
         {"File Header Error: The header of the selected file is incompatible with this program"}, false},
        {"no .DAT in the name", "TR2A.TRC", header, true,
         {"File Name Error: Corvane trace files should use the .dat extension"}, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string input = (dir / c.name).string();
        if (c.createInput) fixture::WriteFile(input, c.content);
        Recorder recorder;
        std::string path = input;
        EXPECT_FALSE(ConvertTraceFile(path, recorder.observer())) << c.what;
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
    EXPECT_EQ(path, output);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"source " + input, "target " + output}));
    EXPECT_EQ(fixture::ReadFile(output), kGoodAscii);
    EXPECT_EQ(Others(dir, {"TR2A.DAT", "TR2A.ASC"}), std::vector<std::string>{});
}

TEST(ConvertTraceFile, AcceptsTheLargestFileAndLowerCaseNames) {
    TempDir dir;
    Bytes image = fixture::Trace(fixture::TraceHeader("VKT310", 70000), {});
    image.resize(60000, 7);
    fixture::WriteFile(dir / "big.dat", image);
    std::string path = (dir / "big.dat").string();
    Recorder recorder;
    ASSERT_TRUE(ConvertTraceFile(path, recorder.observer()));
    EXPECT_EQ(path, (dir / "big.asc").string());
    const std::string text = fixture::ReadFile(path);
    // The image holds fewer samples than the header claims: the lines stop there.
    const std::size_t samples = 60000 - fixture::TraceHeader("VKT310", 70000).size();
    EXPECT_TRUE(text.ends_with("Data\r\n" + [&] {
        std::string lines;
        for (std::size_t i = 0; i < samples; ++i) lines += "7\r\n";
        return lines;
    }()));
}

TEST(ConvertTraceFile, ReplacesAnExistingAsciiFileWhole) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    fixture::WriteFile(dir / "TR2A.ASC", Bytes(100000, 'x'));
    fs::permissions(dir / "TR2A.ASC", fs::perms::owner_read | fs::perms::owner_write);
    const mode_t oldMask = umask(022);
    std::string path = (dir / "TR2A.DAT").string();
    Recorder recorder;
    EXPECT_TRUE(ConvertTraceFile(path, recorder.observer()));
    umask(oldMask);
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), kGoodAscii);
    // The permissions of a freshly created file.
    EXPECT_EQ(fs::status(dir / "TR2A.ASC").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST(ConvertTraceFile, WritesIntoAnotherFolderWhenAsked) {
    TempDir dir;
    fs::create_directory(dir / "in");
    fs::create_directory(dir / "out");
    fixture::WriteFile(dir / "in" / "TR2A.DAT", GoodTrace());
    std::string path = (dir / "in" / "TR2A.DAT").string();
    Recorder recorder;
    ASSERT_TRUE(ConvertTraceFile(path, recorder.observer(), (dir / "out").string()));
    EXPECT_EQ(path, (dir / "out" / "TR2A.ASC").string());
    EXPECT_EQ(fixture::ReadFile(dir / "out" / "TR2A.ASC"), kGoodAscii);
    EXPECT_FALSE(fs::exists(dir / "in" / "TR2A.ASC"));
}

TEST(ConvertTraceFile, LeavesAnUnwritableTargetAlone) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    fs::create_directory(dir / "TR2A.ASC");
    fixture::WriteFile(dir / "TR2A.ASC" / "keep", Bytes{1});
    std::string path = (dir / "TR2A.DAT").string();
    Recorder recorder;
    EXPECT_FALSE(ConvertTraceFile(path, recorder.observer()));
    EXPECT_EQ(recorder.events.back(), "error File Error: Unable to open a new file");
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
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string path = (dir / "TR2A.DAT").string();
        Recorder recorder;
        const bool converted = ConvertTraceFile(path, recorder.observer());
        const bool told = recorder.events.size() == 3 &&
                          recorder.events[2] == "error File Write Error: Error whilst writing the output file";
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
    const char* comma = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (comma == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", GoodTrace());
    std::string path = (dir / "TR2A.DAT").string();
    Recorder recorder;
    const bool converted = ConvertTraceFile(path, recorder.observer());
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(converted);
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), kGoodAscii);
}

}  // namespace
