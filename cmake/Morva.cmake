# Project-wide compile settings and the helpers every area's CMakeLists uses.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

find_program(MORVA_CCACHE ccache)
if(MORVA_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${MORVA_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${MORVA_CCACHE}")
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math -mcx16)

set(MORVA_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address;undefined' or 'thread'")
if(MORVA_SANITIZE)
  list(JOIN MORVA_SANITIZE "," _morva_san)
  add_compile_options(-fsanitize=${_morva_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_morva_san})
  add_compile_definitions(MORVA_SANITIZER_BUILD=1)
endif()

# Sources of an area: every .cpp below DIR except its Tests/ folders.
function(morva_area_sources out dir)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  list(FILTER _all EXCLUDE REGEX "/Tests/")
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# A test executable of an area: morva_add_test(name SOURCES ... LIBS ...).
# Tests are discovered at test time so that building never runs them.
function(morva_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# A scenario executable that runs on its own: a CTest test that passes when it exits 0.
function(morva_add_scenario name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
endfunction()
