# Project helpers: every library and test target is declared the same way, and
# a misspelt keyword is an error rather than a silently ignored argument.

include(CMakeParseArguments)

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
endfunction()

# One GoogleTest executable per folder of tests; each test case becomes its own
# CTest entry, run in a fresh home and temporary folder (see tests/support).
function(orlix_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;QT" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orlix_add_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORLIX_WARNINGS})
  target_link_libraries(${name} PRIVATE orlix_test_support ${ARG_DEPENDS})
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::${component})
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
