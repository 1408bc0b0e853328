/*
 * Walks a record and a pattern side by side, one literal or one conversion per step, and stops at
 * the first that does not fit. For a conversion, ScanRecord skips white space, hands the rest of
 * the input to ReadInteger or ReadReal, or cuts the text itself, and moves on by the number of
 * characters used; 0 means no match and ends the scan. Text items are views into the input, so its
 * characters must outlive the result.
 */
#include "header_scan.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipSpace(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsScanSpace(text[pos])) ++pos;
    return pos;
}

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    return pos;
}

// Where a number's digits begin: past an optional sign.
std::size_t SkipSign(std::string_view text) { return !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0; }

// Decimal exponent of the first non-zero digit of a mantissa (digits with an
// optional point) times 10^exponent: tells a huge value from a tiny one.
long long LeadingExponent(std::string_view mantissa, long long exponent) {
    // Without a point the mantissa ends where one would stand, so its size serves as the point's
    // place.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    // A mantissa of zeros has no leading digit; 0 makes ReadReal choose zero, not infinity.
    if (first == std::string_view::npos) return 0;
    // Places count down from the point: "123.4" gives 3 - 0 - 1 = 2, "0.05" gives -(3 - 1) = -2.
    const long long position = first < point ? static_cast<long long>(point - first) - 1
                                             : -static_cast<long long>(first - point);
    return exponent + position;
}

}  // namespace

std::size_t ReadInteger(std::string_view text, std::int32_t minimum, std::int32_t maximum,
                        std::int32_t* value) {
    const bool negative = !text.empty() && text.front() == '-';
    std::size_t pos = SkipSign(text);
    const std::size_t digitsBegin = pos;
    pos = SkipDigits(text, pos);
    // A lone sign is no integer, and *value then keeps what it held.
    if (pos == digitsBegin) return 0;
    // Accumulate the magnitude, saturating well beyond any 32-bit value.
    constexpr long long kSaturated = 1LL << 40;
    long long magnitude = 0;
    for (std::size_t i = digitsBegin; i < pos; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Capping at each digit keeps a run of any length from overflowing, as ten times the cap
        // plus 9 still fits in a long long. The digits are still counted, so the caller skips the
        // whole number.
        if (magnitude > kSaturated) magnitude = kSaturated;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    *value = static_cast<std::int32_t>(std::clamp<long long>(signedValue, minimum, maximum));
    return pos;
}

std::size_t ReadReal(std::string_view text, float* value) {
    const bool negative = !text.empty() && text.front() == '-';
    std::size_t pos = SkipSign(text);
    const std::size_t mantissaBegin = pos;
    pos = SkipDigits(text, pos);
    std::size_t digitCount = pos - mantissaBegin;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fractionBegin = pos + 1;
        const std::size_t fractionEnd = SkipDigits(text, fractionBegin);
        digitCount += fractionEnd - fractionBegin;
        pos = fractionEnd;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, "." does not. Words such as
    // "inf" end here too, before from_chars could accept them.
    if (digitCount == 0) return 0;
    const std::size_t mantissaEnd = pos;

    long long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t e = pos + 1;
        bool negativeExponent = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            negativeExponent = text[e] == '-';
            ++e;
        }
        const std::size_t exponentEnd = SkipDigits(text, e);
        // An 'e' belongs to the number only when digits follow. In "2e+" pos stays at 1, which
        // leaves "e+" to the next part of the pattern.
        if (exponentEnd > e) {
            for (std::size_t i = e; i < exponentEnd; ++i) {
                exponent = exponent * 10 + (text[i] - '0');
                // The cap keeps a long exponent from overflowing; it is already far outside the
                // range of a float.
                if (exponent > 1000000) exponent = 1000000;
            }
            if (negativeExponent) exponent = -exponent;
            pos = exponentEnd;
        }
    }

    // from_chars takes no leading '+'; the sign is applied afterwards.
    const std::string_view number = text.substr(mantissaBegin, pos - mantissaBegin);
    float magnitude = 0.0f;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(),
                                              magnitude, std::chars_format::general);
    // from_chars reports the same error for too large and too small and leaves magnitude unset, so
    // the leading digit's exponent decides: "1e50" gives 50 and infinity, "0.001e-60" gives -63
    // and zero.
    if (error == std::errc::result_out_of_range) {
        const std::string_view mantissa = text.substr(mantissaBegin, mantissaEnd - mantissaBegin);
        magnitude = LeadingExponent(mantissa, exponent) > 0 ? std::numeric_limits<float>::infinity()
                                                            : 0.0f;
    } else if (error != std::errc{} || end != number.data() + number.size()) {
        return 0;
    }
    *value = negative ? -magnitude : magnitude;
    return pos;
}

ScanResult ScanRecord(std::string_view input, std::string_view pattern) {
    ScanResult result;
    std::size_t in = 0;
    std::size_t p = 0;
    // When the last item is filled the scan ends, and literals left in the pattern are not
    // compared.
    while (p < pattern.size() && result.count < ScanResult::kMaxItems) {
        const char literal = pattern[p];
        if (literal != '%') {
            // A literal takes exactly one equal character; white space is skipped before
            // conversions only.
            if (in >= input.size() || input[in] != literal) break;
            ++in;
            ++p;
            continue;
        }
        // A conversion: %d, %ld, %f, %s or %1s.
        std::string_view conversion = pattern.substr(p + 1);
        // The slot is filled in place but belongs to the result only once count moves past it.
        ScanItem& item = result.items[result.count];
        std::size_t used = 0;
        in = SkipSpace(input, in);
        const std::string_view rest = input.substr(in);
        if (conversion.starts_with("ld")) {
            used = ReadInteger(rest, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max(), &item.integer);
            p += 3;
        } else if (conversion.starts_with("d")) {
            used = ReadInteger(rest, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max(), &item.integer);
            p += 2;
        } else if (conversion.starts_with("f")) {
            used = ReadReal(rest, &item.real);
            p += 2;
        } else if (conversion.starts_with("1s")) {
            used = rest.empty() ? 0 : 1;
            item.text = rest.substr(0, used);
            p += 3;
        } else if (conversion.starts_with("s")) {
            while (used < rest.size() && !IsScanSpace(rest[used])) ++used;
            item.text = rest.substr(0, used);
            p += 2;
        } else {
            break;  // not a conversion this scanner knows
        }
        // No characters used means no match, so the item stays uncounted. With "%d,%f" and "
        // 7,2.5" the blank is skipped, 7 uses 1 character, the comma matches and 2.5 uses 3, which
        // leaves count at 2.
        if (used == 0) break;
        in += used;
        ++result.count;
    }
    return result;
}
