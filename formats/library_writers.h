// The writers that need libmatio or HDF5 (mat_file.h, h5_archive.h), as a
// table of their functions. The two libraries bring some forty shared
// libraries with them (curl, GnuTLS and Kerberos through HDF5), which every
// start of a program that links them maps, relocates and initialises: about
// 9 ms and 7 MiB. dat2asc therefore loads them as a module of its own, and
// only for a run that writes these formats (cli/writers_module.cpp); a
// program that links the writers it uses defines FindLibraryWriters to give
// them (the Python module: the MAT-file writer alone).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ascii_writer.h"  // SampleSpan
#include "trace_fields.h"

struct H5Archive;

// A function is null where the build has no such library.
struct LibraryWriters {
    bool (*matFileBytes)(const TraceFieldList& fields, const SampleSpan& samples, std::string* bytes) = nullptr;
    bool (*createH5Archive)(const char* path, H5Archive* archive) = nullptr;
    bool (*addH5Trace)(H5Archive* archive, std::string_view group, const TraceFieldList& fields,
                       const SampleSpan& samples) = nullptr;
    bool (*closeH5Archive)(H5Archive* archive) = nullptr;
};

// The module's one exported function: the table, when the caller was built
// from the same sources (the same version and table size), else null.
using LibraryWritersEntry = const LibraryWriters* (*)(const char* version, std::size_t tableSize);
inline constexpr const char* kLibraryWritersEntry = "corvane_library_writers";

// The writers, or null with the reason in *why (a text that stays valid):
// the first call loads them where they are a module, later calls give the
// same answer.
const LibraryWriters* FindLibraryWriters(std::string_view* why);
