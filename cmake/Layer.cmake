# SPDX-License-Identifier: GPL-3.0-or-later
# add_layer(NAME [DEPS lib...] [TEST_DEPS lib...])
# One static library from the *.cpp files of the current folder; the *_test.cpp
# files beside them become NAME_tests, one GoogleTest program whose test cases
# are ctest entries of their own (NAME.Suite.Case). The web edition
# (EMSCRIPTEN) builds the portable layers whole, without their tests; a layer
# it does not build is not added there at all (host/CMakeLists.txt).
include(GoogleTest)

# add_gtest_cases(TARGET PREFIX WORKING_DIRECTORY)
# Every test case of the GoogleTest program TARGET as its own ctest entry,
# PREFIX.Suite.Case, run in WORKING_DIRECTORY. The cases are listed when ctest
# runs, not at build time, so a build never runs a test program.
function(add_gtest_cases target prefix dir)
  gtest_discover_tests(${target} TEST_PREFIX "${prefix}." WORKING_DIRECTORY ${dir}
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

function(add_layer name)
  cmake_parse_arguments(L "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    message(FATAL_ERROR "add_layer(${name}): no .cpp file in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  if(KORMALINTA_TESTS)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    if(tests)
      add_executable(${name}_tests ${tests})
      target_link_libraries(${name}_tests PRIVATE ${name} ${L_TEST_DEPS} GTest::gtest GTest::gtest_main)
      add_gtest_cases(${name}_tests ${name} ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
  endif()
endfunction()
