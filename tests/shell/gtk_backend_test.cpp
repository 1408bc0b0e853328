// The GTK backend's own pieces that need no display: the module's icons as
// gdk-pixbuf reads them, the words on the Open dialog's buttons, and the
// text the progress dialog's controls show, measured by Pango.
#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs.h"
#include "gtk_backend.h"
#include "resource_tables.h"

#ifdef __SANITIZE_ADDRESS__
// fontconfig, under Pango, keeps what it has read for the life of the
// process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }
#endif

namespace {

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::tuple<int, int, int, int>> rgba;  // top row first
};

Pixels Read(GdkPixbuf* pixbuf) {
    Pixels pixels;
    if (!pixbuf) return pixels;
    pixels.width = gdk_pixbuf_get_width(pixbuf);
    pixels.height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* bytes = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const guchar* p = bytes + y * stride + x * channels;
            const int alpha = channels == 4 ? p[3] : 255;
            // A clear pixel has no colour.
            pixels.rgba.emplace_back(alpha ? p[0] : 0, alpha ? p[1] : 0, alpha ? p[2] : 0, alpha);
        }
    g_object_unref(pixbuf);
    return pixels;
}

TEST(Icons, Are32By32PicturesInAtMost16Colours) {
    std::vector<std::string> names;
    for (const auto& icon : resources::Tables().icons) {
        SCOPED_TRACE(icon.name);
        names.push_back(icon.name);
        const Pixels pixels = Read(winapi::DecodeIcon(icon.ico));
        ASSERT_EQ(pixels.width, 32);
        ASSERT_EQ(pixels.height, 32);
        std::set<std::tuple<int, int, int>> colours;
        int opaque = 0;
        for (const auto& [r, g, b, a] : pixels.rgba) {
            if (a == 0) continue;
            ++opaque;
            colours.emplace(r, g, b);
        }
        EXPECT_LE(colours.size(), 16u);
        EXPECT_GT(opaque, 200);  // a picture, not a blank
    }
    EXPECT_EQ(names, (std::vector<std::string>{"QUENTARO", "ICON2", "ICON3"}));
    EXPECT_EQ(winapi::DecodeIcon(resources::Tables().icons[0].ico.first(100)), nullptr);
}

TEST(Icons, DesktopIconIsTheClassIcon) {
    const Pixels ico = Read(winapi::DecodeIcon(resources::Tables().icons[0].ico));
    const Pixels png = Read(gdk_pixbuf_new_from_file(QUENTARO_PNG_ICON, nullptr));
    ASSERT_EQ(png.width, 32);
    EXPECT_EQ(png.rgba, ico.rgba);
}

// Under a German locale the buttons read as GTK's own German chooser does,
// when GTK's German catalogue is installed.
TEST(OpenDialog, ButtonsAreGtksOwnWordsInTheUsersLanguage) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* language = g_getenv("LANGUAGE");
    const std::string savedLanguage = language ? language : "";
    g_unsetenv("LANGUAGE");
    const char* german = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, name)) {
            german = name;
            break;
        }
    const auto labels = winapi::ChooserButtonLabels();
    const std::string translated = g_dgettext("gtk30", "_Open");
    std::setlocale(LC_ALL, saved.c_str());
    if (language) g_setenv("LANGUAGE", savedLanguage.c_str(), TRUE);
    if (!german) GTEST_SKIP() << "no German locale";
    if (translated == "_Open") GTEST_SKIP() << "no German catalogue of GTK";

    EXPECT_EQ(labels, (std::pair<std::string, std::string>{"_Abbrechen", "Ö_ffnen"}));
}

// The filter "*.DAT" lists a trace by the bytes of its name, UTF-8 or not.
TEST(OpenDialog, FiltersMatchTheFilesOwnNameNotTheNameShown) {
    struct Case {
        const char* filename;  // null: a file with no local path
        const char* shown;
        bool listed;
    } const cases[] = {
        {"/data/TR1A.DAT", "TR1A.DAT", true},
        {"/data/TR2\xE9.DAT", "TR2\xEF\xBF\xBD.DAT (invalid encoding)", true},
        {"/data/tr3a.dat", "tr3a.dat", true},
        {"/data/notes.txt", "notes.txt", false},
        {"/data.DAT/notes.txt", "notes.txt", false},
        {nullptr, "TR4A.DAT", true},
        {nullptr, "notes.txt", false},
    };
    for (const Case& c : cases) {
        GtkFileFilterInfo info{};
        info.filename = c.filename;
        info.display_name = c.shown;
        EXPECT_EQ(winapi::ChooserFileMatches(info, "*.DAT"), c.listed) << c.shown;
    }
}

// The progress dialog's path fields show a long path shortened to their
// width, with its start and its file name; every other text shows whole.
TEST(ProgressDialog, OnlyThePathFieldsShortenALongPathToTheirWidth) {
    PangoFontMap* fonts = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string("Sans 8");
    pango_layout_set_font_description(layout, font);
    const auto widthOf = [layout](const std::string& text) {
        pango_layout_set_text(layout, text.c_str(), -1);
        int width = 0;
        pango_layout_get_pixel_size(layout, &width, nullptr);
        return width;
    };
    constexpr int kWidth = 275;  // 183 dialog units at 6 pixels a character
    const std::string longPath = "/data/Lab archive 1998-2021/Vibration rig B/2020-01-20 EN/shots/TR1A.DAT";
    ASSERT_GT(widthOf(longPath), kWidth);

    const winapi::DialogTemplate* dialog = nullptr;
    for (const auto& d : resources::Tables().dialogs)
        if (std::string(d.name) == "IDD_CONVERT") dialog = &d;
    ASSERT_NE(dialog, nullptr);
    std::vector<int> shortened;
    for (const auto& c : dialog->controls) {
        SCOPED_TRACE(c.id);
        winapi::Control control{c.id, c.className, c.style, c.x, c.y, c.cx, c.cy, longPath};
        const std::string shown = winapi::ShownText(layout, control, kWidth);
        if (shown == longPath) continue;
        shortened.push_back(c.id);
        EXPECT_LE(widthOf(shown), kWidth);
        EXPECT_GT(widthOf(shown), kWidth - 20);  // no more cut than needed
        EXPECT_EQ(shown.rfind("/data/Lab archive", 0), 0u) << shown;
        EXPECT_TRUE(shown.ends_with("…/TR1A.DAT")) << shown;
        control.text = "/data/TR1A.DAT";
        EXPECT_EQ(winapi::ShownText(layout, control, kWidth), control.text);
        control.text = "/data/Me\xDF/" + std::string(100, 'x') + "/TR1A.DAT";  // Latin-1, not UTF-8
        EXPECT_EQ(winapi::ShownText(layout, control, kWidth).rfind("/data/Me\uFFFD/", 0), 0u);
    }
    EXPECT_EQ(shortened, (std::vector<int>{IDC_FROM, IDC_TO}));
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(fonts);
}

}  // namespace
