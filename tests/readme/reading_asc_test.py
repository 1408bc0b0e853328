"""Runs the Python snippets of the README's "Reading .ASC files" section, or
with --octave OCTAVE-CLI its MATLAB snippet, on every example .ASC and on
traces whose offsets are INF, -INF and NAN, and checks that each snippet
yields the file's samples and its eleven header values."""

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
MATLAB_FILE_LINE = "file = 'TR2A.ASC';"

# Half-screen voltage 0 and the offset in volts give offsets in divisions of
# INF, -INF and NAN. In TRX\xe9 the third character is no digit, so the
# fourth, the byte 0xE9 (not UTF-8), is the channel character.
NON_FINITE = {
    b"TR1A.DAT": "0.5",
    b"TR2A.DAT": "-0.5",
    b"TRX\xe9.DAT": "0.0",
}


def code_blocks(readme, language):
    section = re.search(r"^## Reading \.ASC files\n(.*?)^## ", readme, re.S | re.M)
    assert section, "README has no section 'Reading .ASC files'"
    return re.findall(rf"^```{language}\n(.*?)^```", section.group(1), re.S | re.M)


def snippets(readme):
    blocks = code_blocks(readme, "python")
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
    check_values(name, path, namespace["header"], namespace["samples"])


def check_values(name, path, header, samples):
    want_header, want_samples = expected(path)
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
    samples = [int(s) for s in samples]
    assert samples == want_samples, f"{name}, {path.name}: samples differ"


# Appended to the MATLAB snippet: its header and samples, written to the
# file named second on the command line, each value with its class, the
# numbers exactly (%.17g reads back to the same double), the text as Octave
# holds it (UTF-8).
OCTAVE_DUMP = r"""
out = fopen(args{2}, 'w');
for label = header.keys()
    value = header(label{1});
    if ischar(value)
        fprintf(out, '%s\ttext\t%s\n', label{1}, value);
    else
        fprintf(out, '%s\t%s\t%.17g\n', label{1}, class(value), value);
    end
end
fprintf(out, 'samples\t%s\t%d\t%d\n', class(samples), size(samples));
fprintf(out, '%.17g\n', samples);
fclose(out);
"""


def octave_script(readme, scratch):
    """The MATLAB snippet as an Octave script that reads the file named first
    on its command line."""
    blocks = code_blocks(readme, "matlab")
    assert len(blocks) == 1, f"{len(blocks)} MATLAB snippets in 'Reading .ASC files', not one"
    (code,) = blocks
    assert MATLAB_FILE_LINE in code, f"the MATLAB snippet does not start from {MATLAB_FILE_LINE}"
    script = pathlib.Path(scratch) / "reading_snippet.m"
    script.write_text(code.replace(MATLAB_FILE_LINE, "args = argv();\nfile = args{1};") + OCTAVE_DUMP,
                      encoding="utf-8")
    return script


def check_octave(octave, script, path):
    out = script.with_name("values.txt")
    out.unlink(missing_ok=True)
    # HOME in the scratch folder, so that Octave writes nothing outside it.
    subprocess.run([octave, "--norc", "--no-history", "--no-window-system", "--quiet", script,
                    os.fsencode(path), out], check=True, timeout=120, env={**os.environ, "HOME": str(script.parent)})
    lines = out.read_text(encoding="utf-8").split("\n")[:-1]
    header = {}
    for line in lines[:11]:
        label, kind, value = line.split("\t")
        assert kind == ("text" if label in TEXT_LABELS else "double"), f"octave, {path.name}: {line!r}"
        header[label] = value if kind == "text" else float(value)
    assert sorted(header) == sorted(LABELS), f"octave, {path.name}: labels {sorted(header)}"
    assert lines[11] == f"samples\tdouble\t{len(lines) - 12}\t1", f"octave, {path.name}: {lines[11]!r}"
    check_values("octave", path, {label: header[label] for label in LABELS}, [float(s) for s in lines[12:]])


def non_finite_traces(dat2asc, make_trace, folder):
    for name, offset in NON_FINITE.items():
        subprocess.run([make_trace, "--half-screen", "0.0", "--offset", offset,
                        pathlib.Path(folder) / os.fsdecode(name), "0", "127", "128", "255"], check=True)
    subprocess.run([dat2asc, "-q", folder], check=True)
    return sorted(pathlib.Path(folder).glob("*.ASC"))


def main(readme, examples, dat2asc, make_trace, octave=None):
    text = pathlib.Path(readme).read_text(encoding="utf-8")
    with tempfile.TemporaryDirectory() as scratch:
        made = non_finite_traces(dat2asc, make_trace, scratch)
        assert len(made) == 3, made
        values = [expected(path)[0]["Trace Offset in Divs"] for path in made]
        assert {str(v) for v in values} == {"inf", "-inf", "nan"}, values
        files = sorted(pathlib.Path(examples).glob("*.ASC")) + made
        assert len(files) >= 8, files
        if octave:
            script = octave_script(text, scratch)
            for path in files:
                check_octave(octave, script, path)
            print(f"the MATLAB snippet, with Octave, on {len(files)} files")
        else:
            found = snippets(text)
            for path in files:
                for name, code in found.items():
                    check(name, code, path)
            print(f"{len(found)} snippets on {len(files)} files")


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if arguments[:1] == ["--octave"]:
        main(*arguments[2:], octave=arguments[1])
    else:
        main(*arguments)
