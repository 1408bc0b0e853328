// The conversion job on Windows: what the file system does differently
// there (separators, the length query, text and binary modes, replacing and
// read-only files, the 8-bit code page).
#include "conversion_job.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected_ascii.h"
#include "expected_messages.h"
#include "recording_observer.h"
#include "trace_fixture.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Recorder;
using fixture::TempDir;

// Samples that a text-mode stream would change: LF, CR, CR LF, and Ctrl-Z,
// which ends a text-mode read.
const Bytes kAwkwardSamples = {0x1A, 0x0A, 0x0D, 0x0D, 0x0A, 0x00, 0xFF, 0x1A, 0x0A, 0x41};

Bytes AwkwardTrace() {
    return fixture::Trace(fixture::TraceHeader("VKT320", static_cast<std::int32_t>(kAwkwardSamples.size())),
                          kAwkwardSamples);
}

// What the job must write for AwkwardTrace named TR2A.DAT.
std::string ExpectedAscii() { return fixture::ExpectedAscii(AwkwardTrace(), "\\TR2A.DAT"); }

std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

TEST(WindowsJob, TheManifestMakesTheCodePageUtf8) { EXPECT_EQ(GetACP(), 65001u); }

// A folder that looks like a trace file: taking the name from the wrong
// separator would find its ".DAT" and read the channel from "TR4C".
TEST(WindowsJob, EitherSeparatorEndsTheFolderPart) {
    TempDir dir;
    fs::create_directories(dir / "TR4C.DAT");
    fs::create_directories(dir / "out");
    fixture::WriteFile(dir / "TR4C.DAT" / "TR2A.DAT", AwkwardTrace());
    const std::string folder = (dir / "TR4C.DAT").string();
    const std::string expected = ExpectedAscii();
    ASSERT_NE(expected.find("Channel Number\t2M\t\r\n"), std::string::npos);

    struct Case {
        const char* what;
        std::string input;
        std::string outputDir;
        std::string output;
    };
    const std::string out = (dir / "out").string();
    const Case cases[] = {
        {"backslashes", Backslashed(folder) + "\\TR2A.DAT", "", Backslashed(folder) + "\\TR2A.ASC"},
        {"slashes", Slashed(folder) + "/TR2A.DAT", "", Slashed(folder) + "/TR2A.ASC"},
        {"slash before the name", Backslashed(folder) + "/TR2A.DAT", "", Backslashed(folder) + "/TR2A.ASC"},
        {"output folder with backslashes", Backslashed(folder) + "\\TR2A.DAT", Backslashed(out),
         Backslashed(out) + "\\TR2A.ASC"},
        {"output folder ending in a slash", Slashed(folder) + "/TR2A.DAT", Slashed(out) + "/",
         Slashed(out) + "/TR2A.ASC"},
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        fs::remove(dir / "TR4C.DAT" / "TR2A.ASC", ignored);
        fs::remove(dir / "out" / "TR2A.ASC", ignored);
        Recorder recorder;
        const ConversionResult result = ConvertTrace({.path = c.input, .output = {.dir = c.outputDir}}, recorder.observer());
        EXPECT_TRUE(result.ok()) << c.what;
        EXPECT_EQ(result.outputPath, c.output) << c.what;
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"source " + c.input, "target " + c.output}))
            << c.what;
        EXPECT_EQ(fixture::ReadFile(c.output), expected) << c.what;
    }
}

TEST(WindowsJob, ReadsAndWritesInBinaryMode) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", AwkwardTrace());
    std::string path = (dir / "TR2A.DAT").string();
    Recorder recorder;
    ASSERT_TRUE(ConvertTraceFile(path, recorder.observer()));
    const std::string text = fixture::ReadFile(dir / "TR2A.ASC");
    EXPECT_EQ(text, ExpectedAscii());
    // Every sample made it past the Ctrl-Z bytes, each line ends in one CR LF.
    EXPECT_TRUE(text.ends_with("Data\r\n26\r\n10\r\n13\r\n13\r\n10\r\n0\r\n255\r\n26\r\n10\r\n65\r\n"));
    EXPECT_EQ(text.find("\r\r"), std::string::npos);
    const auto lineFeeds = std::count(text.begin(), text.end(), '\n');
    const auto carriageReturns = std::count(text.begin(), text.end(), '\r');
    EXPECT_EQ(lineFeeds, 12 + static_cast<long>(kAwkwardSamples.size()));
    EXPECT_EQ(carriageReturns, lineFeeds);
}

// The length comes from _stat64: a directory has none, and a file beyond
// 4 GiB is too long rather than its length modulo 2^32.
TEST(WindowsJob, LengthQueryAsWindowsReportsIt) {
    TempDir dir;
    fs::create_directory(dir / "FOLDER.DAT");
    const Bytes trace = AwkwardTrace();
    fixture::WriteFile(dir / "HUGE.DAT", trace);
    fs::resize_file(dir / "HUGE.DAT", (std::uintmax_t{1} << 32) + trace.size());

    struct Case {
        const char* name;
        std::int32_t length;
        std::string error;
    };
    const Case cases[] = {
        {"MISSING.DAT", -1, shown::Line(shown::kLengthQuery)},
        {"FOLDER.DAT", 0, shown::Line(shown::kBadLength)},
        {"HUGE.DAT", std::numeric_limits<std::int32_t>::max(), shown::Line(shown::kBadLength)},
    };
    for (const Case& c : cases) {
        const std::string input = (dir / c.name).string();
        Recorder lengthRecorder;
        EXPECT_EQ(GetTraceFileLength(input, lengthRecorder.observer()), c.length) << c.name;
        std::string path = input;
        Recorder recorder;
        EXPECT_FALSE(ConvertTraceFile(path, recorder.observer())) << c.name;
        EXPECT_EQ(recorder.errors(), std::vector<std::string>{c.error}) << c.name;
    }
    EXPECT_EQ(fixture::NamesIn(dir.path()), (std::vector<std::string>{"FOLDER.DAT", "HUGE.DAT"}));
    fs::remove(dir / "HUGE.DAT");
}

TEST(WindowsJob, ReplacesAnExistingAsciiFileWhole) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", AwkwardTrace());
    fixture::WriteFile(dir / "TR2A.ASC", Bytes(100000, 'x'));
    std::string path = (dir / "TR2A.DAT").string();
    Recorder recorder;
    ASSERT_TRUE(ConvertTraceFile(path, recorder.observer()));
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), ExpectedAscii());
    EXPECT_EQ(fixture::NamesIn(dir.path()), (std::vector<std::string>{"TR2A.ASC", "TR2A.DAT"}));
}

// The .ASC gets its trace's last-write time, to Windows's 100 ns step, new
// or over an old one (set on the handle, so that closing it keeps the time).
TEST(WindowsJob, AsciiFileHasTheTracesLastWriteTime) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", AwkwardTrace());
    constexpr std::uint64_t kMeasured = 130000000001234567;  // in 2012, not a whole second
    const FILETIME measured{static_cast<DWORD>(kMeasured & 0xFFFFFFFFu), static_cast<DWORD>(kMeasured >> 32)};
    const HANDLE trace = CreateFileA((dir / "TR2A.DAT").string().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(trace, INVALID_HANDLE_VALUE);
    ASSERT_NE(SetFileTime(trace, nullptr, nullptr, &measured), 0);
    CloseHandle(trace);
    for (int run = 0; run < 2; ++run) {
        std::string path = (dir / "TR2A.DAT").string();
        Recorder recorder;
        ASSERT_TRUE(ConvertTraceFile(path, recorder.observer()));
        WIN32_FILE_ATTRIBUTE_DATA written{};
        ASSERT_NE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &written), 0);
        EXPECT_EQ(written.ftLastWriteTime.dwLowDateTime, measured.dwLowDateTime) << "run " << run;
        EXPECT_EQ(written.ftLastWriteTime.dwHighDateTime, measured.dwHighDateTime) << "run " << run;
    }
}

// Even an administrator cannot write a read-only file on Windows.
TEST(WindowsJob, ReadOnlyAsciiFileIsNotReplaced) {
    TempDir dir;
    fixture::WriteFile(dir / "TR2A.DAT", AwkwardTrace());
    fixture::WriteFile(dir / "TR2A.ASC", fixture::ToBytes("old"));
    const std::string target = (dir / "TR2A.ASC").string();
    ASSERT_NE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    std::string path = (dir / "TR2A.DAT").string();
    Recorder recorder;
    EXPECT_FALSE(ConvertTraceFile(path, recorder.observer()));
    EXPECT_EQ(recorder.errors(), std::vector<std::string>{shown::Line(shown::kNotCreated)});
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), "old");
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.DAT"), fixture::ToString(AwkwardTrace()));
    EXPECT_EQ(fixture::NamesIn(dir.path()), (std::vector<std::string>{"TR2A.ASC", "TR2A.DAT"}));
}

// Paths reach the job as UTF-8 through the 8-bit API.
TEST(WindowsJob, ConvertsUnderANonAsciiFolder) {
    TempDir dir;
    const fs::path folder = dir.path() / fs::path(u8"Messung \u00c4\u20ac\u03a9");
    fs::create_directory(folder);
    fixture::WriteFile(folder / "TR2A.DAT", AwkwardTrace());
    const std::u8string utf8 = folder.u8string();
    const std::string narrow(utf8.begin(), utf8.end());
    std::string path = narrow + "\\TR2A.DAT";
    Recorder recorder;
    ASSERT_TRUE(ConvertTraceFile(path, recorder.observer())) << ::testing::PrintToString(recorder.events);
    EXPECT_EQ(path, narrow + "\\TR2A.ASC");
    EXPECT_EQ(fixture::ReadFile(folder / "TR2A.ASC"), ExpectedAscii());
}

// "C:TR2A.DAT" is TR2A.DAT in the current folder of drive C: its file name
// begins after the colon, also when the output goes to another folder.
TEST(WindowsJob, DriveRelativePath) {
    TempDir dir;
    fs::create_directory(dir / "in");
    fixture::WriteFile(dir / "in" / "TR2A.DAT", AwkwardTrace());
    fs::create_directory(dir / "out");
    const std::string drive = dir.path().root_name().string();
    ASSERT_EQ(drive.size(), 2u);
    const std::string out = (dir / "out").string();
    const struct {
        std::string outputDir;
        std::string output;
        fs::path written;
    } cases[] = {
        {"", drive + "TR2A.ASC", dir / "in" / "TR2A.ASC"},
        {out, out + "\\TR2A.ASC", dir / "out" / "TR2A.ASC"},
    };
    const fs::path before = fs::current_path();
    for (const auto& c : cases) {
        fs::current_path(dir / "in");
        const std::string path = drive + "TR2A.DAT";
        Recorder recorder;
        const ConversionResult result = ConvertTrace({.path = path, .output = {.dir = c.outputDir}}, recorder.observer());
        fs::current_path(before);
        EXPECT_TRUE(result.ok()) << ::testing::PrintToString(recorder.events);
        EXPECT_EQ(result.outputPath, c.output);
        EXPECT_EQ(fixture::ReadFile(c.written), ExpectedAscii()) << c.output;
        EXPECT_EQ(fixture::NamesIn(c.written.parent_path()).size(), c.outputDir.empty() ? 2u : 1u) << c.output;
    }
}

}  // namespace
