// Reading the text header of a trace file (.DAT) into a TRACEINFO.
#pragma once

#include <cstdint>
#include <string_view>

// Trace parameters of one file: part scanned from the header records, part
// derived from them, one taken from the file name.
struct TRACEINFO {
    std::int16_t nChannel = 0;        // channel digit minus '1'
    std::int16_t nTraceLetter = 12;   // trace letter minus 'A' ("M")
    float fSampleRate = 0.0f;
    float fTimebase = 0.0f;
    float fTriggerDelay = 0.0f;
    float fVoltsPerDiv = 0.0f;
    float fHalfScreenVolts = 4.48f;   // bits 0x408F5C29 when there is no CR record
    float fOffsetDivs = 0.0f;
    float fOffsetVolts = 0.0f;
    std::int16_t nOffsetLevels = 0;
    std::int32_t lWaveLength = 0;     // number of samples
    std::int16_t nModel = 0;          // row of kModelTable
    std::uint16_t bWordSamples = 0;   // 1: two bytes per sample, high byte first
};

inline constexpr int kModelCount = 7;

// Model names in 16-byte slots, indexed by TRACEINFO::nModel.
extern const char kModelTable[kModelCount][16];

// The model's name: the row nModel of kModelTable, empty for a number
// outside the table.
std::string_view ModelNameOf(const TRACEINFO& info);

// Largest trace file accepted, in bytes.
inline constexpr std::int32_t kMaxTraceFileLength = 60000;

// Largest part of an image that the header text is taken from.
inline constexpr std::int32_t kHeaderWindowSize = 512;

// The header text of an image: its first min(length, 512) bytes, less the
// last of them, cut at the first NUL byte. A view into the image.
std::string_view HeaderWindow(const unsigned char* image, std::int32_t length);

// Fills info from the header of the image. Returns false, leaving info
// untouched, when the header lacks "|CF,1;|CT".
bool ParseTraceHeader(const unsigned char* image, std::int32_t length,
                      std::string_view path, TRACEINFO* info);

// Offset of the first sample byte: just past the comma that ends the wave
// length item of the "|CS" record; 0 when there is no such comma.
std::uint16_t FindTraceData(const unsigned char* image, std::int32_t length);
