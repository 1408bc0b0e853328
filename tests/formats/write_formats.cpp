// write-formats: writes traces in the formats beside the .ASC the way a
// front end must, for the tests that read them back with other programs:
// into an unnamed temporary file (O_TMPFILE) in the output's folder, opened
// by the libraries through /proc/self/fd/N, then linked into place.
//
//   write-formats csv|mat OUTPUT TRACE
//   write-formats h5 OUTPUT GROUP TRACE [GROUP TRACE...]
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_job.h"
#include "trace_csv.h"
#if CORVANE_HAVE_MATIO
#include "mat_file.h"
#endif
#if CORVANE_HAVE_HDF5
#include "h5_archive.h"
#endif

namespace {

// Returns 1 so that main can report and leave in one statement. A temporary file not yet linked
// has no name, so it vanishes when the process ends.
int Fail(const std::string& what) {
    std::fprintf(stderr, "write-formats: %s\n", what.c_str());
    return 1;
}

// samples is built from the raw pointer of trace.image, so the trace is kept beside it for as long
// as the samples are read.
struct Loaded {
    LoadedTrace trace;
    SampleSpan samples;
    TraceFieldList fields;
};

bool Load(const std::string& path, Loaded* loaded) {
    loaded->trace = LoadTrace({.path = path});
    if (!loaded->trace.ok()) return false;
    const LoadedTrace& t = loaded->trace;
    loaded->samples = TraceSamples(t.image.get(), t.length, t.dataOffset, t.info);
    // The field list takes its sample count from samples, which therefore has to be set first.
    loaded->fields = TraceFields(t.info, {t.dataOffset, loaded->samples.count});
    return true;
}

// write may take fewer bytes than asked, so the loop resumes at done. A result of 0 counts as
// failure, or the loop could spin for ever.
bool WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool Write(std::string_view format, const std::string& descriptorPath, int fd, const std::vector<std::string>& args) {
    // One slot per GROUP TRACE pair, plus one so that a single csv or mat argument has a slot too:
    // 1 / 2 + 1 = 1.
    std::vector<Loaded> traces(args.size() / 2 + 1);
    if (format == "csv" || format == "mat") {
        if (args.size() != 1 || !Load(args[0], &traces[0])) return false;
        if (format == "csv") {
            std::string text;
            return AppendCsvTrace(text, traces[0].fields, traces[0].samples) && WriteAll(fd, text);
        }
#if CORVANE_HAVE_MATIO
        return WriteMatFile(descriptorPath.c_str(), traces[0].fields, traces[0].samples);
#endif
    }
#if CORVANE_HAVE_HDF5
    if (format == "h5" && !args.empty() && args.size() % 2 == 0) {
        H5Archive archive;
        bool ok = CreateH5Archive(descriptorPath.c_str(), &archive);
        for (std::size_t i = 0; ok && i < args.size(); i += 2) {
            Loaded& loaded = traces[i / 2];
            ok = Load(args[i + 1], &loaded) && AddH5Trace(&archive, args[i], loaded.fields, loaded.samples);
        }
        // The close stands first in the && so that it runs even after a trace has failed.
        return CloseH5Archive(&archive) && ok;
    }
#endif
    static_cast<void>(descriptorPath);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return Fail("usage: write-formats csv|mat|h5 OUTPUT ARGS...");
    const std::string_view format = argv[1];
    const std::filesystem::path output = argv[2];
    const std::vector<std::string> args(argv + 3, argv + argc);
    // A hard link cannot cross file systems, so the temporary file starts in the output's own
    // folder. A bare name such as "a.csv" has no parent and gives ".".
    const std::filesystem::path folder = output.has_parent_path() ? output.parent_path() : ".";
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR, 0644);
    if (fd < 0) return Fail("no unnamed file in " + folder.string());
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(fd);
    if (!Write(format, descriptorPath, fd, args)) return Fail("not written: " + output.string());
    // The /proc entry is a symbolic link; without AT_SYMLINK_FOLLOW the link itself would be the
    // source. An existing output makes this fail and stays untouched.
    if (linkat(AT_FDCWD, descriptorPath.c_str(), AT_FDCWD, output.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return Fail("not linked: " + output.string());
    return close(fd) == 0 ? 0 : Fail("not closed");
}
