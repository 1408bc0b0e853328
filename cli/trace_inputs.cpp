#include "trace_inputs.h"

#include <algorithm>
#include <system_error>

#include "ascii_writer.h"

namespace fs = std::filesystem;

namespace {

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void CollectFolder(const fs::path& folder, const fs::path& outputDir, bool recursive,
                   TraceInputList* list) {
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(*it);
    }
    if (error) {
        list->failures.push_back(folder.string() + ": " + error.message());
        return;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename().native() < b.path().filename().native();
    });

    for (const fs::directory_entry& entry : entries) {
        std::error_code ignored;
        if (entry.is_directory(ignored)) {
            // Linked folders are not entered: they could lead back up the tree.
            if (recursive && !entry.is_symlink(ignored)) {
                const fs::path below = outputDir.empty() ? fs::path() : outputDir / entry.path().filename();
                CollectFolder(entry.path(), below, recursive, list);
            }
        } else if (entry.is_regular_file(ignored) && HasTraceExtension(entry.path().filename())) {
            list->inputs.push_back({entry.path().string(), outputDir.string()});
        }
    }
}

}  // namespace

bool HasTraceExtension(const fs::path& name) {
    std::string extension = name.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ToUpper);
    return extension == ".DAT";
}

std::string AbsolutePath(const std::string& given) {
    if (given.empty()) return given;
    std::error_code error;
    const fs::path absolute = fs::absolute(given, error);
    return error ? given : absolute.string();
}

TraceInputList CollectTraceInputs(const std::vector<std::string>& arguments, bool recursive,
                                  const fs::path& outputDir) {
    const fs::path absoluteOutput = outputDir.empty() ? fs::path() : fs::path(AbsolutePath(outputDir.string()));
    TraceInputList list;
    for (const std::string& argument : arguments) {
        std::error_code ignored;
        if (!argument.empty() && fs::is_directory(argument, ignored)) {
            CollectFolder(argument, absoluteOutput, recursive, &list);
        } else {
            // Anything else goes to the conversion, which reports what is wrong with it.
            list.inputs.push_back({argument, absoluteOutput.string()});
        }
    }
    return list;
}

std::string OutputPathOf(const TraceInput& input) {
    std::string path = AbsolutePath(input.given);
    if (!MakeAsciiName(path)) return {};
    fs::path output(path);
    if (!input.outputDir.empty()) output = fs::path(input.outputDir) / output.filename();
    return output.lexically_normal().string();
}
