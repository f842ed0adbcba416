/*
 * Holds the rows that findRowTexts cuts from a JSON text against a full JsonCpp reading of the
 * same text. One test runs fixed texts with known row counts, the other thousands of randomly
 * edited ones, and both pass each text to expectRowsOfTheWholeReading. That helper accepts a
 * refusal as long as no rows are left behind, so the fixed cases and the bounds on `found` are
 * what catch a finder that refuses too much.
 */
#include "heartbeat/RowTexts.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using zemto::business::findRowTexts;

namespace {

const std::string kTable = "t_qv_department";

bool parse(std::string_view text, Json::Value& value)
{
    Json::CharReaderBuilder builder;
    // Comments in the text are still accepted; they are just not kept with the values.
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

// Whenever the row texts are found, reading the whole text must succeed and
// hold exactly those rows: the same count, and each row text read alone
// equal to the row of the whole reading.
void expectRowsOfTheWholeReading(const std::string& text)
{
    std::vector<std::string_view> rows;
    if (!findRowTexts(text, kTable, rows)) {
        // `rows` starts empty, so this catches a finder that gives up halfway and leaves the rows
        // it had already cut.
        EXPECT_TRUE(rows.empty());
        return;
    }
    Json::Value root;
    // A fatal assertion leaves this helper only, not the test that called it, so a caller that
    // must stop has to check for failures itself.
    ASSERT_TRUE(parse(text, root)) << text;
    ASSERT_TRUE(root.isObject()) << text;
    // The const operator[] gives a null value for a missing member, where the non-const one would
    // insert it. A text without the table thus has size 0 and matches an empty `rows`.
    const Json::Value& member = std::as_const(root)[kTable];
    ASSERT_TRUE(member.isNull() || member.isArray()) << text;
    ASSERT_EQ(rows.size(), member.size()) << text;
    for (Json::ArrayIndex i = 0; i < member.size(); ++i) {
        Json::Value row;
        ASSERT_TRUE(parse(rows[i], row)) << text;
        EXPECT_EQ(row, member[i]) << text;
    }
}

// Two rows without the enclosing brackets, so each test can wrap them its own way. The second row
// holds all eight two-character JSON escapes.
const char* const kRows =
    R"({"id":1,"name":"研发部","company_id":1,"parent_id":0,"create_time":"2020-01-01 00:00:00","data_version":11,"is_deleted":0},)"
    R"({"id":2,"name":"a\"b\\c\/d\b\f\n\r\t","company_id":-1,"parent_id":null,"create_time":"","data_version":12,"is_deleted":true})";

TEST(RowTextsTest, TextShapes)
{
    struct Case {
        std::string text;
        size_t rows; // npos: not of the plain form
    };
    const size_t none = std::string::npos;
    // A refusal does not mean bad JSON: 1.5, 1e3 and the arrays nested 70 deep are valid, yet
    // expected to be refused, just like the text that lacks its last brace.
    const Case cases[] = {
        {"{\"" + kTable + "\":[" + kRows + "]}", 2},
        {" \n{ \"" + kTable + "\" : [ " + kRows + " ] }\r\n\t", 2},
        {"{\"t_other\":[" + std::string(kRows) + "],\"" + kTable + "\":[{\"id\":3}],\"n\":{\"x\":[[],{}]}}", 1},
        {"{\"" + kTable + "\":[]}", 0},
        {"{\"" + kTable + "\":null}", 0},
        {"{\"t_other\":[1]}", 0},
        {"{}", 0},
        {"{\"" + kTable + "\":[7,null,\"x\",[1],{}]}", 5},
        // Left to the whole reading.
        {"{\"" + kTable + "\":{\"a\":1}}", none},
        {"{\"" + kTable + "\":\"text\"}", none},
        {"{\"" + kTable + "\":[],\"" + kTable + "\":[{\"id\":1}]}", none},
        {"[{\"id\":1}]", none},
        {"null", none},
        {"/* a comment */{\"" + kTable + "\":[]}", none},
        {"{\"" + kTable + "\":[{\"id\":1}]} trailing", none},
        {"{\"" + kTable + "\":[{\"id\":1},]}", none},
        {"{\"" + kTable + "\":[{\"id\":1.5}]}", none},
        {"{\"" + kTable + "\":[{\"id\":1e3}]}", none},
        {"{\"" + kTable + "\":[{\"id\":12345678901234567890}]}", none},
        {"{\"" + kTable + "\":[{\"name\":\"\\u00e9\"}]}", none},
        {"{\"t_qv_departmen\\u0074\":[{\"id\":1}]}", none},
        {"{\"" + kTable + "\":[{\"name\":\"tab\there\"}]}", none},
        {"{\"" + kTable + "\":[{\"id\":1}]", none},
        {std::string(70, '[') + std::string(70, ']'), none},
        {"{\"x\":" + std::string(70, '[') + std::string(70, ']') + "}", none},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> rows;
        const bool found = findRowTexts(c.text, kTable, rows);
        EXPECT_EQ(found, c.rows != none) << c.text;
        if (found) {
            EXPECT_EQ(rows.size(), c.rows) << c.text;
        }
        expectRowsOfTheWholeReading(c.text);
    }
}

// Texts a byte or three away from a good one: whatever is found must be
// what the whole reading gives.
TEST(RowTextsTest, NearMissesAreFoundOnlyAsTheWholeReadingSeesThem)
{
    const std::string good = "{\"n\":[true,false,{\"k\":\"v\"}],\"" + kTable + "\":[" + kRows + ",[1,-2],{}]}";
    // Structural characters, digits, letters of true, false and null, a control character and a
    // lone non-ASCII byte: the characters most likely to turn one token into another.
    const std::string alphabet = "{}[],:\"\\/-0159.eEtrufalsn \n\tu\x01\xe4";
    // The seed is fixed and the draws use plain remainders, not a library distribution, so a
    // failing text comes up again on the next run.
    std::mt19937 random(20240601);
    size_t found = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = good;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // `at` may equal the size: an insert then appends, while the erase and the replacement
            // do nothing, so a round can make fewer edits than it drew.
            const size_t at = random() % (text.size() + 1);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text.insert(at, 1, c);
                break;
            case 1:
                if (at < text.size())
                    text.erase(at, 1);
                break;
            default:
                if (at < text.size())
                    text[at] = c;
                break;
            }
        }
        std::vector<std::string_view> rows;
        found += findRowTexts(text, kTable, rows) ? 1 : 0;
        expectRowsOfTheWholeReading(text);
        // Ends the test at the first bad text; otherwise one defect could be reported for
        // thousands of rounds.
        if (HasFailure())
            return;
    }
    // Edits inside strings keep many texts plain; both kinds must occur.
    EXPECT_GT(found, 100u);
    EXPECT_LT(found, 2900u);
}

} // namespace
