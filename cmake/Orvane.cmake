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
    add_library(orvane_${name} STATIC ${sources})
    target_include_directories(orvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(orvane_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    # Some libraries use each other (a session's views and its controller, the shell and its
    # pages): the linker goes round such a group several times, so that an object taken in on a
    # late pass still finds what it needs.
    set_property(TARGET orvane_${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
  else()
    add_library(orvane_${name} INTERFACE)
    target_include_directories(orvane_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(orvane_${name} INTERFACE ${ARG_DEPS})
  endif()
  add_library(orvane::${name} ALIAS orvane_${name})
endfunction()

# orvane_test(<name> DEPS <targets...>)
# One test executable per folder: every .cpp in the calling folder (and its subfolders).
function(orvane_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} orvane::testsupport GTest::gtest GTest::gmock)
  # The two folders a test program reads live in one generated file of its own, not on every
  # compile line, so the other objects do not depend on where the checkout lies.
  set(paths_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_TestPaths.cpp)
  file(CONFIGURE OUTPUT ${paths_source} CONTENT [=[
#include "support/TestPaths.h"
namespace orvane::test {
std::filesystem::path sourceDirectory() { return "@CMAKE_CURRENT_SOURCE_DIR@"; }
std::filesystem::path resourceDirectory() { return "@ORVANE_RESOURCE_DIR@"; }
}
]=] @ONLY)
  target_sources(${name}_tests PRIVATE ${paths_source})
  set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "ORVANE_TEST=1")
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
