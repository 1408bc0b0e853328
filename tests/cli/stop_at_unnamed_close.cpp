// Preloaded into dat2asc by a test: the first close() of a descriptor of an
// unnamed file (in an h5 run, HDF5 closing the archive after every trace
// was written, before it is put in place) is preceded by a SIGINT, as a
// Ctrl-C at that moment would be.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <string_view>

extern "C" int close(int fd) {
    static std::atomic<bool> sent{false};
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)).ends_with(" (deleted)") &&
        !sent.exchange(true))
        raise(SIGINT);
    using Real = int (*)(int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "close"));
    return real(fd);
}
