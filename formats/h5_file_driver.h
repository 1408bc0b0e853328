// An HDF5 file driver that opens the file's name with open(2) and asks
// nothing else of it. HDF5's own POSIX drivers resolve a name that is a
// symbolic link with realpath() first, which fails for /proc/self/fd/N of
// an unnamed (O_TMPFILE) file: its target "/dir/#123 (deleted)" does not
// exist. This one lets the kernel follow that link to the descriptor's file.
#pragma once

#include <hdf5.h>

// What a file access property list gives the driver (H5Pset_driver): where
// it records the error number of the first failed write, truncation or
// closing, none of which it tells HDF5 (HDF5 1.10 is left unfit by such a
// failure: it crashes when it ends). Not 0, the file is incomplete.
struct DescriptorDriverInfo {
    int* error = nullptr;
};

// The driver's identifier, registered with HDF5 on first use for the rest
// of the process (a file whose closing failed stays open inside HDF5 until
// it ends, and must keep its driver); negative when HDF5 refuses.
hid_t DescriptorDriver();
