#include "path_rules.h"

#include <vector>

namespace {

// Extension of trace files and of the ASCII files made from them.
constexpr std::string_view kTraceExtension = ".DAT";
constexpr std::string_view kAsciiExtension = ".ASC";

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// The separator a path made here gets: the platform's own.
constexpr char kSeparator = kFolderSeparators.front() == '/' ? '/' : '\\';

}  // namespace

std::size_t RootLength(std::string_view path) {
    std::size_t n = 0;
    if (path.size() >= 2 && IsFolderSeparator(':') && path[1] == ':') n = 2;  // a drive on Windows
    while (n < path.size() && SeparatesFolders(path[n])) ++n;
    return n;
}

// A plain loop: find_last_of calls memchr once for every character of the
// path, and a batch asks this of every path several times.
std::size_t FileNameStart(std::string_view path) {
    for (std::size_t end = path.size(); end > 0; --end) {
        if (IsFolderSeparator(path[end - 1])) return end;
    }
    return 0;
}

std::string_view FileNameOf(std::string_view path) { return path.substr(FileNameStart(path)); }

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !IsFolderSeparator(path.back())) path.push_back(kSeparator);
    path.append(name);
    return path;
}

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

bool MakeOutputName(std::string& path, std::string_view extension) {
    if (extension.empty()) return MakeAsciiName(path);
    if (!HasTraceExtension(path)) return false;
    path.replace(path.size() - kTraceExtension.size(), kTraceExtension.size(), extension);
    return true;
}

std::string AsciiPathFor(std::string_view input, std::string_view outputDir) {
    return OutputPathWith(input, outputDir, {});
}

std::string OutputPathWith(std::string_view input, std::string_view outputDir, std::string_view extension) {
    std::string path(input);
    if (!MakeOutputName(path, extension)) return {};
    if (outputDir.empty()) return path;
    return JoinPath(outputDir, FileNameOf(path));
}

std::string TidyPath(std::string_view path) {
    const std::size_t rootLength = RootLength(path);
    std::string root(path.substr(0, rootLength));
    if (!root.empty() && !IsFolderSeparator(':')) root = "/";  // "//x" is "/x" here
    // A drive colon without a separator ("C:x") keeps the rest relative.
    const bool absolute = !root.empty() && SeparatesFolders(root.back());
    const char separator = [&] {
        for (const char c : path) {
            if (SeparatesFolders(c)) return c;
        }
        return kSeparator;
    }();

    std::vector<std::string_view> parts;
    std::size_t begin = rootLength;
    while (begin <= path.size()) {
        std::size_t end = begin;
        while (end < path.size() && !SeparatesFolders(path[end])) ++end;
        const std::string_view part = path.substr(begin, end - begin);
        if (part.empty() || part == ".") {
            // dropped
        } else if (part == ".." && kDotDotIsLexical && !parts.empty() && parts.back() != "..") {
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
