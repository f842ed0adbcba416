/*
 * Runs synDataToLocal against a database created in a temporary folder and checks what a reply
 * leaves behind: the return value, the stored rows and the version in t_options. Small builders
 * make the JSON, the fixture wraps the call for two tables, and SQL reads the outcome back.
 * Throughout, the version is expected to follow the applied rows but to stop before the first row
 * that failed, so that the next request brings that row again.
 */
#include "common/Globals.h"
#include "database/CreateDB.h"
#include "database/DataBase.h"
#include "getData/RowMode.h"
#include "getData/TableVersions.h"
#include "heartbeat/Heartbeat.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace t = zemto::test;
using namespace zemto::business;
using zemto::DB::CDataBase;

namespace {

// `name` is pasted in as it is, so it must already be valid inside a JSON string; the last test
// uses this to pass escapes through. A `deleted` of 1 turns the row into a removal.
std::string department(int id, const std::string& name, int version, int deleted = 0)
{
    return "{\"id\":" + std::to_string(id) + ",\"name\":\"" + name
           + "\",\"company_id\":1,\"parent_id\":0,\"create_time\":\"2020-01-01 00:00:00\","
             "\"data_version\":" + std::to_string(version) + ",\"is_deleted\":" + std::to_string(deleted) + "}";
}

std::string domain(int id, const std::string& name, int version)
{
    return "{\"id\":" + std::to_string(id) + ",\"company_id\":1,\"company_domain\":\"" + name
           + "\",\"data_version\":" + std::to_string(version) + ",\"is_deleted\":0}";
}

// `rows` is the comma-separated inside of the array and may hold anything, which is how tests slip
// in a 7 or a null between good rows.
std::string table(const std::string& name, const std::string& rows)
{
    return "{\"" + name + "\":[" + rows + "]}";
}

class TableApplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& settings = zemto::business::config;
        settings.clientPriDatabaseVersionNo = "2";
        settings.clientPubDatabaseVersionNo = "2";
        settings.appPriDatabaseVersionNo = "2";
        settings.appPubDatabaseVersionNo = "2";
        g_userState.userId = 1;
        // A fatal failure in SetUp keeps the test body from running, so no test gets to use `db`
        // while it is still null.
        ASSERT_EQ(CreateDB_01(folder.path(), "1", 0, 0), 0);
        db = std::make_unique<CDataBase>(g_privateDatabasePath.c_str());
        ASSERT_EQ(addTableVersion(*db, "qv_department_version", 1), 0);
        ASSERT_EQ(addTableVersion(*db, "qv_company_domain_version", 2), 0);
    }

    int departments(const std::string& json, bool keepVersions = false)
    {
        // With keepVersions the rows are applied but the stored version stays where it was.
        return synDataToLocal<DepartmentMode>(*db, json, "t_qv_department", "qv_department_version",
                                              keepVersions);
    }

    int domains(const std::string& json)
    {
        return synDataToLocal<CompanyDomainMode>(*db, json, "t_qv_company_domain",
                                                 "qv_company_domain_version", false);
    }

    // Columns come back joined by "|" and rows by ";", so two departments read as "1|研发中心;3|财务部"
    // and an empty table as "".
    std::string stored(const std::string& sql) { return t::query(g_privateDatabasePath, sql); }
    std::string version(const std::string& key)
    {
        return stored("select value from t_options where key = '" + key + "'");
    }

    // Members are destroyed in reverse order, so `db` goes before the folder that holds its file;
    // keep this order.
    t::TempFolder folder;
    std::unique_ptr<CDataBase> db;
};

} // namespace

TEST_F(TableApplyTest, AppliesRowsAndMovesTheVersionToTheLastOne)
{
    EXPECT_EQ(departments(table("t_qv_department", department(1, "研发部", 11) + ","
                                                       + department(2, "市场部", 12) + ","
                                                       + department(3, "财务部", 13))),
              0);
    EXPECT_EQ(stored("select id, name from t_qv_department order by id"), "1|研发部;2|市场部;3|财务部");
    EXPECT_EQ(version("qv_department_version"), "13");

    // A later pass updates one row and removes another.
    EXPECT_EQ(departments(table("t_qv_department",
                                department(1, "研发中心", 14) + "," + department(2, "市场部", 15, 1))),
              0);
    // A reply holds changes, not the whole table: row 3 is absent from the second one and stays,
    // while row 2 goes because it is marked deleted. The removal still counts for the version,
    // which becomes 15.
    EXPECT_EQ(stored("select id, name from t_qv_department order by id"), "1|研发中心;3|财务部");
    EXPECT_EQ(version("qv_department_version"), "15");
}

TEST_F(TableApplyTest, KeptVersionsStayWhileRowsApply)
{
    EXPECT_EQ(departments(table("t_qv_department", department(1, "研发部", 11)), true), 0);
    EXPECT_EQ(stored("select name from t_qv_department"), "研发部");
    // The row is stored although the version has not moved from 0, so a later request from 0 would
    // bring the same row again.
    EXPECT_EQ(version("qv_department_version"), "0");
}

TEST_F(TableApplyTest, AnOlderReplyAppliedAfterANewerOneTakesNoRowBack)
{
    // Two passes asked from version 0; the later answer was applied first.
    ASSERT_EQ(departments(table("t_qv_department", department(1, "研发中心", 14) + "," + department(2, "市场部", 15, 1))),
              0);
    ASSERT_EQ(version("qv_department_version"), "15");

    // The earlier answer still holds the old rows, and one row newer than
    // anything stored; only that one applies.
    const std::string older = table("t_qv_department", department(1, "研发部", 11) + "," + department(2, "市场部", 12)
                                                           + "," + department(3, "财务部", 16));
    // The order of the two passes matters: the first applies row 3 and leaves the version at 15,
    // the second applies the same row again without harm and moves the version to 16.
    for (const bool keepVersions : {true, false}) {
        SCOPED_TRACE(keepVersions);
        // The last argument is the version already stored. Rows 11 and 12 are not above 15 and are
        // skipped, so row 1 keeps its newer name and the removed row 2 does not return; row 16 is
        // above it and applies.
        EXPECT_EQ(synDataToLocal<DepartmentMode>(*db, older, "t_qv_department", "qv_department_version",
                                                 keepVersions, 15),
                  0);
        EXPECT_EQ(stored("select id, name from t_qv_department order by id"), "1|研发中心;3|财务部");
    }
    EXPECT_EQ(version("qv_department_version"), "16");
}

TEST_F(TableApplyTest, ARowThatFailsIsAskedForAgain)
{
    // Row 2 breaks the unique (company, domain) pair, so its insert fails;
    // row 3 still applies, but the version must not pass row 2.
    EXPECT_EQ(domains(table("t_qv_company_domain",
                            domain(1, "a.example", 21) + "," + domain(2, "a.example", 22) + ","
                                + domain(3, "c.example", 23))),
              -1);
    EXPECT_EQ(stored("select id from t_qv_company_domain order by id"), "1;3");
    // 21 is the version of the last row before the failure. Moving on to 23 with row 3 would mean
    // row 2 is never sent again.
    EXPECT_EQ(version("qv_company_domain_version"), "21");

    // The server sends everything after 21 again, now with a good row 2.
    EXPECT_EQ(domains(table("t_qv_company_domain",
                            domain(2, "b.example", 22) + "," + domain(3, "c.example", 23))),
              0);
    // Row 3 arrives a second time here, so applying a row that is already stored must neither fail
    // nor duplicate it.
    EXPECT_EQ(stored("select id, company_domain from t_qv_company_domain order by id"),
              "1|a.example;2|b.example;3|c.example");
    EXPECT_EQ(version("qv_company_domain_version"), "23");
}

TEST_F(TableApplyTest, ABadFirstRowLeavesTheVersion)
{
    // An id that is text makes the first row fail. Row 2 is still stored, but no good row precedes
    // the failure, so the version stays at 0.
    EXPECT_EQ(departments(table("t_qv_department", "{\"id\":\"one\"}," + department(2, "市场部", 12))), -1);
    EXPECT_EQ(stored("select id from t_qv_department"), "2");
    EXPECT_EQ(version("qv_department_version"), "0");
}

TEST_F(TableApplyTest, TextShapes)
{
    const std::string three =
        department(1, "a", 11) + "," + department(2, "b", 12) + "," + department(3, "c", 13);
    struct Case {
        const char* what;
        std::string json;
        int result;
        std::string rows;
        std::string version;
        bool logs;
    };
    // A missing or null member means there is nothing to apply and gives 0; a member or top level
    // of the wrong shape gives -1 and a log line. The stray 7 comes after three good rows, so the
    // version still reaches 13 although the result is -1. The cut-off text gives -1 with nothing
    // on stdout.
    const Case cases[] = {
        {"empty text", "", 0, "", "0", false},
        {"no member of the table", table("t_other", department(1, "a", 11)), 0, "", "0", false},
        {"null member", "{\"t_qv_department\":null}", 0, "", "0", false},
        {"member is an object", "{\"t_qv_department\":{\"a\":1}}", -1, "", "0", true},
        {"top level is an array", "[" + department(1, "a", 11) + "]", -1, "", "0", true},
        {"three rows and a number", table("t_qv_department", three + ",7"), -1, "1;2;3", "13", true},
        {"not JSON", "{\"t_qv_department\":[" + department(1, "a", 11), -1, "", "0", false},
    };
    for (const Case& c : cases) {
        // The update has no condition, so it resets every option value, and each case starts from
        // an empty table and version 0.
        t::sql(g_privateDatabasePath, "delete from t_qv_department; update t_options set value = '0'");
        ::testing::internal::CaptureStdout();
        // Only this call runs under the capture, so output from the reset or the queries cannot be
        // taken for its log.
        const int result = departments(c.json);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(stored("select id from t_qv_department order by id"), c.rows) << c.what;
        EXPECT_EQ(version("qv_department_version"), c.version) << c.what;
        EXPECT_EQ(!output.empty(), c.logs) << c.what << ": " << output;
    }
}

// A text of the plain form is read row by row, most rows without a document;
// a comment in front makes the same text be read whole. Both readings must
// leave the same rows, version, result and log lines.
TEST_F(TableApplyTest, ReadingRowByRowMatchesReadingTheWholeText)
{
    const std::string good = department(1, "a", 11) + "," + department(2, "b", 12);
    const std::string texts[] = {
        table("t_qv_department", good + "," + department(3, "c", 13)),
        table("t_qv_department", department(1, "a\\\"b\\\\c\\/d\\n\\t", 11) + "," + department(2, "\\u00e9", 12)),
        table("t_qv_department", "{\"id\":\"one\"}," + good),
        table("t_qv_department", good + ",7,null,[1],{}," + department(3, "c", 13)),
        table("t_qv_department", good + "," + department(1, "a", 14, 1) + ","
                                     + "{\"id\":2,\"name\":\"b\",\"is_deleted\":true,\"data_version\":15}"),
        // Rows that only a document reads: a nested member, a repeated
        // member, a long number, a version that is text or a fraction.
        table("t_qv_department", "{\"id\":4,\"name\":\"n\",\"extra\":{\"a\":[1]},\"data_version\":20}," + good),
        table("t_qv_department", "{\"id\":4,\"id\":5,\"name\":\"n\",\"data_version\":21}," + good),
        table("t_qv_department", "{\"id\":1000000000000000000,\"name\":\"n\",\"data_version\":22}"),
        table("t_qv_department", good + ",{\"id\":6,\"name\":\"n\",\"data_version\":\"23\"}"),
        table("t_qv_department", good + ",{\"id\":6,\"name\":\"n\",\"data_version\":24.0}"),
        table("t_qv_department", "{\"id\":6,\"name\":\"n\",\"data_version\":true}"),
        "{\"t_qv_department\":{\"a\":1}}",
        "{\"t_qv_department\":null,\"t_other\":[" + good + "]}",
        "{\"t_qv_department\":[]}",
        "[" + good + "]",
    };
    struct Outcome {
        int result;
        std::string rows;
        std::string version;
        std::string output;
    };
    // Resets the table and versions before each reading, so the second of a pair does not see rows
    // or versions left by the first.
    auto run = [this](const std::string& json) {
        t::sql(g_privateDatabasePath, "delete from t_qv_department; update t_options set value = '0'");
        ::testing::internal::CaptureStdout();
        Outcome outcome;
        outcome.result = departments(json);
        outcome.output = ::testing::internal::GetCapturedStdout();
        // Takes every column, so a difference in how the readings decode an escape or a default
        // shows up even when ids and names agree.
        outcome.rows = stored("select * from t_qv_department order by id");
        outcome.version = version("qv_department_version");
        return outcome;
    };
    for (const std::string& text : texts) {
        const Outcome rowByRow = run(text);
        // RowTextsTest expects findRowTexts to refuse a text with a comment in front, while
        // JsonCpp skips the comment; that is what forces the other path on the same rows.
        const Outcome whole = run("/* read whole */" + text);
        EXPECT_EQ(rowByRow.result, whole.result) << text;
        EXPECT_EQ(rowByRow.rows, whole.rows) << text;
        EXPECT_EQ(rowByRow.version, whole.version) << text;
        EXPECT_EQ(rowByRow.output, whole.output) << text;
    }
}
