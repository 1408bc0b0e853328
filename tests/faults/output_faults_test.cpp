// The output side failing: a full file system, and output folders or
// targets that cannot be written. Each leaves no partial file and an old
// .ASC exactly as it was.
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "expected_messages.h"
#include "fault_support.h"

namespace fs = std::filesystem;
using faults::InChild;
using faults::Listing;
using faults::PrivateMounts;

namespace {

constexpr std::string_view kOld = "old ASCII file\r\n";
const std::string kWriteFailed = shown::Line(shown::kNotWritten) + "\nfailed";
const std::string kNotCreated = shown::Line(shown::kNotCreated) + "\nfailed";

struct FullDiskCase {
    const char* name;
    std::int32_t samples;  // 4096: fails in a write; 4: only when the file is closed
    bool oldOutput;
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

// The output may grow to 64 bytes only: beyond, writes fail with EFBIG
// (SIGXFSZ ignored), as on a full disk. Root is bound by this limit too.
TEST_P(FullDisk, FileSizeLimitGivesWriteErrorAndLeavesOldFile) {
    const FullDiskCase& c = GetParam();
    fixture::TempDir dir;
    const fs::path input = dir / "TR2A.DAT";
    fixture::WriteFile(input, faults::CountingTrace(c.samples));
    if (c.oldOutput) fixture::WriteFile(dir / "TR2A.ASC", fixture::ToBytes(kOld));

    const std::string result = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
        return faults::ConvertAndDescribe(input.string());
    });
    EXPECT_EQ(result, kWriteFailed);
    if (c.oldOutput) {
        EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"TR2A.ASC", "TR2A.DAT"}));
        EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), kOld);
    } else {
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"TR2A.DAT"});
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FullDisk,
                         testing::Values(FullDiskCase{"InWrite", 4096, false},
                                         FullDiskCase{"InWriteOverOld", 4096, true},
                                         FullDiskCase{"AtClose", 4, false},
                                         FullDiskCase{"AtCloseOverOld", 4, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// A real full file system: a small tmpfs filled up, where mounting one is
// permitted (root in a mount namespace of its own).
TEST(FullTmpfs, WriteErrorLeavesOldFileAndNoTemporary) {
    fixture::TempDir dir;
    const fs::path input = dir / "TR2A.DAT";
    const fixture::Bytes trace = faults::CountingTrace(4096);
    const std::string result = InChild([&]() -> std::string {
        if (std::string skip = PrivateMounts(); !skip.empty()) return skip;
        if (mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            return std::string(faults::kSkip) + "tmpfs not mountable (" + std::strerror(errno) + ")";
        fixture::WriteFile(input, trace);
        fixture::WriteFile(dir / "TR2A.ASC", fixture::ToBytes(kOld));
        // Fill what is left.
        std::FILE* filler = std::fopen((dir / "filler").c_str(), "wb");
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        std::fclose(filler);

        std::string text = faults::ConvertAndDescribe(input.string());
        if (Listing(dir.path()) != std::vector<std::string>{"TR2A.ASC", "TR2A.DAT", "filler"})
            text += "\nleft behind: something else";
        if (fixture::ReadFile(dir / "TR2A.ASC") != kOld) text += "\nold .ASC changed";
        return text;
    });
    if (result.starts_with(faults::kSkip)) GTEST_SKIP() << result;
    EXPECT_EQ(result, kWriteFailed);
}

struct UnwritableCase {
    const char* name;
    // Makes the output place unwritable; returns the output folder to pass
    // (empty: beside the input), or kSkip and why.
    std::function<std::string(const fs::path& dir)> prepare;
    bool dropRoot;  // run as an unprivileged user, for whom modes count
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableOutput : public testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableOutput, NotCreatedAndNothingChanged) {
    const UnwritableCase& c = GetParam();
    fixture::TempDir dir;
    const fs::path input = dir / "in" / "TR2A.DAT";
    fs::create_directories(input.parent_path());
    fixture::WriteFile(input, faults::CountingTrace(16));

    const std::string result = InChild([&]() -> std::string {
        const std::string outputDir = c.prepare(dir.path());
        if (outputDir.starts_with(faults::kSkip)) return outputDir;
        if (c.dropRoot && !fixture::DropRoot())
            return std::string(faults::kSkip) + "cannot become an unprivileged user here";
        return faults::ConvertAndDescribe(input.string(), outputDir);
    });
    if (result.starts_with(faults::kSkip)) GTEST_SKIP() << result;
    EXPECT_EQ(result, kNotCreated);
    // Whatever stood there is as it was, and no temporary file was left.
    EXPECT_EQ(fixture::ReadFile(input), fixture::ToString(faults::CountingTrace(16)));
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    if (fs::is_regular_file(dir / "in" / "TR2A.ASC")) {
        EXPECT_EQ(fixture::ReadFile(dir / "in" / "TR2A.ASC"), kOld);
    }
}

std::string OldOutputBeside(const fs::path& dir) {
    fixture::WriteFile(dir / "in" / "TR2A.ASC", fixture::ToBytes(kOld));
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnwritableOutput,
    testing::Values(
        UnwritableCase{"FileInPlaceOfFolder",
                       [](const fs::path& dir) {
                           fixture::WriteFile(dir / "out", fixture::ToBytes(kOld));
                           return (dir / "out").string();
                       },
                       false},
        UnwritableCase{"MissingFolder", [](const fs::path& dir) { return (dir / "none").string(); }, false},
        UnwritableCase{"ProcFileSystem",
                       [](const fs::path&) {
                           return fs::is_directory("/proc/self") ? std::string("/proc")
                                                                 : std::string(faults::kSkip) + "no /proc";
                       },
                       false},
        UnwritableCase{"TargetIsFolder",
                       [](const fs::path& dir) {
                           fs::create_directories(dir / "in" / "TR2A.ASC" / "inside");
                           return std::string();
                       },
                       false},
        UnwritableCase{"ReadOnlyBindMount",
                       [](const fs::path& dir) {
                           OldOutputBeside(dir);
                           if (std::string skip = PrivateMounts(); !skip.empty()) return skip;
                           const std::string folder = (dir / "in").string();
                           if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                               mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                                     nullptr) != 0)
                               return std::string(faults::kSkip) + "no read-only bind mount here";
                           return std::string();
                       },
                       false},
        UnwritableCase{"FolderWithoutWritePermission",
                       [](const fs::path& dir) {
                           fs::permissions(dir / "in", fs::perms(0555));
                           return std::string();
                       },
                       true},
        UnwritableCase{"ReadOnlyOldOutput",
                       [](const fs::path& dir) {
                           OldOutputBeside(dir);
                           fs::permissions(dir / "in" / "TR2A.ASC", fs::perms(0444));
                           return std::string();
                       },
                       true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

namespace {

// The longest file name the system takes: its temporary file must fit too.
TEST(LongNames, LongestFileNameConverts) {
    fixture::TempDir dir;
    const std::string stem(251, 'T');
    const fs::path input = dir / (stem + ".DAT");
    const fixture::Bytes trace = faults::CountingTrace(16);
    fixture::WriteFile(input, trace);
    ASSERT_EQ(fs::file_size(input), trace.size());
    EXPECT_EQ(faults::ConvertAndDescribe(input.string()), "converted");
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{stem + ".ASC", stem + ".DAT"}));
    EXPECT_EQ(fixture::ReadFile(dir / (stem + ".ASC")), faults::ExpectedAscii(trace, input.string()));
}

// Kernels that link an unnamed file in fewer ways: older ones take a link
// by the descriptor alone (AT_EMPTY_PATH) only from a privileged caller, and
// without /proc nothing links it. A seccomp filter makes linkat fail here
// as there; the output must still be whole, and nothing else left behind.
struct RefusedLinkCase {
    const char* name;
    faults::Refused refused;
    bool oldOutput;
};

void PrintTo(const RefusedLinkCase& c, std::ostream* os) { *os << c.name; }

class RefusedLink : public testing::TestWithParam<RefusedLinkCase> {};

TEST_P(RefusedLink, OutputIsWholeAndNothingIsLeft) {
    const RefusedLinkCase& c = GetParam();
    fixture::TempDir dir;
    const fs::path input = dir / "TR2A.DAT";
    const fixture::Bytes trace = faults::CountingTrace(300);
    fixture::WriteFile(input, trace);
    if (c.oldOutput) fixture::WriteFile(dir / "TR2A.ASC", fixture::ToBytes(kOld));

    const std::string result = InChild([&] {
        if (!faults::RefuseLinks(c.refused)) return std::string(faults::kSkip) + "no seccomp filter here";
        return faults::ConvertAndDescribe(input.string());
    });
    if (result.starts_with(faults::kSkip)) GTEST_SKIP() << result;
    EXPECT_EQ(result, "converted");
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"TR2A.ASC", "TR2A.DAT"}));
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), faults::ExpectedAscii(trace, input.string()));
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedLink,
                         testing::Values(RefusedLinkCase{"ByDescriptor", faults::Refused::ByDescriptor, false},
                                         RefusedLinkCase{"ByDescriptorOverOld", faults::Refused::ByDescriptor, true},
                                         RefusedLinkCase{"EveryWay", faults::Refused::EveryWay, false},
                                         RefusedLinkCase{"EveryWayOverOld", faults::Refused::EveryWay, true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
