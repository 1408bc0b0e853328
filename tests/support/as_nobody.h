// Running as the unprivileged user "nobody", for whom file permissions
// count: the change of user in a child, and a program that user can start.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
// lies (a checkout in a folder of mode 0700, say). The copy goes when the
// test program ends.
class ProgramForEveryone {
public:
    explicit ProgramForEveryone(const std::filesystem::path& program) {
        std::string folder = (std::filesystem::temp_directory_path() / "corvane-program.XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) return;
        folder_ = folder;
        const std::filesystem::path copy = folder_ / program.filename();
        std::error_code error;
        std::filesystem::copy_file(program, copy, error);
        if (error) return;
        chmod(folder_.c_str(), 0755);
        chmod(copy.c_str(), 0755);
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
    std::filesystem::path folder_;
    std::string path_;
};

}  // namespace fixture
