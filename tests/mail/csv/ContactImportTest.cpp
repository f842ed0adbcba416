// The import into "contacts" on a private database of its own: what lands in
// which column, and that a failure stores nothing.
#include "ContactImport.h"

#include "myOperationDB.h"

#include "../support/MailTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

using mailtest::rowsOf;
using Rows = std::vector<std::vector<std::string>>;
using contactimport::Outcome;

std::string dataFile(const std::string& name)
{
    return std::string(ZEMTO_SOURCE_DIR) + "/tests/mail/csv/data/" + name;
}

// Google Test builds a new fixture for each test, so each has its own private_, made before SetUp
// runs and destroyed after the test body.
class ContactImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The relative path and private_.path() must lead to the same file, since the table is
        // created through one and read through the other. A failed ASSERT here skips the test
        // body.
        myOperationDB db("database/user.db");
        ASSERT_EQ(db.CreatTable(), 0);
    }

    // Name, e-mail, mobile, company and group of every stored contact.
    Rows stored(const std::string& columns = "NAME,MAILACCOUNT,PHONENUMBER,COMPANY,MYGROUP")
    {
        // Sorted by ID so that the rows can be compared in the order of the file's records. The
        // column list goes into the SQL as it is.
        return rowsOf(private_.path(), "SELECT " + columns + " FROM contacts ORDER BY ID");
    }

    // Binary mode keeps "\r\n" and byte order marks exactly as given. The stream is a temporary,
    // closed at the end of its statement, so the file is complete before its path is returned.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = private_.folder() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    mailtest::PrivateDatabase private_;
};

TEST_F(ContactImport, StoresEachDataRowByItsHeaderNames)
{
    // How rowsOf shows an SQL NULL. Cells that are empty or absent must be stored as NULL, not as
    // an empty string.
    const std::string N = "<NULL>";
    // The group that each imported contact gets, though the default mapping fills no group.
    const std::string all = "所有联系人";
    struct Case {
        const char* file;
        Rows expected;
    };
    const Case cases[] = {
        {"bom_crlf.csv",
         {{"张三", "zhang@example.com", "13800000001", N, all}, {"李四", "li@example.com", "13800000002", N, all}}},
        {"gbk.csv", {{"王五", "wang@example.com", "13900000003", N, all}, {"赵六", "zhao@example.com", N, N, all}}},
        {"quoted.csv",
         {{"Smith, John", "john@example.com", "139", N, all}, {"He said \"hi\"", "q@example.com", "1\n2", N, all}}},
        {"blank_lines.csv", {{"甲", "a@example.com", "1", N, all}, {"乙", "b@example.com", "2", N, all}}},
        {"short_rows.csv", {{"丙", N, N, N, all}, {"丁", "d@example.com", N, N, all}}},
        {"reordered.csv", {{"戊", "wu@example.com", "13700000000", N, all}}},
        // The export's own header, with the guard before formula text removed.
        {"export_header.csv", {{"=SUM(A1)", "@x@example.com", "+8613", N, all}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Removes the contacts of the previous case; they would otherwise show up in this one's
        // rows.
        ASSERT_EQ(mailtest::execRaw(private_.path(), "DELETE FROM contacts"), SQLITE_OK);
        const auto result = contactimport::importFile(dataFile(c.file), contactimport::defaultMapping());
        EXPECT_EQ(result.outcome, Outcome::Stored) << result.error;
        EXPECT_EQ(result.stored, c.expected.size());
        EXPECT_EQ(stored(), c.expected);
        EXPECT_EQ(contactimport::resultText(result), "导入成功" + std::to_string(c.expected.size()) + "条记录");
    }
}

TEST_F(ContactImport, MappingSendsColumnsToOtherFields)
{
    const std::string N = "<NULL>";
    // Li's mobile cell is empty and Wang's is not, which the case with two columns on one field
    // needs.
    const std::string path = write("m.csv", "姓名,电子邮件地址,手机\nLi,li@x.cn,\nWang,w@x.cn,139\n");
    struct Case {
        contactimport::Mapping mapping;
        Rows expected;
    };
    const Case cases[] = {
        // The name column goes to the company; the name stays empty.
        {{"公司", "电子邮件地址", "手机"}, {{N, "li@x.cn", N, "Li"}, {N, "w@x.cn", "139", "Wang"}}},
        // Two columns on one field: the later one in the header wins, but an
        // empty mobile cell does not undo what the e-mail column gave.
        {{"姓名", "手机", "手机"}, {{"Li", N, "li@x.cn", N}, {"Wang", N, "139", N}}},
        // A field the import does not fill ("分组") leaves its column out.
        {{"姓名", "分组", "手机"}, {{"Li", N, N, N}, {"Wang", N, "139", N}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(mailtest::execRaw(private_.path(), "DELETE FROM contacts"), SQLITE_OK);
        EXPECT_EQ(contactimport::importFile(path, c.mapping).outcome, Outcome::Stored);
        EXPECT_EQ(stored("NAME,MAILACCOUNT,PHONENUMBER,COMPANY"), c.expected);
    }
}

TEST_F(ContactImport, BadFilesStoreNothingAndSayWhy)
{
    struct Case {
        std::string path;
        Outcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {dataFile("unknown_header.csv"), Outcome::NoKnownHeader,
         "导入失败：文件的第一行没有可识别的字段名（姓名、电子邮件地址、手机）"},
        {dataFile("missing.csv"), Outcome::ReadFailed, "导入失败：无法打开文件"},
        {dataFile("empty.csv"), Outcome::ReadFailed, "导入失败：文件是空的"},
        {dataFile("binary.dat"), Outcome::ReadFailed, "导入失败：这不是文本文件"},
        {dataFile("bad_encoding.csv"), Outcome::ReadFailed, "导入失败：文件既不是 UTF-8 也不是 GBK 编码"},
        {write("long.csv", "姓名\n" + std::string(csv::kMaxRecordBytes + 1, 'x') + "\n"), Outcome::ReadFailed,
         "导入失败：第2行的记录太长"},
        // A quote left open would swallow the rest of the file into one cell.
        {write("open.csv", "姓名,手机\nok,1\n\"open,2\nmore,3\nlast,4\n"), Outcome::ReadFailed,
         "导入失败：第3行开始的引号没有结束，未导入任何记录"},
        {write("open-header.csv", "姓名,\"手机\n"), Outcome::ReadFailed,
         "导入失败：第1行开始的引号没有结束，未导入任何记录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto result = contactimport::importFile(c.path, contactimport::defaultMapping());
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.stored, 0u);
        EXPECT_EQ(contactimport::resultText(result), c.text);
    }
    // Nothing is deleted between the cases, so one look at the end covers them all, including the
    // valid "ok,1" ahead of the open quote.
    EXPECT_TRUE(stored().empty());
}

TEST_F(ContactImport, ReadsWhatSpreadsheetsWriteAndSkipsRowsWithoutContent)
{
    const std::string N = "<NULL>";
    const std::string all = "所有联系人";
    // UTF-16 with its mark, as a spreadsheet saves "Unicode text": tabs
    // between the fields.
    std::string utf16 = "\xFF\xFE";
    // Each unit goes out low byte first, matching the mark FF FE: U+59D3 becomes D3 59.
    for (char16_t unit : std::u16string(u"姓名\t电子邮件地址\t手机\r\n张三\tz@x.cn\t+8613800000000\r\n"))
        utf16 += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    struct Case {
        const char* what;
        std::string text;
        Rows expected;
    };
    // Of the five lines after the last header only "A,," and ",,2" have content. One filled cell
    // in any column is enough to keep a row, while a quoted empty cell counts as empty.
    const Case cases[] = {
        {"UTF-16 text", utf16, {{"张三", "z@x.cn", "+8613800000000", N, all}}},
        {"blanks around header names", " 姓名 ,\t电子邮件地址, 手机\nA,a@x.cn,1\n", {{"A", "a@x.cn", "1", N, all}}},
        {"lines of commas and of empty cells",
         "姓名,电子邮件地址,手机\n,,\nA,,\n\"\",,\n,\n,,2\n", {{"A", N, N, N, all}, {N, N, "2", N, all}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mailtest::execRaw(private_.path(), "DELETE FROM contacts"), SQLITE_OK);
        // The cases share one file name; opening it for output discards the previous text.
        const auto result = contactimport::importFile(write("s.csv", c.text), contactimport::defaultMapping());
        EXPECT_EQ(result.outcome, Outcome::Stored) << result.error;
        EXPECT_EQ(result.stored, c.expected.size());
        EXPECT_EQ(stored(), c.expected);
    }
}

TEST_F(ContactImport, AHeaderOnlyFileStoresNothingAndSaysSo)
{
    const auto result = contactimport::importFile(write("h.csv", "姓名,手机\r\n"), contactimport::defaultMapping());
    // No data rows is a success with a count of zero, not a failure.
    EXPECT_EQ(result.outcome, Outcome::Stored);
    EXPECT_EQ(contactimport::resultText(result), "导入成功0条记录");
}

TEST_F(ContactImport, AFailingRowStoresNothingAndNamesItsLine)
{
    // The third contact (on line 5, after a quoted line break) breaks a
    // constraint: the two before it must not stay behind.
    ASSERT_EQ(mailtest::execRaw(private_.path(),
                                "CREATE TRIGGER refuse BEFORE INSERT ON contacts WHEN NEW.NAME = 'bad' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK);
    const std::string path = write("f.csv", "姓名,手机\nok,1\n\"two\nlines\",2\nbad,3\n");
    const auto result = contactimport::importFile(path, contactimport::defaultMapping());
    EXPECT_EQ(result.outcome, Outcome::InsertFailed);
    // Counts lines of the file, not records, so that the user finds the row in an editor: "bad" is
    // only the fourth record.
    EXPECT_EQ(result.line, 5u);
    EXPECT_EQ(result.stored, 0u);
    // The text in parentheses is the message raised by the trigger, passed on to the user.
    EXPECT_EQ(contactimport::resultText(result), "导入失败：第5行无法保存（refused），未导入任何记录");
    EXPECT_TRUE(stored().empty());
}

TEST_F(ContactImport, ALockedDatabaseStoresNothing)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(private_.path().c_str(), &other), SQLITE_OK);
    // The exclusive transaction of a second connection keeps the import from writing for as long
    // as it is open.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto result = contactimport::importFile(dataFile("bom_crlf.csv"), contactimport::defaultMapping());
    // Ended before stored() runs, as the lock could keep that read out too.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(result.outcome, Outcome::InsertFailed);
    EXPECT_EQ(result.stored, 0u);
    // Only the failure wording is looked for, so the reason given by the database is left open.
    EXPECT_NE(contactimport::resultText(result).find("导入失败"), std::string::npos);
    EXPECT_TRUE(stored().empty());
}

TEST_F(ContactImport, CellsLoseOnlyTheFormulaGuard)
{
    struct Case {
        const char* cell;
        const char* value;
    };
    // One leading apostrophe goes when "=", "+", "-", "@", a tab, a carriage return or another
    // apostrophe follows. So "''=x" becomes "'=x" and is not stripped twice, while "'abc" and a
    // lone "'" stay.
    const Case cases[] = {{"'=1+1", "=1+1"}, {"'-5", "-5"},   {"'@a", "@a"},   {"'+1", "+1"},
                          {"'abc", "'abc"},  {"'", "'"},      {"''=x", "'=x"}, {"''", "'"},
                          {"'\t=1", "\t=1"}, {"'\r=1", "\r=1"}, {"x'=1", "x'=1"}};
    for (const Case& c : cases)
        EXPECT_EQ(contactimport::cellValue(c.cell), c.value) << c.cell;
}

} // namespace
