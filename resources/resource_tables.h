// The module's resources as tables, generated at build time from the
// resource script (quentaro.rc) for builds that have no resource compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace resources {

struct DialogControl {
    const char* text;
    int id;
    const char* className;
    std::uint32_t style;
    short x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
    const char* name;
    std::uint32_t style;
    short x, y, cx, cy;  // dialog units
    const char* caption;
    const char* fontName;
    int pointSize;
    std::span<const DialogControl> controls;
};

struct StringResource {
    unsigned id;
    const char* text;
};

struct IconResource {
    const char* name;
    std::span<const unsigned char> ico;  // the whole .ico file
};

std::span<const DialogTemplate> Dialogs();
std::span<const StringResource> Strings();
std::span<const IconResource> Icons();

}  // namespace resources
