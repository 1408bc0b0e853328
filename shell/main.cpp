// The program's entry where winapi/ provides the Windows calls: the layer
// gets the module's resources (read from resources/quentaro.rc at build
// time) and the program's name, and starts WinMain as Windows would.
#include "entry.h"
#include "file_system.h"
#include "resource_tables.h"

int main(int argc, char** argv) {
    // First, so that no file opened from here on (an .ASC among them) can
    // take one of them and get the window system's warnings.
    files::OpenClosedStandardDescriptors();
    return winapi::RunWinMain(argc, argv, "quentaro", resources::Tables());
}
