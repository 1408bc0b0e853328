#include "trace_info_json.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at text[i], 0 when none starts there.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // bounds of the second byte, which rule out overlong
    unsigned char high = 0xBF;  // forms, surrogates and values above U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

Json Real(float value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    // The shortest decimal of the single value, held as the double nearest
    // to it, which the writer prints as that same shortest decimal.
    char text[32];
    const auto printed = std::to_chars(text, text + sizeof text, value);
    double nearest = value;
    std::from_chars(text, printed.ptr, nearest);
    return nearest;
}

std::string Line(const Json& object) {
    return object.dump(-1, ' ', false, Json::error_handler_t::strict) + "\n";
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    std::string valid;
    valid.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = SequenceLength(text, i);
        if (length == 0) {
            valid += kReplacement;
            ++i;
        } else {
            valid.append(text, i, length);
            i += length;
        }
    }
    return valid;
}

std::string TraceInfoLine(const TraceDescription& trace) {
    const TRACEINFO& info = *trace.info;
    const bool knownModel = info.nModel >= 0 && info.nModel < kModelCount;
    Json object;
    object["input"] = ValidUtf8(trace.input);
    object["output"] = ValidUtf8(trace.output);
    object["nChannel"] = info.nChannel;
    object["nTraceLetter"] = info.nTraceLetter;
    object["fSampleRate"] = Real(info.fSampleRate);
    object["fTimebase"] = Real(info.fTimebase);
    object["fTriggerDelay"] = Real(info.fTriggerDelay);
    object["fVoltsPerDiv"] = Real(info.fVoltsPerDiv);
    object["fHalfScreenVolts"] = Real(info.fHalfScreenVolts);
    object["fOffsetDivs"] = Real(info.fOffsetDivs);
    object["fOffsetVolts"] = Real(info.fOffsetVolts);
    object["nOffsetLevels"] = info.nOffsetLevels;
    object["lWaveLength"] = info.lWaveLength;
    object["nModel"] = info.nModel;
    object["bWordSamples"] = info.bWordSamples;
    object["modelName"] = knownModel ? std::string(kModelTable[info.nModel]) : std::string();
    object["dataOffset"] = trace.dataOffset;
    object["sampleWidth"] = info.bWordSamples != 0 ? 2 : 1;
    object["sampleCount"] = trace.sampleCount;
    return Line(object);
}

std::string TraceFailureLine(std::string_view input, std::string_view text, std::string_view caption,
                             std::string_view reason) {
    Json object;
    object["input"] = ValidUtf8(input);
    object["text"] = ValidUtf8(text);
    object["caption"] = ValidUtf8(caption);
    if (!reason.empty()) object["reason"] = ValidUtf8(reason);
    return Line(object);
}
