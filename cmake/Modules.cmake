# Build cost. Unity builds compile a target's sources many at a time in one unit, so the headers
# they share are parsed, and the inline and template functions they share are optimised, once per
# batch rather than once per file (SB_UNITY; at 32 a unit needs about 1.3 GB, and the whole build
# costs a sixth less CPU time than at 8).
# Precompiled headers hold the heavy third-party and standard headers nearly every unit includes;
# they are built once for the libraries and once for the test programs (which compile as -fPIE
# and with GoogleTest, so cannot share the libraries' copy), and every other target of the kind
# reuses them (SB_PCH); the benchmarks compile as the libraries do and reuse theirs.
option(SB_UNITY "Compile each target's sources in batches (unity build)" ON)
option(SB_PCH "Precompile the heavy headers every unit includes" ON)
set(SB_UNITY_BATCH 32 CACHE STRING "Sources per unity batch")
if(SB_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source is an included file, and there GCC warns of a class (or a coroutine's
  # frame) holding a type from the anonymous namespace: a warning meant for headers.
  add_compile_options(-Wno-subobject-linkage)
endif()
set(SB_PCH_HEADERS <algorithm> <functional> <map> <memory> <optional> <string> <string_view>
    <unordered_map> <vector> <glm/glm.hpp> <nlohmann/json.hpp>)
set(SB_PCH_TEST_HEADERS ${SB_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

# Gives target its batches and the precompiled headers of its kind (LIB or TEST); the first
# target of a kind builds them, the rest reuse them.
function(sb_build_cost target kind)
  # No NAME_EXPORTS macro: nothing reads it, and a precompiled header is only reused by units
  # whose macros match the ones it was built with.
  set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  if(SB_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SB_UNITY_BATCH})
  endif()
  if(NOT SB_PCH)
    return()
  endif()
  get_property(host GLOBAL PROPERTY SB_PCH_HOST_${kind})
  if(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
  else()
    set_property(GLOBAL PROPERTY SB_PCH_HOST_${kind} ${target})
    if(kind STREQUAL "LIB")
      target_precompile_headers(${target} PRIVATE ${SB_PCH_HEADERS})
    else()
      target_precompile_headers(${target} PRIVATE ${SB_PCH_TEST_HEADERS})
    endif()
  endif()
endfunction()

# One shared library per source folder; a folder with no sources yet adds nothing.
# Shared, so that every component's registration in the library runs when it loads.
# More folders may join the first with MORE (the game's folders reach each other both ways).
function(sb_module name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;MORE" ${ARGN})
  set(sources)
  foreach(d ${dir} ${ARG_MORE})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} SHARED ${sources})
  sb_build_cost(${name} LIB)
  set_property(GLOBAL APPEND PROPERTY SB_SHARED_MODULES ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ctest runs each test case of a program as a process of its own, or (SB_TESTS_BY_PROGRAM) each
# program whole, split into SB_TEST_SHARDS parts by GoogleTest's sharding.
option(SB_TESTS_BY_PROGRAM "Run each test program whole (in shards) rather than case by case" OFF)
set(SB_TEST_SHARDS 3 CACHE STRING "Parts each test program runs in with SB_TESTS_BY_PROGRAM")

# One test program per folder under tests/ that holds *_test.cpp files.
function(sb_test_folder dir)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${dir}")
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} sb_testing GTest::gtest GTest::gmock)
  # The release tests run in seconds, but their units are the heaviest to compile: unoptimised,
  # they cost about a seventh less to build than at -O1 and run as fast (the time is spent in the
  # game's libraries they link, which keep -O2).
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  sb_build_cost(${name} TEST)
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  # The sanitizer build makes only what its tests run (target sb_unit_tests).
  if(ARG_LABEL STREQUAL "unit")
    set_property(GLOBAL APPEND PROPERTY SB_UNIT_TEST_PROGRAMS ${name})
  endif()
  if(SB_TESTS_BY_PROGRAM)
    # Under the sanitizers a test program takes about 0.2 s to start, longer than most of its
    # cases run: each program runs whole, in a few shards so that ctest -j still spreads them.
    foreach(shard RANGE 1 ${SB_TEST_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${name}.${shard} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
      set_tests_properties(${name}.${shard} PROPERTIES LABELS ${ARG_LABEL}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${SB_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  else()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      PROPERTIES LABELS ${ARG_LABEL}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
