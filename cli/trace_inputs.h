// The traces a command line names: each file argument as given, and the
// .DAT files (any letter case) found in each folder argument.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct TraceInput {
    std::string given;      // as typed, or the folder argument joined with the name found
    std::string outputDir;  // where the .ASC goes; empty: beside the input
};

struct TraceInputList {
    std::vector<TraceInput> inputs;
    std::vector<std::string> failures;  // "<folder>: <reason>" for folders that could not be read
};

// Files are taken in argument order; the files of a folder in name order,
// each sub-folder's (with recursive) at its place in that order. With an
// outputDir, a file found in a sub-folder of a folder argument has its
// output in the same sub-folder below outputDir, so that equally named
// traces of different sub-folders do not overwrite each other.
TraceInputList CollectTraceInputs(const std::vector<std::string>& arguments, bool recursive,
                                  const std::filesystem::path& outputDir);

// A path from the program's own 8-bit text, which is UTF-8 (on Windows
// through the manifest's code page). Built from a plain std::string there,
// std::filesystem would read it in the C library's code page instead.
std::filesystem::path PathOf(const std::string& text);

// The path handed to the conversion: absolute, so that the channel digit is
// read from the file's own name, and lexical (no links resolved). Empty
// stays empty, so that the conversion reports it as a missing file.
std::string AbsolutePath(const std::string& given);

// Where the conversion of input writes its .ASC (OutputPathFor): absolute
// and lexically normal, so that two inputs writing the same file compare
// equal; empty when the name is refused (then nothing is written).
std::string OutputPathOf(const TraceInput& input);
