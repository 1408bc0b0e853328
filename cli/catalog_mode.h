// --catalog: the catalog page of a batch's traces (catalog_page.h) in place
// of their .ASC files. Each trace is read as a conversion reads it, on the
// batch's threads; the rows go into the page's file as they are ready, in
// input order, and the file takes the page's name once all are done:
// whole or not at all.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_report.h"
#include "catalog_page.h"
#include "conversion_job.h"
#include "file_system.h"
#include "trace_inputs.h"

class CatalogBuilder {
public:
    // pagePath: the page to be written, as given.
    CatalogBuilder(std::size_t count, const std::string& pagePath);

    // Makes the file the page is written into, unnamed until Write puts it
    // in place, so that the rows go into it as they are ready; before the
    // batch. Without it the rows are kept, and Write writes them all.
    void Begin();

    // Reads input `index` (any thread) and tells the report how it went,
    // with the line a conversion prints; keeps its row or its failure, and
    // writes the rows that are ready in input order.
    void Read(const TraceInput& input, std::size_t index, const TraceChecks& checks, BatchReport& report);

    // Writes the rest of the page, rows and failures in input order, and
    // puts it in place of pagePath (as given to the constructor); not
    // when cancelled() is true just before. Returns the error line, or
    // empty once the page is in place.
    std::string Write(const std::function<bool()>& cancelled);

    // Removes the page's file if it is not in place (a named temporary where
    // the file system makes no unnamed one), for a run about to end by its
    // signal, which runs no destructor.
    void Discard() {
        const std::lock_guard lock(writeMutex_);
        file_.Discard();
    }

    std::size_t rows() const;

private:
    // A row is kept as its element of the page, made on the batch's thread
    // into that thread's block of rowBlocks_; a failure as its line.
    struct Entry {
        std::optional<std::string_view> row;
        std::optional<CatalogFailure> failure;
        std::atomic<bool> done{false};  // row or failure made (or neither: a note)
    };
    // Room for text of size bytes in the calling thread's block, a new
    // block when its own is full: rows are not allocated one by one.
    char* RowSpace(std::size_t size);
    // Marks entry index done and, unless another thread is writing, writes
    // the rows done in input order from the first not yet written.
    void Done(std::size_t index);
    // Under writeMutex_: the head once the columns are known, then the
    // rows done in input order.
    void WriteReady();
    // Under writeMutex_: part into buffer_, written to file_ when full.
    void Put(std::string_view part);
    int Flush();

    std::vector<Entry> entries_;  // by input; each made by one thread only
    std::string pagePath_;
    std::string pageFolder_;      // the links are relative to it
    // The header columns: those of CatalogRowOf, the same for every row.
    std::once_flag columnsFound_;
    std::vector<std::string> columns_;
    std::atomic<bool> columnsKnown_{false};
    std::mutex blocksMutex_;
    std::vector<std::unique_ptr<char[]>> rowBlocks_;  // under blocksMutex_
    const std::uint64_t id_;  // which builder a thread's block belongs to

    // The page's file, its folder and name; what went wrong making or
    // writing it (the first error), under writeMutex_ once Begin is done.
    std::mutex writeMutex_;
    files::Folder folder_;
    std::string name_;
    bool exists_ = false;  // an old page is there, to be replaced
    files::OutputFile file_;
    bool started_ = false;  // Begin made file_
    int error_ = 0;
    bool headWritten_ = false;
    std::atomic<std::size_t> written_{0};  // entries up to here are in file_
    std::string buffer_;
};
