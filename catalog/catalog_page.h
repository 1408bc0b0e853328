// One self-contained HTML page for a set of traces: a row per trace with its
// links, header values, sample count and a thumbnail, the larger view of a
// trace on a click, sorting, a filter, and the traces that failed at the top.
// It works from a file: URL with no network: its style and script are
// inline, and each trace's samples are in it as a min/max envelope, from
// which the page's own script draws both views.
//
// Plain functions of their arguments; nothing throws (a failed allocation
// makes CatalogPage return false).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion_job.h"

// Columns of an envelope: at most this many, however long the trace.
inline constexpr std::size_t kEnvelopeColumns = 1000;

// The lowest and highest sample of each column. Column c of n samples in
// C columns (C = min(n, maxColumns)) holds samples c*n/C up to (c+1)*n/C,
// so every sample lies in one column and a spike of one sample stays.
struct Envelope {
    std::vector<std::uint16_t> low;
    std::vector<std::uint16_t> high;
};
Envelope MakeEnvelope(std::span<const std::uint16_t> samples, std::size_t maxColumns = kEnvelopeColumns);

// One trace of the page. Paths are the system's raw bytes.
struct CatalogRow {
    std::string path;       // as shown in its row
    std::string traceFile;  // what the .DAT link leads to: an absolute path
    std::string asciiFile;  // what the .ASC link leads to; empty: no .ASC, no link
    // The header values in the order of their columns: name, value as text.
    // The page reads "sample_width" and the sample count's column for the
    // envelope, "sample_rate" and "timebase" (seconds) for the larger view,
    // and the filter looks in "model_name" and "channel" beside the path.
    std::vector<std::pair<std::string, std::string>> header;
    int sampleWidth = 1;  // bytes per sample, 1 or 2
    std::size_t sampleCount = 0;
    bool endsEarly = false;  // the file ends before the last sample its header gives
    // Its samples as the page holds them: a row of a large archive keeps
    // only these, not every sample.
    Envelope envelope;
};

// The row of a trace that loaded: its header values under the one set of
// names (trace_fields.h; the sample count has its own column), its sample
// width and count and its envelope. path and the links are the caller's.
// False only when memory ran out.
bool CatalogRowOf(const LoadedTrace& trace, CatalogRow& row);

// A trace that could not be read, listed at the top of the page.
struct CatalogFailure {
    std::string path;   // as given
    std::string error;  // its error line
};

// The envelope as the page holds it: low and high of each column in turn,
// each in 8 * sampleWidth bits, high bit first, as one run of bits cut into
// groups of 13 (the last filled up with 0 bits), each group two characters
// d1 d2 for 91 * d1 + d2, the digits 0 to 90 being the printable ASCII
// characters from "!" to "~" without " & and '.
std::string EncodeEnvelope(const Envelope& envelope, int sampleWidth);

// The text for HTML content and quoted attribute values: & < > " ' as
// character references.
std::string EscapeHtml(std::string_view text);

// Raw bytes of a path for a URL: every byte but the unreserved characters
// (letters, digits, - . _ ~) and "/" as %XX.
std::string PercentEncode(std::string_view path);

// The href of a link from a page in pageFolder to file, both absolute paths
// without "." or ".." parts (a URL takes those away by its text): relative
// to pageFolder when file lies below it, else an absolute file: URL; on
// Windows "\" becomes "/". Raw bytes are percent-encoded.
std::string LinkHref(std::string_view pageFolder, std::string_view file);

// The whole page, links made relative to pageFolder. False only when memory
// ran out. It is the CatalogPageHead, the CatalogRowText of each row under
// the CatalogColumns of the rows, and the CatalogPageTail.
bool CatalogPage(std::string_view pageFolder, std::span<const CatalogRow> rows,
                 std::span<const CatalogFailure> failures, std::string& page);

// The page in parts, for a caller that makes the rows on several threads:
// the header columns of rows (the names in the order they first come), the
// <tr> element of one row under those columns. False only when memory ran
// out.
std::vector<std::string> CatalogColumns(std::span<const CatalogRow> rows);
bool CatalogRowText(std::string_view pageFolder, const CatalogRow& row, std::span<const std::string> columns,
                    std::string& text);
// The page around its rows' elements, for a caller that writes the rows
// as they are made: all before the first (the header columns) and all
// after the last (the count of rows, the failures, which the page shows
// first, and the script). False only when memory ran out.
bool CatalogPageHead(std::span<const std::string> columns, std::string& head);
bool CatalogPageTail(std::size_t rowCount, std::span<const CatalogFailure> failures, std::string& tail);
