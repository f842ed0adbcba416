#pragma once

// The C interface of the local database's read queries. Texts are
// NUL-terminated UTF-8; a null text pointer is refused with -1005. On status
// 0 a query replaces the process-wide result text with its answer and
// writes the answer's byte length through `length` (when not null); the
// host copies it out with _getJsonData. On any other status neither the
// result text nor the length is touched. The answers are exactly the texts
// of the queries: some end with a line feed, some do not, and an empty
// answer is "" with length 0.

#include "common/CInterface.h"
#include "common/Export.h"
#include "database/DataBase.h"

#include <string>

namespace zemto::business {

// Makes the JSON text `text` the process-wide result and writes its byte
// length through `length` (when not null). Ill-formed UTF-8 in it (server
// texts stored as they came) becomes U+FFFD, so that a strict JSON parser of
// the host accepts the answer; well-formed text is parked unchanged. False,
// with nothing changed, for a text too long for an int length.
bool setGlobalDataForAndroid(const std::string& text, int* length);

// The body of an exported call with an answer: runs `query`, which fills
// the answer and returns the call's status, inside guardExport, and parks
// the answer with `park` (by default as a JSON text) on status 0 only. A
// text that cannot be parked gives DatabaseError.
template <typename Query>
int parkAnswer(const char* function, int* length, Query&& query,
               bool (*park)(const std::string&, int*) = setGlobalDataForAndroid)
{
    return guardExport(function, [&] {
        std::string answer;
        const int status = query(answer);
        if (status != 0)
            return status;
        return park(answer, length) ? 0 : static_cast<int>(DatabaseError);
    });
}

} // namespace zemto::business

// {"author","defaultInstall","install"} of the user (no final line feed).
ZEMTO_EXPORT int _GetApplicationLists_01(const char* userId, int* length);

// Region and trade-type arrays (no final line feed); ids as C ints.
ZEMTO_EXPORT int _GetProvinces_01(int* length);
ZEMTO_EXPORT int _GetCitys_01(int provinceId, int* length);
ZEMTO_EXPORT int _GetAreas_01(int cityId, int* length);
// -1 asks for the top-level trade types.
ZEMTO_EXPORT int _GetTradeTypes_01(int parentId, int* length);

// Writes the owns-company and is-employee flags (also when a later
// statement fails) and parks the user's e-mail array.
ZEMTO_EXPORT int _GetCompanyAuthority_01(const char* userId, int* ownsCompany, int* isEmployee,
                                         int* length);

// The department drill-down answer ("-1" for the top level).
ZEMTO_EXPORT int _GetOrganizaDepartments_01(const char* companyId, const char* departmentId,
                                            const char* employeeId, int* length);

// The company's departments, without those below `departmentId`.
ZEMTO_EXPORT int _GetDepartmentsList_01(const char* companyId, const char* departmentId, int* length);

// The department items directly below a parent department.
ZEMTO_EXPORT int _GetDirectlyDepartments_01(const char* companyId, const char* parentId,
                                            const char* employeeId, int* length);

// Parks the text with its ASCII letters in lower case (not JSON). Always 0
// for a text.
ZEMTO_EXPORT int _String2Lower(const char* text, int* length);
