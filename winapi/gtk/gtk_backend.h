// What the GTK backend sets up before the program runs, the words of its
// Open dialog's buttons, and the text a dialog's control shows.
#pragma once

#include <gtk/gtk.h>

#include <span>
#include <string>
#include <utility>

#include "window_system.h"

namespace winapi {

// The program keeps no state: the file chooser's settings (its size, sort
// order, location mode) live in memory only, neither read nor written.
// After gtk_init.
void KeepNoState();

// An .ico file's picture, by gdk-pixbuf; nullptr when it is not one.
GdkPixbuf* DecodeIcon(std::span<const unsigned char> ico);

// Whether a file the Open dialog lists passes a filter's patterns: by its
// own name, the bytes it has on disk, where the chooser gives its path; by
// the name shown only for a file with none. A name that is not UTF-8 is
// shown with U+FFFD and " (invalid encoding)" after it, which no "*.DAT"
// matches.
bool ChooserFileMatches(const GtkFileFilterInfo& info, const char* patterns);

// Cancel and Open, as GTK itself labels them in the user's language.
std::pair<std::string, std::string> ChooserButtonLabels();

// The text that a static control shows in `width` pixels set in `layout`:
// a path control (SS_PATHELLIPSIS) shortens a long path in its middle,
// keeping its start and its file name; any other shows its text. Bytes
// that are not UTF-8 show as U+FFFD.
std::string ShownText(PangoLayout* layout, const Control& control, int width);

}  // namespace winapi
