# Empty compiler generated dependencies file for conversion.
# This may be replaced when dependencies are built.
