// A decoded picture: rows top to bottom, four bytes (red, green, blue,
// alpha) per pixel.
#pragma once

#include <cstdint>
#include <vector>

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};
