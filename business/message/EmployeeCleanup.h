#pragma once

#include <cstdint>

namespace zemto::DB {
class CDataBase;
}

// Clean-up of the private database after the synchronisation removed an
// employee row. All three work on the caller's connection, inside its
// transaction; they open, commit and roll back nothing themselves.
namespace zemto::business {

// Removes the managers, departments, the company row (unless `userId` owns
// it) and every employee row of the company that employee row `employeeId`
// belongs to. Stops at the first failing statement; always 0.
int __DeleteCompanyDataByEmployeeId(zemto::DB::CDataBase& db, int64_t employeeId, int64_t userId);

// For a deleted row (`deleted` not 0) whose user has no employee row left,
// removes one conversation of that user from the message store. The flag has
// no effect. 0, or -200.
int __ClearConversation(zemto::DB::CDataBase& db, int64_t userId, int deleted, bool flag);

// Removes the first conversation found that the user is a member of: its
// members, its messages, then the conversation row. The flag has no effect.
// 0, or -200 (statements run before a failure stay).
int __DeleteConversationByUserId(zemto::DB::CDataBase& db, int64_t userId, bool flag);

} // namespace zemto::business
