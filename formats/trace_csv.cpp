#include "trace_csv.h"

#include <bit>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <new>
#include <system_error>

#include "sample_lines.h"

namespace {

using sample_lines::Store;

const TraceField& FieldNamed(const TraceFieldList& fields, std::string_view name) {
    for (const TraceField& field : fields) {
        if (field.name == name) return field;
    }
    return fields.front();  // not reached with a list made by TraceFields
}

void AppendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// The time column is printed with 9 significant digits, in the fixed form
// for decimal exponents -4 to 8 and the exponent form below, as "%.9g" does.
// Its fast path scales the time by the power of ten 10^k (a double for
// k <= 22) that gives 9 digits before the point, y = time x 10^k. The
// product is rounded to the nearest double, and rounding keeps the order:
// the exact product is on the same side as y of any double, of every
// integer and half below 2^52 among them, and of 10^8 and 10^9. So the
// digits are y rounded to an integer unless y is a half (a tie of y, not
// necessarily of the exact product); with y at 10^8 the exact product may
// be just below it, where it rounds to the same 100000000. Ties, other
// times and the rows whose rounding carries to 10^9 are left to to_chars.
// The digits of a row are those of the row before plus the step between
// the two, added as decimal digits in the bytes of a word; a new step is
// converted once.
static_assert(FLT_EVAL_METHOD == 0, "the scaling needs double arithmetic rounded to double");

constexpr int kLargestScale = 22;
constexpr double kPowersOfTen[kLargestScale + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double kSmallestNine = 1e8;
constexpr double kNineDigitsEnd = 1e9;
constexpr std::uint64_t kEightDigits = 100'000'000;
constexpr std::uint64_t kEightZeros = 0x3030303030303030;  // "00000000"

// The scale of time by its binary exponent, or -1 beyond the table: 8 -
// floor(log10(2^e)), one too large when the decimal exponent is one more.
int ScaleOf(double time) {
    const auto biased = static_cast<int>(std::bit_cast<std::uint64_t>(time) >> 52);
    if (biased == 0 || biased >= 0x7FF) return -1;  // zero, subnormal, negative, not finite
    const int scale = 8 - (((biased - 1023) * 78913) >> 18);
    return scale > kLargestScale ? -1 : scale;
}

// The last eight digits of value, one a byte, the last in the low byte.
std::uint64_t LastEightDigits(std::uint64_t value) {
    value %= kEightDigits;
    const auto& four = sample_lines::kFourDigits.digits;
    const std::uint64_t text = (four[value / 10000] & 0xFFFFFFFF) | (four[value % 10000] & 0xFFFFFFFF) << 32;
    return __builtin_bswap64(text) - kEightZeros;
}

// a + b for words of digits as LastEightDigits makes them, the carry out of
// the eighth digit dropped. A byte that carries is left with its digit;
// one that does not holds its digit + 0xF6 and loses the 0xF6.
std::uint64_t AddDigits(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b + 0xF6F6F6F6F6F6F6F6;
    return sum - ((sum & 0x8080808080808080) >> 7) * 0xF6;
}

// The 9 digits of time (the first, and the last eight as digits) and its
// decimal exponent, times moved on to it; false where to_chars is to print it.
bool FastFormat(double time, TimeColumn& times, std::uint64_t* first, std::uint64_t* digits, int* exponent10) {
    int scale = times.scale;
    double scaled = scale >= 0 ? time * kPowersOfTen[scale] : 0.0;
    if (!(scaled >= kSmallestNine && scaled < kNineDigitsEnd)) {  // a new decimal exponent
        scale = ScaleOf(time);
        if (scale < 0) return false;
        scaled = time * kPowersOfTen[scale];
        if (scaled >= kNineDigitsEnd && --scale >= 0) scaled = time * kPowersOfTen[scale];
        if (!(scaled >= kSmallestNine && scaled < kNineDigitsEnd)) return false;
    }
    const auto whole = static_cast<std::uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(whole);
    if (fraction == 0.5) return false;
    const std::uint64_t rounded = whole + (fraction > 0.5);
    if (rounded == static_cast<std::uint64_t>(kNineDigitsEnd)) return false;
    // rounded = times.rounded + times.step exactly when the steps match
    // (times.step is below 10^9, so a smaller rounded does not match).
    const std::uint64_t step = rounded - times.rounded;
    if (step == times.step) {
        times.digits = AddDigits(times.digits, times.stepDigits);
    } else {
        times.digits = LastEightDigits(rounded);
        if (rounded > times.rounded) {
            times.step = step;
            times.stepDigits = LastEightDigits(step);
        }
    }
    times.scale = scale;
    times.rounded = rounded;
    *first = rounded / kEightDigits;
    *digits = times.digits;
    *exponent10 = 8 - scale;
    return true;
}

// FormatSampleTime, inlined in the row loop, where times stays in registers.
inline char* WriteTime(char* at, TimeColumn& times, double time) {
    std::uint64_t firstDigit = 0;
    std::uint64_t digits = 0;
    int exponent10 = 0;
    if (!FastFormat(time, times, &firstDigit, &digits, &exponent10))
        return std::to_chars(at, at + kSampleTimeRoom, time, std::chars_format::general, 9).ptr;
    const auto first = static_cast<char>('0' + firstDigit);
    // The other eight as text, the first in the low byte, and how many of
    // them are left when the trailing zeros are dropped.
    const std::uint64_t eight = __builtin_bswap64(digits) | kEightZeros;
    const int kept = digits == 0 ? 0 : 8 - std::countr_zero(digits) / 8;

    if (exponent10 < -4) {  // d.dddddddde-NN, NN 05 to 14
        at[0] = first;
        at[1] = '.';
        Store(at + 2, eight);
        at += kept == 0 ? 1 : 2 + kept;
        const int magnitude = -exponent10;
        const std::uint64_t tail = 'e' | '-' << 8 | std::uint64_t('0' + magnitude / 10) << 16 |
                                   std::uint64_t('0' + magnitude % 10) << 24;
        return Store(at, tail) + 4;
    }
    if (exponent10 < 0) {  // 0.ddddddddd after 0 to 3 zeros
        Store(at, 0x3030303030302E30);  // "0.000000"
        at += 2 + (-exponent10 - 1);
        at[0] = first;
        Store(at + 1, eight);
        return at + 1 + kept;
    }
    // exponent10 + 1 digits before the point, the rest after it.
    at[0] = first;
    Store(at + 1, eight);
    const int whole = exponent10 + 1;
    if (kept <= exponent10) return at + whole;
    at[whole] = '.';
    Store(at + whole + 1, eight >> (8 * exponent10));  // exponent10 < kept <= 8
    return at + whole + 1 + (kept - exponent10);
}

// The longest row: "1.23456789e-308" (the index has at most 10 digits), a
// comma, "65535\r\n".
constexpr std::size_t kLongestRow = 15 + 1 + sample_lines::kLongestWordLine;

template <bool kTimed, bool kWords>
char* FormatRows(char* at, const SampleSpan& samples, double interval) {
    TimeColumn times;
    for (std::size_t i = 0; i < samples.count; ++i) {
        if constexpr (kTimed) {
            at = WriteTime(at, times, static_cast<double>(i) * interval);
        } else {
            at = std::to_chars(at, at + kSampleTimeRoom, i).ptr;
        }
        *at++ = ',';
        if constexpr (kWords) {
            at = sample_lines::StoreWordLine(at, WordSampleValue(samples.data, i));
        } else {
            at = sample_lines::StoreByteLine(at, samples.data[i]);
        }
    }
    return at;
}

}  // namespace

char* FormatSampleTime(char* at, TimeColumn& times, double time) { return WriteTime(at, times, time); }

bool SampleInterval(double sampleRate, double* interval) {
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return false;
    const std::string shortest = FormatShortestReal(sampleRate);
    return std::from_chars(shortest.data(), shortest.data() + shortest.size(), *interval).ec == std::errc();
}

bool AppendCsvTrace(std::string& out, const TraceFieldList& fields, const SampleSpan& samples) try {
    for (const TraceField& field : fields) {
        out += "# ";
        out += field.name;
        out += ": ";
        switch (field.kind) {
        case FieldKind::kInteger: AppendInteger(out, field.integer); break;
        case FieldKind::kReal: out += FormatShortestReal(field.real); break;
        case FieldKind::kText: out += field.text; break;
        }
        out += "\r\n";
    }
    double interval = 0.0;
    const bool timed = SampleInterval(FieldNamed(fields, "sample_rate").real, &interval);
    out += timed ? "time_s,level\r\n" : "index,level\r\n";
    // The rows are written into room made once, then cut to their length.
    const std::size_t start = out.size();
    out.resize(start + samples.count * kLongestRow + kSampleTimeRoom + sample_lines::kStoreSlack);
    char* const begin = out.data() + start;
    char* const end = timed ? (samples.words ? FormatRows<true, true>(begin, samples, interval)
                                             : FormatRows<true, false>(begin, samples, interval))
                            : (samples.words ? FormatRows<false, true>(begin, samples, interval)
                                             : FormatRows<false, false>(begin, samples, interval));
    out.resize(start + static_cast<std::size_t>(end - begin));
    return true;
} catch (const std::bad_alloc&) {
    return false;
}
