// Running the real dat2asc (DAT2ASC_PATH) in a child process, the one way
// the tests do, as a user or a script does: its standard input from given
// bytes, its standard output captured, written to a file (as /dev/full),
// piped into another command or closed, its standard error on a pipe or a
// pseudo-terminal of a given size; as another user or under limits; and
// watched while it runs, to signal it at a chosen moment or to stop
// reading its output.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "as_nobody.h"
#include "trace_fixture.h"

namespace fixture {

// dat2asc as every user can start it; made before the first fork.
inline const std::string& Dat2ascForEveryone() {
#ifdef DAT2ASC_WRITERS_PATH
    static const ProgramForEveryone copy(DAT2ASC_PATH, {DAT2ASC_WRITERS_PATH});
#else
    static const ProgramForEveryone copy(DAT2ASC_PATH);
#endif
    static const std::string given(DAT2ASC_PATH);
    return copy.path().empty() ? given : copy.path();
}

// What the watch tells the runner to do with the program's standard output.
enum class Stdout {
    Read,   // read it as it comes
    Hold,   // leave it unread, so that the program blocks once the pipe is full
    Close,  // close the reading end: the program's next write meets a broken pipe
};

struct Dat2ascRun {
    std::filesystem::path workDir;
    std::vector<std::string> arguments;
    std::string input = {};  // the bytes of the standard input (not on a terminal)
    // The standard output written to this file (as /dev/full) instead of
    // being captured; or piped into the shell command pipeTail, whose own
    // output is captured (to show what a closed pipe does).
    std::string stdoutFile = {};
    std::string pipeTail = {};
    // The standard descriptors the program starts without, as digits ("1"
    // as `>&-` does, "02" as `<&- 2>&-`).
    std::string closed = {};
    bool asNobody = false;  // as the user nobody (who may need the tree handed over)
    std::string program = {};  // started instead of the build's dat2asc (a copy elsewhere)
    // In the child before the program starts: limits, another user.
    std::function<void()> inChild = {};
    bool onTerminal = false;  // standard error (and input) a pseudo-terminal
    // Called while the program runs, after output arrived and at least
    // every 10 ms. `terminal` writes to the terminal's input (as typing
    // Ctrl-C does), when there is one.
    std::function<Stdout(pid_t child, const std::string& out, const std::function<void(char)>& terminal)> watch = {};
    // On a terminal: its width in columns (0: none set), and when given,
    // called with watch: the width from now on, the terminal resized to it
    // when it differs (as a window being resized is).
    unsigned short columns = 0;
    std::function<unsigned short(const std::string& out)> columnsNow = {};
    int timeoutSeconds = 120;
};

struct Finished {
    int status = -1;      // the exit status; 128 + n when ended by signal n
    int waitStatus = -1;  // as waitpid gives it
    std::string out;      // standard output, until it was closed
    std::string err;      // standard error, or what the terminal showed
    bool hung = false;    // killed after timeoutSeconds
};

inline int ExitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// Describes how the child ended, as "exit 0" or "signal 2".
inline std::string HowEnded(int waitStatus) {
    if (WIFEXITED(waitStatus)) return "exit " + std::to_string(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) return "signal " + std::to_string(WTERMSIG(waitStatus));
    return "status " + std::to_string(waitStatus);
}

// In the child: the standard descriptors from the ones given (-1 keeps
// one), then the program started in the run's folder.
[[noreturn]] inline void ExecDat2asc(const Dat2ascRun& run, int in, int out, int err) {
    const int given[3] = {in, out, err};
    for (int fd = 0; fd < 3; ++fd) {
        if (given[fd] >= 0) dup2(given[fd], fd);
    }
    for (const char fd : run.closed) close(fd - '0');
    for (int fd = 3; fd < 256; ++fd) close(fd);
    umask(022);
    if (chdir(run.workDir.c_str()) != 0) _exit(122);
    if (run.asNobody && !DropRoot()) _exit(121);
    if (run.inChild) run.inChild();
    // Started from a copy every user can run: the child may have dropped root.
    std::vector<std::string> texts{run.program.empty() ? Dat2ascForEveryone() : run.program};
    texts.insert(texts.end(), run.arguments.begin(), run.arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// Starts dat2asc with stdout and stderr going to the files given and
// nothing on stdin; returns the child's id, for WaitFor.
inline pid_t StartDat2asc(const Dat2ascRun& run, const std::filesystem::path& out, const std::filesystem::path& err) {
    Dat2ascForEveryone();
    const pid_t child = fork();
    if (child != 0) return child;
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nullFd = open("/dev/null", O_RDONLY);
    if (outFd < 0 || errFd < 0 || nullFd < 0) _exit(120);
    ExecDat2asc(run, nullFd, outFd, errFd);
}

// The exit status of a started child (128 + n for signal n).
inline int WaitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return ExitStatus(status);
}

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

// Runs dat2asc to its end (killed after timeoutSeconds).
inline Finished RunDat2asc(const Dat2ascRun& run) {
    Dat2ascForEveryone();
    Finished finished;
    const TempDir capture;
    WriteFile(capture / "in", ToBytes(run.input));
    const int inFd = run.onTerminal ? -1 : open((capture / "in").c_str(), O_RDONLY | O_CLOEXEC);
    const int fileFd =
        run.stdoutFile.empty() ? -1 : open(run.stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int tailPipe[2] = {-1, -1};
    if ((!run.onTerminal && inFd < 0) || (!run.stdoutFile.empty() && fileFd < 0) || pipe2(outPipe, O_CLOEXEC) != 0 ||
        (!run.onTerminal && pipe2(errPipe, O_CLOEXEC) != 0) ||
        (!run.pipeTail.empty() && pipe2(tailPipe, O_CLOEXEC) != 0)) {
        ADD_FAILURE() << "no descriptors for dat2asc";
        return finished;
    }
    // The pipe's tail reads what dat2asc writes; its own output is captured.
    pid_t tail = -1;
    if (!run.pipeTail.empty()) {
        tail = fork();
        if (tail == 0) {
            dup2(tailPipe[0], STDIN_FILENO);
            dup2(outPipe[1], STDOUT_FILENO);
            execl("/bin/sh", "sh", "-c", run.pipeTail.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    int terminal = -1;
    winsize size{24, run.columns, 0, 0};
    const pid_t child =
        run.onTerminal ? forkpty(&terminal, nullptr, nullptr, run.columns != 0 ? &size : nullptr) : fork();
    if (child == 0) {
        const int out = fileFd >= 0 ? fileFd : tailPipe[1] >= 0 ? tailPipe[1] : outPipe[1];
        ExecDat2asc(run, inFd, out, errPipe[1]);
    }
    for (int* fd : {&outPipe[1], &errPipe[1], &tailPipe[0], &tailPipe[1]}) CloseIfOpen(*fd);
    int unused = inFd;
    CloseIfOpen(unused);
    unused = fileFd;
    CloseIfOpen(unused);
    int outFd = outPipe[0];
    int errFd = run.onTerminal ? terminal : errPipe[0];
    if (child < 0) {  // status -1; no pseudo-terminal, say
        CloseIfOpen(outFd);
        CloseIfOpen(errFd);
        if (tail > 0) waitpid(tail, nullptr, 0);
        return finished;
    }
    if (run.onTerminal) {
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
        if (!exited && waitpid(child, &finished.waitStatus, WNOHANG) == child) {
            exited = true;
            mode = Stdout::Read;  // take what is left
        }
        if (!exited && std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            if (tail > 0) kill(tail, SIGKILL);
            finished.hung = true;
        }
    }
    if (!exited) waitpid(child, &finished.waitStatus, 0);
    if (tail > 0) waitpid(tail, nullptr, 0);
    if (terminalInput >= 0) close(terminalInput);
    finished.status = ExitStatus(finished.waitStatus);
    return finished;
}

// Runs dat2asc in workDir with the arguments and the bytes of input on its
// standard input, its output and errors captured.
inline Finished RunDat2asc(const std::filesystem::path& workDir, const std::vector<std::string>& arguments,
                           const std::string& input = {}) {
    Dat2ascRun run;
    run.workDir = workDir;
    run.arguments = arguments;
    run.input = input;
    return RunDat2asc(run);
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

}  // namespace fixture
