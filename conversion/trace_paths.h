// Where the outputs of traces are on disk: the path rules (path_rules.h)
// meeting the file system (file_system.h). The absolute path an output is
// shown by, the folder a path's file is in, and the keys that tell apart
// outputs that are one file.
#pragma once

#include <string>
#include <string_view>

#include "file_system.h"
#include "path_rules.h"

namespace files {

// Opens the folder part of a path (all before FileNameStart): the folder a
// file of that path is in.
Folder OpenFolderOf(std::string_view path);

}  // namespace files

// Where the conversion of input writes, as an absolute path (taken against
// the current folder) in tidy form (TidyPath): the path that -v and --info
// print, which names the file written. Empty when the name is refused.
std::string OutputPathFor(std::string_view input, std::string_view outputDir = {});

// What tells two outputs apart: the identity of the folder (links and ".."
// resolved by the system) and the name in it, so that two paths give the
// same key exactly when they name one file. For a folder not made yet, the
// identity of its nearest existing folder above it and the rest of the
// path as written (in tidy form). Names are compared as the platform
// compares them (on Windows in any letter case).
//
// The key of a folder (FolderKeyOf), to which an output's key adds its
// name (OutputKeyIn): a batch whose outputs share folders asks the file
// system once per folder.
std::string FolderKeyOf(std::string_view folder);
std::string OutputKeyIn(std::string_view folderKey, std::string_view name);
// The key of an output path (as AsciiPathFor or OutputPathFor give it).
std::string OutputKeyOf(std::string_view outputPath);
