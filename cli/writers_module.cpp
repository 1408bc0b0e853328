// The module of dat2asc's MAT-file and HDF5 writers (library_writers.h):
// everything in it is hidden but this one function.
#include <cstring>

#include "library_writers.h"

extern "C" __attribute__((visibility("default"))) const LibraryWriters* corvane_library_writers(
    const char* version, std::size_t tableSize) {
    if (std::strcmp(version, DAT2ASC_VERSION) != 0 || tableSize != sizeof(LibraryWriters)) return nullptr;
    return LinkedLibraryWriters();
}
