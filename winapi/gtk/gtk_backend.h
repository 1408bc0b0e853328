// What the GTK backend sets up before the program runs, and the words of
// its Open dialog's buttons.
#pragma once

#include <gtk/gtk.h>

#include <span>
#include <string>
#include <utility>

namespace winapi {

// The program keeps no state: the file chooser's settings (its size, sort
// order, location mode) live in memory only, neither read nor written.
// After gtk_init.
void KeepNoState();

// An .ico file's picture, by gdk-pixbuf; nullptr when it is not one.
GdkPixbuf* DecodeIcon(std::span<const unsigned char> ico);

// Cancel and Open, as GTK itself labels them in the user's language.
std::pair<std::string, std::string> ChooserButtonLabels();

}  // namespace winapi
