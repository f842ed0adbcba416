#include "getData/RowMembers.h"
#include "getData/RowMode.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <string>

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
    for (const Written& c : cases) {
        Json::Value document;
        if (!parse(c.text, document)) {
            RowMembers members;
            EXPECT_FALSE(members.read(c.text)) << c.text;
            continue;
        }
        expectSameReading(c.text, c.flat);
    }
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
