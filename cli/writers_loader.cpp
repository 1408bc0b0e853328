// dat2asc's MAT-file and HDF5 writers, loaded from their module on first
// use (library_writers.h). The module's path is fixed relative to the
// folder of the running program (CORVANE_WRITERS_MODULE, the same in the
// build tree as where it is installed); nothing from the environment or the
// working folder changes which file is loaded.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "library_writers.h"

namespace {

struct Loaded {
    const LibraryWriters* writers = nullptr;
    std::string why;
};

// The running program's folder, with its final '/'; empty with errno set
// when the kernel cannot tell.
std::string ProgramFolder() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        errno = ENOENT;
        return {};
    }
    path.resize(slash + 1);
    return path;
}

Loaded Load() {
    Loaded loaded;
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        loaded.why = std::string("/proc/self/exe: ") + std::strerror(errno);
        return loaded;
    }
    const std::string path = folder + CORVANE_WRITERS_MODULE;
    // Never unloaded: its threads' memfds and HDF5's registered driver live
    // as long as the process. Bound lazily, as a linked library would be
    // (those built to be bound at once, curl and GnuTLS among them, still
    // are); the module itself was linked with every symbol resolved.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
        const char* error = dlerror();
        loaded.why = error != nullptr ? error : path;
        return loaded;
    }
    const auto entry = reinterpret_cast<LibraryWritersEntry>(dlsym(module, kLibraryWritersEntry));
    loaded.writers = entry != nullptr ? entry(DAT2ASC_VERSION, sizeof(LibraryWriters)) : nullptr;
    if (loaded.writers == nullptr) loaded.why = path + ": not the module of dat2asc " DAT2ASC_VERSION;
    return loaded;
}

}  // namespace

const LibraryWriters* FindLibraryWriters(std::string_view* why) {
    static const Loaded loaded = Load();
    *why = loaded.why;
    return loaded.writers;
}
