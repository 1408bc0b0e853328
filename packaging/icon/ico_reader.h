// Reads one picture of a Windows icon file (.ico): the bitmap kinds the
// project's icons use (1, 4 and 8 bits with a palette, 24 and 32 bits) with
// their transparency mask.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "rgba_image.h"

struct IcoPicture {
    RgbaImage image;     // empty when the entry already holds a PNG
    std::span<const std::uint8_t> png;  // the embedded PNG, copied as it is
};

// Picks the entry whose width is `size` (the deepest colour first), or the
// largest when `size` is 0. On failure returns nothing and says why in `error`.
std::optional<IcoPicture> ReadIcoPicture(std::span<const std::uint8_t> file, std::uint32_t size,
                                         std::string* error);
