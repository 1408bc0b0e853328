// Entry point, main window class and window procedure.
#include <windows.h>

#include <cstring>

#include "dialogs.h"
#include "quentaro.h"

namespace quentaro {

// WinMain fills the name and instance handle first, because class registration, icon loading and
// the start-up error texts read them. Creating the window posts the first WM_CONVERTNEXT, and each
// cycle then posts either the next one or WM_QUIT, so the message loop drives the program until
// the Open dialog is cancelled or the window is closed.
HINSTANCE hInst;
char szAppName[20];
HWND hwndMain;

namespace {

char szStartupText[128];

// Shows start-up string `id` with the system's default caption.
int StartupFailure(UINT id, int result) {
    LoadString(hInst, id, szStartupText, sizeof szStartupText);
    MessageBox(nullptr, szStartupText, nullptr, MB_ICONEXCLAMATION);
    return result;
}

// Posted, not run here: WM_CREATE arrives inside CreateWindow, before hwndMain is assigned, and
// the cycle uses hwndMain as owner of its progress dialog.
LRESULT OnCreate(HWND hwnd) {
    PostMessage(hwnd, WM_CONVERTNEXT, 0, 0);
    return 0;
}

LRESULT OnPaint(HWND hwnd) {
    PAINTSTRUCT ps;
    std::memset(&ps, 0, sizeof ps);
    // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT.
    HDC hdc = BeginPaint(hwnd, &ps);
    SetBkMode(hdc, TRANSPARENT);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT OnClose(HWND hwnd) {
    DestroyWindow(hwnd);
    if (hwnd == hwndMain) PostQuitMessage(0);
    return 0;
}

LRESULT OnConvertNext(HWND hwnd) {
    RunConversionCycle(hwnd);
    return 0;
}

}  // namespace

int RegisterMainClass() {
    WNDCLASS wc;
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = WNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = LoadIcon(hInst, szAppName);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Windows takes a system colour index plus one as a brush, so that index 0 differs from a null
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = szAppName;
    return RegisterClass(&wc) ? 0 : -1;
}

extern "C" LRESULT CALLBACK WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_MOVE:
    case WM_SIZE: return 0;
    case WM_PAINT: return OnPaint(hwnd);
    case WM_CLOSE: return OnClose(hwnd);
    case WM_CONVERTNEXT: return OnConvertNext(hwnd);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace quentaro

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
    using namespace quentaro;
    std::strcpy(szAppName, "QUENTARO");
    hInst = hInstance;

    // A later instance uses the class that the first one registered.
    if (!hPrevInstance && RegisterMainClass() == -1) return StartupFailure(IDS_REGISTER_FAILED, -1);

    // Never shown: it exists to receive the cycle's messages.
    hwndMain = CreateWindow(szAppName, nullptr, WS_OVERLAPPED | WS_THICKFRAME | WS_CLIPCHILDREN, CW_USEDEFAULT, 0,
                            CW_USEDEFAULT, 0, nullptr, nullptr, hInstance, nullptr);
    if (!hwndMain) return StartupFailure(IDS_CREATE_FAILED, 2);

    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    UnregisterClass(szAppName, hInstance);
    // The exit code is 0 after a cancelled dialog or a close, as both quit with wParam 0; start-up
    // failures return -1 or 2 earlier.
    return static_cast<int>(msg.wParam);
}
