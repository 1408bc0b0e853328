// The start of a program on GTK, as Windows starts one.
#include "entry.h"

#include <gtk/gtk.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "gtk_backend.h"

namespace winapi {

int RunWinMain(int argc, char** argv, const char* name, const ResourceTables& resources) {
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "%s: cannot open the display\n", argc > 0 ? argv[0] : name);
        return 1;
    }
    // Needs the default GtkSettings, which exist only once GTK has opened the display.
    KeepNoState();
    UseResources(resources);
    std::string commandLine;
    // The program's own name is left out, as WinMain expects; no arguments give an empty string.
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    // Only its address matters, a non-null handle valid until the process ends.
    static char module;
    return WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, commandLine.data(), SW_SHOWNORMAL);
}

}  // namespace winapi
