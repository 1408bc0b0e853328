// A test build's hold: keeps each new text of a dialog on screen for
// QUENTARO_TEST_HOLD_MS milliseconds, so that the desktop stage can take a
// screenshot of the progress dialog while a small trace converts. Linked
// into quentaro_held with -Wl,--wrap=SetDlgItemText; the program users run
// has no such hold and reads no environment variable.
#include <gtk/gtk.h>
#include <windows.h>

#include <cstdlib>

extern "C" BOOL __real_SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);

extern "C" BOOL __wrap_SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
    const BOOL result = __real_SetDlgItemText(hDlg, nIDDlgItem, lpString);
    static const int hold = [] {
        const char* milliseconds = std::getenv("QUENTARO_TEST_HOLD_MS");
        return milliseconds ? std::atoi(milliseconds) : 0;
    }();
    // The dialog keeps painting meanwhile.
    const gint64 end = g_get_monotonic_time() + static_cast<gint64>(hold) * 1000;
    while (g_get_monotonic_time() < end)
        if (!gtk_main_iteration_do(FALSE)) g_usleep(2000);
    return result;
}
