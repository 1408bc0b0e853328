// --format h5: every trace of a run in one HDF5 file (-o FILE.h5), a group
// each. The workers read and check traces; one thread of this file's own
// makes every HDF5 call, taking the traces as they come (none are gathered
// first). The file is written unnamed and put in place only at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion_job.h"
#include "trace_inputs.h"

// The group of each input, by index (empty for an input that is no trace):
// for a trace found by a scan its path below the folder argument, for one
// named directly its path as given, a leading root ("/", a drive) dropped
// and "." and empty names skipped, with '/' between the names. A path with
// ".." gets none, and a later trace whose group is an earlier one's, holds
// it or lies within it none either (a trace's group holds its samples and
// values alone): both fail, with a note that says why.
std::vector<std::string> AssignH5Groups(TraceInputList* list);

class H5Output {
public:
    H5Output();
    ~H5Output();  // discards a file not put in place
    H5Output(const H5Output&) = delete;
    H5Output& operator=(const H5Output&) = delete;

    // Starts the unnamed file for path in its folder and the thread that
    // writes it; 0 or the error (EIO when HDF5 refuses).
    int Open(const std::string& path, unsigned queued);

    // From any worker: hands a trace that passed its checks to the writing
    // thread, waiting while that is `queued` traces behind. done is called
    // on that thread with 0 once the group is written, or with the error
    // number of the write that failed (EIO when HDF5 failed without one):
    // the file then cannot be kept, and no later trace is written.
    void Add(std::string group, LoadedTrace trace, std::function<void(int error)> done);

    // Waits for the writing thread; with keep, closes the file and puts it
    // in place of path (0, or the error: that of the failed write, EIO when
    // HDF5 failed without one) unless a stop was asked for by then (0);
    // without, discards it.
    int Close(bool keep);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads and checks the trace of input (group given) and hands it to output;
// report gets its line when it is written, or when it failed.
void AddToH5(const TraceInput& input, std::size_t index, const std::string& group, const std::string& target,
             const TraceChecks& checks, bool verbose, H5Output& output, class BatchReport& report);
