// The folders of a batch, reached by handle: a FOLDER argument, or the -o
// folder, as the user gives it (links followed, as cp does), and below it
// sub-folders entered without following links. A trace found in a scanned
// folder is read through the handle of the folder that was scanned, and an
// output goes through the handle of its mirrored folder, so a folder
// swapped for a link meanwhile is never followed.
//
// Handles stay open while traces of their folder are waiting, up to a
// budget; beyond it a folder is opened again when its traces run, through
// its parents without following links, and must still be the folder the
// scan saw.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "conversion_job.h"
#include "file_system.h"

// The errors of a folder that cannot be had beyond the system's own (which
// all are positive) and those of the library's folder maker
// (kLinkNotFollowed, NotMade): one that is there but is not the one the
// scan saw.
inline constexpr int kOtherFolder = -1;

class TreeFolder {
public:
    enum class Role {
        Scanned,  // read from: must stay the folder the scan listed
        Mirror,   // written to below -o: made when first needed
    };

    // A root: path as given, links followed.
    static std::shared_ptr<TreeFolder> Root(std::string path, Role role);
    // The sub-folder name of parent, in the same role.
    static std::shared_ptr<TreeFolder> Child(const std::shared_ptr<TreeFolder>& parent, const std::string& name);

    // As shown to the user: the root's path joined with the names below it.
    const std::string& path() const { return path_; }

    // Scanned folders only: opens the folder for its scan and records which
    // folder it is. The handle is kept for the traces found in it (see
    // Keep) or closed by Done.
    const files::Folder& OpenForScan();

    // One more trace will Acquire and Release this folder.
    void AddUser() { AddUsers(1); }
    // As many more as count.
    void AddUsers(std::size_t count);

    // Called when the scan of this folder is over: keeps the handle for its
    // traces while the budget of open handles allows, else closes it.
    void ScanDone();

    // The open folder for one trace (made first, for a mirror), valid until
    // that trace's Release. When it cannot be had, a closed Folder whose
    // error() says why: kLinkNotFollowed or ENOTDIR when a link or a file
    // stands where the folder was, kOtherFolder when another folder does,
    // NotMade(reason) when it could not be made.
    const files::Folder& Acquire();
    void Release();
    // After an Acquire that failed: the path of the folder that could not
    // be had, this one or one on the way to it, for the line to name the
    // link or file that stands there.
    const std::string& failedPath() const { return failedAt_->path_; }

private:
    TreeFolder(std::shared_ptr<TreeFolder> parent, std::string name, std::string path, Role role);

    // A new handle to this folder, checked to be the one scanned; when it
    // cannot be had, *failedAt is the folder on the way that could not.
    files::Folder OpenAgain(const TreeFolder** failedAt);
    files::Folder OpenFromParent(const files::Folder& parent) const;
    bool IsTheScannedFolder(const files::Folder& folder) const;
    void CloseLocked();

    const std::shared_ptr<TreeFolder> parent_;
    const std::string name_;  // inside parent; for a root its path
    const std::string path_;
    const Role role_;

    std::mutex mutex_;
    files::Folder handle_;
    const TreeFolder* failedAt_ = this;  // set with handle_
    // handle_ holds the outcome of an opening; set under mutex_, read
    // without it by the users of the handle (see Acquire).
    std::atomic<bool> tried_{false};
    bool counted_ = false;  // handle_ counts against the budget
    std::atomic<std::size_t> users_{0};
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    bool identified_ = false;
};
