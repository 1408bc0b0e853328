// An HDF5 file driver that opens the file's name with open(2) and asks
// nothing else of it. HDF5's own POSIX drivers resolve a name that is a
// symbolic link with realpath() first, which fails for /proc/self/fd/N of
// an unnamed (O_TMPFILE) file: its target "/dir/#123 (deleted)" does not
// exist. This one lets the kernel follow that link to the descriptor's file.
#pragma once

#include <hdf5.h>

// Registers the driver; a negative identifier when HDF5 refuses. Unregister
// it with H5FDunregister once no file uses it.
hid_t RegisterDescriptorDriver();
