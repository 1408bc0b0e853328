// How a program's main() starts it on this layer.
#pragma once

#include "resource_tables.h"

namespace winapi {

// Starts GTK and calls WinMain as Windows would, as the only instance (each
// process is its own), with the program's resources handed over and the
// arguments as its command line; returns what WinMain returns. `name`
// stands for the program in the line that says the display cannot be
// opened, when argv has no name of its own.
int RunWinMain(int argc, char** argv, const char* name, const ResourceTables& resources);

}  // namespace winapi
