file(REMOVE_RECURSE
  "CMakeFiles/corvane_trace_native.dir/src/native.cpp.o"
  "CMakeFiles/corvane_trace_native.dir/src/native.cpp.o.d"
  "corvane_trace/_native.cpython-311-x86_64-linux-gnu.so"
  "corvane_trace/_native.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/corvane_trace_native.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
