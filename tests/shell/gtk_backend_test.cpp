// The GTK backend's own pieces that need no display: the module's icons as
// gdk-pixbuf reads them, and the words on the Open dialog's buttons.
#include <gtest/gtest.h>

#include <clocale>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gtk_backend.h"
#include "resource_tables.h"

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
    for (const auto& icon : resources::Icons()) {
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
    EXPECT_EQ(winapi::DecodeIcon(resources::Icons()[0].ico.first(100)), nullptr);
}

TEST(Icons, DesktopIconIsTheClassIcon) {
    const Pixels ico = Read(winapi::DecodeIcon(resources::Icons()[0].ico));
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

}  // namespace
