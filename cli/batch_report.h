// What a batch prints while it runs: each file's lines in input order, as
// soon as every earlier file is done, and on a terminal a progress line;
// at its end a summary.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "standard_output.h"

class BatchReport {
public:
    // Described: shown by --info, which converts nothing. Noted: no trace,
    // only a line to print in its place (a folder without traces), which
    // counts as no file. Short: converted from a file that ends before the
    // last sample its header gives.
    enum class Outcome { Converted, Short, UpToDate, Described, Failed, Cancelled, Noted };

    // describes: an --info run, whose lines count traces described, not
    // converted, whatever the outcomes turn out to be.
    BatchReport(std::size_t total, bool showProgress, StandardOutput& output, bool describes = false);

    // Called from any thread once input `index` is done: out goes to
    // the standard output (no more once a write there failed), err to
    // stderr (whole lines, either may be empty). A cancelled
    // input prints nothing and counts as not done. An input with nothing to
    // print, while no progress line is drawn, takes the lock only when an
    // input after it has lines waiting for it.
    void Finish(std::size_t index, Outcome outcome, std::string out, std::string err);

    // Prints what is still waiting, in input order (inputs never finished,
    // as after an interruption, print nothing), and erases the progress line.
    void Close();

    // "dat2asc: 10 files: 9 converted, 1 failed, 0.4 s", with " (N short)"
    // after the converted ones and ", N up to date" when there are any;
    // under --info "N described" in place of the converted ones.
    std::string Summary() const;
    // "dat2asc: interrupted by SIGINT: 3 of 10 files converted" ("described"
    // under --info)
    std::string Interrupted(const char* signalName) const;

    std::size_t failed() const;

private:
    struct Texts {
        std::string out;
        std::string err;
    };

    std::size_t Files() const { return total_ - noted_; }
    void Count(Outcome outcome);
    void PrintReady();
    void DrawProgress(bool force);
    void EraseProgress();
    void PrintWaiting(std::map<std::size_t, Texts>::iterator texts);

    mutable std::mutex mutex_;
    // Set by Finish, with or without the lock; read by PrintReady.
    std::vector<std::atomic<bool>> done_;  // by input
    // Under the lock; waitingCount_ is its size, for Finish without the lock.
    std::map<std::size_t, Texts> waiting_;  // texts of inputs done before an earlier one
    std::atomic<std::size_t> waitingCount_{0};
    std::size_t total_;
    std::size_t nextToPrint_ = 0;  // under the lock
    std::atomic<std::size_t> doneCount_{0};
    std::atomic<std::size_t> converted_{0};  // short ones included
    std::atomic<std::size_t> short_{0};
    std::atomic<std::size_t> upToDate_{0};
    std::atomic<std::size_t> described_{0};
    std::atomic<std::size_t> failed_{0};
    std::atomic<std::size_t> noted_{0};
    bool showProgress_;
    StandardOutput& output_;
    bool describes_;
    bool progressShown_ = false;
    std::size_t progressWidth_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDrawn_{};
};
