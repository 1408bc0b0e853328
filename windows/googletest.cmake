# GoogleTest for the target, built once per build folder from Debian's
# sources (package googletest) and installed into it, so that the tests'
# find_package(GTest) finds a MinGW build rather than none.
set(googletest_source /usr/src/googletest)
set(googletest_prefix ${CMAKE_BINARY_DIR}/googletest)
set(googletest_config ${googletest_prefix}/lib/cmake/GTest/GTestConfig.cmake)

if(NOT EXISTS ${googletest_config} AND EXISTS ${googletest_source}/CMakeLists.txt)
  message(STATUS "Building GoogleTest for ${CMAKE_SYSTEM_NAME}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${googletest_source} -B ${googletest_prefix}-build
            -G ${CMAKE_GENERATOR} --toolchain ${CMAKE_TOOLCHAIN_FILE}
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=${googletest_prefix}
            -DBUILD_SHARED_LIBS=OFF
    OUTPUT_QUIET RESULT_VARIABLE configured)
  if(configured EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${googletest_prefix}-build --target install
                    OUTPUT_QUIET RESULT_VARIABLE built)
  endif()
  if(NOT configured EQUAL 0 OR NOT built EQUAL 0)
    message(WARNING "GoogleTest could not be built for ${CMAKE_SYSTEM_NAME}")
  endif()
endif()

if(EXISTS ${googletest_config})
  set(GTest_DIR ${googletest_prefix}/lib/cmake/GTest CACHE PATH "GoogleTest for the target" FORCE)
endif()
