// Running the real dat2asc for the fault tests, as root or as the
// unprivileged user "nobody", and recording every entry of a folder tree,
// so that a test can check what a run left on disk and that nothing else
// changed.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "fault_support.h"
#include "trace_fixture.h"

namespace faults {

inline constexpr uid_t kNobody = 65534;

struct Dat2ascRun {
    int status = -1;  // exit status; 128 + signal when killed
    std::string out;
    std::string err;
};

// Starts dat2asc in cwd with the arguments, stdout and stderr going to the
// files given; as nobody when asNobody (the caller made the tree theirs).
// Returns the child's id.
inline pid_t StartDat2asc(const std::filesystem::path& cwd, const std::vector<std::string>& arguments,
                          bool asNobody, const std::filesystem::path& out, const std::filesystem::path& err) {
    std::string program = asNobody ? Dat2ascForEveryone(DAT2ASC_PATH) : DAT2ASC_PATH;
    const pid_t child = fork();
    if (child != 0) return child;
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nullFd = open("/dev/null", O_RDONLY);
    if (outFd < 0 || errFd < 0 || nullFd < 0) _exit(120);
    dup2(nullFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    umask(022);
    if (asNobody && !DropRoot()) _exit(121);
    if (chdir(cwd.c_str()) != 0) _exit(122);
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(123);
}

inline int WaitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Runs dat2asc to its end (killed after timeoutSeconds, which shows as
// status 128 + SIGKILL).
inline Dat2ascRun RunDat2asc(const std::filesystem::path& cwd, const std::vector<std::string>& arguments,
                             bool asNobody = false, unsigned timeoutSeconds = 60) {
    const fixture::TempDir capture;
    const pid_t child = StartDat2asc(cwd, arguments, asNobody, capture / "out", capture / "err");
    // Waits for the child's end, at most timeoutSeconds: a hang is killed.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (handle >= 0) {
        pollfd ready{handle, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(timeoutSeconds * 1000)) == 0) kill(child, SIGKILL);
        close(handle);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Dat2ascRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    run.out = fixture::ReadFile(capture / "out");
    run.err = fixture::ReadFile(capture / "err");
    return run;
}

// Every entry below root, by path relative to it, without following links:
// "file 0644 <content>", "link -> <target>", "folder 0755", "fifo", ...
using TreeState = std::map<std::string, std::string>;

inline std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

inline void RecordTree(const std::filesystem::path& folder, const std::string& prefix, TreeState* state) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = prefix + entry.path().filename().string();
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) != 0) {
            (*state)[name] = "vanished";
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            (*state)[name] = "link -> " + std::filesystem::read_symlink(entry.path(), error).string();
        } else if (S_ISDIR(st.st_mode)) {
            (*state)[name] = "folder " + ModeText(st.st_mode);
            RecordTree(entry.path(), name + "/", state);
        } else if (S_ISREG(st.st_mode)) {
            (*state)[name] = "file " + ModeText(st.st_mode) + " " + fixture::ReadFile(entry.path());
        } else if (S_ISFIFO(st.st_mode)) {
            (*state)[name] = "fifo";
        } else {
            (*state)[name] = "other";
        }
    }
}

inline TreeState Tree(const std::filesystem::path& root) {
    TreeState state;
    RecordTree(root, "", &state);
    return state;
}

// The entries that differ between two records, one a line, for messages.
inline std::string Differences(const TreeState& before, const TreeState& after) {
    std::string text;
    for (const auto& [name, what] : before) {
        const auto now = after.find(name);
        if (now == after.end()) text += "removed " + name + "\n";
        else if (now->second != what) text += "changed " + name + "\n";
    }
    for (const auto& [name, what] : after) {
        if (!before.contains(name)) text += "added " + name + ": " + what.substr(0, 40) + "\n";
    }
    return text;
}

// Hands the tree to nobody, so that a run as nobody may write where the
// user running it could; entries named "root-owned..." stay root's.
inline void GiveToNobody(const std::filesystem::path& root) {
    lchown(root.c_str(), kNobody, kNobody);
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->path().filename().string().starts_with("root-owned")) lchown(it->path().c_str(), kNobody, kNobody);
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
    // Path below root -> its state afterwards (as TreeState records it);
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
    const TreeState before = Tree(root.path());

    const Dat2ascRun run = RunDat2asc(root / "work", c.arguments, c.asNobody);
    EXPECT_EQ(run.status, c.status);
    const std::vector<std::string> errors = LinesOf(run.err);
    EXPECT_EQ(errors, c.errors);
    std::vector<std::string> out = c.out;
    for (std::string& line : out) {
        for (std::size_t at; (at = line.find("{root}")) != std::string::npos;)
            line.replace(at, 6, root.path().string());
    }
    EXPECT_EQ(LinesOf(run.out), out);

    TreeState expected = before;
    for (const auto& [name, state] : c.changed) {
        if (state.empty()) {
            expected.erase(name);
        } else {
            expected[name] = state;
        }
    }
    const TreeState after = Tree(root.path());
    EXPECT_TRUE(after == expected) << Differences(expected, after);
}

}  // namespace faults
