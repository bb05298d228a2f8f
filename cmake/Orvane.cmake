# orvane_unity(<out> <target> <root> <sources...>)
# Sets <out> to what <target> compiles for `sources` (all under `root`, one of its include folders).
# With ORVANE_UNITY_BUILD, that is generated units of up to 16 files each: every file parses the
# same heavy headers, and compiling them together takes a fraction of the time. A unit includes its
# files by their path under `root`, never by where the checkout lies, so every clone's units are
# the same text and the compiler cache serves them all. Without it, the sources themselves.
function(orvane_unity out target root)
  set(sources ${ARGN})
  if(NOT ORVANE_UNITY_BUILD)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  list(SORT sources)
  set(units)
  set(text "")
  set(count 0)
  list(LENGTH sources remaining)
  foreach(source ${sources})
    file(RELATIVE_PATH relative ${root} ${source})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR remaining "${remaining} - 1")
    if(count EQUAL 16 OR remaining EQUAL 0)
      list(LENGTH units index)
      set(unit ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp)
      set(old "")
      if(EXISTS ${unit})
        file(READ ${unit} old)
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${unit} "${text}")
      endif()
      list(APPEND units ${unit})
      set(text "")
      set(count 0)
    endif()
  endforeach()
  set(${out} ${units} PARENT_SCOPE)
endfunction()

# orvane_library(<name> [DIRS <folders...>] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# Builds every .cpp under the calling folder (and under DIRS, relative to src/) into the static
# library orvane_<name>.
function(orvane_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir ${ARG_DIRS})
    list(APPEND patterns ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    orvane_unity(units orvane_${name} ${PROJECT_SOURCE_DIR}/src ${sources})
    add_library(orvane_${name} STATIC ${units})
    target_include_directories(orvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(orvane_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # A file's unnamed-namespace helpers may sit in a larger unit: GCC then takes the file for a
    # header and warns wrongly that a type in it uses the unnamed namespace.
    target_compile_options(orvane_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  else()
    add_library(orvane_${name} INTERFACE)
    target_include_directories(orvane_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(orvane_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(orvane::${name} ALIAS orvane_${name})
endfunction()

# orvane_test(<name> DEPS <targets...> [SHARDS <n>] [COST <seconds>] [TIMEOUT <seconds>]
#             [ALONE <files...>] [EXCLUDE <files...>])
# One test executable per folder: every .cpp in the calling folder (and its subfolders). CTest runs
# it as one process per shard rather than one per test case: starting a sanitizer build of the
# program and its fixtures (fonts, painted art, a private X server or bus) costs more than most
# cases do. SHARDS splits a long executable so its parts run side by side; COST is its run time on
# two cores, its slowest shard's times the shards (CTestCostData.txt in the build tree holds what a
# full run measured; measure it again when a program's tests grow), so that CTest starts the long
# ones first and each shard's limit covers the slowest. A program whose slowest shard took more than
# two fifths of its limit in a full run on four busy cores (the dashboard's, the Wayland sessions')
# has more. Each entry ends
# with a time-out above its slowest run there (TIMEOUT, else from COST, which leaves room for the
# same run on a machine kept busy by other work, three times as slow): a hang fails that entry, by
# name, within minutes, and the run goes on. A failing case is named in the output, with the command that runs
# it alone and the one that runs its program's tests in the same order again. ALONE files (relative
# to the calling folder) compile as units of their own: one that replaces the global operator new
# would otherwise be inlined into its neighbours' code, where GCC takes the pair for a mismatch.
# EXCLUDE files are not part of the test program (another program's entry point beside the tests).
function(orvane_test name)
  cmake_parse_arguments(ARG "" "SHARDS;COST;TIMEOUT" "DEPS;ALONE;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(file ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(alone)
  foreach(file ${ARG_ALONE})
    list(APPEND alone ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  if(alone)
    list(REMOVE_ITEM sources ${alone})
  endif()
  orvane_unity(units ${name}_tests ${PROJECT_SOURCE_DIR}/tests ${sources})
  add_executable(${name}_tests ${units} ${alone})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} orvane::testsupport GTest::gtest GTest::gmock)
  # The folders a test program uses live in one generated file of its own, not on every compile
  # line, so the other objects do not depend on where the checkout lies.
  set(paths_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_TestPaths.cpp)
  file(CONFIGURE OUTPUT ${paths_source} CONTENT [=[
#include "support/TestPaths.h"
namespace orvane::test {
std::filesystem::path sourceDirectory() { return "@CMAKE_CURRENT_SOURCE_DIR@"; }
std::filesystem::path resourceDirectory() { return "@ORVANE_RESOURCE_DIR@"; }
std::filesystem::path buildDirectory() { return "@CMAKE_CURRENT_BINARY_DIR@"; }
}
]=] @ONLY)
  target_sources(${name}_tests PRIVATE ${paths_source})
  # Test files keep their helpers in a namespace of their own, since a folder's tests compile
  # together (ORVANE_UNITY_BUILD).
  set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${name}_tests PRIVATE -Wno-subobject-linkage)
  orvane_test_run(${name}_tests SHARDS ${ARG_SHARDS} COST ${ARG_COST} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# orvane_test_run(<executable> [SUFFIX <text>] [FILTER <gtest filter>] [SHARDS <n>] [COST <seconds>]
#                 [TIMEOUT <seconds per entry>] [ENVIRONMENT <VAR=value...>])
# Registers the runs of a test executable with CTest: one entry per shard, named
# <executable><suffix>, or <executable><suffix>.<i>of<n> when it is split.
function(orvane_test_run target)
  cmake_parse_arguments(ARG "" "SUFFIX;FILTER;SHARDS;COST;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 1)
  endif()
  # Shuffled, a new order each run, so that no test leans on what an earlier one left behind; the
  # test program prints the seed and the command that runs the same order again.
  set(arguments --gtest_brief=1 --gtest_print_time=0 --gtest_shuffle)
  if(ARG_FILTER)
    list(APPEND arguments --gtest_filter=${ARG_FILTER})
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  math(EXPR cost "${ARG_COST} / ${ARG_SHARDS}")
  # Three times its run on two cores, and three minutes for the start of its servers and fixtures
  # on a busy machine.
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  else()
    math(EXPR timeout "${cost} * 3 + 180")
  endif()
  foreach(index RANGE ${last})
    set(test_name ${target}${ARG_SUFFIX})
    set(environment ORVANE_TEST=1 ${ARG_ENVIRONMENT})
    if(ARG_SHARDS GREATER 1)
      math(EXPR shown "${index} + 1")
      string(APPEND test_name ".${shown}of${ARG_SHARDS}")
      list(APPEND environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
    endif()
    add_test(NAME ${test_name} COMMAND ${target} ${arguments})
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${environment}" COST ${cost} TIMEOUT ${timeout})
  endforeach()
endfunction()

# orvane_benchmark(<name> SOURCES <files...> DEPS <targets...>)
function(orvane_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name}_bench ${ARG_SOURCES})
  target_link_libraries(${name}_bench PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name}_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # Measurements draw the program's own art and fonts: without them they time empty pictures.
  add_dependencies(${name}_bench orvane_resources)
endfunction()
