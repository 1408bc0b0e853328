// corvane_trace._native: the conversion library as Python sees it. Every
// check, number and byte comes from the library; this file only moves them
// into Python objects. The GIL is released while files are read and parsed.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ascii_reader.h"
#include "ascii_writer.h"
#include "conversion_job.h"
#include "library_writers.h"
#if CORVANE_HAVE_MATIO
#include "mat_file.h"
#endif
#include "messages.h"
#include "output_formats.h"
#include "path_rules.h"
#include "trace_csv.h"
#include "trace_header.h"

namespace py = pybind11;

// convert() writes MAT-files but no HDF5 archive: the module links the
// MAT-file writer alone, and so no HDF5 of its own.
const LibraryWriters* FindLibraryWriters(std::string_view* why) {
#if CORVANE_HAVE_MATIO
    // Static, because the caller gets a pointer to it. Members not named here keep their default
    // values.
    static constexpr LibraryWriters kWriters = {.matFileBytes = MatFileBytes};
#else
    static constexpr LibraryWriters kWriters = {};
#endif
    *why = {};
    // The result is never null, and the reason is left empty even in a build without the MAT-file
    // writer.
    return &kWriters;
}

namespace {

// A failure on its way to Raise. Both strings are views, so the text they point to must live until
// Raise has copied it into Python objects. An error of 0 reaches Python as None.
struct Problem {
    std::string_view text;
    std::string_view caption;
    int error = 0;  // the system's error number of a file-system failure
};

Problem ProblemOf(const ConversionFailure& failure) {
    const Message message = DetailedMessageOf(failure.failure);
    return {message.text, message.caption, failure.systemError};
}

// What read() takes from a trace file before Python objects are made.
struct TraceData {
    // Holds no Python objects, so it can be filled while the GIL is released. Only one of bytes
    // and words is filled, as the header's bWordSamples tells the caller.
    TRACEINFO info;
    std::uint16_t dataOffset = 0;
    std::string outputPath;
    std::vector<std::uint8_t> bytes;   // byte samples
    std::vector<std::uint16_t> words;  // word samples, native order
};

// A trace as Python holds it.
struct Trace {
    // Its Python members may be copied, changed or destroyed only with the GIL held.
    py::object path;  // as given, str or bytes
    std::string outputPath;
    TRACEINFO info;
    std::uint16_t dataOffset = 0;
    py::array samples;
    py::object time;  // made when first asked for
};

// Reads and checks the trace as a conversion does, up to the name check
// and the checks asked for, and takes its samples out of the image.
bool LoadTraceData(std::string_view path, const TraceChecks& checks, TraceData* data, Problem* failure) {
    // Runs without the GIL when called from Read, so nothing in this function may touch a Python
    // object.
    const LoadedTrace trace = LoadTrace({.path = path, .checks = checks});
    // The comma expression stores the failure and then returns false; the same form is used for
    // lack of memory below.
    if (!trace.ok()) return *failure = ProblemOf(trace.failure), false;
    data->info = trace.info;
    data->dataOffset = trace.dataOffset;
    const SampleSpan samples = TraceSamples(trace.image.get(), trace.length, trace.dataOffset, trace.info);
    try {
        // What follows is copied, so that the data no longer depends on the loaded file image once
        // `trace` goes out of scope.
        data->outputPath = trace.outputPath;
        if (!samples.words) {
            data->bytes.assign(samples.data, samples.data + samples.count);
        } else {
            data->words.resize(samples.count);
            for (std::size_t i = 0; i < samples.count; ++i) {
                // The file stores a word high byte first; the value kept here is an ordinary
                // native integer, which numpy can use without swapping.
                data->words[i] = static_cast<std::uint16_t>(WordSampleValue(samples.data, i));
            }
        }
    } catch (const std::bad_alloc&) {
        // Turned into a Problem here, so that Python sees a TraceError like the other load
        // failures. Left to escape, it would become a MemoryError.
        return *failure = ProblemOf({Failure::NoMemory, 0}), false;
    }
    return true;
}

// The path as os.fspath gives it: str or bytes.
py::object FsPath(const py::handle& path) {
    // Gives a new reference, which is why the result is stolen and not borrowed. On null the
    // Python error is already set and only has to be thrown.
    PyObject* result = PyOS_FSPath(path.ptr());
    if (result == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

// The path's bytes, as os.fsencode gives them.
std::string FsEncode(const py::handle& path) {
    PyObject* bytes = nullptr;
    // Besides encoding a str, the converter refuses a path with a null byte in it, so the C++ side
    // never gets one that would be cut short.
    if (PyUnicode_FSConverter(path.ptr(), &bytes) == 0) throw py::error_already_set();
    // Takes over the new reference, which is released on return; the characters are copied into
    // the string before that.
    const auto owned = py::reinterpret_steal<py::bytes>(bytes);
    return std::string(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
}

// The way back from FsEncode. On POSIX, bytes that are not valid in the file system's encoding
// come through as surrogate escapes, so such a path can still be passed back to open the file.
py::str FsDecode(const std::string& path) {
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeFSDefaultAndSize(path.data(), static_cast<Py_ssize_t>(path.size())));
}

// 8-bit text of a file, every byte one character.
py::str Latin1(const std::string& text) {
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

// Needs the GIL. The exception class belongs to the Python package, so it is looked up at the time
// of raising and not when this module loads. It is called with the text, the caption, the path and
// the error number or None.
[[noreturn]] void Raise(const Problem& failure, const py::object& path) {
    const py::object type = py::module_::import("corvane_trace").attr("TraceError");
    const py::object error = type(py::str(failure.text.data(), failure.text.size()),
                                  py::str(failure.caption.data(), failure.caption.size()), path,
                                  failure.error != 0 ? py::object(py::int_(failure.error)) : py::none());
    // Sets the finished object as the pending error; error_already_set then picks that up and
    // carries it through the C++ frames.
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// A read-only array over the values, which it keeps alive.
template <typename T>
py::array ReadOnlyArray(std::vector<T>&& values) {
    // The vector moves to the heap so that its address stays fixed while Python uses it. The plain
    // pointer is taken first, because the unique_ptr is empty once the capsule owns the vector.
    auto owner = std::make_unique<std::vector<T>>(std::move(values));
    std::vector<T>* kept = owner.get();
    const py::capsule base(owner.release(), [](void* p) { delete static_cast<std::vector<T>*>(p); });
    // Passing a base makes the array refer to the vector's memory. Without one, the values would
    // be copied. The capsule's deleter frees the vector when the last array that uses it is gone.
    py::array_t<T> array({static_cast<py::ssize_t>(kept->size())}, {static_cast<py::ssize_t>(sizeof(T))},
                         kept->data(), base);
    // Views made from this array later are read-only as well, so a cached array handed out twice
    // cannot be changed through one of them by ordinary assignment.
    array.attr("setflags")(py::arg("write") = false);
    return array;
}

Trace Read(const py::object& path, bool strict) {
    // Resolved once, so a PathLike object's method is called a single time, and the trace and any
    // error carry the same str or bytes.
    const py::object given = FsPath(path);
    const std::string encoded = FsEncode(given);
    TraceData data;
    Problem failure;
    bool ok = false;
    {
        // The block works on C++ values only. Its end takes the GIL back, which must happen before
        // Raise or any of the Python objects below.
        py::gil_scoped_release released;
        ok = LoadTraceData(encoded, TraceChecks{strict}, &data, &failure);
    }
    if (!ok) Raise(failure, given);
    Trace trace;
    trace.path = given;
    trace.outputPath = std::move(data.outputPath);
    trace.info = data.info;
    trace.dataOffset = data.dataOffset;
    // The element type follows from the vector moved in: uint8 for byte samples, uint16 for word
    // samples. The samples are not copied again.
    trace.samples = data.info.bWordSamples == 0 ? ReadOnlyArray(std::move(data.bytes))
                                                : ReadOnlyArray(std::move(data.words));
    return trace;
}

// Widening to double is exact, so Python sees the stored single-precision value with its rounding:
// 0.1f shows as 0.10000000149011612.
double Real(float value) { return static_cast<double>(value); }

// The times of the samples, as the CSV's time column gives them: sample i
// at i times the interval (SampleInterval); None without a sample rate.
py::object SampleTimes(Trace& trace) {
    // Tests for a null handle, not for truth in Python. A cached None is therefore found here too,
    // and the work is done once either way.
    if (trace.time) return trace.time;
    double interval = 0.0;
    // None is stored as well as returned, so that later calls stop at the test above.
    if (!SampleInterval(Real(trace.info.fSampleRate), &interval)) return trace.time = py::none();
    std::vector<double> times(static_cast<std::size_t>(py::len(trace.samples)));
    // Multiplying by the index keeps rounding errors from adding up, as they would with a running
    // sum. At an interval of 2e-07, sample 3 is at about 6e-07.
    for (std::size_t i = 0; i < times.size(); ++i) times[i] = static_cast<double>(i) * interval;
    return trace.time = ReadOnlyArray(std::move(times));
}

// The file of a format other than the .ASC: its bytes made from the loaded
// trace by the formats library.
// What convert() writes for a format, as dat2asc --format does (h5, an
// archive of a whole run, is dat2asc's only). Raises ValueError for a
// format it does not write.
::OutputFormat FormatNamed(const std::string& name) {
    ::OutputFormat format = ::OutputFormat::Asc;
    // A name that cannot be parsed and h5, which can be but is not written here, get the same
    // message.
    if (!ParseOutputFormat(name, &format) || format == ::OutputFormat::H5)
        throw py::value_error("unknown format '" + name + "': asc, csv or mat");
    // A format that is known but was left out of this build gives its own reason instead.
    if (const std::string_view missing = MissingSupport(format); !missing.empty())
        throw py::value_error(std::string(missing));
    return format;
}

py::str Convert(const py::object& path, const py::object& outputDir, const std::string& formatName, bool strict) {
    // The format is checked before the paths, so a wrong name raises ValueError without a file
    // being touched.
    const ::OutputFormat format = FormatNamed(formatName);
    const py::object given = FsPath(path);
    const std::string source = FsEncode(given);
    // An empty folder stands for the trace's own folder, and then no folder is made. All paths are
    // encoded here because that needs the GIL, which the conversion runs without.
    const std::string folder = outputDir.is_none() ? std::string() : FsEncode(outputDir);
    ConversionResult result;
    {
        py::gil_scoped_release released;
        // Named as the .ASC is, with the format's extension; a name refused
        // stays empty, and the conversion fails it in its turn.
        const std::string output = OutputPathWith(source, folder, ExtensionOf(format));
        // As dat2asc does with -o: the folder is made once the trace has
        // passed every check.
        result = ConvertTrace({.path = source,
                               .output = {.dir = folder, .path = output, .make = !folder.empty()},
                               .checks = TraceChecks{strict},
                               .write = WriterFor(format)},
                              {});
    }
    // Tested before the general result, so that the error names the output folder and not the
    // trace.
    if (result.folderNotMade != 0) {
        // The first call that failed tells why, not the output's opening after it.
        Raise({kFolderNotMade, MessageOf(Failure::NotCreated).caption, result.folderNotMade}, FsPath(outputDir));
    }
    // The other failures are raised against the trace's path as it was given, even when the system
    // error came from writing the output.
    if (!result.ok()) Raise(ProblemOf(result.failure), given);
    return FsDecode(result.outputPath);
}

// Follows the pattern of Read: paths first, then reading and parsing without the GIL, then the
// Python objects.
py::tuple ReadAscii(const py::object& path) {
    const py::object given = FsPath(path);
    const std::string encoded = FsEncode(given);
    AsciiTrace trace;
    Problem failure;
    // Declared outside the block because failure.text is a view of it, and Raise reads that only
    // after the block has ended.
    std::string malformed;  // what the text of a malformed file's failure says
    bool ok = false;
    {
        py::gil_scoped_release released;
        std::string text;
        if (const int error = ReadWholeFile(encoded, &text); error != 0) {
            // Lack of memory gets the same message whether it came from reading or parsing, and no
            // system error number. Another error keeps its number for Python.
            failure = error == ENOMEM ? ProblemOf({Failure::NoMemory, 0}) : ProblemOf({Failure::NotReadWhole, error});
        } else {
            switch (ParseAsciiTrace(text, &trace, &malformed)) {
            case AsciiParse::kParsed: ok = true; break;
            case AsciiParse::kNoMemory: failure = ProblemOf({Failure::NoMemory, 0}); break;
            // Here the text comes from the parser, while the caption is the one that a bad trace
            // header uses.
            case AsciiParse::kMalformed: failure = {malformed, MessageOf(Failure::BadHeader).caption, 0}; break;
            }
        }
    }
    if (!ok) Raise(failure, given);
    py::dict header;
    // Labels, kinds and values are parallel arrays with the same index. Python dicts keep
    // insertion order, so the keys come out in the order of the label table.
    for (std::size_t line = 0; line < kAsciiLabelCount; ++line) {
        const py::str label(std::string(kAsciiHeaderLabels[line]));
        const AsciiHeaderValue& value = trace.header[line];
        // The kind tells which member of the value to read and so which Python type the caller
        // gets.
        switch (kAsciiValueKinds[line]) {
        case AsciiValueKind::kText: header[label] = Latin1(value.text); break;
        case AsciiValueKind::kInteger: header[label] = py::int_(value.integer); break;
        case AsciiValueKind::kReal: header[label] = py::float_(value.real); break;
        }
    }
    // The samples are moved out last; the header values were turned into Python objects before
    // that.
    return py::make_tuple(header, ReadOnlyArray(std::move(trace.samples)));
}

// The path is shown by its own repr, so a str appears as 'TR1A.DAT' and bytes as b'TR1A.DAT'.
py::str Repr(const Trace& trace) {
    const TRACEINFO& info = trace.info;
    return py::str("<corvane_trace.Trace {!r}: {}, {} {} samples>")
        .format(trace.path, std::string(ModelNameOf(info)), py::len(trace.samples), info.bWordSamples ? "word" : "byte");
}

}  // namespace

PYBIND11_MODULE(_native, m) {
    m.doc() = "The conversion library of the Corvane trace converter; use the package corvane_trace.";
    m.attr("__version__") = CORVANE_TRACE_VERSION;  // the project's, from CMake

    // No constructor is bound, so Python code gets a Trace only from read(). The properties have
    // no setters; the one for the times binds SampleTimes directly, as it needs a Trace it can
    // change to keep its result.
    py::class_<Trace>(m, "Trace", R"(A trace file's header and samples, as read by read().

The header values are those of the .ASC header, unrounded: each real is the
single-precision value the trace holds, given as a Python float.)")
        .def_property_readonly("path", [](const Trace& t) { return t.path; },
                               "The trace file's path, as given to read() (str or bytes).")
        .def_property_readonly("output_path", [](const Trace& t) { return FsDecode(t.outputPath); },
                               "The path of the .ASC file that convert() would write beside the trace.")
        .def_property_readonly("channel", [](const Trace& t) { return t.info.nChannel; },
                               "nChannel: the channel digit of the file name minus 1 (TR2A.DAT: 1).")
        .def_property_readonly("trace_letter", [](const Trace& t) { return t.info.nTraceLetter; },
                               "nTraceLetter: the trace letter minus 'A'; always 12 ('M').")
        .def_property_readonly("sample_rate", [](const Trace& t) { return Real(t.info.fSampleRate); },
                               "fSampleRate: the time between samples in seconds; -1.0 for an external clock.")
        .def_property_readonly("timebase", [](const Trace& t) { return Real(t.info.fTimebase); },
                               "fTimebase: the time of one of the ten divisions, in seconds.")
        .def_property_readonly("trigger_delay", [](const Trace& t) { return Real(t.info.fTriggerDelay); },
                               "fTriggerDelay, in seconds.")
        .def_property_readonly("volts_per_div", [](const Trace& t) { return Real(t.info.fVoltsPerDiv); },
                               "fVoltsPerDiv: volts per vertical division (30 levels).")
        .def_property_readonly("full_screen_volts",
                               [](const Trace& t) { return 2.0 * Real(t.info.fHalfScreenVolts); },
                               "Twice fHalfScreenVolts: the volts that the full screen (256 levels) spans.")
        .def_property_readonly("offset_volts", [](const Trace& t) { return Real(t.info.fOffsetVolts); },
                               "fOffsetVolts: the trace offset in volts.")
        .def_property_readonly("offset_divs", [](const Trace& t) { return Real(t.info.fOffsetDivs); },
                               "fOffsetDivs: the trace offset in divisions; inf or nan when volts_per_div is 0.")
        .def_property_readonly("offset_levels", [](const Trace& t) { return t.info.nOffsetLevels; },
                               "nOffsetLevels: the trace offset in levels, kept in 16 bits.")
        .def_property_readonly("wave_length", [](const Trace& t) { return t.info.lWaveLength; },
                               "lWaveLength: the number of samples the header announces.")
        .def_property_readonly("model", [](const Trace& t) { return t.info.nModel; },
                               "nModel: the row of the model table (0 to 6).")
        .def_property_readonly("model_name", [](const Trace& t) { return std::string(ModelNameOf(t.info)); },
                               "The model's name, as the .ASC's Title line holds it.")
        .def_property_readonly("word_samples", [](const Trace& t) { return t.info.bWordSamples != 0; },
                               "bWordSamples: True when each sample takes two bytes, high byte first.")
        .def_property_readonly("data_offset", [](const Trace& t) { return t.dataOffset; },
                               "The offset of the first sample byte in the file.")
        .def_property_readonly("sample_width", [](const Trace& t) { return t.info.bWordSamples != 0 ? 2 : 1; },
                               "The bytes a sample takes in the file: 1, or 2 for word samples.")
        .def_property_readonly("samples", [](const Trace& t) { return t.samples; },
                               R"(The samples, exactly those of the .ASC's sample lines, as a read-only
numpy array: uint8 for byte samples, uint16 in native byte order for word
samples. There are wave_length of them, or fewer when the file ends first.)")
        .def_property_readonly("time", SampleTimes,
                               R"(The time of each sample in seconds, from the first one, as a read-only
float64 numpy array made when first asked for: sample i at i times the
sample interval's shortest single-precision decimal (2e-07 for a
sample_rate of 2.0000E-007), the values of the CSV's time column. None when
sample_rate is not positive (an external clock).)")
        .def_property_readonly("sample_count", [](const Trace& t) { return py::len(t.samples); },
                               R"(The number of samples the file holds, those of samples: wave_length,
or fewer when the file ends first.)")
        .def("ascii_header",
             [](const Trace& t) { return py::bytes(FormatAsciiHeader(t.info)); },
             "The twelve header lines of the .ASC file, exactly as convert() writes them.")
        .def("__repr__", Repr);

    // The arguments are matched to Read's parameters by position, so their order here must stay
    // that of the function. Those after kw_only can be passed by name only.
    m.def("read", Read, py::arg("path"), py::kw_only(), py::arg("strict") = false,
          R"(Reads a trace file (.DAT) into a Trace.

The same checks apply as to a conversion: the file's length, its header, its
name. With strict=True, a file that ends before the last sample its header
gives fails too. path is a str, bytes or os.PathLike. Raises TraceError.)");
    // The default None for output_dir becomes the empty folder in Convert. output_dir and format
    // may be given by position, strict only by name.
    m.def("convert", Convert, py::arg("path"), py::arg("output_dir") = py::none(), py::arg("format") = "asc",
          py::kw_only(), py::arg("strict") = false,
          R"(Converts a trace file into its .ASC file, exactly as dat2asc does.

The .ASC goes beside the trace, or into output_dir (made when missing). It
replaces an existing file only when complete. format "csv" writes the CSV
text and "mat" the MAT-file that dat2asc --format writes instead, named as
the .ASC with a lower-case extension (TR1A.csv, TR1A.mat). With
strict=True, a file that ends before the last sample its header gives
fails, as with dat2asc --strict. Returns the written file's path. Raises
TraceError; ValueError for another format, or "mat" in a build without
MAT-file support.)");
    // Returns a plain tuple and not a Trace, since an .ASC is read back as labelled values and
    // samples without a TRACEINFO.
    m.def("read_asc", ReadAscii, py::arg("path"), R"(Reads an ASCII trace file (.ASC): (header, samples).

header is a dict of the eleven labelled values keyed by their labels: the
"Title" and "Channel Number" as str (each byte one character, Latin-1),
"WaveLength" and "Trace Offset in Levels" as int, the others as float (INF and
NAN included). samples is a read-only uint16 numpy array. Lines may end in
CR LF or LF. Raises TraceError naming the line of malformed input.)");
}
