// The module of dat2asc's MAT-file and HDF5 writers (library_writers.h):
// everything in it is hidden but this one function.
#include <cstring>

#include "library_writers.h"
#if CORVANE_HAVE_MATIO
#include "mat_file.h"
#endif
#if CORVANE_HAVE_HDF5
#include "h5_archive.h"
#endif

extern "C" __attribute__((visibility("default"))) const LibraryWriters* corvane_library_writers(
    const char* version, std::size_t tableSize) {
    static constexpr LibraryWriters kWriters = {
#if CORVANE_HAVE_MATIO
        .matFileBytes = MatFileBytes,
#endif
#if CORVANE_HAVE_HDF5
        .createH5Archive = CreateH5Archive,
        .addH5Trace = AddH5Trace,
        .closeH5Archive = CloseH5Archive,
#endif
    };
    if (std::strcmp(version, DAT2ASC_VERSION) != 0 || tableSize != sizeof(LibraryWriters)) return nullptr;
    return &kWriters;
}
