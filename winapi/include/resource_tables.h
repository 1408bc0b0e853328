// A module's resources as tables, for builds that have no resource
// compiler: rc_tables_gen reads the program's resource script at build time
// and writes them as the definition of resources::Tables(). The program
// hands them to the layer; the layer holds no resources of its own.
#pragma once

#include <cstdint>
#include <span>

namespace winapi {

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

struct ResourceTables {
    std::span<const DialogTemplate> dialogs;
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
};

// The tables in which LoadString, LoadIcon and CreateDialog look from now
// on, as Windows looks in the program's module. They must outlive their use.
void UseResources(const ResourceTables& tables);

}  // namespace winapi

namespace resources {

// The program's tables, generated from its script. Declared here as
// <windows.h> declares WinMain: the program defines it, the layer never
// calls it.
const winapi::ResourceTables& Tables();

}  // namespace resources
