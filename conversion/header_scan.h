// A small formatted-input scanner for the header records, following the
// scanf rules the records are written for, independent of the C locale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One item stored by a scan.
struct ScanItem {
    std::int32_t integer = 0;  // %d (16 bits) and %ld (32 bits)
    float real = 0.0f;         // %f
    std::string_view text;     // %s and %1s
};

struct ScanResult {
    static constexpr std::size_t kMaxItems = 12;
    std::array<ScanItem, kMaxItems> items{};
    std::size_t count = 0;  // items stored before the first mismatch
};

// Scans input with a pattern of literal characters and the conversions
// %d, %ld, %f, %s and %1s. Items are stored in order until the first one
// that does not match. An integer too large for its width still matches (its
// digits are its input item) and is stored as the nearest value the width
// holds, so the fields after it are read as usual.
ScanResult ScanRecord(std::string_view input, std::string_view pattern);

// Reads a decimal real (sign, digits, optional point and fraction, optional
// exponent; no inf, nan or hexadecimal) at the start of text, the longest
// valid prefix, rounded to the nearest single. Values beyond the single
// range become infinities, values below it zero or subnormals. Returns the
// number of characters used, 0 when there is no real there.
std::size_t ReadReal(std::string_view text, float* value);

// Reads an optionally signed decimal integer at the start of text, the
// longest valid prefix; a value outside [minimum, maximum] is stored as the
// nearer bound. Returns the number of characters used, 0 when there is no
// integer there.
std::size_t ReadInteger(std::string_view text, std::int32_t minimum, std::int32_t maximum,
                        std::int32_t* value);

// White space as the C library's isspace sees it in the "C" locale.
constexpr bool IsScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
