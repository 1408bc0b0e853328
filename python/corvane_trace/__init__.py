"""Corvane oscilloscope traces in Python, read by the converter's own library.

A trace file (.DAT) becomes a Trace: its header values, exactly as dat2asc
prints them in the .ASC header, and its samples as a numpy array:

    import corvane_trace
    trace = corvane_trace.read("TR1A.DAT")
    print(trace.model_name, trace.sample_rate, trace.samples[:5])

convert() writes the .ASC file just as dat2asc does, and read_asc() reads an
.ASC file back. Every failure raises TraceError, with the same message and
caption as dat2asc and the desktop program give. The functions release the
GIL while they read and parse files, so threads work on several traces at once.
"""

import os as _os

import numpy as _numpy  # noqa: F401  (the samples are numpy arrays: fail here, not at the first read)

__all__ = ["Trace", "TraceError", "convert", "read", "read_asc"]


class TraceError(ValueError):
    """A trace or .ASC file that could not be read or converted.

    Attributes:
        text: the message, as dat2asc and the desktop program give it
            ("File length too short or too long").
        caption: its caption ("File Error"); empty for a failure that dat2asc
            too prints without one ("the file changed while it was read").
        path: the path of the file, as given (str or bytes).
        errno: the system's error number of a file-system failure, else None.
    """

    def __init__(self, text, caption, path, errno=None):
        super().__init__(text, caption, path, errno)
        self.text = text
        self.caption = caption
        self.path = path
        self.errno = errno

    def __str__(self):
        where = _os.fsdecode(self.path) if self.path is not None else "?"
        message = f"{where}: {self.caption}: {self.text}" if self.caption else f"{where}: {self.text}"
        if self.errno:
            message += f" ({_os.strerror(self.errno)})"
        return message


from ._native import Trace, __version__, convert, read, read_asc  # noqa: E402  (TraceError first: _native raises it)

Trace.__module__ = __name__
for _function in (convert, read, read_asc):
    try:
        _function.__module__ = __name__
    except (AttributeError, TypeError):
        pass
del _function
