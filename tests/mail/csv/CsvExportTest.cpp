// The export's file text, its safe write, its default name, and a round trip
// through the import.
#include "ContactImport.h"
#include "CsvWriter.h"
#include "myOperationDB.h"

#include "../support/MailTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Binary mode keeps every "\r" and "\n" as stored, so comparisons are byte for byte. A file that
// cannot be opened reads as an empty text, not as an error.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CsvExport, QuotesWhatWouldBreakTheStructureAndGuardsFormulas)
{
    struct Case {
        const char* text;
        const char* written;
    };
    // The guard is applied before the quoting: "=a,b" first becomes "'=a,b" and is then quoted for
    // its comma, so the "'" ends up inside the quotes. "\r=1" takes the same path because of its
    // "\r", while "\t=1" gets the guard alone, since a tab needs no quotes.
    const Case cases[] = {
        {"plain", "plain"},       {"", ""},
        {"a,b", "\"a,b\""},       {"say \"x\"", "\"say \"\"x\"\"\""},
        {"1\n2", "\"1\n2\""},     {"a\rb", "\"a\rb\""},
        {"=1+1", "'=1+1"},        {"@cmd", "'@cmd"},
        {"=a,b", "\"'=a,b\""},    {"a=b", "a=b"},
        // Numbers stay as they are; signs before anything else are formulas.
        {"+8613800000000", "+8613800000000"}, {"-1", "-1"},
        {"-1.5", "-1.5"},         {"+86", "+86"},
        {"+", "'+"},              {"-", "'-"},
        {"+1+1", "'+1+1"},        {"-A1", "'-A1"},
        {"+86 138", "'+86 138"},  {"1.2.3", "1.2.3"},
        {"\t=1", "'\t=1"},        {"\r=1", "\"'\r=1\""},
        // A text that starts with "'" gets one more, which the import takes off.
        {"'=x", "''=x"},          {"'abc", "''abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csvexport::field(c.text), c.written) << c.text;
}

TEST(CsvExport, FileHasTheHeaderAndItemsOneToThree)
{
    EXPECT_EQ(csvexport::fileText({}), "姓名,邮箱地址,手机\n");
    // Item 0, the ID, is left out and items 1 to 3 are written. The fifth item "extra" is dropped,
    // and a row that ends early is filled up with empty fields, so {"8", "only"} gives "only,,".
    EXPECT_EQ(csvexport::fileText({{"7", "A", "B", "C", "extra"}, {"8", "only"}}),
              "姓名,邮箱地址,手机\nA,B,C\nonly,,\n");
}

TEST(CsvExport, WriteReplacesTheFileWholeOrLeavesItAlone)
{
    zemto::test::TempFolder folder;
    const std::string path = folder / "out.csv";
    std::string error;
    ASSERT_TRUE(csvexport::writeFile(path, "old\n", error)) << error;
    ASSERT_TRUE(csvexport::writeFile(path, "new\n", error)) << error;
    EXPECT_EQ(contents(path), "new\n");

    EXPECT_FALSE(csvexport::writeFile(folder / "no/such/folder.csv", "x", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(csvexport::writeFile("", "x", error));

    // Mode 0500 bars new entries in the folder, although out.csv itself stays writable. A write
    // straight into the old file would therefore succeed here; the expected failure shows that the
    // new text first goes to another file in the same folder. Root ignores these modes, so the
    // check is skipped for it.
    if (::geteuid() != 0) {
        ::chmod(folder.path().c_str(), 0500);
        EXPECT_FALSE(csvexport::writeFile(path, "lost\n", error));
        ::chmod(folder.path().c_str(), 0700);
        EXPECT_EQ(contents(path), "new\n");
    }
    // No temporary file stays behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(CsvExport, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode)
{
    zemto::test::TempFolder folder;
    const auto modeOf = [](const std::string& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    };
    struct Case {
        mode_t umask;
        mode_t existing; // 0: no file yet
        mode_t expected;
    };
    // A new file gets 0666 less the umask: 022 gives 0644, 077 gives 0600 and 002 gives 0664. With
    // a file already there the umask has no say and the old mode returns, even 0400, because
    // replacing a file needs write permission on the folder, not on the file.
    const Case cases[] = {
        {022, 0, 0644}, {077, 0, 0600}, {002, 0, 0664}, {022, 0600, 0600}, {077, 0640, 0640}, {0, 0400, 0400},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = folder / ("f" + std::to_string(n++) + ".csv");
        if (c.existing) {
            std::ofstream(path) << "old\n";
            ::chmod(path.c_str(), c.existing);
        }
        // The umask belongs to the whole process, so the previous one is put back straight after
        // the write, before anything else creates a file.
        const mode_t before = ::umask(c.umask);
        std::string error;
        EXPECT_TRUE(csvexport::writeFile(path, "new\n", error)) << error;
        ::umask(before);
        EXPECT_EQ(modeOf(path), c.expected) << std::oct << c.umask << " " << c.existing;
        EXPECT_EQ(contents(path), "new\n");
    }
}

TEST(CsvExport, DefaultNameCarriesTheDateAndProbesNumbers)
{
    struct Case {
        int month; // 1..12
        int day;
        std::set<std::string> taken;
        const char* expected;
    };
    // The month is written without padding and the day with two digits: 12 January gives "2026" +
    // "1" + "12" and 5 March gives "2026" + "3" + "05". Taken names are passed over by counting up
    // from (1) to the first free number, which is (3) in the last case.
    const Case cases[] = {
        {11, 7, {}, "/d/Zemto云邮通讯录_20261107.csv"},
        {1, 12, {}, "/d/Zemto云邮通讯录_2026112.csv"},
        {3, 5, {"/d/Zemto云邮通讯录_2026305.csv"}, "/d/Zemto云邮通讯录_2026305(1).csv"},
        {3, 5,
         {"/d/Zemto云邮通讯录_2026305.csv", "/d/Zemto云邮通讯录_2026305(1).csv", "/d/Zemto云邮通讯录_2026305(2).csv"},
         "/d/Zemto云邮通讯录_2026305(3).csv"},
    };
    for (const Case& c : cases) {
        std::tm date{};
        date.tm_year = 2026 - 1900;
        date.tm_mon = c.month - 1;
        date.tm_mday = c.day;
        // The callback answers whether a path is taken, so the numbering can be tested against a
        // plain set without creating files in "/d".
        const std::string name =
            csvexport::defaultName("/d", date, [&](const std::string& path) { return c.taken.count(path) > 0; });
        EXPECT_EQ(name, c.expected);
    }
}

TEST(CsvExport, ExportThenImportGivesTheSameContacts)
{
    mailtest::PrivateDatabase db;
    {
        myOperationDB ops("database/user.db");
        ASSERT_EQ(ops.CreatTable(), 0);
    }
    // The rows mix texts that need quotes, texts that need the guard and texts that already start
    // with "'". For example "'=x" is written as "''=x", and the import must take off exactly one
    // "'" to return it unchanged.
    const Rows contacts = {
        {"1", "Smith, John", "john@example.com", "13800000000"},
        {"2", "say \"hi\"", "q@example.com", "+8613900000000"},
        {"3", "two\nlines", "", "-1"},
        {"4", "=HYPERLINK(\"x\")", "@evil", "12"},
        {"5", "王五", "wang@example.com", "139"},
        {"6", "'=x", "'", "''"},
        {"7", "\tcmd", "\r\nx", "-"},
        {"8", "'abc", "a'b", "+86 138 0000 0000"},
        {"9", "+", "-1.5", "'+8613800000000"},
    };
    const std::string path = db.folder() / "export.csv";
    std::string error;
    ASSERT_TRUE(csvexport::writeFile(path, csvexport::fileText(contacts), error)) << error;
    // What other programs read: numbers bare, formulas guarded.
    EXPECT_NE(contents(path).find("\n王五,wang@example.com,139\n"), std::string::npos);
    EXPECT_NE(contents(path).find(",+8613900000000\n"), std::string::npos);

    const auto result = contactimport::importFile(path, contactimport::defaultMapping());
    ASSERT_EQ(result.outcome, contactimport::Outcome::Stored) << result.error;
    EXPECT_EQ(result.stored, contacts.size());

    Rows expected;
    // The ID is left out because the query does not select it. An empty mail address is stored as
    // NULL, which rowsOf shows as "<NULL>"; row 3 is the one that needs this.
    for (const auto& row : contacts)
        expected.push_back({row[1], row[2].empty() ? "<NULL>" : row[2], row[3]});
    EXPECT_EQ(mailtest::rowsOf(db.path(), "SELECT NAME,MAILACCOUNT,PHONENUMBER FROM contacts ORDER BY ID"), expected);

    // The stored contacts, exported again, give the same file.
    Rows again;
    ASSERT_TRUE(csvexport::storedContacts(again));
    ASSERT_EQ(again.size(), contacts.size());
    EXPECT_EQ(again[0][0], "1");
    // Equal file texts show that the NULL address of row 3 comes back as an empty field and that
    // no "'" is gained or lost over a second export.
    EXPECT_EQ(csvexport::fileText(again), csvexport::fileText(contacts));
}

} // namespace
