#include "conversion_job.h"

#include <cerrno>
#include <limits>
#include <new>

#include "ascii_writer.h"
#include "trace_paths.h"

namespace {

bool Cancelled(const std::function<bool()>& cancelled) { return cancelled && cancelled(); }

// Stores and reports the outcome; true when it is a success.
bool Conclude(const ConversionObserver& observer, const ConversionFailure& result, ConversionFailure* failure) {
    if (failure != nullptr) *failure = result;
    if (result.failure == Failure::None) return true;
    if (HasMessage(result.failure) && observer.ReportError) {
        const Message& message = MessageOf(result.failure);
        try {
            observer.ReportError(message.text, message.caption);
        } catch (...) {
            // The front end could not show it; the result still says it.
        }
    }
    return false;
}

std::int32_t ClampedLength(std::int64_t size) {
    constexpr auto kLargest = std::numeric_limits<std::int32_t>::max();
    if (size < 0) return 0;
    return size > kLargest ? kLargest : static_cast<std::int32_t>(size);
}

// The name to look the trace up by in its folder. An empty path names no
// file, not the folder itself.
bool NameIn(std::string_view path, std::string_view* name) {
    *name = FileNameOf(path);
    return !path.empty();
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

// The conversion, with the input's folder either open already or opened
// from path (inputFolder null) once the source is shown.
bool Convert(const files::Folder* inputFolder, std::string& path, const OutputPlace& output,
             const ConversionObserver& observer, ConversionFailure* failure, ConversionWorkspace* workspace,
             const TraceChecks& checks) {
    ConversionFailure result;
    try {
        if (Cancelled(observer.Cancelled)) return Conclude(observer, {Failure::Cancelled, 0}, failure);
        if (observer.ShowSource) observer.ShowSource(path);
        if (HoldsNul(path)) return Conclude(observer, {Failure::LengthQuery, EINVAL}, failure);

        files::Folder ownFolder;
        if (inputFolder == nullptr)
            inputFolder = &OpenedFolder(std::string_view(path).substr(0, FileNameStart(path)),
                                        workspace ? &workspace->input : nullptr, &ownFolder);
        const LoadedTrace trace = LoadTraceAt(*inputFolder, path, output.dir, checks);
        if (!trace.ok()) return Conclude(observer, trace.failure, failure);
        if (observer.ShowLoaded) observer.ShowLoaded(trace);

        path = trace.outputPath;
        if (observer.ShowTarget) observer.ShowTarget(path);

        files::Folder outputFolder;
        const files::Folder* target = inputFolder;
        if (output.open) {
            target = &output.open();
        } else if (HoldsNul(output.dir)) {
            return Conclude(observer, {Failure::NotCreated, EINVAL}, failure);
        } else if (!output.dir.empty()) {
            target = &OpenedFolder(output.dir, workspace ? &workspace->output : nullptr, &outputFolder);
        }
        result = target->IsOpen() ? WriteAsciiTrace(trace, *target, observer.Cancelled, workspace)
                                  : ConversionFailure{Failure::NotCreated, target->error()};
    } catch (...) {
        // Only allocations can throw in here (or an observer's callback);
        // what was opened has been closed and removed on the way out.
        result = {Failure::NoMemory, 0};
    }
    return Conclude(observer, result, failure);
}

}  // namespace

std::int32_t GetTraceFileLength(const std::string& path, const ConversionObserver& observer) {
    files::FileStatus status;
    std::string_view name;
    if (HoldsNul(path)) {
        Conclude(observer, {Failure::LengthQuery, EINVAL}, nullptr);
        return -1;
    }
    const files::Folder folder = files::OpenFolderOf(path);
    const int error = NameIn(path, &name) ? files::StatAt(folder, name, true, &status) : ENOENT;
    if (error != 0) {
        Conclude(observer, {Failure::LengthQuery, error}, nullptr);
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

LoadedTrace LoadTrace(std::string_view path, std::string_view outputDir, const TraceChecks& checks) {
    try {
        if (HoldsNul(path)) return Loaded(LoadedTrace{}, Failure::LengthQuery, EINVAL);
        return LoadTraceAt(files::OpenFolderOf(path), path, outputDir, checks);
    } catch (...) {
        return Loaded(LoadedTrace{}, Failure::NoMemory);
    }
}

LoadedTrace LoadTraceAt(const files::Folder& folder, std::string_view path, std::string_view outputDir,
                        const TraceChecks& checks) {
    LoadedTrace trace;
    try {
        if (HoldsNul(path)) return Loaded(std::move(trace), Failure::LengthQuery, EINVAL);
        std::string_view name;
        files::FileStatus status;
        const int queried = NameIn(path, &name) ? files::StatAt(folder, name, true, &status) : ENOENT;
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
        if (const int error = file.Open(folder, name); error != 0)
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

        trace.outputPath = AsciiPathFor(path, outputDir);
        if (trace.outputPath.empty()) return Loaded(std::move(trace), Failure::BadName);
        if (checks.strict && trace.endsEarly()) return Loaded(std::move(trace), Failure::EndsEarly);
        trace.permissions = before.permissions;
        return trace;
    } catch (...) {
        return Loaded(std::move(trace), Failure::NoMemory);
    }
}

ConversionFailure WriteAsciiTrace(const LoadedTrace& trace, const files::Folder& outputFolder,
                                  const std::function<bool()>& cancelled, ConversionWorkspace* workspace) {
    try {
        const std::string_view name = FileNameOf(trace.outputPath);
        // Header and samples made in one buffer, to go out in one write.
        std::string ownText;
        std::string& buffer = workspace ? workspace->text : ownText;
        const std::string header = FormatAsciiHeader(trace.info);
        const SampleSpan samples = TraceSamples(trace.image.get(), trace.length, trace.dataOffset, trace.info);
        const std::size_t room = header.size() + SampleTextCapacity(samples);
        if (buffer.size() < room) buffer.resize(room);
        header.copy(buffer.data(), header.size());
        const char* end = FormatTraceSamples(buffer.data() + header.size(), samples);
        const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));

        const unsigned permissions = files::OutputPermissions(trace.permissions);
        for (const bool allowUnnamed : {true, false}) {
            files::OutputFile file;
            if (const int error = file.Create(outputFolder, name, permissions, allowUnnamed); error != 0)
                return {Failure::NotCreated, error};
            if (const int error = file.Write(text.data(), text.size()); error != 0)
                return {Failure::NotWritten, error};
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

bool ConvertTraceFile(std::string& path, const ConversionObserver& observer, std::string_view outputDir,
                      ConversionFailure* failure, ConversionWorkspace* workspace, const TraceChecks& checks) {
    return Convert(nullptr, path, OutputPlace{outputDir, {}}, observer, failure, workspace, checks);
}

bool ConvertTraceFileTo(std::string& path, const OutputPlace& output, const ConversionObserver& observer,
                        ConversionFailure* failure, ConversionWorkspace* workspace, const TraceChecks& checks) {
    return Convert(nullptr, path, output, observer, failure, workspace, checks);
}

bool ConvertTraceFileAt(const files::Folder& inputFolder, std::string& path, const OutputPlace& output,
                        const ConversionObserver& observer, ConversionFailure* failure,
                        ConversionWorkspace* workspace, const TraceChecks& checks) {
    return Convert(&inputFolder, path, output, observer, failure, workspace, checks);
}
