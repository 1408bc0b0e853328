// Converting one trace file into its ASCII trace file, with progress and
// failures told to the caller through a ConversionObserver.
//
// A conversion checks, in this order, that the path holds no NUL byte, the
// file's length, that it is read whole and did not change while it was
// read, its header (and that a header claiming samples says where they
// start), its name and, when asked to (TraceChecks), that the file holds
// every sample its header gives; only then is the output made. The output
// is written to a file that appears under its name only when complete,
// replacing an old one in one step, so a failed or cancelled conversion
// leaves the old .ASC as it was and nothing else. It has the modification
// time the trace had when it was opened, so a trace changed since is newer
// than its .ASC. Nothing here throws: every failure, a failed allocation
// included, is a Failure value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "file_system.h"
#include "messages.h"
#include "trace_header.h"

struct LoadedTrace;

// How the job talks to its front end. Any callback may be left empty.
struct ConversionObserver {
    std::function<void(std::string_view path)> ShowSource;
    std::function<void(std::string_view path)> ShowTarget;
    // The text and caption of kMessages for the failure, at most once.
    std::function<void(std::string_view text, std::string_view caption)> ReportError;
    // Asked before the work starts and again just before the finished
    // output is put in place. When it returns true the conversion discards
    // its output (the old .ASC stays as it was, no temporary is left),
    // reports nothing and fails with Failure::Cancelled.
    std::function<bool()> Cancelled = {};
    // Given the trace once it has passed every check, before ShowTarget, so
    // that the front end can tell what it holds (LoadedTrace::endsEarly).
    std::function<void(const LoadedTrace& trace)> ShowLoaded = {};
};

// What a front end asks of a trace beyond the checks every conversion makes.
struct TraceChecks {
    // A trace whose file ends before the last sample its header gives
    // fails (Failure::EndsEarly) instead of giving the samples it holds.
    bool strict = false;
};

// Length of the file as the file system reports it, at most INT32_MAX;
// -1 (after "Error reading file length") when the query fails.
std::int32_t GetTraceFileLength(const std::string& path, const ConversionObserver& observer);

// Reads exactly length bytes of the file into image.
bool ReadTraceFile(unsigned char* image, const std::string& path, std::int32_t length);

// A trace read and checked up to and including its name: what a conversion
// knows before it makes the output.
struct LoadedTrace {
    std::unique_ptr<unsigned char[]> image;  // the whole file
    std::int32_t length = 0;                 // bytes in image
    TRACEINFO info;
    std::uint16_t dataOffset = 0;            // first sample byte in image
    std::string outputPath;                  // as AsciiPathFor gives it
    unsigned permissions = 0;                // the trace's permission bits
    files::FileTime modified;                // its modification time when it was opened
    // The samples the image holds from dataOffset on, at most the
    // info.lWaveLength its header claims: those the .ASC has.
    std::size_t sampleCount = 0;
    ConversionFailure failure;               // Failure::None when all passed

    bool ok() const { return failure.failure == Failure::None; }
    // Whether the file ends before the last sample its header gives.
    bool endsEarly() const {
        return info.lWaveLength > 0 && sampleCount < static_cast<std::size_t>(info.lWaveLength);
    }
};

// Reads and checks the trace at path, with the checks asked for; outputDir
// as for ConvertTraceFile. Reports nothing: the failure is in the result.
LoadedTrace LoadTrace(std::string_view path, std::string_view outputDir = {}, const TraceChecks& checks = {});

// The same for the trace named by path's file name inside folder; path
// itself gives the channel character and the output path.
LoadedTrace LoadTraceAt(const files::Folder& folder, std::string_view path, std::string_view outputDir = {},
                        const TraceChecks& checks = {});

// What one worker keeps from one conversion to the next, so that a batch
// repeats no work per trace: the buffer the output text is made in (grown
// to the largest text, never cleared) and the folders it opened last, used
// again while the next trace names the same one. Belongs to one thread at a
// time; a default one holds nothing.
struct ConversionWorkspace {
    struct OpenedFolder {
        std::string path;  // as it was opened
        files::Folder folder;
    };
    std::string text;
    OpenedFolder input;
    OpenedFolder output;
};

// Writes the .ASC of a loaded trace into outputFolder, under the file name
// of trace.outputPath. cancelled, when given, is asked just before the
// output is put in place.
ConversionFailure WriteAsciiTrace(const LoadedTrace& trace, const files::Folder& outputFolder,
                                  const std::function<bool()>& cancelled = {},
                                  ConversionWorkspace* workspace = nullptr);

// Converts the trace file at path. On return path holds the output path once
// it was derived. outputDir, when not empty, is the folder the output goes
// to instead of the input's own. Returns true when the .ASC was written;
// every failure but a cancellation has then been reported once through
// observer.ReportError, and is also stored in *failure when given. A
// workspace, when given, is used in place of fresh buffers and folders;
// checks are those asked for beyond every conversion's.
bool ConvertTraceFile(std::string& path, const ConversionObserver& observer, std::string_view outputDir = {},
                      ConversionFailure* failure = nullptr, ConversionWorkspace* workspace = nullptr,
                      const TraceChecks& checks = {});

// Where ConvertTraceFileAt puts its output.
struct OutputPlace {
    // The folder as shown in the output path; empty: the input's own.
    std::string_view dir;
    // The output folder, asked for only once every check has passed and
    // after ShowTarget (so that a folder is made only for an output that is
    // written); it must stay open until the conversion returns. When empty,
    // dir is opened as given, or the input's folder used. A folder that is
    // not open fails the conversion with "Unable to open a new file" and the
    // folder's error.
    std::function<const files::Folder&()> open;
};

// ConvertTraceFile with the output going where output says.
bool ConvertTraceFileTo(std::string& path, const OutputPlace& output, const ConversionObserver& observer,
                        ConversionFailure* failure = nullptr, ConversionWorkspace* workspace = nullptr,
                        const TraceChecks& checks = {});

// ConvertTraceFile for the trace named by path's file name inside the open
// folder inputFolder, which path (as shown, and read for the channel
// character) names. The folder that was opened is the folder used.
bool ConvertTraceFileAt(const files::Folder& inputFolder, std::string& path, const OutputPlace& output,
                        const ConversionObserver& observer, ConversionFailure* failure = nullptr,
                        ConversionWorkspace* workspace = nullptr, const TraceChecks& checks = {});
