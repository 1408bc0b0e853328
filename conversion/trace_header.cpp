#include "trace_header.h"

#include <cstring>

#include "header_scan.h"
#include "real_arith.h"
#include "path_rules.h"

const char kModelTable[kModelCount][16] = {
    "VKT310", "VKT320", "VKT330", "VKT340", "Corvane 455", "VKT410", "VKT8000",
};

namespace {

// The records read, each found by its marker and scanned from there.
constexpr std::string_view kAcceptText = "|CF,1;|CT";
constexpr std::string_view kWordSamplesText = "|CP,1,3,16";

struct Record {
    std::string_view marker;
    std::string_view pattern;
};
constexpr Record kDigitizerRecord{"|CD", "|CD,%d,%f,%d,%f,%d,%d,%1s"};
constexpr Record kRangeRecord{"|CR", "|CR,%d,%d,%d,%d,%f,%f,%f,%f,%f,%f,"};
constexpr Record kNameRecord{"|NL", "|NL,%d,%s;"};
constexpr Record kSizeRecord{"|CS", "|CS,%d,%ld,"};

// Item positions (0-based) within the scans above.
constexpr std::size_t kSampleRateItem = 1;
constexpr std::size_t kTriggerDelayItem = 3;
constexpr std::size_t kExternalItem = 6;
constexpr std::size_t kHalfScreenItem = 8;
constexpr std::size_t kOffsetVoltsItem = 9;
constexpr std::size_t kModelTokenItem = 1;
constexpr std::size_t kWaveLengthItem = 1;

// A name character beyond the name's end counts as this one.
constexpr char kMissingNameChar = '0';

bool Found(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// Scan of a record from its marker; an empty result when it is absent.
bool ScanFound(std::string_view text, const Record& record, ScanResult* scan) {
    const std::size_t at = text.find(record.marker);
    if (at == std::string_view::npos) return false;
    *scan = ScanRecord(text.substr(at), record.pattern);
    return true;
}

bool Stored(const ScanResult& scan, std::size_t item) { return scan.count > item; }

std::int16_t ChannelFromPath(std::string_view path) {
    const std::string_view name = ChannelNameOf(path);
    auto character = [&](std::size_t i) {
        return static_cast<signed char>(i < name.size() ? name[i] : kMissingNameChar);
    };
    const int channel = character(3) - '1';
    if (channel >= 0 && channel <= 4) return static_cast<std::int16_t>(channel);
    return static_cast<std::int16_t>(character(4) - '1');
}

void ReadDigitizer(std::string_view text, TRACEINFO* info) {
    ScanResult scan;
    if (!ScanFound(text, kDigitizerRecord, &scan)) return;
    if (Stored(scan, kSampleRateItem)) info->fSampleRate = scan.items[kSampleRateItem].real;
    if (Stored(scan, kTriggerDelayItem)) info->fTriggerDelay = scan.items[kTriggerDelayItem].real;
    if (Stored(scan, kExternalItem) && scan.items[kExternalItem].text == "E") info->fSampleRate = -1.0f;
}

void ReadRange(std::string_view text, TRACEINFO* info) {
    ScanResult scan;
    if (!ScanFound(text, kRangeRecord, &scan)) return;
    if (Stored(scan, kHalfScreenItem)) info->fHalfScreenVolts = scan.items[kHalfScreenItem].real;
    if (Stored(scan, kOffsetVoltsItem)) info->fOffsetVolts = scan.items[kOffsetVoltsItem].real;
}

// First row of the model table whose name occurs in the text, or -1; with
// onlyWithBlank, only among the names that hold a blank.
int ModelNamedIn(std::string_view text, bool onlyWithBlank = false) {
    for (int row = 0; row < kModelCount; ++row) {
        const std::string_view name = kModelTable[row];
        if (onlyWithBlank && !Found(name, " ")) continue;
        if (Found(text, name)) return row;
    }
    return -1;
}

void ReadModel(std::string_view text, TRACEINFO* info) {
    ScanResult scan;
    if (!ScanFound(text, kNameRecord, &scan) || !Stored(scan, kModelTokenItem)) return;
    const std::string_view token = scan.items[kModelTokenItem].text;
    int row = ModelNamedIn(token);
    if (row < 0) {
        // A name with a blank in it ("Corvane 455") never fits in one token:
        // look for such names in the record's text from the token up to its
        // closing ';'. Other names count only inside the token.
        const std::size_t begin = static_cast<std::size_t>(token.data() - text.data());
        const std::string_view rest = text.substr(begin);
        row = ModelNamedIn(rest.substr(0, rest.find(';')), true);
    }
    if (row >= 0) info->nModel = static_cast<std::int16_t>(row);
}

void ReadSize(std::string_view text, TRACEINFO* info) {
    ScanResult scan;
    if (!ScanFound(text, kSizeRecord, &scan)) return;
    if (Stored(scan, kWaveLengthItem)) info->lWaveLength = scan.items[kWaveLengthItem].integer;
}

void DeriveValues(TRACEINFO* info) {
    const std::int32_t waveLength = info->lWaveLength;
    const std::int32_t step = waveLength > 10000 ? 1000 : 100;
    const std::int32_t rounded = waveLength - waveLength % step;
    info->fTimebase = ToSingle(static_cast<double>(info->fSampleRate) * rounded / 10.0);
    info->fVoltsPerDiv = ToSingle(static_cast<double>(info->fHalfScreenVolts) * 60.0 / 256.0);
    info->fOffsetDivs = ToSingle(Divide(info->fOffsetVolts, info->fVoltsPerDiv));
    std::int32_t levels = 0;
    if (!TruncateToInt32(static_cast<double>(info->fOffsetDivs) * 30.0, &levels)) levels = 0;
    // Only the low 16 bits are kept.
    info->nOffsetLevels = static_cast<std::int16_t>(static_cast<std::uint16_t>(levels & 0xFFFF));
}

}  // namespace

std::string_view ModelNameOf(const TRACEINFO& info) {
    return info.nModel >= 0 && info.nModel < kModelCount ? kModelTable[info.nModel] : "";
}

std::string_view HeaderWindow(const unsigned char* image, std::int32_t length) {
    if (image == nullptr || length <= 0) return {};
    const std::size_t n = length >= kHeaderWindowSize ? kHeaderWindowSize
                                                      : static_cast<std::size_t>(length);
    const char* text = reinterpret_cast<const char*>(image);
    const void* nul = std::memchr(text, '\0', n - 1);
    const std::size_t size = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text)
                                 : n - 1;
    return {text, size};
}

bool ParseTraceHeader(const unsigned char* image, std::int32_t length, std::string_view path,
                      TRACEINFO* info) {
    const std::string_view text = HeaderWindow(image, length);
    if (!Found(text, kAcceptText)) return false;
    TRACEINFO parsed;  // starts from the values of absent records
    parsed.nChannel = ChannelFromPath(path);
    ReadDigitizer(text, &parsed);
    ReadRange(text, &parsed);
    ReadModel(text, &parsed);
    ReadSize(text, &parsed);
    parsed.bWordSamples = Found(text, kWordSamplesText) ? 1 : 0;
    DeriveValues(&parsed);
    *info = parsed;
    return true;
}

std::uint16_t FindTraceData(const unsigned char* image, std::int32_t length) {
    const std::string_view text = HeaderWindow(image, length);
    const std::size_t record = text.find(kSizeRecord.marker);
    if (record == std::string_view::npos) return 0;
    // Past "|CS,": the comma after the first item, then the one after the
    // wave length, whatever the first item's width.
    const std::size_t firstItem = record + kSizeRecord.marker.size() + 1;
    if (firstItem > text.size()) return 0;
    const std::size_t firstComma = text.find(',', firstItem);
    if (firstComma == std::string_view::npos) return 0;
    const std::size_t secondComma = text.find(',', firstComma + 1);
    if (secondComma == std::string_view::npos) return 0;
    return static_cast<std::uint16_t>(secondComma + 1);
}
