"""Corvane oscilloscope traces in Python, read by the converter's own library.

A trace file (.DAT) becomes a Trace: its header values, exactly as dat2asc
prints them in the .ASC header, and its samples as a numpy array:

    import corvane_trace
    trace = corvane_trace.read("TR1A.DAT")
    print(trace.model_name, trace.sample_rate, trace.samples[:5])

convert() writes the .ASC file just as dat2asc does (or its CSV or
MAT-file), read_asc() reads an .ASC file back, and Trace.plot() draws a
trace with matplotlib, which is needed for that alone. Every failure raises TraceError, with the same message and
caption as dat2asc and the desktop program give. The functions release the
GIL while they read and parse files, so threads work on several traces at once.
"""

import os as _os

import numpy as _numpy  # (the samples are numpy arrays: fail here, not at the first read)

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



def _plot(self, ax=None):
    """Draws the trace with matplotlib on ax, or on a new Axes; returns the Axes.

    Time in seconds on the horizontal axis (the sample index for a trace
    taken on an external clock), levels on the vertical one, and the model,
    channel and file name as the title. matplotlib is optional: without it
    this raises ImportError saying what to install.
    """
    try:
        import matplotlib.pyplot as pyplot
    except ImportError as error:
        raise ImportError(
            "Trace.plot() needs matplotlib: install python3-matplotlib (Debian) "
            "or the plot extra (pip install 'corvane-trace[plot]')"
        ) from error
    if ax is None:
        ax = pyplot.figure().add_subplot()
    times = self.time
    if times is None:
        ax.plot(_numpy.arange(self.sample_count), self.samples)
        ax.set_xlabel("sample index")
    else:
        ax.plot(times, self.samples)
        ax.set_xlabel("time (s)")
    ax.set_ylabel("level")
    name = _os.path.basename(_os.fsdecode(self.path))
    ax.set_title(f"{self.model_name}, channel {self.channel + 1}, {name}")
    return ax


Trace.plot = _plot
Trace.__module__ = __name__
for _function in (convert, read, read_asc):
    try:
        _function.__module__ = __name__
    except (AttributeError, TypeError):
        pass
del _function
