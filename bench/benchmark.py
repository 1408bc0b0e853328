#!/usr/bin/python3
"""dat2asc converting a batch of the largest traces (60000-byte files, byte
samples) against cp copying the same .ASC files, timed in the same run as
medians of alternating pairs; and dat2asc's peak memory for two batch sizes.

Every timed run starts after a sync, so that no run pays for the dirty pages
of the one before; a "new folder" is removed and made again before each run,
so that each run grows a new directory, as a first conversion does."""

import argparse
import os
import pathlib
import random
import shutil
import statistics
import subprocess
import tempfile
import time

TRACE_LENGTH = 60000


def largest_header(make_trace):
    """The tests' typical header (from make-trace) for as many byte samples
    as fill a 60000-byte trace."""
    def header(samples):
        return subprocess.run([make_trace, "--samples", str(samples), "-"], check=True, capture_output=True).stdout
    samples = TRACE_LENGTH - len(header(10000))
    return header(samples)


def make_traces(folder, count, seed, header):
    """count 60000-byte traces: the header, then random byte samples to the end."""
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    rng = random.Random(seed)
    for i in range(count):
        image = header + rng.randbytes(TRACE_LENGTH - len(header))
        (folder / f"TR{i % 4 + 1}A{i:05d}.DAT").write_bytes(image)


def remove_outputs(folder):
    for path in folder.glob("*.ASC"):
        path.unlink()


def new_folder(folder):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()


def timed(command, cwd):
    """Wall time in seconds of one run, started after a sync."""
    os.sync()
    start = time.perf_counter()
    completed = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if completed.returncode != 0:
        raise SystemExit(f"benchmark: {' '.join(command)} failed")
    return elapsed


def peak_memory(command, cwd):
    """Peak resident memory in KiB of one run. GNU time measures it: a child
    forked from this process would count this process's own pages as well."""
    os.sync()
    with tempfile.NamedTemporaryFile("r") as report:
        completed = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command], cwd=cwd,
                                   stdout=subprocess.DEVNULL)
        if completed.returncode != 0:
            raise SystemExit(f"benchmark: {command[0]} failed")
        return int(report.read().split()[-1])


class Row:
    """One line of the table: dat2asc against its cp baseline. Each has a
    preparation (run untimed, before the sync) and a command."""

    def __init__(self, name, target, prepare, command, base_prepare, base_command):
        self.name = name
        self.target = target
        self.prepare, self.command = prepare, command
        self.base_prepare, self.base_command = base_prepare, base_command
        self.times, self.base_times, self.ratios = [], [], []

    def measure_pair(self, cwd, dat2asc_first):
        def own():
            self.prepare()
            return timed(self.command, cwd)

        def base():
            self.base_prepare()
            return timed(self.base_command, cwd)

        if dat2asc_first:
            t, b = own(), base()
        else:
            b, t = base(), own()
        self.times.append(t)
        self.base_times.append(b)
        self.ratios.append(t / b)


def benchmark_arguments(description, repeats=7):
    """The options every benchmark script takes: the programs, the scratch
    folder, the batch and the pairs per row. Callers add their own."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dat2asc", required=True, type=pathlib.Path)
    parser.add_argument("--make-trace", required=True, type=pathlib.Path, help="the tests' trace writer")
    parser.add_argument("--work", required=True, type=pathlib.Path, help="scratch folder (emptied)")
    parser.add_argument("--files", type=int, default=1000, help="traces in the timed batch")
    parser.add_argument("--repeats", type=int, default=repeats, help="alternating pairs per row; the median is kept")
    return parser


def scratch_folder(args):
    """The --work folder, emptied and made."""
    work = args.work.resolve()
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    return work


def main():
    parser = benchmark_arguments(__doc__)
    parser.add_argument("--large", type=int, default=10000, help="traces in the large memory batch")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    dat2asc = str(args.dat2asc.resolve())
    header = largest_header(str(args.make_trace.resolve()))
    work = scratch_folder(args)
    traces = work / "traces"   # the .DAT files; their .ASC beside them for the in-place rows
    asc = work / "asc"         # the .ASC files that cp copies
    out = work / "out"         # dat2asc's new output folder
    copies = work / "copies"   # cp's new folder
    over = work / "over"       # cp's existing copies, copied over

    make_traces(traces, args.files, seed=1, header=header)
    new_folder(asc)
    subprocess.run([dat2asc, "-q", "-o", "asc", "traces"], cwd=work, check=True)
    outputs = sorted(str(p.relative_to(work)) for p in asc.glob("*.ASC"))
    assert len(outputs) == args.files
    output_bytes = sum(os.path.getsize(work / p) for p in outputs)
    subprocess.run(["cp", *outputs, "traces"], cwd=work, check=True)
    new_folder(over)
    subprocess.run(["cp", *outputs, "over"], cwd=work, check=True)
    has_update = "--update" in subprocess.run([dat2asc, "--help"], capture_output=True, text=True).stdout

    def nothing():
        pass

    def outputs_removed():
        remove_outputs(traces)

    def fresh(folder):
        return lambda: new_folder(folder)

    two_cores = ["taskset", "-c", "0,1"]
    cp_new = ["cp", *outputs, "copies"]
    rows = [
        Row("default -j, into the traces' folder, old .ASC just deleted", "—",
            outputs_removed, [dat2asc, "-q", "traces"], fresh(copies), cp_new),
        Row("default -j, into a new folder (-o)", 0.4,
            fresh(out), [dat2asc, "-q", "-o", "out", "traces"], fresh(copies), cp_new),
        Row("-j 1, into a new folder", 1.25,
            fresh(out), [dat2asc, "-q", "-j", "1", "-o", "out", "traces"], fresh(copies), cp_new),
        Row("two cores (taskset -c 0,1), -j 2, new folder", 1.0,
            fresh(out), [*two_cores, dat2asc, "-q", "-j", "2", "-o", "out", "traces"],
            fresh(copies), [*two_cores, *cp_new]),
        Row("in place: .ASC replaced, vs cp over existing copies", 1.2,
            nothing, [dat2asc, "-q", "traces"], nothing, ["cp", *outputs, "over"]),
        Row("in place, -j 1, vs cp over existing copies", "—",
            nothing, [dat2asc, "-q", "-j", "1", "traces"], nothing, ["cp", *outputs, "over"]),
    ]
    if has_update:
        # The traces' .ASC files are newer than the traces after every row above.
        rows.append(Row("-u re-run, nothing to do, vs cp into a new folder", 0.05,
                        nothing, [dat2asc, "-q", "-u", "traces"], fresh(copies), cp_new))

    load_before = os.getloadavg()[0]
    for repeat in range(args.repeats):
        for row in rows:
            row.measure_pair(work, dat2asc_first=repeat % 2 == 0)
    load_after = os.getloadavg()[0]

    new_folder(out)
    peak_one = peak_memory([dat2asc, "-q", "-o", "out", str(sorted(traces.glob("*.DAT"))[0].relative_to(work))], work)
    peaks = {}
    for count, seed in ((args.files, 1), (args.large, 2)):
        if count != args.files:
            shutil.rmtree(traces, ignore_errors=True)
            shutil.rmtree(asc, ignore_errors=True)
            shutil.rmtree(over, ignore_errors=True)
            make_traces(traces, count, seed, header)
        for jobs in ("default", "1"):
            new_folder(out)
            extra = [] if jobs == "default" else ["-j", jobs]
            peaks[(count, jobs)] = peak_memory([dat2asc, "-q", *extra, "-o", "out", "traces"], work)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)

    print(f"{args.files} traces of {TRACE_LENGTH} bytes, byte samples; {output_bytes / 1e6:.0f} MB of .ASC; "
          f"{os.cpu_count()} cores; load {load_before:.1f} before, {load_after:.1f} after")
    print(f"median of {args.repeats} alternating pairs, each run after sync; ratio = dat2asc / cp")
    print()
    print(f"| {args.files:,} traces of {TRACE_LENGTH} bytes | dat2asc | cp | ratio (range) | target |")
    print("|---|---|---|---|---|")
    for row in rows:
        target = row.target if isinstance(row.target, str) else f"≤ {row.target}×"
        print(f"| {row.name} | {statistics.median(row.times):.3f} s | {statistics.median(row.base_times):.3f} s "
              f"| {statistics.median(row.ratios):.3f}× ({min(row.ratios):.3f} to {max(row.ratios):.3f}) | {target} |")
    if not has_update:
        print("(this dat2asc has no -u: no re-run row)")
    print()
    print("peak resident memory of dat2asc, into a new folder")
    print(f"  {1:>6} file:  {peak_one / 1024:6.1f} MiB")
    for count in (args.files, args.large):
        print(f"  {count:>6} files: default -j {peaks[(count, 'default')] / 1024:6.1f} MiB, "
              f"-j 1 {peaks[(count, '1')] / 1024:6.1f} MiB")


if __name__ == "__main__":
    main()
