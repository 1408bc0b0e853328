#include "trace_inputs.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "diagnostics.h"
#include "file_list.h"
#include "file_system.h"
#include "messages.h"
#include "trace_paths.h"

namespace {

// The output folder of an input as the user would write it; empty: beside it.
const std::string& OutputDirOf(const TraceInput& input) {
    static const std::string beside;
    return input.outputFolder ? input.outputFolder->path() : beside;
}

struct Collector {
    bool recursive;
    std::string outputDir;  // as given
    TraceInputList* list;
    std::size_t rootLength = 0;  // of the folder argument being scanned, with its separator
    std::size_t found = 0;  // traces and failures in the argument being scanned
    std::size_t notEntered = 0;  // sub-folders that -r would have entered, in that argument
};

void AddProblem(Collector& c, TraceInput::Kind kind, std::string given, std::string note, int error) {
    TraceInput input;
    input.kind = kind;
    input.given = std::move(given);
    input.note = std::move(note);
    input.systemError = error;
    c.list->inputs.push_back(std::move(input));
    ++c.found;
}

// Linked folders are not entered: they could lead back up the tree.
bool IsEnteredFolder(const files::FolderEntry& entry, bool recursive) {
    return recursive && entry.kind == files::EntryKind::Folder;
}

// Every .DAT name is a trace to try, but a folder that a recursive scan
// enters: a link to a file is followed when it is read, and a dangling
// link, FIFO, device or folder fails there with its reason rather than
// being passed over.
bool IsTraceEntry(const files::FolderEntry& entry, bool recursive) {
    return HasTraceExtension(entry.name) && !IsEnteredFolder(entry, recursive);
}

void ScanFolder(Collector& c, const std::shared_ptr<TreeFolder>& folder,
                const std::shared_ptr<TreeFolder>& mirror) {
    const files::Folder& handle = folder->OpenForScan();
    std::vector<files::FolderEntry> entries;
    const int error = handle.IsOpen() ? files::ListFolder(handle, &entries) : handle.error();
    if (error != 0) {
        folder->ScanDone();
        // A sub-folder swapped since its parent was listed says so; any
        // other folder that cannot be listed, why.
        const bool swapped = error == kLinkNotFollowed || error == ENOTDIR || error == kOtherFolder;
        AddProblem(c, TraceInput::Kind::Failed, folder->path(),
                   swapped ? FolderProblem(folder->path(), error) : "the folder cannot be read", swapped ? 0 : error);
        return;
    }
    // Only what is entered or converted is sorted (an archive's folder holds
    // its .ASC files too), by reference: an entry is larger than a pointer.
    std::vector<const files::FolderEntry*> kept;
    kept.reserve(entries.size());
    for (const files::FolderEntry& entry : entries) {
        if (IsEnteredFolder(entry, c.recursive) || IsTraceEntry(entry, c.recursive)) kept.push_back(&entry);
        if (!c.recursive && IsEnteredFolder(entry, true)) ++c.notEntered;
    }
    std::sort(kept.begin(), kept.end(),
              [](const files::FolderEntry* a, const files::FolderEntry* b) { return a->name < b->name; });

    std::vector<TraceInput>& inputs = c.list->inputs;
    if (const std::size_t needed = inputs.size() + kept.size(); needed > inputs.capacity()) {
        inputs.reserve(std::max(needed, 2 * inputs.capacity()));  // geometric: many small folders stay linear
    }
    std::string prefix = folder->path();
    if (!IsFolderSeparator(prefix.back())) prefix.push_back('/');
    std::size_t traces = 0;
    for (const files::FolderEntry* entry : kept) {
        if (IsEnteredFolder(*entry, c.recursive)) {
            ScanFolder(c, TreeFolder::Child(folder, entry->name),
                       mirror ? TreeFolder::Child(mirror, entry->name) : mirror);
            continue;
        }
        TraceInput input;
        input.given.reserve(prefix.size() + entry->name.size());
        input.given.append(prefix).append(entry->name);
        input.foundBelow = c.rootLength;
        input.folder = folder;
        if (mirror) input.outputFolder = mirror;
        inputs.push_back(std::move(input));
        ++traces;
    }
    c.found += traces;
    folder->AddUsers(traces);
    if (mirror) mirror->AddUsers(traces);
    folder->ScanDone();
}

// "no .DAT files", and why when the folder has sub-folders that were not
// entered for want of -r.
std::string NoTracesNote(std::size_t notEntered) {
    std::string note = "no .DAT files";
    if (notEntered == 0) return note;
    note.append(" (").append(std::to_string(notEntered));
    return note.append(notEntered == 1 ? " sub-folder not entered; -r converts it too)"
                                       : " sub-folders not entered; -r converts them too)");
}

// --parents: the folder path of each input, as given, mirrored below the -o
// folder. Consecutive inputs of one folder, as a list from find gives them,
// share its mirror, so that its handle is had once for them all.
class ParentFolders {
public:
    explicit ParentFolders(std::shared_ptr<TreeFolder> root) : root_(std::move(root)) {}

    // The mirror of folderPath; null when a component is "..", which
    // could lead out of the -o folder.
    std::shared_ptr<TreeFolder> Below(std::string_view folderPath) {
        if (last_ && folderPath == lastPath_) return last_;
        std::vector<std::string_view> names;
        if (!KeptNames(folderPath, &names)) return nullptr;
        std::shared_ptr<TreeFolder> mirror = root_;
        for (const std::string_view name : names) mirror = TreeFolder::Child(mirror, std::string(name));
        lastPath_ = folderPath;
        last_ = mirror;
        return mirror;
    }

private:
    const std::shared_ptr<TreeFolder> root_;
    std::string lastPath_;
    std::shared_ptr<TreeFolder> last_;
};

constexpr const char* kParentsRefused = "--parents takes no \"..\" in a path";

// The output key (OutputKeyOf) of every input of a batch. The outputs of the
// traces a scan found in one folder share their folder, and a scan lists
// them one after another, as a list names the traces of one folder: the
// folder's key is asked for once for each run of them.
class OutputKeys {
public:
    explicit OutputKeys(std::string_view extension) : extension_(extension) {}

    std::string Of(const TraceInput& input) {
        if (input.folder && input.folder.get() == folder_ && input.outputFolder.get() == outputFolder_) {
            std::string name(FileNameOf(input.given));
            if (!MakeOutputName(name, extension_)) return {};
            return OutputKeyIn(folderKey_, name);
        }
        const std::string& output = input.outputPath;
        if (output.empty()) return output;
        const std::size_t start = FileNameStart(output);
        const std::string_view folder = std::string_view(output).substr(0, start);
        if (!known_ || folder != folderPath_) {
            folderKey_ = FolderKeyOf(folder);
            folderPath_.assign(folder);
            known_ = true;
        }
        folder_ = input.folder.get();
        outputFolder_ = input.outputFolder.get();
        return OutputKeyIn(folderKey_, std::string_view(output).substr(start));
    }

private:
    std::string_view extension_;
    bool known_ = false;
    std::string folderPath_;
    std::string folderKey_;
    const TreeFolder* folder_ = nullptr;  // the scanned folders the key is for
    const TreeFolder* outputFolder_ = nullptr;
};

// Later inputs writing the output of an earlier one fail, naming it.
void MarkCollisions(TraceInputList* list, std::string_view extension) {
    std::unordered_map<std::string, std::size_t> firstWriter;
    firstWriter.reserve(list->inputs.size());
    OutputKeys outputs(extension);
    for (std::size_t i = 0; i < list->inputs.size(); ++i) {
        TraceInput& input = list->inputs[i];
        if (input.kind != TraceInput::Kind::Trace) continue;
        input.outputPath = OutputPathWith(AbsolutePath(input.given), AbsolutePath(OutputDirOf(input)), extension);
        std::string key = outputs.Of(input);
        if (key.empty()) continue;
        const auto [first, isNew] = firstWriter.try_emplace(std::move(key), i);
        if (isNew) continue;
        const TraceInput& earlier = list->inputs[first->second];
        input.kind = TraceInput::Kind::Failed;
        input.note = "same output as " + ShellEscaped(earlier.given) + ": " +
                     ShellEscaped(OutputPathWith(earlier.given, OutputDirOf(earlier), extension));
        input.outputPath.clear();
        ReleaseFolders(input);
        input.folder.reset();
        input.outputFolder.reset();
    }
}

// On Windows, the length of the prefix of an extended-length or device path
// ("\\?\C:\x", "\\.\C:\x"), which is part of its root; 0 for any other.
std::size_t LongPathPrefixLength(std::string_view path) {
    if (!IsFolderSeparator(':')) return 0;  // POSIX: "//?/x" is a folder named "?"
    const bool prefixed = path.size() >= 4 && SeparatesFolders(path[0]) && SeparatesFolders(path[1]) &&
                          (path[2] == '?' || path[2] == '.') && SeparatesFolders(path[3]);
    return prefixed ? 4 : 0;
}

}  // namespace

std::string AbsolutePath(const std::string& given) {
    if (given.empty()) return given;
    // dat2asc never changes its current folder: it is asked for once, not
    // for every trace.
    static const std::string current = files::AbsolutePath("");
    return files::AbsolutePathFrom(current, given);
}

std::string FolderProblem(const std::string& path, int error) {
    if (IsNotMade(error)) {
        return ShellEscaped(path) + ": " + std::string(kFolderNotMade) + " (" + SystemReason(WhyNotMade(error)) + ")";
    }
    switch (error) {
        case kLinkNotFollowed: return ShellEscaped(path) + ": a link where a folder was, not followed";
        case ENOTDIR: return ShellEscaped(path) + ": not a folder";
        case kOtherFolder: return ShellEscaped(path) + ": another folder in place of the one found, not entered";
        default: return ShellEscaped(path) + ": the folder cannot be opened (" + SystemReason(error) + ")";
    }
}

TraceInputList CollectTraceInputs(const std::vector<std::string>& arguments, bool recursive,
                                  const std::string& outputDir, bool parents,
                                  std::optional<std::string_view> extension) {
    TraceInputList list;
    Collector c{recursive, outputDir, &list};
    const std::shared_ptr<TreeFolder> outputRoot =
        outputDir.empty() ? nullptr : TreeFolder::Root(outputDir, TreeFolder::Role::Mirror);
    ParentFolders parentFolders(outputRoot);
    for (const std::string& argument : arguments) {
        std::string_view shown;
        if (const std::string_view problem = ListEntryProblem(argument, &shown); !problem.empty()) {
            AddProblem(c, TraceInput::Kind::Failed, std::string(shown), std::string(problem), 0);
            continue;
        }
        files::FileStatus status;
        const bool isFolder =
            !argument.empty() && files::StatPath(argument, &status) == 0 && status.kind == files::EntryKind::Folder;
        std::shared_ptr<TreeFolder> mirror = outputRoot;
        if (outputRoot && parents) {
            mirror = parentFolders.Below(isFolder ? std::string_view(argument)
                                                  : std::string_view(argument).substr(0, FileNameStart(argument)));
            if (!mirror) {
                AddProblem(c, TraceInput::Kind::Failed, argument, kParentsRefused, 0);
                continue;
            }
        }
        if (isFolder) {
            c.found = 0;
            c.notEntered = 0;
            c.rootLength = argument.size() + (IsFolderSeparator(argument.back()) ? 0 : 1);
            ScanFolder(c, TreeFolder::Root(argument, TreeFolder::Role::Scanned), mirror);
            // Nothing to do is no failure, but worth a word: the user may
            // have named the wrong folder, or meant its sub-folders.
            if (c.found == 0) AddProblem(c, TraceInput::Kind::Warning, argument, NoTracesNote(c.notEntered), 0);
            continue;
        }
        // Anything else goes to the conversion, which reports what is wrong with it.
        TraceInput input;
        input.given = argument;
        if (mirror) {
            input.outputFolder = mirror;
            mirror->AddUser();
        }
        list.inputs.push_back(std::move(input));
    }
    if (extension) MarkCollisions(&list, *extension);
    return list;
}

bool KeptNames(std::string_view path, std::vector<std::string_view>* names) {
    names->clear();
    const std::size_t start = LongPathPrefixLength(path);
    std::size_t begin = start;
    for (std::size_t end = start; end <= path.size(); ++end) {
        if (end < path.size() && !IsFolderSeparator(path[end])) continue;
        const std::string_view name = path.substr(begin, end - begin);
        // A root ("/", or on Windows a drive and its colon, after the
        // prefix of a long path) is dropped, and so are "." and the empty
        // names of doubled separators.
        const bool drive = begin == start && end < path.size() && path[end] == ':';
        begin = end + 1;
        if (name == "..") return false;
        if (drive || name.empty() || name == ".") continue;
        names->push_back(name);
    }
    return true;
}

std::string OutputPathOf(const TraceInput& input) {
    return input.outputPath.empty() ? std::string() : TidyPath(input.outputPath);
}

void ReleaseFolders(const TraceInput& input) {
    if (input.folder) input.folder->Release();
    if (input.outputFolder) input.outputFolder->Release();
}
