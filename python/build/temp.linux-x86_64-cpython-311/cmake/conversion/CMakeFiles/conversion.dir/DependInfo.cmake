
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/i15/conversion/ascii_reader.cpp" "conversion/CMakeFiles/conversion.dir/ascii_reader.cpp.o" "gcc" "conversion/CMakeFiles/conversion.dir/ascii_reader.cpp.o.d"
  "/work/wt/i15/conversion/ascii_writer.cpp" "conversion/CMakeFiles/conversion.dir/ascii_writer.cpp.o" "gcc" "conversion/CMakeFiles/conversion.dir/ascii_writer.cpp.o.d"
  "/work/wt/i15/conversion/conversion_job.cpp" "conversion/CMakeFiles/conversion.dir/conversion_job.cpp.o" "gcc" "conversion/CMakeFiles/conversion.dir/conversion_job.cpp.o.d"
  "/work/wt/i15/conversion/file_system_posix.cpp" "conversion/CMakeFiles/conversion.dir/file_system_posix.cpp.o" "gcc" "conversion/CMakeFiles/conversion.dir/file_system_posix.cpp.o.d"
  "/work/wt/i15/conversion/header_scan.cpp" "conversion/CMakeFiles/conversion.dir/header_scan.cpp.o" "gcc" "conversion/CMakeFiles/conversion.dir/header_scan.cpp.o.d"
  "/work/wt/i15/conversion/trace_header.cpp" "conversion/CMakeFiles/conversion.dir/trace_header.cpp.o" "gcc" "conversion/CMakeFiles/conversion.dir/trace_header.cpp.o.d"
  "/work/wt/i15/conversion/trace_paths.cpp" "conversion/CMakeFiles/conversion.dir/trace_paths.cpp.o" "gcc" "conversion/CMakeFiles/conversion.dir/trace_paths.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
