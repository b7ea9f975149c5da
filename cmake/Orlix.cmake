# Project helpers: every library and test target is declared the same way, and
# a misspelt keyword is an error rather than a silently ignored argument.

include(CMakeParseArguments)
include(${CMAKE_CURRENT_LIST_DIR}/CompiledAlone.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

# Sources of the list in CompiledAlone.cmake are left out of the batches the
# unity build compiles together.
function(orlix_compile_alone)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE)
    file(RELATIVE_PATH relative "${ORLIX_SOURCE_ROOT}" "${path}")
    if(relative IN_LIST ORLIX_COMPILED_ALONE)
      set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(orlix_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PUBLIC_DEPENDS;QT" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orlix_add_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    # A subsystem whose code has not arrived yet still builds as a library, so
    # the dependency graph is in place from the start.
    set(placeholder "${CMAKE_CURRENT_BINARY_DIR}/${name}_unit.cpp")
    file(WRITE "${placeholder}" "// ${name}: no sources yet\n")
    set(sources "${placeholder}")
  endif()
  add_library(${name} STATIC ${sources})
  orlix_compile_alone(${sources})
  target_include_directories(${name} PUBLIC "${ORLIX_SOURCE_ROOT}" "${ORLIX_SOURCE_ROOT}/platform")
  target_compile_options(${name} PRIVATE ${ORLIX_WARNINGS})
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::${component})
  endforeach()
  if(ARG_PUBLIC_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPENDS})
  endif()
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
  orlix_precompile(${name} SOURCES ${sources})
endfunction()

# One GoogleTest executable per folder of tests. Each test suite of it is one
# CTest entry (ctest -R <Suite>; ctest -L <executable> runs them all), run in
# a fresh home and temporary folder (see tests/support); the output names
# every case that fails. A last entry,
# <executable>.others, runs whatever case no suite entry took, so none is
# lost. With -DORLIX_TEST_EACH_CASE=ON every case is an entry of its own
# instead, which costs a process per case.
option(ORLIX_TEST_EACH_CASE "One CTest entry per GoogleTest case instead of one per suite" OFF)

# The test programs are linked by lld where it is installed: each takes in
# most of the libraries, which the default linker takes several times as long
# to link. The program itself keeps the default linker, whose packed
# relocations start it faster.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" ORLIX_LINKER_LLD)

function(orlix_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;QT" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orlix_add_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  orlix_compile_alone(${ARG_SOURCES})
  # The tests' sources are cheap to compile but for the headers they
  # include: twice as many to a unit build in about four fifths of the time.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${ORLIX_TEST_UNITY_BATCH_SIZE})
  target_compile_options(${name} PRIVATE ${ORLIX_WARNINGS})
  target_link_libraries(${name} PRIVATE orlix_test_support ${ARG_DEPENDS})
  if(ORLIX_LINKER_LLD)
    target_link_options(${name} PRIVATE -fuse-ld=lld)
  endif()
  # Not optimised, whatever the program is: the code under test is in the
  # libraries, and the tests' own code builds in half the time -O2 takes (the
  # tests then run about 5 % longer).
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT ORLIX_SANITIZE)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::${component})
  endforeach()
  orlix_precompile(${name} TEST SOURCES ${ARG_SOURCES})
  set(environment "QT_QPA_PLATFORM=offscreen;TMPDIR=${ORLIX_TEST_TEMP}")
  if(ORLIX_TEST_EACH_CASE)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${environment}")
    return()
  endif()
  orlix_add_test_suites(${name} "${environment}" ${ARG_SOURCES})
endfunction()

# The suites that the sources define (TEST, TEST_F, TEST_P, TYPED_TEST and
# TYPED_TEST_P), one CTest entry each.
function(orlix_add_test_suites name environment)
  set(suites "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE)
    # A suite added to a file is seen at the next build.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
    file(STRINGS "${path}" definitions
      REGEX "^[ \t]*(TYPED_TEST_P|TYPED_TEST|TEST_P|TEST_F|TEST)[ \t]*\\([ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*,")
    foreach(definition IN LISTS definitions)
      string(REGEX REPLACE "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z0-9_]+).*" "\\1" suite "${definition}")
      list(APPEND suites "${suite}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  list(SORT suites)
  set(all "")
  foreach(suite IN LISTS suites)
    # Plain and fixture cases, typed ones (Suite/0.Case) and parameterised
    # ones (Prefix/Suite.Case/0).
    set(filter "${suite}.*:${suite}/*:*/${suite}.*:*/${suite}/*")
    string(APPEND all ":${filter}")
    set(entry "${suite}")
    get_property(taken GLOBAL PROPERTY ORLIX_TEST_ENTRIES)
    if(entry IN_LIST taken)
      set(entry "${name}.${suite}")
    endif()
    set_property(GLOBAL APPEND PROPERTY ORLIX_TEST_ENTRIES "${entry}")
    add_test(NAME "${entry}" COMMAND ${name} "--gtest_filter=${filter}")
    # A suite runs its cases one after another: bounded as a whole.
    set_tests_properties("${entry}" PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 1200 LABELS "${name}")
  endforeach()
  string(REGEX REPLACE "^:" "" all "${all}")
  if(all)
    add_test(NAME "${name}.others" COMMAND ${name} "--gtest_filter=-${all}")
  else()
    add_test(NAME "${name}.others" COMMAND ${name})
  endif()
  set_tests_properties("${name}.others" PROPERTIES ENVIRONMENT "${environment}" LABELS "${name}")
endfunction()
