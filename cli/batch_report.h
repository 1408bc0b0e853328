// What a batch prints while it runs: each file's lines in input order, as
// soon as every earlier file is done, and on a terminal a progress line.
#pragma once

#include <chrono>
#include <map>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class BatchReport {
public:
    BatchReport(std::size_t total, bool showProgress);

    // Called from any thread once input `index` is done: out goes to
    // stdout, err to stderr (whole lines, either may be empty).
    void Finish(std::size_t index, bool failed, std::string out, std::string err);

    // Erases the progress line; every file must be finished.
    void Close();

    std::size_t failed() const { return failed_; }

private:
    struct Texts {
        std::string out;
        std::string err;
    };

    void PrintReady();
    void DrawProgress(bool force);
    void EraseProgress();

    std::mutex mutex_;
    std::vector<bool> done_;  // by input
    std::map<std::size_t, Texts> waiting_;  // texts of inputs done before an earlier one
    std::size_t total_;
    std::size_t nextToPrint_ = 0;
    std::size_t doneCount_ = 0;
    std::size_t failed_ = 0;
    bool showProgress_;
    bool progressShown_ = false;
    std::size_t progressWidth_ = 0;
    std::chrono::steady_clock::time_point lastDrawn_{};
};
