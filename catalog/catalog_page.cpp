/*
 * Turns loaded traces into an HTML page. CatalogRowOf reduces one trace to its header texts and a
 * min/max envelope, CatalogColumns merges the header names of all rows, and CatalogRowText writes
 * a row's cells under those names. CatalogPageHead and CatalogPageTail supply what stands around
 * the rows, and CatalogPage joins the three parts in memory. Head and rows must be given the same
 * column list in the same order, because cells belong to headings by position alone. Nothing is
 * shared between calls but constants, so rows can be made in parallel into separate strings.
 */
#include "catalog_page.h"

#include <algorithm>
#include <charconv>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "path_rules.h"
#include "trace_fields.h"
#include "utf8.h"

namespace {

// The page's style and script. The script draws each thumbnail and the
// larger view from the rows' envelopes (data-envelope, read at the row's
// sample_width and sample_count), sorts by a heading and filters on the
// path, model_name and channel cells. A cell's value is the text of its
// first node: the path's link, the count before its "short".
constexpr std::string_view kStyle = R"css(
body{font:13px sans-serif;margin:1em;color:#222;display:flex;flex-direction:column;align-items:flex-start}
body>h1,#failures{order:-1}
table{border-collapse:collapse}
th,td{border:1px solid #ccc;padding:2px 6px;white-space:nowrap}
#traces th{cursor:pointer;background:#eee;position:sticky;top:0}
#traces th.thumb{cursor:default}
th[aria-sort=ascending]::after{content:" \25B2"}
th[aria-sort=descending]::after{content:" \25BC"}
td.number{text-align:right}
.short{color:#b00;font-weight:bold}
#failures{color:#b00}
svg.thumb{display:block;width:200px;height:40px;cursor:pointer;background:#fafafa}
svg polygon{fill:#1565c0;stroke:#1565c0;stroke-width:1px;vector-effect:non-scaling-stroke;stroke-linejoin:round}
dialog{max-width:95vw}
#view-body{display:flex;gap:1em;align-items:flex-start}
#view-plot{width:900px;height:420px;flex:none}
#view-plot line{stroke:#ddd;vector-effect:non-scaling-stroke}
#view-plot line.axis{stroke:#444}
#view-plot text{font:11px sans-serif;fill:#444}
)css";

// The script finds its elements by the ids, classes and heading texts that CatalogPageHead,
// AppendRow and CatalogPageTail write, so a change there needs the same change here. Its
// envelope() has to stay the inverse of AppendEnvelope: the same digit order, 13 bits to a group,
// low before high. The last statement removes the style that hides the table, so with scripts on
// the table appears once the thumbnails are drawn. The text goes into the page unescaped and must
// not hold a closing script tag.
constexpr std::string_view kScript = R"js(
"use strict";
const svgNS = "http://www.w3.org/2000/svg";
const table = document.getElementById("traces"), body = table.tBodies[0];
const heads = Array.from(table.tHead.rows[0].cells);
const filter = document.getElementById("filter"), shown = document.getElementById("shown");
const view = document.getElementById("view");
const numberText = /^(?:[-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?|-?INF|NAN)$/i;
function number(text) {
  return /^-?INF$/i.test(text) ? (text[0] === "-" ? -Infinity : Infinity) : Number(text);
}
const columnOf = new Map(heads.map((h, i) => [h.textContent, i]));
const thumbs = heads.findIndex(h => h.classList.contains("thumb"));
function key(cell) { return cell.firstChild?.textContent ?? ""; }
function field(row, name) { return columnOf.has(name) ? key(row.cells[columnOf.get(name)]) : ""; }
function element(name, attributes, parent) {
  const e = document.createElementNS(svgNS, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (parent) parent.appendChild(e);
  return e;
}
// The envelope's digits: the 91 characters from "!" to "~" but " & and ',
// which stand in a quoted attribute value as they are.
const digitOf = new Uint8Array(128);
for (let c = 33, d = 0; c < 127; c++) if (c !== 34 && c !== 38 && c !== 39) digitOf[c] = d++;
// low and high of each column, in turn, in sample_width bytes each, high bit
// first: one run of bits, each 13 of them two digits (91 * first + second),
// the last 13 filled up with 0 bits.
function envelope(row) {
  const text = row.dataset.envelope, width = field(row, "sample_width") === "2" ? 2 : 1, bits = 8 * width;
  const mask = (1 << bits) - 1, low = [], high = [];
  let buffer = 0, held = 0, n = 0;
  for (let i = 0; i + 1 < text.length; i += 2) {
    buffer = (buffer << 13) | (digitOf[text.charCodeAt(i)] * 91 + digitOf[text.charCodeAt(i + 1)]);
    for (held += 13; held >= bits; held -= bits) (n++ % 2 ? high : low).push((buffer >>> (held - bits)) & mask);
    buffer &= (1 << held) - 1;
  }
  if (low.length > high.length) low.pop();  // a level of the fill's 0 bits: no column
  return {low, high, count: Number(field(row, "sample_count")), levels: width === 2 ? 65535 : 255};
}
// The columns merged into at most n, each keeping its lowest and highest.
function merged(env, n) {
  const columns = env.low.length;
  if (columns <= n) return env;
  const low = [], high = [];
  for (let b = 0; b < n; b++) {
    let l = Infinity, h = -Infinity;
    for (let c = Math.floor(b * columns / n), to = Math.floor((b + 1) * columns / n); c < to; c++) {
      l = Math.min(l, env.low[c]); h = Math.max(h, env.high[c]);
    }
    low.push(l); high.push(h);
  }
  return {low, high, count: env.count, levels: env.levels};
}
// The envelope as one polygon: highs left to right, lows back; x(c) is the
// place of column c, y(level) that of a level.
function shape(env, x, y, parent) {
  const points = [];
  env.high.forEach((v, c) => points.push(x(c) + "," + y(v)));
  for (let c = env.low.length - 1; c >= 0; c--) points.push(x(c) + "," + y(env.low[c]));
  element("polygon", {points: points.join(" ")}, parent);
}
function thumbnail(row) {
  const env = merged(envelope(row), 200), columns = env.low.length;
  const svg = element("svg", {class: "thumb", viewBox: "0 0 " + Math.max(columns, 1) + " " + env.levels,
                              preserveAspectRatio: "none", role: "img"});
  if (columns) shape(env, c => c + 0.5, v => env.levels - v, svg);
  svg.addEventListener("click", () => open(row));
  row.cells[thumbs].appendChild(svg);
}
// A time for the axis: three digits, no trailing zeros.
function label(t) { return String(Number(t.toPrecision(3))); }
function niceStep(span) {
  const unit = Math.pow(10, Math.floor(Math.log10(span)));
  return unit * (span / unit < 2 ? 0.2 : span / unit < 5 ? 0.5 : 1);
}
function header(row) {
  return heads.filter(h => !h.classList.contains("thumb")).map(h => [h.textContent, key(row.cells[h.cellIndex])]);
}
// The larger view: time in seconds (sample index for an external clock),
// a grid line every timebase from the first sample; levels with a grid line
// every 30 levels for byte samples, plain ticks for word samples.
function open(row) {
  const env = envelope(row), fields = new Map(header(row));
  const dt = number(fields.get("sample_rate") ?? ""), timebase = number(fields.get("timebase") ?? "");
  const timed = dt > 0 && isFinite(dt), n = env.count, columns = env.low.length;
  const last = Math.max(n - 1, 1) * (timed ? dt : 1);
  const W = 900, H = 420, left = 60, right = 15, top = 10, bottom = 35, w = W - left - right, h = H - top - bottom;
  const px = t => left + t / last * w, py = v => top + h - v / env.levels * h;
  const plot = document.getElementById("view-plot");
  plot.replaceChildren();
  const text = (x, y, anchor, s) => { element("text", {x, y, "text-anchor": anchor}, plot).textContent = s; };
  const vertical = (t, label) => {
    element("line", {x1: px(t), x2: px(t), y1: top, y2: top + h}, plot);
    text(px(t), top + h + 14, "middle", label);
  };
  // Without a usable timebase, round steps (whole samples for the index).
  const divisions = timed && timebase > 0 && isFinite(timebase) && last / timebase <= 1000;
  const step = divisions ? timebase : timed ? niceStep(last) : Math.max(1, niceStep(last));
  for (let k = 0; k * step <= last * (1 + 1e-9); k++) vertical(k * step, timed ? label(k * step) : String(k * step));
  if (env.levels === 255) {
    for (let v = 0; v <= 255; v += 30) {
      element("line", {x1: left, x2: left + w, y1: py(v), y2: py(v)}, plot);
      text(left - 4, py(v) + 4, "end", String(v));
    }
  } else {
    for (let v = 0; v <= 65535; v += 10000) {
      element("line", {class: "axis", x1: left - 5, x2: left, y1: py(v), y2: py(v)}, plot);
      text(left - 7, py(v) + 4, "end", String(v));
    }
  }
  element("line", {class: "axis", x1: left, x2: left, y1: top, y2: top + h}, plot);
  element("line", {class: "axis", x1: left, x2: left + w, y1: top + h, y2: top + h}, plot);
  text(left + w / 2, H - 4, "middle", timed ? "time (s)" : "sample index");
  element("text", {x: 0, y: 0, "text-anchor": "middle", transform: "translate(12 " + (top + h / 2) + ") rotate(-90)"},
          plot).textContent = "level";
  // Column c holds samples from floor(c*n/C) to floor((c+1)*n/C) - 1: drawn at their middle.
  const at = c => (Math.floor(c * n / columns) + Math.floor((c + 1) * n / columns) - 1) / 2;
  if (columns) shape(env, c => px(at(c) * (timed ? dt : 1)), py, plot);
  const list = document.getElementById("view-header");
  list.replaceChildren();
  for (const [name, value] of fields) {
    const tr = list.insertRow(), th = document.createElement("th");
    th.textContent = name; tr.appendChild(th); tr.insertCell().textContent = value;
  }
  document.getElementById("view-title").textContent = fields.get("path");
  view.showModal();
}
function count() {
  const visible = Array.from(body.rows).filter(r => !r.hidden).length;
  shown.textContent = visible + " of " + body.rows.length + " shown";
}
heads.forEach((h, i) => {
  if (h.classList.contains("thumb")) return;
  const keys = Array.from(body.rows, r => key(r.cells[i]));
  const numeric = keys.length > 0 && keys.every(k => numberText.test(k));
  if (numeric) for (const r of body.rows) r.cells[i].classList.add("number");
  h.addEventListener("click", () => {
    const rows = Array.from(body.rows), up = h.getAttribute("aria-sort") !== "ascending";
    const values = rows.map(r => numeric ? number(key(r.cells[i])) : key(r.cells[i]));
    const compare = (a, b) => numeric
      ? (isNaN(a) ? (isNaN(b) ? 0 : 1) : isNaN(b) ? -1 : a - b)
      : (a < b ? -1 : a > b ? 1 : 0);
    const order = rows.map((r, j) => j).sort((a, b) => (up ? 1 : -1) * compare(values[a], values[b]) || a - b);
    heads.forEach(x => x.removeAttribute("aria-sort"));
    h.setAttribute("aria-sort", up ? "ascending" : "descending");
    body.append(...order.map(j => rows[j]));
  });
});
filter.addEventListener("input", () => {
  const query = filter.value.toLowerCase();
  const find = r => ["path", "model_name", "channel"].map(name => field(r, name)).join(" ").toLowerCase();
  for (const r of body.rows) r.hidden = !find(r).includes(query);
  count();
});
document.getElementById("view-close").addEventListener("click", () => view.close());
for (const row of body.rows) thumbnail(row);
count();
document.getElementById("drawing").remove();
)js";


// Whether HTML text can hold c as it is: no control character (a parse
// error, and a CR is read as a line feed) and no noncharacter.
bool Showable(char32_t c) {
    // Tab and line feed are refused too, so a shown value stays on one line.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF)) return false;
    // The last two code points of every plane are noncharacters. The mask drops the plane and the
    // lowest bit: 0x1FFFF & 0xFFFE is 0xFFFE, so U+1FFFF is refused just as U+FFFE is.
    return (c & 0xFFFEu) != 0xFFFEu;
}

// Text shown on the page, escaped: U+FFFD for each byte that starts no
// well-formed UTF-8 sequence and for each character the page cannot hold.
std::string Shown(std::string_view text) { return EscapeHtml(ValidUtf8(text, Showable)); }

// A 64-bit value has at most 20 digits, so 24 characters are enough and the conversion cannot
// fail. to_chars writes no terminator, hence the append up to printed.ptr.
void AppendNumber(std::string& out, std::size_t value) {
    char digits[24];
    const auto printed = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, printed.ptr);
}

// The header names of all rows, in the order they first come.
std::vector<std::string> ColumnNames(std::span<const CatalogRow> rows) {
    // Rows need not carry the same names. Headers (a, b) and (a, c) give a, b, c, and a row that
    // lacks one of them gets an empty cell in AppendRow.
    std::vector<std::string> names;
    for (const CatalogRow& row : rows) {
        for (const auto& field : row.header) {
            if (std::find(names.begin(), names.end(), field.first) == names.end()) names.push_back(field.first);
        }
    }
    return names;
}

// The envelope's 91 digits: printable ASCII but space, " & and ', so that
// it stands in an attribute value as it is; two digits hold 13 bits, where
// base64's three hold 18, and 16-bit levels are not padded to whole digits.
constexpr char kEnvelopeDigits[] =
    "!#$%()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
// The size of the array counts its terminating zero, which is no digit.
constexpr unsigned kDigitCount = sizeof kEnvelopeDigits - 1;
constexpr unsigned kGroupBits = 13;
// Two digits tell 91 * 91 = 8281 values apart, enough for the 8192 values of 13 bits.
static_assert(kDigitCount == 91 && kDigitCount * kDigitCount >= 1u << kGroupBits);

// The exact length of what AppendEnvelope adds, rounded up to whole groups. 1000 columns of byte
// samples are 16000 bits, so 1231 groups and 2462 characters; word samples take 2462 groups and
// 4924 characters.
std::size_t EncodedEnvelopeSize(std::size_t columns, int sampleWidth) {
    const std::size_t bits = columns * 2 * (sampleWidth == 2 ? 16 : 8);
    return 2 * ((bits + kGroupBits - 1) / kGroupBits);
}

// group must be below 8192. The largest, 8191, gives the digits 90 and 1, so neither index leaves
// the table.
void AppendGroup(std::string& out, unsigned group) {
    out += kEnvelopeDigits[group / kDigitCount];
    out += kEnvelopeDigits[group % kDigitCount];
}

// Both levels of a column go through one bit buffer, and a group may straddle two values or two
// columns. low and high must be equally long, as EnvelopeOf makes them. For one byte column with
// low 0x12 and high 0x34 the run is 0x1234: its top 13 bits are 582, digits 6 and 36, and the 3
// bits left, 100, are filled up to 4096, digits 45 and 1.
void AppendEnvelope(std::string& out, const Envelope& envelope, int sampleWidth) {
    const unsigned bits = sampleWidth == 2 ? 16 : 8;
    std::uint32_t buffer = 0;  // the bits not yet written, fewer than 13
    unsigned held = 0;
    const auto put = [&](std::uint16_t value) {
        // At most 12 bits wait here, so with 16 new ones the buffer needs 28 of its 32 bits. The
        // mask keeps a value wider than the sample width from spilling into the bits before it.
        buffer = buffer << bits | (value & ((1u << bits) - 1));
        // A 16-bit value can complete two groups: with 12 bits held it makes 28, which is two
        // groups and 2 bits over.
        for (held += bits; held >= kGroupBits; held -= kGroupBits)
            AppendGroup(out, buffer >> (held - kGroupBits) & ((1u << kGroupBits) - 1));
        // Drops the bits already written. Left in, they would be shifted into the last group
        // below, which is not masked, and push its first digit past the end of the table.
        buffer &= (1u << held) - 1;
    };
    for (std::size_t c = 0; c < envelope.low.size(); ++c) {
        put(envelope.low[c]);
        put(envelope.high[c]);
    }
    // The fill goes below the remaining bits, so the reader still meets them high bit first. When
    // the bits end on a group boundary no group is added, which keeps the length equal to
    // EncodedEnvelopeSize.
    if (held > 0) AppendGroup(out, buffer << (kGroupBits - held));
}

// Appended piece by piece, with no temporary strings: the rows are made
// on a batch's threads, which share one allocator. Lean, as a page holds
// thousands: no attribute for what a cell shows, and no end tag of a cell,
// which the next cell or the row's end closes (valid HTML, as the parser
// adds them).
void AppendRow(std::string& page, std::string_view pageFolder, const CatalogRow& row,
               std::span<const std::string> names) {
    // The envelope's length is known exactly; 2048 is room for the links and cells. A row that
    // needs more still works, at the price of another allocation.
    page.reserve(page.size() + EncodedEnvelopeSize(row.envelope.low.size(), row.sampleWidth) + 2048);
    page.append("<tr data-envelope=\"");
    AppendEnvelope(page, row.envelope, row.sampleWidth);
    // The text of the link is made displayable, but its href is built from the raw bytes of
    // traceFile, so a file name that is not UTF-8 still leads to its file.
    const std::string path = Shown(row.path);
    page.append("\"><td><a href=\"");
    page.append(EscapeHtml(LinkHref(pageFolder, row.traceFile))).append("\">").append(path).append("</a>");
    if (!row.asciiFile.empty())
        page.append(" <a href=\"").append(EscapeHtml(LinkHref(pageFolder, row.asciiFile))).append("\">.ASC</a>");
    page.append("<td>");  // the thumbnail's
    for (const std::string& name : names) {
        // Looked up by name, not by position, since this row's header may lack names that other
        // rows have or hold them in another order. The cell is opened even when nothing is found;
        // without it the later cells would slide under the wrong headings.
        const auto field = std::find_if(row.header.begin(), row.header.end(),
                                        [&](const auto& f) { return f.first == name; });
        page.append("<td>");
        if (field != row.header.end()) page.append(Shown(field->second));
    }
    // The count comes last, matching the sample_count heading that CatalogPageHead puts after the
    // named columns.
    page.append("<td>");
    AppendNumber(page, row.sampleCount);
    // The space in the mark, so that the count is the cell's first text.
    if (row.endsEarly) page.append("<span class=\"short\" title=\"the file ends early\"> short</span>");
    page.append("</tr>\n");
}

// A trace's samples where they lie, each read as its level: bytes, or
// words high byte first.
struct ByteSamples {
    const unsigned char* bytes;
    // Returns 16 bits even for a byte, so that std::min and std::max in PlainExtremes see two
    // arguments of one type.
    std::uint16_t operator[](std::size_t i) const { return bytes[i]; }
};
struct BigEndianWords {
    const unsigned char* bytes;
    // The bytes 0x12 0x34 are read as 0x1234 on any machine, whatever its own byte order, and need
    // not be aligned.
    std::uint16_t operator[](std::size_t i) const {
        return static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    }
};

// The lowest and highest level of samples first to end (a column).
template <typename Samples>
void PlainExtremes(Samples samples, std::size_t first, std::size_t end, std::uint16_t& low, std::uint16_t& high) {
    // Needs first < end, because the first sample is read before the loop. EnvelopeOf keeps to
    // this by never making more columns than there are samples.
    low = samples[first];
    high = low;
    for (std::size_t i = first; i < end; ++i) {
        low = std::min(low, samples[i]);
        high = std::max(high, samples[i]);
    }
}

#if defined(__SSE2__)
// 16 bytes at a time where a column holds as many: the last 16 end at the
// column's end, overlapping those before, which changes neither extreme
// and leaves no loop sample by sample for the rest. SSE2 compares unsigned
// bytes and signed words: a word's level is compared with its top bit
// flipped.
__m128i Load(const unsigned char* bytes) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)); }

// Each 16 bytes of bytes[0, size), size >= 16, as part(16 bytes).
template <typename Part>
void EachSixteen(const unsigned char* bytes, std::size_t size, Part part) {
    // For size 40 the loads begin at 0, 16 and 24, the last one overlapping 8 bytes. For size 32
    // they begin at 0 and 16: the loop stops short of last, so that block is not taken twice. A
    // size under 16 would wrap around here, which is why both callers turn short columns away
    // first.
    const std::size_t last = size - 16;
    for (std::size_t at = 0; at < last; at += 16) part(Load(bytes + at));
    part(Load(bytes + last));
}

// As a plain function with an exact match this is preferred to the template of the same name
// below, so EnvelopeOf picks it by the sample type alone.
void ColumnExtremes(ByteSamples samples, std::size_t first, std::size_t end, std::uint16_t& low,
                    std::uint16_t& high) {
    if (end - first < 16) return PlainExtremes(samples, first, end, low, high);
    // Every byte starts at 0xFF, the highest level, and highest starts at 0, so the first block
    // replaces both.
    __m128i lowest = _mm_set1_epi8(-1);
    __m128i highest = _mm_setzero_si128();
    EachSixteen(samples.bytes + first, end - first, [&](__m128i part) {
        lowest = _mm_min_epu8(lowest, part);
        highest = _mm_max_epu8(highest, part);
    });
    // Each half with the other, down to one byte.
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 8));
    // Each shift halves the distance, 8, 4, 2 and 1 bytes, so after four steps byte 0 has been
    // compared, directly or through another, with all 16.
    highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 8));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 4));
    highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 4));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 2));
    highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 2));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 1));
    highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 1));
    // Only byte 0 counts. The shifts bring in zeros from the top, which have pulled the upper
    // bytes of lowest down to 0, but they never reach byte 0.
    low = static_cast<std::uint16_t>(_mm_cvtsi128_si32(lowest) & 0xFF);
    high = static_cast<std::uint16_t>(_mm_cvtsi128_si32(highest) & 0xFF);
}

// The same scheme with eight words to a block. The folding ends at a distance of 2 bytes, since
// one step further would mix the two halves of a word.
void ColumnExtremes(BigEndianWords samples, std::size_t first, std::size_t end, std::uint16_t& low,
                    std::uint16_t& high) {
    if (end - first < 8) return PlainExtremes(samples, first, end, low, high);
    // Flipping the top bit maps levels 0 to 65535 onto -32768 to 32767 in the same order.
    // Unflipped, 0xFFFF would compare as -1 and lie below 1; flipped, the two become 32767 and
    // -32767.
    const __m128i topBit = _mm_set1_epi16(static_cast<short>(0x8000));
    // The highest signed word, and below it the lowest, so that any sample replaces them. They are
    // start values in flipped form, like all that they are compared with.
    __m128i lowest = _mm_set1_epi16(0x7FFF);
    __m128i highest = _mm_set1_epi16(static_cast<short>(0x8000));
    // Offsets and size are in bytes, two to a sample. As the size is even, the overlapping last
    // block also begins on a whole word, and the byte swap stays right.
    EachSixteen(samples.bytes + 2 * first, 2 * (end - first), [&](__m128i part) {
        // High byte first in the file: swapped into the word's place.
        part = _mm_xor_si128(_mm_or_si128(_mm_slli_epi16(part, 8), _mm_srli_epi16(part, 8)), topBit);
        lowest = _mm_min_epi16(lowest, part);
        highest = _mm_max_epi16(highest, part);
    });
    lowest = _mm_min_epi16(lowest, _mm_srli_si128(lowest, 8));
    highest = _mm_max_epi16(highest, _mm_srli_si128(highest, 8));
    lowest = _mm_min_epi16(lowest, _mm_srli_si128(lowest, 4));
    highest = _mm_max_epi16(highest, _mm_srli_si128(highest, 4));
    lowest = _mm_min_epi16(lowest, _mm_srli_si128(lowest, 2));
    highest = _mm_max_epi16(highest, _mm_srli_si128(highest, 2));
    // The low word is flipped back to a level. The 32 bits taken out hold the neighbouring word as
    // well, which the mask removes.
    low = static_cast<std::uint16_t>((_mm_cvtsi128_si32(lowest) ^ 0x8000) & 0xFFFF);
    high = static_cast<std::uint16_t>((_mm_cvtsi128_si32(highest) ^ 0x8000) & 0xFFFF);
}
#endif

// Takes every sample type that has no overload of its own: the plain pointer that MakeEnvelope
// passes, and without SSE2 the byte and word readers too.
template <typename Samples>
void ColumnExtremes(Samples samples, std::size_t first, std::size_t end, std::uint16_t& low, std::uint16_t& high) {
    PlainExtremes(samples, first, end, low, high);
}

// MakeEnvelope of n samples read with samples[i], into envelope (its
// storage kept from one trace to the next), so that a trace's samples are
// taken where they lie, not copied first: the page's time goes here.
template <typename Samples>
void EnvelopeOf(Samples samples, std::size_t n, std::size_t maxColumns, Envelope& envelope) {
    // With no more columns than samples, each column gets at least one. For 10 samples in 4
    // columns the borders c * n / columns are 0, 2, 5, 7 and 10, so the columns hold 2, 3, 2 and 3
    // samples with no gap or overlap. With no samples there are no columns, and the division is
    // not reached.
    const std::size_t columns = std::min(n, maxColumns);
    envelope.low.resize(columns);
    envelope.high.resize(columns);
    for (std::size_t c = 0; c < columns; ++c)
        ColumnExtremes(samples, c * n / columns, (c + 1) * n / columns, envelope.low[c], envelope.high[c]);
}

}  // namespace

// Reads sampleCount samples of one or two bytes from dataOffset on, so the trace's image has to
// reach that far. Since a reused row is overwritten in place, one for which this returns false may
// mix values of two traces and must not be shown.
bool CatalogRowOf(const LoadedTrace& trace, CatalogRow& row) try {
    const TRACEINFO& info = trace.info;
    const bool words = info.bWordSamples != 0;
    // Into the strings a reused row has already, not new ones.
    std::size_t fields = 0;
    for (const TraceField& field : TraceFields(info, {.dataOffset = trace.dataOffset, .sampleCount = trace.sampleCount})) {
        if (field.name == "sample_count") continue;
        // fields counts the entries filled for this trace. The header grows only when the row has
        // never held as many, and it does so before the reference below is taken, as growing could
        // move the entries.
        if (fields == row.header.size()) row.header.emplace_back();
        auto& [name, value] = row.header[fields++];
        name.assign(field.name);
        if (field.kind == FieldKind::kReal) {
            value = FormatShortestReal(field.real);
        } else if (field.kind == FieldKind::kText) {
            value.assign(field.text);
        } else {
            value = std::to_string(field.integer);
        }
    }
    // Cuts off what an earlier trace with more fields left behind. If the row held 20 entries and
    // this trace filled 18, the last two would otherwise show up as its values.
    row.header.resize(fields);
    row.sampleWidth = words ? 2 : 1;
    row.sampleCount = trace.sampleCount;
    row.endsEarly = trace.endsEarly();
    const unsigned char* data = trace.image.get() + trace.dataOffset;
    // The type handed over decides how the bytes are read, once for the whole trace rather than at
    // each sample.
    if (words) {
        EnvelopeOf(BigEndianWords{data}, trace.sampleCount, kEnvelopeColumns, row.envelope);
    } else {
        EnvelopeOf(ByteSamples{data}, trace.sampleCount, kEnvelopeColumns, row.envelope);
    }
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

Envelope MakeEnvelope(std::span<const std::uint16_t> samples, std::size_t maxColumns) {
    Envelope envelope;
    // A pointer already offers samples[i], so the levels need no reader type around them.
    EnvelopeOf(samples.data(), samples.size(), maxColumns, envelope);
    return envelope;
}

// The space reserved is the final length, so the text is allocated at most once.
std::string EncodeEnvelope(const Envelope& envelope, int sampleWidth) {
    std::string text;
    text.reserve(EncodedEnvelopeSize(envelope.low.size(), sampleWidth));
    AppendEnvelope(text, envelope, sampleWidth);
    return text;
}

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Each character of the input is looked at once, so the ampersand of a reference just written
    // is not escaped again. Bytes of multi-byte UTF-8 characters match none of the cases and pass
    // through unchanged.
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string PercentEncode(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        // A char may be signed. The byte 0xE9 would then be negative, and shifting it would index
        // outside the hex digits; as unsigned it gives 14 and 9, so %E9.
        const auto byte = static_cast<unsigned char>(c);
        // Written as ranges, not with the character functions of the C library, whose answer for
        // bytes above 0x7F can depend on the locale.
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

std::string LinkHref(std::string_view pageFolder, std::string_view file) {
    // Separators as a URL writes them.
    const auto slashed = [](std::string_view path) {
        std::string text(path);
        std::replace_if(text.begin(), text.end(), IsFolderSeparator, '/');
        return text;
    };
    // Separators at the end are dropped so that one rule serves below. A page in the root folder
    // gets an empty folder, and the file /a then becomes the relative link a.
    std::string folder = slashed(pageFolder);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // A file lies below the folder only if a slash follows the shared beginning: with the folder
    // /data/a, the file /data/ab/x stays absolute, while /data/a/t 1 becomes t%201. The size test
    // comes first, so the index is in range and the link is not empty. As PercentEncode turns a
    // colon into %3A, a name such as a:b is not taken for a URL scheme. The comparison is exact in
    // upper and lower case.
    const std::string target = slashed(file);
    if (target.size() > folder.size() + 1 && target.starts_with(folder) && target[folder.size()] == '/')
        return PercentEncode(std::string_view(target).substr(folder.size() + 1));
    // A drive's colon (C:/data) stays a colon: file:///C:/data.
    const bool drive = target.size() >= 2 && target[1] == ':' &&
                       ((target[0] >= 'A' && target[0] <= 'Z') || (target[0] >= 'a' && target[0] <= 'z'));
    // Only the two characters of the drive skip the encoding. A colon further on is still written
    // as %3A.
    if (drive) return "file:///" + target.substr(0, 2) + PercentEncode(std::string_view(target).substr(2));
    // Both branches end up with an empty host: a path that brings its own leading slash gets two
    // before it, any other gets three.
    return "file://" + std::string(target.starts_with('/') ? "" : "/") + PercentEncode(target);
}

bool CatalogRowText(std::string_view pageFolder, const CatalogRow& row, std::span<const std::string> columns,
                    std::string& text) try {
    // Clearing first lets one string serve for row after row. When memory runs out it is cleared
    // again, so a caller never sees half a row.
    text.clear();
    AppendRow(text, pageFolder, row, columns);
    return true;
} catch (const std::bad_alloc&) {
    text.clear();
    return false;
}

std::vector<std::string> CatalogColumns(std::span<const CatalogRow> rows) { return ColumnNames(rows); }

// Pass the same columns as to CatalogRowText. The rows may be made and written later, since
// nothing in the head depends on their values.
bool CatalogPageHead(std::span<const std::string> columns, std::string& head) try {
    head.clear();
    head.reserve(kStyle.size() + 4096);
    head += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width\">\n"
            "<link rel=\"icon\" href=\"data:,\">\n<title>Traces</title>\n"
            // The table is laid out once, when its script has drawn it,
            // not again and again as it is read; without a script at once.
            "<style id=\"drawing\">#traces{display:none}</style>\n"
            "<noscript><style>#traces{display:table !important}</style></noscript>\n<style>";
    head += kStyle;
    head += "</style>\n</head>\n<body>\n";
    head += "<p><label>Filter <input id=\"filter\" type=\"search\" placeholder=\"path, model, channel\"></label> "
            "<span id=\"shown\"></span></p>\n<table id=\"traces\">\n"
            "<thead><tr><th>path</th><th class=\"thumb\">trace</th>";
    // The script looks columns up by the text of these headings, sample_width and sample_rate
    // among them, so a name must come out of Shown unchanged to be found.
    for (const std::string& name : columns) head += "<th>" + Shown(name) + "</th>";
    head += "<th>sample_count</th></tr></thead>\n<tbody>\n";
    return true;
} catch (const std::bad_alloc&) {
    head.clear();
    return false;
}

// The count of traces and the failures come after the rows, so that the
// rows can be written before every trace is read; the style shows them
// first.
bool CatalogPageTail(std::size_t rowCount, std::span<const CatalogFailure> failures, std::string& tail) try {
    tail.clear();
    tail += "</tbody>\n</table>\n<h1>";
    AppendNumber(tail, rowCount);
    // Only exactly one is singular; an empty page says 0 traces.
    tail += rowCount == 1 ? " trace" : " traces";
    tail += "</h1>\n";
    // Without failures the section is left out altogether, heading included.
    if (!failures.empty()) {
        tail += "<section id=\"failures\">\n<h2>";
        AppendNumber(tail, failures.size());
        tail += " failed</h2>\n<ul>\n";
        for (const CatalogFailure& failure : failures)
            tail += "<li><code>" + Shown(failure.path) + "</code>: " + Shown(failure.error) + "</li>\n";
        tail += "</ul>\n</section>\n";
    }
    // The dialog precedes the script, which looks up its ids as soon as it is parsed. The viewBox
    // of 900 by 420 is the W and H that the script's open() computes with, so the two change
    // together.
    tail += "<dialog id=\"view\"><p><strong id=\"view-title\"></strong> <button id=\"view-close\">Close</button></p>"
            "<div id=\"view-body\"><svg id=\"view-plot\" viewBox=\"0 0 900 420\" role=\"img\"></svg>"
            "<table id=\"view-header\"></table></div></dialog>\n<script>";
    // Placed after the last row, because the script reads the table's rows at once and would miss
    // any that came later.
    tail += kScript;
    tail += "</script>\n</body>\n</html>\n";
    return true;
} catch (const std::bad_alloc&) {
    tail.clear();
    return false;
}

bool CatalogPage(std::string_view pageFolder, std::span<const CatalogRow> rows,
                 std::span<const CatalogFailure> failures, std::string& page) try {
    // The names must be gathered from all rows before the head or any row is written, since both
    // depend on the full list.
    const std::vector<std::string> columns = ColumnNames(rows);
    std::string text;
    std::string tail;
    // The head goes straight into page, while the tail waits in its own string until the rows are
    // in. page is complete only when this function returns true; after an early return it may
    // still hold the head and some rows.
    if (!CatalogPageHead(columns, page) || !CatalogPageTail(rows.size(), failures, tail)) return false;
    // text is one buffer for all the rows, cleared by CatalogRowText at each call, so its storage
    // is reused.
    for (const CatalogRow& row : rows) {
        if (!CatalogRowText(pageFolder, row, columns, text)) return false;
        page += text;
    }
    page += tail;
    return true;
} catch (const std::bad_alloc&) {
    page.clear();
    return false;
}
