#include "conversion_job.h"

#include <cerrno>
#include <limits>
#include <new>

#include "ascii_writer.h"
#include "trace_paths.h"

namespace {

bool Cancelled(const std::function<bool()>& cancelled) { return cancelled && cancelled(); }

// Reports a failure, once; returns what it is given.
ConversionFailure Reported(const ConversionObserver& observer, const ConversionFailure& failure) {
    if (failure.failure != Failure::None && HasMessage(failure.failure) && observer.ReportError) {
        const Message& message = MessageOf(failure.failure);
        try {
            observer.ReportError(message.text, message.caption);
        } catch (...) {
            // The front end could not show it; the result still says it.
        }
    }
    return failure;
}

std::int32_t ClampedLength(std::int64_t size) {
    constexpr auto kLargest = std::numeric_limits<std::int32_t>::max();
    if (size < 0) return 0;
    return size > kLargest ? kLargest : static_cast<std::int32_t>(size);
}

// The status of the file path names in folder, links followed: 0 or the
// error. An empty path names no file, not the folder itself.
int StatusIn(const files::Folder& folder, std::string_view path, files::FileStatus* status) {
    return path.empty() ? ENOENT : files::StatAt(folder, FileNameOf(path), true, status);
}

// Whether the file changed between two statuses of its open descriptor.
bool Changed(const files::FileStatus& before, const files::FileStatus& after) {
    const auto same = [](const files::FileTime& a, const files::FileTime& b) {
        return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
    };
    return before.size != after.size || !same(before.modified, after.modified) || !same(before.changed, after.changed);
}

LoadedTrace Loaded(LoadedTrace trace, Failure failure, int error = 0) {
    trace.image.reset();
    trace.failure = {failure, error};
    return trace;
}

// The folder at folderPath: the one kept in cache when it was opened from
// the same path, else opened now (and kept when it opened).
const files::Folder& OpenedFolder(std::string_view folderPath, ConversionWorkspace::OpenedFolder* cache,
                                  files::Folder* own) {
    if (cache == nullptr) {
        *own = files::OpenFolder(folderPath);
        return *own;
    }
    if (!cache->folder.IsOpen() || cache->path != folderPath) {
        cache->folder = files::OpenFolder(folderPath);
        cache->path.assign(folderPath);
    }
    return cache->folder;
}

// The folder the request's trace is read from: the one it gives, else the
// folder its path names (the workspace's when it has it open).
const files::Folder& InputFolder(const ConversionRequest& request, files::Folder* own) {
    if (request.folder != nullptr) return *request.folder;
    const std::string_view folderPath = request.path.substr(0, FileNameStart(request.path));
    return OpenedFolder(folderPath, request.workspace ? &request.workspace->input : nullptr, own);
}

LoadedTrace LoadAt(const files::Folder& folder, const ConversionRequest& request) {
    LoadedTrace trace;
    try {
        const std::string_view path = request.path;
        files::FileStatus status;
        const int queried = StatusIn(folder, path, &status);
        if (queried != 0) return Loaded(std::move(trace), Failure::LengthQuery, queried);

        const std::int32_t length = ClampedLength(status.size);
        if (length == 0 || length > kMaxTraceFileLength) return Loaded(std::move(trace), Failure::BadLength);

        trace.image.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(length)]);
        if (!trace.image) return Loaded(std::move(trace), Failure::NoMemory);
        trace.length = length;

        // The status of the open file before its first byte and after its
        // last: the times the output is given, and the proof that what was
        // read is one state of the file, with the measured length.
        files::InputFile file;
        files::FileStatus before;
        files::FileStatus after;
        if (const int error = file.Open(folder, FileNameOf(path)); error != 0)
            return Loaded(std::move(trace), Failure::NotReadWhole, error);
        if (const int error = file.Status(&before); error != 0)
            return Loaded(std::move(trace), Failure::NotReadWhole, error);
        std::int32_t got = 0;
        const int readError = file.Read(trace.image.get(), length, &got);
        if (const int error = file.Status(&after); error != 0)
            return Loaded(std::move(trace), Failure::NotReadWhole, error);
        if (before.size != length || Changed(before, after)) return Loaded(std::move(trace), Failure::Changed);
        if (got != length) return Loaded(std::move(trace), Failure::NotReadWhole, readError);
        trace.modified = before.modified;

        const unsigned char* image = trace.image.get();
        if (!ParseTraceHeader(image, length, path, &trace.info)) return Loaded(std::move(trace), Failure::BadHeader);
        trace.dataOffset = FindTraceData(image, length);
        // No place where the samples start: taking them from the first byte
        // would print the header's own text as samples.
        if (trace.dataOffset == 0 && trace.info.lWaveLength > 0) return Loaded(std::move(trace), Failure::BadHeader);
        trace.sampleCount = TraceSamples(image, length, trace.dataOffset, trace.info).count;

        const OutputPlace& output = request.output;
        trace.outputPath = output.path.empty() ? AsciiPathFor(path, output.dir) : std::string(output.path);
        if (trace.outputPath.empty()) return Loaded(std::move(trace), Failure::BadName);
        if (request.checks.strict && trace.endsEarly()) return Loaded(std::move(trace), Failure::EndsEarly);
        trace.permissions = before.permissions;
        return trace;
    } catch (...) {
        return Loaded(std::move(trace), Failure::NoMemory);
    }
}

// The folder the output goes to, had once the trace passed every check;
// *result says why when it is not open.
const files::Folder* OutputFolder(const OutputPlace& output, const files::Folder& inputFolder,
                                  ConversionWorkspace* workspace, files::Folder* own, ConversionResult* result) {
    if (output.open) return &output.open();
    if (output.dir.empty()) return &inputFolder;
    if (HoldsNul(output.dir)) {
        result->failure = {Failure::NotCreated, EINVAL};
        return nullptr;
    }
    if (!output.make) return &OpenedFolder(output.dir, workspace ? &workspace->output : nullptr, own);
    *own = MakeOutputFolder(output.dir, true);
    if (IsNotMade(own->error())) {
        result->failure = {Failure::NotCreated, WhyNotMade(own->error())};
        result->folderNotMade = WhyNotMade(own->error());
        return nullptr;
    }
    return own;
}

}  // namespace

files::Folder MakeOutputFolder(std::string_view path, bool make) {
    if (make) {
        if (const int error = files::MakeFolders(path); error != 0) return files::Folder::Failed(NotMade(error));
    }
    return files::OpenFolder(path);
}

files::Folder MakeOutputSubFolder(const files::Folder& parent, std::string_view name, bool make) {
    if (make) {
        if (const int error = files::MakeSubFolder(parent, name); error != 0)
            return files::Folder::Failed(NotMade(error));
    }
    files::Folder folder = files::OpenSubFolder(parent, name, false);
    // Not followed, by choice: not the system's "too many levels of links".
    return folder.error() == ELOOP ? files::Folder::Failed(kLinkNotFollowed) : std::move(folder);
}

ConversionResult ConvertTrace(const ConversionRequest& request, const ConversionObserver& observer) {
    ConversionResult result;
    try {
        if (Cancelled(observer.Cancelled)) return result.failure = {Failure::Cancelled, 0}, result;
        if (observer.ShowSource) observer.ShowSource(request.path);
        if (HoldsNul(request.path)) return result.failure = Reported(observer, {Failure::LengthQuery, EINVAL}), result;

        files::Folder ownInput;
        const files::Folder& inputFolder = InputFolder(request, &ownInput);
        const LoadedTrace trace = LoadAt(inputFolder, request);
        if (!trace.ok()) return result.failure = Reported(observer, trace.failure), result;
        result.outputPath = trace.outputPath;
        result.sampleCount = trace.sampleCount;
        result.waveLength = trace.info.lWaveLength;
        if (observer.ShowTarget) observer.ShowTarget(result.outputPath);

        files::Folder ownOutput;
        const files::Folder* target =
            OutputFolder(request.output, inputFolder, request.workspace, &ownOutput, &result);
        if (target != nullptr && !target->IsOpen()) {
            result.failure = {Failure::NotCreated, target->error()};
        } else if (target != nullptr) {
            result.failure = request.write ? WriteTraceOutput(trace, *target, request.write, observer.Cancelled)
                                           : WriteAsciiTrace(trace, *target, observer.Cancelled, request.workspace);
        }
    } catch (...) {
        // Only allocations can throw in here (or an observer's callback);
        // what was opened has been closed and removed on the way out.
        result.failure = {Failure::NoMemory, 0};
    }
    result.failure = Reported(observer, result.failure);
    return result;
}

LoadedTrace LoadTrace(const ConversionRequest& request) {
    try {
        if (HoldsNul(request.path)) return Loaded(LoadedTrace{}, Failure::LengthQuery, EINVAL);
        files::Folder own;
        return LoadAt(InputFolder(request, &own), request);
    } catch (...) {
        return Loaded(LoadedTrace{}, Failure::NoMemory);
    }
}

bool ConvertTraceFile(std::string& path, const ConversionObserver& observer) {
    ConversionResult result = ConvertTrace({.path = path}, observer);
    if (!result.outputPath.empty()) path = std::move(result.outputPath);
    return result.ok();
}

std::int32_t GetTraceFileLength(const std::string& path, const ConversionObserver& observer) {
    files::FileStatus status;
    const int error = HoldsNul(path) ? EINVAL : StatusIn(files::OpenFolderOf(path), path, &status);
    if (error != 0) {
        Reported(observer, {Failure::LengthQuery, error});
        return -1;
    }
    return ClampedLength(status.size);
}

bool ReadTraceFile(unsigned char* image, const std::string& path, std::int32_t length) {
    if (HoldsNul(path)) return false;
    std::int32_t got = 0;
    files::ReadFileAt(files::OpenFolderOf(path), FileNameOf(path), image, length, &got);
    return got == length;
}

ConversionFailure WriteAsciiTrace(const LoadedTrace& trace, const files::Folder& outputFolder,
                                  const std::function<bool()>& cancelled, ConversionWorkspace* workspace) {
    try {
        // Header and samples made in one buffer, to go out in one write.
        std::string ownText;
        const std::string_view text =
            FormatAsciiTrace(trace.info, TraceSamples(trace.image.get(), trace.length, trace.dataOffset, trace.info),
                             workspace ? workspace->text : ownText);
        const TraceOutputWriter write = [text](const LoadedTrace&, files::OutputFile& file) -> ConversionFailure {
            if (const int error = file.Write(text.data(), text.size()); error != 0) return {Failure::NotWritten, error};
            return {};
        };
        return WriteTraceOutput(trace, outputFolder, write, cancelled);
    } catch (...) {
        return {Failure::NoMemory, 0};
    }
}

ConversionFailure WriteTraceOutput(const LoadedTrace& trace, const files::Folder& outputFolder,
                                   const TraceOutputWriter& write, const std::function<bool()>& cancelled) {
    try {
        const std::string_view name = FileNameOf(trace.outputPath);
        const unsigned permissions = files::OutputPermissions(trace.permissions);
        for (const bool allowUnnamed : {true, false}) {
            files::OutputFile file;
            if (const int error = file.Create(outputFolder, name, permissions, allowUnnamed); error != 0)
                return {Failure::NotCreated, error};
            if (const ConversionFailure written = write(trace, file); written.failure != Failure::None)
                return written;
            // The trace's time, as it was when it was opened: a trace
            // changed since then is newer than its .ASC, so -u takes it again.
            if (const int error = file.SetModified(trace.modified); error != 0) return {Failure::NotWritten, error};
            if (Cancelled(cancelled)) return {Failure::Cancelled, 0};
            const bool unnamed = file.unnamed();
            // A new output is linked to its name first; the old entry is
            // judged only when there is one. (Looking a new name up first
            // would wait for the folder's lock once more, behind the
            // other workers' links into the same folder.) A named
            // temporary is renamed, which replaces: it is judged first.
            int error = unnamed ? file.Commit(false, true) : EEXIST;
            if (error == EEXIST) {
                bool exists = false;
                if (const int refused = files::CheckReplaceable(outputFolder, name, &exists); refused != 0)
                    return {Failure::NotCreated, refused};
                error = file.Commit(exists || unnamed);
            }
            if (error == EXDEV && unnamed) continue;  // not linkable here: once more, named
            if (error != 0) return {Failure::NotWritten, error};
            return {};
        }
        return {Failure::NotWritten, EXDEV};
    } catch (...) {
        return {Failure::NoMemory, 0};
    }
}
