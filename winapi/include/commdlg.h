// The common Open dialog, as the program on this layer uses it.
#ifndef WINAPI_INCLUDE_COMMDLG_H
#define WINAPI_INCLUDE_COMMDLG_H

#include <windows.h>

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
};
typedef OPENFILENAME* LPOPENFILENAME;

extern "C" {

// Shows the Open dialog; TRUE when the user chose a file, whose path is
// then in lpstrFile and its name in lpstrFileTitle.
BOOL WINAPI GetOpenFileName(LPOPENFILENAME lpofn);

}  // extern "C"

#endif
