# Precompiled headers: every translation unit of the libraries and the tests
# reads the C++ library, Qt and GoogleTest headers from a header compiled
# once, instead of parsing them again (about three processor-seconds a unit,
# most of what a test's source costs to compile). Three headers serve the
# whole tree, each compiled by a target of its own that the others reuse:
#   orlix_pch_core     libraries that use Qt Core (and Gui) but no widgets
#   orlix_pch_widgets  libraries that use Qt Widgets
#   orlix_pch_tests    the test programs (GoogleTest, not optimised)
# The compiler takes a precompiled header only where it was made with the same
# options and every macro it was made with defined alike, so each is made with
# the least its users share (a unit that has more is served all the same).
# Each holds the C++ and Qt headers that its users' sources (and their own
# headers) include outside any #if, of the Qt modules that all of them use; C
# library, system and X11 headers stay where their sources include them
# (their macros must not reach the sources that do not).
# Clang refuses a header made with fewer macros than its user has, so a
# build with Clang (the fuzz build) parses the headers in every unit.
# Configure -DORLIX_PRECOMPILED_HEADERS=OFF to parse every header in every unit.
option(ORLIX_PRECOMPILED_HEADERS "Compile the library headers once for every unit" ON)

# Module-wide headers (every class of a Qt module) would cost more to load in
# every unit than the few classes a source uses cost to parse.
set(ORLIX_PRECOMPILED_SKIPPED QtCore QtGui QtWidgets QtXml QtNetwork QtDBus QtTest QtPrintSupport QtSvg
    QtOpenGL QtOpenGLWidgets QtConcurrent)

# Whether HEADER (as included: <vector>, <QString>, <QtGui/QImage>,
# <gtest/gtest.h>) may go into a precompiled header that makes the Qt
# MODULES (Core, Gui, Widgets) and, with TEST, GoogleTest available.
function(orlix_precompilable header modules test out)
  set(${out} FALSE PARENT_SCOPE)
  get_target_property(qt_core_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  list(GET qt_core_dirs 0 qt_core_dir)
  get_filename_component(qt_dir "${qt_core_dir}" DIRECTORY)
  if(header MATCHES "^[a-z_]+$")
    # The C++ library's own, but assert's, which reads NDEBUG where it is included.
    if(NOT header MATCHES "^c?assert$")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  elseif(header MATCHES "^gtest/gtest\\.h$")
    set(${out} ${test} PARENT_SCOPE)
  elseif(header MATCHES "^Qt([A-Za-z]+)/Q[A-Za-z]+$")
    if(CMAKE_MATCH_1 IN_LIST modules AND EXISTS "${qt_dir}/${header}")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  elseif(header MATCHES "^Q[A-Za-z]+$" AND NOT header IN_LIST ORLIX_PRECOMPILED_SKIPPED)
    foreach(module IN LISTS modules)
      if(EXISTS "${qt_dir}/Qt${module}/${header}")
        set(${out} TRUE PARENT_SCOPE)
      endif()
    endforeach()
  endif()
endfunction()

# The headers that FILE includes outside any conditional, as precompiled-header
# entries (<name>), that the header of TIER may hold: appended to OUT.
function(orlix_precompiled_headers_of file modules test out)
  set(found ${${out}})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*(if|endif|include[ \t]*<)")
  set(depth 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*if")
      math(EXPR depth "${depth} + 1")
    elseif(line MATCHES "^[ \t]*#[ \t]*endif")
      math(EXPR depth "${depth} - 1")
    elseif(depth EQUAL 0 AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(NOT "<${header}>" IN_LIST found)
        orlix_precompilable("${header}" "${modules}" ${test} take)
        if(take)
          list(APPEND found "<${header}>")
        endif()
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Whether TARGET links LIBRARY, itself or through the project's libraries it
# links.
function(orlix_links target library out)
  set(${out} FALSE PARENT_SCOPE)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    if(library IN_LIST links)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    list(APPEND pending ${links})
  endwhile()
endfunction()

# The target that compiles the header of TIER (core, widgets or tests), made
# at its first user.
function(orlix_precompiled_tier tier)
  set(name orlix_pch_${tier})
  if(TARGET ${name})
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/precompiled/${name}.cpp")
  if(NOT EXISTS "${source}")
    file(WRITE "${source}" "// Compiles the precompiled header that the other targets reuse.\n")
  endif()
  add_library(${name} OBJECT "${source}")
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF)
  target_compile_options(${name} PRIVATE ${ORLIX_WARNINGS})
  if(tier STREQUAL "core")
    target_link_libraries(${name} PRIVATE Qt6::Core)
  elseif(tier STREQUAL "widgets")
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest Qt6::Widgets)
    # As the tests are compiled (see orlix_add_test).
    if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT ORLIX_SANITIZE)
      target_compile_options(${name} PRIVATE -O0)
    endif()
  endif()
endfunction()

# Lets TARGET (a library, or with TEST a test program) reuse the precompiled
# header of its tier, which gains the headers its SOURCES include.
function(orlix_precompile target)
  cmake_parse_arguments(ARG "TEST" "" "SOURCES" ${ARGN})
  if(NOT ORLIX_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  if(ARG_TEST)
    set(tier tests)
    set(modules Core Gui Widgets)
  else()
    orlix_links(${target} Qt6::Widgets widgets)
    if(widgets)
      set(tier widgets)
      set(modules Core Gui Widgets)
    else()
      set(tier core)
      set(modules Core)
    endif()
  endif()
  orlix_precompiled_tier(${tier})
  get_property(headers GLOBAL PROPERTY ORLIX_PRECOMPILED_${tier})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE)
    if(NOT path MATCHES "\\.(cpp|cc|cxx)$" OR NOT EXISTS "${path}")
      continue()
    endif()
    orlix_precompiled_headers_of("${path}" "${modules}" ${ARG_TEST} headers)
    # and its header's, which it includes
    string(REGEX REPLACE "\\.[a-z]+$" ".h" header "${path}")
    if(EXISTS "${header}")
      orlix_precompiled_headers_of("${header}" "${modules}" ${ARG_TEST} headers)
    endif()
  endforeach()
  list(SORT headers)
  set_property(GLOBAL PROPERTY ORLIX_PRECOMPILED_${tier} "${headers}")
  set_property(TARGET orlix_pch_${tier} PROPERTY PRECOMPILE_HEADERS "${headers}")
  target_precompile_headers(${target} REUSE_FROM orlix_pch_${tier})
  if(ARG_TEST)
    # What moc makes of a test program is mostly nothing: loading the header
    # would cost more than the little there is to parse.
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()
