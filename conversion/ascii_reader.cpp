/*
 * Turns the text of an ASCII trace file back into header values and samples, and separately loads
 * a whole file into a string. Parsing goes through the text once with a Lines cursor, which hands
 * out views into the text and counts lines for the error messages: first the labelled lines in
 * their fixed order, then the data line, then samples until the text ends. The first bad line
 * stops the parse with a message and leaves the trace partly filled. Running out of memory comes
 * back as a result, not as an exception.
 */
#include "ascii_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <new>
#include <system_error>

#include "file_system.h"
#include "trace_paths.h"

namespace {

// How much of an offending line an error message shows.
constexpr std::size_t kShownChars = 40;

// Both bounds are allowed values. They are 64 bits wide so that a parsed integer is compared
// before anything narrows it.
struct IntegerRange {
    std::int64_t low;
    std::int64_t high;
};

// WaveLength is printed from 32 bits, the offset in levels from 16.
IntegerRange RangeOf(std::size_t line) {
    if (line == kOffsetLevelsLine) return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
}

// The text quoted, cut short, with anything but printable ASCII as \xNN,
// so that the message is one line of plain text whatever the file holds.
std::string Quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kShownChars; ++i) {
        // Unsigned, since plain char may be signed: byte 0xE9 must come out as \xE9, and a
        // negative value would index kHex out of bounds.
        const auto c = static_cast<unsigned char>(text[i]);
        // A quote or backslash in the text is escaped too, as \x22 and \x5C, so neither can pass
        // for the closing quote or the start of an escape.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    // The limit counts bytes of the text, not of the message: 40 escaped bytes take up to 160
    // characters.
    if (text.size() > kShownChars) out += "...";
    out.push_back('"');
    return out;
}

std::string LineError(std::size_t number, std::string_view what) {
    return "line " + std::to_string(number) + ": " + std::string(what);
}

// Splits the text into lines, each without its line end.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    // Gives a view into the text, so the text must outlive it. At the end it returns false and
    // leaves *line and the count as they were. A final line feed starts no further line: "1\n2\n"
    // is two lines, but a blank line in between is given as an empty one.
    bool Next(std::string_view* line) {
        if (at_ >= text_.size()) return false;
        const std::size_t end = text_.find('\n', at_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        *line = text_.substr(at_, stop - at_);
        if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
        ++number_;
        return true;
    }
    // The next line when it is a plain sample line (one to five digits, a
    // value up to 65535), read without splitting it off first; false, with
    // nothing taken, for any other line, which Next then gives whole.
    bool NextPlainSample(std::uint16_t* sample) {
        const char* p = text_.data() + at_;
        const char* const end = text_.data() + text_.size();
        unsigned value = 0;
        int digits = 0;
        // Lets a sixth digit in, so that a longer number is seen as such and left to Next; value
        // stays below 1000000 and cannot overflow.
        while (p < end && *p >= '0' && *p <= '9' && digits <= 5) {
            value = value * 10 + static_cast<unsigned>(*p++ - '0');
            ++digits;
        }
        if (digits == 0 || digits > 5 || value > 65535) return false;
        if (p < end && *p == '\r') ++p;
        // The end of the text closes a line as well as a line feed does. Nothing in the cursor has
        // changed up to here, so a refusal leaves the line for Next.
        if (p < end && *p++ != '\n') return false;
        *sample = static_cast<std::uint16_t>(value);
        at_ = static_cast<std::size_t>(p - text_.data());
        ++number_;
        return true;
    }
    std::size_t number() const { return number_; }
    // Lines still to come, at most (for reserving room for the samples).
    std::size_t LinesLeft() const {
        // The one added is for a last line without a line feed; "1\n2\n" therefore gives 3 for two
        // lines.
        return static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(at_), text_.end(), '\n')) + 1;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t number_ = 0;
};

// from_chars stops quietly at the first character it can't use, so the end pointer is compared
// too: "12 " and "12x" fail. A leading space or plus sign fails as well, as does a number too
// large for T.
template <typename T>
bool ParseWhole(std::string_view text, T* value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, *value);
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

// Fills the member of *value that the line's kind selects; on a refused value it returns false
// with the reason in *what, to which the caller adds the line number.
bool ParseValue(std::size_t line, std::string_view text, AsciiHeaderValue* value, std::string* what) {
    const std::string label = "\"" + std::string(kAsciiHeaderLabels[line]) + "\": ";
    switch (kAsciiValueKinds[line]) {
    case AsciiValueKind::kText:
        // The channel line ends in a tab of its own after the two characters.
        if (line == kChannelLine && !text.empty() && text.back() == '\t') text.remove_suffix(1);
        value->text.assign(text);
        return true;
    case AsciiValueKind::kInteger: {
        const IntegerRange range = RangeOf(line);
        if (!ParseWhole(text, &value->integer)) {
            *what = label + Quoted(text) + " is not a whole number";
            return false;
        }
        // The number was read in 64 bits, so an offset of 40000 parses and is then refused here as
        // past 32767, with the limits in the message.
        if (value->integer < range.low || value->integer > range.high) {
            *what = label + Quoted(text) + " is outside " + std::to_string(range.low) + " to " +
                    std::to_string(range.high);
            return false;
        }
        return true;
    }
    case AsciiValueKind::kReal:
        // from_chars reads INF, -INF and NAN too, in any letter case.
        if (!ParseWhole(text, &value->real)) {
            *what = label + Quoted(text) + " is not a number";
            return false;
        }
        return true;
    }
    return false;
}

AsciiParse Parse(std::string_view text, AsciiTrace* trace, std::string* error) {
    Lines lines(text);
    std::string_view line;
    for (std::size_t i = 0; i < kAsciiLabelCount; ++i) {
        const std::string_view label = kAsciiHeaderLabels[i];
        // A failed Next counts no line, hence i + 1 in the message instead of lines.number().
        if (!lines.Next(&line)) {
            *error = LineError(i + 1, "the file ends before the \"" + std::string(label) + "\" line");
            return AsciiParse::kMalformed;
        }
        // The length is tested first, so that the index after the label is inside the line. A
        // label and tab with nothing after them pass; whether an empty value will do is for
        // ParseValue to decide.
        if (line.size() <= label.size() || line.substr(0, label.size()) != label || line[label.size()] != '\t') {
            *error = LineError(lines.number(), "expected \"" + std::string(label) + "\" and a tab, found " + Quoted(line));
            return AsciiParse::kMalformed;
        }
        std::string what;
        if (!ParseValue(i, line.substr(label.size() + 1), &trace->header[i], &what)) {
            *error = LineError(lines.number(), what);
            return AsciiParse::kMalformed;
        }
    }
    // When Next fails, line still holds the previous header line; the count, not yet past the
    // labels, tells the message to name the end of the file instead.
    if (!lines.Next(&line) || line != kAsciiDataLine) {
        *error = LineError(kAsciiLabelCount + 1, "expected \"" + std::string(kAsciiDataLine) + "\", found " +
                                                     (lines.number() > kAsciiLabelCount ? Quoted(line) : "the end of the file"));
        return AsciiParse::kMalformed;
    }

    trace->samples.clear();
    trace->samples.reserve(lines.LinesLeft());
    for (;;) {
        std::uint16_t sample = 0;
        // Tried first for speed; it declines the end of the text too, which Next then confirms.
        if (lines.NextPlainSample(&sample)) {
            trace->samples.push_back(sample);
            continue;
        }
        if (!lines.Next(&line)) break;
        // Settles what the quick path declined: "000012" has six digits but is a good 12, while
        // 70000, -1 and a blank line are errors.
        if (!ParseWhole(line, &sample)) {
            *error = LineError(lines.number(), Quoted(line) + " is not a sample value (0 to 65535)");
            return AsciiParse::kMalformed;
        }
        trace->samples.push_back(sample);
    }
    return AsciiParse::kParsed;
}

}  // namespace

AsciiParse ParseAsciiTrace(std::string_view text, AsciiTrace* trace, std::string* error) {
    try {
        return Parse(text, trace, error);
    } catch (const std::bad_alloc&) {
        return AsciiParse::kNoMemory;
    }
}

int ReadWholeFile(std::string_view path, std::string* text) {
    try {
        if (HoldsNul(path)) return EINVAL;
        const std::string_view name = FileNameOf(path);
        if (name.empty()) return ENOENT;
        const files::Folder folder = files::OpenFolderOf(path);
        files::FileStatus status;
        if (const int error = files::StatAt(folder, name, true, &status); error != 0) return error;
        // Tested before the size, which for a folder says nothing about content to read.
        if (status.kind == files::EntryKind::Folder) return EISDIR;
        // The read below takes its length as 32 bits, so a larger size must stop here, before the
        // cast.
        if (status.size > std::numeric_limits<std::int32_t>::max()) return EFBIG;
        text->resize(static_cast<std::size_t>(std::max<std::int64_t>(status.size, 0)));
        std::int32_t got = 0;
        const int error = files::ReadFileAt(folder, name, reinterpret_cast<unsigned char*>(text->data()),
                                            static_cast<std::int32_t>(text->size()), &got);
        // Cut to the bytes that arrived, after an error too, so that the zeros resize put there
        // are not taken for file content.
        text->resize(static_cast<std::size_t>(got));
        return error;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}
