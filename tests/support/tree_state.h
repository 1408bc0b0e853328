// The state of a folder tree, to check what a run left on disk and that
// nothing else changed.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>

#include "trace_fixture.h"

namespace fixture {

// Every entry below root, by path relative to it, without following links:
// "file 0644 <content>", "link -> <target>", "folder 0755", "fifo", ...
using TreeState = std::map<std::string, std::string>;

inline std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

inline void RecordTree(const std::filesystem::path& folder, const std::string& prefix, TreeState* state) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = prefix + entry.path().filename().string();
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) != 0) {
            (*state)[name] = "vanished";
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            (*state)[name] = "link -> " + std::filesystem::read_symlink(entry.path(), error).string();
        } else if (S_ISDIR(st.st_mode)) {
            (*state)[name] = "folder " + ModeText(st.st_mode);
            RecordTree(entry.path(), name + "/", state);
        } else if (S_ISREG(st.st_mode)) {
            (*state)[name] = "file " + ModeText(st.st_mode) + " " + ReadFile(entry.path());
        } else if (S_ISFIFO(st.st_mode)) {
            (*state)[name] = "fifo";
        } else {
            (*state)[name] = "other";
        }
    }
}

inline TreeState Tree(const std::filesystem::path& root) {
    TreeState state;
    RecordTree(root, "", &state);
    return state;
}

// The entries that differ between two records, one a line, for messages.
inline std::string Differences(const TreeState& before, const TreeState& after) {
    std::string text;
    for (const auto& [name, what] : before) {
        const auto now = after.find(name);
        if (now == after.end()) text += "removed " + name + "\n";
        else if (now->second != what) text += "changed " + name + "\n";
    }
    for (const auto& [name, what] : after) {
        if (!before.contains(name)) text += "added " + name + ": " + what.substr(0, 40) + "\n";
    }
    return text;
}

// The same record with the contents alone: a file's bytes, "(folder)",
// "(link to <target>)"; for checks of what a run wrote, whatever the modes.
inline std::map<std::string, std::string> Contents(const std::filesystem::path& root) {
    std::map<std::string, std::string> contents;
    for (const auto& [name, what] : Tree(root)) {
        if (what.starts_with("file ")) contents[name] = what.substr(10);  // "file 0644 "
        else if (what.starts_with("folder ")) contents[name] = "(folder)";
        else if (what.starts_with("link -> ")) contents[name] = "(link to " + what.substr(8) + ")";
        else contents[name] = "(" + what + ")";
    }
    return contents;
}

}  // namespace fixture
