/*
 * Reads a whole list into memory, cuts it into paths and appends them to the caller's vector.
 * ReadAll drains the stream that ReadFileList picked, and SplitFileList runs only after a read
 * without error, so a failed list adds no paths. ListEntryProblem stands apart and checks one
 * entry at a time.
 */
#include "file_list.h"

#include <cerrno>
#include <memory>

#include "file_system.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadAll(std::FILE* file, std::string* text) {
    char buffer[65536];
    std::size_t n;
    // A short count is the end (or an error): reading on would wait on a
    // terminal for a second end-of-file.
    do {
        n = std::fread(buffer, 1, sizeof buffer, file);
        text->append(buffer, n);
    } while (n == sizeof buffer);
    return std::ferror(file) == 0;
}

}  // namespace

void SplitFileList(const std::string& text, bool nulSeparated, std::vector<std::string>* paths) {
    const char terminator = nulSeparated ? '\0' : '\n';
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find(terminator, begin);
        if (end == std::string::npos) end = text.size();
        std::size_t last = end;
        // For "a\r\nb" end is 2 and last drops to 1, giving "a"; a line of CR alone shrinks to
        // nothing and is skipped.
        if (!nulSeparated && last > begin && text[last - 1] == '\r') --last;
        if (last > begin) paths->push_back(text.substr(begin, last - begin));
        begin = end + 1;
    }
}

FileListResult ReadFileList(const std::string& listPath, bool nulSeparated, std::vector<std::string>* paths) {
    std::string text;
    // Cleared so that a number left by an earlier call is not reported; a failure that sets none
    // becomes EIO or ENOENT.
    errno = 0;
    if (listPath == "-") {
        if (!ReadAll(files::StandardInputStream(), &text)) return {false, errno != 0 ? errno : EIO};
    } else {
        const std::unique_ptr<std::FILE, FileCloser> file(files::OpenStream(listPath));
        if (!file) return {false, errno != 0 ? errno : ENOENT};
        if (!ReadAll(file.get(), &text)) return {false, errno != 0 ? errno : EIO};
    }
    SplitFileList(text, nulSeparated, paths);
    return {};
}

std::string_view ListEntryProblem(std::string_view entry, std::string_view* shown) {
    const std::size_t nul = entry.find('\0');
    // *shown is left untouched here, so it counts only when a problem is returned.
    if (nul == std::string_view::npos) return {};
    *shown = entry.substr(0, nul);
    return "the list entry holds a NUL byte";
}
