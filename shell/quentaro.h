// The QUENTARO application: a hidden main window whose message loop runs
// one conversion cycle per WM_CONVERTNEXT until the Open dialog is
// cancelled.
#pragma once

#include <windows.h>

namespace quentaro {

// Starts one conversion cycle; always posted with wParam 0 and lParam 0.
inline constexpr UINT WM_CONVERTNEXT = WM_USER + 1;

// Characters in the Open dialog's file name and file title buffers: the
// longest Windows path (32767 UTF-16 units) as UTF-8, at most 3 bytes each,
// so that no path makes the dialog fail and the program end.
inline constexpr DWORD kFileNameChars = 3 * 32767 + 1;

// Static data of the application, kept for every cycle.
extern HINSTANCE hInst;
extern char szAppName[20];
extern HWND hwndMain;
extern HWND hDlgConvert;  // the progress dialog of the current cycle; 0 between cycles

// Registers the main window class: 0 on success, -1 on failure.
int RegisterMainClass();

// The window procedure of the main class and the dialog procedure of
// IDD_CONVERT, exported by name.
extern "C" LRESULT CALLBACK WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK DODLG(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// One conversion cycle: Open dialog, progress dialog, conversion.
void RunConversionCycle(HWND hwnd);

// Runs the Open dialog; nonzero when the user chose a file.
BOOL ChooseTraceFile(HWND hwndOwner);

// Dispatches every message waiting in the queue, then returns.
void PumpMessages();

}  // namespace quentaro
