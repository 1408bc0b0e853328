#!/usr/bin/env python3
"""dat2asc converting a batch of the largest traces (60000-byte files, byte
samples) against cp copying the resulting .ASC files into a new folder,
timed in the same run; and dat2asc's peak memory for two batch sizes."""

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


def trace_image(rng):
    """A 60000-byte trace: the header, then byte samples to the end."""
    prefix = "|CF,1;|CT,2;|CD,1,2.0E-07,0,8.0E-04,0,0,I;|CR,0,0,0,0,0.0,0.0,0.0,0.0,5.0,0.5,;|NL,1,VKT320;"
    samples = TRACE_LENGTH - len(prefix) - len("|CS,1,00000,")
    header = f"{prefix}|CS,1,{samples},".encode("ascii")
    image = header + rng.randbytes(samples)
    assert len(image) == TRACE_LENGTH
    return image


def make_traces(folder, count, seed):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    rng = random.Random(seed)
    for i in range(count):
        (folder / f"TR{i % 4 + 1}A{i:05d}.DAT").write_bytes(trace_image(rng))


def remove_outputs(folder):
    for path in folder.glob("*.ASC"):
        path.unlink()


def run(command, cwd):
    """Wall time in seconds and peak resident memory in KiB of one run.
    GNU time measures the memory: a child forked from this process would
    count this process's own pages as well."""
    os.sync()  # start each run with no dirty pages from the previous one
    with tempfile.NamedTemporaryFile("r") as report:
        start = time.perf_counter()
        completed = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command], cwd=cwd,
                                   stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        if completed.returncode != 0:
            raise SystemExit(f"benchmark: {command[0]} failed")
        return elapsed, int(report.read().split()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dat2asc", required=True, type=pathlib.Path)
    parser.add_argument("--work", required=True, type=pathlib.Path, help="scratch folder (emptied)")
    parser.add_argument("--files", type=int, default=1000, help="traces in the timed batch")
    parser.add_argument("--large", type=int, default=10000, help="traces in the large memory batch")
    parser.add_argument("--repeats", type=int, default=5, help="timed runs of each command; the median is kept")
    args = parser.parse_args()
    dat2asc = str(args.dat2asc.resolve())
    work = args.work.resolve()
    traces = work / "traces"
    copies = work / "copies"

    make_traces(traces, args.files, seed=1)
    run([dat2asc, "-q", "traces"], work)  # warm-up; leaves the .ASC files that cp copies
    outputs = sorted(str(p.relative_to(work)) for p in traces.glob("*.ASC"))
    assert len(outputs) == args.files
    output_bytes = sum(os.path.getsize(work / p) for p in outputs)

    first = sorted(traces.glob("*.DAT"))[0].relative_to(work)
    _, peak_one = run([dat2asc, "-q", str(first)], work)

    times = {"default": [], "two": [], "serial": [], "cp": []}
    peak = {}
    for _ in range(args.repeats):
        remove_outputs(traces)
        elapsed, rss = run([dat2asc, "-q", "traces"], work)
        times["default"].append(elapsed)
        peak["default"] = max(peak.get("default", 0), rss)
        remove_outputs(traces)
        elapsed, _ = run([dat2asc, "-q", "-j", "2", "traces"], work)
        times["two"].append(elapsed)
        remove_outputs(traces)
        elapsed, rss = run([dat2asc, "-q", "-j", "1", "traces"], work)
        times["serial"].append(elapsed)
        peak["serial"] = max(peak.get("serial", 0), rss)
        shutil.rmtree(copies, ignore_errors=True)
        copies.mkdir()
        elapsed, _ = run(["cp", *outputs, "copies"], work)
        times["cp"].append(elapsed)
    shutil.rmtree(copies, ignore_errors=True)
    median = {name: statistics.median(values) for name, values in times.items()}

    make_traces(traces, args.large, seed=2)
    _, peak_large = run([dat2asc, "-q", "traces"], work)
    remove_outputs(traces)
    _, peak_large_serial = run([dat2asc, "-q", "-j", "1", "traces"], work)
    shutil.rmtree(work, ignore_errors=True)

    print(f"{args.files} traces of {TRACE_LENGTH} bytes, byte samples; "
          f"{output_bytes / 1e6:.0f} MB of .ASC; {os.cpu_count()} cores; median of {args.repeats} runs")
    print(f"  cp of the .ASC files:      {median['cp']:.3f} s   1.00x")
    print(f"  dat2asc (default -j):      {median['default']:.3f} s   {median['default'] / median['cp']:.2f}x")
    print(f"  dat2asc -j 2:              {median['two']:.3f} s   {median['two'] / median['cp']:.2f}x")
    print(f"  dat2asc -j 1:              {median['serial']:.3f} s   {median['serial'] / median['cp']:.2f}x")
    print("peak resident memory of dat2asc")
    print(f"  {1:>6} file:  {peak_one / 1024:6.1f} MiB")
    print(f"  {args.files:>6} files: default -j {peak['default'] / 1024:6.1f} MiB, -j 1 {peak['serial'] / 1024:6.1f} MiB")
    print(f"  {args.large:>6} files: default -j {peak_large / 1024:6.1f} MiB, -j 1 {peak_large_serial / 1024:6.1f} MiB")


if __name__ == "__main__":
    main()
