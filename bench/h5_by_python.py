#!/usr/bin/python3
"""What a user would write to put a folder of traces into one HDF5 file
without dat2asc: corvane_trace.read() of each trace, h5py writing a group per
trace with its samples and header values, as `dat2asc --format h5` lays them
out. The baseline of the h5 row of bench/formats_benchmark.py.

usage: h5_by_python.py OUTPUT.h5 FOLDER"""

import pathlib
import sys

import corvane_trace
import h5py
import numpy

NAMES = ("channel", "trace_letter", "sample_rate", "timebase", "trigger_delay", "volts_per_div",
         "full_screen_volts", "offset_volts", "offset_divs", "offset_levels", "wave_length", "model",
         "model_name", "word_samples", "data_offset", "sample_width", "sample_count")


def main():
    output, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    with h5py.File(output, "w") as f:
        for path in sorted(folder.glob("*.DAT")):
            trace = corvane_trace.read(path)
            group = f.create_group(path.name)
            group.create_dataset("samples", data=trace.samples)
            for name in NAMES:
                if name == "sample_width":
                    value = trace.samples.dtype.itemsize
                else:
                    value = getattr(trace, name)
                if isinstance(value, bool):
                    value = numpy.int64(value)
                group.attrs[name] = value


if __name__ == "__main__":
    main()
