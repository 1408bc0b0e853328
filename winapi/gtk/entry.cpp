// The program's main(): starts GTK and calls WinMain as Windows would, as
// the only instance (each process is its own).
#include <gtk/gtk.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "file_system.h"
#include "gtk_backend.h"

int main(int argc, char** argv) {
    // First, so that no file opened from here on (an .ASC among them) can
    // take one of them and get GTK's warnings.
    files::OpenClosedStandardDescriptors();
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "%s: cannot open the display\n", argc > 0 ? argv[0] : "quentaro");
        return 1;
    }
    winapi::KeepNoState();
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    static char module;
    return WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
