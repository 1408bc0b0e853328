/*
 * Write and Flush return early once error_ is set and pass each new failure to Fail.
 */
#include "standard_output.h"

#include <cerrno>
#include <cstdio>

#include "diagnostics.h"

bool StandardOutput::Fail(int error) {
    int none = 0;
    // The exchange succeeds only while error_ is 0, so the first failure stays; an errno of 0
    // becomes EIO, since 0 would read as no error.
    error_.compare_exchange_strong(none, error != 0 ? error : EIO);
    return false;
}

bool StandardOutput::Write(std::string_view text) {
    if (error_.load() != 0) return false;
    if (text.empty()) return true;
    if (closedAtStart_) return Fail(EBADF);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    return Fail(errno);
}

bool StandardOutput::Flush() {
    if (error_.load() != 0) return false;
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
    return Fail(errno);
}

std::string WriteErrorLine(int error) {
    if (error == 0 || error == EPIPE) return {};
    return "dat2asc: write error: " + SystemReason(error) + "\n";
}
