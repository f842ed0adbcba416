/*
 * Checks how row lists become Json::Value trees and how trees become text. The rows are made by
 * hand, without a database, with nullStr standing for a NULL column. Texts are compared whole, so
 * member order, escapes and the final line feed all count.
 */
#include "database/JsonRows.h"

#include <gtest/gtest.h>

using namespace zemto::business;
using zemto::DB::RowList;
using zemto::DB::RowMap;

namespace {

RowList makeRows(std::initializer_list<RowMap> maps)
{
    RowList rows;
    for (const RowMap& map : maps)
        rows.push_back(std::make_shared<RowMap>(map));
    return rows;
}

const std::string kNull = zemto::DB::nullStr;

TEST(JsonRows, RowsBecomeObjectsOfStringsWithNullColumnsLeftOut)
{
    // The second row holds nothing but a NULL: left out, it turns the whole row into null, while
    // the HasNull variant keeps the member with an empty text.
    const RowList rows = makeRows({{{"b", "2"}, {"a", "1"}, {"n", kNull}}, {{"n", kNull}}});
    Json::Value target;
    constructJsonArrayValue(rows, target);
    EXPECT_EQ(JsonValueToString(target), "[{\"a\":\"1\",\"b\":\"2\"},null]\n");

    Json::Value withEmpty;
    constructJsonArrayValueHasNull(rows, withEmpty);
    EXPECT_EQ(JsonValueToString(withEmpty), "[{\"a\":\"1\",\"b\":\"2\",\"n\":\"\"},{\"n\":\"\"}]\n");

    Json::Value untouched;
    constructJsonArrayValue(RowList(), untouched);
    EXPECT_TRUE(untouched.isNull());

    Json::Value object;
    _constructJson(RowList(), object, "list");
    EXPECT_EQ(JsonValueToString(object), "{\"list\":null}\n");

    Json::Value single;
    constructJsonValue(rows, single); // two rows: untouched
    EXPECT_TRUE(single.isNull());
    constructJsonValue(makeRows({{{"k", "v"}, {"n", kNull}}}), single);
    EXPECT_EQ(JsonValueToString(single), "{\"k\":\"v\"}\n");
}

TEST(JsonRows, TextIsCompactSortedUtf8AndEndsWithOneLineFeed)
{
    struct Case {
        Json::Value value;
        std::string text;
    };
    Json::Value object;
    object["b"] = "中文";
    object["ab"] = "line\nbreak \"quoted\" \\ \x01";
    object["a"] = Json::Value();
    // Alone, a null, an empty array and an empty object give no text at all, not even the line
    // feed; a null member inside an object is still written.
    const Case cases[] = {
        {Json::Value(), ""},
        {Json::Value(Json::arrayValue), ""},
        {Json::Value(Json::objectValue), ""},
        {object, "{\"a\":null,\"ab\":\"line\\nbreak \\\"quoted\\\" \\\\ \\u0001\",\"b\":\"中文\"}\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonValueToString(c.value), c.text);
}

TEST(JsonRows, RemoveSpecialCharCutsAtTheLastLineFeed)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"abc", "abc"}, {"{}\n", "{}"}, {"a\nb\nc", "a\nb"}};
    // Each case works on a copy, as the call changes its argument. From "a\nb\nc" the c goes
    // together with the line feed before it.
    for (auto [text, expected] : cases) {
        RemoveSpecialChar(text);
        EXPECT_EQ(text, expected);
    }
}

} // namespace
