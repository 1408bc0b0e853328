// Converting one trace file into its ASCII trace file, with progress and
// failures told to the caller through a ConversionObserver.
//
// One request-to-result function, ConvertTrace, serves every front end; its
// two steps, LoadTrace and WriteAsciiTrace, are public for the front ends
// that make no file (dat2asc's --info and -c, the Python module's read).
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
};

// What a front end asks of a trace beyond the checks every conversion makes.
struct TraceChecks {
    // A trace whose file ends before the last sample its header gives
    // fails (Failure::EndsEarly) instead of giving the samples it holds.
    bool strict = false;
};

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

struct LoadedTrace;

// The output place's folder maker, for every front end: a folder made and
// opened a level at a time, links not followed below the root. When a
// folder cannot be had, a closed Folder whose error() is the system's
// reason (positive), or one of these: a link where a folder was, not
// followed; a folder that could not be made, with the reason of the call
// that failed (NotMade(errno)). Other negative values are left to the
// callers' own errors.
inline constexpr int kLinkNotFollowed = -2;
inline constexpr int kNotMadeBase = -1000;
constexpr int NotMade(int error) { return kNotMadeBase - error; }
constexpr bool IsNotMade(int error) { return error <= kNotMadeBase; }
constexpr int WhyNotMade(int error) { return kNotMadeBase - error; }

// The root of the output: path as given, links followed (as "mkdir -p"),
// made with every missing folder above it when make is true.
files::Folder MakeOutputFolder(std::string_view path, bool make);
// The sub-folder name of parent, made first when make is true and it is
// missing, entered without following a link.
files::Folder MakeOutputSubFolder(const files::Folder& parent, std::string_view name, bool make);

// Where a conversion puts its output.
struct OutputPlace {
    // The folder as shown in the output path; empty: the input's own.
    std::string_view dir = {};
    // The output path when the caller has worked it out already, as
    // AsciiPathFor(trace path, dir) gives it (then not derived again);
    // empty: derived here.
    std::string_view path = {};
    // Make dir and every missing folder above it (MakeOutputFolder) once
    // every check has passed, so that a folder is made only for an output that is
    // written. A folder that cannot be made fails the conversion with
    // Failure::NotCreated and ConversionResult::folderNotMade.
    bool make = false;
    // The output folder, asked for only once every check has passed and
    // after ShowTarget; it must stay open until the conversion returns.
    // When empty, dir is opened as given (made first with make), or the
    // input's folder used. A folder that is not open fails the conversion
    // with "Unable to open a new file" and the folder's error.
    std::function<const files::Folder&()> open = {};
};

struct LoadedTrace;

// Writes a loaded trace's output into the file being made, in a format
// other than the .ASC (the library knows only that one): a failure value,
// Failure::None when written. Called once more, with a named temporary,
// when an unnamed file cannot be linked into the output folder.
using TraceOutputWriter = std::function<ConversionFailure(const LoadedTrace& trace, files::OutputFile& file)>;

// One trace to convert (or, for LoadTrace, to read and check).
struct ConversionRequest {
    // The trace's path, as shown and read for the channel character and the
    // output name.
    std::string_view path = {};
    // When given, the open folder the trace's file name is looked up in
    // (the folder that was opened is the folder used); else the folder
    // that path names, opened when the source has been shown.
    const files::Folder* folder = nullptr;
    OutputPlace output = {};
    TraceChecks checks = {};
    // Empty: the .ASC text. The output's name (output.path) is the caller's.
    TraceOutputWriter write = {};
    // Used, when given, in place of fresh buffers and folders.
    ConversionWorkspace* workspace = nullptr;
};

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

// What a conversion came to.
struct ConversionResult {
    ConversionFailure failure;  // Failure::None when the .ASC was written
    // The output path once it was derived (the trace passed its checks),
    // as AsciiPathFor gives it; empty before.
    std::string outputPath;
    // Of a trace that passed its checks: the samples its .ASC has, and the
    // number its header gives (more when the file ends early).
    std::size_t sampleCount = 0;
    std::int32_t waveLength = 0;
    // With OutputPlace::make: the reason the first folder that could not be
    // made gave (the failure is then Failure::NotCreated); 0 otherwise.
    int folderNotMade = 0;

    bool ok() const { return failure.failure == Failure::None; }
    bool endsEarly() const { return waveLength > 0 && sampleCount < static_cast<std::size_t>(waveLength); }
};

// Converts the trace the request names: LoadTrace, then WriteAsciiTrace
// into the output place. Every failure but a cancellation is reported once
// through observer.ReportError; the result holds it too.
ConversionResult ConvertTrace(const ConversionRequest& request, const ConversionObserver& observer);

// The first step: reads and checks the trace the request names, with the
// checks it asks for, and derives its output path (request.output's dir
// and path). Opens no output folder, reports nothing: the failure is in
// the result.
LoadedTrace LoadTrace(const ConversionRequest& request);

// The second step: writes the .ASC of a loaded trace into outputFolder,
// under the file name of trace.outputPath. cancelled, when given, is asked
// just before the output is put in place.
ConversionFailure WriteAsciiTrace(const LoadedTrace& trace, const files::Folder& outputFolder,
                                  const std::function<bool()>& cancelled = {},
                                  ConversionWorkspace* workspace = nullptr);

// The same with the output made by write: put in place as the .ASC is,
// with the trace's time and the permissions of an output.
ConversionFailure WriteTraceOutput(const LoadedTrace& trace, const files::Folder& outputFolder,
                                   const TraceOutputWriter& write, const std::function<bool()>& cancelled = {});

// The desktop program's entry: ConvertTrace of the trace at path, its
// output beside it. On return path holds the output path once it was
// derived. Returns true when the .ASC was written.
bool ConvertTraceFile(std::string& path, const ConversionObserver& observer);

// Length of the file as the file system reports it, at most INT32_MAX;
// -1 (after "Error reading file length") when the query fails.
std::int32_t GetTraceFileLength(const std::string& path, const ConversionObserver& observer);

// Reads exactly length bytes of the file into image.
bool ReadTraceFile(unsigned char* image, const std::string& path, std::int32_t length);
