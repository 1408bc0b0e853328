// How a static control of style SS_PATHELLIPSIS shows a path too long for
// it: shortened in the middle, so that its start and the whole file name
// show.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace winapi {

// The text that shows `path` within `width`, `measure` giving the width of a
// text: the path itself when it fits; else as much of its folder part as
// fits, an ellipsis and the last '/' with the file name whole
// ("/data/lab/20…/NOTES.TXT"); a file name that alone does not fit is itself
// shortened in its middle ("…/2020-01-2…EN.TXT"). Cuts fall between UTF-8
// characters.
std::string ShortenPath(std::string_view path, int width, const std::function<int(std::string_view)>& measure);

}  // namespace winapi
