// Writes a picture as a PNG file: 8-bit RGBA, no interlace, the pixel data
// in stored (uncompressed) deflate blocks, which every PNG reader accepts.
#pragma once

#include <cstdint>
#include <vector>

#include "rgba_image.h"

std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
