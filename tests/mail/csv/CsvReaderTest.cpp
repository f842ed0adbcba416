// The CSV reader over small files as spreadsheets and the export write them.
#include "CsvReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;
using Table = std::vector<Fields>;

// The path starts at the source tree, so the data files are found whatever the working directory
// is.
std::string dataFile(const std::string& name)
{
    return std::string(ZEMTO_SOURCE_DIR) + "/tests/mail/csv/data/" + name;
}

// Drops the line numbers of the records, so that a whole result can be compared with a plain table
// of texts.
Table fieldsOf(const csv::ReadResult& result)
{
    Table table;
    for (const auto& record : result.records)
        table.push_back(record.fields);
    return table;
}

struct FileCase {
    const char* file;
    Table expected;
};

TEST(CsvReader, ReadsRealFilesIntoTheirFields)
{
    // The reader returns fields as the file holds them: short rows are not filled up, blank lines
    // give no record, and the "'" guards in export_header.csv stay on. Taking those off is left to
    // the import.
    const FileCase cases[] = {
        {"bom_crlf.csv",
         {{"姓名", "电子邮件地址", "手机"},
          {"张三", "zhang@example.com", "13800000001"},
          {"李四", "li@example.com", "13800000002"}}},
        {"gbk.csv",
         {{"姓名", "电子邮件地址", "手机"}, {"王五", "wang@example.com", "13900000003"}, {"赵六", "zhao@example.com", ""}}},
        {"quoted.csv",
         {{"姓名", "电子邮件地址", "手机"},
          {"Smith, John", "john@example.com", "139"},
          {"He said \"hi\"", "q@example.com", "1\n2"}}},
        {"blank_lines.csv", {{"姓名", "电子邮件地址", "手机"}, {"甲", "a@example.com", "1"}, {"乙", "b@example.com", "2"}}},
        {"short_rows.csv", {{"姓名", "电子邮件地址", "手机"}, {"丙"}, {"丁", "d@example.com"}}},
        {"cr_only.csv", {{"姓名", "电子邮件地址", "手机"}, {"己", "ji@example.com", "5"}}},
        {"export_header.csv", {{"姓名", "邮箱地址", "手机"}, {"'=SUM(A1)", "'@x@example.com", "'+8613"}}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.file);
        const csv::ReadResult result = csv::readFile(dataFile(c.file));
        EXPECT_EQ(result.status, csv::ReadStatus::Ok);
        EXPECT_EQ(fieldsOf(result), c.expected);
    }
}

TEST(CsvReader, RecordsKnowTheLineTheyStartOn)
{
    // Blank lines and a quoted line break move the following records down.
    const csv::ReadResult result = csv::parse("a,b\n\n\"x\ny\",1\r\nz,2\n");
    ASSERT_EQ(result.records.size(), 3u);
    EXPECT_EQ(result.records[1].line, 3u);
    EXPECT_EQ(result.records[2].line, 5u);
}

TEST(CsvReader, EdgesOfTheSyntax)
{
    struct Case {
        const char* text;
        Table expected;
    };
    const Case cases[] = {
        {"a,b,", {{"a", "b", ""}}},            // a trailing comma is an empty last field
        {"\"\"\n", {{""}}},                    // a quoted empty field is a record, not a blank line
        {",\n", {{"", ""}}},                   // so is a line of commas
        {"a\"b,c", {{"a\"b", "c"}}},           // a quote inside an unquoted field stays
        {"\"ab\"c,d", {{"abc", "d"}}},         // text after a closing quote is kept
        {"x\r\n\r\ny", {{"x"}, {"y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fieldsOf(csv::parse(c.text)), c.expected);
    }
}

TEST(CsvReader, AQuoteLeftOpenIsRefusedWithTheLineItOpenedOn)
{
    struct Case {
        const char* text;
        size_t line;
    };
    const Case cases[] = {
        {"\"open,end", 1},
        {"a,b\n\"open,end\nmore,1\nrest,2\n", 2},
        {"a,b\n\"two\nlines\",1\nz,x\"\"y,\"open\n\nmore", 4},
        {"a,b\r\nc,\"x\"\"\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const csv::ReadResult result = csv::parse(c.text);
        EXPECT_EQ(result.status, csv::ReadStatus::UnterminatedQuote);
        EXPECT_EQ(result.line, c.line);
        // Records completed before the open quote are withheld as well, so a caller cannot take
        // half a file for a whole one.
        EXPECT_TRUE(result.records.empty());
    }
}

TEST(CsvReader, TabsSeparateOnlyWhenTheFirstLineHasNoComma)
{
    struct Case {
        const char* text;
        Table expected;
    };
    // Separators inside quotes do not count for the choice: the comma in "x,y" still leaves the
    // tab in charge, and the quoted tab in the fourth case leaves "1\t2" as one field. Blank lines
    // at the top are passed over before choosing, and commas on later lines change nothing.
    const Case cases[] = {
        {"姓名\t手机\n张三\t1,2\n", {{"姓名", "手机"}, {"张三", "1,2"}}},
        {"a,b\tc\nd\te,f\n", {{"a", "b\tc"}, {"d\te", "f"}}},
        {"\"x,y\"\tz\n1\t2\n", {{"x,y", "z"}, {"1", "2"}}},
        {"\"x\ty\"\n1\t2\n", {{"x\ty"}, {"1\t2"}}},
        {"\r\n\na\tb\n", {{"a", "b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fieldsOf(csv::parse(c.text)), c.expected);
    }
}

TEST(CsvReader, RefusesWhatIsNotAnAddressFile)
{
    struct Case {
        std::string file;
        csv::ReadStatus status;
    };
    const Case cases[] = {
        {"missing.csv", csv::ReadStatus::CannotOpen},
        {"empty.csv", csv::ReadStatus::Empty},
        {"binary.dat", csv::ReadStatus::Binary},
        {"bad_encoding.csv", csv::ReadStatus::BadEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const csv::ReadResult result = csv::readFile(dataFile(c.file));
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.records.empty());
    }
}

TEST(CsvReader, ARecordAboveTheCapIsRefusedWithItsLine)
{
    const std::string text = "a,b\nshort,1\n\"" + std::string(40, 'x') + "\n" + std::string(40, 'y') + "\",2\n";
    const csv::ReadResult result = csv::parse(text, 64);
    EXPECT_EQ(result.status, csv::ReadStatus::RecordTooLong);
    EXPECT_EQ(result.line, 3u);
    EXPECT_TRUE(result.records.empty());
    EXPECT_EQ(csv::parse(text, 128).status, csv::ReadStatus::Ok);
}

TEST(CsvReader, Utf8CheckAndDecoding)
{
    EXPECT_TRUE(csv::isValidUtf8("姓名 \xF0\x9F\x98\x80"));
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE5\xA7", "\xF4\x90\x80\x80", "\xC3"})
        EXPECT_FALSE(csv::isValidUtf8(bad)) << bad;

    std::string out;
    // These bytes are not valid UTF-8, so they are decoded as GBK. The first two of them are
    // refused below once a BOM stands in front, because the mark rules out that second attempt.
    ASSERT_TRUE(csv::decodeText("\xD0\xD5\xC3\xFB", out)); // "姓名" in GBK
    EXPECT_EQ(out, "姓名");
    // A BOM promises UTF-8: what follows it must be UTF-8.
    EXPECT_FALSE(csv::decodeText("\xEF\xBB\xBF\xD0\xD5", out));
}

TEST(CsvReader, Utf16WithItsMarkIsReadAsText)
{
    // "姓名,a\r\n😀" in UTF-16, little and big endian, with the mark.
    const std::string le("\xFF\xFE\xD3\x59\x0D\x54,\0a\0\r\0\n\0\x3D\xD8\x00\xDE", 18);
    const std::string be("\xFE\xFF\x59\xD3\x54\x0D\0,\0a\0\r\0\n\xD8\x3D\xDE\x00", 18);
    struct Case {
        const char* what;
        std::string bytes;
        csv::ReadStatus status;
        std::string text;
    };
    // Two zero bytes added to the little-endian text form one zero character, which marks the data
    // as binary. Cutting it to 16 bytes leaves the first half of the emoji's surrogate pair
    // without its second, and one added byte leaves a unit incomplete; both count as a bad
    // encoding.
    const Case cases[] = {
        {"little endian", le, csv::ReadStatus::Ok, "姓名,a\r\n\xF0\x9F\x98\x80"},
        {"big endian", be, csv::ReadStatus::Ok, "姓名,a\r\n\xF0\x9F\x98\x80"},
        {"a zero character", le + std::string(2, '\0') + "b" + std::string(1, '\0'), csv::ReadStatus::Binary, ""},
        {"an odd byte at the end", le + "b", csv::ReadStatus::BadEncoding, ""},
        {"a lone surrogate", le.substr(0, 16), csv::ReadStatus::BadEncoding, ""},
        {"UTF-8 with a zero byte", std::string("a\0b", 3), csv::ReadStatus::Binary, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        // Anything decodeInPlace prints is kept out of the test output. The buffer is compared for
        // Ok alone, so its content after a refusal is not laid down here.
        testing::internal::CaptureStdout();
        EXPECT_EQ(csv::decodeInPlace(bytes), c.status) << c.what;
        testing::internal::GetCapturedStdout();
        if (c.status == csv::ReadStatus::Ok) {
            EXPECT_EQ(bytes, c.text) << c.what;
        }
    }
}

} // namespace
