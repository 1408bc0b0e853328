// Running as the unprivileged user "nobody", for whom file permissions
// count: the change of user in a child, and a program that user can start.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fixture {

inline constexpr uid_t kNobody = 65534;

// In a child: from root, becomes the unprivileged user "nobody", for whom
// file permissions count. False when that fails.
inline bool DropRoot() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// The program copied once into a folder that every user may search, so that
// a child that became nobody can still start it wherever the build tree
// lies (a checkout in a folder of mode 0700, say). Files it loads by their
// path relative to its own (companions) are copied to the same relative
// path. The copies go when the test program ends.
class ProgramForEveryone {
public:
    explicit ProgramForEveryone(const std::filesystem::path& program,
                                const std::vector<std::filesystem::path>& companions = {}) {
        std::string folder = (std::filesystem::temp_directory_path() / "corvane-program.XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) return;
        folder_ = folder;
        chmod(folder_.c_str(), 0755);
        const std::filesystem::path bin = folder_ / "bin";
        const std::filesystem::path copy = bin / program.filename();
        if (!CopyForEveryone(program, copy)) return;
        for (const std::filesystem::path& companion : companions) {
            const std::filesystem::path at =
                (bin / companion.lexically_relative(program.parent_path())).lexically_normal();
            if (at.lexically_relative(folder_).native().starts_with("..") || !CopyForEveryone(companion, at)) return;
        }
        path_ = copy.string();
    }
    ~ProgramForEveryone() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    ProgramForEveryone(const ProgramForEveryone&) = delete;
    ProgramForEveryone& operator=(const ProgramForEveryone&) = delete;
    // Empty when no copy could be made.
    const std::string& path() const { return path_; }

private:
    // The file and the folders above it up to folder_ made readable by all.
    bool CopyForEveryone(const std::filesystem::path& from, const std::filesystem::path& to) {
        std::error_code error;
        std::filesystem::create_directories(to.parent_path(), error);
        if (error) return false;
        for (std::filesystem::path up = to.parent_path(); up != folder_ && up.has_relative_path();
             up = up.parent_path())
            chmod(up.c_str(), 0755);
        std::filesystem::copy_file(from, to, error);
        return !error && chmod(to.c_str(), 0755) == 0;
    }

    std::filesystem::path folder_;
    std::string path_;
};

}  // namespace fixture
