"""corvane_trace against dat2asc: the same numbers, bytes and failures."""

import ast
import concurrent.futures
import ctypes
import errno
import json
import math
import os
import pathlib
import select
import shutil
import struct
import subprocess
import tempfile
import threading

import numpy
import pytest

import corvane_trace
from expected_messages import MESSAGES
from trace_files import ENDING_EARLY, ENDS_EARLY, FAILURES, FOLDER, MISSING, TRACES, Case, Failure

DAT2ASC = os.environ["DAT2ASC"]
EXAMPLES = pathlib.Path(os.environ["EXAMPLES_DIR"])

EXAMPLE_TRACES = [Case(f"example-{p.stem}", p.name, p.read_bytes()) for p in sorted(EXAMPLES.glob("*.DAT"))]
ALL_TRACES = TRACES + EXAMPLE_TRACES
HEADER_LINES = 12


def place(case, folder):
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / case.name
    path.write_bytes(case.image)
    return path


def run_dat2asc(*args):
    return subprocess.run([DAT2ASC, "-q", *map(str, args)], capture_output=True, timeout=60)


def dat2asc_output(path, folder):
    """The .ASC that dat2asc writes for the trace, into folder."""
    completed = run_dat2asc("-o", folder, path)
    assert completed.returncode == 0, completed.stderr
    (written,) = folder.iterdir()
    return written.read_bytes()


def split_asc(asc):
    lines = asc.split(b"\r\n")
    assert lines[-1] == b""
    return b"".join(line + b"\r\n" for line in lines[:HEADER_LINES]), [int(line) for line in lines[HEADER_LINES:-1]]


@pytest.mark.parametrize("case", ALL_TRACES, ids=lambda c: c.id)
def test_read_agrees_with_dat2asc(case, tmp_path):
    path = place(case, tmp_path / "in")
    header, samples = split_asc(dat2asc_output(path, tmp_path / "out"))
    trace = corvane_trace.read(path)

    assert trace.ascii_header() == header
    assert trace.samples.tolist() == samples
    if not case.id.startswith("example"):
        assert tuple(trace.samples.tolist()) == case.samples
    assert trace.samples.dtype == (numpy.uint16 if trace.word_samples else numpy.uint8)
    assert trace.samples.dtype.isnative
    assert not trace.samples.flags.writeable
    assert trace.output_path == str(path.with_suffix(".asc" if path.suffix == ".dat" else ".ASC"))


def dat2asc_info(path):
    """dat2asc --info's object for the trace."""
    completed = run_dat2asc("--info", path)
    (line,) = completed.stdout.splitlines()
    return json.loads(line)


def single(text):
    """The single-precision value nearest the decimal text, as a Python float."""
    return float(numpy.float32(text))


# The --info fields, each a Trace attribute of the same name: integers
# (and the model's name) compared as they are, reals as singles.
INFO_INTEGERS = ["channel", "trace_letter", "offset_levels", "wave_length", "model", "model_name", "word_samples",
                 "data_offset", "sample_width", "sample_count"]
INFO_REALS = ["sample_rate", "timebase", "trigger_delay", "volts_per_div", "offset_volts", "offset_divs"]


def same_single(value, info):
    """Whether the float is the single that --info's real (a number, or "INF",
    "-INF", "NAN") reads back to."""
    expected = float(numpy.float32(info))
    return math.isnan(value) and math.isnan(expected) or value == expected


@pytest.mark.parametrize("case", ALL_TRACES, ids=lambda c: c.id)
def test_read_agrees_with_dat2asc_info(case, tmp_path):
    path = place(case, tmp_path)
    info = dat2asc_info(path)
    trace = corvane_trace.read(path)

    for name in INFO_INTEGERS:
        assert getattr(trace, name) == info[name], name
    for name in INFO_REALS:
        assert same_single(getattr(trace, name), info[name]), name
    # Twice a single, which a single need not hold.
    full_screen = info["full_screen_volts"]
    assert same_single(trace.full_screen_volts / 2, full_screen if isinstance(full_screen, str) else full_screen / 2)
    assert (trace.samples.itemsize, len(trace.samples)) == (info["sample_width"], info["sample_count"])
    assert os.path.abspath(trace.output_path) == info["output"]


def test_reals_are_the_single_precision_values(tmp_path):
    trace = corvane_trace.read(place(TRACES[0], tmp_path))
    assert trace.sample_rate == single("2.0E-07") != 2.0e-07
    assert trace.trigger_delay == single("8.0E-04") != 8.0e-04
    assert trace.volts_per_div == single(5.0 * 60.0 / 256.0)
    assert trace.offset_divs == single(0.5 / trace.volts_per_div) != 0.5 / trace.volts_per_div
    assert (trace.offset_levels, trace.wave_length, trace.model, trace.model_name) == (12, 4, 1, "VKT320")
    assert (trace.channel, trace.trace_letter, trace.word_samples) == (0, 12, False)
    assert trace.data_offset == len(TRACES[0].image) - 4


@pytest.mark.parametrize("case", ALL_TRACES, ids=lambda c: c.id)
def test_convert_writes_what_dat2asc_writes(case, tmp_path):
    path = place(case, tmp_path / "in")
    measured = 1_234_567_890_123_456_789  # the trace's modification time, which each .ASC carries
    os.utime(path, ns=(measured, measured))
    expected = dat2asc_output(path, tmp_path / "dat2asc")

    into = tmp_path / "made" / "here"  # made when missing, as dat2asc -o does
    written = corvane_trace.convert(path, output_dir=into)
    assert written == str(into / pathlib.Path(corvane_trace.read(path).output_path).name)
    assert pathlib.Path(written).read_bytes() == expected

    beside = corvane_trace.convert(path)
    assert beside == corvane_trace.read(path).output_path
    assert pathlib.Path(beside).read_bytes() == expected
    assert os.stat(written).st_mtime_ns == os.stat(beside).st_mtime_ns == measured


def same_real(a, b):
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    return a == b or math.isclose(a, b, rel_tol=5e-5)  # printed with five digits


@pytest.mark.parametrize("case", ALL_TRACES, ids=lambda c: c.id)
def test_read_asc_gives_back_header_and_samples(case, tmp_path):
    path = place(case, tmp_path / "in")
    written = corvane_trace.convert(path)
    trace = corvane_trace.read(path)
    header, samples = corvane_trace.read_asc(written)

    assert list(header) == ["Title", "WaveLength", "Channel Number", "Sample Rate", "Timebase", "Trigger Delay",
                            "Volts per division", "Volts Full Screen", "Trace Offset in Volts",
                            "Trace Offset in Divs", "Trace Offset in Levels"]
    assert header["Title"] == trace.model_name
    assert header["WaveLength"] == trace.wave_length
    assert header["Channel Number"] == chr(trace.channel + ord("1")) + chr(trace.trace_letter + ord("A"))
    assert header["Trace Offset in Levels"] == trace.offset_levels
    reals = {"Sample Rate": trace.sample_rate, "Timebase": trace.timebase, "Trigger Delay": trace.trigger_delay,
             "Volts per division": trace.volts_per_div, "Volts Full Screen": trace.full_screen_volts,
             "Trace Offset in Volts": trace.offset_volts, "Trace Offset in Divs": trace.offset_divs}
    for label, value in reals.items():
        assert type(header[label]) is float
        assert same_real(header[label], value), label
    assert samples.dtype == numpy.uint16
    assert samples.tolist() == trace.samples.tolist()


def place_failure(failure, folder):
    path = folder / failure.name
    if failure.image == FOLDER:
        path.mkdir(parents=True)
        (path / "inside").write_bytes(b"x")  # a folder's reported size is then above 0 everywhere
    elif failure.image != MISSING:
        folder.mkdir(parents=True, exist_ok=True)
        path.write_bytes(failure.image)
    return path


def check_error(error, failure, path):
    assert isinstance(error, ValueError)
    assert (error.text, error.caption, error.errno) == (failure.text, failure.caption, failure.errno)
    assert error.path == path
    reason = f" ({os.strerror(failure.errno)})" if failure.errno else ""
    assert str(error) == f"{path}: {failure.caption}: {failure.text}{reason}"


@pytest.mark.parametrize("failure", FAILURES, ids=lambda f: f.id)
def test_failures_raise_what_dat2asc_reports(failure, tmp_path):
    path = str(place_failure(failure, tmp_path / "in"))
    out = tmp_path / "out"
    out.mkdir()

    with pytest.raises(corvane_trace.TraceError) as read_error:
        corvane_trace.read(path)
    check_error(read_error.value, failure, path)
    with pytest.raises(corvane_trace.TraceError) as convert_error:
        corvane_trace.convert(path, output_dir=out)
    check_error(convert_error.value, failure, path)
    assert list(out.iterdir()) == []

    if failure.image == FOLDER:
        return  # dat2asc takes a folder for one to scan
    completed = run_dat2asc("-o", out, path)
    assert completed.returncode == 1
    assert f"{failure.caption}: {failure.text}".encode() in completed.stderr
    assert list(out.iterdir()) == []
    info = dat2asc_info(path)
    assert (info["text"], info["caption"]) == (failure.text, failure.caption)


@pytest.mark.parametrize("case", ALL_TRACES, ids=lambda c: c.id)
def test_strict_fails_only_a_trace_that_ends_early(case, tmp_path):
    path = str(place(case, tmp_path / "in"))
    out = tmp_path / "out"
    lenient = corvane_trace.read(path)
    assert (lenient.sample_count < lenient.wave_length) == (case.id in ENDING_EARLY)
    completed = run_dat2asc("--strict", "-o", out, path)
    if case.id not in ENDING_EARLY:
        assert corvane_trace.read(path, strict=True).samples.tolist() == lenient.samples.tolist()
        written = pathlib.Path(corvane_trace.convert(path, output_dir=out, strict=True))
        assert completed.returncode == 0
        assert written.read_bytes() == dat2asc_output(path, tmp_path / "lenient")
        return

    assert completed.returncode == 1
    assert f"{ENDS_EARLY[1]}: {ENDS_EARLY[0]}".encode() in completed.stderr
    failure = Failure(case.id, case.name, case.image, *ENDS_EARLY)
    with pytest.raises(corvane_trace.TraceError) as read_error:
        corvane_trace.read(path, strict=True)
    check_error(read_error.value, failure, path)
    with pytest.raises(corvane_trace.TraceError) as convert_error:
        corvane_trace.convert(path, output_dir=out, strict=True)
    check_error(convert_error.value, failure, path)
    assert not out.exists()
    with pytest.raises(TypeError):
        corvane_trace.read(path, True)  # strict only by name


def change_on_first_read(path, change):
    """Holds the first read() of the file by anyone with a fanotify permission
    event, runs change, then lets every read go on; a thread does it, until
    the returned stop() is called. No timing: the change lands inside the
    read. Skips the test where the system gives no permission events."""
    libc = ctypes.CDLL(None, use_errno=True)
    group = libc.fanotify_init(0x4 | 0x1, os.O_RDONLY)  # FAN_CLASS_CONTENT | FAN_CLOEXEC
    if group < 0:
        pytest.skip(f"no fanotify here: {os.strerror(ctypes.get_errno())}")
    # FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD
    if libc.fanotify_mark(group, 1, ctypes.c_uint64(0x20000), -100, os.fsencode(path)) != 0:
        os.close(group)
        pytest.skip(f"no permission events here: {os.strerror(ctypes.get_errno())}")
    stop_read, stop_write = os.pipe()

    def answer():
        changed = False
        while True:
            ready, _, _ = select.select([group, stop_read], [], [])
            if stop_read in ready:
                return
            events = os.read(group, 4096)
            while events:
                # struct fanotify_event_metadata: event_len, vers, reserved, metadata_len, mask, fd, pid
                length, _, _, _, _, fd, _ = struct.unpack_from("=IBBHQii", events)
                if not changed:
                    change()
                    changed = True
                os.write(group, struct.pack("=iI", fd, 0x01))  # FAN_ALLOW
                os.close(fd)
                events = events[length:]

    thread = threading.Thread(target=answer)
    thread.start()

    def stop():
        os.write(stop_write, b"x")
        thread.join()
        for fd in (group, stop_read, stop_write):
            os.close(fd)
    return stop


def test_a_trace_changed_while_it_is_read_raises_and_writes_nothing(tmp_path):
    path = place(TRACES[0], tmp_path)
    (tmp_path / "TR1A.ASC").write_bytes(b"an earlier .ASC")
    stop = change_on_first_read(path, lambda: path.write_bytes(TRACES[0].image + b"more"))
    try:
        with pytest.raises(corvane_trace.TraceError) as error:
            corvane_trace.convert(path)
    finally:
        stop()
    changed = MESSAGES["ChangedWhileRead"]
    assert (error.value.text, error.value.caption, error.value.errno) == (*changed, None)
    assert str(error.value) == f"{path}: {changed[0]}"
    assert (tmp_path / "TR1A.ASC").read_bytes() == b"an earlier .ASC"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["TR1A.ASC", "TR1A.DAT"]


def test_output_that_cannot_be_created(tmp_path):
    path = place(TRACES[0], tmp_path)
    (tmp_path / "TR1A.ASC").mkdir()
    before = sorted(p.name for p in tmp_path.iterdir())
    with pytest.raises(corvane_trace.TraceError) as error:
        corvane_trace.convert(path)
    assert (error.value.text, error.value.caption, error.value.errno) == (*MESSAGES["NotCreated"], errno.EISDIR)
    assert sorted(p.name for p in tmp_path.iterdir()) == before


@pytest.fixture
def open_tmp_path():
    """A temporary folder that every user may enter (pytest's own is closed to nobody)."""
    folder = pathlib.Path(tempfile.mkdtemp())
    folder.chmod(0o755)
    yield folder
    shutil.rmtree(folder)


def as_nobody(step):
    """step() in a child process that became the user nobody (from root), its result or exception back by repr."""
    reading, writing = os.pipe()
    child = os.fork()
    if child == 0:
        try:
            os.close(reading)
            if os.geteuid() == 0:
                os.setgroups([])
                os.setgid(65534)
                os.setuid(65534)
            try:
                result = repr(step())
            except Exception as caught:  # the child reports whatever happens
                result = repr(caught)
            os.write(writing, result.encode())
        finally:
            os._exit(0)
    os.close(writing)
    with os.fdopen(reading, "rb") as pipe:
        text = pipe.read().decode()
    os.waitpid(child, 0)
    return text


# The reason is the first failing call's: the making of a folder, named.
@pytest.mark.parametrize("block, output_dir, error_number", [
    (lambda d: (d / "file").write_bytes(b""), "file/out", errno.ENOTDIR),
    (lambda d: (d / "ro").mkdir(mode=0o555), "ro/new/deeper", errno.EACCES),
], ids=["under-a-file", "in-a-read-only-folder"])
def test_output_folder_that_cannot_be_made(block, output_dir, error_number, open_tmp_path):
    tmp_path = open_tmp_path
    path = place(TRACES[0], tmp_path)
    block(tmp_path)
    before = sorted(str(p) for p in tmp_path.rglob("*"))

    def convert():
        try:
            corvane_trace.convert(path, output_dir=str(tmp_path / output_dir))
        except corvane_trace.TraceError as error:
            return error.text, error.caption, error.errno, error.path, str(error)

    not_made = MESSAGES["FolderNotMade"]
    assert as_nobody(convert) == repr((
        *not_made, error_number, str(tmp_path / output_dir),
        f"{tmp_path / output_dir}: {not_made[1]}: {not_made[0]} ({os.strerror(error_number)})"))
    assert sorted(str(p) for p in tmp_path.rglob("*")) == before


# An .ASC file as this program writes it, less its samples.
ASC_HEADER = (b"Title\tVKT320\r\nWaveLength\t2\r\nChannel Number\t1M\t\r\nSample Rate\t2.0000E-007\r\n"
              b"Timebase\t0.0000E+000\r\nTrigger Delay\t8.0000E-004\r\nVolts per division\t1.1719E+000\r\n"
              b"Volts Full Screen\t1.0000E+001\r\nTrace Offset in Volts\t5.0000E-001\r\n"
              b"Trace Offset in Divs\t4.2667E-001\r\nTrace Offset in Levels\t12\r\nData\r\n")
ASC = ASC_HEADER + b"0\r\n65535\r\n"
ASC_VALUES = {"Title": "VKT320", "WaveLength": 2, "Channel Number": "1M", "Sample Rate": 2.0e-7, "Timebase": 0.0,
              "Trigger Delay": 8.0e-4, "Volts per division": 1.1719, "Volts Full Screen": 10.0,
              "Trace Offset in Volts": 0.5, "Trace Offset in Divs": 0.42667, "Trace Offset in Levels": 12}


def changed(values, **changes):
    return {**values, **{label.replace("_", " "): value for label, value in changes.items()}}


@pytest.mark.parametrize("text, header, samples", [
    (ASC, ASC_VALUES, [0, 65535]),
    (ASC.replace(b"\r\n", b"\n"), ASC_VALUES, [0, 65535]),
    (ASC[:-2], ASC_VALUES, [0, 65535]),
    (ASC_HEADER, ASC_VALUES, []),
    (ASC.replace(b"E-007", b"E-07").replace(b"E+001", b"E+01"), ASC_VALUES, [0, 65535]),
    (ASC.replace(b"4.2667E-001", b"INF").replace(b"1.1719E+000", b"0.0000E+000"),
     changed(ASC_VALUES, Trace_Offset_in_Divs=math.inf, Volts_per_division=0.0), [0, 65535]),
    (ASC.replace(b"4.2667E-001", b"-INF"), changed(ASC_VALUES, Trace_Offset_in_Divs=-math.inf), [0, 65535]),
    (ASC.replace(b"1M\t", b"1M"), ASC_VALUES, [0, 65535]),
    (ASC.replace(b"VKT320", b"Caf\xe9"), changed(ASC_VALUES, Title="Caf\xe9"), [0, 65535]),
    (ASC.replace(b"\t12\r\n", b"\t-32768\r\n"), changed(ASC_VALUES, Trace_Offset_in_Levels=-32768), [0, 65535]),
], ids=["ours", "lf-line-ends", "no-last-line-end", "no-samples", "two-digit-exponent", "inf", "minus-inf",
        "channel-without-tab", "latin-1-title", "lowest-level"])
def test_read_asc_reads_the_format(text, header, samples, tmp_path):
    path = tmp_path / "TR1A.ASC"
    path.write_bytes(text)
    got_header, got_samples = corvane_trace.read_asc(path)
    assert got_header == header
    assert got_samples.tolist() == samples


def test_read_asc_nan(tmp_path):
    path = tmp_path / "TR1A.ASC"
    path.write_bytes(ASC.replace(b"4.2667E-001", b"NAN"))
    assert math.isnan(corvane_trace.read_asc(path)[0]["Trace Offset in Divs"])


@pytest.mark.parametrize("text, message", [
    (b"", 'line 1: the file ends before the "Title" line'),
    (ASC_HEADER[:ASC_HEADER.index(b"Timebase")], 'line 5: the file ends before the "Timebase" line'),
    (ASC.replace(b"Sample Rate", b"Sample rate"), 'line 4: expected "Sample Rate" and a tab, found "Sample rate\\t2.0000E-007"'),
    (ASC.replace(b"Title\t", b"Title "), 'line 1: expected "Title" and a tab, found "Title VKT320"'),
    (ASC.replace(b"2.0000E-007", b"2.0000E-007s"), 'line 4: "Sample Rate": "2.0000E-007s" is not a number'),
    (ASC.replace(b"0.0000E+000", b""), 'line 5: "Timebase": "" is not a number'),
    (ASC.replace(b"\t2\r\n", b"\t2.5\r\n"), 'line 2: "WaveLength": "2.5" is not a whole number'),
    (ASC.replace(b"\t2\r\n", b"\t2147483648\r\n"), 'line 2: "WaveLength": "2147483648" is outside -2147483648 to 2147483647'),
    (ASC.replace(b"\t12\r\n", b"\t32768\r\n"), 'line 11: "Trace Offset in Levels": "32768" is outside -32768 to 32767'),
    (ASC_HEADER[:-6], 'line 12: expected "Data", found the end of the file'),
    (ASC.replace(b"Data", b"Data:"), 'line 12: expected "Data", found "Data:"'),
    (ASC + b"-1\r\n", 'line 15: "-1" is not a sample value (0 to 65535)'),
    (ASC + b"65536\r\n", 'line 15: "65536" is not a sample value (0 to 65535)'),
    (ASC + b"7 \r\n", 'line 15: "7 " is not a sample value (0 to 65535)'),
    (ASC + b"\r\n7\r\n", 'line 15: "" is not a sample value (0 to 65535)'),
    (ASC + b"\x01\xff\"" + b"9" * 50, 'line 15: "\\x01\\xFF\\x22' + "9" * 37 + '..." is not a sample value (0 to 65535)'),
], ids=["empty", "ends-early", "wrong-label", "no-tab", "bad-real", "empty-real", "not-whole", "wave-length-range",
        "levels-range", "no-data-line", "wrong-data-line", "negative-sample", "sample-too-big", "trailing-blank",
        "empty-line", "unprintable"])
def test_read_asc_names_the_malformed_line(text, message, tmp_path):
    path = tmp_path / "TR1A.ASC"
    path.write_bytes(text)
    with pytest.raises(corvane_trace.TraceError) as error:
        corvane_trace.read_asc(path)
    assert (error.value.text, error.value.caption, error.value.errno) == (message, MESSAGES["BadHeader"][1], None)
    assert error.value.path == path.__fspath__()


@pytest.mark.parametrize("make, error_number", [(lambda p: None, errno.ENOENT), (lambda p: p.mkdir(), errno.EISDIR)],
                         ids=["missing", "folder"])
def test_read_asc_file_system_failures(make, error_number, tmp_path):
    path = tmp_path / "TR1A.ASC"
    make(path)
    with pytest.raises(corvane_trace.TraceError) as error:
        corvane_trace.read_asc(str(path))
    assert (error.value.text, error.value.caption) == MESSAGES["NotRead"]
    assert error.value.errno == error_number


@pytest.mark.parametrize("given, expected_path, output", [
    ("str", "str", "TR1A.ASC"),
    ("bytes", "bytes", "TR1A.ASC"),
    ("pathlib", "str", "TR1A.ASC"),
    ("non-utf-8", "bytes", os.fsdecode(b"TR1\xff.ASC")),
])
def test_path_forms(given, expected_path, output, tmp_path):
    name = "TR1\udcff.DAT" if given == "non-utf-8" else "TR1A.DAT"
    path = tmp_path / name
    path.write_bytes(TRACES[0].image)
    argument = {"str": str(path), "bytes": os.fsencode(path), "pathlib": path,
                "non-utf-8": os.fsencode(path)}[given]

    trace = corvane_trace.read(argument)
    assert type(trace.path).__name__ == expected_path
    assert trace.output_path == str(tmp_path / output)
    assert trace.samples.tolist() == list(TRACES[0].samples)
    assert corvane_trace.convert(argument) == str(tmp_path / output)

    path.unlink()
    with pytest.raises(corvane_trace.TraceError) as error:
        corvane_trace.read(argument)
    assert error.value.path == os.fspath(argument)


def test_threads_get_what_one_thread_gets(tmp_path):
    paths = [place(case, tmp_path / str(i)) for i, case in enumerate(ALL_TRACES)]

    def work(path):
        trace = corvane_trace.read(path)
        written = corvane_trace.convert(path, output_dir=path.parent / "out")
        return trace.ascii_header(), trace.samples.tobytes(), pathlib.Path(written).read_bytes()

    alone = [work(p) for p in paths]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        together = list(pool.map(work, paths * 8))
    assert together == alone * 8


def test_version_is_the_projects():
    assert corvane_trace.__version__ == os.environ["PROJECT_VERSION"]


def test_type_hints_name_everything():
    stub = ast.parse((pathlib.Path(corvane_trace.__file__).parent / "__init__.pyi").read_text())
    names = {node.name: node for node in stub.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert set(corvane_trace.__all__) <= set(names)
    hinted = {node.name for node in names["Trace"].body if isinstance(node, ast.FunctionDef)}
    public = {name for name in dir(corvane_trace.Trace) if not name.startswith("_")}
    assert hinted == public
    for name in corvane_trace.__all__:
        assert getattr(corvane_trace, name).__doc__
    for name in public:
        assert getattr(corvane_trace.Trace, name).__doc__, name
