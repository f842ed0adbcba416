// The ini routines on real files: lookups as tables of file contents, the
// rewrites byte for byte, bad input, and rewrites that fail.
#include "IniFile.h"
#include "ReplaceFile.h"

#include "../support/AppTestSupport.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace t = zemto::test;
namespace fs = std::filesystem;

// Drives the CFG_ routines, their line, split and trim helpers, and the number, port and address
// wrappers against real files in a temporary folder. A typical test writes a known text, makes one
// call, then compares the return code, the whole file read back and the names left in the folder.
// Lookups also publish where they looked in the CFG_section_line_no, CFG_key_line_no and
// CFG_key_lines globals, which outlive a call. Failures are produced either by real permissions
// and missing paths or by swapping the replacement's system calls for as long as a FailingStep
// lives. That swap, the globals and the locale belong to the whole process, so tests that alter
// the calls or the locale restore them.
class IniFile : public ::testing::Test {
protected:
    // Only builds the name and creates nothing, so tests also use it to name files that must be
    // missing.
    std::string path(const std::string& name = "set.ini") const { return folder_ / name; }

    // Returns the path, so a test can set up and name its file in one step. The default name is
    // the one strayFiles() leaves out, so the file itself is not counted as a leftover.
    std::string write(const std::string& content, const std::string& name = "set.ini") const
    {
        t::writeText(path(name), content);
        return path(name);
    }

    // Names in the folder other than `keep`: leftovers of a rewrite.
    std::vector<std::string> strayFiles(const std::string& keep = "set.ini") const
    {
        std::vector<std::string> names;
        // The iterator skips "." and ".." but promises no order, so callers check only whether the
        // list is empty or how long it is.
        for (const auto& entry : fs::directory_iterator(folder_.path()))
            if (entry.path().filename() != keep)
                names.push_back(entry.path().filename().string());
        return names;
    }

    // Googletest builds a new fixture for each TEST_F, so no test sees another's files. Rows of a
    // table inside one test do share the folder, which is why the rewrite tables put their
    // starting file back, or remove it, before each row.
    t::TempFolder folder_;
};

// One file text, one lookup, and all that the lookup must leave behind: the return code, the value
// and the three position globals.
struct LookupCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    // In this table -1 means the section was not found, -2 that the section is there but the key
    // is not, -14 that a line could not be parsed, and -22 that the joined value was too long.
    int code;
    const char* value; // expected on success
    int sectionLine, keyLine, keyLines;
};

TEST_F(IniFile, GetKeyReadsTheFormatAndReportsWhereItLooked)
{
    // "k=" and 2040 characters joined with 10 more make 2052.
    const std::string longLine = "[s]\nk=" + std::string(2040, 'a') + "+\n" + std::string(10, 'b') + "\n";
    // A trailing "+" joins the next line: it is dropped and the blanks on both sides of the break
    // stay, so "x +" and " y" give "x  y" over two lines. An unclosed header counts differently by
    // place: above the wanted section it makes the lookup fail with -14, inside the section it
    // merely ends it, giving -2. The long row keeps only a pointer, so longLine must outlive the
    // table.
    const LookupCase cases[] = {
        {"plain", "[s]\nk=v\n[End_s]\n", "s", "k", 0, "v", 1, 2, 1},
        {"blanks around the equals sign", "[s]\nkey = value\n", "s", "key", 0, "value", 1, 2, 1},
        {"empty value", "[s]\nkey=\n", "s", "key", 0, "", 1, 2, 1},
        {"value holds an equals sign", "[s]\na = b = c\n", "s", "a", 0, "b = c", 1, 2, 1},
        {"continuation keeps inner blanks", "[s]\na=x +\n y\nb=1\n", "s", "a", 0, "x  y", 1, 2, 2},
        {"continuation over three lines", "[s]\na=1+\n2+\n3\n", "s", "a", 0, "123", 1, 2, 3},
        {"continuation takes a header as text", "[s]\na=1+\n[t]\n", "s", "a", 0, "1[t]", 1, 2, 2},
        {"continuation at the end of the file", "[s]\na=x+", "s", "a", 0, "x", 1, 2, 1},
        {"a joined value over 2048 characters", longLine.c_str(), "s", "k", -22, "", 1, 2, 2},
        {"comment is not the key", "[s]\n;k=1\nk=2\n", "s", "k", 0, "2", 1, 3, 1},
        {"comment only", "[s]\n;k=1\n", "s", "k", -2, "", 1, 2, 1},
        {"empty and comment lines count", "\n;c\n[s]\n\n;x\nk=v\n", "s", "k", 0, "v", 3, 6, 1},
        {"CRLF lines", "[s]\r\nk=v\r\n[End_s]\r\n", "s", "k", 0, "v", 1, 2, 1},
        {"last line without a line break", "[s]\nk=v", "s", "k", 0, "v", 1, 2, 1},
        {"duplicate key: the first wins", "[s]\nk=1\nk=2\n", "s", "k", 0, "1", 1, 2, 1},
        {"duplicate section: the first is searched", "[s]\na=1\n[s]\nk=2\n", "s", "k", -2, "", 1, 3, 1},
        {"unclosed header above the section", "[abc\n[s]\nk=v\n", "s", "k", -14, "", 0, 0, 0},
        {"unclosed header inside the section ends it", "[s]\n[abc\nk=v\n", "s", "k", -2, "", 1, 2, 1},
        {"line without equals sign before the key", "[s]\nnoequals\nk=v\n", "s", "k", -14, "", 1, 2, 1},
        {"line that starts with the equals sign", "[s]\n=v\nk=v\n", "s", "k", -14, "", 1, 2, 1},
        {"one-character line", "[s]\nx\n", "s", "k", -14, "", 1, 2, 1},
        {"key of the next section is not seen", "[s]\na=1\n[End_s]\n[t]\nk=2\n", "s", "k", -2, "", 1, 3, 1},
        {"key missing at the end of the file", "[s]\na=1\n", "s", "k", -2, "", 1, 2, 1},
        {"section without lines after it", "[s]", "s", "k", -2, "", 1, 0, 0},
        {"missing section", "[t]\nk=v\n", "s", "k", -1, "", 0, 0, 0},
        {"empty file", "", "s", "k", -1, "", 0, 0, 0},
        {"names are case-sensitive", "[S]\nk=v\n[s]\nK=v\n", "s", "k", -2, "", 3, 4, 1},
        {"empty section name", "[]\nk=v\n", "", "k", 0, "v", 1, 2, 1},
        {"section name is not trimmed", "[ s ]\nk=v\n", " s ", "k", 0, "v", 1, 2, 1},
        {"UTF-8 names and values", "[分组]\n名字 = 张三\n", "分组", "名字", 0, "张三", 1, 2, 1},
        {"indented lines", "  [s]  \n\t k = v \t\n", "s", "k", 0, "v", 1, 2, 1},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write(c.content);
        // The buffer is larger than the 2048-character limit on a joined line, so the -22 row
        // fails on that limit and not on the buffer. The text put in beforehand shows that a
        // failing lookup writes nothing to the caller.
        char value[4096] = "untouched";
        EXPECT_EQ(CFG_GetKey(file.c_str(), c.section, c.key, value, sizeof value), c.code);
        EXPECT_STREQ(value, c.code == 0 ? c.value : "untouched");
        // The globals are checked on failing rows too, because they then tell how far the search
        // got.
        EXPECT_EQ(CFG_section_line_no, c.sectionLine);
        EXPECT_EQ(CFG_key_line_no, c.keyLine);
        EXPECT_EQ(CFG_key_lines, c.keyLines);
    }
}

TEST_F(IniFile, GetKeyGuardsItsBufferAndArguments)
{
    const std::string file = write("[s]\nk=abcd\n");
    char value[8] = "old";
    // Four characters need five bytes, so a size of 4 is refused outright: the value is neither
    // cut short nor partly copied.
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", "k", value, 4), kIniBufferTooSmall);
    EXPECT_STREQ(value, "old");
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", "k", value, 5), 0); // "abcd" and its NUL
    EXPECT_STREQ(value, "abcd");
    // A size of 0 is reported as a buffer that is too small, whereas a null buffer further down is
    // a bad argument.
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", "k", value, 0), kIniBufferTooSmall);

    // Each lookup starts from cleared globals, whatever the one before found.
    EXPECT_EQ(CFG_GetKey(nullptr, "s", "k", value, sizeof value), kIniBadArgument);
    EXPECT_EQ(CFG_key_line_no, 0);
    EXPECT_EQ(CFG_GetKey(file.c_str(), nullptr, "k", value, sizeof value), kIniBadArgument);
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", nullptr, value, sizeof value), kIniBadArgument);
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", "k", nullptr, 8), kIniBadArgument);
    // A missing file and one that exists but cannot be read have different codes. The rewrites
    // need the difference: the first may be created, the second must not be replaced.
    EXPECT_EQ(CFG_GetKey(path("missing.ini").c_str(), "s", "k", value, sizeof value), kIniCannotRead);
    // A folder in place of the file cannot be read.
    EXPECT_EQ(CFG_GetKey(folder_.path().c_str(), "s", "k", value, sizeof value), kIniReadFailed);
    // Still the text from the one call that succeeded; none of the refused calls after it touched
    // the buffer.
    EXPECT_STREQ(value, "abcd");
}

TEST_F(IniFile, LinesAreReadWholeUpToTheCap)
{
    // A line far beyond the old 2046-byte pieces is one line: the key after
    // it is found and a rewrite keeps it whole.
    const std::string wide = "w=" + std::string(5000, 'x');
    // The value of w is far over what a lookup may return, but only k is asked for, so the long
    // line is simply passed over.
    const std::string file = write("[s]\n" + wide + "\nk=1\n");
    char value[8];
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", "k", value, sizeof value), 0);
    EXPECT_EQ(CFG_key_line_no, 3);
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", "2"), 0);
    EXPECT_EQ(t::readText(file), "[s]\n" + wide + "\nk=2\n");

    // Beyond the cap the file is malformed and never rewritten.
    const std::string huge = "[s]\nh=" + std::string((1 << 20) + 1, 'y') + "\nk=1\n";
    // The h line holds 2 + 1048576 + 1 characters. Though k sits on a short line of its own, the
    // whole file is rejected, since a line that cannot be held whole could not be copied back
    // whole either.
    write(huge);
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", "k", value, sizeof value), kIniMalformed);
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", "2"), kIniMalformed);
    EXPECT_EQ(CFG_DelKey(file.c_str(), "s", "k"), kIniMalformed);
    EXPECT_EQ(t::readText(file), huge);
}

// One rewrite: the text before, the arguments, the code and the complete text afterwards. The
// tables for setting, deleting, byte order marks and links share it. In the mixed tables a null
// value means delete the key, and a null key as well means delete the section.
struct RewriteCase {
    const char* name;
    const char* before; // null: no file
    const char* section;
    const char* key;
    const char* value;
    int code;
    // The whole file and not just the changed line, so damage to neighbouring lines shows. For a
    // refused rewrite it equals `before`.
    const char* after;
};

TEST_F(IniFile, SetKeyWritesTheKeyWhereItBelongs)
{
    // A new key goes directly below its section's header, so no end marker is needed to place it;
    // a new section goes at the end of the file with its own end marker. To trace a final plus:
    // "C++" is stored as "m_group=C+++" and an empty line, the reader drops the last "+" and joins
    // the empty line, and "C++" comes back. The pair counts as the key's two lines, so a later
    // plain value replaces both.
    const RewriteCase cases[] = {
        {"new file", nullptr, "s", "k", "v", 0, "[s]\nk=v\n[End_s]\n"},
        {"second key goes right after the header", "[s]\nk=v\n[End_s]\n", "s", "k2", "w", 0,
         "[s]\nk2=w\nk=v\n[End_s]\n"},
        {"replaced in place", "[s]\na=1\nk=old\nb=2\n[End_s]\n", "s", "k", "new", 0,
         "[s]\na=1\nk=new\nb=2\n[End_s]\n"},
        {"continuation collapses to one line", "[s]\nk=a+\nb+\nc\nz=1\n", "s", "k", "v", 0, "[s]\nk=v\nz=1\n"},
        {"new section appended", "[s]\nk=v\n[End_s]\n", "t", "k", "v", 0,
         "[s]\nk=v\n[End_s]\n[t]\nk=v\n[End_t]\n"},
        {"appended after a last line without a line break", "; note", "s", "k", "v", 0,
         "; note\n[s]\nk=v\n[End_s]\n"},
        {"CR of copied lines stays, the new line has none", "[s]\r\nk=1\r\nz=2\r\n", "s", "k", "3", 0,
         "[s]\r\nk=3\nz=2\r\n"},
        {"last line gets its line break", "[s]\nk=1\nz=2", "s", "k", "3", 0, "[s]\nk=3\nz=2\n"},
        {"comments and empty lines stay", ";top\n\n[s]\n;about k\nk=1\n\n", "s", "k", "2", 0,
         ";top\n\n[s]\n;about k\nk=2\n\n"},
        {"empty value", "[s]\nk=1\n", "s", "k", "", 0, "[s]\nk=\n"},
        {"inner blanks and plus signs", nullptr, "s", "k", "a + b", 0, "[s]\nk=a + b\n[End_s]\n"},
        // A final "+" would join the next line: one more "+" and an empty
        // line make the reader give the value back as it was.
        {"final plus in a new section", nullptr, "Group", "m_group", "C++", 0,
         "[Group]\nm_group=C+++\n\n[End_Group]\n"},
        {"final plus in an existing section", "[s]\na=1\n", "s", "k", "+", 0, "[s]\nk=++\n\na=1\n"},
        {"final plus before blanks", "[s]\nk=1\nz=2\n", "s", "k", "x+ \t", 0, "[s]\nk=x+ \t+\n\nz=2\n"},
        {"a plus value's empty line goes with it", "[s]\nk=C+++\n\nz=1\n", "s", "k", "C", 0, "[s]\nk=C\nz=1\n"},
        {"malformed file is left alone", "[abc\n[s]\nk=1\n", "s", "k", "2", -14, "[abc\n[s]\nk=1\n"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path();
        // The file of the row before must go, or a row that expects to create the file would add
        // to an old one.
        fs::remove(file);
        if (c.before)
            write(c.before);
        EXPECT_EQ(CFG_SetKey(file.c_str(), c.section, c.key, c.value), c.code);
        EXPECT_EQ(t::readText(file), c.after);
        // A replacement goes through a temporary file in this folder; neither a rewrite nor a
        // refusal may leave one behind.
        EXPECT_TRUE(strayFiles().empty());
        // Reading back proves what the byte comparison cannot: that the reader undoes the writer's
        // plus rule. For "x+ \t" even the trailing blanks survive, because the added "+" stands
        // after them when the line is trimmed.
        if (c.code == 0) {
            char value[64] = "";
            EXPECT_EQ(CFG_GetKey(file.c_str(), c.section, c.key, value, sizeof value), 0);
            EXPECT_STREQ(value, c.value);
        }
    }
}

TEST_F(IniFile, SetKeyUsesItsOwnLookupNotTheGlobals)
{
    const std::string file = write("[s]\na=1\nk=2\n");
    // A caller may scribble on the globals; the rewrite does not read them.
    CFG_section_line_no = 7;
    CFG_key_line_no = 1;
    CFG_key_lines = 5;
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", "3"), 0);
    EXPECT_EQ(t::readText(file), "[s]\na=1\nk=3\n");
    // They describe the rewrite's lookup afterwards, as after CFG_GetKey.
    EXPECT_EQ(CFG_section_line_no, 1);
    // The position found by the rewrite's own search, which has overwritten the 1 stored above.
    EXPECT_EQ(CFG_key_line_no, 3);
    EXPECT_EQ(CFG_key_lines, 1);
}

// Each refused name or value would read back as something else: a line break would split the line,
// an "=" in a key would end the key early, a leading ";" would make the line a comment, and outer
// blanks of a key would be trimmed away. Refusing must happen before the file is touched.
TEST_F(IniFile, NamesAndValuesTheFormatCannotHoldAreRefused)
{
    const std::string before = "[s]\nk=v\n[End_s]\n";
    const std::string file = write(before);
    const std::string tooLong(kIniMaxValue + 1, 'v');
    // Any of the three may be null, which must be refused like a malformed text.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } const cases[] = {
        {"s", "k", "a\nb"},  {"s", "k", "a\rb"},  {"s", "k", tooLong.c_str()},             {"s", "", "v"},
        {"s", "a=b", "v"},   {"s", "a]", "v"},    {"s", " k", "v"},  {"s", "k\t", "v"},
        {"s", ";k", "v"},    {"s", "[k", "v"},    {"s", "a\nb", "v"}, {"a]b", "k", "v"},
        {"a\nb", "k", "v"},  {"a=b", "k", "v"},   {nullptr, "k", "v"}, {"s", nullptr, "v"},
        {"s", "k", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + (c.key ? c.key : "(null)") + "/" +
                     (c.value ? c.value : "(null)"));
        EXPECT_EQ(CFG_SetKey(file.c_str(), c.section, c.key, c.value), kIniBadArgument);
        EXPECT_EQ(t::readText(file), before);
    }
    EXPECT_EQ(CFG_SetKey(nullptr, "s", "k", "v"), kIniBadArgument);
    // The longest value that fits is written and reads back.
    const std::string longest(kIniMaxValue, 'v');
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", longest.c_str()), 0);
    // One byte more than the longest value, for the NUL.
    char value[kIniMaxValue + 1];
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", "k", value, sizeof value), 0);
    EXPECT_EQ(value, longest);
    // So does the longest one ending in "+", whose line the reader joins:
    // "k=" and the value make 2048 characters; a longer key does not fit.
    const std::string plus = std::string(kIniMaxValue - 1, 'v') + "+";
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", plus.c_str()), 0);
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", "k", value, sizeof value), 0);
    EXPECT_EQ(value, plus);
    // Taken after the successful write, so the refused call below is measured against the file as
    // it then stands.
    const std::string stored = t::readText(file);
    // With the key "kk" the joined line would be 3 + 2046 = 2049 characters, one more than the
    // reader accepts. The writer refuses it instead of storing a value that no lookup could
    // return.
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "kk", plus.c_str()), kIniBadArgument);
    EXPECT_EQ(t::readText(file), stored);
}

TEST_F(IniFile, DelKeyTakesItsLinesAndTheCommentsAboveIt)
{
    // From the key the deletion walks upwards over comments and empty lines and stops at the first
    // line of another kind. In "a=1", "", ";about k", "k=2" it takes the last three and keeps a=1.
    // A header stops it too, so the comment above [s] stays when the key right below the header
    // goes.
    const RewriteCase cases[] = {
        {"key alone", "[s]\na=1\nk=2\nb=3\n", "s", "k", nullptr, 0, "[s]\na=1\nb=3\n"},
        {"comment and blank line above go too", "[s]\na=1\n\n;about k\nk=2\nb=3\n", "s", "k", nullptr, 0,
         "[s]\na=1\nb=3\n"},
        {"comment below stays", "[s]\nk=2\n;after\n", "s", "k", nullptr, 0, "[s]\n;after\n"},
        {"continuation lines go too", "[s]\nk=1+\n2\nb=3\n", "s", "k", nullptr, 0, "[s]\nb=3\n"},
        {"walk stops at the file's first line", ";c\n\n[s]\nk=1\n", "s", "k", nullptr, 0, ";c\n\n[s]\n"},
        {"comment-only file above the key", "[s]\n;c\nk=1\n", "s", "k", nullptr, 0, "[s]\n"},
        {"missing key", "[s]\na=1\n", "s", "k", nullptr, -2, "[s]\na=1\n"},
        {"missing section", "[t]\nk=1\n", "s", "k", nullptr, -1, "[t]\nk=1\n"},
        {"malformed file", "[s]\nx\nk=1\n", "s", "k", nullptr, -14, "[s]\nx\nk=1\n"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write(c.before);
        // The delete takes the key's continuation lines along; left behind, the "2" of "k=1+\n2"
        // would be a line without an equals sign and make later lookups fail.
        EXPECT_EQ(CFG_DelKey(file.c_str(), c.section, c.key), c.code);
        EXPECT_EQ(t::readText(file), c.after);
        EXPECT_TRUE(strayFiles().empty());
    }
    EXPECT_EQ(CFG_DelKey(path("missing.ini").c_str(), "s", "k"), kIniCannotRead);
    // Deleting from a file that is not there must not create it.
    EXPECT_FALSE(t::exists(path("missing.ini")));
    EXPECT_EQ(CFG_DelKey(nullptr, "s", "k"), kIniBadArgument);
    EXPECT_EQ(CFG_DelKey(path().c_str(), "s", nullptr), kIniBadArgument);
}

TEST_F(IniFile, DelSectionNeedsItsEndMarker)
{
    // The section ends at its [End_s] line, which must come after the header. Without one, or with
    // one only above the header, the call gives -14 and changes nothing, as the extent of the
    // section is not known. Comments and empty lines above the header belong to it and go; those
    // below the end marker stay.
    const RewriteCase cases[] = {
        {"section with its end marker", "[a]\nx=1\n[End_a]\n[s]\nk=1\n[End_s]\n[b]\ny=2\n[End_b]\n", "s", nullptr,
         nullptr, 0, "[a]\nx=1\n[End_a]\n[b]\ny=2\n[End_b]\n"},
        {"comments above the header go too", "[a]\n[End_a]\n\n;about s\n[s]\nk=1\n[End_s]\n;tail\n", "s",
         nullptr, nullptr, 0, "[a]\n[End_a]\n;tail\n"},
        {"no end marker", "[s]\nk=1\n", "s", nullptr, nullptr, -14, "[s]\nk=1\n"},
        {"end marker above the header", "[End_s]\n[s]\nk=1\n", "s", nullptr, nullptr, -14, "[End_s]\n[s]\nk=1\n"},
        {"missing section", "[a]\n[End_a]\n", "s", nullptr, nullptr, -1, "[a]\n[End_a]\n"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write(c.before);
        EXPECT_EQ(CFG_DelSection(file.c_str(), c.section), c.code);
        EXPECT_EQ(t::readText(file), c.after);
        EXPECT_TRUE(strayFiles().empty());
    }
    // A missing file counts as a missing section here, while CFG_DelKey reports kIniCannotRead for
    // it.
    EXPECT_EQ(CFG_DelSection(path("missing.ini").c_str(), "s"), kIniNoSection);
    EXPECT_EQ(CFG_DelSection(path().c_str(), nullptr), kIniBadArgument);
}

TEST_F(IniFile, SeekLineAndReadLine)
{
    const std::string file = write("a\n  [abc]x\n[abc]\nlast\r\n");
    // No search can yield -5, so a later -5 means the call left the variable alone.
    int line = -5;
    EXPECT_EQ(CFG_SeekLine(file.c_str(), "[abc]", &line), 0);
    EXPECT_EQ(line, 2); // the trimmed line begins with the text
    EXPECT_EQ(CFG_SeekLine(file.c_str(), "zzz", &line), kIniNoLine);
    // A failed search still sets the line number when the file could be read: this file has four
    // lines, so it gives 5.
    EXPECT_EQ(line, 5); // one more than the number of lines
    // Set again, because the failed search above did write to it. With a file that cannot be
    // opened the number stays as it was.
    line = -5;
    EXPECT_EQ(CFG_SeekLine(path("missing.ini").c_str(), "a", &line), kIniCannotRead);
    EXPECT_EQ(line, -5);
    EXPECT_EQ(CFG_SeekLine(file.c_str(), "a", nullptr), kIniBadArgument);

    char text[16] = "old";
    EXPECT_EQ(CFG_ReadLine(file.c_str(), 2, text, sizeof text), 0);
    EXPECT_STREQ(text, "  [abc]x");
    EXPECT_EQ(CFG_ReadLine(file.c_str(), 4, text, sizeof text), 0);
    EXPECT_STREQ(text, "last\r");
    EXPECT_EQ(CFG_ReadLine(file.c_str(), 5, text, sizeof text), kIniNoLine);
    EXPECT_STREQ(text, "last\r");
    EXPECT_EQ(CFG_ReadLine(file.c_str(), 2, text, 8), kIniBufferTooSmall); // 8 characters and the NUL need 9
    EXPECT_STREQ(text, "last\r");
    EXPECT_EQ(CFG_ReadLine(file.c_str(), 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(CFG_ReadLine(path("missing.ini").c_str(), 1, text, sizeof text), kIniCannotRead);
    EXPECT_EQ(CFG_ReadLine(file.c_str(), 1, nullptr, 4), kIniBadArgument);
}

TEST_F(IniFile, CopyFileReplacesTheTarget)
{
    // A CRLF and a last line without a line break: the copy must be byte for byte and add no final
    // line feed.
    const std::string source = write("one\r\ntwo", "source.txt");
    // Longer than the source, so remains of the old content would show at the end.
    const std::string target = write("old content that is longer\n", "target.txt");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    EXPECT_EQ(CFG_CopyFile(source.c_str(), target.c_str()), 0);
    EXPECT_EQ(t::readText(target), "one\r\ntwo");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The target keeps its own permissions; only the content comes from the source. The mask cuts
    // off the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(CFG_CopyFile(path("missing").c_str(), target.c_str()), kIniCannotRead);
    EXPECT_EQ(CFG_CopyFile(source.c_str(), path("no/such/folder/t").c_str()), kIniCannotWrite);
    // Checked after both failing copies: an unreadable source must not empty the target.
    EXPECT_EQ(t::readText(target), "one\r\ntwo");
    EXPECT_EQ(CFG_CopyFile(nullptr, target.c_str()), kIniBadArgument);
}

TEST_F(IniFile, LineAndSplitHelpers)
{
    const std::string file = write("first\nsecond line that is long\nlast");
    FILE* in = std::fopen(file.c_str(), "r");
    ASSERT_TRUE(in);
    // Room for 11 characters and the NUL. The 24 characters of the second line therefore arrive as
    // pieces of 11, 11 and 2.
    char buffer[12];
    // The result is the number of characters stored, without the line feed, which is consumed but
    // not returned.
    EXPECT_EQ(CFG_FGetLine(in, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "first");
    EXPECT_EQ(CFG_FGetLine(in, buffer, sizeof buffer), 11); // a piece of a longer line
    EXPECT_STREQ(buffer, "second line");
    EXPECT_EQ(CFG_FGetLine(in, buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, " that is lo");
    // The rest of the long line. A return below the buffer's limit of 11 shows that the piece
    // ended at a line break or at the end of the file.
    EXPECT_EQ(CFG_FGetLine(in, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "ng");
    EXPECT_EQ(CFG_FGetLine(in, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "last");
    // The end of the file is -1 and empties the buffer, so the last line is not seen twice.
    EXPECT_EQ(CFG_FGetLine(in, buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(CFG_FGetLine(in, nullptr, 4), kIniBadArgument);
    EXPECT_EQ(CFG_FGetLine(in, buffer, 0), kIniBadArgument);
    std::fclose(in);

    // Code 1 means split, 0 a blank line, -1 nothing before the equals sign, -2 no equals sign.
    // Only leading blanks are skipped: " key \t= \t value " gives "key \t" and "value ", so
    // trimming the ends is left to the caller. The first equals sign splits; later ones belong to
    // the value.
    struct SplitCase {
        const char* line;
        int code;
        const char* key;
        const char* value;
    } const splits[] = {
        {"", 0, nullptr, nullptr},          {" \t ", 0, nullptr, nullptr},   {" =v", -1, nullptr, nullptr},
        {"key", -2, nullptr, nullptr},      {"k=v", 1, "k", "v"},            {" key \t= \t value ", 1, "key \t", "value "},
        {"a = b = c", 1, "a ", "b = c"},    {"k=", 1, "k", ""},
    };
    for (const SplitCase& c : splits) {
        SCOPED_TRACE(c.line);
        // The function takes a writable char*, so each literal is copied into a string first.
        std::string line = c.line;
        char* key = nullptr;
        char* value = nullptr;
        EXPECT_EQ(CFG_SplitKeyValue(line.data(), &key, &value), c.code);
        // The two pointers carry a result only when the line was split.
        if (c.code == 1) {
            EXPECT_STREQ(key, c.key);
            EXPECT_STREQ(value, c.value);
        }
    }
    char* key = nullptr;
    EXPECT_EQ(CFG_SplitKeyValue(nullptr, &key, &key), kIniBadArgument);

    // The same text goes to both functions, each of which must leave the other end alone. The last
    // row holds bytes above 0x7F, which must not be taken for blanks.
    struct TrimCase {
        const char* text;
        const char* left;
        const char* right;
    } const trims[] = {
        {"", "", ""},
        {" \t\r\n\v\f", "", ""},
        {"  a b  ", "a b  ", "  a b"},
        {"\xe4\xb8\xad ", "\xe4\xb8\xad ", "\xe4\xb8\xad"},
    };
    for (const TrimCase& c : trims) {
        // Separate copies, so that a change made by one function cannot reach the other's input.
        std::string left = c.text;
        std::string right = c.text;
        EXPECT_STREQ(LTrim(left.data()), c.left);
        EXPECT_STREQ(RTrim(right.data()), c.right);
    }
    EXPECT_EQ(LTrim(nullptr), nullptr);
    EXPECT_EQ(RTrim(nullptr), nullptr);
}

TEST_F(IniFile, IntegersAndPorts)
{
    // Each stored text is read twice, as an integer and as a port, because the codes differ. Text
    // that is no integer gives kIniNotInteger from both; an integer outside 0 to 65535 gives
    // kIniPortRange from the port reader alone. An empty value and a lone "-" read as 0, while
    // leading zeros are refused, so "080" is never taken for 80. One past either end of a 64-bit
    // long is not an integer, rather than being clamped.
    struct Case {
        const char* stored;
        int integerCode;
        long integer;
        int portCode;
        unsigned short port;
    } const cases[] = {
        {"0", 0, 0, 0, 0},
        {"-0", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"-", 0, 0, 0, 0},
        {"42", 0, 42, 0, 42},
        {"-17", 0, -17, kIniPortRange, 0},
        {"65535", 0, 65535, 0, 65535},
        {"65536", 0, 65536, kIniPortRange, 0},
        {"70000", 0, 70000, kIniPortRange, 0},
        {"-1", 0, -1, kIniPortRange, 0},
        {"007", kIniNotInteger, 0, kIniNotInteger, 0},
        {"080", kIniNotInteger, 0, kIniNotInteger, 0},
        {"12a", kIniNotInteger, 0, kIniNotInteger, 0},
        {"1 2", kIniNotInteger, 0, kIniNotInteger, 0},
        {"--1", kIniNotInteger, 0, kIniNotInteger, 0},
        {"9223372036854775807", 0, 9223372036854775807L, kIniPortRange, 0},
        {"-9223372036854775808", 0, -9223372036854775807L - 1, kIniPortRange, 0},
        {"9223372036854775808", kIniNotInteger, 0, kIniNotInteger, 0},
        {"-9223372036854775809", kIniNotInteger, 0, kIniNotInteger, 0},
        {"99999999999999999999999", kIniNotInteger, 0, kIniNotInteger, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The extra key is written in every row so that the file of the last row also serves the
        // checks after the loop.
        const std::string file = write(std::string("[s]\nn=") + c.stored + "\nplus=+1\n");
        // No row stores 12345, so finding it afterwards proves that a failed read left the
        // variable alone. The 999 below does the same for the port.
        long number = 12345;
        EXPECT_EQ(CFG_GetInteger(file.c_str(), "s", "n", &number), c.integerCode);
        EXPECT_EQ(number, c.integerCode == 0 ? c.integer : 12345);
        unsigned short port = 999;
        EXPECT_EQ(CFG_GetPort(file.c_str(), "s", &port, "n"), c.portCode);
        EXPECT_EQ(port, c.portCode == 0 ? c.port : 999);
    }
    const std::string file = path();
    long number = 0;
    // A leading plus sign is refused, though a leading minus is accepted.
    EXPECT_EQ(CFG_GetInteger(file.c_str(), "s", "plus", &number), kIniNotInteger);
    EXPECT_EQ(CFG_GetInteger(file.c_str(), "s", "missing", &number), kIniNoKey);
    EXPECT_EQ(CFG_GetInteger(file.c_str(), "s", "n", nullptr), kIniBadArgument);

    // The smallest long has to be written as a subtraction: its digits without the sign do not fit
    // in a long, and the minus is not part of the literal.
    EXPECT_EQ(CFG_SetInteger(file.c_str(), "s", "n", -9223372036854775807L - 1), 0);
    EXPECT_EQ(CFG_GetInteger(file.c_str(), "s", "n", &number), 0);
    EXPECT_EQ(number, -9223372036854775807L - 1);
    EXPECT_EQ(CFG_SetPort(file.c_str(), "net", 8080), 0);
    unsigned short port = 0;
    // CFG_SetPort takes no key name and stores under "port", so the reader has to be given that
    // name.
    EXPECT_EQ(CFG_GetPort(file.c_str(), "net", &port, "port"), 0);
    EXPECT_EQ(port, 8080);
    EXPECT_EQ(CFG_GetPort(file.c_str(), "net", nullptr, "port"), kIniBadArgument);
    EXPECT_EQ(CFG_GetPort(file.c_str(), "net", &port, nullptr), kIniBadArgument);
    EXPECT_EQ(CFG_SetPort(nullptr, "net", 1), kIniBadArgument);
}

TEST_F(IniFile, DoublesRoundTripWithSixDigits)
{
    const std::string file = path();
    // The text has six significant digits, so what is read can differ from what was written:
    // 3.14159265 is stored as "3.14159" and comes back as 3.14159.
    struct Case {
        double written;
        const char* text;
        double read;
    } const cases[] = {
        {3.14159265, "3.14159", 3.14159},
        {-0.5, "-0.5", -0.5},
        {1e20, "1e+20", 1e20},
        {0, "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The steps below read what this call stored, so a failure here ends the test.
        ASSERT_EQ(CFG_SetDouble(file.c_str(), "d", "x", c.written), 0);
        char text[32];
        ASSERT_EQ(CFG_GetKey(file.c_str(), "d", "x", text, sizeof text), 0);
        EXPECT_STREQ(text, c.text);
        // Starts at 99 so that the row expecting 0 cannot pass on an untouched variable.
        double read = 99;
        EXPECT_EQ(CFG_GetDouble(file.c_str(), "d", "x", &read), 0);
        EXPECT_DOUBLE_EQ(read, c.read);
    }
    // No number at the start reads as 0; the rest of the text is not checked.
    write("[d]\nx=abc\ny=2.5kg\n");
    double read = 99;
    // Unlike CFG_GetInteger, which rejects "12a", this reader succeeds on text that is no number.
    // A caller cannot tell "abc" from a stored 0 by the code.
    EXPECT_EQ(CFG_GetDouble(file.c_str(), "d", "x", &read), 0);
    EXPECT_EQ(read, 0.0);
    EXPECT_EQ(CFG_GetDouble(file.c_str(), "d", "y", &read), 0);
    EXPECT_EQ(read, 2.5);
    EXPECT_EQ(CFG_GetDouble(file.c_str(), "d", "y", nullptr), kIniBadArgument);
}

TEST_F(IniFile, DoublesIgnoreADecimalCommaLocale)
{
    // A locale whose decimal separator is a comma, built into the test's own
    // folder (the system may have none installed).
    int status = 0;
    // The status shows whether the tool exists and could build the locale; its output is dropped
    // because failing here only skips the test.
    t::runCommand("localedef -i de_DE -f UTF-8 '" + path("de_DE.UTF-8") + "' >/dev/null 2>&1", status);
    ::setenv("LOCPATH", folder_.path().c_str(), 1);
    // The C library looks for locales in LOCPATH, which is needed only while setlocale loads this
    // one. A failed setlocale leaves the locale as it was, so the skip below has nothing to
    // restore.
    const bool german = status == 0 && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    ::unsetenv("LOCPATH");
    if (!german)
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    // Formatted now, while the locale is in force, and compared only after it is reset. Without
    // this proof the test could pass under a locale that uses a dot.
    char check[16];
    std::snprintf(check, sizeof check, "%g", 0.5);
    const std::string local = check;

    const std::string file = path();
    EXPECT_EQ(CFG_SetDouble(file.c_str(), "d", "x", 0.5), 0);
    // A text with a dot that the writer had no part in. If writer and reader both used the comma,
    // they would agree on the first file; this one tests the reader by itself.
    t::writeText(path("other.ini"), "[d]\ny=2.25\n");
    double x = 0;
    double y = 0;
    EXPECT_EQ(CFG_GetDouble(file.c_str(), "d", "x", &x), 0);
    EXPECT_EQ(CFG_GetDouble(path("other.ini").c_str(), "d", "y", &y), 0);
    // Reset before the results are compared, since the locale holds for the whole process. The
    // checks up to here are EXPECTs, which do not leave the test, so this line is reached even
    // when one fails.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(local, "0,5"); // the locale was in force
    EXPECT_EQ(t::readText(file), "[d]\nx=0.5\n[End_d]\n");
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, 2.25);
}

TEST_F(IniFile, Ipv4Addresses)
{
    // Valid means exactly four decimal parts from 0 to 255, without leading zeros, signs or blanks
    // around them. The routine returns 1 or 0, not one of the kIni codes.
    struct Case {
        const char* text;
        int valid;
    } const cases[] = {
        {"0.0.0.0", 1},     {"255.255.255.255", 1}, {"192.168.1.10", 1}, {"256.1.1.1", 0},
        {"01.2.3.4", 0},    {"1.2.3", 0},           {"1.2.3.4.", 0},     {" 1.2.3.4", 0},
        {"1.2.3.4 ", 0},    {"1..2.3", 0},          {"1.2.3.4.5", 0},    {"1234.1.1.1", 0},
        {"1.2.3.a", 0},     {"-1.2.3.4", 0},        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CFG_IsValidIpAddress(c.text), c.valid);
    }
    EXPECT_EQ(CFG_IsValidIpAddress(nullptr), 0);

    const std::string file = write("[net]\nip=1.2.3.999\n");
    char address[16] = "";
    EXPECT_EQ(CFG_GetStringIP(file.c_str(), "net", address, sizeof address), kIniNotValidIp);
    // An invalid address is reported, yet its text is still delivered, so a caller must look at
    // the code before using the buffer.
    EXPECT_STREQ(address, "1.2.3.999");
    EXPECT_EQ(CFG_SetStringIP(file.c_str(), "net", "10.0.0.1"), 0);
    EXPECT_EQ(CFG_GetStringIP(file.c_str(), "net", address, sizeof address), 0);
    EXPECT_STREQ(address, "10.0.0.1");
    EXPECT_EQ(CFG_GetStringIP(file.c_str(), "net", address, 8), kIniBufferTooSmall);
    EXPECT_EQ(CFG_SetStringIP(file.c_str(), "net", "10.0.0.256"), kIniBadArgument);
    EXPECT_EQ(CFG_SetStringIP(file.c_str(), "net", nullptr), kIniBadArgument);
    EXPECT_EQ(CFG_GetStringIP(file.c_str(), "net", nullptr, 16), kIniBadArgument);
    // The refused addresses were not stored; the file holds the last valid one.
    EXPECT_EQ(t::readText(file), "[net]\nip=10.0.0.1\n");
}

// Makes one step of the next replacements fail, for the life of the object.
class FailingStep {
public:
    // The two points at which a replacement can fail: before a temporary file exists, and after it
    // has been filled but not yet moved over the old file.
    enum Step { MakeTemp, Rename };
    explicit FailingStep(Step step)
    {
        // Starts from the real functions, so only the chosen step fails and the other still works
        // on the disk.
        zemto::files::ReplaceCalls calls{&::mkstemp, &::rename};
        if (step == MakeTemp)
            calls.makeTemp = [](char*) {
                // This error must end in a reported failure. A folder that merely denies the user
                // a new name is another case: there the file is rewritten in place, as
                // AWritableFileInAFolderThatIsNotIsRewrittenInPlace shows.
                errno = EROFS;
                return -1;
            };
        else
            calls.rename = [](const char*, const char*) {
                // The temporary file already exists when this step fails, so the writer must also
                // remove it.
                errno = EXDEV;
                return -1;
            };
        // The setter hands back the calls that were in force, which the destructor needs.
        previous_ = zemto::files::setReplaceCallsForTesting(calls);
    }
    // Runs however the scope is left, so a failed assertion cannot leave the broken calls in force
    // for later tests.
    ~FailingStep() { zemto::files::setReplaceCallsForTesting(previous_); }

private:
    zemto::files::ReplaceCalls previous_{};
};

TEST_F(IniFile, AFailedRewriteLeavesTheOldFileWhole)
{
    const std::string before = "[s]\nk=1\n[End_s]\n[t]\nx=1\n[End_t]\n";
    const std::string file = write(before);
    for (auto step : {FailingStep::MakeTemp, FailingStep::Rename}) {
        SCOPED_TRACE(step == FailingStep::MakeTemp ? "read-only folder" : "failing rename");
        // Lives for one pass of the loop, so the real calls are back before the next step is
        // broken.
        FailingStep failing(step);
        EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", "2"), kIniCannotWrite);
        // Together with its neighbours this goes through the different rewrites: replacing a key,
        // adding one, adding a section, deleting a key, deleting a section and making a new file.
        EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "new", "2"), kIniCannotWrite);
        EXPECT_EQ(CFG_SetKey(file.c_str(), "u", "k", "2"), kIniCannotWrite);
        EXPECT_EQ(CFG_DelKey(file.c_str(), "s", "k"), kIniCannotWrite);
        EXPECT_EQ(CFG_DelSection(file.c_str(), "t"), kIniCannotWrite);
        EXPECT_EQ(CFG_SetKey(path("new.ini").c_str(), "s", "k", "2"), kIniCannotWrite);
        EXPECT_EQ(t::readText(file), before);
        // Also proves that the failed call on new.ini left no file of that name.
        EXPECT_TRUE(strayFiles().empty());
    }
    // A folder that does not exist cannot take a new file either.
    EXPECT_EQ(CFG_SetKey(path("no/such/set.ini").c_str(), "s", "k", "v"), kIniCannotWrite);
}

TEST_F(IniFile, ARewriteKeepsTheFileModeAndLeavesNoTemporaryFile)
{
    const std::string file = write("[s]\nk=1\n");
    // Set before the rewrite, because replacing the file puts a new one in its place, which has to
    // be given the old one's permissions.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", "2"), 0);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(strayFiles().empty());

    // A new file gets the usual mode for the process's mask.
    const mode_t mask = ::umask(022);
    // The mask belongs to the whole process, so it is changed for this one call only and put back
    // before anything can end the test.
    EXPECT_EQ(CFG_SetKey(path("fresh.ini").c_str(), "s", "k", "v"), 0);
    ::umask(mask);
    ASSERT_EQ(::stat(path("fresh.ini").c_str(), &info), 0);
    // 0666 without the bits of the mask 022 is 0644. mkstemp alone would give 0600, so the mode
    // has to be set separately.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(IniFile, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder stands where the file should be: it exists but reads fail.
    const std::string file = path("folder.ini");
    fs::create_directory(file);
    // If a failed read were taken for a missing file, the writer would start from an empty text
    // and put a new file over what is there.
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", "v"), kIniReadFailed);
    EXPECT_EQ(CFG_DelKey(file.c_str(), "s", "k"), kIniReadFailed);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(strayFiles("folder.ini").size(), 0u);
}

TEST_F(IniFile, AByteOrderMarkIsSkippedWhenReadingAndKeptWhenRewriting)
{
    // The UTF-8 byte order mark: three bytes in front of the first line that belong to no line.
    const std::string mark = "\xEF\xBB\xBF";
    const std::string before = mark + "[s]\r\nk=1\r\n[End_s]\r\n";
    const std::string file = write(before);
    char value[8] = "";
    EXPECT_EQ(CFG_GetKey(file.c_str(), "s", "k", value, sizeof value), 0);
    EXPECT_STREQ(value, "1");
    EXPECT_EQ(CFG_section_line_no, 1);
    int lineNo = 0;
    EXPECT_EQ(CFG_SeekLine(file.c_str(), "[s]", &lineNo), 0);
    EXPECT_EQ(lineNo, 1);
    char line[16] = "";
    EXPECT_EQ(CFG_ReadLine(file.c_str(), 1, line, sizeof line), 0);
    // The mark is left out of the line's text, while the CR is kept.
    EXPECT_STREQ(line, "[s]\r");

    // The expected texts leave out the mark, which the comparison puts in front of each. `before`
    // is null throughout because every row starts from the same marked text. After the only
    // section is deleted, the mark alone remains.
    const RewriteCase cases[] = {
        {"key replaced", nullptr, "s", "k", "2", 0, "[s]\r\nk=2\n[End_s]\r\n"},
        {"key added", nullptr, "s", "j", "2", 0, "[s]\r\nj=2\nk=1\r\n[End_s]\r\n"},
        {"section appended", nullptr, "t", "k", "2", 0, "[s]\r\nk=1\r\n[End_s]\r\n[t]\nk=2\n[End_t]\n"},
        {"key deleted", nullptr, "s", "k", nullptr, 0, "[s]\r\n[End_s]\r\n"},
        {"section deleted", nullptr, "s", nullptr, nullptr, 0, ""},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        write(before);
        // The null fields of the row choose the call: a value sets the key, a key without a value
        // deletes it, and neither deletes the section.
        const int code = c.value ? CFG_SetKey(file.c_str(), c.section, c.key, c.value)
                         : c.key ? CFG_DelKey(file.c_str(), c.section, c.key)
                                 : CFG_DelSection(file.c_str(), c.section);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(t::readText(file), mark + c.after);
    }
    // A mark is never added to a file that had none.
    write("[s]\nk=1\n");
    EXPECT_EQ(CFG_SetKey(file.c_str(), "s", "k", "2"), 0);
    EXPECT_EQ(t::readText(file), "[s]\nk=2\n");
}

TEST_F(IniFile, RewritesGoThroughLinksAndKeepThem)
{
    fs::create_directories(path("dotfiles"));
    const std::string real = path("dotfiles/real.ini");
    const std::string link = path("link.ini");
    // The target is relative, so it is resolved from the link's own folder and not from the
    // working directory.
    fs::create_symlink("dotfiles/real.ini", link);
    const RewriteCase cases[] = {
        {"set an existing key", "[s]\nk=old\n[End_s]\n", "s", "k", "new", 0, "[s]\nk=new\n[End_s]\n"},
        {"append a section", "[s]\nk=v\n[End_s]\n", "t", "k", "v", 0, "[s]\nk=v\n[End_s]\n[t]\nk=v\n[End_t]\n"},
        {"target not there yet", nullptr, "s", "k", "v", 0, "[s]\nk=v\n[End_s]\n"},
        {"delete a key", "[s]\nk=v\nj=w\n", "s", "k", nullptr, 0, "[s]\nj=w\n"},
        {"delete a section", "[s]\nk=v\n[End_s]\n[t]\n", "s", nullptr, nullptr, 0, "[t]\n"},
    };
    for (const RewriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the target is removed, so in the row without a starting text the link points at
        // nothing and the write must create the file it names.
        fs::remove(real);
        if (c.before)
            t::writeText(real, c.before);
        const int code = c.value ? CFG_SetKey(link.c_str(), c.section, c.key, c.value)
                         : c.key ? CFG_DelKey(link.c_str(), c.section, c.key)
                                 : CFG_DelSection(link.c_str(), c.section);
        EXPECT_EQ(code, c.code);
        // Renaming a temporary file over the link's own name would turn the link into a plain file
        // and leave the real one unchanged.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(t::readText(real), c.after);
        EXPECT_EQ(strayFiles("dotfiles").size(), 1u); // the link only
    }
}

TEST_F(IniFile, AWritableFileInAFolderThatIsNotIsRewrittenInPlace)
{
    // The user may write the file but not its folder: no temporary file can
    // be made beside it.
    const std::string folder = path("locked");
    const std::string file = folder + "/set.ini";
    t::writeText(file, "[s]\nk=1\n[End_s]\n");
    // A plain user must reach the folder and own the file.
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
    // File permissions do not stop the superuser, so asPlainUser then works under id 65534, and
    // that user must own the file. For an ordinary user it runs the work directly and no change of
    // owner is needed.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    // Locked only after the file has been made. 0555 still lets the user enter and list the folder
    // but not add, rename or remove names in it.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    // The work may run in a child process, whose failed assertions would not reach this one, so
    // its checks are joined into a single bool.
    EXPECT_TRUE(t::asPlainUser([&] {
        return CFG_SetKey(file.c_str(), "s", "k", "2") == 0 && CFG_SetKey(file.c_str(), "s", "j", "3") == 0 &&
               CFG_DelKey(file.c_str(), "s", "k") == 0 &&
               // A new file cannot be made there, in place or not.
               CFG_SetKey((folder + "/new.ini").c_str(), "s", "k", "v") == kIniCannotWrite;
    }));
    // Opened again so that the file can be removed when the temporary folder is cleaned up.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    // The calls in order: k becomes 2, j goes in below the header, then k is deleted, which leaves
    // j alone.
    EXPECT_EQ(t::readText(file), "[s]\nj=3\n[End_s]\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1); // no temporary file
}

TEST_F(IniFile, WritersInTwoProcessesLoseNoKey)
{
    const std::string file = path();
    constexpr int kKeys = 300;
    // The file does not exist yet, so the two writers also compete to create it and its section.
    EXPECT_TRUE(t::inProcesses(2, [&](int writer) {
        for (int i = 0; i < kKeys; ++i) {
            // The writer's number keeps the names apart, so a missing key can only mean that one
            // process replaced the file from a text it had read before the other's change.
            const std::string key = "w" + std::to_string(writer) + "_" + std::to_string(i);
            if (CFG_SetKey(file.c_str(), "s", key.c_str(), "v") != 0)
                return false;
        }
        return true;
    }));
    int found = 0;
    for (int writer = 0; writer < 2; ++writer)
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = "w" + std::to_string(writer) + "_" + std::to_string(i);
            char value[4] = "";
            // The comparison adds 1 for each key found.
            found += CFG_GetKey(file.c_str(), "s", key.c_str(), value, sizeof value) == 0;
        }
    EXPECT_EQ(found, 2 * kKeys);
    // One section: the first writer made it, the other found it.
    int lineNo = 0;
    EXPECT_EQ(CFG_SeekLine(file.c_str(), "[End_s]", &lineNo), 0);
    EXPECT_EQ(lineNo, 2 * kKeys + 2);
    EXPECT_TRUE(strayFiles().empty());
}

TEST_F(IniFile, AFileOfManyShortLinesTakesLittleMoreMemoryThanItsSize)
{
#ifdef ZEMTO_TEST_ASAN
    GTEST_SKIP() << "the sanitizer's own allocations hide the routines' memory";
#endif
    // Nearly 16 MiB of line feeds (the most a settings file may hold) is 16
    // million lines: no copy per line.
    const size_t size = (size_t(16) << 20) - 64;
    // The 64 bytes kept back from 16 MiB leave room for the section and key appended below, so the
    // file stays within the limit.
    const std::string feeds(size, '\n');
    const std::string file = write(feeds + "[s]\nk=1\n");
    // Measures a lookup and a rewrite together, the rewrite holding both the text it read and the
    // one it writes.
    const long peak = t::peakMemoryOf([&] {
        char value[8];
        if (CFG_GetKey(file.c_str(), "s", "k", value, sizeof value) != 0 ||
            CFG_SetKey(file.c_str(), "s", "k", "2") != 0)
            ::_exit(1);
    });
    EXPECT_GE(peak, 0); // the work itself succeeded
    // Four times the file is about 64 MiB. Even a single 8-byte pointer for each line would come
    // to 128 MiB, so any table of lines goes over the bound.
    EXPECT_LT(peak, static_cast<long>(4 * size));
    // Compared whole, not printed: a difference of 16 MiB texts is no help.
    EXPECT_TRUE(t::readText(file) == feeds + "[s]\nk=2\n");
}

} // namespace
