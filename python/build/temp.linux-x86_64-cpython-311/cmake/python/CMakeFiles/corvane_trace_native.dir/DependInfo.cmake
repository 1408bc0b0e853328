
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/i15/python/src/native.cpp" "python/CMakeFiles/corvane_trace_native.dir/src/native.cpp.o" "gcc" "python/CMakeFiles/corvane_trace_native.dir/src/native.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/i15/python/build/temp.linux-x86_64-cpython-311/cmake/conversion/CMakeFiles/conversion.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
