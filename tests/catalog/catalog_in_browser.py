"""The catalog page in a real browser (scripts/stages/35-catalog).

Makes an archive of traces with make-trace, writes its page with
dat2asc --catalog, checks that the page parses as HTML5 without one error, then
loads it from a file: URL in headless Chromium (Debian's chromium and
chromium-driver, through selenium) and checks, through the page itself: the
row count and the failure listed, the links, that the page's own decoder
gives back the exact envelope of every trace (byte and word samples), sorting
by a heading (numbers as numbers), the filter, the larger view on a click of a thumbnail (the
glitch of a flat trace drawn, the grid lines), that no script reported an
error and that the page made no request other than itself. Screenshots of
the page and of the larger view are kept in ARTEFACTS.

    catalog_in_browser.py BUILD ARTEFACTS
"""
import json
import math
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

import html5lib
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

WAIT = 60  # seconds, for anything the browser does on a loaded machine


def fail(message):
    sys.exit("35-catalog: " + message)


def make_trace(make, path, samples, *options):
    subprocess.run([make, *options, os.fsdecode(path), *map(str, samples)], check=True)


def make_archive(build, root):
    """The traces: (path as given, model_name, sample count) of each that reads; the levels of each
    and the highest its sample width has; the one that does not; a folder beside the page's."""
    make = str(build / "tests/make-trace")
    archive = root / "archive"
    (archive / "2021").mkdir(parents=True)
    outside = pathlib.Path(tempfile.mkdtemp(prefix="catalog-outside-", dir=root.parent))
    sine = [round(127.5 + 120 * math.sin(i / 40)) for i in range(2000)]
    glitch = [100] * 1500
    glitch[1234] = 250  # one sample: lost by a plain decimation
    # Word samples, more than one a column: a ramp with the lowest and the
    # highest level, each in one sample.
    ramp = [20000 + 7 * i for i in range(2001)]
    ramp[7], ramp[1234] = 0, 65535
    traces = [
        (archive / "TR1A.DAT", "VKT320", sine, ()),
        (archive / "TR2A.DAT", "VKT340", glitch, ("--model", "VKT340")),
        (archive / "2021/TR3B.DAT", "VKT410",
         [b for i in range(999) for b in divmod(i * 60, 256)], ("--model", "VKT410", "--words")),
        (archive / "TR4A.DAT", "VKT320", sine[:25], ("--clock", "E")),
        (archive / "TR1C.DAT", "VKT340", sine[:1000], ("--model", "VKT340", "--samples", "1200")),
        # 312 columns of 16 bits: its envelope fills its last group of 13 bits.
        (archive / os.fsdecode(b'TR5A <&>\xc3\xa9 "x"\xff.DAT'), "VKT320", sine[:312], ()),
        (outside / "TR2C.DAT", "VKT8000", sine[:700], ("--model", "VKT8000")),
        (archive / "TR6B.DAT", "VKT410", [b for v in ramp for b in divmod(v, 256)], ("--model", "VKT410", "--words")),
    ]
    for path, _, samples, options in traces:
        make_trace(make, path, samples, *options)
    (archive / "BAD1.DAT").write_bytes(b"not a trace")
    (archive / "TR1A.ASC").write_bytes(b"an .ASC beside its trace")
    levels = [([samples[i] * 256 + samples[i + 1] for i in range(0, len(samples), 2)], 65535) if "--words" in options
              else (samples, 255) for _, _, samples, options in traces]
    return ([(path, model, len(values)) for (path, model, _, _), (values, _) in zip(traces, levels)], levels,
            archive / "BAD1.DAT", outside)


def browser(root):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1500,1000", "--user-data-dir=" + str(root / "profile")):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    service = Service(executable_path=shutil.which("chromedriver") or "/usr/bin/chromedriver",
                      log_path=str(root / "chromedriver.log"))
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_page_load_timeout(WAIT)
    driver.set_script_timeout(WAIT)
    return driver


def column_values(driver, heading):
    return driver.execute_script("""
        const heads = Array.from(document.querySelectorAll('#traces thead th'));
        const i = heads.findIndex(h => h.textContent === arguments[0]);
        return Array.from(document.querySelectorAll('#traces tbody tr'),
                          r => r.cells[i].firstChild?.textContent ?? '');""", heading)


def click_heading(driver, heading):
    driver.find_element(By.XPATH, f"//table[@id='traces']/thead//th[text()='{heading}']").click()


def check_sorting(driver, traces):
    counts = sorted(count for _, _, count in traces)
    click_heading(driver, "sample_count")
    WebDriverWait(driver, WAIT).until(
        lambda d: [int(v) for v in column_values(d, "sample_count")] == counts,
        f"rows not in the order of sample_count {counts}: {column_values(driver, 'sample_count')}")
    click_heading(driver, "sample_count")
    WebDriverWait(driver, WAIT).until(
        lambda d: [int(v) for v in column_values(d, "sample_count")] == counts[::-1],
        "a second click did not sort downwards")
    click_heading(driver, "model_name")
    names = sorted(model for _, model, _ in traces)
    WebDriverWait(driver, WAIT).until(lambda d: column_values(d, "model_name") == names,
                                      f"rows not in the order of model_name: {column_values(driver, 'model_name')}")


def visible_paths(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#traces tbody tr'))"
        ".filter(r => !r.hidden && r.offsetParent !== null).map(r => r.cells[0].querySelector('a').textContent)")


def shown(path):
    """A path as the page shows it: U+FFFD for each byte that is not UTF-8."""
    return os.fsencode(path).decode("utf-8", "replace")


def check_filter(driver, traces):
    box = driver.find_element(By.ID, "filter")
    for query, expected in (("vkt340", [p for p, m, _ in traces if m == "VKT340"]),
                            ("2021/", [traces[2][0]]),
                            ("", [p for p, _, _ in traces])):
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(Keys.BACKSPACE)
        box.send_keys(query)
        WebDriverWait(driver, WAIT).until(
            lambda d: sorted(visible_paths(d)) == sorted(map(shown, expected)),
            f"the filter '{query}' shows {visible_paths(driver)}")


def open_view(driver, path):
    """Clicks the thumbnail of the trace at path; what the larger view then shows."""
    row = next(r for r in driver.find_elements(By.CSS_SELECTOR, "#traces tbody tr")
               if r.find_element(By.TAG_NAME, "a").get_attribute("textContent") == shown(path))
    row.find_element(By.CSS_SELECTOR, "svg.thumb").click()
    WebDriverWait(driver, WAIT).until(lambda d: d.execute_script("return document.getElementById('view').open"),
                                      f"a click on the thumbnail of {path} did not open the larger view")
    return driver.execute_script("""
        const plot = document.getElementById('view-plot');
        const ys = plot.querySelector('polygon').getAttribute('points').split(' ').map(p => Number(p.split(',')[1]));
        const lines = Array.from(plot.querySelectorAll('line'));
        const labels = kind => lines.filter(kind).map(l => l.nextSibling.textContent);
        const grid = l => !l.classList.contains('axis');
        return {title: document.getElementById('view-title').textContent,
                top: Math.min(...ys), bottom: Math.max(...ys),
                times: labels(l => grid(l) && l.getAttribute('x1') === l.getAttribute('x2')),
                levels: labels(l => grid(l) && l.getAttribute('y1') === l.getAttribute('y2')),
                ticks: labels(l => !grid(l) && l.getAttribute('x2') - l.getAttribute('x1') === 5),
                header: document.querySelectorAll('#view-header tr').length,
                x: Array.from(plot.querySelectorAll('text')).at(-2).textContent};""")


def close_view(driver):
    driver.find_element(By.ID, "view-close").click()
    WebDriverWait(driver, WAIT).until(lambda d: not d.execute_script("return document.getElementById('view').open"),
                                      "Close did not close the larger view")


def check_envelopes(driver, traces, levels):
    """The envelope the page's script reads from each row: the lowest and highest level of each
    of at most 1,000 columns, column c of n samples in C holding samples c*n//C to (c+1)*n//C."""
    decoded = driver.execute_script("""
        return Array.from(document.querySelectorAll('#traces tbody tr'), r => {
          const e = envelope(r);
          return [r.cells[0].querySelector('a').textContent, e.low, e.high, e.count, e.levels];
        });""")
    decoded = {path: rest for path, *rest in decoded}
    for (path, _, count), (values, top) in zip(traces, levels):
        columns = min(count, 1000)
        parts = [values[c * count // columns:(c + 1) * count // columns] for c in range(columns)]
        expected = [[min(p) for p in parts], [max(p) for p in parts], count, top]
        got = decoded.get(shown(path), [[], [], None, None])
        if got != expected:
            pairs, wanted = list(zip(got[0], got[1])), list(zip(expected[0], expected[1]))
            at = next((c for c, (a, b) in enumerate(zip(pairs, wanted)) if a != b), min(len(pairs), len(wanted)))
            fail(f"the page's envelope of {path} is not that of its samples: {len(pairs)} columns, not "
                 f"{len(wanted)}, from column {at} {pairs[at:at + 2]}, not {wanted[at:at + 2]}; "
                 f"count {got[2]}, levels to {got[3]}, not {count} and {top}")


def check_views(driver, traces, artefacts):
    # The glitch: 1500 byte samples of 100, one of 250, 2e-07 s apart. The
    # timebase is 3e-05 s (1500 samples / 10): the last sample at 2.998e-04 s
    # is short of the tenth division, so grid lines at 0 to 9 divisions.
    view = open_view(driver, traces[1][0])
    # The plot spans levels 0 to 255 over 375 pixels from y = 10.
    level = lambda y: (10 + 375 - y) / 375 * 255
    if view["title"] != shown(traces[1][0]):
        fail(f"the larger view shows {view['title']}, not {traces[1][0]}")
    if abs(level(view["top"]) - 250) > 0.5 or abs(level(view["bottom"]) - 100) > 0.5:
        fail(f"the glitch to 250 over 100 is drawn from {level(view['bottom'])} to {level(view['top'])}")
    if view["levels"] != [str(v) for v in range(0, 256, 30)] or view["ticks"]:
        fail(f"level grid lines at {view['levels']} (ticks {view['ticks']}), not every 30 levels from 0")
    times = ["0"] + [f"0.000{3 * k:02d}" for k in range(1, 10)]
    if view["x"] != "time (s)" or view["times"] != times:
        fail(f"time grid lines at {view['times']} on '{view['x']}', not 10 on time (s)")
    if view["header"] != 18:  # path, 16 header values (trace_fields.h's less sample_count), sample_count
        fail(f"the larger view lists {view['header']} header lines, not 18")
    driver.save_screenshot(str(artefacts / "catalog-view.png"))
    close_view(driver)
    # Word samples: plain level ticks, no grid of 30 levels.
    view = open_view(driver, traces[2][0])
    if view["levels"] or view["ticks"] != [str(v) for v in range(0, 65536, 10000)]:
        fail(f"word samples have level grid lines {view['levels']} and ticks {view['ticks']}")
    close_view(driver)
    # An external clock (sample_rate -1): the sample index of its 25 samples.
    view = open_view(driver, traces[3][0])
    if view["x"] != "sample index" or view["times"] != ["0", "5", "10", "15", "20"]:
        fail(f"an external clock's view has '{view['x']}' with {view['times']}")
    close_view(driver)


def main():
    build, artefacts = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    artefacts.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="catalog-") as scratch:
        root = pathlib.Path(scratch) / "work"
        root.mkdir()
        traces, levels, bad, outside = make_archive(build, root)
        try:
            page = root / "catalog.html"
            given = [os.fsdecode(p) for p, _, _ in traces] + [str(bad)]
            # Exit status 1: the trace that does not read.
            run = subprocess.run([str(build / "cli/dat2asc"), "--catalog", str(page), *given])
            if run.returncode != 1:
                fail(f"dat2asc --catalog ended with {run.returncode}, not 1")
            html5lib.HTMLParser(strict=True).parse(page.read_bytes())  # raises at the first parse error
            run_browser(root, page, traces, levels, bad, outside, artefacts)
        finally:
            shutil.rmtree(outside, ignore_errors=True)


def run_browser(root, page, traces, levels, bad, outside, artefacts):
    driver = browser(root)
    try:
        url = page.as_uri()
        driver.get(url)
        WebDriverWait(driver, WAIT).until(lambda d: d.execute_script("return document.readyState") == "complete")
        rows = driver.execute_script("return document.querySelectorAll('#traces tbody tr').length")
        if rows != len(traces):
            fail(f"{rows} rows, not {len(traces)}")
        failures = driver.execute_script(
            "return Array.from(document.querySelectorAll('#failures li'), li => li.textContent)")
        if len(failures) != 1 or not failures[0].startswith(f"{bad}: dat2asc: {bad}: File Header Error: "):
            fail(f"the failures listed: {failures}")
        # The count, then the failures, shown above the filter and the table,
        # wherever they lie in the file.
        tops = driver.execute_script(
            "return ['h1', '#failures', '#filter', '#traces'].map(s => document.querySelector(s)"
            ".getBoundingClientRect().top)")
        if tops != sorted(tops):
            fail(f"the count, failures, filter and table are shown at heights {tops}, not in that order")
        thumbnails = driver.execute_script("return document.querySelectorAll('svg.thumb polygon').length")
        if thumbnails != len(traces):
            fail(f"{thumbnails} thumbnails drawn, not {len(traces)}")
        # Each .DAT link leads to its file (relative below the page, file: beyond);
        # the one .ASC there has its link.
        links = driver.execute_script(
            "return Array.from(document.querySelectorAll('#traces tbody tr td:first-child a:first-child'),"
            " a => [a.getAttribute('href'), a.href])")
        resolved = {urllib.parse.unquote_to_bytes(urllib.parse.urlsplit(href).path) for _, href in links}
        if resolved != {os.fsencode(p) for p, _, _ in traces}:
            fail(f"the links lead to {sorted(resolved)}")
        if sum(not raw.startswith("file:") for raw, _ in links) != len(traces) - 1:
            fail(f"not every link below the page is relative: {[raw for raw, _ in links]}")
        ascii = driver.execute_script(
            "return Array.from(document.querySelectorAll('#traces tbody a:nth-of-type(2)'), a => a.href)")
        if ascii != [(page.parent / "archive/TR1A.ASC").as_uri()]:
            fail(f"the .ASC links: {ascii}")
        driver.save_screenshot(str(artefacts / "catalog.png"))
        check_envelopes(driver, traces, levels)
        check_sorting(driver, traces)
        check_filter(driver, traces)
        check_views(driver, traces, artefacts)
        requests = driver.execute_script(
            "return performance.getEntries().filter(e => e.entryType === 'resource' || "
            "e.entryType === 'navigation').map(e => e.name)")
        if requests != [url]:
            fail(f"the page made requests other than itself: {requests}")
        # Resource timing leaves out file: requests that fail; the browser's
        # network log has every request (before the page's own: its start page's).
        sent = [json.loads(entry["message"])["message"] for entry in driver.get_log("performance")]
        sent = [m["params"]["request"]["url"] for m in sent if m["method"] == "Network.requestWillBeSent"]
        sent = sent[sent.index(url):] if url in sent else sent
        if sent != [url]:
            fail(f"the browser sent requests other than the page's: {sent}")
        errors = [entry for entry in driver.get_log("browser") if entry["level"] in ("SEVERE", "WARNING")]
        if errors:
            fail(f"the browser reported: {errors}")
    finally:
        driver.quit()
    print(f"35-catalog: {len(traces)} rows, envelopes, sorting, filter, larger view, no request: ok "
          f"(screenshots in {artefacts})")


if __name__ == "__main__":
    main()
