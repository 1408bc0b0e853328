"""dat2asc --info, read back with Python's json: every field of every
example against its .ASC and against single-precision arithmetic done
here, failures, non-finite values, short files, -o, and paths that are not
UTF-8; the keys as the README and the manual page list them. Under pytest,
with dat2asc named by $DAT2ASC, the examples' folder by $EXAMPLES_DIR and
the sources by $SOURCE_DIR."""

import decimal
import json
import math
import os
import pathlib
import re
import shutil
import struct
import subprocess

import pytest

from expected_messages import MESSAGES

FIELDS = ["input", "output", "channel", "trace_letter", "sample_rate", "timebase", "trigger_delay",
          "volts_per_div", "full_screen_volts", "offset_volts", "offset_divs", "offset_levels", "wave_length",
          "model", "model_name", "word_samples", "data_offset", "sample_width", "sample_count"]
REALS = {"sample_rate", "timebase", "trigger_delay", "volts_per_div", "full_screen_volts", "offset_volts",
         "offset_divs"}
# The .ASC's labelled lines, by the field each prints.
ASC_LINES = {"model_name": "Title", "wave_length": "WaveLength", "sample_rate": "Sample Rate",
             "timebase": "Timebase", "trigger_delay": "Trigger Delay", "volts_per_div": "Volts per division",
             "full_screen_volts": "Volts Full Screen", "offset_volts": "Trace Offset in Volts",
             "offset_divs": "Trace Offset in Divs", "offset_levels": "Trace Offset in Levels"}
MODELS = ["VKT310", "VKT320", "VKT330", "VKT340", "Corvane 455", "VKT410", "VKT8000"]
HEADER_ERROR = MESSAGES["BadHeader"]

# What a test found wrong: every check of a test runs, and the test fails
# with all of them listed.
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


@pytest.fixture(autouse=True)
def all_checks_pass():
    failures.clear()
    yield
    assert failures == []


@pytest.fixture
def dat2asc():
    return os.environ["DAT2ASC"]


@pytest.fixture
def examples():
    return pathlib.Path(os.environ["EXAMPLES_DIR"])


@pytest.fixture
def scratch(tmp_path):
    return tmp_path


def single(value):
    """value rounded to IEEE single precision."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def real(value, field=None):
    """A real of --info as the single value it stands for, or for
    full_screen_volts as twice one (which a single need not hold)."""
    if isinstance(value, str):
        check(value in ("INF", "-INF", "NAN"), f"a real as text: {value!r}")
        return float(value)
    if field == "full_screen_volts":
        return 2 * real(value / 2)
    check(single(value) == single(single(value)), f"{value} is no single value")
    return single(value)


def asc_real(value):
    """value as the .ASC prints it: five digits rounded half up, a three-digit exponent."""
    if math.isnan(value):
        return "NAN"
    if math.isinf(value):
        return "INF" if value > 0 else "-INF"
    if value == 0:
        return "0.0000E+000"
    exact = decimal.Decimal(value)
    exponent = exact.adjusted()
    digits = exact.scaleb(-exponent).quantize(decimal.Decimal("1.0000"), rounding=decimal.ROUND_HALF_UP)
    if abs(digits) >= 10:
        exponent += 1
        digits = exact.scaleb(-exponent).quantize(decimal.Decimal("1.0000"), rounding=decimal.ROUND_HALF_UP)
    return f"{digits}E{'-' if exponent < 0 else '+'}{abs(exponent):03d}"


def info(dat2asc, cwd, *arguments):
    run = subprocess.run([dat2asc, "--info", "-j", "3", *arguments], cwd=cwd, capture_output=True)
    lines = run.stdout.split(b"\n")
    check(lines[-1] == b"", "the output ends in a newline")
    objects = [json.loads(line) for line in lines[:-1]]
    return run.returncode, objects, run.stderr.decode("utf-8", "replace")


def derived(sample_rate, wave_length, full_screen, offset_volts):
    """The derived fields, in double arithmetic on single operands, each stored as single."""
    step = 1000 if wave_length > 10000 else 100
    rounded = int(math.copysign(abs(wave_length) - abs(wave_length) % step, wave_length))
    timebase = single(sample_rate * rounded / 10.0)
    volts_per_div = single(full_screen * 30.0 / 256.0)
    if volts_per_div != 0:
        offset_divs = single(offset_volts / volts_per_div)
    else:
        offset_divs = math.nan if offset_volts == 0 else math.copysign(math.inf, offset_volts)
    return timebase, volts_per_div, offset_divs


def check_against_asc(obj, asc_path):
    lines = asc_path.read_bytes().split(b"\r\n")
    values = {line.split(b"\t")[0].decode(): line.split(b"\t")[1].decode("latin-1") for line in lines[:11]}
    name = asc_path.name
    for field, label in ASC_LINES.items():
        value = obj[field]
        printed = asc_real(real(value, field)) if field in REALS else str(value)
        check(printed == values[label], f"{name}: {field} {value!r} prints {printed}, the .ASC has {values[label]}")
    channel = chr(obj["channel"] + ord("1")) + chr(obj["trace_letter"] + ord("A"))
    check(channel == values["Channel Number"], f"{name}: channel {channel}")
    check(obj["sample_count"] == len(lines) - 13, f"{name}: sample_count {obj['sample_count']}")


def test_examples(dat2asc, examples, scratch):
    work = scratch / "examples"
    work.mkdir()
    for trace in sorted(examples.glob("*.DAT")):
        shutil.copy(trace, work)
    status, objects, err = info(dat2asc, work, ".")
    check(status == 0 and err == "", f"examples: status {status}, stderr {err!r}")
    check(len(objects) == 5, f"examples: {len(objects)} objects")
    for obj in objects:
        check(list(obj) == FIELDS, f"{obj.get('input')}: fields {list(obj)}")
        asc = examples / pathlib.Path(obj["input"]).with_suffix(".ASC").name
        check(obj["output"] == str(work / asc.name), f"{obj['input']}: output {obj['output']}")
        check(obj["model_name"] == MODELS[obj["model"]], f"{obj['input']}: model")
        check(obj["sample_width"] == 1 + obj["word_samples"], f"{obj['input']}: sample width")
        check_against_asc(obj, asc)
    check(list(work.glob("*.ASC")) == [], "--info wrote an .ASC")


# name, header records after "|CF,1;|CT,2;", samples, and what --info must give.
TRACES = [
    ("TR3A.DAT", "|CD,1,2.5E-07,0,-8.0E-04,0,0,I;|CR,0,0,0,0,0.0,0.0,0.0,0.0,4.48,-0.7,;|NL,1,VKT340;|CS,1,3,",
     bytes([1, 2, 3]),
     {"channel": 2, "model": 3, "wave_length": 3, "sample_count": 3, "word_samples": 0,
      "sample_rate": single(2.5e-7), "trigger_delay": single(-8e-4), "full_screen_volts": 2 * single(4.48),
      "offset_volts": single(-0.7), "shortest": ['"full_screen_volts":8.96,', '"offset_volts":-0.7,']}),
    ("TR1E.DAT", "|CD,1,1.0E-06,0,0.0,0,0,E;|CR,0,0,0,0,0.0,0.0,0.0,0.0,1.0E-3,1.0E+2,;|CP,1,3,16;|CS,1,20000,",
     bytes(range(7)),
     {"channel": 0, "model": 0, "wave_length": 20000, "sample_count": 3, "word_samples": 1, "sample_width": 2,
      "sample_rate": -1.0, "trigger_delay": 0.0, "full_screen_volts": 2 * single(1e-3), "offset_volts": 100.0}),
    ("TRXZ.DAT", "|NL,1,VKT8000;|CS,1,0,", b"\x00",
     {"channel": ord("Z") - ord("1"), "model": 6, "wave_length": 0, "sample_count": 0, "data_offset": 34,
      "sample_rate": 0.0, "full_screen_volts": 2 * single(4.48), "offset_volts": 0.0}),
    # A half screen that no single holds twice: the full screen a double, not INF.
    ("TR4A.DAT", "|CR,0,0,0,0,0.0,0.0,0.0,0.0,3.0E+38,0.0,;|CS,1,1,", b"\x00",
     {"full_screen_volts": 2 * single(3e38), "shortest": ['"full_screen_volts":6.0000000109955115e+38,']}),
    # A full screen of 0 V: volts per division 0, offsets in divisions not finite.
    ("TR1I.DAT", "|CR,0,0,0,0,0.0,0.0,0.0,0.0,0.0,0.5,;|CS,1,1,", b"\x00",
     {"volts_per_div": 0.0, "offset_divs": "INF", "offset_levels": 0}),
    ("TR2I.DAT", "|CR,0,0,0,0,0.0,0.0,0.0,0.0,0.0,-0.5,;|CS,1,1,", b"\x00", {"offset_divs": "-INF"}),
    ("TR3I.DAT", "|CR,0,0,0,0,0.0,0.0,0.0,0.0,0.0,0.0,;|CS,1,1,", b"\x00", {"offset_divs": "NAN"}),
]


def test_generated(dat2asc, scratch):
    work = scratch / "generated"
    work.mkdir()
    for name, records, samples, _ in TRACES:
        (work / name).write_bytes(b"|CF,1;|CT,2;" + records.encode() + samples)
    status, objects, err = info(dat2asc, work, *[name for name, *_ in TRACES], "-o", "out")
    raw = subprocess.run([dat2asc, "--info", *[name for name, *_ in TRACES]], cwd=work,
                         capture_output=True).stdout.decode()
    check(status == 0 and err == "", f"generated: status {status}, stderr {err!r}")
    check(not (work / "out").exists(), "--info made the -o folder")
    for (name, records, samples, want), obj in zip(TRACES, objects):
        check(obj["input"] == name and obj["output"] == str(work / "out" / (name[:-3] + "ASC")),
              f"{name}: paths {obj['input']}, {obj['output']}")
        check(obj["data_offset"] == len(b"|CF,1;|CT,2;" + records.encode()), f"{name}: data_offset")
        for field, value in want.items():
            if field == "shortest":
                for text in value:
                    check(text in raw, f"{name}: {text} not in {raw}")
            elif field in REALS and not isinstance(value, str):
                check(real(obj[field], field) == value, f"{name}: {field} {obj[field]!r}, not {value!r}")
            else:
                check(obj[field] == value, f"{name}: {field} {obj[field]!r}, not {value!r}")
        if isinstance(obj["offset_divs"], str):
            continue
        timebase, volts_per_div, offset_divs = derived(real(obj["sample_rate"]), obj["wave_length"],
                                                       real(obj["full_screen_volts"], "full_screen_volts"),
                                                       real(obj["offset_volts"]))
        check(real(obj["timebase"]) == timebase, f"{name}: timebase {obj['timebase']} not {timebase}")
        check(real(obj["volts_per_div"]) == volts_per_div, f"{name}: volts_per_div")
        check(real(obj["offset_divs"]) == offset_divs, f"{name}: offset_divs")
        levels = (int(offset_divs * 30.0) + 0x8000) % 0x10000 - 0x8000  # the low 16 bits, signed
        check(obj["offset_levels"] == levels, f"{name}: offset_levels {obj['offset_levels']}, not {levels}")


def test_failures_and_paths(dat2asc, scratch):
    work = scratch / "failures"
    work.mkdir()
    good = b"|CF,1;|CT,2;|CS,1,2,\x01\x02"
    (work / "TR1A.DAT").write_bytes(good)
    (work / "bad.DAT").write_bytes(b"|CF,2;|CT|CS,1,4,abcd")
    (work / "nodata.DAT").write_bytes(b"|CF,1;|CT|CS,1,8 " + bytes(range(8)))  # samples claimed, none found
    (work / "TR1A.txt").write_bytes(good)
    (work / "empty.DAT").write_bytes(b"")
    # Not UTF-8: a lone 0xFF and a sequence cut short (0xE2 0x82), a U+FFFD for each byte.
    odd = os.fsdecode(b"TR2A\xff\xe2\x82.DAT")
    (work / odd).write_bytes(good)
    inputs = ["TR1A.DAT", "bad.DAT", "missing.DAT", odd, "nodata.DAT", "TR1A.txt", "empty.DAT", "d\u00e9j\u00e0.DAT"]
    (work / inputs[-1]).write_bytes(good)
    status, objects, err = info(dat2asc, work, *inputs)
    check(status == 1, f"failures: status {status}")
    expected = [
        None,
        HEADER_ERROR,
        (*MESSAGES["LengthQuery"], "No such file or directory"),
        None,
        HEADER_ERROR,
        MESSAGES["BadName"],
        MESSAGES["BadLength"],
        None,
    ]
    check(len(objects) == len(inputs), f"failures: {len(objects)} objects")
    shown = ["TR1A.DAT", "bad.DAT", "missing.DAT", "TR2A\ufffd\ufffd\ufffd.DAT", "nodata.DAT", "TR1A.txt",
             "empty.DAT", "d\u00e9j\u00e0.DAT"]
    for obj, want, name in zip(objects, expected, shown):
        check(obj["input"] == name, f"input {obj['input']!r}, not {name!r}")
        if want is None:
            check(list(obj) == FIELDS, f"{name}: fields {list(obj)}")
            check(obj["output"] == str(work / name)[:-3] + "ASC", f"{name}: output {obj['output']!r}")
        else:
            reason = {"reason": want[2]} if len(want) > 2 else {}
            check(obj == {"input": name, "text": want[0], "caption": want[1], **reason}, f"{name}: {obj}")
    err_lines = err.splitlines()
    failed = [name for name, want in zip(inputs, expected) if want]
    check(len(err_lines) == len(failed), f"stderr: {err_lines}")
    for line, name, want in zip(err_lines, failed, [w for w in expected if w]):
        check(line.startswith(f"dat2asc: {name}: {want[1]}: {want[0]}"), f"stderr line {line!r}")

    # Two inputs with one output: the later fails, as in a conversion, with
    # no caption of a conversion's own.
    status, objects, err = info(dat2asc, work, "TR1A.DAT", "./TR1A.DAT")
    check(status == 1 and len(objects) == 2 and list(objects[0]) == FIELDS, f"collision: {status} {objects}")
    check(objects[1:] == [{"input": "./TR1A.DAT", "text": "same output as TR1A.DAT: TR1A.ASC", "caption": ""}],
          f"collision: {objects[1:]}")
    check(err == "dat2asc: ./TR1A.DAT: same output as TR1A.DAT: TR1A.ASC\n", f"collision: {err!r}")

    # A ".." after a link leads to the link target's parent: another trace,
    # whose output is named as the path that reaches it.
    (work / "real" / "sub").mkdir(parents=True)
    (work / "real" / "TR1A.DAT").write_bytes(good)
    (work / "link").symlink_to("real/sub")
    status, objects, err = info(dat2asc, work, "TR1A.DAT", "link/../TR1A.DAT")
    check(status == 0 and err == "", f"link/..: {status} {err!r}")
    check([obj["output"] for obj in objects] == [str(work / "TR1A.ASC"), str(work / "link/../TR1A.ASC")],
          f"link/..: {[obj.get('output') for obj in objects]}")

    # Nothing is converted, so -u has nothing to compare and -v nothing to name.
    for option in ("-u", "-v"):
        run = subprocess.run([dat2asc, "--info", option, "TR1A.DAT"], cwd=work, capture_output=True)
        check(run.returncode == 2 and run.stdout == b"", f"--info {option}: status {run.returncode}")



def test_documents_list_the_keys():
    """The README's --info paragraph and the manual page's list name the
    keys in the order dat2asc prints them."""
    source = pathlib.Path(os.environ["SOURCE_DIR"])
    readme = (source / "README.md").read_text(encoding="utf-8")
    paragraph = re.search(r"^`--info` converts nothing.*?\n\n", readme, re.S | re.M).group(0)
    named = re.findall(r"`([a-z_]+)`", paragraph)
    check(list(dict.fromkeys(named)) == FIELDS, f"README: {named}")
    manual = (source / "packaging" / "dat2asc.1.in").read_text(encoding="utf-8")
    listed = re.search(r"^\.Ss Trace information\n.*?^\.Bl [^\n]*\n(.*?)^\.El", manual, re.S | re.M).group(1)
    items = [name for line in re.findall(r"^\.It (.*)$", listed, re.M) for name in line.split(" , ")]
    check(items == FIELDS, f"manual: {items}")
