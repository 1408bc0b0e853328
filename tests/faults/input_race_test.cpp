// The input changing between the length query and the read. The job takes
// the file's length, obtains a block of that size (nothrow new[]) and then
// opens the file again to read it; this program replaces that allocation,
// as C++ permits, and changes the file right there.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <sys/stat.h>

#include "fault_support.h"

namespace fs = std::filesystem;

namespace {

// Armed for one allocation of the given size; then runs once.
struct AllocationHook {
    std::size_t size = 0;
    std::function<bool()> run;  // false: the allocation fails
    int calls = 0;
};
AllocationHook hook;

}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (hook.run && size == hook.size) {
        ++hook.calls;
        const auto run = std::move(hook.run);
        hook.run = nullptr;
        if (!run()) return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

constexpr std::string_view kNotRead = "File Read Error: Error whilst reading file into memory\nfailed";

struct RaceCase {
    const char* name;
    std::function<bool(const fs::path& input)> change;
    std::string_view expected;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

class InputChanges : public testing::TestWithParam<RaceCase> {};

TEST_P(InputChanges, AfterLengthQuery) {
    const RaceCase& c = GetParam();
    fixture::TempDir dir;
    const fs::path input = dir / "TR2A.DAT";
    const fixture::Bytes trace = faults::CountingTrace(1000);
    fixture::WriteFile(input, trace);

    // In a child, so that a hang shows as a failure and not as a stuck test.
    const std::string result = faults::InChild(
        [&] {
            hook = AllocationHook{trace.size(), [&] { return c.change(input); }};
            std::string text = faults::ConvertAndDescribe(input.string());
            if (hook.calls != 1) text += "\nthe block was not allocated between query and read";
            return text;
        },
        20);
    EXPECT_EQ(result, c.expected);
    EXPECT_FALSE(fs::exists(dir / "TR2A.ASC"));
    for (const std::string& name : faults::Listing(dir.path())) EXPECT_EQ(name, "TR2A.DAT");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InputChanges,
    testing::Values(
        RaceCase{"Removed", [](const fs::path& input) { return fs::remove(input); }, kNotRead},
        RaceCase{"Shrunk",
                 [](const fs::path& input) {
                     fs::resize_file(input, fs::file_size(input) / 2);
                     return true;
                 },
                 kNotRead},
        RaceCase{"Emptied",
                 [](const fs::path& input) {
                     fs::resize_file(input, 0);
                     return true;
                 },
                 kNotRead},
        RaceCase{"ReplacedByFolder",
                 [](const fs::path& input) {
                     fs::remove(input);
                     return fs::create_directory(input);
                 },
                 kNotRead},
        RaceCase{"ReplacedByFifo",
                 [](const fs::path& input) {
                     fs::remove(input);
                     return mkfifo(input.c_str(), 0644) == 0;
                 },
                 kNotRead},
        RaceCase{"NoMemory", [](const fs::path&) { return false; },
                 "Memory Error: Unable to allocate enough memory to read file\nfailed"}),
    [](const auto& param) { return std::string(param.param.name); });

// A file that grows meanwhile: the one read takes as many bytes as were
// measured, and those are converted.
TEST(InputChanges, GrownFileConvertsTheMeasuredPart) {
    fixture::TempDir dir;
    const fs::path input = dir / "TR2A.DAT";
    const fixture::Bytes trace = faults::CountingTrace(1000);
    fixture::WriteFile(input, trace);
    hook = AllocationHook{trace.size(), [&] {
                              fixture::Bytes longer = faults::CountingTrace(1000, 7);
                              longer.resize(longer.size() + 500, 0xEE);
                              fixture::WriteFile(input, longer);
                              return true;
                          }};
    EXPECT_EQ(faults::ConvertAndDescribe(input.string()), "converted");
    EXPECT_EQ(hook.calls, 1);
    fixture::Bytes measured = faults::CountingTrace(1000, 7);
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), faults::ExpectedAscii(measured, input.string()));
}

}  // namespace
