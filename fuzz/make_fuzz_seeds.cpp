// Writes the seed corpus of the fuzz targets: small traces of the usual
// shapes and odd ones, and the examples, each in the input form of each
// target. Usage: make_fuzz_seeds OUTPUT_FOLDER [EXAMPLES_FOLDER]
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "trace_fixture.h"
#include "trace_header.h"

namespace fs = std::filesystem;
using fixture::Bytes;

namespace {

// Bytes rising by 7 modulo 256. As 7 is odd, all 256 values occur before the pattern repeats, so a
// sample read from the wrong place nearby shows up as a wrong value.
Bytes Ramp(std::size_t n) {
    Bytes samples(n);
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<unsigned char>(i * 7);
    return samples;
}

// A trace's place in this list becomes its seed's file name and picks its name, folder and control
// byte in main. An insertion in the middle therefore changes the seeds of all traces after it.
std::vector<Bytes> Traces() {
    using fixture::Trace;
    using fixture::TraceHeader;
    // The ends of the byte range and the two values around its middle, where a signed reading
    // would turn negative.
    const Bytes four = {0x00, 0x7F, 0x80, 0xFF};
    std::vector<Bytes> traces = {
        Trace(TraceHeader("VKT320", 4), four),
        Trace(TraceHeader("VKT340", 2, true), {0x12, 0x34, 0xFF, 0xFE}),
        Trace(TraceHeader("VKT8000", 4096), Ramp(4096)),
        Trace(TraceHeader("VKT410", 1024, true), Ramp(2048)),
        Trace(TraceHeader("VKT320", 100), four),  // fewer samples than announced
        fixture::ToBytes("|CF,1;|CT "),
        fixture::ToBytes("|CF,1;|CT"),
        fixture::ToBytes("|CF,1;|CT,2;|CD,1,2.0E-07,0,8.0E-04,0,0,E;|CS,1,10001,x"),
        fixture::ToBytes("|CF,1;|CT|CS"),
        fixture::ToBytes("|CF,1;|CT|CS,"),
        fixture::ToBytes("|CF,1;|CT|CS,12,4096,\x01\x02\x03"),
        fixture::ToBytes("|CF,1;|CT|CS, 7,-20,\x01\x02\x03"),
        fixture::ToBytes("|CF,1;|CT|CR,0,0,0,0,0,0,0,0,0.0,0.0,;|CS,1,2,ab"),
        fixture::ToBytes("|CF,1;|CT|CR,0,0,0,0,0,0,0,0,-0.0,0.5,;|CS,1,2,ab"),
        fixture::ToBytes("|CF,1;|CT|CR,0,0,0,0,0,0,0,0,1e-45,1e39,;|CD,1,3.5e38,0,-1e-50,0,0,e;|"),
        fixture::ToBytes("|CF,1;|CT|CD,1,abc,0,1.0,0,0,E;|CR,1,2;|NL,x;|CS,1,99999999999,;"),
        fixture::ToBytes("|CF,1;|CT|CS,1,2147483647,\x10\x20"),
        fixture::ToBytes("|CF,1;|CT|NL,1,Corvane 455;|CS,1,3,abc"),
        fixture::ToBytes("|CF,1;|CT|NL,1,VKT340VKT320;|CS,1,3,abc"),
        fixture::ToBytes("|CF,1;|CT|NL,1,XVKT330;|CP,1,3,16|CS,1,3,abcdef"),
        fixture::ToBytes("|CF,1;|CT,2;|CR,0,0,0,0,0.0,0.0,0.0,0.0,5.0,123465,;"),
        fixture::ToBytes("|CF,1;|CS,1,4,|CT"),  // not accepted
        fixture::ToBytes("|CF,1;|C\0T|CS,1,4,abcd"),
    };
    // Markers beyond the header text: after a NUL, and past its 511 characters.
    Bytes nul = fixture::ToBytes("|CF,1;|CT|CS,1,4,");
    // "|CF,1;|CT" is 9 characters long, so the NUL falls right behind it and cuts off the |CS that
    // follows.
    nul.insert(nul.begin() + 9, 0x00);
    traces.push_back(nul);
    std::string longHeader = "|CF,1;|CT";
    // 9 + 500 characters stand before the |CS, so a text of 511 characters ends after its "|C".
    longHeader.append(500, ' ');
    longHeader += "|CS,1,8,|CP,1,3,16";
    traces.push_back(fixture::Trace(longHeader, Ramp(16)));
    return traces;
}

void Write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    fixture::WriteFile(path, bytes);
}

// Makes the convert target's input, whose prefix is the single control byte.
Bytes Prefixed(std::initializer_list<unsigned char> prefix, const Bytes& image) {
    Bytes input(prefix);
    input.insert(input.end(), image.begin(), image.end());
    return input;
}

// Header target: control byte (name length, folder), the name, the image.
Bytes HeaderInput(const std::string& name, int folder, const Bytes& image) {
    // The name length goes into the low four bits and the folder, 0 to 3, into the two above:
    // "TR2A.DAT" with folder 1 gives 0x18.
    Bytes input = {static_cast<unsigned char>((folder << 4) | std::min<std::size_t>(name.size(), 15))};
    // The count is read back from the control byte, so a name over 15 characters is cut to the
    // length announced and the image still starts where the target looks for it.
    input.insert(input.end(), name.begin(), name.begin() + static_cast<long>(input[0] & 15));
    input.insert(input.end(), image.begin(), image.end());
    return input;
}

template <typename T>
void Put(Bytes& out, T value) {
    // Byte by byte: GCC 12 takes a range insert into an empty vector for an overflow.
    for (const unsigned char byte : std::bit_cast<std::array<unsigned char, sizeof(T)>>(value)) out.push_back(byte);
}

// Writer target: the TRACEINFO's fields, a double, the data offset, the image.
Bytes WriterInput(const TRACEINFO& info, double real, std::uint16_t offset, const Bytes& image) {
    // Follows the order of the Take calls in fuzz_writer.cpp. Put writes each field at its
    // declared width and without padding, so the field types must be as wide as the types read
    // there.
    Bytes out;
    Put(out, info.nChannel);
    Put(out, info.nTraceLetter);
    for (float f : {info.fSampleRate, info.fTimebase, info.fTriggerDelay, info.fVoltsPerDiv,
                    info.fHalfScreenVolts, info.fOffsetDivs, info.fOffsetVolts})
        Put(out, f);
    Put(out, info.nOffsetLevels);
    Put(out, info.lWaveLength);
    Put(out, info.nModel);
    Put(out, info.bWordSamples);
    Put(out, real);
    Put(out, offset);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT_FOLDER [EXAMPLES_FOLDER]\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::vector<Bytes> traces = Traces();
    // The examples come after the built-in traces, whose numbers thus stay the same with or
    // without them. A second argument that is no folder is passed over silently.
    if (argc > 2 && fs::is_directory(argv[2])) {
        // The iteration order is unspecified, so an example's number can differ from one system to
        // another.
        for (const auto& entry : fs::directory_iterator(argv[2])) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::toupper);
            if (entry.is_regular_file() && extension == ".DAT")
                traces.push_back(fixture::ToBytes(fixture::ReadFile(entry.path())));
        }
    }

    const std::string names[] = {"TR2A.DAT", "TR1B.DAT", "TRXA.DAT", "A.DAT", "TR9Z.dat"};
    // The bits are those listed in fuzz_convert.cpp: 0x1E is name 14, the longest one ending in
    // .DAT, with an old output in place; 0x70 is name 0 with an old output, a separate folder and
    // a strict conversion.
    const unsigned char controls[] = {0x00, 0x10, 0x20, 0x01, 0x06, 0x05, 0x30, 0x0E, 0x1E, 0x0B, 0x40, 0x70};
    for (std::size_t i = 0; i < traces.size(); ++i) {
        const Bytes& image = traces[i];
        const std::string id = std::to_string(i);
        // The cycles of 5 names and 4 folders share no factor, so 20 traces in a row meet every
        // pair.
        Write(out / "header" / id, HeaderInput(names[i % 5], static_cast<int>(i % 4), image));
        Write(out / "convert" / id, Prefixed({controls[i % std::size(controls)]}, image));

        const auto length = static_cast<std::int32_t>(image.size());
        TRACEINFO info;
        // The result is ignored on purpose: a rejected header leaves info as it was, and the trace
        // still makes a writer seed.
        ParseTraceHeader(image.data(), length, "C:\\TRACES\\TR2A.DAT", &info);
        // Trace 1 gets 123465, an exact tie at the sixth digit: FormatReal rounds it up to
        // 1.2347E+005, the C library to the even 1.2346E+05.
        Write(out / "writer" / id,
              WriterInput(info, 123465.0 * static_cast<double>(i), FindTraceData(image.data(), length), image));
    }

    // Reals of every kind, and fields out of their usual range.
    TRACEINFO odd;
    odd.fSampleRate = std::numeric_limits<float>::quiet_NaN();
    odd.fTimebase = std::numeric_limits<float>::infinity();
    odd.fTriggerDelay = -std::numeric_limits<float>::infinity();
    odd.fVoltsPerDiv = std::numeric_limits<float>::denorm_min();
    // Its double overflows a float, so it shows whether the full screen value is computed in
    // double precision.
    odd.fHalfScreenVolts = std::numeric_limits<float>::max();
    odd.fOffsetDivs = -0.0f;
    // Lies at the edge where rounding to five digits carries from 9.9999 into 1.0000E+001.
    odd.fOffsetVolts = 9.99995f;
    odd.nOffsetLevels = -32768;
    // A negative length asks for no samples.
    odd.lWaveLength = std::numeric_limits<std::int32_t>::min();
    odd.nModel = 7;
    // '1' is 49, and 49 - 36 is 13; for the letter below, 'A' is 65, and 65 - 55 is 10.
    odd.nChannel = -36;  // prints a CR
    odd.nTraceLetter = -55;  // prints a LF
    Write(out / "writer" / "odd", WriterInput(odd, 12346.5, 0, {}));
    odd.nModel = -1;
    // Any nonzero value means word samples, not just 1.
    odd.bWordSamples = 2;
    odd.lWaveLength = 5;
    // 9 bytes from offset 3 hold 3 words, fewer than the 5 asked for; the first is 21 * 256 + 28 =
    // 5404. The real is the smallest subnormal double.
    Write(out / "writer" / "odd-words", WriterInput(odd, 0.5e-323, 3, Ramp(9)));
    // Exact ties at the sixth digit, one with a carry into the exponent.
    Write(out / "writer" / "tie", WriterInput(TRACEINFO{}, 1.0 / 256.0, 0, {}));
    // 9.99995E+04 rounds up through all its nines to 1.0000E+005.
    Write(out / "writer" / "tie-carry", WriterInput(TRACEINFO{}, 99999.5, 0, {}));
    return 0;
}
