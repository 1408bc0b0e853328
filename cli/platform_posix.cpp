#include "platform.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "interruption.h"

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void OnStopSignal(int signal) {
    if (interruption::TakeAsStop(signal)) return;
    // Not converting: what the default action would have done. The signal
    // is blocked while this runs, so it takes effect on return.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// strerror_r's XSI form gives a status, its GNU form the text.
[[maybe_unused]] const char* ReasonText(int xsiResult, const char* buffer) {
    return xsiResult == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* ReasonText(const char* gnuResult, const char*) { return gnuResult; }

}  // namespace

void InstallStopHandlers() {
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

void EndBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    _exit(128 + signal);  // not reached unless the signal could not end the process
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGPIPE: return "SIGPIPE";
        default: return "a signal";
    }
}

bool DescriptorLimit(std::uint64_t* limit) {
    rlimit current{};
    if (getrlimit(RLIMIT_NOFILE, &current) != 0 || current.rlim_cur == RLIM_INFINITY) return false;
    *limit = static_cast<std::uint64_t>(current.rlim_cur);
    return true;
}

std::uint64_t OpenDescriptors(std::uint64_t limit) {
    std::uint64_t open = 0;
    for (std::uint64_t fd = 0; fd < limit; ++fd) {
        if (fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
    }
    return open;
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::size_t TerminalColumns() {
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void UseBinaryStdout() {}

std::string ErrorText(int error) {
    char buffer[256] = {};
    const char* text = ReasonText(strerror_r(error, buffer, sizeof buffer), buffer);
    return text != nullptr ? text : "";
}

}  // namespace platform
