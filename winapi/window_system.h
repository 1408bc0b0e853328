// The state behind the window calls: classes, windows, dialogs and the
// message queue of the program's one thread. Shared by the calls
// (user.cpp, commdlg.cpp) and the backends that show things.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resource_tables.h"

namespace winapi {

struct Control {
    int id;
    std::string className;
    DWORD style;
    short x, y, cx, cy;  // dialog units
    std::string text;
};

struct Window {
    HWND handle = nullptr;
    std::string className;             // for windows of a registered class
    const DialogTemplate* dialog = nullptr;  // for dialogs
    WNDPROC wndProc = nullptr;
    DLGPROC dlgProc = nullptr;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    std::string text;
    std::vector<Control> controls;
    void* shown = nullptr;  // the backend's widget, when it shows the window

    // The class name, or the dialog's template name.
    std::string Label() const;
};

struct WindowClass {
    WNDCLASS wc;
    std::string name;
};

class WindowSystem {
public:
    static WindowSystem& Get();

    // Forgets every class, window, message and the resources (tests start
    // afresh).
    void Reset();

    Window* Find(HWND handle);
    Window& Add(std::unique_ptr<Window> window);
    void Remove(HWND handle);
    std::vector<Window*> Windows();

    WindowClass* FindClass(std::string_view name);
    std::map<std::string, WindowClass>& Classes() { return classes_; }

    std::deque<MSG>& Queue() { return queue_; }
    ResourceTables resources;  // the program's, handed over by UseResources
    bool quitPosted = false;
    int quitCode = 0;

private:
    std::map<std::string, WindowClass> classes_;  // by upper-case name
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows_;
    std::uintptr_t nextHandle_ = 0x100;
    std::deque<MSG> queue_;
};

std::string UpperCase(std::string_view text);

// The .ico file behind an icon handle from LoadIcon; empty for none.
std::span<const unsigned char> IconFileOf(HICON icon);

// A resource name given as a string or as MAKEINTRESOURCE(n): "#n" then.
std::string ResourceName(LPCSTR name);

}  // namespace winapi
