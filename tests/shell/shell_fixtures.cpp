// Writes into DIR the traces the desktop stage picks in the real Open
// dialog: TR1.DAT (good), BAD1.DAT (header refused) and, in DIR/expected,
// the TR1.ASC that the conversion writes for TR1.DAT in the "C" locale.
#include <cstdio>
#include <filesystem>
#include <string>

#include "conversion_job.h"
#include "trace_fixture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shell_fixtures DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "expected");
    fixture::Bytes samples;
    for (int i = 0; i < 500; ++i) samples.push_back(static_cast<unsigned char>((i * 37) % 256));
    fixture::WriteFile(dir / "TR1.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 500), samples));
    fixture::WriteFile(dir / "BAD1.DAT", fixture::ToBytes("|CF,2;|CT,1;|CS,1,4,\x01\x02\x03\x04"));

    std::string path = (dir / "TR1.DAT").string();
    bool failed = false;
    const ConversionObserver observer{nullptr, nullptr, [&](std::string_view text, std::string_view caption) {
                                          std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()),
                                                       caption.data(), static_cast<int>(text.size()), text.data());
                                          failed = true;
                                      }};
    return ConvertTraceFile(path, observer, (dir / "expected").string()) && !failed ? 0 : 1;
}
