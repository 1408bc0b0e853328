// Catalog rows of traces read with the library's LoadTrace, for the catalog
// tests (CatalogRowOf, with links).
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalog_page.h"
#include "conversion_job.h"
#include "messages.h"

namespace fixture {

// The row of a loaded trace; path as shown, the links to the trace file and
// to its .ASC when one is there.
inline CatalogRow RowOf(const LoadedTrace& trace, std::string_view path) {
    CatalogRow row;
    row.path = path;
    row.traceFile = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
    const auto ascii = std::filesystem::absolute(std::filesystem::path(trace.outputPath)).lexically_normal();
    if (std::filesystem::exists(ascii)) row.asciiFile = ascii.string();
    if (!CatalogRowOf(trace, row)) std::abort();  // out of memory
    return row;
}

// The error line of a trace that failed: caption, text and the system's reason.
inline std::string ErrorLineOf(const ConversionFailure& failure) {
    const Message message = DetailedMessageOf(failure.failure);
    std::string line = message.caption.empty() ? std::string() : std::string(message.caption) + ": ";
    line += message.text;
    if (failure.systemError != 0) line += std::string(" (") + std::strerror(failure.systemError) + ")";
    return line;
}

}  // namespace fixture
