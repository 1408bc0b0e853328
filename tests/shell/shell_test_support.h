// Running the desktop program on the scripted window system.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "resource_tables.h"
#include "scripted_window_system.h"

namespace shell_test {

inline HINSTANCE Instance(int n = 1) { return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x1000 * n)); }

// Runs the program as the first instance (or a later one) to its end, with
// its resources handed to the layer as its main() hands them.
inline int RunProgram(HINSTANCE previous = nullptr, HINSTANCE instance = Instance()) {
    winapi::UseResources(resources::Tables());
    char commandLine[] = "";
    return WinMain(instance, previous, commandLine, SW_SHOWNORMAL);
}

// The recorded events from the first Open dialog on.
inline std::vector<std::string> EventsFromFirstOpenDialog() {
    const auto& events = winapi::scripted::Events();
    auto first = events.begin();
    while (first != events.end() && first->rfind("OpenDialog", 0) != 0) ++first;
    return {first, events.end()};
}

}  // namespace shell_test
