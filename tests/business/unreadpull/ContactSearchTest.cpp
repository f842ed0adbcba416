// The contact search, the company-mail test and the unread total on a
// private and a public database made by the project's creation code.
#include "message/ContactSearch.h"

#include "../conversations/StoreFixture.h"

#include <gtest/gtest.h>

namespace b = zemto::business;
namespace t = zemto::test;

namespace {

class ContactSearch : public t::StoreDatabases {
protected:
    void SetUp() override
    {
        StoreDatabases::SetUp();
        t::sql(privateDb, "insert into t_qv_department(id, name, company_id, parent_id) values"
                          "(10, 'Sales', 1, -1), (11, '', 1, -1);"
                          "insert into t_qv_employee(id, user_id, user_name, company_id, department_id, name, job,"
                          " mobile, email) values"
                          "(1, 100, 'alice', 1, 10, 'Alice Smith', 'Lead', '13800000001', 'alice@example.com'),"
                          "(2, 200, 'bob', 1, 10, 'Bob', '', '13800000002', 'bob@example.com'),"
                          "(3, 300, 'carol', 1, NULL, 'Carol', 'Intern', NULL, NULL),"
                          "(4, 400, 'dan_x', 1, 11, '50% Dan', NULL, NULL, NULL),"
                          "(5, -1, 'ghost', 1, 10, 'Alice Ghost', 'Lead', NULL, NULL),"
                          "(6, 100, 'alice', 2, 10, 'Alice Smith', 'Lead', NULL, NULL)");
        t::sql(publicDb, "insert into t_head_image(id, head_image) values(100, 'img/a.png')");
    }

    std::string search(const std::string& keyword, int kind = 0)
    {
        std::string result = "untouched";
        EXPECT_EQ(b::SearchContextsAndMsg_01(keyword, kind, result), 0) << keyword;
        return result;
    }

    // The ids of the employee rows found, in the order given.
    std::string foundIds(const std::string& keyword)
    {
        const std::string text = search(keyword);
        std::string ids;
        for (size_t at = text.find("\"id\":\""); at != std::string::npos; at = text.find("\"id\":\"", at + 1)) {
            const size_t start = at + 6;
            ids += (ids.empty() ? "" : ",") + text.substr(start, text.find('"', start) - start);
        }
        return ids;
    }
};

TEST_F(ContactSearch, MatchesNameUserNameMobileOrUserIdAsALikePattern)
{
    struct Case {
        const char* keyword;
        const char* ids;
    };
    const Case cases[] = {
        {"alice", "1,6"},         // name or user name; one element per employee row
        {"ALICE", "1,6"},         // ASCII letters in either case
        {"0000002", "2"},         // mobile number
        {"300", "3"},             // user id
        {"ghost", ""},            // user id -1 is never found
        {"%", "1,2,3,4,6"},       // "%" in the keyword matches any text
        {"d_n", "4"},             // "_" matches one character: "Dan" and "dan_x"
        {"50%", "4"},
        {"", "1,2,3,4,6"},        // the empty keyword finds every row
        {"' OR 1=1 --", ""},      // a bound value, never SQL
    };
    for (const Case& c : cases)
        EXPECT_EQ(foundIds(c.keyword), c.ids) << c.keyword;
}

TEST_F(ContactSearch, AnswerTextAndDepartmentList)
{
    EXPECT_EQ(search("Alice Smith"),
              "{\"employee\":[{\"departmentlists\":\"Sales-Lead\",\"head_image\":\"img/a.png\",\"id\":\"1\","
              "\"name\":\"Alice Smith\",\"user_id\":\"100\"},"
              "{\"departmentlists\":\"Sales-Lead\",\"head_image\":\"img/a.png\",\"id\":\"6\","
              "\"name\":\"Alice Smith\",\"user_id\":\"100\"}]}\n");

    struct Case {
        const char* keyword;
        const char* departmentList;
    };
    const Case cases[] = {
        {"bob", "Sales"},   // an empty job: the department alone
        {"carol", "Intern"}, // no department: the job alone
        {"dan", ""},        // an empty department name and no job
    };
    for (const Case& c : cases) {
        const std::string text = search(c.keyword);
        EXPECT_NE(text.find(std::string("\"departmentlists\":\"") + c.departmentList + "\",\"head_image\":\"\""),
                  std::string::npos)
            << c.keyword << ": " << text;
    }
}

TEST_F(ContactSearch, NothingFoundOtherKindsAndFailures)
{
    EXPECT_EQ(search("nobody at all"), "{\"employee\":null}\n");
    EXPECT_EQ(search("alice", 1), "");
    EXPECT_EQ(search("alice", -3), "");

    // A line feed in the keyword is a character like any other.
    t::sql(privateDb, "update t_qv_employee set name = 'two' || char(10) || 'lines' where id = 2");
    EXPECT_EQ(foundIds("two\nlines"), "2");

    // A store without the employee table: -200, the result untouched and no
    // transaction left open on the file.
    t::sql(privateDb, "drop table t_qv_employee");
    std::string result = "untouched";
    EXPECT_EQ(b::SearchContextsAndMsg_01("alice", 0, result), -200);
    EXPECT_EQ(result, "untouched");
    EXPECT_NO_THROW(t::sql(privateDb, "create table probe(x); drop table probe"));
}

TEST_F(ContactSearch, CompanyMailComparesAddressesInLowerCase)
{
    t::sql(privateDb, "update t_qv_employee set email = 'Bob@Example.com' where id = 2");
    EXPECT_TRUE(b::IsCompanyMail("100", "ALICE@EXAMPLE.COM"));
    EXPECT_TRUE(b::IsCompanyMail("200", "bob@example.com"));
    EXPECT_FALSE(b::IsCompanyMail("200", "alice@example.com"));
    EXPECT_FALSE(b::IsCompanyMail("100", "alice@example.org"));
    t::sql(privateDb, "drop table t_qv_employee");
    EXPECT_FALSE(b::IsCompanyMail("100", "alice@example.com"));
}

TEST_F(ContactSearch, UnreadTotalLeavesOutMailsAndReadMessages)
{
    int count = -7;
    ASSERT_EQ(b::GetAllMessageUnreadNum_01(count), 0);
    EXPECT_EQ(count, 0);
    t::sql(privateDb, "insert into t_im_message(id, conversation_id, msg_type, read_status, send_status) values"
                      "(1, 'a', 0, 0, 0), (2, 'a', 2, 0, 0), (3, 'b', 0, 0, 1), (4, 'b', 3, 0, 0),"
                      "(5, 'b', 0, 1, 0)");
    ASSERT_EQ(b::GetAllMessageUnreadNum_01(count), 0);
    EXPECT_EQ(count, 3);

    t::sql(privateDb, "drop table t_im_message");
    count = -7;
    EXPECT_EQ(b::GetAllMessageUnreadNum_01(count), -200);
    EXPECT_EQ(count, -7);
}

} // namespace
