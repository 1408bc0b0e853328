#include "h5_file_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// HDF5 keeps its own fields at the start of a driver's file.
struct DriverFile {
    H5FD_t base;
    int fd = -1;
    haddr_t eoa = 0;  // end of the space HDF5 has allocated
    haddr_t eof = 0;  // end of the bytes in the file
    // The error number of the first write, truncation or closing that
    // failed. HDF5 1.10 is left unfit by a file whose writing or closing
    // fails (it crashes when it ends), so the driver tells HDF5 of no
    // failure: later writes are skipped, and the caller reads this
    // (DescriptorDriverInfo).
    int* error = nullptr;

    void Failed(int number) {
        if (*error == 0) *error = number != 0 ? number : EIO;
    }
};

DriverFile* Of(H5FD_t* file) { return reinterpret_cast<DriverFile*>(file); }
const DriverFile* Of(const H5FD_t* file) { return reinterpret_cast<const DriverFile*>(file); }

// The largest address an off_t reaches, as HDF5's own POSIX driver has it.
constexpr haddr_t kMaxAddress = (static_cast<haddr_t>(1) << (8 * sizeof(off_t) - 1)) - 1;

H5FD_t* Open(const char* name, unsigned flags, hid_t fapl, haddr_t maxaddr) {
    if (name == nullptr || maxaddr == 0 || maxaddr > kMaxAddress) return nullptr;
    int mode = (flags & H5F_ACC_RDWR) != 0 ? O_RDWR : O_RDONLY;
    if ((flags & H5F_ACC_TRUNC) != 0) mode |= O_TRUNC;
    if ((flags & H5F_ACC_CREAT) != 0) mode |= O_CREAT;
    if ((flags & H5F_ACC_EXCL) != 0) mode |= O_EXCL;
    const int fd = open(name, mode | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat status;
    auto* file = fstat(fd, &status) == 0 ? new (std::nothrow) DriverFile{} : nullptr;
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    const auto* info = static_cast<const DescriptorDriverInfo*>(H5Pget_driver_info(fapl));
    if (info == nullptr || info->error == nullptr) {
        close(fd);
        delete file;
        return nullptr;
    }
    file->fd = fd;
    file->eof = static_cast<haddr_t>(status.st_size);
    file->error = info->error;
    return &file->base;
}

herr_t Close(H5FD_t* h5file) {
    DriverFile* file = Of(h5file);
    if (close(file->fd) != 0) file->Failed(errno);
    delete file;
    return 0;
}

herr_t Query(const H5FD_t*, unsigned long* flags) {
    // Those of HDF5's POSIX driver but the handle's POSIX compatibility,
    // which would make HDF5 resolve the name.
    if (flags != nullptr) {
        *flags = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
                 H5FD_FEAT_AGGREGATE_SMALLDATA;
    }
    return 0;
}

haddr_t GetEoa(const H5FD_t* file, H5FD_mem_t) { return Of(file)->eoa; }

herr_t SetEoa(H5FD_t* file, H5FD_mem_t, haddr_t address) {
    Of(file)->eoa = address;
    return 0;
}

haddr_t GetEof(const H5FD_t* file, H5FD_mem_t) { return Of(file)->eof; }

herr_t GetHandle(H5FD_t* file, hid_t, void** handle) {
    if (handle == nullptr) return -1;
    *handle = &Of(file)->fd;
    return 0;
}

bool InRange(haddr_t address, std::size_t size) {
    return address <= kMaxAddress && size <= kMaxAddress - address;
}

herr_t Read(H5FD_t* h5file, H5FD_mem_t, hid_t, haddr_t address, std::size_t size, void* buffer) {
    const DriverFile* file = Of(h5file);
    if (!InRange(address, size)) return -1;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = pread(file->fd, bytes, size, static_cast<off_t>(address));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) {
            std::memset(bytes, 0, size);  // past the end of the file: zeros
            return 0;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
        address += static_cast<haddr_t>(got);
    }
    return 0;
}

herr_t Write(H5FD_t* h5file, H5FD_mem_t, hid_t, haddr_t address, std::size_t size, const void* buffer) {
    DriverFile* file = Of(h5file);
    if (!InRange(address, size)) return -1;
    file->eof = std::max(file->eof, address + size);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (size > 0 && *file->error == 0) {
        const ssize_t put = pwrite(file->fd, bytes, size, static_cast<off_t>(address));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            file->Failed(put < 0 ? errno : ENOSPC);  // nothing written: no room
            break;
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
        address += static_cast<haddr_t>(put);
    }
    return 0;
}

herr_t Truncate(H5FD_t* h5file, hid_t, hbool_t) {
    DriverFile* file = Of(h5file);
    if (file->eoa == file->eof || *file->error != 0) return 0;
    if (ftruncate(file->fd, static_cast<off_t>(file->eoa)) != 0) file->Failed(errno);
    file->eof = file->eoa;
    return 0;
}

H5FD_class_t DriverClass() {
    // Filled by member name: the callbacks left empty are optional.
    H5FD_class_t c{};
    c.name = "corvane_descriptor";
    c.maxaddr = kMaxAddress;
    c.fc_degree = H5F_CLOSE_WEAK;
    c.fapl_size = sizeof(DescriptorDriverInfo);  // HDF5 copies it byte for byte
    c.open = Open;
    c.close = Close;
    c.query = Query;
    c.get_eoa = GetEoa;
    c.set_eoa = SetEoa;
    c.get_eof = GetEof;
    c.get_handle = GetHandle;
    c.read = Read;
    c.write = Write;
    c.truncate = Truncate;
    const H5FD_mem_t map[H5FD_MEM_NTYPES] = H5FD_FLMAP_DICHOTOMY;
    std::copy(map, map + H5FD_MEM_NTYPES, c.fl_map);
    return c;
}

}  // namespace

hid_t DescriptorDriver() {
    static const hid_t driver = [] {
        const H5FD_class_t driverClass = DriverClass();
        return H5FDregister(&driverClass);
    }();
    return driver;
}
