// The backend a user sees, on GTK 3: the Open dialog as a file chooser,
// modeless dialogs drawn from their templates, message boxes, and the class
// icon as the icon of every window. GetMessage and PeekMessage run GTK's
// events through WaitForEvents and ProcessPendingEvents.
#include "gtk_backend.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <memory>
#include <string>

#include "backend.h"
#include "dialog_layout.h"
#include "file_pattern.h"
#include "path_ellipsis.h"
#include "window_system.h"

namespace winapi {

namespace {

struct ShownDialog {
    GtkWidget* window = nullptr;
    GtkWidget* area = nullptr;
    PangoFontDescription* font = nullptr;
    BaseUnits units{};
    PixelRect client{};  // where the client area goes, in screen pixels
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

// The template's font, by the face that stands in for it.
std::string FontFamily(const std::string& name) { return UpperCase(name) == "HELV" ? "Sans" : name; }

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
    // The client area is a window of its own: it paints the dialog's
    // background itself.
    gtk_render_background(gtk_widget_get_style_context(shown->window), cr, 0, 0, gtk_widget_get_allocated_width(area),
                          gtk_widget_get_allocated_height(area));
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
        const std::string text = ShownText(layout, control, r.cx);
        pango_layout_set_text(layout, text.c_str(), -1);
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
    gtk_css_provider_load_from_data(css, ".winapi-caption { min-height: 0; padding: 3px 8px; }", -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

// A caption drawn by the program, as a dialog frame's: the whole caption
// (the window grows to hold it) and a close box only when asked for. Window
// managers leave such windows undecorated, so they offer no minimise box.
void SetCaption(GtkWindow* window, const std::string& caption, bool closeBox) {
    GtkWidget* bar = gtk_header_bar_new();
    GtkWidget* title = gtk_label_new(caption.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(title), PANGO_ELLIPSIZE_NONE);
    gtk_style_context_add_class(gtk_widget_get_style_context(title), GTK_STYLE_CLASS_TITLE);
    gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar), title);
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), closeBox);
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "winapi-caption");
    UseCaptionStyle();
    gtk_widget_show_all(bar);
    gtk_window_set_titlebar(window, bar);
    gtk_window_set_title(window, caption.c_str());
}

// Once GTK has laid the window out, moves it so that its client area lands
// where the template puts it.
void PlaceClientArea(GtkWidget* area, GdkRectangle*, gpointer data) {
    auto* shown = static_cast<ShownDialog*>(data);
    int dx = 0, dy = 0;
    if (!gtk_widget_translate_coordinates(area, shown->window, 0, 0, &dx, &dy)) return;
    gtk_window_move(GTK_WINDOW(shown->window), shown->client.x - dx, shown->client.y - dy);
}

// The work area of the monitor that shows `widget`, or of the first one.
GdkRectangle WorkareaOf(GtkWidget* widget) {
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* shown = gtk_widget_get_window(widget);
    GdkMonitor* monitor = shown ? gdk_display_get_monitor_at_window(display, shown) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 1024, 768};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

// Keeps a window, frame included, inside the work area: smaller first,
// then moved. Runs at every change of its size or place.
gboolean KeepWithinScreen(GtkWidget* widget, GdkEvent*, gpointer) {
    GdkWindow* shown = gtk_widget_get_window(widget);
    if (!shown) return FALSE;
    const GdkRectangle area = WorkareaOf(widget);
    GdkRectangle frame;
    gdk_window_get_frame_extents(shown, &frame);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
    const int decorationWidth = frame.width - width, decorationHeight = frame.height - height;
    const int fitWidth = std::min(width, area.width - decorationWidth);
    const int fitHeight = std::min(height, area.height - decorationHeight);
    if (fitWidth != width || fitHeight != height) gtk_window_resize(GTK_WINDOW(widget), fitWidth, fitHeight);
    const int frameWidth = fitWidth + decorationWidth, frameHeight = fitHeight + decorationHeight;
    const int left = std::clamp(frame.x, area.x, std::max(area.x, area.x + area.width - frameWidth));
    const int top = std::clamp(frame.y, area.y, std::max(area.y, area.y + area.height - frameHeight));
    if (left != frame.x || top != frame.y) gtk_window_move(GTK_WINDOW(widget), left, top);
    return FALSE;
}

// The chooser sizes itself for a whole desktop; a dialog's size suits.
void DialogSize(GtkWidget* window, gpointer) {
    const GdkRectangle area = WorkareaOf(window);
    gtk_window_resize(GTK_WINDOW(window), std::min(720, area.width * 9 / 10), std::min(480, area.height * 9 / 10));
}


gboolean MatchFilter(const GtkFileFilterInfo* info, gpointer patterns) {
    return ChooserFileMatches(*info, static_cast<const char*>(patterns));
}

// The first widget of the given type inside `widget`, itself included.
GtkWidget* FindWidget(GtkWidget* widget, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    struct Search {
        GType type;
        GtkWidget* found;
    } search{type, nullptr};
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
            auto* s = static_cast<Search*>(data);
            if (!s->found) s->found = FindWidget(child, s->type);
        },
        &search);
    return search.found;
}

// Labels in `widget` longer than 24 characters show the first and the
// last of them rather than stretch it.
void Ellipsize(GtkWidget* widget, gpointer) {
    if (GTK_IS_LABEL(widget)) {
        constexpr glong kShown = 24;
        GtkLabel* label = GTK_LABEL(widget);
        if (g_utf8_strlen(gtk_label_get_text(label), -1) <= kShown) return;
        gtk_label_set_width_chars(label, static_cast<gint>(kShown));
        gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_MIDDLE);
    } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), Ellipsize, nullptr);
    }
}

void EllipsizeAdded(GtkContainer*, GtkWidget* child, gpointer) { Ellipsize(child, nullptr); }

// The chooser's list of files (its one tree view).
GtkTreeView* FileList(GtkWidget* chooser) {
    GtkWidget* list = FindWidget(chooser, GTK_TYPE_TREE_VIEW);
    return list ? GTK_TREE_VIEW(list) : nullptr;
}

// GTK selects the first file once a folder is listed, so that Return would
// open a file nobody chose. Until the user acts in a folder, nothing is
// selected, and Return with nothing selected or typed does nothing.
struct NoPreselection {
    bool userActed = false;
};

void UndoPreselection(GtkTreeSelection* selection, gpointer data) {
    const auto* state = static_cast<NoPreselection*>(data);
    if (!state->userActed && gtk_tree_selection_count_selected_rows(selection) > 0)
        gtk_tree_selection_unselect_all(selection);
}

void FolderEntered(GtkFileChooser*, gpointer data) { static_cast<NoPreselection*>(data)->userActed = false; }

gboolean KeyPressed(GtkWidget* chooser, GdkEventKey* event, gpointer data) {
    auto* state = static_cast<NoPreselection*>(data);
    const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
                       event->keyval == GDK_KEY_ISO_Enter;
    if (!enter) {
        state->userActed = true;
        return FALSE;
    }
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(chooser));
    const bool typed = GTK_IS_ENTRY(focus) && gtk_entry_get_text_length(GTK_ENTRY(focus)) > 0;
    GtkTreeView* list = FileList(chooser);
    const bool selected = list && gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(list)) > 0;
    if (typed || selected || GTK_IS_BUTTON(focus)) return FALSE;
    return TRUE;  // nothing chosen: nothing happens
}

void Pressed(GtkGestureMultiPress*, gint, gdouble, gdouble, gpointer data) {
    static_cast<NoPreselection*>(data)->userActed = true;
}

}  // namespace

std::string ShownText(PangoLayout* layout, const Control& control, int width) {
    // Pango shows each byte that is not UTF-8 as U+FFFD, with a warning at
    // every measure; the text here holds them already.
    gchar* valid = g_utf8_make_valid(control.text.c_str(), static_cast<gssize>(control.text.size()));
    const std::string text = valid;
    g_free(valid);
    if ((control.style & SS_ELLIPSISMASK) != SS_PATHELLIPSIS) return text;
    return ShortenPath(text, width, [layout](std::string_view candidate) {
        pango_layout_set_text(layout, candidate.data(), static_cast<int>(candidate.size()));
        int textWidth = 0;
        pango_layout_get_pixel_size(layout, &textWidth, nullptr);
        return textWidth;
    });
}

GdkPixbuf* DecodeIcon(std::span<const unsigned char> ico) {
    if (ico.empty()) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("ico", nullptr);
    if (!loader) return nullptr;
    const bool read = gdk_pixbuf_loader_write(loader, ico.data(), ico.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = read && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

bool ChooserFileMatches(const GtkFileFilterInfo& info, const char* patterns) {
    if (info.filename != nullptr) {
        const std::string_view path = info.filename;
        const std::size_t slash = path.rfind('/');
        return MatchesFilter(slash == std::string_view::npos ? path : path.substr(slash + 1), patterns);
    }
    return info.display_name != nullptr && MatchesFilter(info.display_name, patterns);
}

std::pair<std::string, std::string> ChooserButtonLabels() {
    // GTK's own words, in GTK's own translations.
    return {g_dgettext("gtk30", "_Cancel"), g_dgettext("gtk30", "_Open")};
}

void KeepNoState() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    // The file chooser stores its size, sort order and location mode in the
    // settings object it keeps on GtkSettings; give it one that lives in
    // memory, so that nothing is written and nothing remembered is read.
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        schemas ? g_settings_schema_source_lookup(schemas, "org.gtk.Settings.FileChooser", TRUE) : nullptr;
    if (!schema) return;  // then the chooser has no settings to store either
    GSettingsBackend* memory = g_memory_settings_backend_new();
    GSettings* chooser = g_settings_new_full(schema, memory, nullptr);
    g_settings_delay(chooser);
    g_object_set_qdata_full(G_OBJECT(settings), g_quark_from_static_string("-gtk-file-chooser-settings"), chooser,
                            g_object_unref);
    g_object_unref(memory);
    g_settings_schema_unref(schema);
}

namespace backend {

void WaitForEvents() { gtk_main_iteration_do(TRUE); }

void ProcessPendingEvents() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void WindowCreated(Window& window) {
    // Windows of registered classes have no form on screen (nothing here
    // shows them); their class icon becomes the icon of every window.
    const WindowClass* windowClass = WindowSystem::Get().FindClass(window.className);
    if (!windowClass) return;
    if (GdkPixbuf* icon = DecodeIcon(IconFileOf(windowClass->wc.hIcon))) {
        gtk_window_set_default_icon(icon);
        g_object_unref(icon);
    }
}

void DialogCreated(Window& dialog) {
    auto shown = std::make_unique<ShownDialog>();
    shown->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(shown->window);
    // Without a system menu there is no close box; closing from elsewhere
    // does nothing.
    const bool systemMenu = (dialog.style & WS_SYSMENU) != 0;
    if (dialog.style & WS_CAPTION) SetCaption(window, dialog.text, systemMenu);
    else gtk_window_set_decorated(window, FALSE);
    gtk_window_set_deletable(window, systemMenu);
    g_signal_connect(shown->window, "delete-event", G_CALLBACK(gtk_true), nullptr);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);

    shown->font = pango_font_description_new();
    pango_font_description_set_family(shown->font, FontFamily(dialog.dialog->fontName).c_str());
    pango_font_description_set_size(shown->font, dialog.dialog->pointSize * PANGO_SCALE);
    shown->units = MeasureBaseUnits(shown->window, shown->font);
    shown->client = DialogUnitsToPixels(dialog.dialog->x, dialog.dialog->y, dialog.dialog->cx, dialog.dialog->cy,
                                        shown->units);
    shown->area = gtk_drawing_area_new();
    gtk_widget_set_size_request(shown->area, shown->client.cx, shown->client.cy);
    g_signal_connect(shown->area, "draw", G_CALLBACK(DrawDialog), dialog.handle);
    gtk_container_add(GTK_CONTAINER(shown->window), shown->area);

    // x, y place the client area, as on Windows. The client area is a
    // window of its own on the display, so that it can be seen where it is.
    gtk_widget_realize(shown->area);
    gdk_window_ensure_native(gtk_widget_get_window(shown->area));
    gtk_window_set_gravity(window, GDK_GRAVITY_STATIC);
    gtk_window_move(window, shown->client.x, shown->client.y);
    g_signal_connect(shown->area, "size-allocate", G_CALLBACK(PlaceClientArea), shown.get());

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
    GtkWidget* box = gtk_dialog_new();
    GtkWindow* window = GTK_WINDOW(box);
    SetCaption(window, title, true);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_dialog_add_button(GTK_DIALOG(box), "OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);

    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(row), 12);
    constexpr UINT kIconMask = 0xF0;
    if ((style & kIconMask) == MB_ICONEXCLAMATION)
        gtk_box_pack_start(GTK_BOX(row), gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_DIALOG), FALSE,
                           FALSE, 0);
    GtkWidget* label = gtk_label_new(std::string(text).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    // The text breaks into lines rather than leave the screen.
    const GdkRectangle area = WorkareaOf(box);
    int textWidth = 0;
    gtk_widget_get_preferred_width(label, nullptr, &textWidth);
    const int widest = area.width * 3 / 4;
    if (textWidth > widest) {
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_widget_set_size_request(label, widest, -1);
    }
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(box))), row);
    gtk_widget_show_all(box);

    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    ProcessPendingEvents();
    return IDOK;
}

bool RunOpenDialog(const OpenDialogRequest& request, std::string& chosenPath) {
    // Not one of the responses that GTK takes for accepting: the chooser
    // then adds nothing to the recently used files, and this code decides
    // what the answer is.
    constexpr int kChosen = 1;
    const auto [cancel, open] = ChooserButtonLabels();
    GtkWidget* chooser = gtk_file_chooser_dialog_new(request.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                     cancel.c_str(), GTK_RESPONSE_CANCEL, open.c_str(), kChosen,
                                                     nullptr);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    gtk_file_chooser_set_local_only(files, TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(chooser), kChosen);
    g_signal_connect_after(chooser, "map", G_CALLBACK(DialogSize), nullptr);
    g_signal_connect(chooser, "configure-event", G_CALLBACK(KeepWithinScreen), nullptr);
    // The side bar and the bar of folder buttons name the current folder,
    // which a long name would stretch across the screen: the side bar
    // scrolls instead, and the buttons shorten their names.
    if (GtkWidget* places = FindWidget(chooser, GTK_TYPE_PLACES_SIDEBAR))
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(places), GTK_POLICY_EXTERNAL, GTK_POLICY_AUTOMATIC);
    if (const GType pathBar = g_type_from_name("GtkPathBar"))
        if (GtkWidget* folders = FindWidget(chooser, pathBar))
            g_signal_connect_after(folders, "add", G_CALLBACK(EllipsizeAdded), nullptr);
    const auto needed = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME);
    for (std::size_t i = 0; i < request.filters.size(); ++i) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, request.filters[i].first.c_str());
        gtk_file_filter_add_custom(filter, needed, MatchFilter, g_strdup(request.filters[i].second.c_str()), g_free);
        gtk_file_chooser_add_filter(files, filter);
        if (request.filterIndex == i + 1) gtk_file_chooser_set_filter(files, filter);
    }
    // An empty folder means the current one.
    gchar* current = g_get_current_dir();
    gtk_file_chooser_set_current_folder(files, request.initialDir.empty() ? current : request.initialDir.c_str());
    g_free(current);
    if (!request.initialFile.empty()) gtk_file_chooser_set_filename(files, request.initialFile.c_str());

    NoPreselection state{!request.initialFile.empty()};
    if (GtkTreeView* list = FileList(chooser))
        g_signal_connect(gtk_tree_view_get_selection(list), "changed", G_CALLBACK(UndoPreselection), &state);
    g_signal_connect(chooser, "current-folder-changed", G_CALLBACK(FolderEntered), &state);
    g_signal_connect(chooser, "key-press-event", G_CALLBACK(KeyPressed), &state);
    GtkGesture* press = gtk_gesture_multi_press_new(chooser);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
    g_signal_connect(press, "pressed", G_CALLBACK(Pressed), &state);

    // As the Windows dialog with no flags: a folder is opened, any other
    // name is the answer, whether or not such a file exists.
    chosenPath.clear();
    while (gtk_dialog_run(GTK_DIALOG(chooser)) == kChosen) {
        gchar* path = gtk_file_chooser_get_filename(files);
        if (!path) continue;  // nothing chosen: nothing happens
        if (g_file_test(path, G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(files, path);
        } else {
            chosenPath = path;
        }
        g_free(path);
        if (!chosenPath.empty()) break;
    }
    // The dialog moves the current folder to the chosen file's, as the
    // Windows one does unless told not to; the next one starts there.
    if (!chosenPath.empty()) {
        gchar* folder = g_path_get_dirname(chosenPath.c_str());
        if (g_chdir(folder) != 0) g_warning("cannot change to %s", folder);
        g_free(folder);
    }
    g_object_unref(press);
    gtk_widget_destroy(chooser);
    ProcessPendingEvents();
    return !chosenPath.empty();
}

}  // namespace backend

}  // namespace winapi
