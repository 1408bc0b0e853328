// dat2asc's standard output: every write and the last flush checked, and
// the first failure kept, so that a run reports it once and writes no more.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

class StandardOutput {
public:
    // closedAtStart: descriptor 1 was closed when the program started (it
    // leads to the null device now), so that every write fails with EBADF.
    explicit StandardOutput(bool closedAtStart) : closedAtStart_(closedAtStart) {}

    // Writes text whole and flushes it; false, writing nothing, once a
    // write has failed. One thread at a time.
    bool Write(std::string_view text);

    // The last flush, checked as each write was.
    bool Flush();

    // 0, or the errno of the first failed write. Any thread.
    int error() const { return error_.load(); }

private:
    bool Fail(int error);

    bool closedAtStart_;
    std::atomic<int> error_{0};
};

// "dat2asc: write error: REASON\n"; empty for no error, and for a pipe whose
// reader went away (SIGPIPE's rule applies to it).
std::string WriteErrorLine(int error);
