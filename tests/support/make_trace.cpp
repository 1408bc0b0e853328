// make-trace: writes a trace file with the tests' typical header
// (trace_fixture.h), for the scripts and the Python tests, so that every
// test builds its traces from the one template.
//
//   make-trace [--model M] [--samples N] [--words] [--sample-rate R]
//              [--trigger-delay D] [--clock C] [--half-screen V] [--offset V]
//              FILE [BYTE...]
//
// BYTE: the sample bytes, as numbers 0 to 255, after the header. --samples
// (the count the header announces) defaults to the samples those bytes hold.
// FILE "-" is the standard output.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "trace_fixture.h"

namespace {

int Usage() {
    std::fputs("usage: make-trace [--model M] [--samples N] [--words] [--sample-rate R] [--trigger-delay D]\n"
               "                  [--clock C] [--half-screen V] [--offset V] FILE [BYTE...]\n",
               stderr);
    return 2;
}

bool ParseNumber(std::string_view text, long long low, long long high, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    fixture::HeaderFields fields;
    bool samplesGiven = false;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::size_t i = 0;
    for (; i < args.size() && args[i].starts_with("--"); ++i) {
        const std::string_view option = args[i];
        if (option == "--words") {
            fields.words = true;
            continue;
        }
        if (i + 1 == args.size()) return Usage();
        const std::string value(args[++i]);
        long long number = 0;
        if (option == "--model") fields.model = value;
        else if (option == "--samples" && ParseNumber(value, -2147483648LL, 2147483647LL, number)) {
            fields.samples = static_cast<std::int32_t>(number);
            samplesGiven = true;
        } else if (option == "--sample-rate") fields.sampleRate = value;
        else if (option == "--trigger-delay") fields.triggerDelay = value;
        else if (option == "--clock") fields.clock = value;
        else if (option == "--half-screen") fields.halfScreen = value;
        else if (option == "--offset") fields.offset = value;
        else return Usage();
    }
    if (i == args.size()) return Usage();
    const std::string file(args[i++]);
    fixture::Bytes samples;
    for (; i < args.size(); ++i) {
        long long byte = 0;
        if (!ParseNumber(args[i], 0, 255, byte)) return Usage();
        samples.push_back(static_cast<unsigned char>(byte));
    }
    if (!samplesGiven) fields.samples = static_cast<std::int32_t>(samples.size() / (fields.words ? 2 : 1));

    const fixture::Bytes trace = fixture::Trace(fixture::TraceHeader(fields), samples);
    std::FILE* out = file == "-" ? stdout : std::fopen(file.c_str(), "wb");
    if (!out) {
        std::perror(file.c_str());
        return 1;
    }
    const bool written = std::fwrite(trace.data(), 1, trace.size(), out) == trace.size();
    if ((out == stdout ? std::fflush(out) : std::fclose(out)) != 0 || !written) {
        std::perror(file.c_str());
        return 1;
    }
    return 0;
}
