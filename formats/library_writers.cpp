/*
 * Builds one constant table of the linked writers at compile time; both functions return its
 * address and load nothing.
 */
#include "library_writers.h"

#if CORVANE_HAVE_MATIO
#include "mat_file.h"
#endif
#if CORVANE_HAVE_HDF5
#include "h5_archive.h"
#endif

namespace {

constexpr LibraryWriters kLinked = {
#if CORVANE_HAVE_MATIO
    .matFileBytes = MatFileBytes,
#endif
#if CORVANE_HAVE_HDF5
    .createH5Archive = CreateH5Archive,
    .addH5Trace = AddH5Trace,
    .closeH5Archive = CloseH5Archive,
#endif
};

}  // namespace

const LibraryWriters* LinkedLibraryWriters() { return &kLinked; }

const LibraryWriters* FindLibraryWriters(std::string_view* why) {
    *why = {};
    // Never null, even in a build where every entry of the table is.
    return &kLinked;
}
