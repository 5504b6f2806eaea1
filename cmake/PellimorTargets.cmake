# Small helpers shared by the folder CMakeLists files.

# pellimor_glob_sources(<var> <dir>...): the .cpp/.c files of the given folders (not recursive).
function(pellimor_glob_sources var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  list(SORT result)
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# pellimor_unity_build(<target>): with PELLIMOR_UNITY, compile the target's sources a few files at a time in one
# translation unit: the large targets spend most of their compile time on the same headers. A source whose names
# clash with its neighbours' (or that includes Qt, whose keyword macros clash with ours) is marked
# SKIP_UNITY_BUILD_INCLUSION where its target is made.
function(pellimor_unity_build target)
  if(PELLIMOR_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

# pellimor_add_test_program(<name> SOURCES_DIR <dir> LIBS <libs...>): one GoogleTest program for a test area,
# built from every .cpp under <dir> (recursively) except those in folders named "programs", which hold helper
# programs that tests start as separate processes; each test case becomes one CTest test, or with
# PELLIMOR_TEST_SHARDS=N each program becomes N CTest tests that split its test cases between them.
function(pellimor_add_test_program name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/programs/")
  list(SORT sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # GoogleTest and the standard headers that most tests use are read once per program, from a precompiled header
  # (clang leaves its time out of it, so that ccache can keep it).
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <algorithm> <array> <chrono> <cstdint> <cstring>
    <filesystem> <fstream> <functional> <map> <memory> <optional> <set> <sstream> <string> <thread> <utility>
    <vector>)
  target_compile_options(${name} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
  # The test code itself is not optimised in any build: the code under test keeps its build's flags (the sanitizer
  # build's -O1 among them, under which its tests take two thirds of the time), and optimising the test bodies cost
  # more compile time than the tests run.
  target_compile_options(${name} PRIVATE -O0)
  pellimor_unity_build(${name})
  if(PELLIMOR_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A fixture in a file's anonymous namespace is that file's own; gcc says otherwise once files share a unit.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  if(PELLIMOR_TEST_SHARDS GREATER 0)
    # A few processes, each running its share of the program's test cases: under the sanitizers a start of the
    # program costs seconds, more than most of its test cases.
    math(EXPR last "${PELLIMOR_TEST_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${name}.shard${index} COMMAND ${name})
      set_tests_properties(${name}.shard${index} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${PELLIMOR_TEST_SHARDS};GTEST_SHARD_INDEX=${index}"
        TIMEOUT 3600)
    endforeach()
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endif()
endfunction()
