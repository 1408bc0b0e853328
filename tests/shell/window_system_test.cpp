// The window calls beneath the shell: strings and icons by name, the message
// queue, the dialog's controls, the Open dialog's record, and the measures,
// patterns and shortened paths the GTK backend works with.
#include <gtest/gtest.h>

#include <windows.h>
#include <commdlg.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog_layout.h"
#include "dialogs.h"
#include "file_pattern.h"
#include "path_ellipsis.h"
#include "resource_tables.h"
#include "scripted_window_system.h"
#include "window_system.h"

namespace {

// The layer with the program's resources handed over.
class WindowSystem : public ::testing::Test {
protected:
    // The order matters: a reset drops the tables handed over, so resetting second would leave the
    // tests without strings, icons and dialogs.
    void SetUp() override {
        winapi::scripted::Reset();
        winapi::UseResources(resources::Tables());
    }
    void TearDown() override { winapi::scripted::Reset(); }
};

// A window procedure has no argument for test data, so RecordingProc writes through this pointer.
// It must point to a live vector before MakeWindow is called, because WM_CREATE arrives while the
// window is still being created.
std::vector<std::string>* g_received;

// Notes "message:wParam" in decimal, so WM_USER + 1 (1024 + 1) posted with 5 reads "1025:5".
// Passing the message on matters too: DefWindowProc is what destroys the window on WM_CLOSE.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_received->push_back(std::to_string(message) + ":" + std::to_string(wParam));
    return DefWindowProc(hwnd, message, wParam, lParam);
}

INT_PTR CALLBACK SilentDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Registers the class on each call, so a test can use a given name once; a second registration
// would fail. The procedure is RecordingProc, hence g_received has to be set first.
HWND MakeWindow(const char* className) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = className;
    EXPECT_NE(RegisterClass(&wc), 0);
    return CreateWindow(className, nullptr, WS_OVERLAPPED, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr,
                        nullptr, nullptr);
}

TEST_F(WindowSystem, StringTableHoldsTheStartupTextsAndTruncatesToTheBuffer) {
    char buffer[128];
    // The result counts the characters copied without the closing NUL.
    EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof buffer), 30);
    EXPECT_STREQ(buffer, "Error registering window class");
    EXPECT_EQ(LoadString(nullptr, 2, buffer, sizeof buffer), 23);
    EXPECT_STREQ(buffer, "Window creation failed!");
    char small[6];
    // Six bytes hold five characters and the NUL, so the text is cut and the result is the cut
    // length, not the full 23.
    EXPECT_EQ(LoadString(nullptr, 2, small, sizeof small), 5);
    EXPECT_STREQ(small, "Windo");
    // No string has the number 3, and that gives 0.
    EXPECT_EQ(LoadString(nullptr, 3, buffer, sizeof buffer), 0);
}

TEST_F(WindowSystem, IconsAreFoundByNameInAnyLetterCase) {
    EXPECT_NE(LoadIcon(nullptr, "QUENTARO"), nullptr);
    // The same handle, not merely an equal icon.
    EXPECT_EQ(LoadIcon(nullptr, "quentaro"), LoadIcon(nullptr, "QUENTARO"));
    EXPECT_FALSE(winapi::IconFileOf(LoadIcon(nullptr, "Icon2")).empty());
    EXPECT_EQ(LoadIcon(nullptr, "NOSUCH"), nullptr);
}

// The layer knows no program's resources: it looks in the tables it was
// handed last, and in none after a reset.
TEST_F(WindowSystem, ResourcesAreFoundOnlyInTheTablesHandedOver) {
    static const unsigned char kFirstIco[] = {1, 2}, kSecondIco[] = {3};
    static const winapi::DialogControl kControls[] = {{"", 5, "STATIC", SS_LEFT, 0, 0, 10, 8}};
    static const winapi::DialogTemplate kDialogs[] = {{"D1", WS_POPUP, 0, 0, 20, 10, "Caption", "Helv", 8, kControls}};
    static const winapi::StringResource kStrings[] = {{7, "seven"}};
    static const winapi::IconResource kFirst[] = {{"ICON", kFirstIco}}, kSecond[] = {{"ICON", kSecondIco}};
    char buffer[16];

    // Replaces the program's tables from SetUp as a whole; nothing is merged.
    winapi::UseResources({kDialogs, kStrings, kFirst});
    EXPECT_EQ(LoadString(nullptr, 7, buffer, sizeof buffer), 5);
    EXPECT_EQ(LoadString(nullptr, 1, buffer, sizeof buffer), 0);  // the program's are gone
    EXPECT_EQ(LoadIcon(nullptr, "QUENTARO"), nullptr);
    // The two icons differ in length, two bytes against one, so the size tells which table an icon
    // came from.
    EXPECT_EQ(winapi::IconFileOf(LoadIcon(nullptr, "icon")).size(), 2u);
    const HWND dialog = CreateDialog(nullptr, "d1", nullptr, SilentDialogProc);
    ASSERT_NE(dialog, nullptr);
    // Control 5 exists in kControls, so this succeeds only if the dialog was built from the table
    // just handed over.
    EXPECT_TRUE(SetDlgItemText(dialog, 5, "x"));
    EXPECT_EQ(CreateDialog(nullptr, "IDD_CONVERT", nullptr, SilentDialogProc), nullptr);

    // An icon remembered by name from the earlier tables would still give two bytes here.
    winapi::UseResources({{}, {}, kSecond});  // an icon of the same name
    EXPECT_EQ(winapi::IconFileOf(LoadIcon(nullptr, "ICON")).size(), 1u);

    winapi::scripted::Reset();
    EXPECT_EQ(LoadIcon(nullptr, "ICON"), nullptr);
    EXPECT_EQ(LoadString(nullptr, 7, buffer, sizeof buffer), 0);
    EXPECT_EQ(CreateDialog(nullptr, "D1", nullptr, SilentDialogProc), nullptr);
}

TEST_F(WindowSystem, QuitComesAfterThePostedMessagesAndCarriesTheExitCode) {
    std::vector<std::string> received;
    g_received = &received;
    const HWND hwnd = MakeWindow("TESTCLASS");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(received, (std::vector<std::string>{"1:0"}));  // WM_CREATE during CreateWindow

    // Quit is requested first on purpose: it must still be delivered after the message posted
    // next.
    PostQuitMessage(7);
    PostMessage(hwnd, WM_USER + 1, 5, 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    DispatchMessage(&msg);
    // WM_QUIT makes GetMessage return zero, which ends a message loop, yet msg is filled in and
    // carries the exit code 7 in wParam.
    EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // Quit is delivered once, and nothing else is left in the queue.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    // WM_QUIT is absent because it was taken from the queue and never dispatched to a window.
    EXPECT_EQ(received, (std::vector<std::string>{"1:0", "1025:5"}));
}

TEST_F(WindowSystem, DestroyingAWindowDestroysWhatItOwns) {
    std::vector<std::string> received;
    g_received = &received;
    const HWND owner = MakeWindow("TESTCLASS");
    const HWND dialog = CreateDialog(nullptr, "idd_convert", owner, SilentDialogProc);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(UnregisterClass("TESTCLASS", nullptr));  // a window of the class still exists

    // Posting only queues the message; the owner and its dialog live until DispatchMessage hands
    // it to the window procedure.
    PostMessage(owner, WM_CLOSE, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessage(&msg);  // DefWindowProc destroys it

    // Only the owner was told to close, but the dialog it owns must be gone as well, and both old
    // handles are refused.
    EXPECT_FALSE(SetDlgItemText(dialog, IDC_FROM, "x"));
    EXPECT_FALSE(PostMessage(owner, WM_USER, 0, 0));
    EXPECT_TRUE(winapi::scripted::LiveWindows().empty());
    // The call that failed above succeeds now that the last window of the class is gone.
    EXPECT_TRUE(UnregisterClass("TESTCLASS", nullptr));
    EXPECT_EQ(CreateDialog(nullptr, "NOSUCH", nullptr, SilentDialogProc), nullptr);
}

// A path field shows a long path shortened; its text stays the whole path.
TEST_F(WindowSystem, DialogItemTextIsReadBackWholeOrAsMuchAsTheBufferHolds) {
    const HWND dialog = CreateDialog(nullptr, "IDD_CONVERT", nullptr, SilentDialogProc);
    ASSERT_NE(dialog, nullptr);
    // 6 + 300 + 23 = 329 characters, more than the 260 of MAX_PATH, so a fixed buffer of that size
    // inside the layer would show up as a cut text.
    const std::string path = "/data/" + std::string(300, 'x') + "/2020-01-20 EN/TR1A.DAT";
    ASSERT_TRUE(SetDlgItemText(dialog, IDC_FROM, path.c_str()));
    // Filled with question marks so that the comparison below also proves that a closing NUL was
    // written.
    std::vector<char> buffer(1024, '?');
    EXPECT_EQ(GetDlgItemText(dialog, IDC_FROM, buffer.data(), static_cast<int>(buffer.size())), path.size());
    EXPECT_EQ(std::string(buffer.data()), path);
    char small[8];
    EXPECT_EQ(GetDlgItemText(dialog, IDC_FROM, small, sizeof small), 7u);
    EXPECT_STREQ(small, "/data/x");
    EXPECT_EQ(GetDlgItemText(dialog, IDC_TO, small, sizeof small), 0u);  // never set
    // The buffer still held "/data/x" from the call before, so this shows that an empty result
    // clears it.
    EXPECT_STREQ(small, "");
    EXPECT_EQ(GetDlgItemText(dialog, 999, small, sizeof small), 0u);
    DestroyWindow(dialog);
    EXPECT_EQ(GetDlgItemText(dialog, IDC_FROM, small, sizeof small), 0u);
}

TEST_F(WindowSystem, OpenDialogFillsTheCallersBuffersOrFailsWhenTooSmall) {
    char file[16] = "";
    char title[8] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;

    // The answer has to be queued before the call, since no user is there to choose a file.
    winapi::scripted::QueueOpenAnswer("/tr/TR1.DAT");
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(file, "/tr/TR1.DAT");
    EXPECT_STREQ(title, "TR1.DAT");
    // Both offsets count from the start of the whole path: "/tr/" takes 0 to 3, the name starts at
    // 4, and the extension starts at 8, just after the dot at 7.
    EXPECT_EQ(ofn.nFileOffset, 4);
    EXPECT_EQ(ofn.nFileExtension, 8);

    winapi::scripted::QueueOpenAnswer("/traces/TR10.DAT");  // 16 characters and the NUL
    EXPECT_FALSE(GetOpenFileName(&ofn));
    winapi::scripted::QueueOpenCancel();
    // Cancelling gives the same FALSE as a buffer that is too small.
    EXPECT_FALSE(GetOpenFileName(&ofn));
}

TEST(FilePattern, MatchesAsWindowsDoes) {
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
    };
    // The whole name must match, in any letter case. A star may stand for nothing (".DAT"), a
    // question mark for exactly one character, and "*.*" takes names without a dot too. Patterns
    // are separated by semicolons, and a blank after one is skipped.
    const std::vector<Case> cases = {
        {"TR1.DAT", "*.DAT", true},
        {"tr1.dat", "*.DAT", true},
        {"Tr1.DaT", "*.DAT", true},
        {"TR1.ASC", "*.DAT", false},
        {"TR1.DAT.BAK", "*.DAT", false},
        {"DAT", "*.DAT", false},
        {".DAT", "*.DAT", true},
        {"NOEXT", "*.*", true},
        {"TR1.ASC", "*.DAT;*.ASC", true},
        {"TR1.ASC", "*.DAT; *.ASC", true},
        {"TR12.DAT", "TR?.DAT", false},
        {"TR1.DAT", "TR?.DAT", true},
    };
    for (const Case& c : cases) EXPECT_EQ(winapi::MatchesFilter(c.name, c.patterns), c.matches) << c.name << " " << c.patterns;
}

// Each character one unit wide; the cuts must fall between characters.
TEST(PathEllipsis, ShortensInTheMiddleKeepingTheStartAndTheFileName) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "Ω" (two
    // bytes) and "…" (three) each measure one. A cut inside a character would spoil the expected
    // text.
    const auto characters = [](std::string_view text) {
        int count = 0;
        for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return count;
    };
    struct Case {
        const char* path;
        int width;
        const char* shown;
    };
    // With width 20, "/TR1A.DAT" takes 9 and the ellipsis 1, leaving 10 for "/data/arch". When the
    // name itself must be cut, the start gets the odd character: width 12 less "…/" and the inner
    // ellipsis leaves 9, split into "2020-" and ".DAT".
    const std::vector<Case> cases = {
        {"/data/TR1A.DAT", 14, "/data/TR1A.DAT"},  // fits exactly
        {"/data/archive/2020-01-20 EN/TR1A.DAT", 20, "/data/arch…/TR1A.DAT"},
        {"/data/archive/2020-01-20 EN/TR1A.DAT", 10, "…/TR1A.DAT"},
        {"/Meß/ΩΩΩΩΩΩΩΩ/TR2A.DAT", 16, "/Meß/Ω…/TR2A.DAT"},
        {"/Meß/ΩΩΩΩΩΩΩΩ/TR2A.DAT", 14, "/Meß…/TR2A.DAT"},
        // The file name alone is too long: its start and its end show.
        {"/data/2020-01-20 EN shot 17.DAT", 12, "…/2020-….DAT"},
        {"/data/2020-01-20 EN shot 17.DAT", 3, "…/…"},
        {"2020-01-20 EN shot 17.DAT", 10, "2020-….DAT"},
        {"/2020-01-20 EN shot 17.DAT", 12, "/2020-…7.DAT"},
        // Only '/' separates folders here.
        {"C:\\TRACES\\2020\\TR1A.DAT", 12, "C:\\TRA…A.DAT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winapi::ShortenPath(c.path, c.width, characters), c.shown) << c.path << " " << c.width;
}

TEST(DialogLayout, DialogUnitsScaleByTheFontsCharacterSize) {
    // The argument is the width of the 52 upper-case and lower-case letters together: 311 / 52 =
    // 5.98 rounds up to 6, 285 / 52 = 5.48 down to 5.
    EXPECT_EQ(winapi::AverageCharWidth(311), 6);  // 5.98 a letter
    EXPECT_EQ(winapi::AverageCharWidth(285), 5);  // 5.48
    // Horizontal units are quarters of the character width, vertical ones eighths of its height,
    // rounded to the nearest pixel with halves going up: 51 * 6 / 4 = 76.5 gives 77, 60 * 13 / 8 =
    // 97.5 gives 98, and 39 * 13 / 8 = 63.375 gives 63. Truncation would yield 76 and 97.
    const winapi::PixelRect r = winapi::DialogUnitsToPixels(51, 60, 231, 39, {6, 13});
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.cx, r.cy}), (std::vector<int>{77, 98, 347, 63}));
}

}  // namespace
