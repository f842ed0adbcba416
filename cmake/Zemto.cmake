# Helper functions shared by every folder of the build.
include(GoogleTest)

# The test programs' own sources compile without optimisation: optimising
# GoogleTest's expanded assertions took about half of a test file's compile
# time, in the sanitizer builds more, and bought nothing. The code under test
# keeps the build's own options.
set(ZEMTO_TEST_CODE_OPTIONS -O0 CACHE STRING "Compile options added to the test programs' own sources")

function(zemto_test_code target)
  target_compile_options(${target} PRIVATE ${ZEMTO_TEST_CODE_OPTIONS})
endfunction()

function(zemto_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZEMTO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Every direct subfolder of DIR that has a CMakeLists.txt, in name order.
function(zemto_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# mivat_area(NAME [DEPS area...] [LIBS lib...])
# One area of the foundation library: every .cpp of the calling folder becomes the
# static library mivat_NAME. DEPS names other areas, LIBS outside libraries.
function(mivat_area name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target mivat_${name})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    set(scope PUBLIC)
    zemto_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR}/foundation)
  foreach(dep ${A_DEPS})
    target_link_libraries(${target} ${scope} mivat_${dep})
  endforeach()
  if(A_LIBS)
    target_link_libraries(${target} ${scope} ${A_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY MIVAT_AREAS ${target})
endfunction()

# zemto_test(NAME SOURCES file... [LIBS lib...] [LABELS label...])
# A GoogleTest program whose cases are registered one by one with CTest, or,
# with ZEMTO_TEST_PER_PROGRAM, the whole program as one CTest test.
# Label "core" marks suites that also run in the sanitizer build.
function(zemto_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ZEMTO_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    ZEMTO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZEMTO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  zemto_warnings(${name})
  zemto_test_code(${name})
  if("tsan" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY ZEMTO_TSAN_TESTS ${name})
  endif()
  if("core" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY ZEMTO_CORE_TESTS ${name})
  endif()
  if(ZEMTO_TEST_PER_PROGRAM)
    # All cases of the program in one process, one after the other.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 1500)
    if(T_LABELS)
      set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # The labels are set by a script of their own that CTest reads after the
  # discovered list: PROPERTIES of gtest_discover_tests would flatten a list
  # of labels, reading the second one as a property name.
  if(T_LABELS)
    set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${label_script}"
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
  endif()
endfunction()

# zemto_bench(NAME SOURCES file... [LIBS lib...])
function(zemto_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    ZEMTO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZEMTO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  zemto_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# zemto_fuzz(NAME SOURCES file... [LIBS lib...])
# A libFuzzer target; built only in the fuzz build, run by scripts/test.sh.
function(zemto_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZEMTO_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  zemto_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY ZEMTO_FUZZ_TARGETS ${name})
endfunction()

# The build targets of the test command's sanitizer and fuzz stages, each
# building only what its stage runs rather than the whole tree:
#   tests_core   the programs of the suites labelled "core" (so a suite to be
#                run under AddressSanitizer and UBSan is a zemto_test),
#   tests_tsan   the programs of the suites labelled "tsan" (likewise),
#   fuzz_targets every libFuzzer target.
# The window test programs that the sanitizer stage runs as well join the
# target tests_san_windows with zemto_sanitized_window_test.
# What a program needs at run time beyond its libraries (the template
# database, the platform double, libzemto.so) it names with add_dependencies,
# so these targets bring it along. Called once, after every folder is read.
function(zemto_add_stage_targets)
  get_property(programs GLOBAL PROPERTY ZEMTO_CORE_TESTS)
  add_custom_target(tests_core)
  if(programs)
    add_dependencies(tests_core ${programs})
  endif()
  get_property(programs GLOBAL PROPERTY ZEMTO_SAN_WINDOW_TESTS)
  add_custom_target(tests_san_windows)
  if(programs)
    add_dependencies(tests_san_windows ${programs})
  endif()
  get_property(programs GLOBAL PROPERTY ZEMTO_TSAN_TESTS)
  add_custom_target(tests_tsan)
  if(programs)
    add_dependencies(tests_tsan ${programs})
  endif()
  get_property(programs GLOBAL PROPERTY ZEMTO_FUZZ_TARGETS)
  add_custom_target(fuzz_targets)
  if(programs)
    add_dependencies(fuzz_targets ${programs})
  endif()
endfunction()

# zemto_sanitized_window_test(PROGRAM TEST...)
# The window test program PROGRAM, whose CTest entries are TEST..., also runs
# in the test command's sanitizer stage: the program joins the target
# tests_san_windows and its entries get the label "sanwindow".
function(zemto_sanitized_window_test program)
  set_property(GLOBAL APPEND PROPERTY ZEMTO_SAN_WINDOW_TESTS ${program})
  set_property(TEST ${ARGN} APPEND PROPERTY LABELS sanwindow)
endfunction()

# The targets of DIR and of every folder below it.
function(zemto_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    zemto_targets_below(${child} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Every window source spends much of its compile time reading wx's headers.
# The window libraries share one precompiled copy of them. The test programs
# do not: their compile time goes to the test code itself, and loading a
# precompiled header that large costs about what it saves them. Called once,
# after every folder is read.
function(zemto_use_wx_pch)
  if(NOT ZEMTO_PCH OR NOT TARGET zemto_wx)
    return()
  endif()
  set(empty ${PROJECT_BINARY_DIR}/wx_pch_host.cpp)
  file(WRITE ${empty} "")
  add_library(zemto_wx_pch OBJECT ${empty})
  target_link_libraries(zemto_wx_pch PRIVATE zemto_wx)
  target_precompile_headers(zemto_wx_pch PRIVATE <wx/wx.h> <wx/dataview.h> <wx/webview.h>)

  zemto_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(type STREQUAL "STATIC_LIBRARY" AND links AND "zemto_wx" IN_LIST links)
      target_precompile_headers(${target} REUSE_FROM zemto_wx_pch)
    endif()
  endforeach()
endfunction()
