"""Writes the examples and traces with non-finite values and no samples in
the formats beside the .ASC (dat2asc --format), reads them back with other
programs and checks every value against the trace's .ASC and, given the
module's path, exactly against the Python module corvane_trace.

  read_back_test.py csv|h5|octave DAT2ASC MAKE_TRACE EXAMPLES
                    [--module-path DIR] [--octave OCTAVE_CLI]
"""

import argparse
import math
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

NAMES = ["channel", "trace_letter", "sample_rate", "timebase", "trigger_delay", "volts_per_div",
         "full_screen_volts", "offset_volts", "offset_divs", "offset_levels", "wave_length", "model",
         "model_name", "word_samples", "data_offset", "sample_width", "sample_count"]
REALS = {"sample_rate", "timebase", "trigger_delay", "volts_per_div", "full_screen_volts",
         "offset_volts", "offset_divs"}
# The .ASC header line of each value it holds.
ASC_LINES = {"model_name": "Title", "wave_length": "WaveLength", "channel": "Channel Number",
             "sample_rate": "Sample Rate", "timebase": "Timebase", "trigger_delay": "Trigger Delay",
             "volts_per_div": "Volts per division", "full_screen_volts": "Volts Full Screen",
             "offset_volts": "Trace Offset in Volts", "offset_divs": "Trace Offset in Divs",
             "offset_levels": "Trace Offset in Levels"}
# make-trace arguments of the made traces: offsets in divisions of INF,
# -INF and NAN (no half-screen volts), word samples, no samples at all.
MADE = {
    "odd/TR1A.DAT": (["--half-screen", "0.0", "--offset", "0.5"], ["0", "128", "255"]),
    "odd/TR2A.DAT": (["--half-screen", "0.0", "--offset", "-0.5", "--words"], ["1", "2", "255", "255"]),
    "odd/TR3A.DAT": (["--half-screen", "0.0", "--offset", "0.0", "--clock", "E"], ["7", "8"]),
    "odd/TR4A.DAT": (["--samples", "0"], []),
}


class Trace:
    def __init__(self, name, dat):
        self.name = name  # the group name in the archive
        self.dat = dat
        self.asc = dat.with_suffix(".ASC")
        lines = self.asc.read_bytes().split(b"\r\n")
        assert lines[-1] == b"" and lines[11] == b"Data", self.asc
        self.header = dict(line.decode("latin-1").split("\t")[:2] for line in lines[:11])
        self.samples = [int(line) for line in lines[12:-1]]
        self.words = b"|CP,1,3,16;" in dat.read_bytes()[:512]  # the tests' mark of word samples
        self.exact = None  # the module's values, when it is given


def make_traces(folder, args):
    traces = []
    for dat in sorted(pathlib.Path(args.examples).glob("*.DAT")):
        shutil.copy(dat, folder / dat.name)
        shutil.copy(dat.with_suffix(".ASC"), folder / dat.with_suffix(".ASC").name)
        traces.append(Trace(dat.name, folder / dat.name))
    (folder / "odd").mkdir()
    for name, (options, samples) in MADE.items():
        subprocess.run([args.make_trace, *options, str(folder / name), *samples], check=True)
        subprocess.run([args.dat2asc, "-q", str(folder / name)], check=True)
        traces.append(Trace(name, folder / name))
    if args.module_path:
        sys.path.insert(0, args.module_path)
        import corvane_trace
        for trace in traces:
            read = corvane_trace.read(trace.dat)
            trace.exact = {name: getattr(read, name) for name in NAMES}
            trace.exact["word_samples"] = int(read.word_samples)
    return traces


def same_real(value, text, exactly=False):
    """Whether value is text's number: the .ASC's rounded to five digits."""
    want = float(text)  # INF, -INF, NAN included
    if math.isnan(want) or math.isnan(value):
        return math.isnan(want) and math.isnan(value)
    if exactly or math.isinf(want):
        return value == want
    return abs(value - want) <= 5.0001e-5 * abs(value)


def check_values(where, trace, values, shortest=False):
    """values: name -> value, as a reader gives them, in the reader's order;
    reals the module's values or, when shortest, their shortest decimals."""
    assert list(values) == NAMES, f"{where}: names {list(values)}"
    for name, asc_line in ASC_LINES.items():
        value, text = values[name], trace.header[asc_line]
        if name == "channel":
            letter = chr(int(values["trace_letter"]) + ord("A"))
            assert chr(int(value) + ord("1")) + letter == text, f"{where}: {name} {value!r}, .ASC {text!r}"
        elif name in REALS:
            assert same_real(float(value), text), f"{where}: {name} {value!r}, .ASC {text!r}"
        elif name == "model_name":
            assert value == text, f"{where}: {name} {value!r}, .ASC {text!r}"
        else:
            assert int(value) == int(text), f"{where}: {name} {value!r}, .ASC {text!r}"
    assert values["sample_count"] == len(trace.samples), f"{where}: sample_count {values['sample_count']}"
    if trace.exact is not None:
        for name in NAMES:
            want, got = trace.exact[name], values[name]
            if name in REALS and shortest and math.isfinite(want):
                single = np.float32(want)  # a double that is no single prints as itself
                want = float(str(single)) if float(single) == want else float(repr(want))
            ok = same_real(float(got), repr(want), exactly=True) if name in REALS else got == want
            assert ok, f"{where}: {name} {got!r}, the module's {want!r}"


def interval(values):
    rate = float(values["sample_rate"])
    return rate if rate > 0 and math.isfinite(rate) else None


def check_time(where, values, first_column, times):
    """The time column: i x dt printed with nine digits; the index when
    there is no sample interval."""
    n = values["sample_count"]
    dt = interval(values)
    if dt is None:
        assert first_column == "index" and list(times) == list(range(n)), f"{where}: {first_column} {times[:3]}"
        return
    # dt is the interval's shortest single-precision decimal read as a double.
    dt = float(str(np.float32(dt)))
    want = [float(f"{t:.9g}") for t in np.arange(n) * dt]
    wrong = [(i, t, w) for i, (t, w) in enumerate(zip(times, want)) if t != w]
    assert first_column == "time_s" and len(times) == n and not wrong, f"{where}: {first_column} {wrong[:3]}"


def write(args, format, folder, *options):
    """dat2asc --format of every trace below folder (-r)."""
    subprocess.run([args.dat2asc, "-q", "-r", "--format", format, *options, str(folder)], check=True)


def csv_comments(path):
    values = {}
    for line in path.read_bytes().decode("utf-8").split("\r\n"):
        if line.startswith("# "):
            name, value = line[2:].split(": ", 1)
            values[name] = value if name == "model_name" else (float(value) if name in REALS else int(value))
    return values


def test_csv(traces, folder, args):
    import pandas as pd
    write(args, "csv", folder)
    for trace in traces:
        out = trace.dat.with_suffix(".csv")
        assert b"\n" not in out.read_bytes().replace(b"\r\n", b""), f"{out}: a line not ended by CR LF"
        values = csv_comments(out)
        check_values(f"{out.name} comments", trace, values, shortest=True)
        frame = pd.read_csv(out, comment="#")
        assert list(frame.columns)[1] == "level", f"{out.name}: columns {list(frame.columns)}"
        assert list(frame["level"]) == trace.samples, f"{out.name}: levels"
        check_time(out.name, values, frame.columns[0], frame.iloc[:, 0].to_numpy())


def test_h5(traces, folder, args):
    import h5py
    out = folder / "run.h5"
    write(args, "h5", folder, "-o", str(out))
    with h5py.File(out, "r") as archive:
        assert sorted(archive) == sorted({t.name.split("/")[0] for t in traces}), f"groups {list(archive)}"
        for trace in traces:
            group = archive[trace.name]
            samples = group["samples"]
            assert samples.dtype == (np.uint16 if trace.words else np.uint8), f"{trace.name}: {samples.dtype}"
            assert samples.shape == (len(trace.samples),) and list(samples[()]) == trace.samples, trace.name
            assert samples.compression is None and samples.chunks is None, f"{trace.name}: not contiguous"
            attrs = dict(group.attrs)
            for name, value in attrs.items():
                kind = str if name == "model_name" else (np.float64 if name in REALS else np.int64)
                assert isinstance(value, kind), f"{trace.name}: {name} is {type(value)}"
            check_values(f"{trace.name} attributes", trace, {name: group.attrs[name] for name in group.attrs})
    # h5dump sees the same: nested groups, contiguous datasets, no filter.
    dump = subprocess.run(["h5dump", "-p", "-H", str(out)], check=True, capture_output=True, text=True).stdout
    assert 'GROUP "odd" {' in dump and 'GROUP "TR1A.DAT" {' in dump, dump[:400]
    assert dump.count('DATASET "samples"') == len(traces), dump.count('DATASET "samples"')
    assert dump.count("CONTIGUOUS") == len(traces), dump
    assert len(re.findall(r"FILTERS \{\s*NONE\s*\}", dump)) == len(traces), dump
    value = subprocess.run(["h5dump", "-a", "/TR2A.DAT/model_name", str(out)], check=True,
                           capture_output=True, text=True).stdout
    assert "H5T_CSET_UTF8" in value and '"Corvane 455"' in value, value


OCTAVE = r"""
function show(file)
  if endsWith(file, '.csv')
    % After the comments and the column line. Not textscan: Octave 7's
    % reads some decimals one unit in the last place off (1.6e-06).
    rows = dlmread(file, ',', 18, 0);
    printf('csv %d %d\n', size(rows, 1), size(rows, 2));
    if ~isempty(rows)
      printf('%.17g %.17g\n', rows');
    end
  else
    s = load(file);
    printf('samples %s %d %d\n', class(s.samples), size(s.samples, 1), size(s.samples, 2));
    if ~isempty(s.samples)
      printf('%d\n', s.samples);
    end
    names = fieldnames(s.header);
    printf('header %d\n', numel(names));
    for i = 1:numel(names)
      v = s.header.(names{i});
      if ischar(v)
        printf('%s char %s\n', names{i}, v);
      else
        printf('%s %s %.17g\n', names{i}, class(v), v);
      end
    end
  end
end
"""


def run_octave(args, folder, files):
    script = folder / "show_all.m"
    script.write_text(OCTAVE.replace("function show", "1;\nfunction show") +
                      "".join(f"show('{f}');\n" for f in files))
    result = subprocess.run([args.octave, "--no-gui", "--quiet", "--norc", str(script)], check=True,
                            capture_output=True, text=True, cwd=folder)
    return result.stdout.splitlines()


def octave_number(text):
    return {"Inf": math.inf, "-Inf": -math.inf, "NaN": math.nan}.get(text) or float(text)


def test_octave(traces, folder, args):
    files = []
    for format in ("csv", "mat"):
        write(args, format, folder)
    for trace in traces:
        files += [str(pathlib.Path(trace.name).with_suffix(suffix)) for suffix in (".csv", ".mat")]
    lines = iter(run_octave(args, folder, files))
    for trace in traces:
        n = len(trace.samples)
        values = csv_comments(trace.dat.with_suffix(".csv"))
        where = trace.name + ".csv in Octave"
        shape = next(lines)
        assert shape == f"csv {n} 2" or (n == 0 and shape.startswith("csv 0 ")), f"{where}: {shape}"
        rows = [next(lines).split() for _ in range(n)]
        assert [int(float(level)) for _, level in rows] == trace.samples, where
        times = [float(time) for time, _ in rows]
        check_time(where, values, "time_s" if interval(values) else "index", times)

        where = trace.name + ".mat in Octave"
        kind = "uint16" if trace.words else "uint8"
        shape = next(lines)
        assert shape == f"samples {kind} {n} 1", f"{where}: {shape}"
        assert [int(next(lines)) for _ in range(n)] == trace.samples, where
        assert next(lines) == f"header {len(NAMES)}", where
        header = {}
        for _ in NAMES:
            name, kind, *value = next(lines).split(" ", 2)
            assert kind == ("char" if name == "model_name" else "double"), f"{where}: {name} is {kind}"
            text = value[0] if value else ""
            header[name] = text if kind == "char" else octave_number(text)
        for name in NAMES:
            if name not in REALS and name != "model_name":
                header[name] = int(header[name])
        check_values(where, trace, header)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("part", choices=["csv", "h5", "octave"])
    for name in ("dat2asc", "make_trace", "examples"):
        parser.add_argument(name)
    parser.add_argument("--module-path")
    parser.add_argument("--octave")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="formats-test-") as tmp:
        folder = pathlib.Path(tmp)
        traces = make_traces(folder, args)
        {"csv": test_csv, "h5": test_h5, "octave": test_octave}[args.part](traces, folder, args)
    print(f"{args.part}: every value of {len(traces)} traces as the .ASC holds it")


if __name__ == "__main__":
    main()
