#include "output_formats.h"

#include <cerrno>
#include <string>

#include "ascii_writer.h"
#include "trace_csv.h"
#include "trace_fields.h"
#if CORVANE_HAVE_MATIO
#include "library_writers.h"
#endif

namespace {

SampleSpan SamplesOf(const LoadedTrace& trace) {
    return TraceSamples(trace.image.get(), trace.length, trace.dataOffset, trace.info);
}

ConversionFailure WriteCsv(const LoadedTrace& trace, files::OutputFile& file) {
    // Each worker makes its texts in one buffer of its own.
    thread_local std::string text;
    if (!CsvText(trace, &text)) return {Failure::NoMemory, 0};
    if (const int error = file.Write(text.data(), text.size()); error != 0) return {Failure::NotWritten, error};
    return {};
}

#if CORVANE_HAVE_MATIO
// The file is made in memory and checked there (mat_file.h), so that the
// output gets one write, whose failure has its reason; a failure before it
// has none (libmatio tells none): EIO stands for it. The writers are
// found before the run (dat2asc stops when they cannot be loaded).
ConversionFailure WriteMat(const LoadedTrace& trace, files::OutputFile& file) {
    thread_local std::string bytes;
    std::string_view why;
    const LibraryWriters* writers = FindLibraryWriters(&why);
    const SampleSpan samples = SamplesOf(trace);
    if (writers == nullptr ||
        !writers->matFileBytes(TraceFields(trace.info, {trace.dataOffset, samples.count}), samples, &bytes))
        return {Failure::NotWritten, EIO};
    if (const int error = file.Write(bytes.data(), bytes.size()); error != 0) return {Failure::NotWritten, error};
    return {};
}
#endif

}  // namespace

bool ParseOutputFormat(std::string_view name, OutputFormat* format) {
    if (name == "asc") return *format = OutputFormat::Asc, true;
    if (name == "csv") return *format = OutputFormat::Csv, true;
    if (name == "mat") return *format = OutputFormat::Mat, true;
    if (name == "h5") return *format = OutputFormat::H5, true;
    return false;
}

std::string_view ExtensionOf(OutputFormat format) {
    switch (format) {
        case OutputFormat::Csv: return ".csv";
        case OutputFormat::Mat: return ".mat";
        case OutputFormat::Asc:
        case OutputFormat::H5: break;
    }
    return {};
}

std::string_view MissingSupport(OutputFormat format) {
#if !CORVANE_HAVE_MATIO
    if (format == OutputFormat::Mat) return "this build has no MAT-file support";
#endif
#if !CORVANE_HAVE_HDF5
    if (format == OutputFormat::H5) return "this build has no HDF5 support";
#endif
    static_cast<void>(format);
    return {};
}

TraceOutputWriter WriterFor(OutputFormat format) {
    if (format == OutputFormat::Csv) return WriteCsv;
#if CORVANE_HAVE_MATIO
    if (format == OutputFormat::Mat) return WriteMat;
#endif
    return {};
}

bool CsvText(const LoadedTrace& trace, std::string* buffer) {
    buffer->clear();
    const SampleSpan samples = SamplesOf(trace);
    return AppendCsvTrace(*buffer, TraceFields(trace.info, {trace.dataOffset, samples.count}), samples);
}
