#include "trace_csv.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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
// The fast path finds the 9 digits exactly: a double is m x 2^e, so
// time x 10^k = m x 5^k x 2^(e+k), an integer product shifted right, whose
// remainder tells the rounding with no error. It takes 1 <= k <= 27 (5^27
// is below 2^63: the product fits 128 bits), which holds for times from
// about 1e-19 to 1e8; other times, and exact ties (to_chars rounds them to
// even), are left to to_chars.
__extension__ using Unsigned128 = unsigned __int128;

constexpr int kLargestScale = 27;

struct PowersOfFive {
    std::array<std::uint64_t, kLargestScale + 1> power{};
    constexpr PowersOfFive() {
        power[0] = 1;
        for (int k = 1; k <= kLargestScale; ++k) power[k] = power[k - 1] * 5;
    }
};
constexpr PowersOfFive kPowersOfFive;

constexpr std::uint64_t kSmallestNine = 100'000'000;
constexpr std::uint64_t kNineDigitsEnd = 1'000'000'000;
constexpr std::uint64_t kEightZeros = 0x3030303030303030;  // "00000000"

// time x 10^scale, an integer (truncated) and the part below it as a
// fraction of 2^shift.
struct Scaled {
    std::uint64_t whole;
    Unsigned128 rest;
    int shift;
};

inline Scaled ScaleByPowerOfTen(std::uint64_t mantissa, int exponent, int scale) {
    const Unsigned128 product = Unsigned128{mantissa} * kPowersOfFive.power[scale];
    const int shift = -(exponent + scale);  // 22 to 90 for the scales taken
    return {static_cast<std::uint64_t>(product >> shift), product & ((Unsigned128{1} << shift) - 1), shift};
}

// The 9 significant digits of time rounded (an integer 1e8 to 1e9 - 1) and
// its decimal exponent; false when the fast path does not apply.
bool NineDigits(double time, std::uint64_t* digits, int* decimalExponent) {
    const auto bits = std::bit_cast<std::uint64_t>(time);
    const auto biased = static_cast<int>(bits >> 52);  // the sign bit is 0 for times taken
    if (biased == 0 || biased >= 0x7FF) return false;  // zero, subnormal, negative, not finite
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    const int exponent = biased - 1075;  // time = mantissa x 2^exponent
    // floor(log10(2^(exponent + 52))), exact for these exponents; the time's
    // own decimal exponent is this or one more.
    const int lowest10 = ((exponent + 52) * 78913) >> 18;
    int scale = 8 - lowest10;
    if (scale < 1 || scale > kLargestScale) return false;
    Scaled scaled = ScaleByPowerOfTen(mantissa, exponent, scale);
    if (scaled.whole >= kNineDigitsEnd) scaled = ScaleByPowerOfTen(mantissa, exponent, --scale);
    if (scaled.whole < kSmallestNine || scaled.whole >= kNineDigitsEnd) return false;  // not reached
    const Unsigned128 half = Unsigned128{1} << (scaled.shift - 1);
    if (scaled.rest == half) return false;
    std::uint64_t rounded = scaled.whole + (scaled.rest > half);
    int exponent10 = 8 - scale;
    if (rounded == kNineDigitsEnd) {
        rounded = kSmallestNine;
        ++exponent10;
    }
    if (exponent10 > 8) return false;  // the exponent form with "e+09"
    *digits = rounded;
    *decimalExponent = exponent10;
    return true;
}

}  // namespace

char* FormatSampleTime(char* at, double time) {
    std::uint64_t digits = 0;
    int exponent10 = 0;
    if (!NineDigits(time, &digits, &exponent10))
        return std::to_chars(at, at + kSampleTimeRoom, time, std::chars_format::general, 9).ptr;

    // The first digit, and the other eight as text, the first in the low byte.
    const auto first = static_cast<char>('0' + digits / kSmallestNine);
    const std::uint64_t others = digits % kSmallestNine;
    const auto& four = sample_lines::kFourDigits.digits;
    const std::uint64_t eight = (four[others / 10000] & 0xFFFFFFFF) | (four[others % 10000] & 0xFFFFFFFF) << 32;
    // Those of the eight left when the trailing zeros are dropped.
    const std::uint64_t values = eight - kEightZeros;
    const int kept = values == 0 ? 0 : 8 - std::countl_zero(values) / 8;

    if (exponent10 < -4) {  // d.dddddddde-NN, NN 05 to 19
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
    char text[16];
    text[0] = first;
    Store(text + 1, eight);
    const int whole = exponent10 + 1;
    std::memcpy(at, text, 9);
    if (kept + 1 <= whole) return at + whole;
    at[whole] = '.';
    std::memcpy(at + whole + 1, text + whole, static_cast<std::size_t>(9 - whole));
    return at + whole + 1 + (kept + 1 - whole);
}

bool SampleInterval(double sampleRate, double* interval) {
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return false;
    const std::string shortest = FormatShortestReal(sampleRate);
    return std::from_chars(shortest.data(), shortest.data() + shortest.size(), *interval).ec == std::errc();
}

namespace {

// The longest row: "1.23456789e-308" (the index has at most 10 digits), a
// comma, "65535\r\n".
constexpr std::size_t kLongestRow = 15 + 1 + sample_lines::kLongestWordLine;

template <bool kTimed, bool kWords>
char* FormatRows(char* at, const SampleSpan& samples, double interval) {
    for (std::size_t i = 0; i < samples.count; ++i) {
        if constexpr (kTimed) {
            at = FormatSampleTime(at, static_cast<double>(i) * interval);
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
