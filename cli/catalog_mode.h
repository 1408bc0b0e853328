// --catalog: the catalog page of a batch's traces (catalog_page.h) in place
// of their .ASC files. Each trace is read as a conversion reads it, on the
// batch's threads; the page is written once all are done, whole or not at
// all.
#pragma once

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
#include "trace_inputs.h"

class CatalogBuilder {
public:
    // pagePath: the page to be written, as given.
    CatalogBuilder(std::size_t count, const std::string& pagePath);

    // Reads input `index` (any thread) and tells the report how it went,
    // with the line a conversion prints; keeps its row or its failure.
    void Read(const TraceInput& input, std::size_t index, const TraceChecks& checks, BatchReport& report);

    // Writes the page to pagePath (as given to the constructor), rows and failures in input order,
    // through a file that takes the page's name only when complete; none
    // when cancelled() is true just before. Returns the error line, or
    // empty once the page is in place.
    std::string Write(const std::string& pagePath, const std::function<bool()>& cancelled);

    std::size_t rows() const;

private:
    // A row is kept as its element of the page, made on the batch's thread
    // into that thread's block of rowBlocks_; a failure as its line.
    struct Entry {
        std::optional<std::string_view> row;
        std::optional<CatalogFailure> failure;
    };
    // Room for text of size bytes in the calling thread's block, a new
    // block when its own is full: rows are not allocated one by one, as
    // they wait for each other in the one allocator of the batch's threads.
    char* RowSpace(std::size_t size);

    std::vector<Entry> entries_;  // by input; each written by one thread only
    std::string pageFolder_;      // the links are relative to it
    // The header columns: those of CatalogRowOf, the same for every row.
    std::once_flag columnsFound_;
    std::vector<std::string> columns_;
    std::mutex blocksMutex_;
    std::vector<std::unique_ptr<char[]>> rowBlocks_;  // under blocksMutex_
    const std::uint64_t id_;  // which builder a thread's block belongs to
};
