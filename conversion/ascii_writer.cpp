#include "ascii_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kSignificantDigits = 5;
constexpr int kExponentDigits = 3;

// Enough digits to print any double exactly: rounding at the sixth digit
// must see the true digits, not ones already rounded.
constexpr int kExactPrecision = 770;

// Extension of trace files and of the ASCII files made from them.
constexpr std::string_view kTraceExtension = ".DAT";
constexpr std::string_view kAsciiExtension = ".ASC";
constexpr std::string_view kSeparators = "\\/";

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

char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// "N\r\n" for every byte value, so that byte samples cost one copy each.
struct ByteLines {
    std::array<std::array<char, 5>, 256> text{};
    std::array<unsigned char, 256> size{};
    constexpr ByteLines() {
        for (int value = 0; value < 256; ++value) {
            auto& line = text[static_cast<std::size_t>(value)];
            std::size_t n = 0;
            if (value >= 100) line[n++] = static_cast<char>('0' + value / 100);
            if (value >= 10) line[n++] = static_cast<char>('0' + value / 10 % 10);
            line[n++] = static_cast<char>('0' + value % 10);
            line[n++] = '\r';
            line[n++] = '\n';
            size[static_cast<std::size_t>(value)] = static_cast<unsigned char>(n);
        }
    }
};
constexpr ByteLines kByteLines;

}  // namespace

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
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);

    // Digits 1 to 5, rounded half up by digit 6.
    std::array<char, kSignificantDigits> digits{};
    digits[0] = text[0];
    for (std::size_t i = 1; i < kSignificantDigits; ++i) digits[i] = text[i + 1];
    if (text[kSignificantDigits + 1] >= '5') {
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

std::string FormatAsciiHeader(const TRACEINFO& info) {
    std::string out;
    out.reserve(400);
    const bool knownModel = info.nModel >= 0 && info.nModel < kModelCount;
    AppendLine(out, "Title", knownModel ? kModelTable[info.nModel] : "");

    std::string waveLength;
    AppendInteger(waveLength, info.lWaveLength);
    AppendLine(out, "WaveLength", waveLength);

    // Each character is the low byte of its code, as "%c" prints it.
    const char channel[] = {static_cast<char>(static_cast<unsigned char>(info.nChannel + '1')),
                            static_cast<char>(static_cast<unsigned char>(info.nTraceLetter + 'A')),
                            '\t'};
    AppendLine(out, "Channel Number", std::string_view(channel, sizeof channel));

    AppendLine(out, "Sample Rate", FormatReal(info.fSampleRate));
    AppendLine(out, "Timebase", FormatReal(info.fTimebase));
    AppendLine(out, "Trigger Delay", FormatReal(info.fTriggerDelay));
    AppendLine(out, "Volts per division", FormatReal(info.fVoltsPerDiv));
    AppendLine(out, "Volts Full Screen", FormatReal(2.0 * static_cast<double>(info.fHalfScreenVolts)));
    AppendLine(out, "Trace Offset in Volts", FormatReal(info.fOffsetVolts));
    AppendLine(out, "Trace Offset in Divs", FormatReal(info.fOffsetDivs));

    std::string levels;
    AppendInteger(levels, info.nOffsetLevels);
    AppendLine(out, "Trace Offset in Levels", levels);

    out.append("Data");
    out.append(kLineEnd);
    return out;
}

bool MakeAsciiName(std::string& path) {
    const std::size_t separator = path.find_last_of(kSeparators);
    const std::size_t nameBegin = separator == std::string::npos ? 0 : separator + 1;
    std::string upperName(path, nameBegin);
    std::transform(upperName.begin(), upperName.end(), upperName.begin(), ToUpper);
    const std::size_t found = upperName.find(kTraceExtension);
    if (found == std::string::npos) return false;

    const std::size_t at = nameBegin + found;
    std::string extension(kAsciiExtension);
    for (std::size_t i = 0; i < extension.size(); ++i) {
        if (IsLower(path[at + i])) extension[i] = ToLower(extension[i]);
    }
    path.replace(at, std::string::npos, extension);
    return true;
}

void AppendTraceSamples(std::string& out, const unsigned char* image, std::int32_t length,
                        std::uint16_t dataOffset, const TRACEINFO& info) {
    const std::int64_t wanted = std::max<std::int32_t>(info.lWaveLength, 0);
    const std::int64_t bytesLeft = std::max<std::int64_t>(std::int64_t{length} - dataOffset, 0);
    if (image == nullptr) return;
    const unsigned char* data = image + (bytesLeft > 0 ? dataOffset : 0);

    if (info.bWordSamples == 0) {
        const std::int64_t count = std::min(wanted, bytesLeft);
        // Room for the longest line per sample; each line is copied whole
        // and the end moved by its own length.
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(count) * 5);
        char* end = out.data() + start;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::size_t value = data[i];
            std::memcpy(end, kByteLines.text[value].data(), 5);
            end += kByteLines.size[value];
        }
        out.resize(static_cast<std::size_t>(end - out.data()));
        return;
    }

    const std::int64_t count = std::min(wanted, bytesLeft / 2);
    out.reserve(out.size() + static_cast<std::size_t>(count) * 7);
    for (std::int64_t i = 0; i < count; ++i) {
        const unsigned value = data[2 * i] * 256u + data[2 * i + 1];
        AppendInteger(out, value);
        out.append(kLineEnd);
    }
}

bool WriteTraceSamples(std::FILE* file, const unsigned char* image, std::int32_t length,
                       std::uint16_t dataOffset, const TRACEINFO& info) {
    std::string lines;
    AppendTraceSamples(lines, image, length, dataOffset, info);
    return std::fwrite(lines.data(), 1, lines.size(), file) == lines.size();
}
