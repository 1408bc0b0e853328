// What the window calls ask of the part that a user sees. Two backends
// implement it, chosen at link time: GTK (winapi_gtk) for the program and a
// scripted one (winapi_scripted) for tests without a display.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "window_system.h"

namespace winapi::backend {

// Runs the window system's own events: wait when nothing is queued for the
// program, else only what is pending.
void WaitForEvents();
void ProcessPendingEvents();

void WindowCreated(Window& window);
void DialogCreated(Window& dialog);
void ControlTextChanged(Window& dialog, const Control& control);
void WindowDestroyed(Window& window);
void MessagePosted(const MSG& msg);

// A modal message box; caption already defaulted. Returns the button.
int RunMessageBox(Window* owner, std::string_view text, std::string_view caption, UINT style);

struct OpenDialogRequest {
    Window* owner = nullptr;
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
    DWORD filterIndex = 0;  // 1-based; 0 for none
    std::string initialDir;
    std::string initialFile;
    DWORD flags = 0;
};

// A modal Open dialog. Returns true with the chosen path, false on cancel.
bool RunOpenDialog(const OpenDialogRequest& request, std::string& chosenPath);

}  // namespace winapi::backend
