// Inputs that are not plain readable files: each gets one message, no
// output, and no hang.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "expected_messages.h"
#include "fault_support.h"

namespace fs = std::filesystem;

namespace {

// One message line, a newline, then "failed": results are compared as whole strings, so a second
// message or another ending fails the test.
const std::string kLengthQuery = shown::Line(shown::kLengthQuery) + "\nfailed";
const std::string kBadLength = shown::Line(shown::kBadLength) + "\nfailed";
const std::string kNotRead = shown::Line(shown::kNotRead) + "\nfailed";

struct OddInputCase {
    const char* name;
    // Puts something at path; returns kSkip and why when it cannot here.
    std::function<std::string(const fs::path& path)> make;
    bool dropRoot;  // run as an unprivileged user, for whom modes count
    // Views of the constants above, which last as long as the program; a view of a temporary
    // string would dangle.
    std::vector<std::string_view> expected;  // any of these
};

void PrintTo(const OddInputCase& c, std::ostream* os) { *os << c.name; }

class OddInput : public testing::TestWithParam<OddInputCase> {};

// The input is made first, then converted in a child process whose answer comes back as text. That
// text decides between skip, pass and failure.
TEST_P(OddInput, OneMessageAndNoOutput) {
    const OddInputCase& c = GetParam();
    fixture::TempDir dir;
    const fs::path input = dir / "TR2A.DAT";
    if (const std::string skip = c.make(input); !skip.empty()) GTEST_SKIP() << skip;
    // Taken after make, so the odd input stands in both listings and any other name left behind
    // shows as a difference.
    const auto before = faults::Listing(dir.path());

    // Dropping root in the child leaves the test process its own rights for the checks that
    // follow.
    const std::string result = faults::InChild(
        [&]() -> std::string {
            // Skipping must happen in the test process, so the child only returns the marked
            // reason.
            if (c.dropRoot && !fixture::DropRoot())
                return std::string(faults::kSkip) + "cannot become an unprivileged user here";
            return faults::ConvertAndDescribe(input.string());
        },
        20);
    if (result.starts_with(faults::kSkip)) GTEST_SKIP() << result;
    EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), result), c.expected.end()) << result;
    EXPECT_EQ(faults::Listing(dir.path()), before);
}

// The empty string means go on, here with nothing at path.
std::string Nothing(const fs::path&) { return {}; }

std::string LinkTo(const fs::path& path, const fs::path& target) {
    // Without this check a missing target would give a dangling link, which fails at the length
    // query instead.
    if (!fs::exists(target)) return std::string(faults::kSkip) + "no " + target.string();
    fs::create_symlink(target, path);
    return {};
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OddInput,
    testing::Values(
        OddInputCase{"Missing", Nothing, false, {kLengthQuery}},
        OddInputCase{"DanglingLink",
                     [](const fs::path& path) {
                         fs::create_symlink(path.parent_path() / "gone.DAT", path);
                         return std::string();
                     },
                     false,
                     {kLengthQuery}},
        // A folder's reported size depends on the file system: 0 on some.
        OddInputCase{"Folder",
                     [](const fs::path& path) {
                         // Making "inside" makes path itself a folder too. A size of 0 gives
                         // kBadLength, another size can get as far as the failing read.
                         fs::create_directories(path / "inside");
                         return std::string();
                     },
                     false,
                     {kNotRead, kBadLength}},
        // No writer: opening it for reading would wait for one forever.
        OddInputCase{"Fifo",
                     [](const fs::path& path) {
                         return mkfifo(path.c_str(), 0644) == 0 ? std::string()
                                                                : std::string(faults::kSkip) + "no FIFO";
                     },
                     false,
                     {kBadLength}},
        OddInputCase{"CharacterDevice", [](const fs::path& path) { return LinkTo(path, "/dev/zero"); }, false,
                     {kBadLength}},
        // Reported 4096 bytes long, holds a few.
        OddInputCase{"ShorterThanReported",
                     [](const fs::path& path) { return LinkTo(path, "/sys/devices/system/cpu/online"); }, false,
                     {kNotRead}},
        OddInputCase{"Unreadable",
                     [](const fs::path& path) {
                         // A well-formed trace, written before its mode is cleared, leaves the
                         // permissions as the only reason to fail.
                         fixture::WriteFile(path, faults::CountingTrace(16));
                         // Asking for a file's length needs no right to the file itself, so only
                         // opening it fails: kNotRead.
                         fs::permissions(path, fs::perms::none);
                         return std::string();
                     },
                     true,
                     {kNotRead}},
        OddInputCase{"InFolderWithoutSearchPermission",
                     [](const fs::path& path) {
                         fixture::WriteFile(path, faults::CountingTrace(16));
                         // 0600 lacks the search bit, so even the length query cannot reach the
                         // file: kLengthQuery, unlike the case above.
                         fs::permissions(path.parent_path(), fs::perms(0600));
                         return std::string();
                     },
                     true,
                     {kLengthQuery}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
