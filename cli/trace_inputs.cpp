#include "trace_inputs.h"

#include <algorithm>
#include <system_error>

#include "file_system.h"
#include "trace_paths.h"

namespace fs = std::filesystem;

namespace {

void CollectFolder(const fs::path& folder, const fs::path& outputDir, bool recursive,
                   TraceInputList* list) {
    // Names only, not directory entries: a batch can hold many thousands.
    struct Entry {
        std::string name;
        bool isFolder;
    };
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const fs::path name = it->path().filename();
        // Linked folders are not entered: they could lead back up the tree.
        if (it->is_directory(ignored)) {
            if (recursive && !it->is_symlink(ignored)) entries.push_back({name.string(), true});
        } else if (it->is_regular_file(ignored) && HasTraceExtension(name.string())) {
            entries.push_back({name.string(), false});
        }
    }
    if (error) {
        list->failures.push_back(folder.string() + ": " + error.message());
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    for (const Entry& entry : entries) {
        if (entry.isFolder) {
            CollectFolder(folder / PathOf(entry.name), outputDir.empty() ? fs::path() : outputDir / PathOf(entry.name),
                          recursive, list);
        } else {
            list->inputs.push_back({(folder / PathOf(entry.name)).string(), outputDir.string()});
        }
    }
}

}  // namespace

fs::path PathOf(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::string AbsolutePath(const std::string& given) {
    if (given.empty()) return given;
    // dat2asc never changes its current folder: it is asked for once, not
    // for every trace.
    static const std::string current = files::AbsolutePath("");
    return files::AbsolutePathFrom(current, given);
}

TraceInputList CollectTraceInputs(const std::vector<std::string>& arguments, bool recursive,
                                  const fs::path& outputDir) {
    const fs::path absoluteOutput = outputDir.empty() ? fs::path() : PathOf(AbsolutePath(outputDir.string()));
    TraceInputList list;
    for (const std::string& argument : arguments) {
        std::error_code ignored;
        if (!argument.empty() && fs::is_directory(PathOf(argument), ignored)) {
            CollectFolder(PathOf(argument), absoluteOutput, recursive, &list);
        } else {
            // Anything else goes to the conversion, which reports what is wrong with it.
            list.inputs.push_back({argument, absoluteOutput.string()});
        }
    }
    return list;
}

std::string OutputPathOf(const TraceInput& input) { return OutputPathFor(AbsolutePath(input.given), input.outputDir); }
