/*
 * Reads the first directory entry of an .ico file and expands its palette bitmap to RGBA. The
 * header fields are checked first, then the end of the palette, colour rows and mask rows is
 * compared with the bitmap's length. The output is written only after that, so a false return
 * leaves the caller's image as it was.
 */
#include "icon_image.h"

namespace winapi {

namespace {

// Little-endian: the loop starts at the highest byte, so bytes 28 01 give 0x0128. The caller
// checks the range beforehand.
std::uint32_t Read(std::span<const unsigned char> bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

}  // namespace

bool DecodeIcon(std::span<const unsigned char> ico, IconImage& image) {
    constexpr std::size_t kDirectory = 6, kEntry = 16, kInfo = 40;
    if (ico.size() < kDirectory + kEntry) return false;
    if (Read(ico, 0, 2) != 0 || Read(ico, 2, 2) != 1 || Read(ico, 4, 2) == 0) return false;
    const std::size_t size = Read(ico, kDirectory + 8, 4);
    const std::size_t offset = Read(ico, kDirectory + 12, 4);
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (offset > ico.size() || size > ico.size() - offset || size < kInfo) return false;
    const auto bitmap = ico.subspan(offset, size);
    if (Read(bitmap, 0, 4) != kInfo || Read(bitmap, 16, 4) != 0) return false;
    const int width = static_cast<int>(Read(bitmap, 4, 4));
    const int height = static_cast<int>(Read(bitmap, 8, 4)) / 2;  // colour bitmap and mask
    const int bits = static_cast<int>(Read(bitmap, 14, 2));
    if (width <= 0 || width > 256 || height <= 0 || height > 256) return false;
    if (bits != 1 && bits != 4 && bits != 8) return false;
    std::size_t colours = Read(bitmap, 32, 4);
    // Zero stands for a full palette, 16 entries at 4 bits.
    if (colours == 0) colours = std::size_t{1} << bits;
    // Rows are padded to 32 bits: 33 pixels at depth 1 take 8 bytes.
    const auto rowBytes = [](int pixels, int depth) {
        return static_cast<std::size_t>((pixels * depth + 31) / 32 * 4);
    };
    const std::size_t palette = kInfo;
    const std::size_t colourAt = palette + colours * 4;
    const std::size_t maskAt = colourAt + rowBytes(width, bits) * static_cast<std::size_t>(height);
    if (maskAt + rowBytes(width, 1) * static_cast<std::size_t>(height) > bitmap.size()) return false;

    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    image.rgba.assign(static_cast<std::size_t>(width * height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        const int stored = height - 1 - y;  // bottom-up
        const std::size_t colourRow = colourAt + rowBytes(width, bits) * static_cast<std::size_t>(stored);
        const std::size_t maskRow = maskAt + rowBytes(width, 1) * static_cast<std::size_t>(stored);
        for (int x = 0; x < width; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
            const unsigned byte = bitmap[colourRow + bit / 8];
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 gives bit 12, so byte
            // 1 shifted by 0, its low half.
            const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            const bool clear = (bitmap[maskRow + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
            std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y * width + x)) * 4];
            // A skipped pixel keeps the zeros from assign, so it is fully transparent.
            if (clear || index >= colours) continue;
            const std::size_t entry = palette + index * 4;  // blue, green, red, unused
            pixel[0] = bitmap[entry + 2];
            pixel[1] = bitmap[entry + 1];
            pixel[2] = bitmap[entry];
            pixel[3] = 255;
        }
    }
    return true;
}

}  // namespace winapi
