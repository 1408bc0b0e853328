// What dat2asc does differently on each platform, in one place: the stop
// signals (interruption.h), the resource limits (resource_limits.h) and the
// console. One implementation per platform (platform_posix.cpp,
// platform_windows.cpp; CMake builds the one that fits), as the library's
// file system has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Makes the stop signals (SIGINT, SIGTERM, SIGHUP, SIGPIPE; on Windows
// Ctrl-C and Ctrl-Break) go to interruption::TakeAsStop; one it does not
// take acts as by default. Signals the process was started with ignored
// stay ignored, but a broken pipe.
void InstallStopHandlers();

// Ends the process by signal, as its default action does.
[[noreturn]] void EndBySignal(int signal);

// The signal's name, as "SIGINT".
const char* SignalName(int signal);

// The descriptor limit (RLIMIT_NOFILE), false when there is none to keep
// to (unlimited, or no such limit on the platform).
bool DescriptorLimit(std::uint64_t* limit);

// The descriptors open now; only those below limit can be.
std::uint64_t OpenDescriptors(std::uint64_t limit);

// Whether the standard error goes to a terminal (a console).
bool StderrIsTerminal();

// The width of that terminal in columns now; 0 when unknown.
std::size_t TerminalColumns();

// Sets the standard output to bytes as they are (on Windows no CR is
// added to a LF).
void UseBinaryStdout();

// The system's text for an error number; empty when it has none.
std::string ErrorText(int error);

}  // namespace platform
