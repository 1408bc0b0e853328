// Single-precision storage of double-precision results, with IEEE overflow
// and division rules spelled out so that no out-of-range conversion or
// division by zero is left to the compiler.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The double rounded to the nearest single; beyond the single range, an
// infinity of the same sign.
inline float ToSingle(double value) {
    // Halfway between FLT_MAX and 2^128: from here on the nearest single is
    // infinity (the tie goes to the even pattern, which is infinity).
    constexpr double kOverflow = 0x1.ffffffp127;
    constexpr float kMax = std::numeric_limits<float>::max();
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    if (value > kMax) return kMax;
    if (value < -kMax) return -kMax;
    return static_cast<float>(value);
}

// IEEE quotient, including division by a zero of either sign.
inline double Divide(double numerator, double denominator) {
    if (denominator != 0.0) return numerator / denominator;
    if (numerator == 0.0 || std::isnan(numerator)) return std::numeric_limits<double>::quiet_NaN();
    const bool negative = std::signbit(numerator) != std::signbit(denominator);
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
}

// The value truncated toward zero, when it is finite and fits in 32 bits.
inline bool TruncateToInt32(double value, std::int32_t* result) {
    if (!std::isfinite(value)) return false;
    const double truncated = std::trunc(value);
    if (truncated < -2147483648.0 || truncated > 2147483647.0) return false;
    *result = static_cast<std::int32_t>(truncated);
    return true;
}
