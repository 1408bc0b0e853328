#include "path_ellipsis.h"

#include <vector>

namespace winapi {

namespace {

constexpr std::string_view kEllipsis = "\u2026";  // as GTK's own shortened labels show it

// Where a cut may fall in `text`: before each character, and at its end.
std::vector<std::size_t> CharacterBounds(std::string_view text) {
    std::vector<std::size_t> bounds;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) bounds.push_back(i);
    bounds.push_back(text.size());
    return bounds;
}

// The largest n in [0, count] for which fits(n), fits being true up to some
// n and false beyond; -1 when not even fits(0).
template <typename Fits>
int Largest(int count, Fits fits) {
    int low = -1, high = count;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (fits(middle)) low = middle;
        else high = middle - 1;
    }
    return low;
}

}  // namespace

std::string ShortenPath(std::string_view path, int width, const std::function<int(std::string_view)>& measure) {
    if (measure(path) <= width) return std::string(path);
    const std::size_t slash = path.rfind('/');
    const bool hasSlash = slash != std::string_view::npos;
    const std::string_view folder = hasSlash ? path.substr(0, slash) : std::string_view{};
    const std::string_view tail = hasSlash ? path.substr(slash) : path;

    // The start of the folder part, the ellipsis, then "/NAME".
    const std::vector<std::size_t> folderBounds = CharacterBounds(folder);
    auto cutFolder = [&](int kept) {
        return std::string(folder.substr(0, folderBounds[kept])).append(kEllipsis).append(tail);
    };
    const int keptOfFolder = Largest(static_cast<int>(folderBounds.size()) - 2,
                                     [&](int kept) { return measure(cutFolder(kept)) <= width; });
    if (keptOfFolder >= 0) return cutFolder(keptOfFolder);

    // The file name alone is too long: its start and end around an ellipsis,
    // after an ellipsis for the folder part.
    const std::string head = std::string(folder.empty() ? "" : kEllipsis).append(hasSlash ? "/" : "");
    const std::string_view name = hasSlash ? path.substr(slash + 1) : path;
    const std::vector<std::size_t> nameBounds = CharacterBounds(name);
    const int characters = static_cast<int>(nameBounds.size()) - 1;
    auto cutName = [&](int kept) {
        const int front = (kept + 1) / 2, back = kept / 2;
        return head + std::string(name.substr(0, nameBounds[front])) + std::string(kEllipsis) +
               std::string(name.substr(nameBounds[characters - back]));
    };
    const int keptOfName = Largest(characters - 1, [&](int kept) { return measure(cutName(kept)) <= width; });
    return cutName(keptOfName < 0 ? 0 : keptOfName);
}

}  // namespace winapi
