/*
 * Builds a PNG in memory: the signature, then a header chunk, one chunk with the pixel data and an
 * empty end chunk. PutChunk frames each of them with its length and checksum, while StoredZlib
 * wraps the rows without compressing them and adds a checksum of its own. Nothing here reports
 * failure, so image.pixels must really hold width * height * 4 bytes; the row copies do not check
 * it.
 */
#include "png_writer.h"

#include <array>
#include <string_view>

namespace {

// The largest length that a stored block's 16-bit length field can hold.
constexpr std::size_t kMaxStoredBlock = 65535;
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeRgba = 6;
constexpr std::uint8_t kNoFilter = 0;

// Computed at compile time: the CRC remainder of each byte value, so that Crc32 takes a byte per
// step instead of a bit.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : data) {
        // Reducing at every byte keeps both sums below the modulus, so they fit the 16-bit halves
        // of the result.
        a = (a + byte) % kModulus;
        b = (b + a) % kModulus;
    }
    return b << 16 | a;
}

void PutU32(std::vector<std::uint8_t>* out, std::uint32_t value) {  // big-endian, as PNG wants
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length field counts the data alone, without the type or the checksum.
void PutChunk(std::vector<std::uint8_t>* out, std::string_view type, const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out->size();
    out->insert(out->end(), type.begin(), type.end());
    out->insert(out->end(), data.begin(), data.end());
    PutU32(out, Crc32(out->data() + typeAt, out->size() - typeAt));  // over type and data
}

// A zlib stream of stored blocks holding `raw`.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out{0x78, 0x01};  // deflate, 32K window, no dictionary
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets the final block a stream must have.
    // 70000 bytes become blocks of 65535 and 4465, the second marked last.
    do {
        const std::size_t length = std::min(kMaxStoredBlock, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        // The length is repeated with its bits inverted, low byte first like the length itself.
        out.push_back(static_cast<std::uint8_t>(~length));
        out.push_back(static_cast<std::uint8_t>(~length >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    PutU32(&out, Adler32(raw));
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

    std::vector<std::uint8_t> header;
    PutU32(&header, image.width);
    PutU32(&header, image.height);
    header.insert(header.end(), {kBitDepth, kColourTypeRgba, 0, 0, 0});  // deflate, adaptive filters, no interlace
    PutChunk(&out, "IHDR", header);

    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        // A filter byte precedes each row, so a picture 2 pixels wide takes 1 + 8 bytes a row.
        raw.push_back(kNoFilter);
        const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y * stride);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    PutChunk(&out, "IDAT", StoredZlib(raw));
    PutChunk(&out, "IEND", {});
    return out;
}
