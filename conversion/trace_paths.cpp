#include "trace_paths.h"

#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "file_system.h"

namespace {

// Extension of trace files and of the ASCII files made from them.
constexpr std::string_view kTraceExtension = ".DAT";
constexpr std::string_view kAsciiExtension = ".ASC";

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// A drive's colon ends the folder part but is no separator between folders.
bool IsDriveColon(char c) { return c == ':'; }

// Length of the root of an absolute path: "/" or, on Windows, "C:\", "\\"
// and the like; 0 for a relative path.
std::size_t RootLength(std::string_view path) {
    std::size_t n = 0;
    if (path.size() >= 2 && IsFolderSeparator(':') && path[1] == ':') n = 2;  // a drive on Windows
    while (n < path.size() && IsFolderSeparator(path[n]) && !IsDriveColon(path[n])) ++n;
    return n;
}

}  // namespace

// A plain loop: find_last_of calls memchr once for every character of the
// path, and a batch asks this of every path several times.
std::size_t FileNameStart(std::string_view path) {
    for (std::size_t end = path.size(); end > 0; --end) {
        if (IsFolderSeparator(path[end - 1])) return end;
    }
    return 0;
}

std::string_view FileNameOf(std::string_view path) { return path.substr(FileNameStart(path)); }

std::string_view ChannelNameOf(std::string_view path) {
    const std::size_t start = FileNameStart(path);
    return start == 0 ? path : path.substr(start - 1);
}

bool HasTraceExtension(std::string_view path) {
    // The extension holds no separator: a path ending in it has a name that
    // does, and is at least as long.
    if (path.size() < kTraceExtension.size()) return false;
    const std::string_view end = path.substr(path.size() - kTraceExtension.size());
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (ToUpper(end[i]) != kTraceExtension[i]) return false;
    }
    return true;
}

bool MakeAsciiName(std::string& path) {
    if (!HasTraceExtension(path)) return false;
    const std::size_t at = path.size() - kTraceExtension.size();
    for (std::size_t i = 0; i < kAsciiExtension.size(); ++i) {
        path[at + i] = IsLower(path[at + i]) ? ToLower(kAsciiExtension[i]) : kAsciiExtension[i];
    }
    return true;
}

std::string AsciiPathFor(std::string_view input, std::string_view outputDir) {
    std::string path(input);
    if (!MakeAsciiName(path)) return {};
    if (outputDir.empty()) return path;
    std::string moved(outputDir);
    if (!IsFolderSeparator(moved.back())) moved.push_back(files::kFolderSeparators.front() == '/' ? '/' : '\\');
    moved.append(FileNameOf(path));
    return moved;
}

std::string TidyPath(std::string_view path) {
    const std::size_t rootLength = RootLength(path);
    std::string root(path.substr(0, rootLength));
    if (!root.empty() && !IsFolderSeparator(':')) root = "/";  // "//x" is "/x" here
    // A drive colon without a separator ("C:x") keeps the rest relative.
    const bool absolute = !root.empty() && IsFolderSeparator(root.back()) && !IsDriveColon(root.back());
    const char separator = [&] {
        for (const char c : path) {
            if (IsFolderSeparator(c) && !IsDriveColon(c)) return c;
        }
        return files::kFolderSeparators.front() == '/' ? '/' : '\\';
    }();

    std::vector<std::string_view> parts;
    std::size_t begin = rootLength;
    while (begin <= path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !(IsFolderSeparator(path[end]) && !IsDriveColon(path[end]))) ++end;
        const std::string_view part = path.substr(begin, end - begin);
        if (part.empty() || part == ".") {
            // dropped
        } else if (part == ".." && files::kDotDotIsLexical && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (part == ".." && absolute && parts.empty()) {
            // above the root is the root
        } else {
            parts.push_back(part);
        }
        begin = end + 1;
    }

    std::string tidy = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) tidy.push_back(separator);
        tidy.append(parts[i]);
    }
    if (tidy.empty()) tidy = ".";
    return tidy;
}

std::string OutputPathFor(std::string_view input, std::string_view outputDir) {
    const std::string output = AsciiPathFor(input, outputDir);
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
    while (files::IdentifyFolder(existing, &identity) != 0) {
        std::size_t end = existing.size();
        while (end > rootLength && IsFolderSeparator(existing[end - 1]) && !IsDriveColon(existing[end - 1])) --end;
        if (end <= rootLength) {
            identity = {};  // not even the root or the current folder: the path alone tells
            break;
        }
        const std::size_t start = FileNameStart(existing.substr(0, end));
        missing.push_back(existing.substr(start, end - start));
        existing = existing.substr(0, start);
    }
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
    std::string key(folderKey);
    key.append(files::NameKey(std::string(name)));
    return key;
}

std::string OutputKeyOf(std::string_view outputPath) {
    const std::size_t start = FileNameStart(outputPath);
    return OutputKeyIn(FolderKeyOf(outputPath.substr(0, start)), outputPath.substr(start));
}
