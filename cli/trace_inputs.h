// The traces a command line names: each file argument as given, and the
// .DAT files (any letter case) found in each folder argument, with what is
// wrong with an input before any conversion (a folder that cannot be read,
// two inputs writing one .ASC) at its place in input order.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "folder_tree.h"

struct TraceInput {
    enum class Kind {
        Trace,    // to convert
        Failed,   // not converted: note says why; counts as a failure
        Warning,  // no trace, only note to print: not a failure
    };
    Kind kind = Kind::Trace;
    std::string given;  // as typed, or the folder argument joined with the path found below it
    // Found by a folder scan: where in given the path below the folder
    // argument begins (0: named itself).
    std::size_t belowFolder = 0;
    // Of a Trace: where its .ASC goes, worked out once for the job, -v, -u
    // and --info: as AsciiPathFor gives it for the absolute paths of the
    // input and its output folder; empty when the name is refused.
    std::string outputPath;
    // Found by a folder scan: the folder it is read from, by handle.
    std::shared_ptr<TreeFolder> folder;
    // With -o: the folder the output goes to, by handle (made when needed);
    // its path() is the folder as the user would write it. None: beside
    // the input.
    std::shared_ptr<TreeFolder> outputFolder;
    // For Failed and Warning: the line's detail (ErrorLine), its paths
    // already shell-escaped, and the system's error number behind it (0: none).
    std::string note;
    int systemError = 0;
};

struct TraceInputList {
    std::vector<TraceInput> inputs;
};

// Files are taken in argument order; the files of a folder in name order,
// each sub-folder's (with recursive) at its place in that order. With an
// outputDir, a file found in a sub-folder of a folder argument has its
// output in the same sub-folder below outputDir, so that equally named
// traces of different sub-folders do not overwrite each other. With
// parents too (--parents), each input's own folder path, as given, comes
// first below outputDir: a file's folder part, a folder argument's whole
// path. Of inputs whose outputs are the same file (by OutputKeyOf: the same
// name in the same folder), the first converts and each later one fails
// naming it.
TraceInputList CollectTraceInputs(const std::vector<std::string>& arguments, bool recursive,
                                  const std::string& outputDir, bool parents = false);

// The path handed to the conversion: absolute, so that the channel digit is
// read from the file's own name, and lexical (no links resolved). Empty
// stays empty, so that the conversion reports it as a missing file.
std::string AbsolutePath(const std::string& given);

// Where the conversion of input writes its .ASC (OutputPathFor): absolute
// and tidy, the path printed; empty when the name is refused (then nothing
// is written).
std::string OutputPathOf(const TraceInput& input);

// Lets go of the folders the input holds by handle: once it is done, or
// when it fails before any conversion. The one place they are released.
void ReleaseFolders(const TraceInput& input);

// What an input's line says when the folder it is read from or written to
// (at path) cannot be had (error as TreeFolder::Acquire gives it): a link
// or a file where the folder was, another folder in its place, or else
// that it cannot be made or opened and the system's reason.
std::string FolderProblem(const std::string& path, int error);
