// ico2png ICON.ico OUTPUT.png [SIZE]: writes one picture of a Windows icon
// file as a PNG (the one SIZE pixels wide, else the largest), for the
// desktop's icon theme.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ico_reader.h"
#include "png_writer.h"

// Exits with 2 for bad arguments, 1 when the icon cannot be read or decoded or the PNG cannot be
// written, and 0 on success.
int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: ico2png ICON.ico OUTPUT.png [SIZE]\n");
        return 2;
    }
    std::uint32_t size = 0;
    if (argc == 4) {
        char* end = nullptr;
        const unsigned long wanted = std::strtoul(argv[3], &end, 10);
        // An empty SIZE also leaves end at a terminator, so it needs its own test. "64px" stops at
        // the p and is refused.
        if (*argv[3] == '\0' || *end != '\0' || wanted == 0 || wanted > 256) {
            std::fprintf(stderr, "ico2png: SIZE must be 1 to 256, not %s\n", argv[3]);
            return 2;
        }
        size = static_cast<std::uint32_t>(wanted);
    }

    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ico2png: cannot read %s\n", argv[1]);
        return 1;
    }
    // picture->png below is a view into these bytes, so they must stay alive until the PNG has
    // been copied.
    const std::vector<std::uint8_t> icon{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const std::optional<IcoPicture> picture = ReadIcoPicture(icon, size, &error);
    if (!picture) {
        std::fprintf(stderr, "ico2png: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // An embedded PNG goes out byte for byte; only a decoded bitmap is encoded.
    const std::vector<std::uint8_t> png =
        picture->png.empty() ? EncodePng(picture->image)
                             : std::vector<std::uint8_t>(picture->png.begin(), picture->png.end());

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // only then.
    out.close();
    if (!out) {
        std::fprintf(stderr, "ico2png: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
