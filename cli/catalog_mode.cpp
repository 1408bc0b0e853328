#include "catalog_mode.h"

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

}  // namespace

// The page's folder as its links are made from: the one it lies in, links
// resolved, as the links' targets are.
CatalogBuilder::CatalogBuilder(std::size_t count, const std::string& pagePath)
    : entries_(count) {
    const std::string absolute = TidyPath(AbsolutePath(pagePath));
    pageFolder_ = files::ResolvedPath(absolute.substr(0, FileNameStart(absolute)));
}

void CatalogBuilder::Read(const TraceInput& input, std::size_t index, const TraceChecks& checks,
                          BatchReport& report) {
    struct FolderUse {
        const TraceInput& input;
        ~FolderUse() { ReleaseFolders(input); }
    } use{input};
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
    CatalogRow row;
    if (!CatalogRowOf(trace, row)) return fail(ErrorLine(input.given, SystemReason(ENOMEM)));
    row.path = input.given.substr(input.foundBelow);
    row.traceFile = files::ResolvedPath(path);
    // The .ASC beside the trace, when one is there.
    const std::string ascii = OutputPathOf(input);
    files::FileStatus status;
    if (!ascii.empty() && files::StatPath(ascii, &status) == 0 && status.kind == files::EntryKind::Regular) {
        row.asciiFile = files::ResolvedPath(ascii);
    }
    std::call_once(columnsFound_, [&] { columns_ = CatalogColumns(std::span(&row, 1)); });
    std::string text;
    if (!CatalogRowText(pageFolder_, row, columns_, text)) return fail(ErrorLine(input.given, SystemReason(ENOMEM)));
    entry.row = std::move(text);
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

std::string CatalogBuilder::Write(const std::string& pagePath, const std::function<bool()>& cancelled) {
    const std::string absolute = TidyPath(AbsolutePath(pagePath));
    const std::size_t nameAt = FileNameStart(absolute);
    const std::string folderPath = absolute.substr(0, nameAt);
    const std::string name = absolute.substr(nameAt);
    const auto failed = [&](int error) { return ErrorLine(pagePath, "the page cannot be written", error); };
    if (name.empty() || name == "." || name == "..") return failed(EISDIR);
    std::string page;
    try {
        std::vector<std::string> rows;
        std::vector<CatalogFailure> failures;
        for (Entry& entry : entries_) {
            if (entry.row) rows.push_back(std::move(*entry.row));
            if (entry.failure) failures.push_back(std::move(*entry.failure));
        }
        if (!CatalogPageOfRows(columns_, rows, failures, page)) return failed(ENOMEM);
    } catch (const std::bad_alloc&) {
        return failed(ENOMEM);
    }
    const files::Folder folder = files::OpenFolder(folderPath);
    if (!folder.IsOpen()) return failed(folder.error());
    bool exists = false;
    if (const int error = files::CheckReplaceable(folder, name, &exists); error != 0) return failed(error);
    // An unnamed file that cannot be linked here (EXDEV): once more, named.
    for (const bool unnamed : {true, false}) {
        files::OutputFile file;  // discarded unless put in place
        if (const int error = file.Create(folder, name, 0666, unnamed); error != 0) return failed(error);
        if (const int error = file.Write(page.data(), page.size()); error != 0) return failed(error);
        if (cancelled && cancelled()) return {};
        const int error = file.Commit(exists);
        if (error == EXDEV && unnamed) continue;
        return error == 0 ? std::string() : failed(error);
    }
    return {};
}
