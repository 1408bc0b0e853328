#!/usr/bin/python3
"""dat2asc --catalog on a batch of the largest traces (60000-byte files, byte
samples, and word samples too): the page's size, its writing timed against
converting the same traces into a new folder at the same -j (medians of
alternating pairs in the same run, each after a sync, as benchmark.py times
its rows), and the time headless Chromium takes to show it (its load event,
from a file: URL)."""

import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from benchmark import (TRACE_LENGTH, Row, benchmark_arguments, largest_header, make_traces,  # noqa: E402
                       new_folder, scratch_folder)

MIB = 1024 * 1024


def word_header(make_trace):
    """The same header for as many word samples as fill a 60000-byte trace."""
    def header(samples):
        return subprocess.run([make_trace, "--words", "--samples", str(samples), "-"], check=True,
                              capture_output=True).stdout
    return header((TRACE_LENGTH - len(header(10000))) // 2)


def load_times(page, repeats):
    """Milliseconds from navigation to the end of the load event, each a fresh load."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.support.ui import WebDriverWait
    profile = tempfile.mkdtemp(prefix="catalog-bench-profile-")
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1500,1000",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    try:
        driver.set_page_load_timeout(120)
        times = []
        for _ in range(repeats):
            driver.get("about:blank")
            driver.get(page.as_uri())
            WebDriverWait(driver, 120).until(lambda d: d.execute_script(
                "const n = performance.getEntriesByType('navigation')[0]; return n && n.loadEventEnd > 0"))
            times.append(driver.execute_script("return performance.getEntriesByType('navigation')[0].loadEventEnd"))
        return times
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    parser = benchmark_arguments(__doc__)
    parser.add_argument("--no-browser", action="store_true", help="leave out Chromium's load time")
    args = parser.parse_args()
    dat2asc = str(args.dat2asc.resolve())
    make_trace = str(args.make_trace.resolve())
    work = scratch_folder(args)
    out = work / "out"
    batches = {"byte": work / "bytes", "word": work / "words"}
    make_traces(batches["byte"], args.files, seed=1, header=largest_header(make_trace))
    make_traces(batches["word"], args.files, seed=2, header=word_header(make_trace))

    # Each batch's page in a new folder, as the conversion's outputs are.
    pages = {samples: work / f"{samples}-page" for samples in batches}

    def nothing():
        pass

    def fresh():
        new_folder(out)

    def fresh_page(samples):
        return lambda: new_folder(pages[samples])

    rows = []
    for samples, folder in batches.items():
        for jobs in ([], ["-j", "1"]):
            page = ["--catalog", str(pages[samples] / "catalog.html")]
            rows.append(Row(f"{samples} samples, {'-j 1' if jobs else 'default -j'}: page vs .ASC into a new folder",
                            0.5, fresh_page(samples), [dat2asc, "-q", *jobs, *page, folder.name],
                            fresh, [dat2asc, "-q", *jobs, "-o", "out", folder.name]))
    # A page made again over the one before: replacing it costs what
    # replacing any file does here (its blocks freed).
    for samples, folder in batches.items():
        rows.append(Row(f"{samples} samples, default -j: page over the previous page vs .ASC into a new folder",
                        None, nothing, [dat2asc, "-q", "--catalog", str(work / f"{samples}.html"), folder.name],
                        fresh, [dat2asc, "-q", "-o", "out", folder.name]))
    load_before = os.getloadavg()[0]
    for repeat in range(args.repeats):
        for row in rows:
            row.measure_pair(work, dat2asc_first=repeat % 2 == 0)
    load_after = os.getloadavg()[0]
    sizes = {samples: (pages[samples] / "catalog.html").stat().st_size for samples in batches}
    loads = {} if args.no_browser else {samples: load_times(pages[samples] / "catalog.html", args.repeats)
                                        for samples in batches}
    shutil.rmtree(work, ignore_errors=True)

    print(f"{args.files} traces of {TRACE_LENGTH} bytes; {os.cpu_count()} cores; "
          f"load {load_before:.1f} before, {load_after:.1f} after")
    print(f"median of {args.repeats} alternating pairs, each run after sync; ratio = --catalog / conversion")
    print()
    print(f"| {args.files:,} traces of {TRACE_LENGTH} bytes | --catalog | conversion (-o new folder) "
          "| ratio (range) | target |")
    print("|---|---|---|---|---|")
    for row in rows:
        print(f"| {row.name} | {statistics.median(row.times):.3f} s | {statistics.median(row.base_times):.3f} s "
              f"| {statistics.median(row.ratios):.3f}× ({min(row.ratios):.3f} to {max(row.ratios):.3f}) "
              f"| {f'≤ {row.target}×' if row.target else '—'} |")
    print()
    print("| page | size | target | Chromium load event (median, range) | target |")
    print("|---|---|---|---|---|")
    for samples in batches:
        load = loads.get(samples)
        shown = (f"{statistics.median(load) / 1000:.2f} s ({min(load) / 1000:.2f} to {max(load) / 1000:.2f})"
                 if load else "not measured")
        print(f"| {samples} samples | {sizes[samples] / MIB:.2f} MiB | ≤ 5 MiB | {shown} | ≤ 2 s |")


if __name__ == "__main__":
    main()
