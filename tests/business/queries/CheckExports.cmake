# Checks the dynamic symbol table of libzemto.so: every C entry point of the
# local database's queries is there, and no C++ name leaks out.
# Run with -DNM=<nm> -DLIBRARY=<libzemto.so>.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()

set(expected _CreateDB_01 _GetApplicationLists_01 _GetProvinces_01 _GetCitys_01 _GetAreas_01
  _GetTradeTypes_01 _GetCompanyAuthority_01 _GetOrganizaDepartments_01 _GetDepartmentsList_01
  _GetDirectlyDepartments_01 _String2Lower _getJsonData)
set(missing "")
foreach(name ${expected})
  if(NOT symbols MATCHES "[0-9a-f]+ T ${name}\n")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not exported as functions: ${missing}")
endif()
if(symbols MATCHES " [A-Za-z] (_Z[^\n]*)")
  message(FATAL_ERROR "C++ name exported: ${CMAKE_MATCH_1}")
endif()
