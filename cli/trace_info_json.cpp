/*
 * Builds an insertion-ordered JSON object for a converted or failed trace, so keys print in the
 * order they are assigned, and serialises it to one line.
 */
#include "trace_info_json.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "utf8.h"

namespace {

using Json = nlohmann::ordered_json;


Json Value(const TraceField& field) {
    switch (field.kind) {
    case FieldKind::kInteger: return field.integer;
    case FieldKind::kText: return std::string(field.text);
    case FieldKind::kReal: break;
    }
    // The shortest decimal, held as the double nearest to it, which the
    // writer prints as that same decimal; JSON has no INF or NAN.
    const std::string text = FormatShortestReal(field.real);
    if (!std::isfinite(field.real)) return text;
    double nearest = field.real;
    // A float 0.1 widened directly would print as 0.10000000149011612; parsing the text "0.1"
    // gives the double that prints as 0.1.
    std::from_chars(text.data(), text.data() + text.size(), nearest);
    return nearest;
}

std::string Line(const Json& object) {
    // Indent -1 keeps the object on one line. The strict handler throws on invalid UTF-8, so paths
    // and messages go through ValidUtf8 first.
    return object.dump(-1, ' ', false, Json::error_handler_t::strict) + "\n";
}

}  // namespace


std::string TraceInfoLine(const TraceDescription& trace) {
    Json object;
    object["input"] = ValidUtf8(trace.input);
    object["output"] = ValidUtf8(trace.output);
    for (const TraceField& field : TraceFields(*trace.info, trace.facts))
        object[std::string(field.name)] = Value(field);
    return Line(object);
}

std::string TraceFailureLine(std::string_view input, std::string_view text, std::string_view caption,
                             std::string_view reason) {
    Json object;
    object["input"] = ValidUtf8(input);
    object["text"] = ValidUtf8(text);
    object["caption"] = ValidUtf8(caption);
    // Without a reason the key is left out, not written as an empty string.
    if (!reason.empty()) object["reason"] = ValidUtf8(reason);
    return Line(object);
}
