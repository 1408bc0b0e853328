#include "folder_tree.h"

#include <atomic>

#include "resource_limits.h"
#include "trace_inputs.h"
#include "path_rules.h"

namespace {

// Handles a scan leaves open for the traces it found: well below the usual
// descriptor limit, so that a tree of many folders neither runs out nor
// keeps the traces in flight from their files; fewer under a low limit.
constexpr std::size_t kKeptHandles = 64;
std::atomic<std::size_t> keptHandles{0};

std::size_t KeptHandlesAllowed() {
    static const std::size_t allowed = FolderHandlesToKeep(kKeptHandles);
    return allowed;
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    std::string path = folder;
    if (!IsFolderSeparator(path.back())) path.push_back('/');
    return path + name;
}

}  // namespace

TreeFolder::TreeFolder(std::shared_ptr<TreeFolder> parent, std::string name, std::string path, Role role)
    : parent_(std::move(parent)), name_(std::move(name)), path_(std::move(path)), role_(role) {}

std::shared_ptr<TreeFolder> TreeFolder::Root(std::string path, Role role) {
    std::string shown = path;
    return std::shared_ptr<TreeFolder>(new TreeFolder(nullptr, std::move(path), std::move(shown), role));
}

std::shared_ptr<TreeFolder> TreeFolder::Child(const std::shared_ptr<TreeFolder>& parent, const std::string& name) {
    return std::shared_ptr<TreeFolder>(new TreeFolder(parent, name, Joined(parent->path_, name), parent->role_));
}

files::Folder TreeFolder::OpenFromParent(const files::Folder& parent) const {
    return MakeOutputSubFolder(parent, name_, role_ == Role::Mirror);
}

bool TreeFolder::IsTheScannedFolder(const files::Folder& folder) const {
    if (!identified_) return true;
    files::FileStatus status;
    return files::StatFolder(folder, &status) == 0 && status.device == device_ && status.inode == inode_;
}

files::Folder TreeFolder::OpenAgain(const TreeFolder** failedAt) {
    files::Folder opened;
    *failedAt = this;
    if (!parent_) {
        // The -o folder as given, made with its parents when missing.
        opened = MakeOutputFolder(name_, role_ == Role::Mirror);
    } else {
        const std::lock_guard lock(parent_->mutex_);
        if (parent_->handle_.IsOpen()) {
            opened = OpenFromParent(parent_->handle_);
        } else {
            const files::Folder parent = parent_->OpenAgain(failedAt);
            if (!parent.IsOpen()) return files::Folder::Failed(parent.error());
            *failedAt = this;
            opened = OpenFromParent(parent);
        }
    }
    if (opened.IsOpen() && !IsTheScannedFolder(opened)) return files::Folder::Failed(kOtherFolder);
    return opened;
}

const files::Folder& TreeFolder::OpenForScan() {
    const std::lock_guard lock(mutex_);
    handle_ = OpenAgain(&failedAt_);
    tried_.store(true, std::memory_order_release);
    files::FileStatus status;
    if (handle_.IsOpen() && files::StatFolder(handle_, &status) == 0) {
        device_ = status.device;
        inode_ = status.inode;
        identified_ = true;
    }
    return handle_;
}

void TreeFolder::AddUsers(std::size_t count) {
    const std::lock_guard lock(mutex_);
    users_ += count;
}

void TreeFolder::ScanDone() {
    const std::lock_guard lock(mutex_);
    if (users_ > 0 && handle_.IsOpen() && keptHandles.fetch_add(1) < KeptHandlesAllowed()) {
        counted_ = true;
        return;
    }
    if (handle_.IsOpen()) {
        if (users_ > 0) keptHandles.fetch_sub(1);  // taken above, not kept
        tried_.store(false, std::memory_order_relaxed);
        handle_ = files::Folder();
    }
}

const files::Folder& TreeFolder::Acquire() {
    // Once tried, the handle stays as it is while any user holds it, and the
    // caller is one: no lock needed, so that workers of one folder do not
    // queue here for every trace.
    if (tried_.load(std::memory_order_acquire)) return handle_;
    const std::lock_guard lock(mutex_);
    if (!tried_.load(std::memory_order_relaxed)) {
        handle_ = OpenAgain(&failedAt_);
        tried_.store(true, std::memory_order_release);
    }
    return handle_;
}

void TreeFolder::CloseLocked() {
    tried_.store(false, std::memory_order_relaxed);
    handle_ = files::Folder();
    if (counted_) keptHandles.fetch_sub(1);
    counted_ = false;
}

void TreeFolder::Release() {
    // Only the last user takes the lock, to close the handle.
    std::size_t users = users_.load(std::memory_order_relaxed);
    while (users > 1 && !users_.compare_exchange_weak(users, users - 1, std::memory_order_acq_rel)) {
    }
    if (users > 1) return;
    const std::lock_guard lock(mutex_);
    if (users_ > 0 && --users_ == 0) CloseLocked();
}
