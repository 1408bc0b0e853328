// console-ctrl-event: interrupts a console program as a user at its console
// would, at a moment the caller can name.
//
//   console-ctrl-event ctrl-c|ctrl-break WAIT_FOR OUT_FILE ERR_FILE PROGRAM [ARG...]
//
// Starts PROGRAM on a console of its own (shared with this helper), its
// standard error into ERR_FILE and its standard output into a small pipe that
// is not read before the event is sent, so that a program that writes as it
// goes cannot finish first. Once a file matching WAIT_FOR (a FindFirstFile
// pattern in a folder that exists) exists, sends the event, copies the standard output into OUT_FILE
// and waits for the end. Prints "exit 0xXXXXXXXX" with the program's exit
// code on its own standard output.
//
// Exit status: 0 reported; 2 usage or setup failed; 3 the event could not be
// sent; 4 WAIT_FOR did not appear or the program did not end in time (it is
// ended). Every wait is bounded.
//
// Ctrl-C cannot be sent to another process group, only to all processes on
// the console: the helper shares it and ignores the event itself (after
// starting PROGRAM, which would inherit that). Ctrl-Break goes to PROGRAM's
// own process group.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kWaitForFileMs = 120000;
constexpr DWORD kWaitForEndMs = 120000;
constexpr DWORD kPipeSize = 4096;

int Fail(const char* what) {
    std::fprintf(stderr, "console-ctrl-event: %s (error %lu)\n", what, GetLastError());
    return 2;
}

// One argument as the C runtime of PROGRAM splits its command line.
void AppendQuoted(std::string* line, const char* argument) {
    if (!line->empty()) line->push_back(' ');
    if (*argument != '\0' && std::strpbrk(argument, " \t\"") == nullptr) {
        line->append(argument);
        return;
    }
    line->push_back('"');
    std::size_t backslashes = 0;
    for (const char* c = argument; *c != '\0'; ++c) {
        if (*c == '\\') {
            ++backslashes;
            continue;
        }
        line->append(*c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        line->push_back(*c);
    }
    line->append(2 * backslashes, '\\');
    line->push_back('"');
}

bool Exists(const char* pattern) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return true;
}

// Waits for the pattern by watching its folder (which must exist) for new
// names: no polling interval to tune, and a bound on the whole wait.
bool WaitForFile(const char* pattern, HANDLE process) {
    std::string folder(pattern);
    const std::size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    const DWORD start = GetTickCount();
    for (;;) {
        const HANDLE change = FindFirstChangeNotificationA(folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
        if (change == INVALID_HANDLE_VALUE) return false;
        // Looked for after the watch begins, so that no new name is missed.
        const bool found = Exists(pattern);
        const DWORD spent = GetTickCount() - start;
        DWORD woken = WAIT_TIMEOUT;
        if (!found && spent < kWaitForFileMs) {
            const HANDLE both[] = {change, process};
            woken = WaitForMultipleObjects(2, both, FALSE, kWaitForFileMs - spent);
        }
        FindCloseChangeNotification(change);
        if (found) return true;
        if (woken != WAIT_OBJECT_0) return Exists(pattern);  // timed out, or the program ended
    }
}

struct Copy {
    HANDLE from;
    HANDLE to;
};

DWORD WINAPI CopyAll(void* parameter) {
    const Copy* copy = static_cast<const Copy*>(parameter);
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(copy->from, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        DWORD written = 0;
        if (!WriteFile(copy->to, buffer, got, &written, nullptr) || written != got) return 1;
    }
    return 0;
}

HANDLE CreateOutput(const char* path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || (std::strcmp(argv[1], "ctrl-c") != 0 && std::strcmp(argv[1], "ctrl-break") != 0)) {
        std::fputs("usage: console-ctrl-event ctrl-c|ctrl-break WAIT_FOR OUT_FILE ERR_FILE PROGRAM [ARG...]\n",
                   stderr);
        return 2;
    }
    const bool ctrlC = std::strcmp(argv[1], "ctrl-c") == 0;
    const char* waitFor = argv[2];

    // Our own standard output, for the report, before the console replaces it.
    const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
    FreeConsole();
    if (!AllocConsole()) return Fail("no console");

    const HANDLE err = CreateOutput(argv[4]);
    if (err == INVALID_HANDLE_VALUE) return Fail("cannot create ERR_FILE");
    const HANDLE out = CreateOutput(argv[3]);
    if (out == INVALID_HANDLE_VALUE) return Fail("cannot create OUT_FILE");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    if (!CreatePipe(&pipeRead, &pipeWrite, &inherit, kPipeSize)) return Fail("no pipe");
    SetHandleInformation(pipeRead, HANDLE_FLAG_INHERIT, 0);

    std::string commandLine;
    for (int i = 5; i < argc; ++i) AppendQuoted(&commandLine, argv[i]);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = pipeWrite;
    startup.hStdError = err;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, ctrlC ? 0 : CREATE_NEW_PROCESS_GROUP,
                        nullptr, nullptr, &startup, &started))
        return Fail("cannot start PROGRAM");
    CloseHandle(pipeWrite);
    CloseHandle(err);

    int status = 0;
    if (!WaitForFile(waitFor, started.hProcess)) {
        std::fprintf(stderr, "console-ctrl-event: %s did not appear\n", waitFor);
        status = 4;
    } else if (ctrlC ? !(SetConsoleCtrlHandler(nullptr, TRUE) && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
                     : !GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, started.dwProcessId)) {
        std::fprintf(stderr, "console-ctrl-event: GenerateConsoleCtrlEvent(%s) failed (error %lu)\n", argv[1],
                     GetLastError());
        status = 3;
    }

    Copy copy{pipeRead, out};
    const HANDLE copier = CreateThread(nullptr, 0, CopyAll, &copy, 0, nullptr);
    if (copier == nullptr) return Fail("no thread");
    if (status != 0) TerminateProcess(started.hProcess, 1);
    if (WaitForSingleObject(started.hProcess, kWaitForEndMs) != WAIT_OBJECT_0) {
        std::fputs("console-ctrl-event: PROGRAM did not end after the event\n", stderr);
        TerminateProcess(started.hProcess, 1);
        WaitForSingleObject(started.hProcess, kWaitForEndMs);
        status = 4;
    }
    WaitForSingleObject(copier, kWaitForEndMs);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    char line[32];
    const int length = std::snprintf(line, sizeof line, "exit 0x%08lx\n", code);
    DWORD written = 0;
    WriteFile(report, line, static_cast<DWORD>(length), &written, nullptr);
    return status;
}
