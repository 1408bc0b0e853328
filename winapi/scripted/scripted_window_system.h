// Test control of the scripted backend: the answers the "user" gives to
// Open dialogs and the record of everything shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend.h"

namespace winapi::scripted {

// Forgets windows, classes, messages, resources, answers and the record.
void Reset();

// The next Open dialog picks this path; or is cancelled. With nothing
// queued an Open dialog is cancelled.
void QueueOpenAnswer(std::string path);
void QueueOpenCancel();

// One line per event, in order, e.g.
//   "OpenDialog file=''", "CreateDialog DLG owner=MAIN visible",
//   "SetDlgItemText 101 C:\\A.TXT", "Post WM_USER+1 to MAIN",
//   "MessageBox owner=MAIN style=0x0 caption='c' text='t' while DLG",
//   "DestroyWindow DLG"
// for a window of the class MAIN and a dialog of the template DLG.
const std::vector<std::string>& Events();

// Every Open dialog request, as the backend received it.
const std::vector<backend::OpenDialogRequest>& OpenRequests();

// The labels (class or template name) of the windows that exist now.
std::vector<std::string> LiveWindows();

}  // namespace winapi::scripted
