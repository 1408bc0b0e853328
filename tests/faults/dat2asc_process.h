// Running the real dat2asc in a child process the way a user or a script
// does, and watching it while it runs: to signal it at a chosen moment, to
// stop reading its output or to close it, under resource limits or as
// another user, with its standard error on a pipe or a pseudo-terminal.
#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "fault_support.h"
#include "trace_fixture.h"

namespace faults {

// What the watch tells the runner to do with the program's standard output.
enum class Stdout {
    Read,   // read it as it comes
    Hold,   // leave it unread, so that the program blocks once the pipe is full
    Close,  // close the reading end: the program's next write meets a broken pipe
};

struct Dat2ascRun {
    std::vector<std::string> arguments;
    std::filesystem::path workDir;
    bool onTerminal = false;  // standard error (and input) a pseudo-terminal
    // In the child before the program starts: limits, another user.
    std::function<void()> inChild;
    // Called while the program runs, after output arrived and at least
    // every 10 ms. `terminal` writes to the terminal's input (as typing
    // Ctrl-C does), when there is one.
    std::function<Stdout(pid_t child, const std::string& out, const std::function<void(char)>& terminal)> watch;
    // On a terminal: its width in columns (0: none set), and when given,
    // called with watch: the width from now on, the terminal resized to it
    // when it differs (as a window being resized is).
    unsigned short columns = 0;
    std::function<unsigned short(const std::string& out)> columnsNow;
    int timeoutSeconds = 120;
};

struct Finished {
    int status = -1;    // as waitpid gives it
    std::string out;    // standard output, until it was closed
    std::string err;    // standard error, or what the terminal showed
    bool hung = false;  // killed after timeoutSeconds
};

inline void CloseIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Appends what can be read from fd now; closes it at its end.
inline void ReadAvailable(int& fd, std::string& into) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        CloseIfOpen(fd);  // the end, or EIO once the terminal's other side closed
    }
}

inline Finished RunDat2asc(const Dat2ascRun& run) {
    // Started from a copy every user can run: inChild may drop root.
    std::vector<std::string> argumentTexts{faults::Dat2ascForEveryone(DAT2ASC_PATH)};
    argumentTexts.insert(argumentTexts.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);

    Finished finished;
    int outPipe[2];
    int errPipe[2] = {-1, -1};
    if (pipe(outPipe) != 0 || (!run.onTerminal && pipe(errPipe) != 0)) return finished;
    int terminal = -1;
    winsize size{24, run.columns, 0, 0};
    const pid_t child =
        run.onTerminal ? forkpty(&terminal, nullptr, nullptr, run.columns != 0 ? &size : nullptr) : fork();
    if (child < 0) return finished;
    if (child == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        if (!run.onTerminal) {
            dup2(errPipe[1], STDERR_FILENO);
            const int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, STDIN_FILENO);
        }
        for (int fd = 3; fd < 256; ++fd) close(fd);
        if (chdir(run.workDir.c_str()) != 0) _exit(126);
        if (run.inChild) run.inChild();
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    int outFd = outPipe[0];
    int errFd = terminal;
    if (!run.onTerminal) {
        close(errPipe[1]);
        errFd = errPipe[0];
    } else {
        termios settings{};
        tcgetattr(terminal, &settings);
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // typed keys do not show
        tcsetattr(terminal, TCSANOW, &settings);
    }
    const int terminalInput = run.onTerminal ? dup(terminal) : -1;
    const auto type = [&](char key) {
        if (terminalInput >= 0 && write(terminalInput, &key, 1) != 1) ADD_FAILURE() << "typing failed";
    };

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
    Stdout mode = Stdout::Read;
    bool exited = false;
    while (outFd >= 0 || errFd >= 0) {
        if (!exited && run.watch) mode = run.watch(child, finished.out, type);
        if (!exited && run.onTerminal && run.columnsNow) {
            if (const unsigned short columns = run.columnsNow(finished.out); columns != size.ws_col) {
                size.ws_col = columns;
                if (ioctl(terminal, TIOCSWINSZ, &size) != 0) ADD_FAILURE() << "resizing the terminal failed";
            }
        }
        if (mode == Stdout::Close) CloseIfOpen(outFd);
        pollfd fds[2];
        nfds_t count = 0;
        if (outFd >= 0 && mode == Stdout::Read) fds[count++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
        if (poll(fds, count, 10) > 0) {
            for (nfds_t i = 0; i < count; ++i) {
                if (fds[i].revents == 0) continue;
                if (fds[i].fd == outFd) ReadAvailable(outFd, finished.out);
                else ReadAvailable(errFd, finished.err);
            }
        }
        if (!exited && waitpid(child, &finished.status, WNOHANG) == child) {
            exited = true;
            mode = Stdout::Read;  // take what is left
        }
        if (!exited && std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            finished.hung = true;
        }
    }
    if (!exited) waitpid(child, &finished.status, 0);
    if (terminalInput >= 0) close(terminalInput);
    return finished;
}

// What a terminal shows of text: carriage returns go back to the start of
// the line, later characters overwrite earlier ones; trailing blanks and
// empty lines at the end dropped.
inline std::vector<std::string> Screen(const std::string& text) {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (const char c : text) {
        if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (c == '\r') {
            column = 0;
        } else {
            std::string& line = lines.back();
            if (column < line.size()) line[column] = c;
            else line.push_back(c);
            ++column;
        }
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}


// Every entry below folder, by relative path: a file's content, a link's
// target, "(folder)".
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) entries[name] = "(link to " + fs::read_symlink(entry.path()).string() + ")";
        else if (entry.is_directory()) entries[name] = "(folder)";
        else entries[name] = fixture::ReadFile(entry.path());
    }
    return entries;
}

// Describes how the child ended, as "exit 0" or "signal 2".
inline std::string HowEnded(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

}  // namespace faults
