#include "batch_report.h"

#include <cstdio>

namespace {

// Redraws of the progress line are spaced so that small files are not
// slowed down by the terminal.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

void Write(std::FILE* stream, const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

BatchReport::BatchReport(std::size_t total, bool showProgress)
    : pending_(total), showProgress_(showProgress) {
    DrawProgress(true);
}

void BatchReport::Finish(std::size_t index, bool failed, std::string out, std::string err) {
    const std::lock_guard lock(mutex_);
    Pending& pending = pending_[index];
    pending.done = true;
    pending.out = std::move(out);
    pending.err = std::move(err);
    ++done_;
    if (failed) ++failed_;
    PrintReady();
    DrawProgress(done_ == pending_.size());
}

void BatchReport::Close() {
    const std::lock_guard lock(mutex_);
    PrintReady();
    EraseProgress();
}

void BatchReport::PrintReady() {
    while (nextToPrint_ < pending_.size() && pending_[nextToPrint_].done) {
        Pending& pending = pending_[nextToPrint_++];
        if (!pending.out.empty() || !pending.err.empty()) EraseProgress();
        Write(stdout, pending.out);
        Write(stderr, pending.err);
        pending = Pending{true, {}, {}};  // frees the text
    }
}

void BatchReport::DrawProgress(bool force) {
    if (!showProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && progressShown_ && now - lastDrawn_ < kProgressInterval) return;
    lastDrawn_ = now;
    std::fprintf(stderr, "\rdat2asc: %zu of %zu files done", done_, pending_.size());
    if (failed_ > 0) std::fprintf(stderr, ", %zu failed", failed_);
    std::fflush(stderr);
    progressShown_ = true;
}

void BatchReport::EraseProgress() {
    if (!progressShown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    progressShown_ = false;
}
