/*
 * Formats a trace as the text of an ASCII trace file. TraceSamples first settles how many samples
 * the image really holds, and the span it returns points into that image, which must stay alive
 * until the text is made. The sample lines are written through a raw pointer with no bounds
 * checks, so a destination must first be given SampleTextCapacity bytes and be measured by the
 * returned end afterwards. FormatAsciiTrace does this behind a header in a reusable buffer,
 * AppendTraceSamples at the end of a string, and WriteTraceSamples passes such a string to a
 * stream.
 */
#include "ascii_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "sample_lines.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// One digit before the decimal point and four after it.
constexpr std::size_t kSignificantDigits = 5;
// The least number of exponent digits: 5 is padded to 005.
constexpr int kExponentDigits = 3;

// Enough digits to print any double exactly: rounding at the sixth digit
// must see the true digits, not ones already rounded.
constexpr int kExactPrecision = 770;

// The longest 64-bit value takes 20 characters with its sign, so to_chars has room; it writes no
// terminator, hence the append up to its end pointer.
void AppendInteger(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendLine(std::string& out, std::string_view label, std::string_view value) {
    out.append(label);
    out.push_back('\t');
    out.append(value);
    out.append(kLineEnd);
}

using sample_lines::kByteLines;
using sample_lines::kLongestByteLine;
using sample_lines::kLongestWordLine;
using sample_lines::kStoreSlack;
using sample_lines::Store;
using sample_lines::StoreByteLine;
using sample_lines::StoreWordLine;

// Eight bytes from data, the first in the low byte.
inline std::uint64_t LoadEightBytes(const unsigned char* data) {
    std::uint64_t bytes = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bytes, data, sizeof bytes);
    } else {
        // Each byte is widened before the shift, since shifting an int by 32 or more is undefined.
        // Both branches must give the same order, because ByteLine picks sample k by shifting 8 *
        // k bits.
        for (std::size_t k = 0; k < sizeof bytes; ++k) bytes |= std::uint64_t{data[k]} << (8 * k);
    }
    return bytes;
}

// The top byte of an entry is how far the line moves the output on: 3 for a one-digit sample with
// its CR LF.
inline std::uint64_t ByteLine(std::uint64_t bytes, unsigned k) { return kByteLines.line[(bytes >> (8 * k)) & 0xFF]; }

// The loop is bound by its loads and stores: the samples are loaded eight
// at a time, and four lines are looked up before any of them is stored
// (each store's place depends on the line before, and lookups placed
// behind such stores waited for them: the loop took a quarter longer
// within a run, measured).
char* FormatByteSamples(char* at, const unsigned char* data, std::size_t count) {
    std::size_t i = 0;
    // Runs only while eight whole samples are left, so the load never reads past the data: 19
    // samples make two rounds here and three single lines below.
    for (; i + 8 <= count; i += 8) {
        const std::uint64_t bytes = LoadEightBytes(data + i);
        for (unsigned half = 0; half < 8; half += 4) {
            const std::uint64_t first = ByteLine(bytes, half);
            const std::uint64_t second = ByteLine(bytes, half + 1);
            const std::uint64_t third = ByteLine(bytes, half + 2);
            const std::uint64_t fourth = ByteLine(bytes, half + 3);
            // The stores must run in sample order, each starting where the line before it ended.
            at = Store(at, first) + (first >> 56);
            at = Store(at, second) + (second >> 56);
            at = Store(at, third) + (third >> 56);
            at = Store(at, fourth) + (fourth >> 56);
        }
    }
    for (; i < count; ++i) at = StoreByteLine(at, data[i]);
    return at;
}

char* FormatWordSamples(char* at, const unsigned char* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) at = StoreWordLine(at, WordSampleValue(data, i));
    return at;
}

}  // namespace

// The digits are rounded by hand on the exact expansion of the absolute value, so a tie goes away
// from zero: 1.03125 gives 1.0313E+000 and -1.03125 gives -1.0313E+000.
std::string FormatReal(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    // Exact decimal expansion: "d.ddd...e+XX".
    char exact[kExactPrecision + 16];
    const auto printed = std::to_chars(exact, exact + sizeof exact, std::fabs(value),
                                       std::chars_format::scientific, kExactPrecision);
    const std::string_view text(exact, static_cast<std::size_t>(printed.ptr - exact));
    const std::size_t e = text.find('e');
    int exponent = 0;
    // from_chars takes a minus sign but no plus, so a plus is stepped over and a minus is kept.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);

    // Digits 1 to 5, rounded half up by digit 6.
    std::array<char, kSignificantDigits> digits{};
    digits[0] = text[0];
    // Index i + 1 skips the decimal point at text[1]; the sixth digit is therefore text[6].
    for (std::size_t i = 1; i < kSignificantDigits; ++i) digits[i] = text[i + 1];
    if (text[kSignificantDigits + 1] >= '5') {
        // Carries through trailing nines. 99999.5 has the digits 99999 and then 5: all five turn
        // to 0, the first becomes 1 and the exponent goes from 4 to 5, giving 1.0000E+005.
        std::size_t i = kSignificantDigits;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i > 0) {
            ++digits[i - 1];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }

    std::string out;
    // The sign bit, not a comparison with zero, so negative zero prints as -0.0000E+000.
    if (std::signbit(value)) out.push_back('-');
    out.push_back(digits[0]);
    out.push_back('.');
    out.append(digits.data() + 1, kSignificantDigits - 1);
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    if (magnitude.size() < kExponentDigits) out.append(kExponentDigits - magnitude.size(), '0');
    out.append(magnitude);
    return out;
}

// The lines are appended in the order of AsciiHeaderLine, which the reader relies on: it looks for
// each label at its own line.
std::string FormatAsciiHeader(const TRACEINFO& info) {
    const auto& label = kAsciiHeaderLabels;
    std::string out;
    out.reserve(400);
    AppendLine(out, label[kTitleLine], ModelNameOf(info));

    std::string waveLength;
    AppendInteger(waveLength, info.lWaveLength);
    AppendLine(out, label[kWaveLengthLine], waveLength);

    // Each character is the low byte of its code, as "%c" prints it.
    const char channel[] = {static_cast<char>(static_cast<unsigned char>(info.nChannel + '1')),
                            static_cast<char>(static_cast<unsigned char>(info.nTraceLetter + 'A')),
                            '\t'};
    // The length is passed explicitly because the array has no terminator. Channel 0 with trace
    // letter 1 gives "1B" and a tab.
    AppendLine(out, label[kChannelLine], std::string_view(channel, sizeof channel));

    AppendLine(out, label[kSampleRateLine], FormatReal(info.fSampleRate));
    AppendLine(out, label[kTimebaseLine], FormatReal(info.fTimebase));
    AppendLine(out, label[kTriggerDelayLine], FormatReal(info.fTriggerDelay));
    AppendLine(out, label[kVoltsPerDivLine], FormatReal(info.fVoltsPerDiv));
    // The trace keeps half the screen's volts and the file shows the whole: 0.5 is printed as
    // 1.0000E+000.
    AppendLine(out, label[kFullScreenLine], FormatReal(2.0 * static_cast<double>(info.fHalfScreenVolts)));
    AppendLine(out, label[kOffsetVoltsLine], FormatReal(info.fOffsetVolts));
    AppendLine(out, label[kOffsetDivsLine], FormatReal(info.fOffsetDivs));

    std::string levels;
    AppendInteger(levels, info.nOffsetLevels);
    AppendLine(out, label[kOffsetLevelsLine], levels);

    out.append(kAsciiDataLine);
    out.append(kLineEnd);
    return out;
}

// A negative lWaveLength counts as 0, and so does an offset at or past the end of the image.
// Halving rounds down, so an odd last byte is dropped: length 1001 and offset 300 leave 701 bytes,
// at most 350 word samples.
SampleSpan TraceSamples(const unsigned char* image, std::int32_t length, std::uint16_t dataOffset,
                        const TRACEINFO& info) {
    const std::int64_t wanted = std::max<std::int32_t>(info.lWaveLength, 0);
    const std::int64_t bytesLeft = std::max<std::int64_t>(std::int64_t{length} - dataOffset, 0);
    if (image == nullptr || bytesLeft == 0) return {};
    const bool words = info.bWordSamples != 0;
    const std::int64_t count = std::min(wanted, words ? bytesLeft / 2 : bytesLeft);
    return {image + dataOffset, static_cast<std::size_t>(count), words};
}

// The slack is added once, not per line: a wide store's surplus is overwritten by the next line,
// so it matters only after the last.
std::size_t SampleTextCapacity(const SampleSpan& samples) {
    return samples.count * (samples.words ? kLongestWordLine : kLongestByteLine) + kStoreSlack;
}

char* FormatTraceSamples(char* dest, const SampleSpan& samples) {
    return samples.words ? FormatWordSamples(dest, samples.data, samples.count)
                         : FormatByteSamples(dest, samples.data, samples.count);
}

// The returned view points into buffer and ends with the text, so it is good until buffer is next
// changed. What lies behind it in buffer is spare room or left from a longer trace, so
// buffer.size() is not the text's length.
std::string_view FormatAsciiTrace(const TRACEINFO& info, const SampleSpan& samples, std::string& buffer) {
    const std::string header = FormatAsciiHeader(info);
    const std::size_t room = header.size() + SampleTextCapacity(samples);
    if (buffer.size() < room) buffer.resize(room);
    header.copy(buffer.data(), header.size());
    const char* end = FormatTraceSamples(buffer.data() + header.size(), samples);
    return std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

void AppendTraceSamples(std::string& out, const unsigned char* image, std::int32_t length,
                        std::uint16_t dataOffset, const TRACEINFO& info) {
    const SampleSpan samples = TraceSamples(image, length, dataOffset, info);
    const std::size_t start = out.size();
    // Grown to the worst case first, then cut back to the real end below. The pointer is taken
    // after this resize, which may move the string.
    out.resize(start + SampleTextCapacity(samples));
    char* end = FormatTraceSamples(out.data() + start, samples);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

bool WriteTraceSamples(std::FILE* file, const unsigned char* image, std::int32_t length,
                       std::uint16_t dataOffset, const TRACEINFO& info) {
    std::string lines;
    AppendTraceSamples(lines, image, length, dataOffset, info);
    // No samples means zero bytes asked and written, which counts as success. Bytes the stream
    // still buffers can fail later, at its flush or close.
    return std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
}
