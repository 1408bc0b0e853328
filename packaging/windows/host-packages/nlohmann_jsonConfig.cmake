# nlohmann-json is header-only, so the host's copy serves the cross build
# too. Its headers are copied apart: the host's /usr/include must stay out
# of a MinGW build.
set(nlohmann_json_host_headers /usr/include/nlohmann)
if(NOT EXISTS ${nlohmann_json_host_headers}/json.hpp)
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE
      "nlohmann-json headers not found in /usr/include/nlohmann (Debian package nlohmann-json3-dev)")
  return()
endif()
set(nlohmann_json_include_dir ${CMAKE_BINARY_DIR}/host-headers)
file(COPY ${nlohmann_json_host_headers} DESTINATION ${nlohmann_json_include_dir})
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${nlohmann_json_include_dir})
endif()
set(nlohmann_json_FOUND TRUE)
