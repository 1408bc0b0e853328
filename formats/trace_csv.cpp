#include "trace_csv.h"

#include <charconv>
#include <cmath>
#include <new>
#include <system_error>

namespace {

const TraceField& FieldNamed(const TraceFieldList& fields, std::string_view name) {
    for (const TraceField& field : fields) {
        if (field.name == name) return field;
    }
    return fields.front();  // not reached with a list made by TraceFields
}

void AppendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

}  // namespace

bool SampleInterval(double sampleRate, double* interval) {
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return false;
    const std::string shortest = FormatShortestReal(sampleRate);
    return std::from_chars(shortest.data(), shortest.data() + shortest.size(), *interval).ec == std::errc();
}

bool AppendCsvTrace(std::string& out, const TraceFieldList& fields, const SampleSpan& samples) try {
    for (const TraceField& field : fields) {
        out += "# ";
        out += field.name;
        out += ": ";
        switch (field.kind) {
        case FieldKind::kInteger: AppendInteger(out, field.integer); break;
        case FieldKind::kReal: out += FormatShortestReal(field.real); break;
        case FieldKind::kText: out += field.text; break;
        }
        out += "\r\n";
    }
    double interval = 0.0;
    const bool timed = SampleInterval(FieldNamed(fields, "sample_rate").real, &interval);
    out += timed ? "time_s,level\r\n" : "index,level\r\n";
    for (std::size_t i = 0; i < samples.count; ++i) {
        if (timed) {
            char buffer[32];
            const double time = static_cast<double>(i) * interval;
            out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, time, std::chars_format::general, 9).ptr);
        } else {
            AppendInteger(out, static_cast<std::int64_t>(i));
        }
        out += ',';
        AppendInteger(out, samples.words ? WordSampleValue(samples.data, i) : samples.data[i]);
        out += "\r\n";
    }
    return true;
} catch (const std::bad_alloc&) {
    return false;
}
