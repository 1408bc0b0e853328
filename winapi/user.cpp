// Window classes, windows, dialogs from templates, the message queue,
// message boxes, painting stubs and string and icon resources.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "backend.h"
#include "window_system.h"

namespace winapi {

// Carries out the window calls on the single WindowSystem and tells the backend what there is to
// show. Creating a window or dialog stores it under a fresh handle, and later calls look that
// handle up, so one whose window is gone is simply not found. Posted messages wait in the queue
// until GetMessage or PeekMessage takes them through TakeMessage; DispatchMessage then hands them
// to the window's procedure through Deliver. A procedure may destroy windows while it runs, so
// after calling one, look the handle up again before touching the window. UseResources has to come
// before dialogs, strings or icons are asked for.
std::string UpperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// Values up to 0xFFFF are numbers and not addresses, so they must not be read as text: 101 gives
// "#101", while "dlg" gives "DLG". Callers rule out null first.
std::string ResourceName(LPCSTR name) {
    const auto value = reinterpret_cast<ULONG_PTR>(name);
    if (value <= 0xFFFF) return "#" + std::to_string(value);
    return UpperCase(name);
}

std::string Window::Label() const { return dialog ? std::string(dialog->name) : className; }

WindowSystem& WindowSystem::Get() {
    static WindowSystem system;
    return system;
}

// Drops the windows without sending WM_DESTROY or telling the backend. nextHandle_ is left
// running, so a handle kept from before does not match a window made afterwards.
void WindowSystem::Reset() {
    classes_.clear();
    windows_.clear();
    queue_.clear();
    resources = {};
    quitPosted = false;
    quitCode = 0;
}

Window* WindowSystem::Find(HWND handle) {
    const auto found = windows_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == windows_.end() ? nullptr : found->second.get();
}

Window& WindowSystem::Add(std::unique_ptr<Window> window) {
    const std::uintptr_t id = nextHandle_++;
    window->handle = reinterpret_cast<HWND>(id);
    return *(windows_[id] = std::move(window));
}

void WindowSystem::Remove(HWND handle) { windows_.erase(reinterpret_cast<std::uintptr_t>(handle)); }

// A snapshot in handle order, which is creation order. Its pointers die with their windows, so run
// no window procedure while walking the list.
std::vector<Window*> WindowSystem::Windows() {
    std::vector<Window*> all;
    for (auto& [id, window] : windows_) all.push_back(window.get());
    return all;
}

WindowClass* WindowSystem::FindClass(std::string_view name) {
    const auto found = classes_.find(UpperCase(name));
    return found == classes_.end() ? nullptr : &found->second;
}

namespace {

// Copies as much of `text` as the caller's buffer holds with its NUL.
int CopyText(std::string_view text, char* buffer, int size) {
    // size must be at least 1, which the callers check, as 0 would wrap to a huge length. With
    // size 4, "HELLO" is cut to "HEL" and 3 is returned.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// The procedure may destroy the window, so nothing here touches it after the call.
LRESULT Deliver(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window.dialog) {
        // The dialog manager: the dialog procedure first, then its defaults,
        // which for the messages seen here are to do nothing.
        window.dlgProc(window.handle, message, wParam, lParam);
        return 0;
    }
    return window.wndProc(window.handle, message, wParam, lParam);
}

// A null hwnd lets through messages for any window and for none. The bounds are inclusive, and 0
// with 0 means no range.
bool Matches(const MSG& msg, HWND hwnd, UINT low, UINT high) {
    if (hwnd && msg.hwnd != hwnd) return false;
    if (low == 0 && high == 0) return true;
    return msg.message >= low && msg.message <= high;
}

// Takes the first message that matches, or WM_QUIT once only a quit is due.
bool TakeMessage(MSG* msg, HWND hwnd, UINT low, UINT high, bool remove) {
    WindowSystem& system = WindowSystem::Get();
    auto& queue = system.Queue();
    const auto found = std::find_if(queue.begin(), queue.end(),
                                    [&](const MSG& m) { return Matches(m, hwnd, low, high); });
    if (found != queue.end()) {
        *msg = *found;
        if (remove) queue.erase(found);
        return true;
    }
    // Looked at only after the queue, so matching messages come first, even those posted after the
    // quit. The filters do not apply to WM_QUIT.
    if (system.quitPosted) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(system.quitCode), 0, 0, {0, 0}};
        // Taking it clears the flag, so one PostQuitMessage yields one WM_QUIT; a peek without
        // PM_REMOVE leaves it due.
        if (remove) system.quitPosted = false;
        return true;
    }
    return false;
}

const DialogTemplate* FindDialogTemplate(const std::string& name) {
    for (const auto& dialog : WindowSystem::Get().resources.dialogs)
        if (UpperCase(dialog.name) == name) return &dialog;
    return nullptr;
}

// An icon is its .ico file; the backend that shows it decodes it.
struct IconHandle {
    std::span<const unsigned char> ico;
};

struct CursorHandle {};

}  // namespace

}  // namespace winapi

using winapi::Window;
using winapi::WindowSystem;
namespace backend = winapi::backend;

ATOM WINAPI RegisterClass(const WNDCLASS* lpWndClass) {
    if (!lpWndClass || !lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc) return 0;
    WindowSystem& system = WindowSystem::Get();
    if (system.FindClass(lpWndClass->lpszClassName)) return 0;
    static ATOM nextAtom = 0xC000;
    // Copying the WNDCLASS copies only the pointer lpszClassName, whose text stays the caller's;
    // name keeps a copy of the text itself.
    winapi::WindowClass entry{*lpWndClass, lpWndClass->lpszClassName};
    system.Classes()[winapi::UpperCase(lpWndClass->lpszClassName)] = entry;
    return nextAtom++;
}

BOOL WINAPI UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance) {
    WindowSystem& system = WindowSystem::Get();
    const winapi::WindowClass* found = lpClassName ? system.FindClass(lpClassName) : nullptr;
    if (!found || found->wc.hInstance != hInstance) return FALSE;
    for (const Window* window : system.Windows())
        if (winapi::UpperCase(window->className) == winapi::UpperCase(lpClassName)) return FALSE;
    system.Classes().erase(winapi::UpperCase(lpClassName));
    return TRUE;
}

HWND WINAPI CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int, int, int, int,
                         HWND hWndParent, HMENU, HINSTANCE hInstance, LPVOID) {
    WindowSystem& system = WindowSystem::Get();
    const winapi::WindowClass* windowClass = lpClassName ? system.FindClass(lpClassName) : nullptr;
    if (!windowClass) return nullptr;
    if (hWndParent && !system.Find(hWndParent)) return nullptr;
    auto created = std::make_unique<Window>();
    created->className = windowClass->name;
    created->wndProc = windowClass->wc.lpfnWndProc;
    created->owner = hWndParent;
    created->instance = hInstance;
    created->style = dwStyle;
    created->text = lpWindowName ? lpWindowName : "";
    Window& window = system.Add(std::move(created));
    const HWND handle = window.handle;
    backend::WindowCreated(window);
    // The creation data (lParam) is not provided: nothing here reads it.
    if (window.wndProc(handle, WM_CREATE, 0, 0) == -1) {
        // The procedure refused the window, which still gets WM_DESTROY and is reported to the
        // backend as destroyed.
        DestroyWindow(handle);
        return nullptr;
    }
    return handle;
}

// If a window MAIN owns a dialog DLG, DLG gets WM_DESTROY and is removed first, then MAIN.
// Messages still queued for them stay in the queue, and DispatchMessage drops them later.
BOOL WINAPI DestroyWindow(HWND hWnd) {
    WindowSystem& system = WindowSystem::Get();
    Window* window = system.Find(hWnd);
    if (!window) return FALSE;
    // Owned windows go first, as they do on Windows.
    std::vector<HWND> owned;
    for (const Window* other : system.Windows())
        if (other->owner == hWnd) owned.push_back(other->handle);
    // Works from handles, not pointers, because one call can remove several windows; a handle
    // already gone just returns FALSE.
    for (const HWND other : owned) DestroyWindow(other);
    // The procedure of an owned window may have destroyed this one meanwhile, which counts as
    // success.
    window = system.Find(hWnd);
    if (!window) return TRUE;
    winapi::Deliver(*window, WM_DESTROY, 0, 0);
    backend::WindowDestroyed(*window);
    system.Remove(hWnd);
    return TRUE;
}

LRESULT WINAPI DefWindowProc(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
    if (Msg == WM_CLOSE) DestroyWindow(hWnd);
    return 0;
}

// Returns only once a message matches or a quit is due. WaitForEvents is called again each time
// nothing is found, so the backend must bring about one or the other in the end.
BOOL WINAPI GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (!lpMsg) return -1;
    backend::ProcessPendingEvents();
    while (!winapi::TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) backend::WaitForEvents();
    return lpMsg->message != WM_QUIT;
}

// Does not wait. WM_QUIT returns TRUE here, unlike in GetMessage, so the caller has to check the
// message itself.
BOOL WINAPI PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) return FALSE;
    backend::ProcessPendingEvents();
    return winapi::TakeMessage(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0);
}

// No keyboard input reaches the program's own windows: nothing to translate.
BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }

LRESULT WINAPI DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg) return 0;
    Window* window = WindowSystem::Get().Find(lpMsg->hwnd);
    // Messages posted to no window, and those whose window has gone since, end here.
    if (!window) return 0;
    return winapi::Deliver(*window, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem& system = WindowSystem::Get();
    if (hWnd && !system.Find(hWnd)) return FALSE;
    const MSG msg{hWnd, Msg, wParam, lParam, 0, {0, 0}};
    system.Queue().push_back(msg);
    backend::MessagePosted(msg);
    return TRUE;
}

// Sets a flag instead of queueing a message. A second call before the quit is taken replaces the
// code.
void WINAPI PostQuitMessage(int nExitCode) {
    WindowSystem& system = WindowSystem::Get();
    system.quitPosted = true;
    system.quitCode = nExitCode;
}

// The windows of this layer draw themselves; painting through a DC is a
// formality that draws nothing.
HDC WINAPI BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
    if (!lpPaint || !WindowSystem::Get().Find(hWnd)) return nullptr;
    static int screen;
    lpPaint->hdc = reinterpret_cast<HDC>(&screen);
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

// One mode, OPAQUE at the start, is shared by all DCs. A return of 0 means failure and leaves it
// unchanged.
int WINAPI SetBkMode(HDC hdc, int mode) {
    static int current = OPAQUE;
    if (!hdc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = current;
    current = mode;
    return previous;
}

int WINAPI LoadString(HINSTANCE, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax <= 0) return 0;
    for (const auto& entry : WindowSystem::Get().resources.strings)
        if (entry.id == uID) return winapi::CopyText(entry.text, lpBuffer, cchBufferMax);
    lpBuffer[0] = '\0';
    return 0;
}

HICON WINAPI LoadIcon(HINSTANCE, LPCSTR lpIconName) {
    if (!lpIconName) return nullptr;
    // One handle for each icon of the tables, whatever tables come later.
    static std::map<const winapi::IconResource*, std::unique_ptr<winapi::IconHandle>> loaded;
    const std::string name = winapi::ResourceName(lpIconName);
    for (const auto& icon : WindowSystem::Get().resources.icons) {
        if (winapi::UpperCase(icon.name) != name) continue;
        // Keyed by the address of the table entry, so loading the same icon twice gives the same
        // handle.
        auto& handle = loaded[&icon];
        if (!handle) handle = std::make_unique<winapi::IconHandle>(winapi::IconHandle{icon.ico});
        return reinterpret_cast<HICON>(handle.get());
    }
    return nullptr;
}

HCURSOR WINAPI LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    // Only the system's arrow exists.
    static winapi::CursorHandle arrow;
    if (hInstance || lpCursorName != IDC_ARROW) return nullptr;
    return reinterpret_cast<HCURSOR>(&arrow);
}

namespace winapi {
void UseResources(const ResourceTables& tables) { WindowSystem::Get().resources = tables; }

std::span<const unsigned char> IconFileOf(HICON icon) {
    return icon ? reinterpret_cast<const IconHandle*>(icon)->ico : std::span<const unsigned char>{};
}
}  // namespace winapi

HWND WINAPI CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc) {
    if (!lpTemplateName || !lpDialogFunc) return nullptr;
    const winapi::DialogTemplate* dialog = winapi::FindDialogTemplate(winapi::ResourceName(lpTemplateName));
    if (!dialog) return nullptr;
    WindowSystem& system = WindowSystem::Get();
    if (hWndParent && !system.Find(hWndParent)) return nullptr;
    auto created = std::make_unique<Window>();
    // The template is pointed to, not copied, so it must outlive the dialog: Label reads its name.
    created->dialog = dialog;
    created->dlgProc = lpDialogFunc;
    created->owner = hWndParent;
    created->instance = hInstance;
    created->style = dialog->style;
    created->text = dialog->caption;
    for (const auto& control : dialog->controls)
        created->controls.push_back(
            {control.id, control.className, control.style, control.x, control.y, control.cx, control.cy, control.text});
    Window& window = system.Add(std::move(created));
    const HWND handle = window.handle;
    // Runs before DialogCreated, so texts set during WM_INITDIALOG are in place when the backend
    // hears of the dialog. ControlTextChanged can therefore arrive for a dialog not yet announced.
    lpDialogFunc(handle, WM_INITDIALOG, 0, 0);
    if (Window* alive = system.Find(handle)) backend::DialogCreated(*alive);
    // Looked up once more, so that a dialog destroyed during its own creation gives null and not a
    // dead handle.
    return system.Find(handle) ? handle : nullptr;
}

// Changes the first control with this id; a null lpString empties its text.
BOOL WINAPI SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    Window* dialog = WindowSystem::Get().Find(hDlg);
    if (!dialog) return FALSE;
    for (winapi::Control& control : dialog->controls) {
        if (control.id != nIDDlgItem) continue;
        control.text = lpString ? lpString : "";
        backend::ControlTextChanged(*dialog, control);
        return TRUE;
    }
    return FALSE;
}

UINT WINAPI GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
    if (!lpString || cchMax <= 0) return 0;
    if (Window* dialog = WindowSystem::Get().Find(hDlg))
        for (const winapi::Control& control : dialog->controls)
            if (control.id == nIDDlgItem) return static_cast<UINT>(winapi::CopyText(control.text, lpString, cchMax));
    lpString[0] = '\0';
    return 0;
}

int WINAPI MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    Window* owner = WindowSystem::Get().Find(hWnd);
    // A null hWnd means a box without an owner, but a handle that finds no window shows nothing
    // and returns 0.
    if (hWnd && !owner) return 0;
    return backend::RunMessageBox(owner, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType);
}
