/*
 * Compares two ways of turning query rows into JSON: building a value tree from a finished
 * RowList, and appending the text of each row as the query delivers it. Both helpers run the same
 * SQL with the same parameters and wrap the result as an object with the member list, so a test
 * only compares two strings. The tree's text is the reference; no expected JSON is written out
 * here.
 */
#include "database/JsonRowWriter.h"

#include "database/DataBase.h"
#include "database/JsonRows.h"

#include "../support/DbTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace zemto::business;

namespace {

// What the value tree gives for the rows of `sql`: built with
// constructJsonArrayValue and written by JsonValueToString (its final line
// feed cut), or null for no rows.
std::string throughValueTree(zemto::DB::CDataBase& db, const std::string& sql, const zemto::DB::SqlParams& params)
{
    zemto::DB::RowList rows;
    EXPECT_EQ(db.execSql(sql.c_str(), rows, params), 0) << sql;
    Json::Value list;
    constructJsonArrayValue(rows, list);
    Json::Value holder;
    holder["list"] = list;
    std::string text = JsonValueToString(holder);
    RemoveSpecialChar(text);
    return text;
}

// One writer has to serve all rows of a query, because finishArray completes what the
// appendElement calls began. Without any row it alone has to produce the null that the tree gives.
std::string throughWriter(zemto::DB::CDataBase& db, const std::string& sql, const zemto::DB::SqlParams& params)
{
    std::string text = "{\"list\":";
    JsonRowWriter writer;
    EXPECT_EQ(db.execSql(sql.c_str(), params,
                         [&](const zemto::DB::RowView& row) { writer.appendElement(row, text); }),
              0)
        << sql;
    writer.finishArray(text);
    return text + "}";
}

class JsonRowWriterTest : public ::testing::Test {
protected:
    // A database in memory is enough, since the queries build their rows from literals and bound
    // values.
    zemto::DB::CDataBase db{":memory:"};
};

TEST_F(JsonRowWriterTest, WritesWhatTheValueTreeWrites)
{
    struct Case {
        const char* what;
        std::string sql;
        zemto::DB::SqlParams params;
    };
    // A bound text equal to the marker cannot be told from a NULL, so both ways must leave it out.
    // Without its first character it is ordinary text and stays.
    const std::string marker = zemto::DB::nullStr;
    const Case cases[] = {
        {"no rows", "SELECT 1 AS a WHERE 0", {}},
        {"members in byte order, NULL left out", "SELECT 'x' AS b, NULL AS a, 'y' AS B, 'z' AS ab", {}},
        {"a row of NULLs is null", "SELECT NULL AS a, ? AS b UNION ALL SELECT 1, 2", {marker}},
        {"a repeated name keeps its first column", "SELECT 'first' AS k, 'second' AS k", {}},
        {"numbers as their text", "SELECT 42 AS i, -7 AS n, 1.5 AS r, 1e300 AS big", {}},
        {"escapes", "SELECT ? AS t", {std::string("q\"b\\s/ \b\f\n\r\t \x01\x1f\x7f end")}},
        {"a zero byte", "SELECT ? AS t", {std::string("a\0b", 3)}},
        {"UTF-8 and broken UTF-8 unchanged", "SELECT ? AS t, ? AS u", {std::string("中文 Ü"), std::string("\xff\xc3(\x80")}},
        {"the marker text counts as NULL", "SELECT ? AS m, ? AS near", {marker, marker.substr(1)}},
        {"empty text and empty name", "SELECT '' AS \"\", '' AS e", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(throughWriter(db, c.sql, c.params), throughValueTree(db, c.sql, c.params));
    }
}

TEST_F(JsonRowWriterTest, EveryByteValueIsWrittenAlike)
{
    std::string all;
    // The counter is an int because an eight-bit type could never reach 256 and the loop would not
    // end.
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    std::mt19937 rng(21);
    std::string shuffled = all + all;
    // The fixed seed makes a failure repeatable. Shuffled, the bytes also meet neighbours they
    // lack in ascending order.
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    for (const std::string& text : {all, shuffled}) {
        EXPECT_EQ(throughWriter(db, "SELECT ? AS t", {text}), throughValueTree(db, "SELECT ? AS t", {text}));
    }
}

} // namespace
