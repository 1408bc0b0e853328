// The sample lines "N\r\n" of the .ASC (and the levels of the CSV rows),
// made from tables with 8-byte stores: each store writes a whole line (at
// most 7 bytes) and whatever follows it, and the end then moves by the
// line's length, so the next line overwrites the rest. The buffer needs
// kStoreSlack bytes beyond the longest text. The words are built least
// significant byte first, which is the first byte in memory on the
// little-endian machines this runs on; elsewhere they are stored bytewise.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sample_lines {

constexpr std::size_t kStoreSlack = 8;
constexpr std::size_t kLongestByteLine = 5;  // "255\r\n"
constexpr std::size_t kLongestWordLine = 7;  // "65535\r\n"
constexpr std::uint64_t kLineEndBytes = '\r' | '\n' << 8;

inline char* Store(char* at, std::uint64_t text) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &text, sizeof text);
    } else {
        for (std::size_t k = 0; k < sizeof text; ++k) at[k] = static_cast<char>(text >> (8 * k));
    }
    return at;
}

// "N\r\n" for every byte value in the low bytes, its length in the top one.
struct ByteLines {
    std::array<std::uint64_t, 256> line{};
    constexpr ByteLines() {
        for (unsigned value = 0; value < 256; ++value) {
            std::uint64_t text = 0;
            unsigned n = 0;
            const auto put = [&](unsigned c) { text |= std::uint64_t{c} << (8 * n++); };
            if (value >= 100) put('0' + value / 100);
            if (value >= 10) put('0' + value / 10 % 10);
            put('0' + value % 10);
            put('\r');
            put('\n');
            line[value] = text | std::uint64_t{n} << 56;
        }
    }
};
inline constexpr ByteLines kByteLines;

// The four digits of every value 0 to 9999, zero-filled, first digit in the
// low byte; the number of digits it has without the zeros in the top byte.
struct FourDigits {
    std::array<std::uint64_t, 10000> digits{};
    constexpr FourDigits() {
        for (unsigned value = 0; value < 10000; ++value) {
            std::uint64_t text = 0;
            unsigned place = 1000;
            for (unsigned k = 0; k < 4; ++k, place /= 10) text |= std::uint64_t{'0' + value / place % 10} << (8 * k);
            const unsigned significant = 1u + (value >= 10) + (value >= 100) + (value >= 1000);
            digits[value] = text | std::uint64_t{significant} << 56;
        }
    }
};
inline constexpr FourDigits kFourDigits;

// The line of byte value (0 to 255) at at; returns the end of the line.
inline char* StoreByteLine(char* at, unsigned value) {
    const std::uint64_t line = kByteLines.line[value];
    return Store(at, line) + (line >> 56);
}

// The line of word value (0 to 65535) at at; returns the end of the line.
inline char* StoreWordLine(char* at, unsigned value) {
    constexpr std::uint64_t kDigitBytes = 0xFFFFFFFF;
    const unsigned high = value / 10000;  // 0 to 6
    const std::uint64_t low = kFourDigits.digits[value % 10000];
    // Five digits with leading zeros, then CR LF; the zeros are shifted out.
    const std::uint64_t padded = std::uint64_t{'0' + high} | (low & kDigitBytes) << 8 | kLineEndBytes << 40;
    const unsigned digits = high != 0 ? 5u : static_cast<unsigned>(low >> 56);
    return Store(at, padded >> (8 * (5 - digits))) + digits + 2;
}

}  // namespace sample_lines
