#include "batch_report.h"

#include <cstdio>

#include "platform.h"

namespace {

// Redraws of the progress line are spaced so that small files are not
// slowed down by the terminal.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

void Write(std::FILE* stream, const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// The columns the progress line may take on the terminal standard error
// goes to: its width now, asked at every redraw (one call, cheap at the
// redraws' pace) so that the line follows a window being resized. The last
// column is left free, since a console wraps as soon as it is written. No
// limit when the width is unknown.
std::size_t ProgressColumns() {
    const std::size_t columns = platform::TerminalColumns();
    return columns == 0 ? std::string::npos : columns - 1;
}

// Seconds with one decimal, independent of the locale.
std::string Seconds(std::chrono::steady_clock::duration elapsed) {
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 100;
    std::string text = std::to_string(tenths / 10);
    text.push_back('.');
    text.append(std::to_string(tenths % 10));
    return text;
}

}  // namespace

BatchReport::BatchReport(std::size_t total, bool showProgress, StandardOutput& output, bool describes)
    : done_(total), total_(total), showProgress_(showProgress), output_(output), describes_(describes) {
    DrawProgress(true);
}

void BatchReport::Count(Outcome outcome) {
    if (outcome == Outcome::Noted) ++noted_;
    if (outcome != Outcome::Cancelled && outcome != Outcome::Noted) ++doneCount_;
    if (outcome == Outcome::Converted || outcome == Outcome::Short) ++converted_;
    if (outcome == Outcome::Short) ++short_;
    if (outcome == Outcome::UpToDate) ++upToDate_;
    if (outcome == Outcome::Described) ++described_;
    if (outcome == Outcome::Failed) ++failed_;
}

void BatchReport::Finish(std::size_t index, Outcome outcome, std::string out, std::string err) {
    if (out.empty() && err.empty() && !showProgress_) {
        // Workers finishing many quick inputs at once would otherwise queue
        // for the lock. Either this thread sees the count of waiting texts
        // raised, or the thread that raised it, scanning after, sees this
        // input done (both orders are sequentially consistent).
        Count(outcome);
        done_[index].store(true);
        if (waitingCount_.load() == 0) return;
        const std::lock_guard lock(mutex_);
        PrintReady();
        return;
    }
    const std::lock_guard lock(mutex_);
    Count(outcome);
    done_[index].store(true);
    if (!out.empty() || !err.empty()) {
        waiting_[index] = Texts{std::move(out), std::move(err)};
        waitingCount_.store(waiting_.size());
    }
    PrintReady();
    DrawProgress(doneCount_ == Files());
}

void BatchReport::Close() {
    const std::lock_guard lock(mutex_);
    PrintReady();
    while (!waiting_.empty()) PrintWaiting(waiting_.begin());
    EraseProgress();
}

std::string BatchReport::Summary() const {
    const std::lock_guard lock(mutex_);
    std::string line = "dat2asc: ";
    line.append(std::to_string(Files())).append(Files() == 1 ? " file: " : " files: ");
    if (describes_) {
        line.append(std::to_string(described_)).append(" described, ");
    } else {
        line.append(std::to_string(converted_)).append(" converted");
        if (short_ > 0) line.append(" (").append(std::to_string(short_)).append(" short)");
        line.append(", ");
    }
    if (upToDate_ > 0) line.append(std::to_string(upToDate_)).append(" up to date, ");
    line.append(std::to_string(failed_)).append(" failed, ");
    line.append(Seconds(std::chrono::steady_clock::now() - started_)).append(" s\n");
    return line;
}

std::string BatchReport::Interrupted(const char* signalName) const {
    const std::lock_guard lock(mutex_);
    std::string line = "dat2asc: interrupted by ";
    line.append(signalName).append(": ");
    line.append(std::to_string(describes_ ? described_ : converted_)).append(" of ").append(std::to_string(Files()));
    line.append(Files() == 1 ? " file " : " files ").append(describes_ ? "described" : "converted");
    if (failed_ > 0) line.append(", ").append(std::to_string(failed_)).append(" failed");
    line.push_back('\n');
    return line;
}

std::size_t BatchReport::failed() const {
    const std::lock_guard lock(mutex_);
    return failed_;
}

void BatchReport::PrintReady() {
    for (; nextToPrint_ < total_ && done_[nextToPrint_].load(); ++nextToPrint_) {
        const auto texts = waiting_.find(nextToPrint_);
        if (texts != waiting_.end()) PrintWaiting(texts);
    }
}

void BatchReport::PrintWaiting(std::map<std::size_t, Texts>::iterator texts) {
    EraseProgress();
    output_.Write(texts->second.out);
    Write(stderr, texts->second.err);
    waiting_.erase(texts);
    waitingCount_.store(waiting_.size());
}

void BatchReport::DrawProgress(bool force) {
    if (!showProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && progressShown_ && now - lastDrawn_ < kProgressInterval) return;
    lastDrawn_ = now;
    std::string line = "\rdat2asc: ";
    line.append(std::to_string(doneCount_)).append(" of ").append(std::to_string(Files())).append(" files done");
    if (failed_ > 0) line.append(", ").append(std::to_string(failed_)).append(" failed");
    // Cut rather than wrapped: a wrapped line is not overwritten by the next.
    if (const std::size_t columns = ProgressColumns(); line.size() - 1 > columns) line.resize(columns + 1);
    progressWidth_ = line.size() - 1;
    Write(stderr, line);
    progressShown_ = true;
}

void BatchReport::EraseProgress() {
    if (!progressShown_) return;
    // Blanks rather than an escape sequence, which not every console knows.
    // As wide as the line was drawn, within the window should it have shrunk.
    const std::size_t columns = ProgressColumns();
    std::string blank((progressWidth_ < columns ? progressWidth_ : columns) + 2, ' ');
    blank.front() = '\r';
    blank.back() = '\r';
    Write(stderr, blank);
    progressShown_ = false;
}
