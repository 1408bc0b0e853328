// The input changing between the length query and the read, and while it is
// read. The job takes the file's length, obtains a block of that size
// (nothrow new[]) and then opens the file again to read it; this program
// replaces that allocation, as C++ permits, and changes the file right
// there. Inside the read a fanotify permission event holds the reader.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <sys/stat.h>

#include "expected_messages.h"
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

const std::string kNotRead = shown::Line(shown::kNotRead) + "\nfailed";
const std::string kNoMemory = shown::Line(shown::kNoMemory) + "\nfailed";
const std::string kOldAscii = "an earlier .ASC";

// Converts the trace at input with an old .ASC beside it; what the observer
// was told, as ConvertAndDescribe gives it, and the failure.
std::string ConvertOver(const fs::path& input, Failure* failure) {
    fixture::WriteFile(input.parent_path() / "TR2A.ASC", fixture::ToBytes(kOldAscii));
    fixture::Recorder recorder;
    const std::string path = input.string();
    const ConversionResult result = ConvertTrace({.path = path}, recorder.observer());
    const bool converted = result.ok();
    *failure = result.failure.failure;
    std::string text;
    for (const std::string& error : recorder.errors()) text += error + "\n";
    return text + (converted ? "converted" : "failed");
}

struct RaceCase {
    const char* name;
    std::function<bool(const fs::path& input)> change;
    Failure failure;
    std::string_view expected;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

// A file that is not the one measured when it is opened has changed, as
// one that is gone has not been read.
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
            Failure failure = Failure::None;
            std::string text = ConvertOver(input, &failure);
            if (hook.calls != 1) text += "\nthe block was not allocated between query and read";
            return text + "\n" + std::to_string(static_cast<int>(failure));
        },
        20);
    EXPECT_EQ(result, std::string(c.expected) + "\n" + std::to_string(static_cast<int>(c.failure)));
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), kOldAscii);
    for (const std::string& name : faults::Listing(dir.path())) EXPECT_TRUE(name == "TR2A.DAT" || name == "TR2A.ASC");
}

// The desktop program shows a changed trace with the message of one not
// read whole: its table of messages is fixed.
INSTANTIATE_TEST_SUITE_P(
    Faults, InputChanges,
    testing::Values(
        RaceCase{"Removed", [](const fs::path& input) { return fs::remove(input); }, Failure::NotReadWhole, kNotRead},
        RaceCase{"Shrunk",
                 [](const fs::path& input) {
                     fs::resize_file(input, fs::file_size(input) / 2);
                     return true;
                 },
                 Failure::Changed, kNotRead},
        RaceCase{"Emptied",
                 [](const fs::path& input) {
                     fs::resize_file(input, 0);
                     return true;
                 },
                 Failure::Changed, kNotRead},
        RaceCase{"Grown",
                 [](const fs::path& input) {
                     fixture::Bytes longer = faults::CountingTrace(1000, 7);
                     longer.resize(longer.size() + 500, 0xEE);
                     fixture::WriteFile(input, longer);
                     return true;
                 },
                 Failure::Changed, kNotRead},
        RaceCase{"ReplacedByFolder",
                 [](const fs::path& input) {
                     fs::remove(input);
                     return fs::create_directory(input);
                 },
                 Failure::Changed, kNotRead},
        RaceCase{"ReplacedByFifo",
                 [](const fs::path& input) {
                     fs::remove(input);
                     return mkfifo(input.c_str(), 0644) == 0;
                 },
                 Failure::Changed, kNotRead},
        RaceCase{"NoMemory", [](const fs::path&) { return false; }, Failure::NoMemory,
                 kNoMemory}),
    [](const auto& param) { return std::string(param.param.name); });

// The file written over while it is read, after it was opened: the size or
// the modification time it had then differs from the one after the read.
// (Its times are set back first, so that a rewrite within the clock's tick
// still shows.)
TEST(InputChanges, WhileItIsRead) {
    struct Case {
        const char* name;
        fixture::Bytes content;  // written over the trace
    } const cases[] = {
        {"grown", faults::CountingTrace(1500)},
        {"shrunk", faults::CountingTrace(500)},
        {"same size", faults::CountingTrace(1000, 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        const fs::path input = dir / "TR2A.DAT";
        fixture::WriteFile(input, faults::CountingTrace(1000));
        fs::last_write_time(input, fs::last_write_time(input) - std::chrono::hours(1));
        const faults::ChangeOnFirstRead watch(input, [&] { fixture::WriteFile(input, c.content); });
        if (!watch.problem().empty()) GTEST_SKIP() << watch.problem();
        Failure failure = Failure::None;
        EXPECT_EQ(ConvertOver(input, &failure), kNotRead);
        EXPECT_EQ(failure, Failure::Changed);
        EXPECT_EQ(watch.changes(), 1);
        EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), kOldAscii);
        EXPECT_EQ(faults::Listing(dir.path()), (std::vector<std::string>{"TR2A.ASC", "TR2A.DAT"}));
    }
}

}  // namespace
