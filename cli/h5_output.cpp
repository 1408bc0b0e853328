#include "h5_output.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "batch_report.h"
#include "diagnostics.h"
#include "interruption.h"
#include "path_rules.h"
#include "trace_paths.h"
#if CORVANE_HAVE_HDF5
#include "h5_archive.h"
#include "library_writers.h"
#include "trace_fields.h"
#endif

namespace {

// The trace groups assigned so far and the groups above them, each with
// the input that took it first.
struct TakenGroups {
    std::unordered_map<std::string, std::size_t> traces;
    std::unordered_map<std::string, std::size_t> above;

    // Why group cannot be input i's (the names as notes show them); empty
    // when it can, and it is then taken.
    std::string Take(const std::string& group, std::size_t i, const TraceInputList& list) {
        const auto given = [&](std::size_t other) { return ShellEscaped(list.inputs[other].given); };
        if (const auto at = traces.find(group); at != traces.end())
            return "same group as " + given(at->second) + ": " + ShellEscaped(group);
        if (const auto at = above.find(group); at != above.end())
            return "group holding that of " + given(at->second) + ": " + ShellEscaped(group);
        for (std::size_t slash = group.find('/'); slash != std::string::npos; slash = group.find('/', slash + 1)) {
            if (const auto at = traces.find(group.substr(0, slash)); at != traces.end())
                return "group within that of " + given(at->second) + ": " + ShellEscaped(group);
        }
        traces.emplace(group, i);
        for (std::size_t slash = group.find('/'); slash != std::string::npos; slash = group.find('/', slash + 1))
            above.try_emplace(group.substr(0, slash), i);
        return {};
    }
};

}  // namespace

std::vector<std::string> AssignH5Groups(TraceInputList* list) {
    std::vector<std::string> groups(list->inputs.size());
    TakenGroups taken;
    for (std::size_t i = 0; i < list->inputs.size(); ++i) {
        TraceInput& input = list->inputs[i];
        if (input.kind != TraceInput::Kind::Trace) continue;
        const std::string_view path = std::string_view(input.given).substr(input.foundBelow);
        std::vector<std::string_view> names;
        const bool refused = !KeptNames(path, &names);
        std::string group;
        for (const std::string_view name : names) {
            if (!group.empty()) group.push_back('/');
            group.append(name);
        }
        std::string note;
        if (refused) {
            note = "--format h5 takes no \"..\" in a path";
        } else if (!group.empty()) {
            note = taken.Take(group, i, *list);
        }
        if (note.empty() && !group.empty()) {
            groups[i] = std::move(group);
            continue;
        }
        input.kind = TraceInput::Kind::Failed;
        input.note = note.empty() ? std::string(MessageOf(Failure::BadName).text) : std::move(note);
        ReleaseFolders(input);
        input.folder.reset();
        input.outputFolder.reset();
    }
    return groups;
}

#if CORVANE_HAVE_HDF5

namespace {

// Why a call on the archive failed: the error number of its failed write,
// EIO when HDF5 failed without one.
int FailureOf(const H5Archive& archive) { return H5WriteError(archive) != 0 ? H5WriteError(archive) : EIO; }

}  // namespace

struct H5Output::State {
    struct Item {
        std::string group;
        LoadedTrace trace;
        std::function<void(int)> done;
    };

    files::Folder folder;
    std::string name;
    files::OutputFile file;
    const LibraryWriters* writers = nullptr;  // found by Open
    H5Archive archive;
    int error = 0;  // of the write that failed: the file is not kept (writing thread)

    std::mutex lock;
    std::condition_variable filled;  // the writing thread waits for items
    std::condition_variable room;    // the workers wait for room in the queue
    std::deque<Item> items;
    std::size_t queued = 1;
    bool ending = false;
    std::thread writer;

    // The writing thread takes all waiting items at once and wakes the
    // workers once per batch, not once per item: woken per item, the
    // workers' switches cost more than the HDF5 calls.
    void Write() {
        std::deque<Item> batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> held(lock);
                filled.wait(held, [&] { return ending || !items.empty(); });
                if (items.empty()) return;
                batch.swap(items);
            }
            room.notify_all();
            for (Item& item : batch) Add(item);
            batch.clear();
        }
    }

    void Add(Item& item) {
        const LoadedTrace& t = item.trace;
        const SampleSpan samples = TraceSamples(t.image.get(), t.length, t.dataOffset, t.info);
        // Once a write failed the file is discarded: no more are tried.
        if (error == 0 &&
            !writers->addH5Trace(&archive, item.group, TraceFields(t.info, {t.dataOffset, samples.count}), samples))
            error = FailureOf(archive);
        item.trace.image.reset();
        try {
            item.done(error);
        } catch (...) {
            // The line could not be made (no memory): the run goes on.
        }
    }
};

H5Output::H5Output() : state_(std::make_unique<State>()) {}

H5Output::~H5Output() { Close(false); }

int H5Output::Open(const std::string& path, unsigned queued) {
    State& s = *state_;
    std::string_view why;
    s.writers = FindLibraryWriters(&why);
    if (s.writers == nullptr) return ENOTSUP;  // dat2asc found them before the run
    s.folder = files::OpenFolderOf(path);
    if (!s.folder.IsOpen()) return s.folder.error();
    s.name = FileNameOf(path);
    // A new file: its mode from the umask alone, the time of the run.
    if (const int error = s.file.Create(s.folder, s.name, 0666); error != 0) return error;
    if (!s.writers->createH5Archive(s.file.DescriptorPath().c_str(), &s.archive)) return EIO;
    s.queued = queued == 0 ? 1 : queued;
    s.writer = std::thread([&s] { s.Write(); });
    return 0;
}

void H5Output::Add(std::string group, LoadedTrace trace, std::function<void(int)> done) {
    State& s = *state_;
    bool first = false;
    {
        std::unique_lock<std::mutex> held(s.lock);
        s.room.wait(held, [&] { return s.items.size() < s.queued; });
        first = s.items.empty();
        s.items.push_back({std::move(group), std::move(trace), std::move(done)});
    }
    // Only an empty queue can have the writing thread waiting.
    if (first) s.filled.notify_one();
}

int H5Output::Close(bool keep) {
    State& s = *state_;
    if (s.writer.joinable()) {
        {
            const std::lock_guard<std::mutex> held(s.lock);
            s.ending = true;
        }
        s.filled.notify_one();
        s.writer.join();
    }
    const bool closed = s.writers == nullptr || s.writers->closeH5Archive(&s.archive);
    if (!keep || !closed || s.error != 0) {
        s.file.Discard();
        if (!keep) return 0;
        return s.error != 0 ? s.error : FailureOf(s.archive);
    }
    bool exists = false;
    if (const int refused = files::CheckReplaceable(s.folder, s.name, &exists); refused != 0) {
        s.file.Discard();
        return refused;
    }
    // A stop that came while HDF5 wrote the file out (which takes long for
    // a large one) still leaves nothing.
    if (interruption::Requested()) {
        s.file.Discard();
        return 0;
    }
    const int error = s.file.Commit(exists);
    if (error != 0) s.file.Discard();
    return error;
}

#else  // a build without HDF5 refuses the format before it gets here

struct H5Output::State {};
H5Output::H5Output() = default;
H5Output::~H5Output() = default;
int H5Output::Open(const std::string&, unsigned) { return ENOTSUP; }
void H5Output::Add(std::string, LoadedTrace, std::function<void(int)> done) { done(ENOTSUP); }
int H5Output::Close(bool) { return 0; }

#endif

void AddToH5(const TraceInput& input, std::size_t index, const std::string& group, const std::string& target,
             const TraceChecks& checks, bool verbose, H5Output& output, BatchReport& report) {
    try {
        const std::string path = AbsolutePath(input.given);
        const files::Folder* folder = input.folder ? &input.folder->Acquire() : nullptr;
        if (folder != nullptr && !folder->IsOpen()) {
            report.Finish(index, BatchReport::Outcome::Failed, {},
                          ErrorLine(input.given, FolderProblem(input.folder->failedPath(), folder->error())));
            return;
        }
        LoadedTrace trace = LoadTrace({.path = path, .folder = folder, .checks = checks});
        if (!trace.ok()) {
            report.Finish(index, BatchReport::Outcome::Failed, {}, FailureLine(input.given, trace.failure));
            return;
        }
        if (interruption::Requested()) {
            report.Finish(index, BatchReport::Outcome::Cancelled, {}, {});
            return;
        }
        const bool early = trace.endsEarly();
        std::string warning = early ? EndsEarlyLine(input.given, trace.sampleCount, trace.info.lWaveLength) : "";
        std::string shown = verbose ? ShellEscaped(input.given) + " -> " + ShellEscaped(target) + ":/" +
                                          ShellEscaped(group) + "\n"
                                    : std::string();
        output.Add(group, std::move(trace), [&report, index, early, given = input.given, warning = std::move(warning),
                                             shown = std::move(shown)](int error) mutable {
            if (error == 0) {
                report.Finish(index, early ? BatchReport::Outcome::Short : BatchReport::Outcome::Converted,
                              std::move(shown), std::move(warning));
            } else {
                report.Finish(index, BatchReport::Outcome::Failed, {},
                              FailureLine(given, {Failure::NotWritten, error}));
            }
        });
    } catch (const std::exception& e) {
        report.Finish(index, BatchReport::Outcome::Failed, {}, ErrorLine(input.given, e.what()));
    }
}
