// Helpers of the fault tests: converting with a recording observer, running
// a step in a child process (for resource limits, mount namespaces and lesser
// privileges that must not touch the test process), and folder listings.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "as_nobody.h"
#include "conversion_job.h"
#include "expected_ascii.h"
#include "recording_observer.h"
#include "trace_fixture.h"

namespace faults {

// Converts path with a fresh recording observer; the errors reported, one a
// line, and "converted" or "failed" after them.
inline std::string ConvertAndDescribe(const std::string& path, std::string_view outputDir = {}) {
    fixture::Recorder recorder;
    const bool converted = ConvertTrace({.path = path, .output = {.dir = outputDir}}, recorder.observer()).ok();
    std::string text;
    for (const std::string& error : recorder.errors()) text += error + "\n";
    return text + (converted ? "converted" : "failed");
}

inline constexpr std::string_view kSkip = "SKIP: ";

// A private mount namespace for this child, so that its mounts vanish with
// it. The text to return when that is not permitted here, else empty.
inline std::string PrivateMounts() {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string(kSkip) + "no mount namespace here (" + std::strerror(errno) + ")";
    return {};
}

// How an unnamed output file is kept from being linked (RefuseLinks): by
// its descriptor alone (AT_EMPTY_PATH), or every way.
enum class Refused { ByDescriptor, EveryWay };

// Makes the system call `call` fail with `error` in this process whenever
// its argument number `argument` (from 0) has any of flags set. False when
// not possible.
inline bool FailCallsWithFlags(std::uint32_t call, std::uint32_t argument, std::uint32_t flags, int error) {
#if defined(__x86_64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    constexpr std::uint32_t kArch = 0;  // no filter written for this one
#endif
    if (kArch == 0) return false;
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The argument's low half: both architectures are little-endian.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                 static_cast<std::uint32_t>(offsetof(seccomp_data, args) + argument * sizeof(std::uint64_t))),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, flags, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)),
    };
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Makes linkat fail with ENOENT in this process when given AT_EMPTY_PATH,
// or given either flag that links an unnamed file. False when not possible.
inline bool RefuseLinks(Refused refused) {
    const std::uint32_t flags = refused == Refused::ByDescriptor ? AT_EMPTY_PATH : AT_EMPTY_PATH | AT_SYMLINK_FOLLOW;
    return FailCallsWithFlags(__NR_linkat, 4, flags, ENOENT);  // the flags: linkat's fifth argument
}

// Makes every open of an unnamed file (O_TMPFILE) fail with EOPNOTSUPP in
// this process, as on a file system that makes none. False when not possible.
// (O_TMPFILE holds O_DIRECTORY: the bit of its own is the one looked at.)
inline bool RefuseUnnamedFiles() {
    return FailCallsWithFlags(__NR_openat, 2, O_TMPFILE & ~O_DIRECTORY, EOPNOTSUPP);
}

// Runs step in a child process and returns the text it returned. A child
// that dies or hangs (more than timeoutSeconds) gives a description of that.
inline std::string InChild(const std::function<std::string()>& step, unsigned timeoutSeconds = 60) {
    int channel[2];
    if (pipe(channel) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(channel[0]);
        alarm(timeoutSeconds);
        const std::string text = step();
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = write(channel[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return text + (signal == SIGALRM ? "child hung" : "child killed by signal " + std::to_string(signal));
    }
    return text;
}

// The lines of a text, each without its line end; an unended last line
// says so.
inline std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    if (begin < text.size()) lines.push_back(text.substr(begin) + " (no line end)");
    return lines;
}

// The names in a folder, sorted.
inline std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using fixture::ExpectedAscii;

// Changes a file while a reader is inside its read: a fanotify permission
// event (FAN_ACCESS_PERM) holds any process's read() of the file until it
// is answered; the first is answered only once change has run, the others
// at once. No timing is involved: the change lands after the reader opened
// the file and before its first byte is read. Needs CAP_SYS_ADMIN; problem()
// says why there is no watch.
class ChangeOnFirstRead {
public:
    ChangeOnFirstRead(const std::filesystem::path& file, std::function<void()> change) : change_(std::move(change)) {
        group_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (group_ < 0) {
            problem_ = std::string("no fanotify here: ") + std::strerror(errno);
            return;
        }
        if (fanotify_mark(group_, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, file.c_str()) != 0 || pipe(stop_) != 0) {
            problem_ = std::string("no permission events here: ") + std::strerror(errno);
            return;
        }
        thread_ = std::thread([this] { Answer(); });
    }
    ~ChangeOnFirstRead() {
        if (thread_.joinable()) {
            if (write(stop_[1], "x", 1) != 1) std::abort();  // the thread would never end
            thread_.join();
        }
        for (const int fd : {group_, stop_[0], stop_[1]}) {
            if (fd >= 0) close(fd);  // any read still held goes on
        }
    }
    ChangeOnFirstRead(const ChangeOnFirstRead&) = delete;
    ChangeOnFirstRead& operator=(const ChangeOnFirstRead&) = delete;

    const std::string& problem() const { return problem_; }
    int changes() const { return changes_.load(); }

private:
    void Answer() {
        for (;;) {
            pollfd ready[2] = {{group_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(ready, 2, -1) < 0 && errno != EINTR) return;
            if (ready[1].revents != 0) return;
            if (ready[0].revents == 0) continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t n = read(group_, buffer, sizeof buffer);
            if (n <= 0) continue;
            const auto* event = reinterpret_cast<const fanotify_event_metadata*>(buffer);
            for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (changes_.load() == 0) {
                    change_();
                    ++changes_;
                }
                const fanotify_response allow{event->fd, FAN_ALLOW};
                if (write(group_, &allow, sizeof allow) != sizeof allow) std::abort();  // the reader would hang
                if (event->fd >= 0) close(event->fd);
            }
        }
    }

    std::function<void()> change_;
    int group_ = -1;
    int stop_[2] = {-1, -1};
    std::string problem_;
    std::atomic<int> changes_{0};
    std::thread thread_;
};

// A trace of byte samples counting up from first.
inline fixture::Bytes CountingTrace(std::int32_t samples, unsigned first = 0) {
    fixture::Bytes data(static_cast<std::size_t>(samples));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(first + i);
    return fixture::Trace(fixture::TraceHeader("VKT320", samples), data);
}

}  // namespace faults
