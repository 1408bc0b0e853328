// The conversion cycle: the Open dialog, the progress dialog IDD_CONVERT
// and one call of ConvertTraceFile per chosen file.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>
#include <string_view>

#include "conversion_job.h"
#include "dialogs.h"
#include "quentaro.h"

namespace quentaro {

HWND hDlgConvert;

namespace {

OPENFILENAME ofn;
char szFileName[kFileNameChars];
char szFileTitle[kFileNameChars];

const char kFilter[] = "Corvane Files (*.DAT)\0*.DAT\0All Files (*.*)\0*.*\0";
const char kOpenTitle[] = "Convert Corvane File into Ascii Format";

// Procedure pointers pass through FARPROC; going by void (*)() keeps the
// compiler from taking these casts for mistakes.
template <typename To, typename From>
To CastProc(From proc) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(proc));
}

void ShowSource(std::string_view path) {
    SetDlgItemText(hDlgConvert, IDC_FROM, std::string(path).c_str());
    PumpMessages();
}

void ShowTarget(std::string_view path) {
    SetDlgItemText(hDlgConvert, IDC_TO, std::string(path).c_str());
    PumpMessages();
}

void ReportError(std::string_view text, std::string_view caption) {
    MessageBox(hwndMain, std::string(text).c_str(), std::string(caption).c_str(), MB_OK);
}

}  // namespace

extern "C" INT_PTR CALLBACK DODLG(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;  // the dialog manager does everything
}

void RunConversionCycle(HWND hwnd) {
    if (!ChooseTraceFile(hwnd)) {
        PostMessage(hwnd, WM_QUIT, 0, 0);
        return;
    }

    FARPROC lpfnDlg = MakeProcInstance(CastProc<FARPROC>(DODLG), hInst);
    hDlgConvert = CreateDialog(hInst, "IDD_CONVERT", hwndMain, CastProc<DLGPROC>(lpfnDlg));

    std::string path = szFileName;
    const ConversionObserver observer{ShowSource, ShowTarget, ReportError};
    ConvertTraceFile(path, observer);

    // Converted or not, the Open dialog comes back.
    PostMessage(hwnd, WM_CONVERTNEXT, 0, 0);
    DestroyWindow(hDlgConvert);
    hDlgConvert = nullptr;
    static_cast<void>(FreeProcInstance(lpfnDlg));  // Win32's is a macro yielding its argument
}

BOOL ChooseTraceFile(HWND hwndOwner) {
    szFileName[0] = '\0';
    szFileTitle[0] = '\0';

    std::memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof(OPENFILENAME);
    ofn.hwndOwner = hwndOwner;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrCustomFilter = nullptr;
    ofn.nMaxCustFilter = 0;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFileName;
    ofn.nMaxFile = kFileNameChars;
    ofn.lpstrFileTitle = szFileTitle;
    ofn.nMaxFileTitle = kFileNameChars;
    ofn.lpstrInitialDir = "";
    ofn.lpstrTitle = kOpenTitle;
    ofn.Flags = 0;
    ofn.lpstrDefExt = "";
    return GetOpenFileName(&ofn);
}

void PumpMessages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace quentaro
