// The rules for the paths of trace files and of the ASCII files made from
// them, in one place, for the job, dat2asc and the desktop program alike.
//
// Folder separators follow the platform: on Windows "\" and "/" separate
// folders and a drive's colon ends the folder part ("C:TR2A.DAT"); on other
// systems only "/" does, and "\" is an ordinary name character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "file_system.h"

// Whether c ends a folder part on this platform. Inline: a batch asks it of
// every character of every path, several times.
inline bool IsFolderSeparator(char c) {
    for (const char separator : files::kFolderSeparators) {
        if (c == separator) return true;
    }
    return false;
}

// Whether a path holds a NUL byte. The system's calls take a path only up
// to that byte, so it would name another file: the job refuses such a path
// before any call.
inline bool HoldsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Where the file name of a path begins: just after its last folder
// separator (or drive colon); 0 when it has none.
std::size_t FileNameStart(std::string_view path);

// The file name of a path: what follows FileNameStart.
std::string_view FileNameOf(std::string_view path);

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

// The output path of input as the job derives it and shows it: the .ASC
// name beside the input, or, when outputDir is not empty, under the same
// file name in outputDir (a separator is added unless it ends in one).
// Empty when the name is refused.
std::string AsciiPathFor(std::string_view input, std::string_view outputDir = {});

// A path with "." and empty components dropped and each ".." taking the
// component before it away (".." at the root stays at the root); no links
// are resolved. Separators keep their own spelling; an empty or all-dots
// relative path gives ".".
std::string LexicallyNormal(std::string_view path);

// Where the conversion of input writes, as an absolute path (taken against
// the current folder) in lexically normal form: the same file gives the
// same text, so two outputs are compared with SameOutputPath. Empty when
// the name is refused.
std::string OutputPathFor(std::string_view input, std::string_view outputDir = {});

// The text two output paths (from OutputPathFor) are compared by: itself,
// or on Windows, whose file names ignore letter case, its upper case.
std::string OutputPathKey(std::string outputPath);

// Whether two output paths from OutputPathFor name the same file.
bool SameOutputPath(std::string_view a, std::string_view b);
