// Writes into TRACES the traces the desktop stage picks in the real Open
// dialog, TR1.DAT (good) and BAD1.DAT (header refused), with tr2.dat and
// NOTES.TXT for the filter to show and hide, and into EXPECTED
// the TR1.ASC that the conversion writes for TR1.DAT in the "C" locale.
#include <cstdio>
#include <filesystem>
#include <string>

#include "expected_ascii.h"
#include "trace_fixture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: shell_fixtures TRACES EXPECTED\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::filesystem::path expected = argv[2];
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(expected);
    fixture::Bytes samples;
    for (int i = 0; i < 500; ++i) samples.push_back(static_cast<unsigned char>((i * 37) % 256));
    fixture::WriteFile(dir / "TR1.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 500), samples));
    fixture::WriteFile(dir / "tr2.dat", fixture::Trace(fixture::TraceHeader("VKT320", 4), {1, 2, 3, 4}));
    fixture::WriteFile(dir / "NOTES.TXT", fixture::ToBytes("not a trace\n"));
    fixture::WriteFile(dir / "BAD1.DAT", fixture::ToBytes("|CF,2;|CT,1;|CS,1,4,\x01\x02\x03\x04"));

    const fixture::Bytes tr1 = fixture::ToBytes(fixture::ReadFile(dir / "TR1.DAT"));
    const std::string expectedText = fixture::ExpectedAscii(tr1, (dir / "TR1.DAT").string());
    fixture::WriteFile(expected / "TR1.ASC", fixture::ToBytes(expectedText));
    return 0;
}
