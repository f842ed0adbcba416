// The create_table call built from the table dialog's fields: the usual
// values, the width forms, and typed texts that would change the call, which
// are refused.
#include "TableScript.h"

#include <gtest/gtest.h>

namespace {

using zemto::mail::buildTableScript;
using zemto::mail::TableInput;

// The order is rows, columns, width, border and colour; width and border are typed texts here, and
// the call puts the last two together into one style string.
TableInput defaults()
{
    return TableInput{"2", "5", "50%", "1", "#FF0000"};
}

// Numbers are written out again rather than copied, which is why "02" becomes 2 and "050%" becomes
// 50%. A width with no unit gets a percent sign, and an empty colour leaves the style ending in
// "solid ".
TEST(TableScript, WellFormedFieldsGiveTheCall)
{
    struct Case {
        const char* name;
        TableInput input;
        const char* script;
    } const cases[] = {
        {"defaults, red border", defaults(), "create_table(2,5,\"50%\",\"border: 1px solid #FF0000\");"},
        {"no colour picked", {"2", "5", "50%", "1", ""}, "create_table(2,5,\"50%\",\"border: 1px solid \");"},
        {"plain width is a percentage", {"1", "99", "30", "2", "#00ff00"},
         "create_table(1,99,\"30%\",\"border: 2px solid #00ff00\");"},
        {"pixel width stays pixels", {"3", "3", "300px", "0", ""}, "create_table(3,3,\"300px\",\"border: 0px solid \");"},
        {"leading zeros", {"02", "05", "050%", "01", ""}, "create_table(2,5,\"50%\",\"border: 1px solid \");"},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty text shows that success clears the message and does not just
        // leave it alone.
        std::string problem = "unset";
        EXPECT_EQ(buildTableScript(c.input, problem), c.script) << c.name;
        EXPECT_EQ(problem, "") << c.name;
    }
}

// A refusal gives an empty script together with a message. The column limit lies between 99,
// accepted above, and 100, refused here; rows and width may not be zero, though a border may.
TEST(TableScript, FieldsThatAreNotPlainNumbersAreRefused)
{
    struct Case {
        const char* name;
        TableInput input;
    } const cases[] = {
        {"script in rows", {"2);alert(1);//", "5", "50%", "1", ""}},
        {"quote in width", {"2", "5", "50%');alert(1);//", "1", ""}},
        {"double quote in width", {"2", "5", "50\"", "1", ""}},
        {"closing script tag", {"2", "5", "</script>", "1", ""}},
        {"line break in columns", {"2", "5\n", "50%", "1", ""}},
        {"px typed with border", {"2", "5", "50%", "2px", ""}},
        {"zero rows", {"0", "5", "50%", "1", ""}},
        {"too many columns", {"2", "100", "50%", "1", ""}},
        {"negative rows", {"-2", "5", "50%", "1", ""}},
        {"empty rows", {"", "5", "50%", "1", ""}},
        {"width twice suffixed", {"2", "5", "300px%", "1", ""}},
        {"zero width", {"2", "5", "0%", "1", ""}},
        {"huge width", {"2", "5", "100000", "1", ""}},
        {"border too wide", {"2", "5", "50%", "100", ""}},
        {"colour with a quote", {"2", "5", "50%", "1", "#FF0000'"}},
        {"colour name", {"2", "5", "50%", "1", "red"}},
    };
    for (const Case& c : cases) {
        // Declared anew for each case, so that a message from an earlier refusal cannot satisfy
        // the check.
        std::string problem;
        EXPECT_EQ(buildTableScript(c.input, problem), "") << c.name;
        EXPECT_FALSE(problem.empty()) << c.name;
    }
}

} // namespace
