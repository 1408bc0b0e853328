#!/usr/bin/python3
"""dat2asc --format csv, mat and h5 on a batch of the largest traces
(60000-byte files, byte samples) into a new folder, each timed against the
.ASC run of the same traces at the same -j (csv, mat) or against the Python a
user would write for the same HDF5 file (bench/h5_by_python.py), as medians
of alternating pairs in the same run, each after a sync, as benchmark.py
times its rows; and the peak memory of an h5 run for two batch sizes.

Run by bench/run-formats-benchmark, which builds dat2asc, make-trace and the
Python module."""

import os
import pathlib
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from benchmark import (TRACE_LENGTH, Row, benchmark_arguments, largest_header, make_traces,  # noqa: E402
                       new_folder, peak_memory, scratch_folder)


def main():
    parser = benchmark_arguments(__doc__, repeats=5)
    parser.add_argument("--module", required=True, type=pathlib.Path, help="folder holding corvane_trace")
    parser.add_argument("--large", type=int, default=10000, help="traces in the large memory batch")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    dat2asc = str(args.dat2asc.resolve())
    header = largest_header(str(args.make_trace.resolve()))
    work = scratch_folder(args)
    traces = work / "traces"
    out = work / "out"     # dat2asc's new folder, for the format under test
    base = work / "base"   # the baseline's new folder
    make_traces(traces, args.files, seed=1, header=header)

    def fresh(folder):
        return lambda: new_folder(folder)

    def run(folder, *options):
        return [dat2asc, "-q", *options, "-o", folder, "traces"]

    env_python = ["env", f"PYTHONPATH={args.module.resolve()}", "/usr/bin/python3",
                  str(pathlib.Path(__file__).resolve().parent / "h5_by_python.py")]
    rows = [
        Row("--format csv vs the .ASC run", 4.0, fresh(out), run("out", "--format", "csv"),
            fresh(base), run("base")),
        Row("--format mat vs the .ASC run", 1.0, fresh(out), run("out", "--format", "mat"),
            fresh(base), run("base")),
        Row("--format h5 (one file) vs h5py and corvane_trace.read", 0.5,
            fresh(out), run("out/run.h5", "--format", "h5"),
            fresh(base), [*env_python, "base/run.h5", "traces"]),
    ]

    # Both sides of the h5 row write the same groups, datasets and values.
    for row in rows[2:]:
        row.prepare(), row.base_prepare()
        subprocess.run(row.command, cwd=work, check=True)
        subprocess.run(row.base_command, cwd=work, check=True)
        check = ("import h5py, numpy, sys\n"
                 "a, b = h5py.File(sys.argv[1]), h5py.File(sys.argv[2])\n"
                 "assert sorted(a) == sorted(b) and len(a) == int(sys.argv[3])\n"
                 "for g in a:\n"
                 "    assert numpy.array_equal(a[g]['samples'][()], b[g]['samples'][()])\n"
                 "    assert sorted(a[g].attrs) == sorted(b[g].attrs)\n"
                 "    assert all(a[g].attrs[k] == b[g].attrs[k] for k in a[g].attrs), g\n")
        subprocess.run(["/usr/bin/python3", "-c", check, "out/run.h5", "base/run.h5", str(args.files)],
                       cwd=work, check=True)

    load_before = os.getloadavg()[0]
    for repeat in range(args.repeats):
        for row in rows:
            row.measure_pair(work, dat2asc_first=repeat % 2 == 0)
    load_after = os.getloadavg()[0]

    peaks = {}
    for count, seed in ((args.files, 1), (args.large, 2)):
        if count != args.files:
            make_traces(traces, count, seed, header)
        new_folder(out)
        peaks[count] = peak_memory(run("out/run.h5", "--format", "h5"), work)
        h5_bytes = os.path.getsize(out / "run.h5")
    # No target: the mat row once more on the large batch, where the start
    # of libmatio's and HDF5's libraries (the MAT run's alone) counts less.
    large_mat = Row(f"--format mat vs the .ASC run, {args.large:,} traces", None, fresh(out),
                    run("out", "--format", "mat"), fresh(base), run("base"))
    for repeat in range(args.repeats):
        large_mat.measure_pair(work, dat2asc_first=repeat % 2 == 0)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)

    print(f"{args.files} traces of {TRACE_LENGTH} bytes, byte samples, into a new folder at the default -j; "
          f"{os.cpu_count()} cores; load {load_before:.1f} before, {load_after:.1f} after")
    print(f"median of {args.repeats} alternating pairs, each run after sync; ratio = dat2asc / baseline")
    print()
    print(f"| {args.files:,} traces of {TRACE_LENGTH} bytes | dat2asc | baseline | ratio (range) | target | met |")
    print("|---|---|---|---|---|---|")
    for row in [*rows, large_mat]:
        ratio = statistics.median(row.ratios)
        verdict = "— | —" if row.target is None else f"≤ {row.target}× | {'yes' if ratio <= row.target else 'no'}"
        print(f"| {row.name} | {statistics.median(row.times):.3f} s | {statistics.median(row.base_times):.3f} s "
              f"| {ratio:.3f}× ({min(row.ratios):.3f} to {max(row.ratios):.3f}) | {verdict} |")
    print()
    ratio = peaks[args.large] / peaks[args.files]
    print("peak resident memory of dat2asc --format h5, default -j")
    print(f"  {args.files:>6} files: {peaks[args.files] / 1024:6.1f} MiB")
    print(f"  {args.large:>6} files: {peaks[args.large] / 1024:6.1f} MiB ({h5_bytes / 1e6:.0f} MB of HDF5); "
          f"{ratio:.2f}× (target ≤ 2×: {'met' if ratio <= 2 else 'not met'})")


if __name__ == "__main__":
    main()
