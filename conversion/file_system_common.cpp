// The file system's code that is the same on every platform, on top of the
// few calls each platform file gives (file_system_internal.h).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <utility>

#include "file_system.h"
#include "file_system_internal.h"

namespace files {

std::string TempNameFor(std::string_view target) {
    // One engine per thread, seeded once: a fresh std::random_device per
    // file would cost a system call each time.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        return std::mt19937_64((static_cast<std::uint64_t>(device()) << 32) ^ device() ^ ProcessNumber());
    }();
    char suffix[32];
    const int n = std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(engine()));
    std::string name = ".";
    const std::size_t room = kMaxNameLength - 1 - static_cast<std::size_t>(n);
    name.append(target.substr(0, room));
    name.append(suffix, static_cast<std::size_t>(n));
    return name;
}

Folder Folder::Failed(int error) {
    Folder folder;
    folder.error_ = error == 0 ? EIO : error;
    return folder;
}

Folder::Folder(Folder&& other) noexcept
    : descriptor_(other.descriptor_), path_(std::move(other.path_)), open_(other.open_), error_(other.error_) {
    other.descriptor_ = -1;
    other.open_ = false;
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) CloseDescriptor(descriptor_);
        descriptor_ = other.descriptor_;
        path_ = std::move(other.path_);
        open_ = other.open_;
        error_ = other.error_;
        other.descriptor_ = -1;
        other.open_ = false;
    }
    return *this;
}

Folder::~Folder() {
    if (descriptor_ >= 0) CloseDescriptor(descriptor_);
}

bool Folder::IsOpen() const { return open_; }

Folder FolderAccess::FromDescriptor(int descriptor) {
    if (descriptor < 0) return Folder::Failed(errno);
    Folder folder;
    folder.descriptor_ = descriptor;
    folder.open_ = true;
    return folder;
}

Folder FolderAccess::FromPath(std::string path) {
    Folder folder;
    folder.path_ = std::move(path);
    folder.open_ = true;
    return folder;
}

InputFile::~InputFile() {
    if (descriptor_ >= 0) CloseDescriptor(descriptor_);
}

OutputFile::~OutputFile() { Discard(); }

int OutputFile::Create(const Folder& folder, std::string_view target, unsigned permissions, bool allowUnnamed) {
    Discard();
    if (!folder.IsOpen()) return folder.error();
    folder_ = &folder;
    target_.assign(target);
    if (allowUnnamed) {
        descriptor_ = CreateUnnamedFile(folder, permissions);
        if (descriptor_ >= 0) {
            unnamed_ = true;
            return 0;
        }
        // None here, or refused by this file system (or kernel): a named temporary then.
    }
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        std::string name = TempNameFor(target);
        descriptor_ = CreateNewFile(folder, name, permissions);
        if (descriptor_ >= 0) {
            tempName_ = std::move(name);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

int OutputFile::SetModified(const FileTime& time) {
    if (descriptor_ < 0) return EBADF;
    // A file system that keeps coarser times than the trace's (whole
    // seconds; FAT two) cuts the time down, older than the trace, and -u
    // would convert it again on every run: it is then moved on by whole
    // seconds until the time kept is not older.
    FileTime wanted = time;
    for (std::int64_t step = 1;; ++step) {
        if (const int error = SetDescriptorTime(descriptor_, wanted); error != 0) return error;
        FileTime kept;
        if (const int error = DescriptorTime(descriptor_, &kept); error != 0) return error;
        if (NotOlder(kept, time) || step > kCoarseTimeSteps) return 0;
        wanted = {time.seconds + step, 0};
    }
}

void OutputFile::Discard() {
    if (descriptor_ >= 0) CloseDescriptor(descriptor_);
    descriptor_ = -1;
    if (!tempName_.empty() && folder_ != nullptr) RemoveFile(*folder_, tempName_);
    tempName_.clear();
    unnamed_ = false;
}

}  // namespace files
