// Icons as the window system draws them: the first image of an .ico file
// decoded into RGBA pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

namespace winapi {

struct IconImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Decodes an uncompressed 1, 4 or 8 bit image with its transparency mask.
// Returns false when the file is not such an icon.
bool DecodeIcon(std::span<const unsigned char> ico, IconImage& image);

// The image behind an icon handle from LoadIcon.
const IconImage* IconImageOf(HICON icon);

}  // namespace winapi
