// The rules for the paths of trace files and of the ASCII files made from
// them, by their text alone: no file is looked at. One place for the job,
// dat2asc and the desktop program alike.
//
// Folder separators follow the platform: on Windows "\" and "/" separate
// folders and a drive's colon ends the folder part ("C:TR2A.DAT"); on other
// systems only "/" does, and "\" is an ordinary name character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The characters that end a folder part on this platform: "/" on POSIX
// systems; "\", "/" and a drive's ":" on Windows.
//
// Whether ".." takes the component before it away by the text alone, as
// Windows does to a path before any folder is looked at; on POSIX systems
// it is the parent of the folder reached, a link's target's parent.
#ifdef _WIN32
inline constexpr std::string_view kFolderSeparators = "\\/:";
inline constexpr bool kDotDotIsLexical = true;
#else
inline constexpr std::string_view kFolderSeparators = "/";
inline constexpr bool kDotDotIsLexical = false;
#endif

// Whether c ends a folder part on this platform. Inline: a batch asks it of
// every character of every path, several times.
inline bool IsFolderSeparator(char c) {
    for (const char separator : kFolderSeparators) {
        if (c == separator) return true;
    }
    return false;
}

// Whether c stands between two folders: a separator, but not a drive's
// colon, which ends the folder part and no folder.
inline bool SeparatesFolders(char c) { return c != ':' && IsFolderSeparator(c); }

// Whether a path holds a NUL byte. The system's calls take a path only up
// to that byte, so it would name another file: the job refuses such a path
// before any call.
inline bool HoldsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Length of the root of an absolute path: "/" or, on Windows, "C:\", "\\"
// and the like; 0 for a relative path.
std::size_t RootLength(std::string_view path);

// Where the file name of a path begins: just after its last folder
// separator (or drive colon); 0 when it has none.
std::size_t FileNameStart(std::string_view path);

// The file name of a path: what follows FileNameStart.
std::string_view FileNameOf(std::string_view path);

// The name inside folder: folder, a separator unless it ends in one (or is
// empty), then name.
std::string JoinPath(std::string_view folder, std::string_view name);

// The part of a path the channel character is counted in: from the last
// separator (itself character 0) on, or the whole path when there is none.
// The channel digit of C:\TRACES\TR2A.DAT is character 3 of "\TR2A.DAT".
std::string_view ChannelNameOf(std::string_view path);

// Whether the file name ends in ".DAT", in any letter case (".DAT" alone
// counts: its name is empty).
bool HasTraceExtension(std::string_view path);

// The output path beside the input: the ".DAT" that ends the file name
// replaced by ".ASC", each letter in the case of the one it replaces
// ("a1.Dat" gives "a1.Asc"). Returns false, leaving path unchanged, when
// the file name does not end in ".DAT" ("TR5A.DAT.bak", "TR2A.DATA").
bool MakeAsciiName(std::string& path);

// The same for another output format: the ".DAT" replaced by extension as
// it is written (".csv" for "TR1A.DAT" and "tr1a.dat" alike); an empty
// extension is the .ASC rule above.
bool MakeOutputName(std::string& path, std::string_view extension);

// The output path of input as the job derives it and shows it: the .ASC
// name beside the input, or, when outputDir is not empty, under the same
// file name in outputDir (JoinPath). Empty when the name is refused.
std::string AsciiPathFor(std::string_view input, std::string_view outputDir = {});

// The same with MakeOutputName's extension.
std::string OutputPathWith(std::string_view input, std::string_view outputDir, std::string_view extension);

// A path as the system resolves it, written without "." and empty
// components. A ".." stays on POSIX systems: the component before it may
// be a link, whose target's parent is meant ("link/../T.ASC" is not
// "T.ASC"), so only one at the root goes (it names the root). On Windows,
// which takes "x\.." away lexically before any folder is looked at, it
// takes the component before it away. No link is looked at. Separators
// keep their own spelling; an empty or all-dots relative path gives ".".
std::string TidyPath(std::string_view path);
