# Checks the dynamic symbol table of libzemto.so: every C entry point of the
# local database's queries is there, and no C++ name leaks out.
# Run with -DNM=<nm> -DLIBRARY=<libzemto.so>.
set(expected _CreateDB_01 _GetApplicationLists_01 _GetProvinces_01 _GetCitys_01 _GetAreas_01
  _GetTradeTypes_01 _GetCompanyAuthority_01 _GetOrganizaDepartments_01 _GetDepartmentsList_01
  _GetDirectlyDepartments_01 _String2Lower _getJsonData)
set(no_cxx_names ON)
include(${CMAKE_CURRENT_LIST_DIR}/../support/CheckExports.cmake)
