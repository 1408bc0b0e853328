/*
 * Picks one entry from an icon's directory and returns its picture, either as a view of an
 * embedded PNG or decoded into top-down RGBA. The chosen entry's byte range is checked against the
 * file and cut out, and the PNG signature decides which of the two it is. DecodeBitmap then works
 * on that slice alone, with offsets counted from its start. Reader's U8, U16, U32 and Bytes check
 * nothing themselves, so a Has covering the range must come first.
 */
#include "ico_reader.h"

#include <array>
#include <cstring>

namespace {

constexpr std::size_t kDirSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint16_t kIconType = 1;
constexpr std::uint32_t kUncompressed = 0;  // BI_RGB
constexpr std::uint32_t kMaxSide = 1024;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Little-endian reads that never leave the file: a read past its end fails.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Subtracting instead of adding keeps a huge offset or count from wrapping around. With 10
    // bytes, offset 6 and count 4 pass, count 5 fails, and offset 12 fails before the subtraction.
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint32_t U8(std::size_t offset) const { return bytes_[offset]; }
    std::uint32_t U16(std::size_t offset) const { return U8(offset) | U8(offset + 1) << 8; }
    std::uint32_t U32(std::size_t offset) const { return U16(offset) | U16(offset + 2) << 16; }
    std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t count) const {
        return bytes_.subspan(offset, count);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// One directory entry as the file gives it, except that width 0 has already become 256. The size
// and offset are unchecked until the entry is chosen.
struct Entry {
    std::uint32_t width;  // 0 in the file stands for 256
    std::uint32_t bitCount;
    std::uint32_t size;
    std::uint32_t offset;
};

// A 1-bit row 33 pixels wide gives (33 + 31) / 32 * 4 = 8 bytes; one 32 pixels wide gives 4.
std::size_t RowStride(std::uint32_t width, std::uint32_t bitCount) {
    return (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;  // rows end on 4-byte boundaries
}

// Returns false so that a bool function can record the reason and fail in one statement. The error
// pointer must not be null.
bool Fail(std::string* error, const char* why) {
    *error = why;
    return false;
}

bool DecodeBitmap(std::span<const std::uint8_t> data, RgbaImage* image, std::string* error) {
    const Reader in(data);
    if (!in.Has(0, kInfoHeaderSize)) return Fail(error, "truncated bitmap header");
    const std::uint32_t headerSize = in.U32(0);
    const std::uint32_t width = in.U32(4);
    const std::uint32_t doubledHeight = in.U32(8);  // colour bitmap and mask, one above the other
    const std::uint32_t bitCount = in.U16(14);
    const std::uint32_t compression = in.U32(16);
    const std::uint32_t coloursUsed = in.U32(32);
    if (headerSize < kInfoHeaderSize || !in.Has(0, headerSize)) return Fail(error, "bad bitmap header size");
    // The limit on both sides keeps the size products below small. A negative height reads as a
    // huge unsigned number and is refused here too.
    if (width == 0 || width > kMaxSide || doubledHeight == 0 || doubledHeight % 2 != 0 ||
        doubledHeight / 2 > kMaxSide) {
        return Fail(error, "bad bitmap size");
    }
    if (compression != kUncompressed) return Fail(error, "compressed bitmaps are not supported");
    const std::uint32_t height = doubledHeight / 2;

    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    if (!paletted && bitCount != 24 && bitCount != 32) return Fail(error, "unsupported colour depth");
    // A count of 0 stands for the full palette, such as 16 colours at 4 bits.
    const std::size_t paletteLength = !paletted ? 0 : coloursUsed != 0 ? coloursUsed : std::size_t{1} << bitCount;
    if (paletteLength > 256) return Fail(error, "bad palette size");
    const std::size_t paletteOffset = headerSize;
    const std::size_t colourOffset = paletteOffset + paletteLength * 4;
    const std::size_t colourStride = RowStride(width, bitCount);
    // The parts follow one another: header, palette, colour rows, mask rows. A 16 by 16 picture at
    // 4 bits with a 40-byte header has its colours at 40 + 64 = 104 and its mask at 104 + 8 * 16 =
    // 232.
    const std::size_t maskOffset = colourOffset + colourStride * height;
    const std::size_t maskStride = RowStride(width, 1);
    if (!in.Has(colourOffset, colourStride * height)) return Fail(error, "truncated colour bitmap");
    // Some 32-bit icons carry no mask: their alpha channel alone says what shows.
    const bool hasMask = in.Has(maskOffset, maskStride * height);
    if (!hasMask && bitCount != 32) return Fail(error, "truncated transparency mask");

    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    bool anyAlpha = false;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t row = height - 1 - y;  // bitmaps are stored bottom row first
        const std::size_t colourRow = colourOffset + row * colourStride;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = &image->pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            std::size_t bgr;  // offset of the blue, green, red triple
            if (paletted) {
                // At 4 bits, pixel 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half.
                // Pixel 2 takes the high half of the same byte with shift 4.
                const std::size_t bitOffset = static_cast<std::size_t>(x) * bitCount;
                const std::uint32_t byte = in.U8(colourRow + bitOffset / 8);
                // The leftmost pixel sits in the most significant bits.
                const std::uint32_t shift = 8 - bitCount - static_cast<std::uint32_t>(bitOffset % 8);
                const std::uint32_t index = (byte >> shift) & ((1u << bitCount) - 1);
                // A palette may be shorter than the depth allows, so an index can point beyond it
                // into the colour rows.
                if (index >= paletteLength) return Fail(error, "colour index outside the palette");
                bgr = paletteOffset + index * 4;
                pixel[3] = 0xFF;
            } else {
                bgr = colourRow + static_cast<std::size_t>(x) * (bitCount / 8);
                pixel[3] = bitCount == 32 ? static_cast<std::uint8_t>(in.U8(bgr + 3)) : 0xFF;
                anyAlpha = anyAlpha || (bitCount == 32 && pixel[3] != 0);
            }
            pixel[0] = static_cast<std::uint8_t>(in.U8(bgr + 2));
            pixel[1] = static_cast<std::uint8_t>(in.U8(bgr + 1));
            pixel[2] = static_cast<std::uint8_t>(in.U8(bgr));
        }
    }
    // One non-zero alpha value makes the alpha channel count and the mask is ignored. If alpha is
    // zero throughout, the mask decides when there is one; otherwise the picture stays fully
    // transparent.
    if (bitCount == 32 && (anyAlpha || !hasMask)) return true;

    for (std::uint32_t y = 0; y < height; ++y) {
        const std::size_t maskRow = maskOffset + (height - 1 - y) * maskStride;
        for (std::uint32_t x = 0; x < width; ++x) {
            // A set bit means transparent. Pixel 10 is in byte 1 of the row, at bit 7 - 2 = 5.
            const bool transparent = (in.U8(maskRow + x / 8) >> (7 - x % 8) & 1) != 0;
            std::uint8_t* pixel = &image->pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            if (transparent) std::memset(pixel, 0, 4);
            else pixel[3] = 0xFF;
        }
    }
    return true;
}

}  // namespace

// A returned PNG is a view into `file`, so the caller must keep those bytes alive while using it.
std::optional<IcoPicture> ReadIcoPicture(std::span<const std::uint8_t> file, std::uint32_t size,
                                         std::string* error) {
    const Reader in(file);
    if (!in.Has(0, kDirSize) || in.U16(0) != 0 || in.U16(2) != kIconType) {
        Fail(error, "not an icon file");
        return std::nullopt;
    }
    const std::uint32_t count = in.U16(4);
    if (!in.Has(kDirSize, count * kEntrySize)) {
        Fail(error, "truncated icon directory");
        return std::nullopt;
    }

    std::optional<Entry> chosen;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kDirSize + i * kEntrySize;
        const Entry entry{in.U8(at) == 0 ? 256u : in.U8(at), in.U16(at + 6), in.U32(at + 8), in.U32(at + 12)};
        if (size != 0 && entry.width != size) continue;
        // Among equal widths the deeper colour wins, and on a full tie the earlier entry stays.
        // With size 0, entries of 32 pixels at 32 bits, 48 at 8 and 48 at 32 end with the third.
        if (!chosen || (size == 0 && entry.width > chosen->width) ||
            (entry.width == chosen->width && entry.bitCount > chosen->bitCount)) {
            chosen = entry;
        }
    }
    if (!chosen) {
        Fail(error, size != 0 ? "no picture of that size" : "no picture");
        return std::nullopt;
    }
    // Only the chosen entry is checked, so a bad range in another one does not make the file fail.
    if (!in.Has(chosen->offset, chosen->size)) {
        Fail(error, "picture data outside the file");
        return std::nullopt;
    }

    const std::span<const std::uint8_t> data = in.Bytes(chosen->offset, chosen->size);
    IcoPicture picture;
    // Data shorter than the signature falls through to DecodeBitmap, which refuses it as a
    // truncated header.
    if (data.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), data.begin())) {
        picture.png = data;
        return picture;
    }
    if (!DecodeBitmap(data, &picture.image, error)) return std::nullopt;
    return picture;
}
