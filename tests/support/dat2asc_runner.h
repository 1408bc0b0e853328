// Running the real dat2asc as a child process for end-to-end tests: the
// arguments quoted for the shell, the standard input from given bytes, and
// stdout and stderr captured whole as files (so no progress line is drawn).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "trace_fixture.h"

namespace fixture {

struct Outcome {
    int status = -1;  // exit status; 128 + n when ended by signal n
    std::string out;
    std::string err;
};

inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// How the standard output leaves: captured whole by default; or piped
// into the shell command `pipeTail` (whose own output is captured), to show
// what a closed pipe does; or written to the file `file`, as /dev/full.
// `closed` names the standard descriptors the program starts without, as
// digits ("1" is `>&-`, "02" is `<&- 2>&-`).
struct Stdout {
    std::string pipeTail;
    std::string file;
    std::string closed;
};

// Runs program in workDir with the bytes of input as its standard input.
inline Outcome RunProgram(const std::string& program, const std::filesystem::path& workDir,
                          const std::vector<std::string>& arguments, const std::string& input = {},
                          const Stdout& stdoutTo = {}) {
    const std::string& pipeTail = stdoutTo.pipeTail;
    const TempDir capture;
    WriteFile(capture / "in", ToBytes(input));
    std::string command = "cd " + ShellQuoted(workDir.string()) + " && " + ShellQuoted(program);
    for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
    command += " <" + ShellQuoted((capture / "in").string()) + " 2>" + ShellQuoted((capture / "err").string());
    if (!stdoutTo.file.empty()) {
        command += " >" + ShellQuoted(stdoutTo.file);
    } else if (pipeTail.empty()) {
        command += " >" + ShellQuoted((capture / "out").string());
    } else {
        // The status of dat2asc, not of the pipe's tail.
        command = "set -o pipefail 2>/dev/null; { " + command + "; echo $? >" +
                  ShellQuoted((capture / "status").string()) + "; } | " + pipeTail + " >" +
                  ShellQuoted((capture / "out").string());
    }
    // After the redirections above, which they undo.
    if (pipeTail.empty()) {
        for (const char fd : stdoutTo.closed) command += std::string(" ") + fd + ">&-";
    }
    const std::string shell = "bash -c " + ShellQuoted(command);
    const int status = std::system(shell.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!pipeTail.empty()) outcome.status = std::atoi(ReadFile(capture / "status").c_str());
    outcome.out = ReadFile(capture / "out");
    outcome.err = ReadFile(capture / "err");
    return outcome;
}

}  // namespace fixture
