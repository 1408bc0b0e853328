// The Open dialog: reads the OPENFILENAME record, lets the backend ask the
// user, and writes the answer back into the caller's buffers.
#include <commdlg.h>

#include <cstring>

#include "backend.h"
#include "window_system.h"

namespace {

// Consecutive NUL-terminated strings ended by an empty one, taken in pairs.
std::vector<std::pair<std::string, std::string>> FilterPairs(LPCSTR list) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!list) return pairs;
    while (*list) {
        std::string description = list;
        list += description.size() + 1;
        if (!*list) break;
        std::string patterns = list;
        list += patterns.size() + 1;
        pairs.emplace_back(std::move(description), std::move(patterns));
    }
    return pairs;
}

bool CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer || text.size() + 1 > size) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

BOOL WINAPI GetOpenFileName(LPOPENFILENAME lpofn) {
    if (!lpofn || lpofn->lStructSize != sizeof(OPENFILENAME) || !lpofn->lpstrFile || lpofn->nMaxFile == 0)
        return FALSE;
    winapi::backend::OpenDialogRequest request;
    request.owner = winapi::WindowSystem::Get().Find(lpofn->hwndOwner);
    request.title = lpofn->lpstrTitle ? lpofn->lpstrTitle : "Open";
    request.filters = FilterPairs(lpofn->lpstrFilter);
    request.filterIndex = lpofn->nFilterIndex;
    request.initialDir = lpofn->lpstrInitialDir ? lpofn->lpstrInitialDir : "";
    request.initialFile.assign(lpofn->lpstrFile, strnlen(lpofn->lpstrFile, lpofn->nMaxFile));
    request.flags = lpofn->Flags;

    std::string path;
    if (!winapi::backend::RunOpenDialog(request, path)) return FALSE;
    // A path longer than the buffer fails the dialog, as on Windows.
    if (!CopyOut(path, lpofn->lpstrFile, lpofn->nMaxFile)) return FALSE;
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    lpofn->nFileOffset = static_cast<WORD>(nameAt);
    lpofn->nFileExtension = static_cast<WORD>(dot == std::string::npos || dot < nameAt ? path.size() : dot + 1);
    if (lpofn->lpstrFileTitle) CopyOut(path.substr(nameAt), lpofn->lpstrFileTitle, lpofn->nMaxFileTitle);
    return TRUE;
}
