// convert_trace TRACE [OUTPUT_DIR]: converts one trace with the installed
// library and prints the path of the .ASC it wrote.
#include <conversion_job.h>
// The other documented headers, so that each compiles from the installed tree.
#include <ascii_writer.h>
#include <path_rules.h>
#include <trace_header.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: convert_trace TRACE [OUTPUT_DIR]\n");
        return 2;
    }
    ConversionObserver observer{
        .ShowSource = {},
        .ShowTarget = {},
        .ReportError =
            [](std::string_view text, std::string_view caption) {
                std::fprintf(stderr, "convert_trace: %.*s: %.*s\n", static_cast<int>(caption.size()),
                             caption.data(), static_cast<int>(text.size()), text.data());
            },
    };
    const ConversionResult result =
        ConvertTrace({.path = argv[1], .output = {.dir = argc == 3 ? argv[2] : ""}}, observer);
    if (!result.ok()) return 1;
    std::printf("%s\n", result.outputPath.c_str());
    return 0;
}
