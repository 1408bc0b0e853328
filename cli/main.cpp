// dat2asc: converts trace files (.DAT) into ASCII trace files (.ASC) with
// the conversion library, many at once.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch.h"
#include "batch_report.h"
#include "catalog_mode.h"
#include "conversion_job.h"
#include "file_list.h"
#include "diagnostics.h"
#include "file_system.h"
#include "h5_output.h"
#include "info_mode.h"
#include "interruption.h"
#include "library_writers.h"
#include "output_formats.h"
#include "platform.h"
#include "resource_limits.h"
#include "standard_output.h"
#include "stdout_mode.h"
#include "trace_info_json.h"
#include "trace_inputs.h"
#include "trace_paths.h"
#include "update_check.h"

namespace {

constexpr int kAllConverted = 0;
constexpr int kSomeFailed = 1;
constexpr int kUsageError = 2;
constexpr unsigned kMaxJobs = 1024;

struct Options {
    std::vector<std::string> paths;
    bool recursive = false;
    std::string outputDir;
    bool parents = false;
    unsigned jobs = 1;
    bool quiet = false;
    bool verbose = false;
    bool update = false;
    std::vector<std::string> fileLists;
    bool nulSeparated = false;
    bool info = false;
    bool toStdout = false;
    std::string catalog;  // --catalog: the page to write, in place of .ASC files
    TraceChecks checks;
    std::string formatName;  // as given to --format; empty: not given
    OutputFormat format = OutputFormat::Asc;
};

// -o as the parser checks it; what it may name depends on --format.
std::string CheckOutputDir(std::string& dir) { return dir.empty() ? "the output folder name is empty" : ""; }

// The output folder may be missing: it and any sub-folder are made when the
// first trace that goes there has passed every check. The h5 file is no
// folder: CheckFormatOptions checks its name.
std::string CheckOutputFolder(const Options& options) {
    if (options.outputDir.empty() || options.format == OutputFormat::H5) return {};
    files::FileStatus status;
    if (files::StatPath(options.outputDir, &status) == 0 && status.kind != files::EntryKind::Folder)
        return "--output: " + options.outputDir + " is not a folder";
    return {};
}

// Lets go of the folders an input holds by handle, once it is done.
struct FolderUse {
    const TraceInput& input;
    ~FolderUse() { ReleaseFolders(input); }
};

// An input that failed, or is only noted, before any conversion.
bool FinishedAsNoted(const TraceInput& input, std::size_t index, BatchReport& report) {
    if (input.kind == TraceInput::Kind::Trace) return false;
    report.Finish(index, input.kind == TraceInput::Kind::Failed ? BatchReport::Outcome::Failed
                                                                : BatchReport::Outcome::Noted,
                  {}, ErrorLine(input.given, input.note, input.systemError));
    return true;
}

// -u: a trace found by a scan is compared through the handle of its folder,
// which its .ASC shares (without -o); any other by its paths. Below -o the
// output found by its path must also be in the folder the conversion would
// write it to, reached by handle without following links (a link on the way
// fails the conversion, and an output behind it is not this run's): asked
// for only then, since asking makes a missing folder.
bool UpToDate(const TraceInput& input) {
    if (input.folder && !input.outputFolder) {
        const std::string_view name = FileNameOf(input.given);
        const std::string_view output = FileNameOf(input.outputPath);
        if (output.empty()) return false;
        // Each worker asks through a handle of its own to the folder (the
        // same folder, opened from the shared handle): threads calling
        // through one descriptor wait for each other on its use count.
        struct WorkerFolder {
            const TreeFolder* of = nullptr;
            files::Folder handle;
        };
        thread_local WorkerFolder mine;
        if (mine.of != input.folder.get()) {
            const files::Folder& shared = input.folder->Acquire();
            mine.handle = files::OpenSubFolder(shared, ".", false);
            mine.of = input.folder.get();
        }
        return mine.handle.IsOpen() && OutputUpToDateAt(mine.handle, name, mine.handle, output);
    }
    const std::string output = OutputPathOf(input);
    if (!OutputUpToDate(AbsolutePath(input.given), output)) return false;
    if (!input.outputFolder) return true;
    const files::Folder& folder = input.outputFolder->Acquire();
    files::FileStatus status;
    return folder.IsOpen() && files::StatAt(folder, FileNameOf(output), true, &status) == 0 &&
           status.kind == files::EntryKind::Regular;
}

void ConvertOne(const TraceInput& input, std::size_t index, const Options& options, BatchReport& report) {
    const FolderUse use{input};
    if (FinishedAsNoted(input, index, report)) return;
    const bool verbose = options.verbose;
    if (options.update && UpToDate(input)) {
        report.Finish(index, BatchReport::Outcome::UpToDate,
                      verbose ? ShellEscaped(input.given) + ": up to date\n" : std::string(), {});
        return;
    }
    std::string out;
    std::string err;
    BatchReport::Outcome outcome = BatchReport::Outcome::Failed;
    try {
        // A folder below -o that cannot be had gets a line of its own
        // instead of "Unable to open a new file".
        std::string folderProblem;
        ConversionObserver observer;
        observer.ShowTarget = [&](std::string_view target) {
            if (verbose) {
                out.append(ShellEscaped(input.given)).append(" -> ");
                out.append(ShellEscaped(TidyPath(target))).append("\n");
            }
        };
        observer.Cancelled = [] { return interruption::Requested(); };
        // Each worker thread keeps its own buffers and open folders.
        thread_local ConversionWorkspace workspace;
        const std::string path = AbsolutePath(input.given);
        // Field by field: GCC 12 takes a nested designated initializer's
        // std::function for uninitialized at -O3.
        ConversionRequest request;
        request.path = path;
        request.output.path = input.outputPath;
        request.checks = options.checks;
        request.write = WriterFor(options.format);
        request.workspace = &workspace;
        if (input.outputFolder) {
            request.output.open = [&]() -> const files::Folder& {
                const files::Folder& folder = input.outputFolder->Acquire();
                if (!folder.IsOpen()) folderProblem = FolderProblem(input.outputFolder->failedPath(), folder.error());
                return folder;
            };
        }
        // A trace found by a scan is read through its folder's handle; one
        // named by the user through the folder its path names now.
        request.folder = input.folder ? &input.folder->Acquire() : nullptr;
        if (request.folder != nullptr && !request.folder->IsOpen()) {
            err = ErrorLine(input.given, FolderProblem(input.folder->failedPath(), request.folder->error()));
        } else if (const ConversionResult result = ConvertTrace(request, observer); result.ok()) {
            outcome = result.endsEarly() ? BatchReport::Outcome::Short : BatchReport::Outcome::Converted;
            if (result.endsEarly()) err = EndsEarlyLine(input.given, result.sampleCount, result.waveLength);
        } else if (result.failure.failure == Failure::Cancelled) {
            outcome = BatchReport::Outcome::Cancelled;
        } else if (!folderProblem.empty()) {
            err = ErrorLine(input.given, folderProblem);
        } else {
            err = FailureLine(input.given, result.failure);
        }
    } catch (const std::exception& e) {
        err = ErrorLine(input.given, e.what());
        outcome = BatchReport::Outcome::Failed;
    }
    if (outcome != BatchReport::Outcome::Converted && outcome != BatchReport::Outcome::Short) out.clear();
    report.Finish(index, outcome, std::move(out), std::move(err));
}

void DescribeOne(const TraceInput& input, std::size_t index, const TraceChecks& checks, BatchReport& report) {
    const FolderUse use{input};
    if (input.kind == TraceInput::Kind::Failed) {
        // Found before any trace is read (a folder that cannot be read, an
        // output that an earlier input has): no caption of a conversion's own.
        const std::string reason = input.systemError != 0 ? SystemReason(input.systemError) : "";
        report.Finish(index, BatchReport::Outcome::Failed, TraceFailureLine(input.given, input.note, "", reason),
                      ErrorLine(input.given, input.note, input.systemError));
        return;
    }
    if (FinishedAsNoted(input, index, report)) return;
    // A scanned folder that cannot be had again says why, as in a conversion.
    if (input.folder && !input.folder->Acquire().IsOpen()) {
        const std::string problem = FolderProblem(input.folder->failedPath(), input.folder->Acquire().error());
        report.Finish(index, BatchReport::Outcome::Failed, TraceFailureLine(input.given, problem, ""),
                      ErrorLine(input.given, problem));
        return;
    }
    TraceInfoResult result = DescribeTrace(input, checks);
    const bool failed = result.failure.failure != Failure::None;
    std::string err = failed ? FailureLine(input.given, result.failure) : std::string();
    report.Finish(index, failed ? BatchReport::Outcome::Failed : BatchReport::Outcome::Described,
                  std::move(result.line), std::move(err));
}

// -c: the one trace the inputs name, on the standard output.
int ConvertOneToStdout(const TraceInputList& list, const Options& options, StandardOutput& output) {
    const TraceInput* trace = nullptr;
    std::size_t traces = 0;
    bool failed = false;
    for (const TraceInput& input : list.inputs) {
        if (input.kind == TraceInput::Kind::Trace) {
            trace = &input;
            ++traces;
            continue;
        }
        std::fputs(ErrorLine(input.given, input.note, input.systemError).c_str(), stderr);
        failed = failed || input.kind == TraceInput::Kind::Failed;
    }
    if (traces != 1) {
        std::fprintf(stderr, "dat2asc: -c converts exactly one trace, and %zu were given\n", traces);
        return kUsageError;
    }
    const StdoutResult result = ConvertToStdout(*trace, options.checks, options.format, output);
    if (result.status == StdoutResult::Status::PipeClosed) return kSomeFailed;
    if (result.status == StdoutResult::Status::Failed) {
        std::fputs(FailureLine(trace->given, result.failure).c_str(), stderr);
        return kSomeFailed;
    }
    std::fputs(result.warning.c_str(), stderr);
    return failed ? kSomeFailed : kAllConverted;
}

// The last flush of the standard output, checked as each write was: true,
// or false after the one line for the first failed write.
bool OutputChecked(StandardOutput& output) {
    if (output.Flush()) return true;
    std::fputs(WriteErrorLine(output.error()).c_str(), stderr);
    return false;
}

// stdinClosed: descriptor 0 was closed at the start, so that a list on the
// standard input cannot be read (it is the null device now, which would
// read as an empty list).
int Run(const Options& options, bool stdinClosed, StandardOutput& output) {
    // The lists' paths come after the arguments, in each list's order.
    std::vector<std::string> paths = options.paths;
    for (const std::string& fileList : options.fileLists) {
        const FileListResult read = fileList == "-" && stdinClosed
                                        ? FileListResult{false, EBADF}
                                        : ReadFileList(fileList, options.nulSeparated, &paths);
        if (!read.ok) {
            std::fputs(ErrorLine(fileList, "the file list cannot be read", read.systemError).c_str(), stderr);
            return kUsageError;
        }
    }
    const bool h5 = options.format == OutputFormat::H5;
    TraceInputList list = CollectTraceInputs(paths, options.recursive, h5 ? std::string() : options.outputDir,
                                             options.parents,
                                             h5 ? std::nullopt : std::optional(ExtensionOf(options.format)));
    if (options.toStdout) return ConvertOneToStdout(list, options, output);

    // No two inputs write one file (the later of a pair fails), so they run
    // in any order and leave what a serial run leaves.
    const bool onTerminal = !options.quiet && platform::StderrIsTerminal();
    const unsigned jobs = JobsWithinDescriptorLimit(options.jobs);
    const std::vector<std::string> groups = h5 ? AssignH5Groups(&list) : std::vector<std::string>();
    H5Output archive;
    const std::string archivePath = h5 ? TidyPath(AbsolutePath(options.outputDir)) : std::string();  // as -v shows it
    if (const int error = h5 ? archive.Open(options.outputDir, jobs) : 0; error != 0) {
        std::fputs(ErrorLine(options.outputDir, "the HDF5 file cannot be made", error).c_str(), stderr);
        return kSomeFailed;
    }
    const bool catalog = !options.catalog.empty();
    BatchReport report(list.inputs.size(), onTerminal, output, options.info || catalog);
    CatalogBuilder pages(catalog ? list.inputs.size() : 0, options.catalog);
    // The page's folder and file are held while the traces are read only
    // where the descriptor limit leaves room for them beside the jobs;
    // else the page is written once all are read.
    if (catalog && JobsWithinDescriptorLimit(jobs + 1) > jobs) pages.Begin();
    interruption::BeginConversions();
    RunInParallel(
        list.inputs.size(), jobs,
        [&](std::size_t index) {
            if (catalog) {
                pages.Read(list.inputs[index], index, options.checks, report);
            } else if (options.info) {
                DescribeOne(list.inputs[index], index, options.checks, report);
            } else if (h5) {
                const TraceInput& input = list.inputs[index];
                const FolderUse use{input};
                if (!FinishedAsNoted(input, index, report))
                    AddToH5(input, index, groups[index], archivePath, options.checks, options.verbose, archive,
                            report);
            } else {
                ConvertOne(list.inputs[index], index, options, report);
            }
        },
        // --info's lines are its product: it stops at the first that
        // cannot be written. -v's are not: the conversions go on.
        [&] { return interruption::Requested() || (options.info && output.error() != 0); });
    // An interrupted run leaves no h5 file.
    const int notKept = h5 ? archive.Close(!interruption::Requested()) : 0;
    report.Close();
    if (notKept != 0) {
        std::fputs(ErrorLine(options.outputDir, "the HDF5 file cannot be written", notKept).c_str(), stderr);
    }
    bool pageWritten = true;
    if (catalog && !interruption::Requested()) {
        const std::string problem = pages.Write([] { return interruption::Requested(); });
        pageWritten = problem.empty();
        std::fputs(problem.c_str(), stderr);
        if (pageWritten && options.verbose && !interruption::Requested()) {
            output.Write(std::to_string(pages.rows()) + (pages.rows() == 1 ? " trace -> " : " traces -> ") +
                         ShellEscaped(options.catalog) + "\n");
        }
    }
    const bool written = OutputChecked(output);
    const int stoppedBy = interruption::EndConversions();
    if (stoppedBy != 0) {
        const std::string line = report.Interrupted(interruption::SignalName(stoppedBy));
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
        pages.Discard();
        interruption::EndBySignal(stoppedBy);
    }
    if (onTerminal) {
        const std::string line = report.Summary();
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return report.failed() == 0 && written && notKept == 0 && pageWritten ? kAllConverted : kSomeFailed;
}

// The one file a run writes (the page, the archive) never takes a trace's
// name: `--catalog *.DAT`, the page's name forgotten, would replace the first
// trace with the page.
std::string NotATraceName(std::string_view option, const std::string& path, std::string_view what) {
    if (!HasTraceExtension(path)) return {};
    return std::string(option) + ": " + path + " ends in .DAT, as traces do: give the " + std::string(what) +
           " another name";
}

// --format: what each format takes of the other options.
std::string CheckFormatOptions(Options& options) {
    if (options.formatName.empty()) return {};
    if (options.info) return "--info and --format cannot be used together";
    if (!ParseOutputFormat(options.formatName, &options.format)) return {};  // the parser refused it
    if (const std::string_view missing = MissingSupport(options.format); !missing.empty()) return std::string(missing);
    const bool binary = options.format == OutputFormat::Mat || options.format == OutputFormat::H5;
    if (options.toStdout && binary) return "-c and --format " + options.formatName + " cannot be used together";
    if (options.format != OutputFormat::H5) return {};
    if (options.outputDir.empty()) return "--format h5 needs -o FILE.h5";
    files::FileStatus status;
    if (IsFolderSeparator(options.outputDir.back()) ||
        (files::StatPath(options.outputDir, &status) == 0 && status.kind == files::EntryKind::Folder))
        return "--format h5 writes one file: " + options.outputDir + " is a folder";
    if (std::string problem = NotATraceName("--format h5", options.outputDir, "archive"); !problem.empty())
        return problem;
    if (options.update) return "--format h5 and -u cannot be used together";
    if (options.parents) return "--format h5 and --parents cannot be used together";
    return {};
}

// --format mat and h5: their writers' module is loaded before anything is
// read, so that a run that cannot write them stops at once, with the reason.
bool WritersLoaded(OutputFormat format) {
#if CORVANE_HAVE_MATIO || CORVANE_HAVE_HDF5
    if (format != OutputFormat::Mat && format != OutputFormat::H5) return true;
    std::string_view why;
    if (FindLibraryWriters(&why) != nullptr) return true;
    std::fprintf(stderr, "dat2asc: the MAT-file and HDF5 writers cannot be loaded: %.*s\n",
                 static_cast<int>(why.size()), why.data());
    return false;
#else
    static_cast<void>(format);
    return true;  // the format was refused with the options
#endif
}

// What the parser cannot check: that there is something to convert, and
// that the standard input is read as one list at most.
std::string CheckInputOptions(Options& options) {
    if (options.paths.empty() && options.fileLists.empty()) return "no FILE|FOLDER or --files-from given";
    if (std::count(options.fileLists.begin(), options.fileLists.end(), "-") > 1) {
        return "--files-from - given more than once: the standard input holds one list";
    }
    // A page in place of the .ASC files: nothing to place, compare or print.
    if (!options.catalog.empty()) {
        const char* other = !options.outputDir.empty()    ? "-o"
                            : options.update              ? "-u"
                            : options.toStdout            ? "-c"
                            : options.info                ? "--info"
                            : options.parents             ? "--parents"
                            : !options.formatName.empty() ? "--format"
                                                          : nullptr;
        if (other != nullptr) return std::string("--catalog and ") + other + " cannot be used together";
        if (std::string problem = NotATraceName("--catalog", options.catalog, "page"); !problem.empty()) return problem;
    }
    if (std::string problem = CheckFormatOptions(options); !problem.empty()) return problem;
    // Beside the inputs, their folders are there already.
    if (options.parents && options.outputDir.empty()) return "--parents needs -o DIR";
    if (std::string problem = CheckOutputFolder(options); !problem.empty()) return problem;
    // Both write no .ASC: -u has nothing to compare, -v nothing to name.
    // -c writes the standard output, so nothing else may.
    const char* mode = options.toStdout ? "-c" : options.info ? "--info" : nullptr;
    if (mode == nullptr) return {};
    if (options.toStdout && options.info) return "-c and --info cannot be used together";
    if (options.update) return std::string(mode) + " and -u cannot be used together";
    if (options.verbose) return std::string(mode) + " and -v cannot be used together";
    if (options.toStdout && !options.outputDir.empty()) return "-c and -o cannot be used together";
    return {};
}

// CLI::Range, with an empty value shown as '', not as nothing.
CLI::Validator JobsRange() {
    const CLI::Range range(1u, kMaxJobs);
    return CLI::Validator(
        [range](std::string& value) {
            std::string shown = value.empty() ? "''" : value;
            return range(shown);
        },
        range.get_description());
}

// The arguments, with each "--name=" of an option that takes a value split
// into "--name" and an empty value, as getopt reads it: CLI11 would take the
// next argument as the value, so that `--output="$DIR" A B` with DIR empty
// would write B's .ASC files into A. Nothing after "--" is an option.
std::vector<std::string> EmptyValuesSplit(const CLI::App& app, int argc, char** argv) {
    std::vector<std::string> arguments;
    bool options = true;
    for (int i = 0; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--") options = false;
        const CLI::Option* option = options && i > 0 && argument.size() > 3 && argument.starts_with("--") &&
                                            argument.find('=') == argument.size() - 1
                                        ? app.get_option_no_throw(argument.substr(0, argument.size() - 1))
                                        : nullptr;
        if (option != nullptr && option->get_items_expected_max() > 0) {
            argument.pop_back();
            arguments.push_back(std::move(argument));
            arguments.emplace_back();
            continue;
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

unsigned DefaultJobs() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : std::min(cores, kMaxJobs);
}

}  // namespace

int main(int argc, char** argv) {
    // First, so that no file opened from here on can take one of them.
    const files::StandardDescriptors standard = files::OpenClosedStandardDescriptors();
    StandardOutput output(standard.closed[1]);
    IgnoreFileSizeSignal();
    Options options;
    options.jobs = DefaultJobs();

    CLI::App app{"Converts oscilloscope trace files (.DAT) into ASCII trace files (.ASC), "
                 "each written beside its input unless -o is given.",
                 "dat2asc"};
    app.add_option("FILE|FOLDER", options.paths,
                   "Trace files to convert, and folders whose .DAT files (any letter case) to convert");
    app.add_flag("-r,--recursive", options.recursive, "Also convert the .DAT files in sub-folders of each FOLDER");
    app.add_option("-o,--output", options.outputDir,
                   "Write the .ASC files into DIR instead of beside their inputs; with -r, "
                   "sub-folders of a FOLDER are mirrored below DIR")
        ->type_name("DIR")
        ->check(CLI::Validator(CheckOutputDir, ""));
    app.add_flag("--parents", options.parents,
                 "With -o, keep each trace's folder path, as given, below DIR (a FOLDER's own path "
                 "in front of what -r mirrors), as cp --parents does; a path with \"..\" is refused");
    app.add_option("-j,--jobs", options.jobs, "Number of files converted at once (default: the machine's cores)")
        ->type_name("N")
        ->check(JobsRange());
    app.add_flag("-q,--quiet", options.quiet, "No progress line or summary on a terminal");
    app.add_flag("-v,--verbose", options.verbose, "Print \"<input> -> <output>\" for each converted file");
    app.add_flag("-u,--update", options.update,
                 "Convert a trace only when its .ASC is missing or older than the trace");
    app.add_option("--files-from", options.fileLists,
                   "Also convert the paths listed in FILE, one per line (- for the standard input)")
        ->type_name("FILE")
        ->allow_extra_args(false)
        ->take_all();
    app.add_flag("-0,--null", options.nulSeparated, "The --files-from lists end each path with a NUL byte");
    app.add_flag("--info", options.info,
                 "Write no .ASC: print what each trace's header holds, one JSON object per line");
    app.add_flag("-c,--stdout", options.toStdout, "Convert exactly one trace to the standard output instead of a file");
    app.add_option("--catalog", options.catalog,
                   "Write no .ASC: write one HTML page (FILE) that lists the traces with their header "
                   "values and draws each, and the traces that failed")
        ->type_name("FILE")
        ->check(CLI::Validator([](std::string& page) { return page.empty() ? "the page name is empty" : ""; }, ""));
    app.add_flag("--strict", options.checks.strict,
                 "Fail a trace whose file ends early, with \"The file ends before the last sample its header "
                 "gives\", instead of converting the samples it holds");
    app.add_option("--format", options.formatName,
                   "Write each trace as asc (the default: the .ASC), csv (comment lines with the header, then "
                   "time_s,level rows), mat (a MAT-file with samples and header) or h5 (one HDF5 file for the "
                   "whole run, -o FILE.h5, a group per trace)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"asc", "csv", "mat", "h5"}));
    app.set_version_flag("--version", std::string("dat2asc ") + DAT2ASC_VERSION);

    // Each line carries the program's name, as every other line does.
    app.failure_message([](const CLI::App* parser, const CLI::Error& e) {
        return "dat2asc: " + CLI::FailureMessage::simple(parser, e);
    });
    std::vector<std::string> arguments = EmptyValuesSplit(app, argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& e) {
        // --help and --version: written as every other line is, so that a
        // failure keeps its reason (std::cout's own flush would lose it).
        std::ostringstream text;
        if (app.exit(e, text) != 0) return kUsageError;
        output.Write(text.str());
        return OutputChecked(output) ? kAllConverted : kSomeFailed;
    }
    if (const std::string problem = CheckInputOptions(options); !problem.empty()) {
        std::fprintf(stderr, "dat2asc: %s\nRun with --help for more information.\n", problem.c_str());
        return kUsageError;
    }
    if (!WritersLoaded(options.format)) return kSomeFailed;
    // Before any thread starts. A catalog's rows allocate more for each
    // trace than a conversion does (the trace's image among them, anew for
    // each), and in one arena its threads would wait for each other there.
    if (options.catalog.empty()) ShareOneAllocationArena();

    try {
        return Run(options, standard.closed[0], output);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dat2asc: %s\n", e.what());
        return kSomeFailed;
    }
}
