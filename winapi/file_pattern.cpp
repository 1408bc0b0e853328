/*
 * Tests a file name against a semicolon-separated list of wildcard patterns. The list is cut into
 * pieces trimmed of spaces, and the first piece that matches the whole name settles it.
 */
#include "file_pattern.h"

#include <cctype>

namespace winapi {

namespace {

bool SameLetter(char a, char b) {
    // The casts keep bytes above 0x7F from reaching tolower as negative values, which is
    // undefined.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// '*' any run of characters, '?' any one character.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && SameLetter(pattern[p], name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // A mismatch lengthens the last star's run by one character and retries: "*.TXT" on
            // "A.B.TXT" fails after the first dot, then succeeds at the second.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesFilter(std::string_view fileName, std::string_view patterns) {
    while (!patterns.empty()) {
        const std::size_t end = patterns.find(';');
        std::string_view pattern = patterns.substr(0, end);
        while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
        while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
        // As a plain wildcard "*.*" would demand a dot and miss "README".
        if (pattern == "*.*" || MatchesPattern(fileName, pattern)) return true;
        if (end == std::string_view::npos) break;
        patterns.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace winapi
