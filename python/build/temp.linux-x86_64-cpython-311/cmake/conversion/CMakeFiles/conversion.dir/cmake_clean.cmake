file(REMOVE_RECURSE
  "CMakeFiles/conversion.dir/ascii_reader.cpp.o"
  "CMakeFiles/conversion.dir/ascii_reader.cpp.o.d"
  "CMakeFiles/conversion.dir/ascii_writer.cpp.o"
  "CMakeFiles/conversion.dir/ascii_writer.cpp.o.d"
  "CMakeFiles/conversion.dir/conversion_job.cpp.o"
  "CMakeFiles/conversion.dir/conversion_job.cpp.o.d"
  "CMakeFiles/conversion.dir/file_system_posix.cpp.o"
  "CMakeFiles/conversion.dir/file_system_posix.cpp.o.d"
  "CMakeFiles/conversion.dir/header_scan.cpp.o"
  "CMakeFiles/conversion.dir/header_scan.cpp.o.d"
  "CMakeFiles/conversion.dir/trace_header.cpp.o"
  "CMakeFiles/conversion.dir/trace_header.cpp.o.d"
  "CMakeFiles/conversion.dir/trace_paths.cpp.o"
  "CMakeFiles/conversion.dir/trace_paths.cpp.o.d"
  "libcorvane-trace.a"
  "libcorvane-trace.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/conversion.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
