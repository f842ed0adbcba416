#include "getData/RowMembers.h"
#include "getData/RowMode.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <string>
#include <vector>

using namespace zemto::business;

namespace {

bool parse(const std::string& text, Json::Value& value)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

const char* const kBase =
    R"({"id":4,"user_id":1,"tax_number":"T","review_status":1,"company_name":"C",)"
    R"("trade_type_id":2,"province_id":3,"city_id":4,"area_id":5,"create_time":"now",)"
    R"("data_version":9,"is_deleted":0})";

// The base row with `member` given the written value `value` (added when the
// base has no such member).
std::string withMember(const std::string& member, const std::string& value)
{
    std::string row = kBase;
    const std::string key = "\"" + member + "\":";
    const size_t at = row.find(key);
    if (at == std::string::npos)
        return row.substr(0, row.size() - 1) + "," + key + value + "}";
    const size_t start = at + key.size();
    const size_t end = row.find_first_of(",}", start);
    return row.replace(start, end - start, value);
}

// A member value as written, and whether a row holding it is read without a
// document.
struct Written {
    const char* text;
    bool flat;
};

const Written kValues[] = {
    {"0", true},
    {"7", true},
    {"-1", true},
    {"-0", true},
    {"007", true},
    {"2147483647", true},
    {"2147483648", true},
    {"-2147483648", true},
    {"-2147483649", true},
    {"999999999999999999", true},
    {"-999999999999999999", true},
    {"1000000000000000000", false},
    {"9223372036854775807", false},
    {"-9223372036854775808", false},
    {"18446744073709551615", false},
    {"1.0", false},
    {"1.5", false},
    {"1e2", false},
    {"true", true},
    {"false", true},
    {"null", true},
    {R"("")", true},
    {R"("text")", true},
    {R"("1")", true},
    {R"("中文")", true},
    {R"("a\"b\\c\/d\b\f\n\r\t")", true},
    {R"("\u0041")", false},
    {"[]", false},
    {"[1]", false},
    {"{}", false},
    {R"({"a":1})", false},
};

// Reading a row without a document must give exactly what the document gives:
// the same verdict, the same error text, the same values, and on a bad row
// the values of the row before.
void expectSameReading(const std::string& text, bool flat)
{
    SCOPED_TRACE(text);
    Json::Value document;
    ASSERT_TRUE(parse(text, document));
    Json::Value base;
    ASSERT_TRUE(parse(kBase, base));

    RowMembers members;
    ASSERT_EQ(members.read(text), flat);
    if (!flat)
        return;

    CompanyMode viaDocument;
    CompanyMode viaMembers;
    std::string ignored;
    ASSERT_TRUE(viaDocument.init(base, ignored));
    ASSERT_TRUE(viaMembers.init(base, ignored));

    std::string documentError;
    std::string membersError;
    EXPECT_EQ(viaMembers.init(members, membersError), viaDocument.init(document, documentError));
    EXPECT_EQ(membersError, documentError);
    EXPECT_EQ(viaMembers.insertValues(), viaDocument.insertValues());
    EXPECT_EQ(viaMembers.is_deleted(), viaDocument.is_deleted());
}

// The same for a text the document reader may refuse: then no row is read.
void expectSameVerdict(const std::string& text, bool flat)
{
    Json::Value document;
    if (!parse(text, document)) {
        RowMembers members;
        EXPECT_FALSE(members.read(text)) << text;
        return;
    }
    expectSameReading(text, flat);
}

TEST(RowMembersTest, EveryMemberReadsAsItsDocumentReads)
{
    // One column of each kind, and the deletion flag.
    for (const char* member : {"id", "user_id", "review_status", "tax_number", "data_version", "is_deleted"}) {
        for (const Written& value : kValues)
            expectSameReading(withMember(member, value.text), value.flat);
    }
}

TEST(RowMembersTest, RowShapes)
{
    const Written cases[] = {
        {kBase, true},
        {R"({"id":4,"user_id":1,"tax_number":"T","company_name":"C","create_time":"t"})", true},
        {R"({"id":4,"tax_number":"T"})", true},
        {R"( { "id" : 4 , "tax_number" : "T" } )", true},
        {"{}", true},
        {R"({"id":4,"id":5,"tax_number":"T"})", false},
        {R"({"i\u0064":4,"tax_number":"T"})", false},
        {R"({"i\/d":4,"tax_number":"T"})", false},
        {R"({"id":4,"tax_number":"T",})", false},
        {"[]", false},
        {"7", false},
        {"null", false},
        {R"("text")", false},
    };
    for (const Written& c : cases)
        expectSameVerdict(c.text, c.flat);
}

// Strings are passed several characters at a time: a quote, an escape or a
// control character must end or break a string wherever it falls in or
// across those steps, beside multi-byte characters, and at the very end of
// the row text as well as in its middle.
TEST(RowMembersTest, StringsEndWhereverTheirSpecialCharacterFalls)
{
    struct Special {
        std::string text;
        bool plain;   // a string holding it is of the plain form
        bool escaped; // it is an escape, which a name must not hold
    };
    const Special specials[] = {
        {R"(\")", true, true},
        {R"(\\)", true, true},
        {R"(\n)", true, true},
        {R"(\u0041)", false, true},
        {R"(\x)", false, true},
        {R"(\)", false, true},
        {"\x1f", false, false},
        {"\x01", false, false},
        {"\x7f", true, false},
        {" ", true, false},
        {"中", true, false},
        {"\xc3\xa9!", true, false},
    };
    for (size_t length = 0; length < 20; ++length) {
        for (size_t at = 0; at <= length; ++at) {
            for (const Special& special : specials) {
                std::string content(length, 'x');
                content.insert(at, special.text);
                const std::string quoted = "\"" + content + "\"";
                expectSameVerdict(withMember("tax_number", quoted), special.plain);
                expectSameVerdict(R"({"id":4,"tax_number":)" + quoted + "}", special.plain);
                // As the name of a member no column reads.
                expectSameVerdict(R"({"id":4,)" + quoted + R"(:1,"tax_number":"T"})",
                                  special.plain && !special.escaped);
                if (HasFailure())
                    return;
            }
        }
    }
}

TEST(RowMembersTest, NoCutRowIsRead)
{
    const std::string row = withMember("tax_number", R"("a long text\twith \"escapes\" in it, 中文")");
    RowMembers members;
    ASSERT_TRUE(members.read(row));
    for (size_t size = 0; size < row.size(); ++size)
        EXPECT_FALSE(members.read(std::string_view(row).substr(0, size))) << row.substr(0, size);
}

// More names than a row usually has, some alike in length and outer
// characters: each is told apart, and a repeat of any of them is found.
TEST(RowMembersTest, RepeatedNamesAreFoundAmongMany)
{
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i)
        names.push_back("n" + std::to_string(i) + (i % 2 ? "x" : ""));
    std::string row = "{";
    for (size_t i = 0; i < names.size(); ++i)
        row += (i ? ",\"" : "\"") + names[i] + "\":" + std::to_string(i);
    // The members point into the text they were read from.
    const std::string whole = row + "}";
    RowMembers members;
    ASSERT_TRUE(members.read(whole));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(members.find(names[i]).number, static_cast<int64_t>(i)) << names[i];
    for (const std::string& repeated : {names.front(), names[77], names.back()})
        EXPECT_FALSE(members.read(row + ",\"" + repeated + "\":null}")) << repeated;
    EXPECT_FALSE(members.read(R"({"ab":1,"ba":2,"ab":3})"));
    EXPECT_TRUE(members.read(R"({"ab":1,"ba":2,"a":3,"":4})"));
    EXPECT_FALSE(members.read(R"({"":1,"x":2,"":3})"));
}

TEST(RowMembersTest, LookupFindsMembersInAnyOrder)
{
    RowMembers members;
    ASSERT_TRUE(members.read(R"({"b":"x\ty","a":true,"c":-12})"));
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(members.find("c").kind, MemberValue::Kind::Integer);
        EXPECT_EQ(members.find("c").number, -12);
        EXPECT_EQ(members.find("a").kind, MemberValue::Kind::Bool);
        EXPECT_EQ(members.find("a").number, 1);
        EXPECT_EQ(members.find("b").text, "x\ty");
        EXPECT_EQ(members.find("missing").kind, MemberValue::Kind::Null);
    }
    // A new row replaces every member of the last one.
    ASSERT_TRUE(members.read(R"({"a":null})"));
    EXPECT_EQ(members.find("a").kind, MemberValue::Kind::Null);
    EXPECT_EQ(members.find("b").kind, MemberValue::Kind::Null);
    EXPECT_FALSE(members.read(R"({"a":1,"b":[]})"));
    EXPECT_EQ(members.find("a").kind, MemberValue::Kind::Null);
}

} // namespace
