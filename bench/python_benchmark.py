#!/usr/bin/python3
"""corvane_trace.read() of a batch of the largest traces (60000-byte files,
byte samples) into numpy against numpy.loadtxt(skiprows=12) of their .ASC
files, timed in the same run as medians of alternating rounds; with
read_asc() of the same .ASC files; and convert() of the batch from one
thread and from several, which run at once as the GIL is released.

Run by bench/run-python-benchmark, which builds the module and dat2asc."""

import argparse
import concurrent.futures
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import time

import numpy

from benchmark import TRACE_LENGTH, make_traces


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dat2asc", required=True, type=pathlib.Path)
    parser.add_argument("--module", required=True, type=pathlib.Path, help="folder holding corvane_trace")
    parser.add_argument("--work", required=True, type=pathlib.Path, help="scratch folder (emptied)")
    parser.add_argument("--files", type=int, default=1000, help="traces in the batch")
    parser.add_argument("--repeats", type=int, default=3, help="rounds; the median of each is kept")
    parser.add_argument("--threads", type=int, default=4, help="threads of the threaded convert() row")
    args = parser.parse_args()
    sys.path.insert(0, str(args.module.resolve()))
    import corvane_trace

    traces = args.work.resolve() / "traces"
    make_traces(traces, args.files, seed=1)
    subprocess.run([str(args.dat2asc.resolve()), "-q", str(traces)], check=True)
    dats = sorted(traces.glob("*.DAT"))
    ascs = [p.with_suffix(".ASC") for p in dats]
    assert len(dats) == args.files and all(p.exists() for p in ascs)

    # The same numbers both ways, checked once before timing.
    for dat, asc in zip(dats[:20], ascs[:20]):
        assert numpy.array_equal(corvane_trace.read(dat).samples, numpy.loadtxt(asc, skiprows=12))

    def read_all():
        return [corvane_trace.read(p).samples for p in dats]

    converted = args.work.resolve() / "converted"

    def convert_all():
        for p in dats:
            corvane_trace.convert(p, output_dir=converted)

    def convert_threaded():
        with concurrent.futures.ThreadPoolExecutor(args.threads) as pool:
            list(pool.map(lambda p: corvane_trace.convert(p, output_dir=converted), dats))

    def read_asc_all():
        return [corvane_trace.read_asc(p)[1] for p in ascs]

    def loadtxt_all():
        return [numpy.loadtxt(p, skiprows=12) for p in ascs]

    loadtxt = "numpy.loadtxt(skiprows=12) of the .ASC"
    read = "corvane_trace.read() of the .DAT"
    serial = "corvane_trace.convert(), 1 thread"
    rows = {loadtxt: loadtxt_all, read: read_all, "corvane_trace.read_asc() of the .ASC": read_asc_all,
            serial: convert_all, f"corvane_trace.convert(), {args.threads} threads": convert_threaded}
    times = {name: [] for name in rows}
    for _ in range(args.repeats):
        for name, work in rows.items():
            # Each conversion makes new files, as a first conversion does
            # (replacing a file costs more on some file systems), and no
            # round pays for the dirty pages of the one before.
            shutil.rmtree(converted, ignore_errors=True)
            os.sync()
            times[name].append(timed(work))
    medians = {name: statistics.median(t) for name, t in times.items()}

    print(f"{args.files} traces of {TRACE_LENGTH} bytes, byte samples; {os.cpu_count()} cores; "
          f"median of {args.repeats} rounds")
    names = list(rows)
    for name in names[:3]:
        print(f"  {name + ':':40} {medians[name]:7.3f} s  {medians[loadtxt] / medians[name]:6.1f}x")
    for name in names[3:]:
        print(f"  {name + ':':40} {medians[name]:7.3f} s  {medians[serial] / medians[name]:6.1f}x")
    print(f"read() against loadtxt: {medians[loadtxt] / medians[read]:.0f}x faster (target: at least 50x)")


if __name__ == "__main__":
    main()
