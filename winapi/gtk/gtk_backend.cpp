// The backend a user sees, on GTK 3: the Open dialog as a file chooser,
// modeless dialogs drawn from their templates, message boxes, and the class
// icon as the icon of every window. GetMessage and PeekMessage run GTK's
// events through WaitForEvents and ProcessPendingEvents.
//
// QUENTARO_TEST_HOLD_MS=n keeps a dialog's new text on screen for n ms
// after each change, so that a test can take a screenshot of it.
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "backend.h"
#include "dialog_layout.h"
#include "file_pattern.h"
#include "icon_image.h"
#include "window_system.h"

namespace winapi {

namespace {

struct ShownDialog {
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    PangoFontDescription* font = nullptr;
    BaseUnits units{};
    int draws = 0;
};

ShownDialog* ShownOf(Window& window) { return static_cast<ShownDialog*>(window.shown); }

// Runs GTK's events until done() or the time is up.
template <typename Done>
void RunEventsUntil(Done done, int milliseconds) {
    const gint64 end = g_get_monotonic_time() + static_cast<gint64>(milliseconds) * 1000;
    while (!done() && g_get_monotonic_time() < end) {
        if (!gtk_main_iteration_do(FALSE)) g_usleep(2000);
    }
}

int HoldMilliseconds() {
    const char* hold = std::getenv("QUENTARO_TEST_HOLD_MS");
    return hold ? std::atoi(hold) : 0;
}

// Fonts of the templates, by the names of the faces that stand in for them.
std::string FontFamily(const std::string& name) {
    const std::string upper = UpperCase(name);
    if (upper == "HELV" || upper == "MS SANS SERIF" || upper == "SYSTEM") return "Sans";
    return name;
}

BaseUnits MeasureBaseUnits(GtkWidget* widget, const PangoFontDescription* font) {
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    pango_layout_set_font_description(layout, font);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return {AverageCharWidth(width), height};
}

gboolean DrawDialog(GtkWidget* area, cairo_t* cr, gpointer handle) {
    Window* dialog = WindowSystem::Get().Find(static_cast<HWND>(handle));
    if (!dialog || !dialog->shown) return FALSE;
    ShownDialog* shown = ShownOf(*dialog);
    ++shown->draws;
    GtkStyleContext* style = gtk_widget_get_style_context(area);
    GdkRGBA colour;
    gtk_style_context_get_color(style, gtk_style_context_get_state(style), &colour);
    PangoLayout* layout = gtk_widget_create_pango_layout(area, nullptr);
    pango_layout_set_font_description(layout, shown->font);
    for (const Control& control : dialog->controls) {
        if (!(control.style & WS_VISIBLE) || UpperCase(control.className) != "STATIC") continue;
        const PixelRect r = DialogUnitsToPixels(control.x, control.y, control.cx, control.cy, shown->units);
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.cx, r.cy);
        cairo_clip(cr);
        gdk_cairo_set_source_rgba(cr, &colour);
        pango_layout_set_text(layout, control.text.c_str(), -1);
        cairo_move_to(cr, r.x, r.y);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
    }
    g_object_unref(layout);
    return FALSE;
}

// A slim caption bar, close to a dialog frame's.
void UseCaptionStyle() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, ".quentaro-caption { min-height: 0; padding: 3px 8px; }", -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

void KeepDefaultSize(GtkWidget* window, gpointer) { gtk_window_resize(GTK_WINDOW(window), 720, 480); }

GdkPixbuf* PixbufOf(const IconImage& image) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.rgba[static_cast<std::size_t>(y * image.width) * 4], image.width * 4,
                    pixels + static_cast<std::ptrdiff_t>(y) * stride);
    return pixbuf;
}

gboolean MatchFilter(const GtkFileFilterInfo* info, gpointer patterns) {
    return info->display_name && MatchesFilter(info->display_name, static_cast<const char*>(patterns));
}

}  // namespace

namespace backend {

bool ShouldFail(Call) { return false; }

void WaitForEvents() { gtk_main_iteration_do(TRUE); }

void ProcessPendingEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void WindowCreated(Window& window) {
    // Windows of registered classes have no form on screen (the program's
    // one is hidden); their class icon becomes the icon of every window.
    const WindowClass* windowClass = WindowSystem::Get().FindClass(window.className);
    const IconImage* icon = windowClass ? IconImageOf(windowClass->wc.hIcon) : nullptr;
    if (!icon) return;
    GdkPixbuf* pixbuf = PixbufOf(*icon);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
}

void DialogCreated(Window& dialog) {
    auto shown = std::make_unique<ShownDialog>();
    shown->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(shown->window);
    gtk_window_set_title(window, dialog.text.c_str());
    // The caption is drawn here, not by the window manager: without a
    // system menu it has no close box (window managers that draw their
    // own may keep theirs), and closing from elsewhere does nothing.
    const bool systemMenu = (dialog.style & WS_SYSMENU) != 0;
    if (dialog.style & WS_CAPTION) {
        GtkWidget* caption = gtk_header_bar_new();
        gtk_header_bar_set_title(GTK_HEADER_BAR(caption), dialog.text.c_str());
        gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(caption), systemMenu);
        gtk_style_context_add_class(gtk_widget_get_style_context(caption), "quentaro-caption");
        UseCaptionStyle();
        gtk_window_set_titlebar(window, caption);
    } else {
        gtk_window_set_decorated(window, FALSE);
    }
    gtk_window_set_deletable(window, systemMenu);
    g_signal_connect(shown->window, "delete-event", G_CALLBACK(gtk_true), nullptr);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);

    shown->font = pango_font_description_new();
    pango_font_description_set_family(shown->font, FontFamily(dialog.dialog->fontName).c_str());
    pango_font_description_set_size(shown->font, dialog.dialog->pointSize * PANGO_SCALE);
    shown->units = MeasureBaseUnits(shown->window, shown->font);
    const PixelRect frame = DialogUnitsToPixels(dialog.dialog->x, dialog.dialog->y, dialog.dialog->cx,
                                                dialog.dialog->cy, shown->units);
    shown->area = gtk_drawing_area_new();
    gtk_widget_set_size_request(shown->area, frame.cx, frame.cy);
    g_signal_connect(shown->area, "draw", G_CALLBACK(DrawDialog), dialog.handle);
    gtk_container_add(GTK_CONTAINER(shown->window), shown->area);
    gtk_window_move(window, frame.x, frame.y);

    ShownDialog* kept = shown.get();
    dialog.shown = shown.release();
    if (dialog.style & WS_VISIBLE) {
        gtk_widget_show_all(kept->window);
        RunEventsUntil([kept] { return kept->draws > 0; }, 1000);
    }
}

void ControlTextChanged(Window& dialog, const Control&) {
    ShownDialog* shown = ShownOf(dialog);
    if (!shown) return;
    const int before = shown->draws;
    gtk_widget_queue_draw(shown->area);
    if (gtk_widget_get_visible(shown->window)) RunEventsUntil([shown, before] { return shown->draws > before; }, 100);
    if (const int hold = HoldMilliseconds(); hold > 0) RunEventsUntil([] { return false; }, hold);
}

void WindowDestroyed(Window& window) {
    ShownDialog* shown = ShownOf(window);
    if (!shown) return;
    window.shown = nullptr;
    gtk_widget_destroy(shown->window);
    pango_font_description_free(shown->font);
    delete shown;
    ProcessPendingEvents();
}

void MessagePosted(const MSG&) {}

int RunMessageBox(Window*, std::string_view text, std::string_view caption, UINT style) {
    const std::string title(caption);
    GtkWidget* box = gtk_dialog_new_with_buttons(title.c_str(), nullptr, GTK_DIALOG_MODAL, "OK", GTK_RESPONSE_OK,
                                                 nullptr);
    gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
    gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    constexpr UINT kIconMask = 0xF0;
    if ((style & kIconMask) == MB_ICONEXCLAMATION)
        gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_DIALOG), FALSE,
                           FALSE, 0);
    GtkWidget* label = gtk_label_new(std::string(text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(box))), row);
    gtk_widget_realize(box);
    gdk_window_set_decorations(gtk_widget_get_window(box),
                               static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
    gdk_window_set_functions(gtk_widget_get_window(box),
                             static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
    gtk_widget_show_all(box);

    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    ProcessPendingEvents();
    return IDOK;
}

bool RunOpenDialog(const OpenDialogRequest& request, std::string& chosenPath) {
    GtkWidget* chooser = gtk_file_chooser_dialog_new(request.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                     "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT,
                                                     nullptr);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_local_only(files, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    // The chooser sizes itself for a whole desktop; a dialog's size suits.
    g_signal_connect_after(chooser, "map", G_CALLBACK(KeepDefaultSize), nullptr);
    for (std::size_t i = 0; i < request.filters.size(); ++i) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, request.filters[i].first.c_str());
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, MatchFilter,
                                   g_strdup(request.filters[i].second.c_str()), g_free);
        gtk_file_chooser_add_filter(files, filter);
        if (request.filterIndex == i + 1) gtk_file_chooser_set_filter(files, filter);
    }
    // An empty folder means the current one.
    gchar* current = g_get_current_dir();
    gtk_file_chooser_set_current_folder(files, request.initialDir.empty() ? current : request.initialDir.c_str());
    g_free(current);
    if (!request.initialFile.empty()) gtk_file_chooser_set_filename(files, request.initialFile.c_str());

    const bool chosen = gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT;
    if (chosen) {
        gchar* path = gtk_file_chooser_get_filename(files);
        chosenPath = path ? path : "";
        g_free(path);
        // The dialog moves the current folder to the chosen file's, as the
        // Windows one does unless told not to; the next one starts there.
        if (!chosenPath.empty()) {
            gchar* folder = g_path_get_dirname(chosenPath.c_str());
            if (g_chdir(folder) != 0) g_warning("cannot change to %s", folder);
            g_free(folder);
        }
    }
    gtk_widget_destroy(chooser);
    ProcessPendingEvents();
    return chosen && !chosenPath.empty();
}

}  // namespace backend

}  // namespace winapi
