// One HDF5 file holding many traces: a group each, named by a relative
// path (its folders nested groups), with a dataset "samples" (uint8 or
// uint16, contiguous, uncompressed) and the named values as attributes
// (integers 64-bit, reals doubles, texts UTF-8 strings).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "ascii_writer.h"  // SampleSpan
#include "trace_fields.h"

// An open archive; calls on one are made from one thread. HDF5's messages
// on its standard error are held back while these functions run.
struct H5Archive {
    std::int64_t file = -1;  // the HDF5 file's identifier
    // The error number of the first write of the file that failed, set by
    // the file driver (HDF5 is not told); 0 while none has.
    std::unique_ptr<int> writeError;
};

// The error number of the archive's first failed write; 0 when none has.
inline int H5WriteError(const H5Archive& archive) { return archive.writeError ? *archive.writeError : 0; }

// Creates the file at path, replacing what it holds. HDF5 opens files only
// by name: a caller that must not follow links gives the /proc/self/fd/N
// path of a descriptor it opened (an O_TMPFILE one included), which the
// archive's file driver opens as it is. False when HDF5 fails.
bool CreateH5Archive(const char* path, H5Archive* archive);

// Adds the group of one trace. group is a relative path of '/'-separated
// names, none empty, "." or ".."; a group of that path must not exist yet.
// The groups above it are made when missing. False when HDF5 fails or a
// write of the file has failed (H5WriteError), now or before. After a
// failure the file may hold part of the group: the caller discards it.
bool AddH5Trace(H5Archive* archive, std::string_view group, const TraceFieldList& fields,
                const SampleSpan& samples);

// Writes out and closes the file (also after a failed AddH5Trace); false
// when that or any write of the file failed (H5WriteError says why, unless
// HDF5 itself failed): the file is then incomplete.
// Closing a closed archive does nothing.
bool CloseH5Archive(H5Archive* archive);
