// Reading an ASCII trace file (.ASC) back: the eleven labelled header values
// and the samples, from this program or any other that writes the format.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ascii_writer.h"

// How the value of each labelled header line reads.
enum class AsciiValueKind { kText, kInteger, kReal };
inline constexpr std::array<AsciiValueKind, kAsciiLabelCount> kAsciiValueKinds = {
    AsciiValueKind::kText,     // Title
    AsciiValueKind::kInteger,  // WaveLength
    AsciiValueKind::kText,     // Channel Number (its closing tab dropped)
    AsciiValueKind::kReal,    AsciiValueKind::kReal, AsciiValueKind::kReal, AsciiValueKind::kReal,
    AsciiValueKind::kReal,    AsciiValueKind::kReal, AsciiValueKind::kReal,
    AsciiValueKind::kInteger,  // Trace Offset in Levels
};

// One header value; the member that its kind names holds it.
struct AsciiHeaderValue {
    std::string text;
    std::int64_t integer = 0;
    double real = 0.0;
};

struct AsciiTrace {
    std::array<AsciiHeaderValue, kAsciiLabelCount> header;
    std::vector<std::uint16_t> samples;
};

enum class AsciiParse { kParsed, kMalformed, kNoMemory };

// Parses the whole text of an ASCII trace file. Lines end in CR LF or LF
// alone, the last one possibly in neither. When the text is malformed,
// *error says which line (from 1) and what is wrong there.
AsciiParse ParseAsciiTrace(std::string_view text, AsciiTrace* trace, std::string* error);

// Reads the whole regular file at path (following links) into *text.
// Returns 0, or the system's error number: EISDIR for a folder, ENOMEM when
// there is no room for it, EFBIG past 2 GiB.
int ReadWholeFile(std::string_view path, std::string* text);
