// A backend with no display: Open dialogs answered from a queue, message
// boxes answered OK at once, and every event recorded for the tests.
#include <cstdio>
#include <deque>
#include <optional>

#include "backend.h"
#include "scripted_window_system.h"

namespace winapi {

namespace {

// Plays both the user and the screen: the backend calls turn what they are told into lines of
// text, and the Open dialog takes its outcome from a queue that the test fills beforehand. The
// queue and the record live in the one Script that State() hands out. A test calls Reset, queues
// its answers, runs the program and then reads Events, OpenRequests and LiveWindows. Answers are
// used up in the order they were queued.
struct Script {
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> events;
    std::vector<backend::OpenDialogRequest> requests;
};

Script& State() {
    static Script script;
    return script;
}

void Record(std::string event) { State().events.push_back(std::move(event)); }

std::string LabelOf(const Window* window) { return window ? window->Label() : "none"; }

// Numbers from WM_USER up are written as offsets, so 0x401 gives "WM_USER+1"; others without a
// name here come out in decimal.
std::string MessageName(UINT message) {
    if (message == WM_QUIT) return "WM_QUIT";
    if (message == WM_CLOSE) return "WM_CLOSE";
    if (message >= WM_USER) return "WM_USER+" + std::to_string(message - WM_USER);
    return std::to_string(message);
}

// Joins the labels of the living dialogs with commas, oldest first; plain windows are left out.
std::string DialogsAlive() {
    std::string labels;
    for (const Window* window : WindowSystem::Get().Windows())
        if (window->dialog) labels += (labels.empty() ? "" : ",") + window->Label();
    return labels.empty() ? "none" : labels;
}

}  // namespace

namespace backend {

void WaitForEvents() {
    // Nothing else can ever arrive: the program would wait for ever. End
    // its loop with a code that no test expects.
    Record("Blocked in GetMessage");
    // The quit flag makes GetMessage's next TakeMessage succeed; without it that loop would call
    // here again without end.
    PostQuitMessage(99);
}

void ProcessPendingEvents() {}

void WindowCreated(Window& window) {
    Record("CreateWindow " + window.Label() + ((window.style & WS_VISIBLE) ? " visible" : " hidden"));
}

void DialogCreated(Window& dialog) {
    Record("CreateDialog " + dialog.Label() + " owner=" + LabelOf(WindowSystem::Get().Find(dialog.owner)) +
           ((dialog.style & WS_VISIBLE) ? " visible" : " hidden"));
}

void ControlTextChanged(Window&, const Control& control) {
    Record("SetDlgItemText " + std::to_string(control.id) + " " + control.text);
}

void WindowDestroyed(Window& window) { Record("DestroyWindow " + window.Label()); }

void MessagePosted(const MSG& msg) {
    Record("Post " + MessageName(msg.message) + " to " + LabelOf(WindowSystem::Get().Find(msg.hwnd)));
}

int RunMessageBox(Window* owner, std::string_view text, std::string_view caption, UINT style) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", style);
    Record("MessageBox owner=" + LabelOf(owner) + " style=" + hex + " caption='" + std::string(caption) +
           "' text='" + std::string(text) + "' while " + DialogsAlive());
    return IDOK;
}

bool RunOpenDialog(const OpenDialogRequest& request, std::string& chosenPath) {
    Script& script = State();
    script.requests.push_back(request);
    Record("OpenDialog file='" + request.initialFile + "'");
    // An empty queue and a queued cancel both end here, but only the cancel has an entry to
    // remove.
    if (script.answers.empty() || !script.answers.front()) {
        if (!script.answers.empty()) script.answers.pop_front();
        return false;
    }
    chosenPath = *script.answers.front();
    script.answers.pop_front();
    return true;
}

}  // namespace backend

namespace scripted {

void Reset() {
    WindowSystem::Get().Reset();
    // Assigning keeps the same object, so references from Events and OpenRequests stay good and
    // now see empty lists.
    State() = Script{};
}

void QueueOpenAnswer(std::string path) { State().answers.emplace_back(std::move(path)); }
void QueueOpenCancel() { State().answers.emplace_back(std::nullopt); }

const std::vector<std::string>& Events() { return State().events; }
const std::vector<backend::OpenDialogRequest>& OpenRequests() { return State().requests; }

std::vector<std::string> LiveWindows() {
    std::vector<std::string> labels;
    for (const Window* window : WindowSystem::Get().Windows()) labels.push_back(window->Label());
    return labels;
}

}  // namespace scripted

}  // namespace winapi
