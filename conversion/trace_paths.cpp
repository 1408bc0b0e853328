/*
 * Resolves output paths against the disk and builds comparison keys by walking up from a folder
 * until the system can identify one. A key holds that folder's two identity numbers, then the
 * folders still to be made, then the file's name.
 */
#include "trace_paths.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace files {

Folder OpenFolderOf(std::string_view path) { return OpenFolder(path.substr(0, FileNameStart(path))); }

}  // namespace files

std::string OutputPathFor(std::string_view input, std::string_view outputDir) {
    const std::string output = AsciiPathFor(input, outputDir);
    // A refused name stays empty instead of being made absolute.
    if (output.empty()) return output;
    return TidyPath(files::AbsolutePath(output));
}

std::string FolderKeyOf(std::string_view folder) {
    // Up from the folder to the first one that is there; what was passed
    // on the way is the part not made yet.
    std::vector<std::string_view> missing;
    std::string_view existing = folder;
    files::FolderIdentity identity;
    const std::size_t rootLength = RootLength(folder);
    // With only a/ there, a/b/c/ fails, then a/b/, and a/ is identified; missing then holds c, b,
    // which is why it is read backwards below.
    while (files::IdentifyFolder(existing, &identity) != 0) {
        std::size_t end = existing.size();
        while (end > rootLength && SeparatesFolders(existing[end - 1])) --end;
        if (end <= rootLength) {
            identity = {};  // not even the root or the current folder: the path alone tells
            break;
        }
        const std::size_t start = FileNameStart(existing.substr(0, end));
        missing.push_back(existing.substr(start, end - start));
        existing = existing.substr(0, start);
    }
    // A colon ends each number, so 1 and 23 (1:23:) cannot match 12 and 3 (12:3:).
    std::string key;
    char number[24];
    for (const std::uint64_t value : {identity.device, identity.index}) {
        const auto written = std::to_chars(number, number + sizeof number, value);
        key.append(number, written.ptr).push_back(':');
    }
    std::string rest;
    for (auto part = missing.rbegin(); part != missing.rend(); ++part) rest.append(*part).push_back('/');
    if (!rest.empty()) key.append(files::NameKey(TidyPath(rest))).push_back('/');
    return key;
}

std::string OutputKeyIn(std::string_view folderKey, std::string_view name) {
    // No separator is needed: a folder key already ends in ':' or '/'.
    std::string key(folderKey);
    key.append(files::NameKey(std::string(name)));
    return key;
}

std::string OutputKeyOf(std::string_view outputPath) {
    const std::size_t start = FileNameStart(outputPath);
    return OutputKeyIn(FolderKeyOf(outputPath.substr(0, start)), outputPath.substr(start));
}
