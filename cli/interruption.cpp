#include "interruption.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace interruption {

namespace {

// One variable, so that a signal is either taken as a stop or acted on by
// default, never lost in between: kNotConverting, kConverting, or the
// signal that stopped the conversions.
constexpr int kNotConverting = -1;
constexpr int kConverting = 0;
std::atomic<int> state{kNotConverting};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in signal handlers");

// True when the signal was taken as a stop (or one was already).
bool TakeAsStop(int signal) {
    int expected = kConverting;
    return state.compare_exchange_strong(expected, signal) || expected > 0;
}

#ifdef _WIN32

BOOL WINAPI OnConsoleEvent(DWORD event) { return TakeConsoleEvent(event) ? TRUE : FALSE; }

void InstallHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

#else

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void OnStopSignal(int signal) {
    if (TakeAsStop(signal)) return;
    // Not converting: what the default action would have done. The signal
    // is blocked while this runs, so it takes effect on return.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void InstallHandlers() {
    for (const int signal : kStopSignals) {
        struct sigaction action {};
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0) continue;
        // A signal ignored when dat2asc starts stays ignored (nohup; a
        // parent that ignores SIGPIPE sees a failed write: exit status 1).
        if (previous.sa_handler == SIG_IGN) continue;
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

#endif

}  // namespace

void BeginConversions() {
    static const bool installed = (InstallHandlers(), true);
    (void)installed;
    int expected = kNotConverting;
    state.compare_exchange_strong(expected, kConverting);
}

bool Requested() { return state.load() > 0; }

int EndConversions() {
    const int previous = state.exchange(kNotConverting);
    return previous > 0 ? previous : 0;
}

void EndBySignal(int signal) {
#ifdef _WIN32
    (void)signal;
    ExitProcess(STATUS_CONTROL_C_EXIT);
#else
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    _exit(128 + signal);  // not reached unless the signal could not end the process
#endif
}

#ifdef _WIN32
bool TakeConsoleEvent(unsigned long event) {
    if (event == CTRL_C_EVENT) return TakeAsStop(SIGINT);
    if (event == CTRL_BREAK_EVENT) return TakeAsStop(SIGBREAK);
    return false;  // the next handler, by default the end of the process
}
#endif

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
#ifdef _WIN32
        case SIGBREAK: return "SIGBREAK";
#else
        case SIGHUP: return "SIGHUP";
        case SIGPIPE: return "SIGPIPE";
#endif
        default: return "a signal";
    }
}

}  // namespace interruption
