/*
 * Removes what depends on a deleted employee row, in two separate paths. One clears the tables of
 * the employee's company; the other removes a conversation of a user, after checking that no
 * employee row of that user is left. Both may run several deletes, so the caller's transaction is
 * what makes them one unit.
 */
#include "message/EmployeeCleanup.h"

#include "database/DataBase.h"
#include "message/StoredIds.h"

namespace zemto::business {

int __DeleteCompanyDataByEmployeeId(zemto::DB::CDataBase& db, int64_t employeeId, int64_t userId)
{
    // Each statement finds the company through the employee row, so the
    // employee rows go last.
    const std::string companyOf = "(SELECT company_id FROM t_qv_employee WHERE id = ?)";
    // If the employee row is already gone, the subquery yields NULL, the comparison is never true
    // and nothing is deleted.
    const std::string managers = "DELETE FROM t_qv_company_manager WHERE company_id = " + companyOf;
    const std::string departments = "DELETE FROM t_qv_department WHERE company_id = " + companyOf;
    // The company row goes only when its user_id differs from `userId`; a NULL user_id also keeps
    // it, since NULL <> ? is not true.
    const std::string company = "DELETE FROM t_qv_company WHERE id = " + companyOf + " AND user_id <> ?";
    const std::string employees = "DELETE FROM t_qv_employee WHERE company_id = " + companyOf;

    if (db.execSql(managers.c_str(), {employeeId}) == 0
        && db.execSql(departments.c_str(), {employeeId}) == 0
        && db.execSql(company.c_str(), {employeeId, userId}) == 0)
        db.execSql(employees.c_str(), {employeeId});
    return 0;
}

int __ClearConversation(zemto::DB::CDataBase& db, int64_t userId, int deleted, bool /*flag*/)
{
    if (deleted == 0)
        return 0;
    zemto::DB::RowList rows;
    if (db.execSql("SELECT id FROM t_qv_employee WHERE user_id = ?", rows, {userId}) != 0)
        return DatabaseError;
    // One remaining employee row, in whichever company, is enough to keep the user's
    // conversations.
    if (!rows.empty())
        return 0;
    return __DeleteConversationByUserId(db, userId, false);
}

int __DeleteConversationByUserId(zemto::DB::CDataBase& db, int64_t userId, bool /*flag*/)
{
    zemto::DB::RowList rows;
    if (db.execSql("SELECT conversation_id FROM t_im_conversation_members WHERE user_id = ?", rows,
                   {userId})
        != 0)
        return DatabaseError;
    if (rows.empty())
        return 0;
    const std::string conversationId = (*rows.front())["conversation_id"];

    // The conversation is removed for everyone stored in it: the deletes go by conversation id and
    // not by user.
    for (const char* sql : {"DELETE FROM t_im_conversation_members WHERE conversation_id = ?",
                            "DELETE FROM t_im_message WHERE conversation_id = " ZEMTO_STORED_ID("?1"),
                            "DELETE FROM t_im_conversation WHERE id = ?"}) {
        if (db.execSql(sql, {conversationId}) != 0)
            return DatabaseError;
    }
    return 0;
}

} // namespace zemto::business
