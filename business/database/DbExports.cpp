/*
 * Carries the host's calls into the database queries and hands their answers back through one
 * process-wide string. An entry point taking texts refuses null pointers first, then gives
 * parkAnswer a lambda that runs the query into a local string. Only status 0 gets that string
 * parked in g_strJsonData; another status goes back to the host with the previous answer still in
 * place. Each parked answer overwrites the last, so the host has to copy one out before its next
 * successful call.
 */
#include "database/DbExports.h"

#include "common/CInterface.h"
#include "database/AppQueries.h"
#include "database/DeptDrillDown.h"
#include "database/OrgQueries.h"
#include "database/RegionQueries.h"
#include "database/TextHelpers.h"
#include "utils/Utf8.h"

#include <climits>

namespace zemto::business {

namespace {

bool parkText(const std::string& text, int* length)
{
    // Checked before either write, so a refused text leaves both the length and the previous
    // result as they were; parkAnswer turns the false into DatabaseError.
    if (text.size() > static_cast<size_t>(INT_MAX))
        return false;
    if (length != nullptr)
        *length = static_cast<int>(text.size());
    g_strJsonData = text;
    return true;
}

} // namespace

bool setGlobalDataForAndroid(const std::string& text, int* length)
{
    // The length is taken after the repair, which can lengthen the text: a lone byte FF becomes
    // the three bytes EF BF BD and counts as 3.
    return parkText(mivat::utils::toValidUtf8(text), length);
}

} // namespace zemto::business

using namespace zemto::business;

ZEMTO_EXPORT int _GetApplicationLists_01(const char* userId, int* length)
{
    if (!allTexts({userId}))
        return kArgumentRefused;
    return parkAnswer("_GetApplicationLists_01", length,
                      [&](std::string& answer) { return GetApplicationLists_01(userId, answer); });
}

ZEMTO_EXPORT int _GetProvinces_01(int* length)
{
    return parkAnswer("_GetProvinces_01", length,
                      [&](std::string& answer) { return GetProvinces_01(answer); });
}

ZEMTO_EXPORT int _GetCitys_01(int provinceId, int* length)
{
    return parkAnswer("_GetCitys_01", length, [&](std::string& answer) {
        // The id travels as decimal text, so 12 is passed as "12".
        return GetCitys_01(std::to_string(provinceId), answer);
    });
}

ZEMTO_EXPORT int _GetAreas_01(int cityId, int* length)
{
    return parkAnswer("_GetAreas_01", length, [&](std::string& answer) {
        return GetAreas_01(std::to_string(cityId), answer);
    });
}

ZEMTO_EXPORT int _GetTradeTypes_01(int parentId, int* length)
{
    return parkAnswer("_GetTradeTypes_01", length, [&](std::string& answer) {
        return GetTradeTypes_01(std::to_string(parentId), answer);
    });
}

ZEMTO_EXPORT int _GetCompanyAuthority_01(const char* userId, int* ownsCompany, int* isEmployee,
                                         int* length)
{
    if (!allTexts({userId}))
        return kArgumentRefused;
    return parkAnswer("_GetCompanyAuthority_01", length, [&](std::string& answer) {
        // A flag whose statement did not run keeps the caller's value.
        int owns = ownsCompany != nullptr ? *ownsCompany : 0;
        // Local copies give the query real ints to write to even when the host passed null; such a
        // flag starts at 0 and its result is dropped.
        int employee = isEmployee != nullptr ? *isEmployee : 0;
        const int status = GetCompanyAuthority_01(userId, owns, employee, answer);
        // Both flags are copied back before the status is returned, because parkAnswer skips
        // parking on a nonzero status but the host still gets the flags.
        if (ownsCompany != nullptr)
            *ownsCompany = owns;
        if (isEmployee != nullptr)
            *isEmployee = employee;
        return status;
    });
}

ZEMTO_EXPORT int _GetOrganizaDepartments_01(const char* companyId, const char* departmentId,
                                            const char* employeeId, int* length)
{
    if (!allTexts({companyId, departmentId, employeeId}))
        return kArgumentRefused;
    return parkAnswer("_GetOrganizaDepartments_01", length, [&](std::string& answer) {
        // The pointers become std::string here, which is undefined for null, so the check above
        // must come first.
        return GetOrganizaDepartments_01(companyId, departmentId, employeeId, answer);
    });
}

ZEMTO_EXPORT int _GetDepartmentsList_01(const char* companyId, const char* departmentId, int* length)
{
    if (!allTexts({companyId, departmentId}))
        return kArgumentRefused;
    return parkAnswer("_GetDepartmentsList_01", length, [&](std::string& answer) {
        return GetDepartmentsList_01(companyId, departmentId, answer);
    });
}

ZEMTO_EXPORT int _GetDirectlyDepartments_01(const char* companyId, const char* parentId,
                                            const char* employeeId, int* length)
{
    if (!allTexts({companyId, parentId, employeeId}))
        return kArgumentRefused;
    return parkAnswer("_GetDirectlyDepartments_01", length, [&](std::string& answer) {
        return GetDirectlyDepartments_01(companyId, parentId, employeeId, answer);
    });
}

ZEMTO_EXPORT int _String2Lower(const char* text, int* length)
{
    if (!allTexts({text}))
        return kArgumentRefused;
    // Not JSON: the host's own bytes come back lower-cased, nothing else changed.
    return parkAnswer(
        "_String2Lower", length,
        [&](std::string& answer) {
            // Lower-casing works on this copy, not on the host's buffer. With parkText the bytes
            // 41 FF come back as 61 FF, length 2; the default parker would make them four bytes.
            answer = text;
            return String2Lower(answer);
        },
        parkText);
}
