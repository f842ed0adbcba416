#pragma once

// A small company mirrored into a private and a public database made by the
// project's own creation code, filled with bound inserts.
//
// Company 10 "云端科技有限公司" (owner user 1001):
//   100 研发部 (top)        110 前端组 (below 100)   111 移动组 (below 110)
//   120 后端组 (below 100)  200 市场部 (top)         300 财务部 (top)
//   employees: 5001 张三 in 111, 5002 李四 in 110, 5003 王五 in 200,
//              5004 赵六 at company level (-1)
// Company 20 "第二公司": 400 行政部 (top), 401 档案室 (below 400);
//   5005 (user 1001) in 400, 5006 (user 1006) in 401; 5007 (user 1006)
//   at the top of company 50, which has neither a row nor departments
// Company 30 (no company row): 700 and 701 are each other's parent, 702 is
//   top-level, 703's parent 799 does not exist; 5010 in 700, 5011 in 703

#include "database/DataBase.h"

#include "../support/DbTestSupport.h"
#include "../support/UserDatabases.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace zemto::test {

inline const zemto::DB::SqlValue kNullValue = zemto::DB::SqlNull{};

// Runs `sql` once per row of bound values on `file`.
inline void insertRows(const std::string& file, const char* sql,
                       std::initializer_list<zemto::DB::SqlParams> rows)
{
    zemto::DB::CDataBase db(file.c_str());
    for (const zemto::DB::SqlParams& row : rows)
        ASSERT_EQ(db.execSql(sql, row), 0) << sql;
}

// Creates both databases of user 1001 below a temporary folder; the path
// globals point at them.
class QueryDatabases : public ::testing::Test, protected UserDatabases {
protected:
    void SetUp() override
    {
        create("1001");
    }

    void fillCompanies()
    {
        insertRows(privateDb,
                   "insert into t_qv_company(id, user_id, tax_number, company_name) values(?, ?, ?, ?)",
                   {{int64_t{10}, int64_t{1001}, "T10", "云端科技有限公司"},
                    {int64_t{20}, int64_t{1002}, "T20", "第二公司"}});
        insertRows(privateDb, "insert into t_qv_department(id, name, company_id, parent_id) values(?, ?, ?, ?)",
                   {{int64_t{100}, "研发部", int64_t{10}, int64_t{-1}},
                    {int64_t{110}, "前端组", int64_t{10}, int64_t{100}},
                    {int64_t{111}, "移动组", int64_t{10}, int64_t{110}},
                    {int64_t{120}, "后端组", int64_t{10}, int64_t{100}},
                    {int64_t{200}, "市场部", int64_t{10}, int64_t{-1}},
                    {int64_t{300}, "财务部", int64_t{10}, int64_t{-1}},
                    // Inserted child first: ordered answers must sort by parent.
                    {int64_t{401}, "档案室", int64_t{20}, int64_t{400}},
                    {int64_t{400}, "行政部", int64_t{20}, int64_t{-1}},
                    {int64_t{700}, "环甲", int64_t{30}, int64_t{701}},
                    {int64_t{701}, "环乙", int64_t{30}, int64_t{700}},
                    {int64_t{702}, "顶层", int64_t{30}, int64_t{-1}},
                    {int64_t{703}, "孤儿", int64_t{30}, int64_t{799}}});
        insertRows(privateDb,
                   "insert into t_qv_employee(id, user_id, user_name, company_id, department_id, name, job, email)"
                   " values(?, ?, ?, ?, ?, ?, ?, ?)",
                   {{int64_t{5001}, int64_t{1001}, "zhangsan", int64_t{10}, int64_t{111}, "张三", "工程师",
                     "ZhangSan@Example.COM"},
                    {int64_t{5002}, int64_t{1002}, "lisi", int64_t{10}, int64_t{110}, "李四", "组长", "lisi@example.com"},
                    {int64_t{5003}, int64_t{1003}, "wangwu", int64_t{10}, int64_t{200}, "王五", "", kNullValue},
                    {int64_t{5004}, int64_t{1004}, "zhaoliu", int64_t{10}, int64_t{-1}, "赵六", "顾问", kNullValue},
                    {int64_t{5005}, int64_t{1001}, "zhangsan", int64_t{20}, int64_t{400}, "张三", kNullValue,
                     "Ü@例子.COM"},
                    {int64_t{5006}, int64_t{1006}, "qianqi", int64_t{20}, int64_t{401}, "钱七", kNullValue, kNullValue},
                    {int64_t{5007}, int64_t{1006}, "qianqi", int64_t{50}, int64_t{-1}, "钱七", kNullValue, kNullValue},
                    {int64_t{5010}, int64_t{1010}, "huan", int64_t{30}, int64_t{700}, "环", kNullValue, kNullValue},
                    {int64_t{5011}, int64_t{1011}, "gu", int64_t{30}, int64_t{703}, "孤", kNullValue, kNullValue}});
    }

    // Catalogue: 1 审批 and 2 考勤 (no icon) live; 3 not live; 4 private,
    // offered to 1001; 5 not shown on the desk; 6 public; 7 without a name;
    // 8 private, offered to nobody. User 1001 installed 1, 3 and the missing
    // 99, and is authorised (automatic install) for instance 53 of app 2.
    // User 3001 has an instance without application.
    void fillApplications()
    {
        insertRows(publicDb, "insert into t_application_types(id, name) values(?, ?)", {{int64_t{1}, "办公"}});
        insertRows(publicDb,
                   "insert into t_applications(id, name, application_type_id, user_id, icon, state, is_private,"
                   " is_show_on_desk) values(?, ?, ?, ?, ?, ?, ?, ?)",
                   {{int64_t{1}, "审批", int64_t{1}, int64_t{900}, "iVBORw0KGgo=", int64_t{1}, int64_t{0}, int64_t{1}},
                    {int64_t{2}, "考勤", int64_t{1}, int64_t{900}, kNullValue, int64_t{1}, int64_t{0}, int64_t{1}},
                    {int64_t{3}, "旧应用", int64_t{1}, int64_t{900}, "b2xk", int64_t{0}, int64_t{0}, int64_t{1}},
                    {int64_t{4}, "私有应用", kNullValue, int64_t{901}, "cHJpdg==", int64_t{1}, int64_t{1}, int64_t{1}},
                    {int64_t{5}, "隐藏", int64_t{1}, int64_t{900}, kNullValue, int64_t{1}, int64_t{0}, int64_t{0}},
                    {int64_t{6}, "公开未装", int64_t{1}, int64_t{902}, "cHVi", int64_t{1}, int64_t{0}, int64_t{1}},
                    {int64_t{7}, kNullValue, int64_t{1}, int64_t{900}, kNullValue, int64_t{1}, int64_t{0}, int64_t{1}},
                    {int64_t{8}, "私有未授权", int64_t{1}, int64_t{903}, kNullValue, int64_t{1}, int64_t{1},
                     int64_t{1}}});
        insertRows(privateDb, "insert into t_instances(id, application_id, user_id) values(?, ?, ?)",
                   {{int64_t{50}, int64_t{1}, int64_t{1001}},
                    {int64_t{51}, int64_t{3}, int64_t{1001}},
                    {int64_t{52}, int64_t{99}, int64_t{1001}},
                    {int64_t{53}, int64_t{2}, int64_t{2000}},
                    {int64_t{54}, kNullValue, int64_t{3001}}});
        insertRows(privateDb, "insert into t_instance_auth(id, instance_id, user_id, is_auto_install) values(?, ?, ?, ?)",
                   {{int64_t{60}, int64_t{53}, int64_t{1001}, int64_t{1}}});
        insertRows(privateDb, "insert into t_app_private_user_id_list(id, application_id, user_id) values(?, ?, ?)",
                   {{int64_t{70}, int64_t{4}, int64_t{1001}}});
    }
};

} // namespace zemto::test
