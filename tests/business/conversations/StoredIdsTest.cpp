#include "message/StoredIds.h"

#include "database/DataBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace b = zemto::business;
using zemto::DB::CDataBase;
using zemto::DB::RowList;

namespace {

TEST(StoredIds, UnsignedIdsAreReadWholeOrNotAtAll)
{
    struct Case {
        const char* text;
        bool ok;
        uint64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"007", true, 7},
        {"9223372036854775808", true, uint64_t{1} << 63},
        {"18446744073709551615", true, std::numeric_limits<uint64_t>::max()},
        {"18446744073709551616", false, 0}, // one past the range
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"12a", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t value = 42;
        EXPECT_EQ(b::parseUnsignedId(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 42u);
    }
}

// Every id goes into a bigint column three ways: bound as storedId gives it,
// through the SQL form of the same rule, and as the plain text it was bound
// as before. The first two must store the same value; below 2^63, and for
// texts that are no id, all three must (files written before read the
// same); and reading back gives the id's own text where it is exact.
TEST(StoredIds, TheBoundAndTheSqlFormStoreTheSameValue)
{
    struct Case {
        const char* id;
        const char* stored; // typeof and value as SQLite keeps them
        const char* readBack;
        bool asBefore;
    };
    const Case cases[] = {
        {"0", "integer 0", "0", true},
        {"42", "integer 42", "42", true},
        {"9223372036854775807", "integer 9223372036854775807", "9223372036854775807", true},
        {"9223372036854775808", "integer -9223372036854775808", "9223372036854775808", false},
        {"9999999999999999999", "integer -8446744073709551617", "9999999999999999999", false},
        {"10000000000000000000", "integer -8446744073709551616", "10000000000000000000", false},
        {"18446744073709551614", "integer -2", "18446744073709551614", false},
        {"18446744073709551615", "integer -1", "18446744073709551615", false},
        // Not an id this rule covers: stored as SQLite always stored it.
        {"18446744073709551616", "real 1.84467440737096e+19", "1.84467440737096e+19", true},
        {"007", "integer 7", "7", true},
        {"100_200", "text 100_200", "100_200", true},
        {"-5", "integer -5", "18446744073709551611", true},
        {"", "text ", "", true},
    };
    CDataBase db(":memory:");
    ASSERT_EQ(db.execSql("CREATE TABLE k(way INTEGER, v bigint(20))"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(db.execSql("DELETE FROM k"), 0);
        ASSERT_EQ(db.execSql("INSERT INTO k VALUES(1, ?)", {b::storedId(c.id)}), 0);
        ASSERT_EQ(db.execSql("INSERT INTO k VALUES(2, " ZEMTO_STORED_ID("?1") ")", {std::string(c.id)}), 0);
        ASSERT_EQ(db.execSql("INSERT INTO k VALUES(3, ?)", {std::string(c.id)}), 0);
        RowList rows;
        ASSERT_EQ(db.execSql("SELECT typeof(v) || ' ' || v AS stored, " ZEMTO_ID_TEXT("v")
                             " AS text FROM k ORDER BY way",
                             rows),
                  0);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ((*rows[0])["stored"], c.stored);
        EXPECT_EQ((*rows[1])["stored"], c.stored);
        EXPECT_EQ((*rows[0])["text"], c.readBack);
        EXPECT_EQ((*rows[2])["stored"] == c.stored, c.asBefore);
    }
}

} // namespace
