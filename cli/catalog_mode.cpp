#include "catalog_mode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <new>

#include "diagnostics.h"
#include "file_system.h"
#include "path_rules.h"

namespace {

// The error line as the page shows it: without its newline.
std::string Shown(std::string line) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

// Rows go into blocks of this size (a longer row into one of its own).
constexpr std::size_t kRowBlockBytes = std::size_t{1} << 20;
// The page goes out in writes of about this size: a few large ones, not
// one for each row, nor the whole page copied into one more buffer first.
constexpr std::size_t kPageWriteBytes = std::size_t{256} << 10;

std::atomic<std::uint64_t> buildersMade{0};

// What a batch's thread keeps from one row to the next, so that a row
// allocates nothing once the first is made.
struct RowScratch {
    CatalogRow row;
    std::string text;
    // The free part of the block this thread's rows go in, and the builder
    // it belongs to.
    std::uint64_t builder = 0;
    char* free = nullptr;
    std::size_t left = 0;
    // The folder the last trace lay in, as its path gave it, and resolved:
    // realpath walks every part of a path, once for a folder's traces.
    std::string folder;
    std::string resolvedFolder;
};
thread_local RowScratch scratch;

// name, an entry of folder that is no link, as files::ResolvedPath gives
// it: the folder resolved (once while the traces come from it), then name.
void ResolvedIn(std::string_view folder, std::string_view name, std::string& resolved) {
    if (scratch.folder != folder) {
        scratch.resolvedFolder = files::ResolvedPath(folder);
        scratch.folder = folder;
    }
    resolved.assign(scratch.resolvedFolder);
    if (resolved.empty() || !IsFolderSeparator(resolved.back())) resolved += '/';
    resolved.append(name);
}

// What name is in the trace's folder (its handle, when it was found by a
// scan; else unknown, as Missing), links not followed.
files::EntryKind KindIn(const files::Folder* folder, std::string_view name) {
    files::FileStatus status;
    if (folder == nullptr || name == "." || name == ".." || files::StatAt(*folder, name, false, &status) != 0)
        return files::EntryKind::Missing;
    return status.kind;
}

// The .ASC beside a trace of folder (as its path gives it; handle when
// found by a scan) when one is there, resolved as the link to it: ascii
// (OutputPathOf the trace), or empty for none.
void AsciiBeside(const std::string& ascii, const files::Folder* handle, std::string_view folder,
                 std::string& resolved) {
    resolved.clear();
    if (ascii.empty()) return;
    const std::size_t nameAt = FileNameStart(ascii);
    const std::string_view name = std::string_view(ascii).substr(nameAt);
    if (handle != nullptr && std::string_view(ascii).substr(0, nameAt) == folder) {
        const files::EntryKind kind = KindIn(handle, name);
        if (kind == files::EntryKind::Regular) ResolvedIn(folder, name, resolved);
        if (kind != files::EntryKind::Link) return;
    }
    files::FileStatus status;
    if (files::StatPath(ascii, &status) == 0 && status.kind == files::EntryKind::Regular)
        resolved = files::ResolvedPath(ascii);
}

}  // namespace

// The page's folder as its links are made from: the one it lies in, links
// resolved, as the links' targets are.
CatalogBuilder::CatalogBuilder(std::size_t count, const std::string& pagePath)
    : entries_(count), pagePath_(pagePath), id_(++buildersMade) {
    const std::string absolute = TidyPath(AbsolutePath(pagePath));
    pageFolder_ = files::ResolvedPath(absolute.substr(0, FileNameStart(absolute)));
}

char* CatalogBuilder::RowSpace(std::size_t size) try {
    if (scratch.builder != id_ || scratch.left < size) {
        const std::size_t blockSize = std::max(size, kRowBlockBytes);
        std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(blockSize);
        char* const start = block.get();
        {
            const std::lock_guard lock(blocksMutex_);
            rowBlocks_.push_back(std::move(block));
        }
        scratch.builder = id_;
        scratch.free = start;
        scratch.left = blockSize;
    }
    char* const at = scratch.free;
    scratch.free += size;
    scratch.left -= size;
    return at;
} catch (const std::bad_alloc&) {
    return nullptr;
}

void CatalogBuilder::Read(const TraceInput& input, std::size_t index, const TraceChecks& checks,
                          BatchReport& report) {
    struct FolderUse {
        const TraceInput& input;
        ~FolderUse() { ReleaseFolders(input); }
    } use{input};
    struct Finished {
        CatalogBuilder& builder;
        std::size_t index;
        ~Finished() { builder.Done(index); }
    } finished{*this, index};
    Entry& entry = entries_[index];
    const auto fail = [&](std::string line) {
        entry.failure = CatalogFailure{input.given, Shown(line)};
        report.Finish(index, BatchReport::Outcome::Failed, {}, std::move(line));
    };
    if (input.kind == TraceInput::Kind::Warning) {
        report.Finish(index, BatchReport::Outcome::Noted, {}, ErrorLine(input.given, input.note));
        return;
    }
    if (input.kind == TraceInput::Kind::Failed) return fail(ErrorLine(input.given, input.note, input.systemError));
    thread_local ConversionWorkspace workspace;
    const std::string path = AbsolutePath(input.given);
    ConversionRequest request{.path = path, .output = {.path = input.outputPath}, .checks = checks,
                              .workspace = &workspace};
    // A trace found by a scan is read through its folder's handle.
    request.folder = input.folder ? &input.folder->Acquire() : nullptr;
    if (request.folder != nullptr && !request.folder->IsOpen()) {
        return fail(ErrorLine(input.given, FolderProblem(input.folder->failedPath(), request.folder->error())));
    }
    const LoadedTrace trace = LoadTrace(request);
    if (!trace.ok()) return fail(FailureLine(input.given, trace.failure));
    CatalogRow& row = scratch.row;
    if (!CatalogRowOf(trace, row)) return fail(ErrorLine(input.given, SystemReason(ENOMEM)));
    row.path.assign(input.given, input.foundBelow);
    const std::size_t nameAt = FileNameStart(path);
    const std::string_view folder = std::string_view(path).substr(0, nameAt);
    const std::string_view name = std::string_view(path).substr(nameAt);
    if (KindIn(request.folder, name) == files::EntryKind::Regular) {
        ResolvedIn(folder, name, row.traceFile);
    } else {
        row.traceFile = files::ResolvedPath(path);
    }
    AsciiBeside(OutputPathOf(input), request.folder, folder, row.asciiFile);
    std::call_once(columnsFound_, [&] {
        columns_ = CatalogColumns(std::span(&row, 1));
        columnsKnown_.store(true, std::memory_order_release);
    });
    std::string& text = scratch.text;
    char* const kept = CatalogRowText(pageFolder_, row, columns_, text) ? RowSpace(text.size()) : nullptr;
    if (kept == nullptr) return fail(ErrorLine(input.given, SystemReason(ENOMEM)));
    std::copy(text.begin(), text.end(), kept);
    entry.row = std::string_view(kept, text.size());
    std::string warning = trace.endsEarly() ? EndsEarlyLine(input.given, trace.sampleCount, trace.info.lWaveLength)
                                            : std::string();
    report.Finish(index, trace.endsEarly() ? BatchReport::Outcome::Short : BatchReport::Outcome::Described, {},
                  std::move(warning));
}

std::size_t CatalogBuilder::rows() const {
    std::size_t count = 0;
    for (const Entry& entry : entries_) count += entry.row ? 1 : 0;
    return count;
}

void CatalogBuilder::Begin() {
    started_ = true;
    const std::string absolute = TidyPath(AbsolutePath(pagePath_));
    const std::size_t nameAt = FileNameStart(absolute);
    name_ = absolute.substr(nameAt);
    if (name_.empty() || name_ == "." || name_ == "..") {
        error_ = EISDIR;
        return;
    }
    folder_ = files::OpenFolder(absolute.substr(0, nameAt));
    error_ = folder_.IsOpen() ? files::CheckReplaceable(folder_, name_, &exists_) : folder_.error();
    if (error_ == 0) error_ = file_.Create(folder_, name_, 0666);
    try {
        buffer_.reserve(kPageWriteBytes);
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
    }
}

void CatalogBuilder::Done(std::size_t index) {
    entries_[index].done.store(true, std::memory_order_release);
    if (!started_) return;
    for (;;) {
        // The thread that is writing takes this row too, or the next that
        // comes when it has let go.
        std::unique_lock lock(writeMutex_, std::try_to_lock);
        if (!lock.owns_lock()) return;
        WriteReady();
        const bool failed = error_ != 0;  // nothing more is written
        lock.unlock();
        if (failed) return;
        const std::size_t next = written_.load(std::memory_order_acquire);
        if (next >= entries_.size() || !entries_[next].done.load(std::memory_order_acquire) ||
            !columnsKnown_.load(std::memory_order_acquire))
            return;
    }
}

void CatalogBuilder::WriteReady() {
    if (error_ != 0) return;
    if (!headWritten_) {
        if (!columnsKnown_.load(std::memory_order_acquire)) return;
        std::string head;
        if (!CatalogPageHead(columns_, head)) {
            error_ = ENOMEM;
            return;
        }
        Put(head);
        headWritten_ = true;
    }
    std::size_t next = written_.load(std::memory_order_relaxed);
    for (; error_ == 0 && next < entries_.size() && entries_[next].done.load(std::memory_order_acquire); ++next) {
        if (entries_[next].row) Put(*entries_[next].row);
        written_.store(next + 1, std::memory_order_release);
    }
}

void CatalogBuilder::Put(std::string_view part) {
    if (error_ == 0 && buffer_.size() + part.size() > kPageWriteBytes) error_ = Flush();
    if (error_ != 0) return;
    if (part.size() > kPageWriteBytes) {
        error_ = file_.Write(part.data(), part.size());
    } else {
        buffer_.append(part);
    }
}

int CatalogBuilder::Flush() {
    const int error = buffer_.empty() ? 0 : file_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return error;
}

std::string CatalogBuilder::Write(const std::function<bool()>& cancelled) {
    if (!started_) Begin();
    const std::lock_guard lock(writeMutex_);
    const auto failed = [&](int error) { return ErrorLine(pagePath_, "the page cannot be written", error); };
    std::string tail;
    try {
        std::vector<CatalogFailure> failures;
        for (Entry& entry : entries_) {
            if (entry.failure) failures.push_back(std::move(*entry.failure));
        }
        if (!CatalogPageTail(rows(), failures, tail)) return failed(ENOMEM);
    } catch (const std::bad_alloc&) {
        return failed(ENOMEM);
    }
    // Every trace is done: the head, without columns when there is no row,
    // and the rows not yet written, then the tail. An unnamed file that
    // cannot be linked here (EXDEV): all once more into a named one.
    for (;;) {
        columnsKnown_.store(true, std::memory_order_release);
        WriteReady();
        Put(tail);
        if (error_ == 0) error_ = Flush();
        if (error_ != 0) return failed(error_);
        if (cancelled && cancelled()) return {};
        const bool unnamed = file_.unnamed();
        const int error = file_.Commit(exists_);
        if (error != EXDEV || !unnamed) return error == 0 ? std::string() : failed(error);
        if (const int again = file_.Create(folder_, name_, 0666, false); again != 0) return failed(again);
        headWritten_ = false;
        written_.store(0, std::memory_order_relaxed);
    }
}
