# zemto_c_host(NAME)
# For a folder with CHost.c (a C program built on support/CHost.h) and
# CheckExports.cmake: builds the program as NAME_c_host against the library,
# and adds the tests NAME_c_host, which runs it, and NAME_exports, which reads
# the library's dynamic symbols with nm -D.
function(zemto_c_host name)
  if(NOT ZEMTO_TESTS)
    return()
  endif()
  find_package(SQLite3 REQUIRED)
  add_executable(${name}_c_host CHost.c)
  target_compile_definitions(${name}_c_host PRIVATE ZEMTO_LIBRARY_PATH="$<TARGET_FILE:zemto>")
  target_link_libraries(${name}_c_host PRIVATE SQLite::SQLite3 ${CMAKE_DL_LIBS})
  zemto_warnings(${name}_c_host)
  add_dependencies(${name}_c_host zemto)
  add_test(NAME ${name}_c_host COMMAND ${name}_c_host)
  add_test(NAME ${name}_exports
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:zemto>
            -P ${CMAKE_CURRENT_SOURCE_DIR}/CheckExports.cmake)
  set_tests_properties(${name}_c_host ${name}_exports PROPERTIES LABELS core TIMEOUT 60)
  # The exports check reads the library, which the program brings along.
  set_property(GLOBAL APPEND PROPERTY ZEMTO_CORE_TESTS ${name}_c_host)
endfunction()
