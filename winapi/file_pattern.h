// File name patterns of the Open dialog's filters, matched as Windows does:
// "*.TXT;*.LOG" is a list, letter case does not matter, and "*.*" matches
// every name, with or without a dot.
#pragma once

#include <string_view>

namespace winapi {

bool MatchesFilter(std::string_view fileName, std::string_view patterns);

}  // namespace winapi
