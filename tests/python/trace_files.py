"""Trace files built in code for the Python tests: the header records and
the raw samples, and the tables of traces the tests run over."""

import dataclasses
import errno
import functools
import os
import subprocess

from expected_messages import MESSAGES

TYPICAL_MODEL = "VKT320"


@functools.lru_cache(maxsize=None)
def header(model=TYPICAL_MODEL, samples=4, *, sample_rate="2.0E-07", trigger_delay="8.0E-04", clock="I",
           half_screen="5.0", offset="0.5", words=False):
    """A typical accepted header, from the tests' one template (make-trace,
    named by $MAKE_TRACE); the samples follow its last comma."""
    options = ["--model", model, "--samples", str(samples), "--sample-rate", sample_rate,
               "--trigger-delay", trigger_delay, "--clock", clock, "--half-screen", half_screen,
               "--offset", offset] + (["--words"] if words else [])
    return subprocess.run([os.environ["MAKE_TRACE"], *options, "-"], check=True, capture_output=True).stdout


@dataclasses.dataclass(frozen=True)
class Case:
    """A trace file: its name and bytes, and the samples its .ASC holds."""
    id: str
    name: str
    image: bytes
    samples: tuple = ()


def largest_trace():
    """A 60000-byte trace, the largest accepted: byte samples to its end."""
    size = 60000
    count = size - len(header(samples=10000))
    image = header(samples=count) + bytes(i * 7 % 256 for i in range(count))
    assert len(image) == size
    return image


LARGEST = largest_trace()

# Traces every function must agree with dat2asc on.
TRACES = [
    Case("bytes", "TR1A.DAT", header(samples=4) + bytes([0x00, 0x7F, 0x80, 0xFF]), (0, 127, 128, 255)),
    Case("words", "TR2A.DAT", header(samples=2, words=True) + bytes([0x12, 0x34, 0xFF, 0xFE]), (4660, 65534)),
    Case("header-only", "TR3A.DAT", b"|CF,1;|CT" + b" "),
    Case("external-clock", "TR4A.DAT", header(samples=3, clock="E") + bytes([1, 2, 3]), (1, 2, 3)),
    Case("infinite-offset", "TR1A.DAT", header(samples=1, half_screen="0.0", offset="0.5") + b"\x05", (5,)),
    Case("minus-infinite-offset", "TR1A.DAT", header(samples=1, half_screen="0.0", offset="-0.5") + b"\x05", (5,)),
    Case("nan-offset", "TR1A.DAT", header(samples=1, half_screen="0.0", offset="0.0") + b"\x05", (5,)),
    Case("model-with-blank", "TR1A.DAT", header("Corvane 455", samples=1) + b"\x09", (9,)),
    Case("fewer-bytes-than-announced", "TR1A.DAT", header(samples=10) + bytes([4, 5, 6]), (4, 5, 6)),
    Case("more-bytes-than-announced", "TR1A.DAT", header(samples=2) + bytes([4, 5, 6]), (4, 5)),
    Case("odd-byte-of-words-dropped", "TR1A.DAT", header(samples=5, words=True) + bytes([1, 2, 3]), (258,)),
    Case("channel-from-fifth-character", "TRXA.DAT", header(samples=1) + b"\x01", (1,)),
    Case("lower-case-extension", "tr2a.dat", header(samples=1) + b"\x02", (2,)),
    Case("dat-only-where-the-name-ends", "TR1A.data1.DAT", header(samples=1) + b"\x03", (3,)),
    Case("largest", "TR4A.DAT", LARGEST, tuple(LARGEST[len(header(samples=10000)):])),
]


@dataclasses.dataclass(frozen=True)
class Failure:
    """A trace file that every function refuses with this text and caption."""
    id: str
    name: str
    image: object  # bytes; MISSING: no such file; FOLDER: a folder of that name
    text: str
    caption: str
    errno: int = None


MISSING = "missing"
FOLDER = "folder"

BAD_LENGTH = MESSAGES["BadLength"]
BAD_HEADER = MESSAGES["BadHeader"]
BAD_NAME = MESSAGES["BadName"]
ENDS_EARLY = MESSAGES["EndsEarly"]

# The traces of TRACES whose files end before the last sample their headers give.
ENDING_EARLY = {"fewer-bytes-than-announced", "odd-byte-of-words-dropped"}

FAILURES = [
    Failure("empty", "TR1A.DAT", b"", *BAD_LENGTH),
    Failure("one-byte-too-long", "TR1A.DAT", LARGEST + b"\x00", *BAD_LENGTH),
    Failure("missing", "TR1A.DAT", MISSING, *MESSAGES["LengthQuery"], errno.ENOENT),
    Failure("folder", "TR1A.DAT", FOLDER, *MESSAGES["NotRead"], errno.EISDIR),
    Failure("no-accept-text", "TR1A.DAT", header().replace(b"|CF,1;", b"|CF,2;") + bytes(4), *BAD_HEADER),
    Failure("accept-text-in-last-byte", "TR1A.DAT", b"|CF,1;|CT", *BAD_HEADER),
    Failure("header-bytes-as-samples", "TR1A.DAT", b"|CF,1;|CT|CS,1,8 " + bytes(8), *BAD_HEADER),
    Failure("header-checked-before-name", "TR1A.TXT", b"no header", *BAD_HEADER),
    Failure("not-a-trace-name", "TR1A.TXT", header() + bytes(4), *BAD_NAME),
    Failure("dat-not-at-the-end", "TR5A.DAT.bak", header() + bytes(4), *BAD_NAME),
]
