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
    : done_(total, false), total_(total), showProgress_(showProgress) {
    DrawProgress(true);
}

void BatchReport::Finish(std::size_t index, bool failed, std::string out, std::string err) {
    const std::lock_guard lock(mutex_);
    done_[index] = true;
    if (!out.empty() || !err.empty()) waiting_[index] = Texts{std::move(out), std::move(err)};
    ++doneCount_;
    if (failed) ++failed_;
    PrintReady();
    DrawProgress(doneCount_ == total_);
}

void BatchReport::Close() {
    const std::lock_guard lock(mutex_);
    PrintReady();
    EraseProgress();
}

void BatchReport::PrintReady() {
    for (; nextToPrint_ < total_ && done_[nextToPrint_]; ++nextToPrint_) {
        const auto texts = waiting_.find(nextToPrint_);
        if (texts == waiting_.end()) continue;
        EraseProgress();
        Write(stdout, texts->second.out);
        Write(stderr, texts->second.err);
        waiting_.erase(texts);
    }
}

void BatchReport::DrawProgress(bool force) {
    if (!showProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && progressShown_ && now - lastDrawn_ < kProgressInterval) return;
    lastDrawn_ = now;
    std::string line = "\rdat2asc: " + std::to_string(doneCount_) + " of " + std::to_string(total_) + " files done";
    if (failed_ > 0) line += ", " + std::to_string(failed_) + " failed";
    progressWidth_ = line.size() - 1;
    Write(stderr, line);
    progressShown_ = true;
}

void BatchReport::EraseProgress() {
    if (!progressShown_) return;
    // Blanks rather than an escape sequence, which not every console knows.
    Write(stderr, "\r" + std::string(progressWidth_, ' ') + "\r");
    progressShown_ = false;
}
