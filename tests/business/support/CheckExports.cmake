# Reads the dynamic symbol table of libzemto.so and fails unless every name
# in `expected` is there as a function; with `no_cxx_names` set, also when a
# C++ name leaks out. Included by a folder's CheckExports.cmake, which sets
# both and is run with -DNM=<nm> -DLIBRARY=<libzemto.so>.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

set(missing "")
foreach(name ${expected})
  if(NOT symbols MATCHES "[0-9a-f]+ T ${name}\n")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not exported as functions: ${missing}")
endif()
if(no_cxx_names AND symbols MATCHES " [A-Za-z] (_Z[^\n]*)")
  message(FATAL_ERROR "C++ name exported: ${CMAKE_MATCH_1}")
endif()
