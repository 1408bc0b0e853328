// Tables of dat2asc runs on trees made for each case, as root or as the
// unprivileged user "nobody": what a run left on disk, and that nothing
// else changed.
#pragma once

#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dat2asc_run.h"
#include "fault_support.h"
#include "trace_fixture.h"
#include "tree_state.h"

namespace faults {

// Hands the tree to nobody, so that a run as nobody may write where the
// user running it could; entries named "root-owned..." stay root's.
inline void GiveToNobody(const std::filesystem::path& root) {
    lchown(root.c_str(), fixture::kNobody, fixture::kNobody);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->path().filename().string().starts_with("root-owned")) lchown(it->path().c_str(), fixture::kNobody, fixture::kNobody);
    }
}


// A failure line as dat2asc prints it: "dat2asc: PATH: DETAIL", and the
// system's reason in parentheses after it when there is one.
inline std::string FailureLine(std::string_view path, std::string_view detail, int systemError = 0) {
    std::string line = "dat2asc: " + std::string(path) + ": " + std::string(detail);
    if (systemError != 0) line += std::string(" (") + std::strerror(systemError) + ")";
    return line;
}

// One case of a table of dat2asc runs: a tree made under root (the run's
// folder is root/work), the arguments, and what must come out: the exit
// status, the error lines in order, every entry of the whole tree that
// changed (the rest must be as it was), and the output lines.
struct TreeCase {
    const char* name;
    bool asNobody;
    std::function<void(const std::filesystem::path& root)> prepare;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> errors;
    // Path below root -> its state afterwards (as fixture::Tree records it);
    // "" for an entry that must be gone.
    std::map<std::string, std::string> changed;
    // The lines on the standard output, "{root}" standing for root's path.
    std::vector<std::string> out = {};
};

inline void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }

inline std::string AsciiFile(const fixture::Bytes& trace, std::string_view name, std::string_view mode = "0644") {
    return "file " + std::string(mode) + " " + ExpectedAscii(trace, "/" + std::string(name));
}

// Runs a case and checks it.
inline void CheckTreeCase(const TreeCase& c) {
    if (c.asNobody && geteuid() != 0) GTEST_SKIP() << "needs root to become nobody";
    const fixture::TempDir root;
    std::filesystem::create_directories(root / "work");
    c.prepare(root.path());
    if (c.asNobody) GiveToNobody(root.path());
    // The temporary folder itself is only searched by nobody.
    chmod(root.path().c_str(), 0755);
    const fixture::TreeState before = fixture::Tree(root.path());

    fixture::Dat2ascRun how;
    how.workDir = root / "work";
    how.arguments = c.arguments;
    how.asNobody = c.asNobody;
    const fixture::Finished run = fixture::RunDat2asc(how);
    EXPECT_EQ(run.status, c.status);
    const std::vector<std::string> errors = LinesOf(run.err);
    EXPECT_EQ(errors, c.errors);
    std::vector<std::string> out = c.out;
    for (std::string& line : out) {
        for (std::size_t at; (at = line.find("{root}")) != std::string::npos;)
            line.replace(at, 6, root.path().string());
    }
    EXPECT_EQ(LinesOf(run.out), out);

    fixture::TreeState expected = before;
    for (const auto& [name, state] : c.changed) {
        if (state.empty()) {
            expected.erase(name);
        } else {
            expected[name] = state;
        }
    }
    const fixture::TreeState after = fixture::Tree(root.path());
    EXPECT_TRUE(after == expected) << fixture::Differences(expected, after);
}

}  // namespace faults
