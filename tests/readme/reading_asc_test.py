"""Runs the Python snippets of the README's "Reading .ASC files" section on
every example .ASC and on traces whose offsets are INF, -INF and NAN, and
checks that each snippet yields the file's samples and its eleven header
values."""

import math
import os
import pathlib
import re
import subprocess
import sys
import tempfile

LABELS = ["Title", "WaveLength", "Channel Number", "Sample Rate", "Timebase", "Trigger Delay",
          "Volts per division", "Volts Full Screen", "Trace Offset in Volts",
          "Trace Offset in Divs", "Trace Offset in Levels"]
TEXT_LABELS = {"Title", "Channel Number"}
PATH_LINE = 'path = "TR2A.ASC"'

# Half-screen voltage 0 and the offset in volts give offsets in divisions of
# INF, -INF and NAN. In TRX\xe9 the third character is no digit, so the
# fourth, the byte 0xE9 (not UTF-8), is the channel character.
NON_FINITE = {
    b"TR1A.DAT": "0.5",
    b"TR2A.DAT": "-0.5",
    b"TRX\xe9.DAT": "0.0",
}


def snippets(readme):
    section = re.search(r"^## Reading \.ASC files\n(.*?)^## ", readme, re.S | re.M)
    assert section, "README has no section 'Reading .ASC files'"
    blocks = re.findall(r"^```python\n(.*?)^```", section.group(1), re.S | re.M)
    found = {name: block for block in blocks for name in ("numpy", "pandas", "csv")
             if re.search(rf"^import {name}\b", block, re.M)}
    assert set(found) == {"numpy", "pandas", "csv"}, f"snippets found: {sorted(found)}"
    for name, block in found.items():
        assert PATH_LINE in block, f"the {name} snippet does not start from {PATH_LINE}"
    return found


def expected(path):
    """The header values and samples, read from the bytes by hand."""
    lines = path.read_bytes().split(b"\r\n")
    assert lines[-1] == b"" and lines[11] == b"Data", path
    header = {}
    for line in lines[:11]:
        label, value = line.decode("latin-1").split("\t")[:2]
        header[label] = value if label in TEXT_LABELS else float(value)
    return header, [int(line) for line in lines[12:-1]]


def same_number(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b


def check(name, code, path):
    namespace = {}
    exec(compile(code.replace(PATH_LINE, f"path = {str(path)!r}"), f"<{name} snippet>", "exec"),
         namespace)
    want_header, want_samples = expected(path)
    header = namespace["header"]
    assert list(header) == LABELS, f"{name}, {path.name}: labels {list(header)}"
    for label in LABELS:
        got = header[label]
        if label in TEXT_LABELS:
            assert got == want_header[label], f"{name}, {path.name}: {label} is {got!r}"
        elif name == "numpy":  # the header values as text
            assert same_number(float(got), want_header[label]), f"{name}, {path.name}: {label} {got!r}"
        else:
            assert not isinstance(got, str), f"{name}, {path.name}: {label} is text: {got!r}"
            assert same_number(float(got), want_header[label]), f"{name}, {path.name}: {label} {got!r}"
    samples = [int(s) for s in namespace["samples"]]
    assert samples == want_samples, f"{name}, {path.name}: samples differ"


def non_finite_traces(dat2asc, make_trace, folder):
    for name, offset in NON_FINITE.items():
        subprocess.run([make_trace, "--half-screen", "0.0", "--offset", offset,
                        pathlib.Path(folder) / os.fsdecode(name), "0", "127", "128", "255"], check=True)
    subprocess.run([dat2asc, "-q", folder], check=True)
    return sorted(pathlib.Path(folder).glob("*.ASC"))


def main(readme, examples, dat2asc, make_trace):
    found = snippets(pathlib.Path(readme).read_text(encoding="utf-8"))
    with tempfile.TemporaryDirectory() as scratch:
        made = non_finite_traces(dat2asc, make_trace, scratch)
        assert len(made) == 3, made
        values = [expected(path)[0]["Trace Offset in Divs"] for path in made]
        assert {str(v) for v in values} == {"inf", "-inf", "nan"}, values
        files = sorted(pathlib.Path(examples).glob("*.ASC")) + made
        assert len(files) >= 8, files
        for path in files:
            for name, code in found.items():
                check(name, code, path)
    print(f"{len(found)} snippets on {len(files)} files")


if __name__ == "__main__":
    main(*sys.argv[1:])
