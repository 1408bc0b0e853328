#include "trace_info_json.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "utf8.h"

namespace {

using Json = nlohmann::ordered_json;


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


std::string TraceInfoLine(const TraceDescription& trace) {
    const TRACEINFO& info = *trace.info;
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
    object["modelName"] = std::string(ModelNameOf(info));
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
