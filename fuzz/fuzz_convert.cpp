// Fuzzes the whole conversion of one file. Input: one control byte, then
// the trace image, which is written under a made-up name into a folder of
// this process's own and converted there.
//   control bits 0-3: the file name (see Names)
//   control bit 4:    an old .ASC stands there already
//   control bit 5:    the output goes to a separate folder
//   control bit 6:    a strict conversion (a trace that ends early fails)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "ascii_writer.h"
#include "conversion_job.h"
#include "fuzz_check.h"
#include "messages.h"
#include "path_rules.h"
#include "trace_header.h"

namespace fs = std::filesystem;

namespace {

// Usual names, odd ones, and the longest one a file system takes.
const std::string* Names() {
    static const std::string names[16] = {
        "TR2A.DAT", "tr1b.dat", "TRXA.DAT",   "A.DAT",        "TR3A.Dat", "RUN.DAT.DAT",
        "TR2A.txt", "TR5C.DAT", ".DAT",       "TR2A.DAT.txt", "a b.DAT",  "TR\xE9\xFF.DAT",
        "TR2A",     "TR4A.DATA", std::string(251, 'L') + ".DAT", std::string(255, 'N'),
    };
    return names;
}
constexpr std::string_view kOldContent = "old content\r\n";


// This process's working folder, in memory where the system offers one.
class WorkDir {
public:
    WorkDir() {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm")
                                                                  : fs::temp_directory_path();
        // mkdtemp, not the process id: fuzzers in other process namespaces
        // may share this folder's parent and reuse the same ids.
        std::string pattern = (base / "corvane-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~WorkDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const WorkDir& Work() {
    static const WorkDir dir;
    return dir;
}

void WriteAll(const fs::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();  // a failed flush shows only here
    FUZZ_CHECK(!out.fail());
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const std::string& name = Names()[control & 15];
    const bool oldOutput = (control & 16) != 0;
    const bool separateOutput = (control & 32) != 0;
    const bool strict = (control & 64) != 0;
    const unsigned char* image = data + 1;
    const std::size_t imageSize = size - 1;

    const fs::path& work = Work().path();
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(work)) fs::remove_all(entry.path(), ignored);
    const fs::path inputFolder = work / "in";
    const fs::path outputFolder = separateOutput ? work / "out" : inputFolder;
    fs::create_directories(inputFolder);
    fs::create_directories(outputFolder);
    const fs::path input = inputFolder / name;
    WriteAll(input, image, imageSize);

    std::string expectedTarget = input.string();
    const bool named = MakeAsciiName(expectedTarget);
    const fs::path target = outputFolder / fs::path(expectedTarget).filename();
    if (named && oldOutput) WriteAll(target, kOldContent.data(), kOldContent.size());

    // In a folder of its own that is always writable, the first check the
    // image or its name fails decides the outcome.
    const auto length = static_cast<std::int32_t>(imageSize);
    TRACEINFO parsed;
    Failure expectedFailure = Failure::None;
    if (imageSize == 0 || imageSize > static_cast<std::size_t>(kMaxTraceFileLength)) {
        expectedFailure = Failure::BadLength;
    } else if (!ParseTraceHeader(image, length, input.string(), &parsed) ||
               (FindTraceData(image, length) == 0 && parsed.lWaveLength > 0)) {
        expectedFailure = Failure::BadHeader;
    } else if (!named) {
        expectedFailure = Failure::BadName;
    } else if (strict && TraceSamples(image, length, FindTraceData(image, length), parsed).count <
                             static_cast<std::size_t>(std::max(parsed.lWaveLength, 0))) {
        expectedFailure = Failure::EndsEarly;
    }
    const std::string_view expectedError = MessageOf(expectedFailure).text;

    std::vector<std::string> events;
    std::string firstError;
    int errors = 0;
    ConversionObserver observer;
    observer.ShowSource = [&](std::string_view path) { events.push_back("source " + std::string(path)); };
    observer.ShowTarget = [&](std::string_view path) { events.push_back("target " + std::string(path)); };
    observer.ReportError = [&](std::string_view text, std::string_view caption) {
        if (++errors == 1) firstError = text;
        bool known = false;
        for (const Message& message : kMessages) known = known || (text == message.text && caption == message.caption);
        FUZZ_CHECK(known);
    };

    const std::string path = input.string();
    const std::string outputDir = separateOutput ? outputFolder.string() : std::string();
    const ConversionResult result =
        ConvertTrace({.path = path, .output = {.dir = outputDir}, .checks = {.strict = strict}}, observer);
    const bool converted = result.ok();

    FUZZ_CHECK(converted == (errors == 0));
    FUZZ_CHECK(firstError == expectedError);
    FUZZ_CHECK(errors <= 1);
    FUZZ_CHECK(!events.empty() && events[0] == "source " + input.string());
    FUZZ_CHECK(events.size() <= 2);
    if (converted) {
        FUZZ_CHECK(events.size() == 2 && events[1] == "target " + target.string());
        FUZZ_CHECK(result.outputPath == target.string());
        // The file holds exactly what the writer makes of this image.
        std::string expected = FormatAsciiHeader(parsed);
        AppendTraceSamples(expected, image, length, FindTraceData(image, length), parsed);
        FUZZ_CHECK(ReadAll(target) == expected);
    } else if (named && oldOutput) {
        FUZZ_CHECK(ReadAll(target) == kOldContent);
    } else if (named) {
        FUZZ_CHECK(!fs::exists(target));
    }

    // Nothing else was left behind: no temporary file, no stray output.
    const std::size_t expectedOutputs = (converted || (named && oldOutput)) ? 1 : 0;
    FUZZ_CHECK(Entries(inputFolder).size() == 1 + (separateOutput ? 0 : expectedOutputs));
    if (separateOutput) FUZZ_CHECK(Entries(outputFolder).size() == expectedOutputs);
    FUZZ_CHECK(ReadAll(input) == std::string_view(reinterpret_cast<const char*>(image), imageSize));
    return 0;
}
