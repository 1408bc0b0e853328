# CLI11 is header-only, so the host's copy serves the cross build too. Its
# headers are copied apart: the host's /usr/include must stay out of a
# MinGW build.
set(CLI11_host_headers /usr/include/CLI)
if(NOT EXISTS ${CLI11_host_headers}/CLI.hpp)
  set(CLI11_FOUND FALSE)
  set(CLI11_NOT_FOUND_MESSAGE "CLI11 headers not found in /usr/include/CLI (Debian package libcli11-dev)")
  return()
endif()
set(CLI11_include_dir ${CMAKE_BINARY_DIR}/host-headers)
file(COPY ${CLI11_host_headers} DESTINATION ${CLI11_include_dir})
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CLI11_include_dir})
endif()
set(CLI11_FOUND TRUE)
