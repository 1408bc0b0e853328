"""Trace.time, convert()'s other formats and Trace.plot(), against what
dat2asc --format writes and the .ASC dat2asc writes."""

import os
import pathlib
import stat
import subprocess
import sys

import numpy
import pytest

import corvane_trace
from test_corvane_trace import ALL_TRACES, place, run_dat2asc
from trace_files import BAD_HEADER, ENDS_EARLY, TRACES

FORMATS = ["csv", "mat"] if os.environ["MAT_FILES"] == "1" else ["csv"]
# The MAT-file's first 116 bytes are its descriptive text, with the time it
# was made; the rest is the same for the same trace.
MAT_TEXT = 116


def reference(path, fmt, folder):
    """The file dat2asc --format makes of the trace in that format."""
    completed = run_dat2asc("--format", fmt, "-o", folder, path)
    assert completed.returncode == 0, completed.stderr
    (written,) = folder.iterdir()
    return written.read_bytes()


def csv_columns(path):
    lines = pathlib.Path(path).read_bytes().decode("utf-8").split("\r\n")
    assert lines[-1] == ""
    rows = [line for line in lines[:-1] if not line.startswith("#")]
    return rows[0], [row.split(",") for row in rows[1:]]


@pytest.mark.parametrize("case", ALL_TRACES, ids=lambda c: c.id)
def test_time_is_the_csv_time_column(case, tmp_path):
    path = place(case, tmp_path / "in")
    trace = corvane_trace.read(path)
    column, rows = csv_columns(corvane_trace.convert(path, tmp_path / "out", "csv"))
    if trace.sample_rate <= 0:
        assert trace.time is None and column == "index,level"
        return
    assert column == "time_s,level"
    time = trace.time
    assert time.dtype == numpy.float64 and not time.flags.writeable and trace.time is time
    assert len(time) == trace.sample_count == len(rows)
    # The CSV prints each time to 9 significant digits.
    assert [float(f"{t:.9g}") for t in time] == [float(row[0]) for row in rows]
    if len(time) > 1:
        assert time[1] == float(str(numpy.float32(trace.sample_rate)))  # 2e-07, not the float's 2.00000002e-07


@pytest.mark.parametrize("fmt", FORMATS)
@pytest.mark.parametrize("case", ALL_TRACES, ids=lambda c: c.id)
def test_convert_writes_what_the_formats_library_writes(case, fmt, tmp_path):
    path = place(case, tmp_path / "in")
    measured = 1_234_567_890_123_456_789
    os.utime(path, ns=(measured, measured))
    expected = reference(path, fmt, tmp_path / "reference")

    into = tmp_path / "made" / "here"  # made when missing, as dat2asc -o does
    written = corvane_trace.convert(path, into, format=fmt)
    asc = pathlib.Path(corvane_trace.read(path).output_path)
    assert written == str(into / f"{asc.stem}.{fmt}")
    beside = corvane_trace.convert(path, format=fmt)
    assert beside == str(asc.with_suffix(f".{fmt}"))
    for output in (written, beside):
        made = pathlib.Path(output).read_bytes()
        if fmt == "mat":
            assert made[:MAT_TEXT].startswith(b"MATLAB 5.0 MAT-file") and made[MAT_TEXT:] == expected[MAT_TEXT:]
        else:
            assert made == expected
        assert os.stat(output).st_mtime_ns == measured
    assert sorted(p.name for p in into.iterdir()) == [pathlib.Path(written).name]


@pytest.mark.parametrize("fmt", FORMATS)
def test_convert_keeps_dat2ascs_output_rules(fmt, tmp_path):
    case = TRACES[0]
    path = place(case, tmp_path / "in")
    os.chmod(path, 0o640)
    old = path.with_suffix(f".{fmt}")
    old.write_bytes(b"old")
    os.chmod(old, 0o600)
    # The CSV's levels are the .ASC's.
    assert run_dat2asc(path).returncode == 0
    written = corvane_trace.convert(path, format=fmt)
    assert written == str(old) and old.read_bytes() != b"old"
    if fmt == "csv":
        levels = [int(row[1]) for row in csv_columns(written)[1]]
        assert levels == [int(line) for line in path.with_suffix(".ASC").read_bytes().split(b"\r\n")[12:-1]]

    # A new output: the trace's permission bits and owner-write, less the umask.
    fresh = tmp_path / "fresh"
    mask = os.umask(0o022)
    try:
        made = pathlib.Path(corvane_trace.convert(path, fresh, fmt))
    finally:
        os.umask(mask)
    assert stat.S_IMODE(made.stat().st_mode) == 0o640 & ~0o022 | 0o200

    # A failure leaves the old file as it was, no new one and no folder made.
    bad = tmp_path / "bad" / "TR1A.DAT"
    bad.parent.mkdir()
    bad.write_bytes(b"no header")
    (bad.with_suffix(f".{fmt}")).write_bytes(b"old")
    for output_dir in (None, tmp_path / "never"):
        with pytest.raises(corvane_trace.TraceError) as raised:
            corvane_trace.convert(bad, output_dir, fmt)
        assert (raised.value.text, raised.value.caption) == BAD_HEADER
    assert sorted(p.name for p in bad.parent.iterdir()) == ["TR1A.DAT", f"TR1A.{fmt}"]
    assert bad.with_suffix(f".{fmt}").read_bytes() == b"old" and not (tmp_path / "never").exists()

    short = place(next(c for c in TRACES if c.id == "fewer-bytes-than-announced"), tmp_path / "short")
    with pytest.raises(corvane_trace.TraceError) as raised:
        corvane_trace.convert(short, format=fmt, strict=True)
    assert (raised.value.text, raised.value.caption) == ENDS_EARLY
    assert sorted(p.name for p in short.parent.iterdir()) == [short.name]


@pytest.mark.parametrize("fmt", ["h5", "ASC", "", "txt"])
def test_convert_refuses_other_formats(fmt, tmp_path):
    path = place(TRACES[0], tmp_path)
    with pytest.raises(ValueError, match="format") as raised:
        corvane_trace.convert(path, format=fmt)
    assert not isinstance(raised.value, corvane_trace.TraceError)
    assert sorted(p.name for p in tmp_path.iterdir()) == [path.name]


@pytest.mark.parametrize("case_id", ["words", "external-clock", "header-only", "lower-case-extension"])
def test_plot_draws_time_and_levels(case_id, tmp_path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as pyplot

    case = next(c for c in TRACES if c.id == case_id)
    trace = corvane_trace.read(place(case, tmp_path))
    ax = trace.plot()
    (line,) = ax.get_lines()
    x, y = line.get_data()
    if trace.time is None:
        assert list(x) == list(range(trace.sample_count)) and ax.get_xlabel() == "sample index"
    else:
        assert numpy.array_equal(x, trace.time) and ax.get_xlabel() == "time (s)"
    assert numpy.array_equal(y, trace.samples) and ax.get_ylabel() == "level"
    assert ax.get_title() == f"{trace.model_name}, channel {trace.channel + 1}, {case.name}"

    figure, given = pyplot.subplots()
    assert trace.plot(ax=given) is given and len(given.get_lines()) == 1
    pyplot.close("all")


def test_plot_without_matplotlib_says_what_to_install(tmp_path):
    path = place(TRACES[0], tmp_path)
    script = """
import sys
sys.modules["matplotlib"] = None  # as if it were not installed
import corvane_trace
trace = corvane_trace.read(sys.argv[1])
try:
    trace.plot()
except ImportError as error:
    print(error)
else:
    print("no ImportError")
"""
    completed = subprocess.run([sys.executable, "-c", script, str(path)], capture_output=True, text=True,
                               timeout=60, check=True)
    assert "python3-matplotlib" in completed.stdout and "corvane-trace[plot]" in completed.stdout
