/*
 * Pins down three text readers with tables of cases: one for reals, one for integers, and one that
 * walks a record against a scanf-like pattern. The number readers return how many characters they
 * used, 0 meaning no number, and write the value through a pointer. ScanRecord returns the count
 * of items stored before the first mismatch, with the items themselves held by position.
 */
#include "header_scan.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

namespace {

struct RealCase {
    std::string_view text;
    std::size_t used;  // 0: no real
    float value;
};

// The two 39-digit rows differ by 1 in the last digit: the one ending in 448 lies exactly midway
// between the largest single and 2^128. A reader that rounded to double first would land on that
// midpoint for both and give infinity twice.
TEST(ReadReal, ReadsTheLongestDecimalPrefixRoundedToSingle) {
    const float inf = std::numeric_limits<float>::infinity();
    const RealCase cases[] = {
        {"5.0,", 3, 5.0f},
        {"+2.5", 4, 2.5f},
        {"-8.0E-04,", 8, -8.0e-4f},
        {".5", 2, 0.5f},
        {"7.", 2, 7.0f},
        {"1e5x", 3, 1e5f},
        {"1e+05", 5, 1e5f},
        {"1ex", 1, 1.0f},          // an exponent needs a digit
        {"1.5e-", 3, 1.5f},
        {"4.48", 4, std::bit_cast<float>(std::uint32_t{0x408F5C29})},
        {"3e-45", 5, std::bit_cast<float>(std::uint32_t{2})},  // nearest subnormal
        {"1e39", 4, inf},
        {"-1e999999999999", 15, -inf},
        {"340282356779733661637539395458142568448", 39, inf},  // the halfway point rounds up
        {"340282356779733661637539395458142568447", 39, std::numeric_limits<float>::max()},
        {"1e-50", 5, 0.0f},
        {"0.0000000000000000000000000000000000000000000000000001", 54, 0.0f},
        {"000123.25000", 12, 123.25f},
        {"", 0, 0.0f},
        {".", 0, 0.0f},
        {"-", 0, 0.0f},
        {"+.e5", 0, 0.0f},
        {"inf", 0, 0.0f},
        {"nan", 0, 0.0f},
        {"0x1p3", 1, 0.0f},       // no hexadecimal: the 0 alone
        {",5", 0, 0.0f},
    };
    for (const auto& c : cases) {
        float value = 0.0f;
        EXPECT_EQ(ReadReal(c.text, &value), c.used) << c.text;
        if (c.used != 0) {
            // Comparing bits catches a zero of the wrong sign, which == would let through.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(c.value))
                << c.text << " gave " << value;
        }
    }
}

// A value out of range is clamped, yet its digits are still used up, so a caller can go on reading
// behind it: "-40000" within -32768 to 32767 uses 6 characters and gives -32768.
TEST(ReadInteger, ReadsEveryDigitAndKeepsTheValueWithinTheWidth) {
    struct Case {
        std::string_view text;
        std::int32_t minimum, maximum;
        std::size_t used;
        std::int32_t value;
    } const cases[] = {
        {"4096,", INT32_MIN, INT32_MAX, 4, 4096},
        {"-12", INT32_MIN, INT32_MAX, 3, -12},
        {"+7", INT32_MIN, INT32_MAX, 2, 7},
        {"2147483647", INT32_MIN, INT32_MAX, 10, INT32_MAX},
        {"-2147483648", INT32_MIN, INT32_MAX, 11, INT32_MIN},
        {"2147483648", INT32_MIN, INT32_MAX, 10, INT32_MAX},
        {"99999999999999999999999", INT32_MIN, INT32_MAX, 23, INT32_MAX},
        {"-99999999999,", INT32_MIN, INT32_MAX, 12, INT32_MIN},
        {"32767", -32768, 32767, 5, 32767},
        {"32768", -32768, 32767, 5, 32767},
        {"-40000", -32768, 32767, 6, -32768},
        {"-", INT32_MIN, INT32_MAX, 0, 0},
        {"x1", INT32_MIN, INT32_MAX, 0, 0},
    };
    for (const auto& c : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(ReadInteger(c.text, c.minimum, c.maximum, &value), c.used) << c.text;
        if (c.used != 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// Literals do not add to the count. In "|CS,1,x" the %d stores 1 and the comma matches, then %ld
// meets the x, so the count is 1.
TEST(ScanRecord, StoresItemsUntilTheFirstMismatch) {
    struct Case {
        std::string_view input;
        std::string_view pattern;
        std::size_t count;
    } const cases[] = {
        {"|CS,1,4096,", "|CS,%d,%ld,", 2},
        {"|CS, 1,\t4096,", "|CS,%d,%ld,", 2},   // white space before numbers is skipped
        {"|CS ,1,4096,", "|CS,%d,%ld,", 0},     // but not before a literal
        {"|CS,1,x", "|CS,%d,%ld,", 1},
        {"|CS,1", "|CS,%d,%ld,", 1},
        {"|CS,70000,5,", "|CS,%d,%ld,", 2},     // a %d beyond 16 bits still matches
        {"|CD,1,2.0,3,4.0,5,6, E", "|CD,%d,%f,%d,%f,%d,%d,%1s", 7},
        {"|CD,1,2.0,3,4.0,5,6,", "|CD,%d,%f,%d,%f,%d,%d,%1s", 6},
        {"|NL,1,VKT320;|CS", "|NL,%d,%s;", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanRecord(c.input, c.pattern).count, c.count) << c.input;
    }
}

// The pattern's semicolon does not end a %s: the token takes it along and stops at the \r. Nothing
// is left for the literal to match, but both items are already stored, so the count stays 2.
TEST(ScanRecord, TokensRunToWhiteSpaceAndSingleCharactersSkipIt) {
    const ScanResult name = ScanRecord("|NL,1, VKT320;|CS,1,9,\r\nrest", "|NL,%d,%s;");
    ASSERT_EQ(name.count, 2u);
    EXPECT_EQ(name.items[1].text, "VKT320;|CS,1,9,");

    const ScanResult one = ScanRecord("|CD,1,2,3,4,5,6,\n Eq", "|CD,%d,%f,%d,%f,%d,%d,%1s");
    ASSERT_EQ(one.count, 7u);
    EXPECT_EQ(one.items[6].text, "E");
    EXPECT_EQ(one.items[1].real, 2.0f);
    EXPECT_EQ(one.items[3].real, 4.0f);
}

}  // namespace
