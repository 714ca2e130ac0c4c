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

# Batched compilation: the sources of each library and test program are compiled a batch at
# a time (CMake's unity build), which parses shared headers and instantiates shared templates
# once a batch instead of once a source. File-local names are therefore unique within their
# library. MORVA_UNITY_BUILD=OFF compiles every source on its own.
option(MORVA_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${MORVA_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math -mcx16)
# LLVM's linker links the large test programs several times faster than the default one.
find_program(MORVA_LLD ld.lld)
if(MORVA_LLD)
  add_link_options(-fuse-ld=lld)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # g++ has sized deallocation on from C++14; the replaced global delete forms rely on it.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fsized-deallocation>)
endif()

set(MORVA_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address;undefined' or 'thread'")
# The fuzz build (clang): libFuzzer drives the targets of Tools/Fuzz.
option(MORVA_FUZZ "Build the fuzz targets for libFuzzer" OFF)
if(MORVA_FUZZ)
  add_compile_definitions(MORVA_FUZZ_BUILD=1)
endif()
if(MORVA_SANITIZE)
  list(JOIN MORVA_SANITIZE "," _morva_san)
  add_compile_options(-fsanitize=${_morva_san} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_morva_san})
  add_compile_definitions(MORVA_SANITIZER_BUILD=1)
  # Which sanitizers, the same under g++ and clang (clang 14 defines no __SANITIZE_*__).
  if("address" IN_LIST MORVA_SANITIZE)
    add_compile_definitions(MORVA_ASAN=1)
  endif()
  if("thread" IN_LIST MORVA_SANITIZE)
    add_compile_definitions(MORVA_TSAN=1)
  endif()
  if("undefined" IN_LIST MORVA_SANITIZE)
    # Undefined behaviour fails the run instead of printing and going on.
    add_compile_definitions(MORVA_UBSAN=1)
    add_compile_options(-fno-sanitize-recover=undefined)
    add_link_options(-fno-sanitize-recover=undefined)
    if("thread" IN_LIST MORVA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Beside the thread sanitizer, g++'s dynamic-type check (vptr) doubles every unit's
      # compile time; CI's sanitizer stage runs every other check, the asan preset all of them.
      add_compile_options(-fno-sanitize=vptr)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      # Checks left out inside foreign headers (Tools/ubsan-ignorelist.txt says which and why).
      add_compile_options(-fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/Tools/ubsan-ignorelist.txt)
      # clang 14 cannot emit the function-type check's prologue data for a coroutine whose
      # split parts land in separate sections ("Cannot represent a difference across
      # sections"); the check only covers calls through a pointer of another function type.
      add_compile_options(-fno-sanitize=function)
    endif()
  endif()
endif()

# Sources of an area: every .cpp below DIR except its Tests/ folders, its ScriptBindings/
# folder (the area's binding library, morva_area_bindings) and the subfolders with a build
# file of their own (each places its own sources).
function(morva_area_sources out dir)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  list(FILTER _all EXCLUDE REGEX "/Tests/")
  list(FILTER _all EXCLUDE REGEX "/ScriptBindings/")
  file(GLOB_RECURSE _builds "${dir}/*/CMakeLists.txt")
  foreach(_build ${_builds})
    get_filename_component(_sub "${_build}" DIRECTORY)
    string(LENGTH "${_sub}/" _len)
    foreach(_src ${_all})
      string(SUBSTRING "${_src}" 0 ${_len} _head)
      if(_head STREQUAL "${_sub}/")
        list(REMOVE_ITEM _all "${_src}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# One CTest entry that runs a whole GoogleTest executable in one process:
# morva_gtest_entry(<target> [SUFFIX <name suffix>] [ARGS <extra arguments>...]).
# A process per test would cost more in start-up than the tests take; the executable's own
# output names every failing test, and CTest prints it when the entry fails. In sanitizer
# builds an executable whose MORVA_TEST_SHARDS property is above 1 runs as that many entries
# (GoogleTest's sharding), so its slowest part does not decide the stage's time.
function(morva_gtest_entry target)
  cmake_parse_arguments(G "" "SUFFIX" "ARGS" ${ARGN})
  get_target_property(_shards ${target} MORVA_TEST_SHARDS)
  if(NOT MORVA_SANITIZE OR NOT _shards OR _shards LESS 2)
    add_test(NAME ${target}${G_SUFFIX} COMMAND ${target} ${G_ARGS})
    return()
  endif()
  math(EXPR _last "${_shards} - 1")
  foreach(_i RANGE ${_last})
    add_test(NAME ${target}${G_SUFFIX}.Shard${_i} COMMAND ${target} ${G_ARGS})
    set_tests_properties(${target}${G_SUFFIX}.Shard${_i} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i}")
  endforeach()
endfunction()

# A test program's own sources are compiled with -Og: most of their compile time is code
# generation of test bodies and of the templates they expand, which -O2 makes several times
# slower to build while the code under test keeps its own (library) flags.
# Test bodies sit in a namespace named after their file, around fixtures from anonymous
# namespaces: GCC's warning about such classes says nothing about these programs.
function(morva_test_program_options target)
  target_compile_options(${target} PRIVATE -Og $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# A test executable of an area: morva_add_test(name SOURCES ... LIBS ... [SHARDS n]); SHARDS
# splits its run in sanitizer builds (morva_gtest_entry).
function(morva_add_test name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  morva_test_program_options(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_SHARDS)
    set_target_properties(${name} PROPERTIES MORVA_TEST_SHARDS ${T_SHARDS})
  endif()
  morva_gtest_entry(${name})
endfunction()

# A scenario executable that runs on its own: a CTest test that passes when it exits 0.
function(morva_add_scenario name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  morva_test_program_options(${name})
  # A scenario is one or two sources: batching would gain nothing.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# A library whose folders' build files add their sources (morva_area(<target> PART)):
# morva_library(<target> [ALIAS <short>] [LIBS public...] [PRIVATE_LIBS ...]).
# The alias morva::<short> links the library whole (areas register things at static
# initialisation) plus its public libraries.
function(morva_library target)
  cmake_parse_arguments(A "" "ALIAS" "LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC)
  target_link_libraries(${target} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  if(A_ALIAS)
    add_library(morva::${A_ALIAS} INTERFACE IMPORTED GLOBAL)
    set_target_properties(morva::${A_ALIAS} PROPERTIES
      INTERFACE_LINK_LIBRARIES "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>;${A_LIBS}")
  endif()
endfunction()

# A folder's library: morva_area(<target> [ALIAS <short>] [LIBS public...] [PRIVATE_LIBS ...]
# [EXTRA_SOURCES ...] [EXCLUDE <regex>...]), from this folder's sources (morva_area_sources)
# outside what EXCLUDE matches; the alias as for morva_library.
# A folder whose sources go into a library defined by an earlier build file:
# morva_area(<target> PART [EXCLUDE <regex>...]).
function(morva_area target)
  cmake_parse_arguments(A "PART" "ALIAS" "LIBS;PRIVATE_LIBS;EXTRA_SOURCES;EXCLUDE" ${ARGN})
  morva_area_sources(_srcs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(_regex ${A_EXCLUDE})
    list(FILTER _srcs EXCLUDE REGEX "${_regex}")
  endforeach()
  if(A_PART)
    target_sources(${target} PRIVATE ${_srcs})
    return()
  endif()
  list(APPEND _srcs ${A_EXTRA_SOURCES})
  if(NOT _srcs)
    return()
  endif()
  set(_alias)
  if(A_ALIAS)
    set(_alias ALIAS ${A_ALIAS})
  endif()
  morva_library(${target} ${_alias} LIBS ${A_LIBS} PRIVATE_LIBS ${A_PRIVATE_LIBS})
  target_sources(${target} PRIVATE ${_srcs})
endfunction()

# An area's tests: morva_area_tests(<test target> [SCENARIO_PREFIX <prefix>] LIBS ...): every
# Tests/*.cpp in one executable, and every Tests/Scenarios/Scenario*.cpp as an executable of its
# own, named <prefix>_Scenario<Name> (the prefix is the test target unless given).
function(morva_area_tests target)
  cmake_parse_arguments(T "" "SCENARIO_PREFIX" "LIBS" ${ARGN})
  if(NOT T_SCENARIO_PREFIX)
    set(T_SCENARIO_PREFIX ${target})
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
  if(_tests)
    morva_add_test(${target} SOURCES ${_tests} LIBS ${T_LIBS})
  endif()
  file(GLOB _scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/Scenarios/Scenario*.cpp)
  foreach(src ${_scenarios})
    get_filename_component(n ${src} NAME_WE)
    morva_add_scenario(${T_SCENARIO_PREFIX}_${n} SOURCES ${src} LIBS ${T_LIBS})
  endforeach()
endfunction()

# An area's internal calls, from its ScriptBindings/ build file:
# morva_area_bindings(<Area> [LIBS public...]) makes morva_<area>_bindings above the scripting
# bridge; morva_area_bindings(<Area> INTO <library>) adds to a binding library defined above.
# Sources: the folder's *.cpp and the area's registration unit, which
# Runtime/Scripting/Bindings writes from its table (<Area>Bindings.gen). morva::bindings links
# every binding library whole: the units enter their rows at static initialisation.
function(morva_area_bindings area)
  cmake_parse_arguments(B "" "INTO" "LIBS" ${ARGN})
  if(B_INTO)
    set(_target ${B_INTO})
  else()
    string(TOLOWER ${area} _lower)
    set(_target morva_${_lower}_bindings)
    add_library(${_target} STATIC)
    target_link_libraries(${_target} PUBLIC morva::scripting ${B_LIBS})
    add_dependencies(${_target} morva_bindings_units)
  endif()
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(_unit ${PROJECT_BINARY_DIR}/artifacts/generated/common/runtime/${area}Bindings.gen)
  set_source_files_properties(${_unit} TARGET_DIRECTORY ${_target} PROPERTIES LANGUAGE CXX GENERATED TRUE)
  target_sources(${_target} PRIVATE ${_srcs} ${_unit})
endfunction()

# morva_not_under_asan(<test>...): tests of the calling folder left out of the address-sanitizer
# preset (DISABLED there) until the shut-down leak or fault the caller's comment names is
# mended; their default and thread-sanitizer runs keep them.
function(morva_not_under_asan)
  if("address" IN_LIST MORVA_SANITIZE)
    foreach(_test IN LISTS ARGN)
      if(TEST ${_test})
        set_tests_properties(${_test} PROPERTIES DISABLED TRUE)
      endif()
    endforeach()
  endif()
endfunction()

# morva_not_under_tsan(<test>...): the same for the thread-sanitizer preset, until the race the
# caller's comment names is mended; their default and address-sanitizer runs keep them.
function(morva_not_under_tsan)
  if("thread" IN_LIST MORVA_SANITIZE)
    foreach(_test IN LISTS ARGN)
      if(TEST ${_test})
        set_tests_properties(${_test} PROPERTIES DISABLED TRUE)
      endif()
    endforeach()
  endif()
endfunction()

# Test pools. Play scripts spend most of their wall time waiting on the local platform's
# clocks, so on a small machine they would queue behind each other if they shared the cores'
# slots with busy entries. Each play takes a slot of the "plays" pool, every other entry one of
# the "cpus" pool; Tools/test.sh sizes both (a resource spec file) and runs CTest with their
# sum. Without that file CTest ignores the pools.
# morva_play_entry(<test>): the test goes in the plays pool.
function(morva_play_entry test)
  set_property(GLOBAL APPEND PROPERTY MORVA_PLAY_ENTRIES ${test})
endfunction()

function(morva_collect_tests dir out)
  get_property(_tests DIRECTORY ${dir} PROPERTY TESTS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subdirs})
    morva_collect_tests(${_sub} _sub_tests)
    list(APPEND _tests ${_sub_tests})
  endforeach()
  set(${out} ${_tests} PARENT_SCOPE)
endfunction()

# Deferred to the top-level build file's end. CMake 3.25 sets a test's properties only in its
# own folder, so the pools are written into a file that CTest reads after every folder's tests:
# the include file of the folder the top-level file adds last (cmake/TestPools).
function(morva_assign_test_pools)
  morva_collect_tests(${PROJECT_SOURCE_DIR} _all)
  get_property(_plays GLOBAL PROPERTY MORVA_PLAY_ENTRIES)
  set(_busy ${_all})
  if(_plays)
    list(REMOVE_ITEM _busy ${_plays})
  endif()
  set(_text "# Written by morva_assign_test_pools (cmake/Morva.cmake).\n")
  foreach(_pool IN ITEMS busy plays)
    if(_pool STREQUAL "busy")
      set(_names ${_busy})
      set(_group "cpus:1")
    else()
      set(_names ${_plays})
      set(_group "plays:1")
    endif()
    foreach(_name ${_names})
      string(APPEND _text "set_tests_properties([=[${_name}]=] PROPERTIES RESOURCE_GROUPS ${_group})\n")
    endforeach()
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/TestPools.cmake CONTENT "${_text}")
endfunction()
