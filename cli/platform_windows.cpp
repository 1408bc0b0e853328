#include "platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "interruption.h"

namespace platform {

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) { return interruption::TakeConsoleEvent(event) ? TRUE : FALSE; }

}  // namespace

void InstallStopHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void EndBySignal(int) { ExitProcess(STATUS_CONTROL_C_EXIT); }

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGBREAK: return "SIGBREAK";
        default: return "a signal";
    }
}

// Windows sets no such limit on its handles.
bool DescriptorLimit(std::uint64_t*) { return false; }

std::uint64_t OpenDescriptors(std::uint64_t) { return 0; }

bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

std::size_t TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO console;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &console)) return 0;
    return static_cast<std::size_t>(console.srWindow.Right - console.srWindow.Left + 1);
}

void UseBinaryStdout() {
    // CR LF as they are, no second CR; a stream without a handle has none.
    if (_fileno(stdout) >= 0) _setmode(_fileno(stdout), _O_BINARY);
}

std::string ErrorText(int error) {
    char buffer[256] = {};
    return strerror_s(buffer, sizeof buffer, error) == 0 ? buffer : "";
}

}  // namespace platform

namespace interruption {

bool TakeConsoleEvent(unsigned long event) {
    if (event == CTRL_C_EVENT) return TakeAsStop(SIGINT);
    if (event == CTRL_BREAK_EVENT) return TakeAsStop(SIGBREAK);
    return false;  // the next handler, by default the end of the process
}

}  // namespace interruption
