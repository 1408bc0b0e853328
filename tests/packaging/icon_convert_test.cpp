// The icon converter: Windows icon bitmaps to RGBA pixels, and the PNG file
// written from them. Expected PNG sums come from an independent zlib.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ico_reader.h"
#include "png_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as icon files and bitmaps store numbers: 0x1234 becomes 34 12. Bits above the
// sixteenth are dropped, which lets Put32 pass v >> 16 directly.
void Put16(Bytes* out, std::uint32_t v) {
    out->push_back(static_cast<std::uint8_t>(v));
    out->push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes* out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// PNG stores its numbers high byte first, the reverse of Put32. The indexing is unchecked, so four
// bytes must exist from at onwards.
std::uint32_t Get32Be(const Bytes& in, std::size_t at) {
    return static_cast<std::uint32_t>(in[at]) << 24 | in[at + 1] << 16 | in[at + 2] << 8 | in[at + 3];
}

// An icon bitmap as a drawing program writes it. `values` are top row first:
// palette indexes for 1 to 8 bits, 0xAARRGGBB for 24 and 32 bits; `mask` is
// 1 where the pixel is transparent.
struct Bitmap {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t bitCount;
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    // Holds width * height entries, as mask does whenever withMask is true; Encode indexes both by
    // row * width + x.
    std::vector<std::uint32_t> values;
    std::vector<int> mask;
    bool withMask = true;
};

// Builds the picture in the order an icon holds it: 40-byte header, palette, colour rows, then
// mask rows.
Bytes Encode(const Bitmap& bitmap) {
    Bytes out;
    Put32(&out, 40);
    Put32(&out, bitmap.width);
    // The height in an icon's bitmap header counts the colour rows and the mask rows together, so
    // two rows of picture are written as 4.
    Put32(&out, bitmap.height * 2);
    Put16(&out, 1);
    Put16(&out, bitmap.bitCount);
    // These are the last six header fields. All stay zero except the fifth, the number of palette
    // colours, which is 0 for 24 and 32 bits.
    for (int i = 0; i < 6; ++i) Put32(&out, i == 4 ? static_cast<std::uint32_t>(bitmap.palette.size()) : 0);
    for (const std::uint32_t colour : bitmap.palette) Put32(&out, colour);  // bytes B, G, R, 0

    // Rows are padded to a multiple of four bytes. Three pixels of 4 bits are 12 bits, and (12 +
    // 31) / 32 * 4 = 4; two pixels of 24 bits are 48 bits and take 8 bytes.
    const std::size_t stride = (bitmap.width * bitmap.bitCount + 31) / 32 * 4;
    // The test comes before the decrement takes effect in the body, so the unsigned row runs from
    // height - 1 down to 0 and the loop ends without using a wrapped value.
    for (std::uint32_t row = bitmap.height; row-- > 0;) {  // bottom row first
        Bytes line(stride, 0);
        for (std::uint32_t x = 0; x < bitmap.width; ++x) {
            const std::uint32_t value = bitmap.values[row * bitmap.width + x];
            if (bitmap.bitCount <= 8) {
                const std::size_t bit = x * bitmap.bitCount;
                // The leftmost pixel takes the highest bits. At 4 bits, x = 0 is shifted by 4 and
                // x = 1 by 0, both into byte 0. A value must fit in bitCount bits or it would
                // spill into its neighbour.
                line[bit / 8] |= static_cast<std::uint8_t>(value << (8 - bitmap.bitCount - bit % 8));
            } else {
                // Lowest byte first turns 0x00102030 into 30 20 10, that is blue, green, red. A
                // fourth byte, the alpha, is written at 32 bits only.
                for (std::uint32_t k = 0; k < bitmap.bitCount / 8; ++k) {
                    line[x * (bitmap.bitCount / 8) + k] = static_cast<std::uint8_t>(value >> (8 * k));
                }
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    if (!bitmap.withMask) return out;
    // The mask has one bit per pixel whatever the colour depth, so it needs its own stride.
    const std::size_t maskStride = (bitmap.width + 31) / 32 * 4;
    for (std::uint32_t row = bitmap.height; row-- > 0;) {
        Bytes line(maskStride, 0);
        for (std::uint32_t x = 0; x < bitmap.width; ++x) {
            if (bitmap.mask[row * bitmap.width + x] != 0) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

struct IconEntry {
    std::uint32_t width;
    std::uint32_t bitCount;
    Bytes data;
};

// Writes the whole directory before any picture data, and the data in the same order as the
// entries, since the offsets are added up on that assumption.
Bytes MakeIcon(const std::vector<IconEntry>& entries) {
    Bytes out;
    Put16(&out, 0);
    Put16(&out, 1);
    Put16(&out, static_cast<std::uint32_t>(entries.size()));
    // The first picture follows the 6-byte file header and 16 bytes per entry: with four entries
    // it starts at 70.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const IconEntry& entry : entries) {
        // The one width serves as both sides, so the 3 by 2 bitmap is listed as 3 by 3. The test
        // that expects a height of 2 thus needs the reader to take it from the bitmap header.
        out.push_back(static_cast<std::uint8_t>(entry.width));
        out.push_back(static_cast<std::uint8_t>(entry.width));
        out.push_back(0);
        out.push_back(0);
        Put16(&out, 1);
        Put16(&out, entry.bitCount);
        Put32(&out, static_cast<std::uint32_t>(entry.data.size()));
        Put32(&out, offset);
        offset += static_cast<std::uint32_t>(entry.data.size());
    }
    for (const IconEntry& entry : entries) out.insert(out.end(), entry.data.begin(), entry.data.end());
    return out;
}

Bytes MakeIcon(const Bitmap& bitmap) { return MakeIcon({{bitmap.width, bitmap.bitCount, Encode(bitmap)}}); }

// Size 0 asks for the largest picture. A refusal is recorded as a test failure with the reader's
// message, and the caller gets an empty image.
RgbaImage Decode(const Bytes& icon, std::uint32_t size = 0) {
    std::string error;
    const std::optional<IcoPicture> picture = ReadIcoPicture(icon, size, &error);
    EXPECT_TRUE(picture.has_value()) << error;
    return picture ? picture->image : RgbaImage{};
}

// Pixel (x, y) of a decoded picture as 0xRRGGBBAA.
std::uint32_t Pixel(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = &image.pixels[(y * image.width + x) * 4];
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Three columns (not a whole byte of pixels, so rows are padded) and two rows;
// the top-right pixel is transparent.
const std::vector<std::uint32_t> kPalette{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
const std::vector<std::uint32_t> kIndexes{1, 2, 3, 0, 3, 1};
// Covers the third pixel of the top row. Its index 3 would be blue, but kExpected has 0x00000000
// there: a masked pixel loses its colour as well as its alpha.
const std::vector<int> kMask{0, 0, 1, 0, 0, 0};
const std::vector<std::uint32_t> kExpected{0xFF0000FF, 0x00FF00FF, 0x00000000,
                                           0x000000FF, 0x0000FFFF, 0xFF0000FF};

TEST(IcoReader, PalettedBitmapsAtEveryDepthGiveTheSamePixels) {
    for (const std::uint32_t depth : {4u, 8u}) {
        SCOPED_TRACE(depth);
        const RgbaImage image = Decode(MakeIcon(Bitmap{3, 2, depth, kPalette, kIndexes, kMask}));
        ASSERT_EQ(image.width, 3u);
        ASSERT_EQ(image.height, 2u);
        for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Pixel(image, i % 3, i / 3), kExpected[i]) << i;
    }
}

TEST(IcoReader, OneBitBitmapTakesTheLeftmostPixelFromTheTopBit) {
    // Nine columns: the ninth pixel starts the second byte of each row.
    const std::vector<std::uint32_t> indexes{1, 0, 0, 0, 0, 0, 0, 0, 1,  0, 1, 0, 0, 0, 0, 0, 0, 0};
    const RgbaImage image = Decode(MakeIcon(Bitmap{9, 2, 1, {0x000000, 0xFFFFFF}, indexes, std::vector<int>(18, 0)}));
    for (std::uint32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(Pixel(image, i % 9, i / 9), indexes[i] != 0 ? 0xFFFFFFFFu : 0x000000FFu) << i;
    }
}

// The three cases: 24 bits have no alpha, so the mask decides; 32 bits with every alpha zero fall
// back to the mask; 32 bits with real alpha ignore it.
TEST(IcoReader, TrueColourUsesItsAlphaOrElseTheMask) {
    const std::vector<std::uint32_t> opaque{0x00102030, 0x00405060};
    const RgbaImage masked = Decode(MakeIcon(Bitmap{2, 1, 24, {}, opaque, {1, 0}}));
    EXPECT_EQ(Pixel(masked, 0, 0), 0x00000000u);
    EXPECT_EQ(Pixel(masked, 1, 0), 0x405060FFu);

    const RgbaImage noAlpha = Decode(MakeIcon(Bitmap{2, 1, 32, {}, opaque, {0, 1}}));
    EXPECT_EQ(Pixel(noAlpha, 0, 0), 0x102030FFu);
    EXPECT_EQ(Pixel(noAlpha, 1, 0), 0x00000000u);

    const std::vector<std::uint32_t> translucent{0x80102030, 0xFF405060};
    const RgbaImage alpha = Decode(MakeIcon(Bitmap{2, 1, 32, {}, translucent, {1, 1}}));
    EXPECT_EQ(Pixel(alpha, 0, 0), 0x10203080u);  // the mask is not applied over real alpha
    EXPECT_EQ(Pixel(alpha, 1, 0), 0x405060FFu);

    // With real alpha, the picture must also be accepted when the mask rows are absent from the
    // data.
    Bitmap maskless{2, 1, 32, {}, translucent, {}};
    maskless.withMask = false;
    EXPECT_EQ(Pixel(Decode(MakeIcon(maskless)), 0, 0), 0x10203080u);
}

TEST(IcoReader, PicksTheRequestedSizeOrTheLargest) {
    const Bytes small = Encode(Bitmap{1, 1, 4, kPalette, {1}, {0}});
    const Bytes large4 = Encode(Bitmap{2, 2, 4, kPalette, {2, 2, 2, 2}, {0, 0, 0, 0}});
    const Bytes large8 = Encode(Bitmap{2, 2, 8, kPalette, {3, 3, 3, 3}, {0, 0, 0, 0}});
    // Each picture has one colour, which tells them apart: red for size 1, green for size 2 at 4
    // bits, blue at 8 bits. The deepest is neither first nor last, so picking by position would
    // give the wrong colour.
    const Bytes icon = MakeIcon({{1, 4, small}, {2, 4, large4}, {2, 8, large8}, {1, 4, small}});

    EXPECT_EQ(Pixel(Decode(icon, 1), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(Decode(icon, 2), 0, 0), 0x0000FFFFu);  // the deeper of the two
    EXPECT_EQ(Pixel(Decode(icon, 0), 0, 0), 0x0000FFFFu);
    std::string error;
    EXPECT_FALSE(ReadIcoPicture(icon, 32, &error));
    EXPECT_EQ(error, "no picture of that size");
}

TEST(IcoReader, EmbeddedPngIsHandedOnAsItIs) {
    const Bytes png = EncodePng(RgbaImage{1, 1, {1, 2, 3, 4}});
    const Bytes icon = MakeIcon({{1, 32, png}});
    std::string error;
    const std::optional<IcoPicture> picture = ReadIcoPicture(icon, 0, &error);
    ASSERT_TRUE(picture.has_value()) << error;
    EXPECT_EQ(Bytes(picture->png.begin(), picture->png.end()), png);
}

TEST(IcoReader, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
    const Bytes good = MakeIcon(Bitmap{3, 2, 4, kPalette, kIndexes, kMask});
    std::string error;
    // Tries each shorter prefix, from the empty file to one that lacks just the last mask byte.
    // The message is not compared, because it may depend on where the cut falls.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(ReadIcoPicture(cut, 0, &error)) << length;
    }

    Bytes cursor = good;
    // Byte 2 is the low byte of the file type, 1 for icons and 2 for cursors.
    cursor[2] = 2;
    EXPECT_FALSE(ReadIcoPicture(cursor, 0, &error));
    EXPECT_EQ(error, "not an icon file");

    // A two-colour palette and an index of 3.
    EXPECT_FALSE(ReadIcoPicture(MakeIcon(Bitmap{1, 1, 4, {0, 0xFFFFFF}, {3}, {0}}), 0, &error));
    EXPECT_EQ(error, "colour index outside the palette");

    Bytes compressed = good;
    // Past the file header and the single directory entry, the field lies 16 bytes into the bitmap
    // header, at offset 38.
    compressed[6 + 16 + 16] = 2;  // biCompression: run-length coded
    EXPECT_FALSE(ReadIcoPicture(compressed, 0, &error));
    EXPECT_EQ(error, "compressed bitmaps are not supported");
}

TEST(PngWriter, SmallPictureMatchesAnIndependentEncoder) {
    const Bytes png = EncodePng(RgbaImage{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}});
    // 33 bytes: the 8-byte signature, then the IHDR chunk with its length, type, 13 data bytes and
    // CRC. The data says 2 wide, 1 high, 8 bits a channel, colour type 6 (RGBA).
    const Bytes signatureAndHeader{0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0,    0x0D,
                                   'I',  'H',  'D',  'R',  0,    0,    0,    2,    0,    0,    0,    1,
                                   8,    6,    0,    0,    0,    0xF4, 0x22, 0x7F, 0x8A};
    // Stops the test here if the file is too short for the iterator arithmetic below.
    ASSERT_GT(png.size(), signatureAndHeader.size() + 12);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(signatureAndHeader.size())),
              signatureAndHeader);
    const Bytes end{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_EQ(Bytes(png.end() - 12, png.end()), end);
    // The zlib stream ends with the Adler-32 of the filtered rows, before the IDAT's CRC.
    EXPECT_EQ(Get32Be(png, png.size() - 12 - 8), 0x0F7A037Eu);
}

TEST(PngWriter, LargePictureSpansSeveralStoredBlocks) {
    // 200 x 100 pixels: 80100 bytes of rows with their filter bytes, more than one block holds.
    RgbaImage image{200, 100, {}};
    for (std::uint32_t y = 0; y < 100; ++y) {
        for (std::uint32_t x = 0; x < 200; ++x) {
            for (std::uint32_t k = 0; k < 4; ++k) image.pixels.push_back(static_cast<std::uint8_t>(x * 7 + y * 13 + k));
        }
    }
    const Bytes png = EncodePng(image);
    // The first IDAT follows the signature (8) and the complete IHDR chunk (4 + 4 + 13 + 4 = 25).
    const std::size_t idat = 8 + 25;
    ASSERT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    const std::size_t idatLength = Get32Be(png, idat);

    Bytes rows;
    std::size_t at = idat + 8 + 2;  // past the zlib header
    bool last = false;
    // Walks the stored blocks: a byte that is 1 on the last block, the length and its complement,
    // low byte first, then the raw bytes. at() throws beyond the end, so a stream without a last
    // block cannot loop for ever.
    while (!last) {
        last = png.at(at) == 1;
        const std::uint32_t length = png.at(at + 1) | png.at(at + 2) << 8;
        const std::uint32_t complement = png.at(at + 3) | png.at(at + 4) << 8;
        EXPECT_EQ(length ^ complement, 0xFFFFu);
        rows.insert(rows.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 5),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 5 + length));
        at += 5 + length;
    }
    // After the last block, at stands on the 4-byte Adler-32, which must end exactly where the
    // IDAT data ends.
    EXPECT_EQ(at + 4, idat + 8 + idatLength);
    // 100 rows of 1 filter byte and 800 pixel bytes. The indexing below relies on this size.
    ASSERT_EQ(rows.size(), 80100u);
    for (std::uint32_t y = 0; y < 100; ++y) {
        EXPECT_EQ(rows[y * 801], 0) << y;  // no filter
        // Samples the third channel of the pixel at x = 5 in each row. The cast wraps as it did
        // when the picture was filled: in row 20, 35 + 260 + 2 = 297 becomes 41.
        EXPECT_EQ(rows[y * 801 + 1 + 4 * 5 + 2], static_cast<std::uint8_t>(5 * 7 + y * 13 + 2)) << y;
    }
    EXPECT_EQ(Get32Be(png, at), 0x0E9191D6u);
}

}  // namespace
