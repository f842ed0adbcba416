#pragma once

// What the organisation-panel suites share: a private database with a small
// company, and finding the modal form a handler opens.

#include "../../app/support/AppTestSupport.h"
#include "../../app/support/GuiSupport.h"
#include "../dialogs/MailGuiSupport.h"
#include "../../support/TempFolder.h"

#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "database/Schema.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>

#include <functional>
#include <memory>

namespace zemto::test {

// Company 7: departments 10 "研发中心" (three employees) and 11 "市场部"
// (none) at the top level, 12 "前端组" below 10 and 13 "移动组" below 12;
// top-level employees "Ann", "张三丰" and one with a NULL name.
class OrgDatabase {
public:
    OrgDatabase()
    {
        g_privateDatabasePath = folder.path() + "/private.db";
        zemto::DB::CDataBase db(g_privateDatabasePath.c_str());
        for (const auto& table : zemto::business::schema::privateTables())
            EXPECT_EQ(db.execSql(table.sql), 0) << table.table;
        EXPECT_EQ(db.execSql("INSERT INTO t_qv_department(id,name,company_id,parent_id) VALUES"
                             "(10,'研发中心',7,-1),(11,'市场部',7,-1),(12,'前端组',7,10),(13,'移动组',7,12)"),
                  0);
        EXPECT_EQ(db.execSql("INSERT INTO t_qv_employee(id,user_id,company_id,department_id,name) VALUES"
                             "(1,1,7,10,'a1'),(2,2,7,10,'a2'),(3,3,7,10,'a3'),(4,4,7,-1,'Ann'),"
                             "(5,5,7,-1,'张三丰'),(6,6,7,-1,NULL)"),
                  0);
        EXPECT_EQ(db.execSql("INSERT INTO t_qv_company_domain(id,company_id,company_domain,data_version) VALUES(1,7,'zemto.test',1)"),
                  0);
    }
    ~OrgDatabase() { g_privateDatabasePath.clear(); }

    TempFolder folder;
};

// Runs `act` on the modal dialog of type T that `open` runs, once it is on
// the screen, then ends that dialog's loop; false when none opened. Bounded:
// a dialog that never comes is a failure, not a hang.
template <class T>
bool onModal(const std::function<void()>& open, const std::function<void(T*)>& act)
{
    auto seen = std::make_shared<bool>(false);
    whenModal<T>(act, seen);
    open();
    return *seen;
}

} // namespace zemto::test
