# Empty compiler generated dependencies file for corvane_trace_native.
# This may be replaced when dependencies are built.
