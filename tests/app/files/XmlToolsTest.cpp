// The XML file helpers on real files: the default document, path operations,
// attribute matches, and the cases that must leave the file byte-identical.
#include "ReplaceFile.h"
#include "XmlTools.h"

#include "../support/AppTestSupport.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace t = zemto::test;
namespace x = zemto::xmlTools;
using Names = std::vector<std::string>;

// The exact bytes generate_XML must write, indentation and final newline included. The path tests
// start from this tree, so a change here also changes the shapes they expect.
const char* const kDefaultDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<Algorithm>\n"
                                     "    <D1>\n"
                                     "        <D1_filter>\n"
                                     "            <median_blur width=\"3\" cut_boundary=\"3\"/>\n"
                                     "            <aver_blur width=\"3\"/>\n"
                                     "        </D1_filter>\n"
                                     "    </D1>\n"
                                     "</Algorithm>\n";

// The children of D1_filter with their attributes, as "name(a=v,b=w)".
std::string filterShape(const std::string& file)
{
    tinyxml2::XMLDocument document;
    // A file that does not load gives a text that no case expects, so the comparison fails with a
    // readable message.
    if (document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
        return "(unreadable)";
    // None of these steps is checked for null, so the helper may only be used on files that still
    // have Algorithm, D1 and D1_filter.
    const auto* filter = document.FirstChildElement("Algorithm")->FirstChildElement("D1")->FirstChildElement(
        "D1_filter");
    // The default document gives "median_blur(width=3,cut_boundary=3) aver_blur(width=3)".
    // Elements and attributes come in document order, so a shape also pins where something new was
    // placed.
    std::string shape;
    for (auto* child = filter->FirstChildElement(); child; child = child->NextSiblingElement()) {
        shape += shape.empty() ? "" : " ";
        shape += std::string(child->Value()) + "(";
        for (auto* attribute = child->FirstAttribute(); attribute; attribute = attribute->Next())
            shape += std::string(attribute == child->FirstAttribute() ? "" : ",") + attribute->Name() + "=" +
                     attribute->Value();
        shape += ")";
    }
    return shape;
}

// For updata_XML the last name is the attribute and the names before it lead to the element, so
// this is the width of median_blur. The count passed with it, 5, includes the attribute.
const Names kPath = {"Algorithm", "D1", "D1_filter", "median_blur", "width"};

// Checks the generated text first and then reads it back with find_XML, whose number argument says
// how many of the names to walk.
TEST(XmlTools, DefaultDocumentAndItsChildren)
{
    t::TempFolder folder;
    const std::string file = folder / "params.xml";
    // The old content is not XML, so generate_XML has to replace the file without parsing it
    // first.
    t::writeText(file, "old content");
    ASSERT_TRUE(x::generate_XML(file));
    EXPECT_EQ(t::readText(file), kDefaultDocument);

    // find_XML appends to the list and does not clear it, so this entry must still stand in front
    // of the names found.
    std::vector<std::string> children = {"kept"};
    EXPECT_TRUE(x::find_XML(file, {"Algorithm", "D1", "D1_filter"}, 3, children));
    EXPECT_EQ(children, (std::vector<std::string>{"kept", "median_blur", "aver_blur"}));
    children.clear();
    // aver_blur exists but has no child elements. That counts as nothing found: the result is
    // false and the list stays empty.
    EXPECT_FALSE(x::find_XML(file, {"Algorithm", "D1", "D1_filter", "aver_blur"}, 4, children));
    EXPECT_TRUE(children.empty());
    // names[0] is not compared: the walk starts at the root whatever its name.
    EXPECT_TRUE(x::find_XML(file, {"anything"}, 1, children));
    EXPECT_EQ(children, (std::vector<std::string>{"D1"}));
}

// Runs one call per case on a fresh default document and compares the children of D1_filter
// afterwards, so a side effect on a neighbouring element or attribute shows up as well.
TEST(XmlTools, PathOperationsChangeOnlyTheirElement)
{
    t::TempFolder folder;
    const std::string file = folder / "params.xml";
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas in the table convert to it only because they
        // capture nothing, so a case gets the file as its parameter.
        bool (*run)(const std::string& file);
        const char* shape;
    } const cases[] = {
        {"add after aver_blur",
         [](const std::string& f) {
             // The last argument is the tail count: how many names at the end are left out when
             // walking to the parent. With 4 names and a tail of 1 the walk stops at D1_filter,
             // and the new element takes the last name, gauss.
             return x::add_XML(f, {"Algorithm", "D1", "D1_filter", "gauss"}, 4, {"width", "3"}, 2, 1);
         },
         "median_blur(width=3,cut_boundary=3) aver_blur(width=3) gauss(width=3)"},
        {"add with pairs, a repeated name and an odd last entry",
         [](const std::string& f) {
             // The list is read as name and value pairs: a=1, b=2, then a=3, which overwrites the
             // first a where it stands. The seventh entry has no value to go with it and is
             // dropped, which leaves g(a=3,b=2).
             return x::add_XML(f, {"Algorithm", "D1", "D1_filter", "g"}, 4, {"a", "1", "b", "2", "a", "3", "odd"}, 7,
                               1);
         },
         "median_blur(width=3,cut_boundary=3) aver_blur(width=3) g(a=3,b=2)"},
        {"add with one attribute entry sets none",
         [](const std::string& f) {
             return x::add_XML(f, {"Algorithm", "D1", "D1_filter", "g"}, 4, {"a"}, 1, 1);
         },
         "median_blur(width=3,cut_boundary=3) aver_blur(width=3) g()"},
        {"add below the element of the last name when the tail count is 0",
         [](const std::string& f) {
             // filterShape shows only the direct children of D1_filter, so the new element one
             // level deeper has to be looked up with find_XML. With a tail of 0 all four names
             // form the parent path, and the last one also names the new child.
             std::vector<std::string> below;
             return x::add_XML(f, {"Algorithm", "D1", "D1_filter", "aver_blur"}, 4, {}, 0, 0) &&
                    x::find_XML(f, {"Algorithm", "D1", "D1_filter", "aver_blur"}, 4, below) &&
                    below == std::vector<std::string>{"aver_blur"};
         },
         "median_blur(width=3,cut_boundary=3) aver_blur(width=3)"},
        {"delete median_blur",
         [](const std::string& f) { return x::delete_XML(f, {"Algorithm", "D1", "D1_filter", "median_blur"}, 4); },
         "aver_blur(width=3)"},
        {"update the width of aver_blur",
         [](const std::string& f) { return x::updata_XML(f, {"Algorithm", "D1", "D1_filter", "aver_blur", "width"}, 5, "7"); },
         "median_blur(width=3,cut_boundary=3) aver_blur(width=7)"},
        {"update the width of median_blur",
         [](const std::string& f) { return x::updata_XML(f, kPath, 5, "9"); },
         "median_blur(width=9,cut_boundary=3) aver_blur(width=3)"},
        {"update creates a missing attribute",
         [](const std::string& f) { return x::updata_XML(f, {"Algorithm", "D1", "D1_filter", "aver_blur", "h"}, 5, "<&\""); },
         "median_blur(width=3,cut_boundary=3) aver_blur(width=3,h=<&\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Generated anew for each case, since the expected shapes assume that no earlier case has
        // changed the file.
        ASSERT_TRUE(x::generate_XML(file));
        EXPECT_TRUE(c.run(file));
        EXPECT_EQ(filterShape(file), c.shape);
    }
}

// Makes renames fail while it lives: a save that cannot finish.
class FailingRename {
public:
    FailingRename()
    {
        // Only the rename is replaced. The temporary file is still made by the real mkstemp, so a
        // save gets as far as putting the new file in place and fails there.
        previous_ = zemto::files::setReplaceCallsForTesting({&::mkstemp, [](const char*, const char*) {
                                                                 errno = EXDEV;
                                                                 return -1;
                                                             }});
    }
    ~FailingRename() { zemto::files::setReplaceCallsForTesting(previous_); }

private:
    // The calls in force before this object. The destructor puts them back, so the failure ends
    // with the enclosing block and does not reach later saves.
    zemto::files::ReplaceCalls previous_{};
};

// Covers three kinds of failure: arguments or paths that are refused, a save that breaks off at
// the rename, and files that do not load or could not be loaded again once saved.
TEST(XmlTools, FailuresLeaveTheFileByteIdentical)
{
    t::TempFolder folder;
    const std::string file = folder / "params.xml";
    ASSERT_TRUE(x::generate_XML(file));
    const std::string before = t::readText(file);
    // A path add_XML accepts on the default document, so when it fails with these names below, the
    // cause is the save or the load and not the arguments.
    const Names filter = {"Algorithm", "D1", "D1_filter", "new"};
    struct Case {
        const char* name;
        bool (*run)(const std::string& file);
    } const cases[] = {
        {"add: root not named names[0]",
         [](const std::string& f) { return x::add_XML(f, {"Other", "D1", "D1_filter", "n"}, 4, {}, 0, 1); }},
        {"add: a name missing on the path",
         [](const std::string& f) { return x::add_XML(f, {"Algorithm", "D2", "D1_filter", "n"}, 4, {}, 0, 1); }},
        {"add: no names", [](const std::string& f) { return x::add_XML(f, {}, 0, {}, 0, 0); }},
        {"add: count beyond the names", [](const std::string& f) { return x::add_XML(f, {"Algorithm"}, 2, {}, 0, 0); }},
        {"add: negative tail", [](const std::string& f) { return x::add_XML(f, {"Algorithm", "n"}, 2, {}, 0, -1); }},
        {"add: tail beyond the path", [](const std::string& f) { return x::add_XML(f, {"Algorithm", "n"}, 2, {}, 0, 2); }},
        {"add: attribute count beyond the list",
         [](const std::string& f) { return x::add_XML(f, {"Algorithm", "n"}, 2, {"a"}, 2, 1); }},
        {"add: element name XML cannot hold",
         [](const std::string& f) { return x::add_XML(f, {"Algorithm", "a b"}, 2, {}, 0, 1); }},
        {"add: attribute name XML cannot hold",
         [](const std::string& f) { return x::add_XML(f, {"Algorithm", "n"}, 2, {"a=\"", "1"}, 2, 1); }},
        {"delete: a name missing on the path",
         [](const std::string& f) { return x::delete_XML(f, {"Algorithm", "D1", "D1_filter", "gone"}, 4); }},
        {"delete: short count", [](const std::string& f) { return x::delete_XML(f, {"Algorithm"}, 1); }},
        {"find: a name missing on the path",
         [](const std::string& f) {
             std::vector<std::string> out;
             return x::find_XML(f, {"Algorithm", "D9"}, 2, out);
         }},
        {"find: short count",
         [](const std::string& f) {
             std::vector<std::string> out;
             return x::find_XML(f, {}, 0, out);
         }},
        {"update: element missing",
         [](const std::string& f) { return x::updata_XML(f, {"Algorithm", "D1", "D1_filter", "gone", "w"}, 5, "1"); }},
        {"update: a name missing on the path",
         [](const std::string& f) { return x::updata_XML(f, {"Algorithm", "D9", "D1_filter", "aver_blur", "w"}, 5, "1"); }},
        {"update: short count", [](const std::string& f) { return x::updata_XML(f, {"Algorithm", "D1"}, 2, "1"); }},
        {"update: attribute name XML cannot hold", [](const std::string& f) { return x::updata_XML(f, {"Algorithm", "D1", "D1_filter", "aver_blur", "w h"}, 5, "1"); }},
        {"attribute update without the parent",
         [](const std::string& f) { return x::updateXML(f, "nothing", "value", "1", "id", "1"); }},
        {"attribute delete without the parent",
         [](const std::string& f) { return x::deleteXML(f, "nothing", "id", "1"); }},
    };
    // The cases share one generated file because none of them may change it. Comparing after each
    // call names the case that did.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.run(file));
        EXPECT_EQ(t::readText(file), before);
    }

    // A save that fails is reported and leaves the file as it was.
    {
        // These calls have valid arguments, so false can only come from the failing rename.
        // generate_XML is included because it saves without loading anything first.
        FailingRename failing;
        EXPECT_FALSE(x::add_XML(file, filter, 4, {}, 0, 1));
        EXPECT_FALSE(x::updata_XML(file, kPath, 5, "5"));
        EXPECT_FALSE(x::generate_XML(file));
    }
    EXPECT_EQ(t::readText(file), before);

    // Files that cannot be loaded.
    const std::string broken = folder / "broken.xml";
    // Both elements are left open, which the parser reports as an error.
    t::writeText(broken, "<Algorithm><D1>");
    EXPECT_FALSE(x::add_XML(broken, filter, 4, {}, 0, 1));
    EXPECT_FALSE(x::updateXML(broken, "D1", "a", "1", "id", "1"));
    EXPECT_FALSE(x::queryXML(broken, "D1", "id", "1"));
    EXPECT_EQ(t::readText(broken), "<Algorithm><D1>");
    // A delete on a file that is not there must fail without creating one.
    EXPECT_FALSE(x::delete_XML(folder / "missing.xml", filter, 4));
    EXPECT_FALSE(t::exists(folder / "missing.xml"));

    // A file the parser takes in though it is not well-formed, and whose
    // printed form it would refuse: saving it would make it unreadable.
    const std::string lenient = folder / "lenient.xml";
    t::writeText(lenient, "<a/>\n# </b>\n<c/>\n");
    // The root is named a and n is an allowed name, so the path gives no reason to refuse. The
    // false has to come from the check on what would be saved.
    EXPECT_FALSE(x::add_XML(lenient, {"a", "n"}, 2, {}, 0, 1));
    EXPECT_EQ(t::readText(lenient), "<a/>\n# </b>\n<c/>\n");
}

// The items are laid out to catch loose comparisons. The id 10 stands before the id 1, so a prefix
// match would pick the wrong one; one item has no id, which must not equal an empty value; two
// share the id 1, to show which is taken; and the last has no value attribute.
const char* const kItems = "<root>\n"
                           "    <other/>\n"
                           "    <items>\n"
                           "        <item id=\"10\" value=\"ten\"/>\n"
                           "        <item value=\"no id\"/>\n"
                           "        <item id=\"1\" value=\"one\"/>\n"
                           "        <item id=\"1\" value=\"second one\"/>\n"
                           "        <item id=\"2\"/>\n"
                           "    </items>\n"
                           "</root>\n";

// Looks at queries first, then at changes that match nothing, and only then at changes that do.
// The order matters, because the middle part compares the file with the untouched kItems.
TEST(XmlTools, AttributeMatchesCompareWholeValues)
{
    t::TempFolder folder;
    const std::string file = folder / "items.xml";
    t::writeText(file, kItems);

    struct Case {
        const char* parent;
        const char* matchValue;
        const char* value; // null: no match
    } const queries[] = {
        {"items", "1", "one"}, {"items", "10", "ten"}, {"items", "", nullptr},
        {"items", "3", nullptr}, {"other", "1", nullptr}, {"missing", "1", nullptr},
    };
    for (const Case& c : queries) {
        SCOPED_TRACE(std::string(c.parent) + " id=" + c.matchValue);
        // The element belongs to the parsed document, so the match has to keep that document alive
        // for as long as the element is used.
        const x::XmlMatch match = x::queryXML(file, c.parent, "id", c.matchValue);
        // A match converts to true only when an element was found. ASSERT stops here on a
        // difference, so element() is not used on an empty match.
        ASSERT_EQ(static_cast<bool>(match), c.value != nullptr);
        if (c.value) {
            EXPECT_STREQ(match.element()->Attribute("value"), c.value); // the document lives on
        }
    }
    // A match without "value" is still a match.
    EXPECT_TRUE(x::queryXML(file, "items", "id", "2"));

    // No matching child: true, and the file is not rewritten.
    EXPECT_TRUE(x::updateXML(file, "items", "value", "x", "id", "1 "));
    // As numbers, "01" here and "1 " above would equal an existing id, but as text they differ
    // from it, so neither matches.
    EXPECT_TRUE(x::deleteXML(file, "items", "id", "01"));
    EXPECT_EQ(t::readText(file), kItems);

    // Two items have the id 1 and only the first becomes uno. The second keeps its text, which is
    // what the query after the delete finds.
    EXPECT_TRUE(x::updateXML(file, "items", "value", "uno", "id", "1"));
    // The temporary match lives until the comparison is finished, so the attribute text is still
    // valid while it is read.
    EXPECT_STREQ(x::queryXML(file, "items", "id", "1").element()->Attribute("value"), "uno");
    EXPECT_TRUE(x::deleteXML(file, "items", "id", "1"));
    // Only the first match went; the second with the same id is now first.
    EXPECT_STREQ(x::queryXML(file, "items", "id", "1").element()->Attribute("value"), "second one");
    EXPECT_STREQ(x::queryXML(file, "items", "id", "10").element()->Attribute("value"), "ten");
}

// Puts each name through the four ways of writing one and expects the same answer from all of
// them. A refused name must leave the file untouched, and an accepted one must survive a save and
// a load.
TEST(XmlTools, OnlyNamesXmlAllowsAreWritten)
{
    t::TempFolder folder;
    const std::string file = folder / "params.xml";
    const Names filter = {"Algorithm", "D1", "D1_filter"};
    // Each name is tried as a new element, as a new element's attribute, and
    // as the attribute set by both update routines.
    auto tryName = [&](const std::string& name) {
        Names path = filter;
        path.push_back(name);
        Names attributePath = {"Algorithm", "D1", "D1_filter", "aver_blur", name};
        // A braced list is evaluated from left to right, so the calls reach the file in this
        // order. The element with the tried name is added right after the two default children, at
        // index 2, and n follows at index 3. A refusal does not stop the later calls.
        return std::vector<bool>{
            x::add_XML(file, path, 4, {}, 0, 1),
            x::add_XML(file, {"Algorithm", "D1", "D1_filter", "n"}, 4, {name, "1"}, 2, 1),
            x::updata_XML(file, attributePath, 5, "1"),
            x::updateXML(file, "D1", name, "1", "width", "3"),
        };
    };
    // Besides characters that XML forbids in names, the table has broken UTF-8: a sequence that is
    // cut off (C3 alone), an overlong form (C0 80) and a surrogate (ED A0 80). C2 B7, the middle
    // dot, may stand inside a name but not at its start, so it appears once as refused and once as
    // allowed.
    struct Case {
        // A hex escape takes in all hex digits that follow it. That is why some literals are split
        // before an a or b, which would otherwise become part of the escape.
        const char* name;
        bool allowed;
    } const cases[] = {
        {"a;b", false},  {"a(b)", false}, {"a,b", false},  {"a*b", false},    {"a{b}", false},
        {"a b", false},  {"a=b", false},  {"a<b", false},  {"a&b", false},    {"a\"b", false},
        {"a/b", false},  {"1a", false},   {"-a", false},   {".a", false},     {"", false},
        {"a\x01", false}, {"a\xC3", false}, {"\xC0\x80", false}, {"a\xED\xA0\x80", false}, {"\xC2\xB7" "a", false},
        {"a-b.c_1", true}, {"_a", true},  {":a", true},    {"a:b", true},     {"名字", true},
        {"a\xC2\xB7" "b", true}, {"\xC3\xA9t\xC3\xA9", true}, {"\xF0\x90\x80\x80", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(x::generate_XML(file));
        const std::string before = t::readText(file);
        const std::vector<bool> written = tryName(c.name);
        // Four copies of the expected answer, one for each call in tryName, so a routine that is
        // stricter or laxer than the others fails the case.
        EXPECT_EQ(written, std::vector<bool>(4, c.allowed));
        if (!c.allowed) {
            EXPECT_EQ(t::readText(file), before);
            continue;
        }
        // What was written loads again, with the name as it was given.
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.LoadFile(file.c_str()), tinyxml2::XML_SUCCESS);
        const auto* aver =
            document.FirstChildElement("Algorithm")->FirstChildElement("D1")->FirstChildElement("D1_filter")->FirstChildElement("aver_blur");
        ASSERT_TRUE(aver);
        EXPECT_STREQ(aver->Attribute(c.name), "1");
        std::vector<std::string> children;
        EXPECT_TRUE(x::find_XML(file, filter, 3, children));
        EXPECT_EQ(children.at(2), c.name);
    }
}

// The file operations are given the link, while the content is checked at the real path, so a save
// that replaced the link with a plain file would be noticed.
TEST(XmlTools, ChangesGoThroughLinksAndKeepThem)
{
    t::TempFolder folder;
    const std::string real = folder / "dotfiles/params.xml";
    const std::string link = folder / "params.xml";
    std::filesystem::create_directories(folder / "dotfiles");
    // A relative target is resolved from the folder the link is in, not from the working
    // directory.
    std::filesystem::create_symlink("dotfiles/params.xml", link);
    // The default document goes to the link's target, which did not exist.
    ASSERT_TRUE(x::generate_XML(link));
    EXPECT_EQ(t::readText(real), kDefaultDocument);
    EXPECT_TRUE(x::updata_XML(link, kPath, 5, "9"));
    EXPECT_TRUE(x::add_XML(link, {"Algorithm", "D1", "D1_filter", "gauss"}, 4, {}, 0, 1));
    EXPECT_TRUE(x::delete_XML(link, {"Algorithm", "D1", "D1_filter", "aver_blur"}, 4));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(filterShape(real), "median_blur(width=9,cut_boundary=3) gauss()");
    // The empty braces become a default-constructed directory_iterator, which marks the end. One
    // entry means that no temporary file stays beside the document.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "dotfiles"), {}), 1);
}

// An add loads the whole file, changes it and saves it again. If two processes could load the same
// version, the later save would drop the other's element, so load and save have to exclude other
// writers as one step.
TEST(XmlTools, WritersInTwoProcessesLoseNoElement)
{
    t::TempFolder folder;
    const std::string file = folder / "params.xml";
    ASSERT_TRUE(x::generate_XML(file));
    constexpr int kElements = 100;
    EXPECT_TRUE(t::inProcesses(2, [&](int writer) {
        for (int i = 0; i < kElements; ++i) {
            // The name holds the writer and a running number, such as w1_42, so the check below
            // can tell whose element it is and where it belongs. A failed add ends the writer with
            // false.
            const std::string name = "w" + std::to_string(writer) + "_" + std::to_string(i);
            if (!x::add_XML(file, {"Algorithm", "D1", "D1_filter", name}, 4, {}, 0, 1))
                return false;
        }
        return true;
    }));
    std::vector<std::string> children;
    EXPECT_TRUE(x::find_XML(file, {"Algorithm", "D1", "D1_filter"}, 3, children));
    // The 2 default children plus 100 from each writer make 202.
    EXPECT_EQ(children.size(), 2u + 2 * kElements);
    // Each writer's elements stand in the order it added them.
    for (int writer = 0; writer < 2; ++writer) {
        int next = 0;
        for (const std::string& name : children)
            if (name.rfind("w" + std::to_string(writer) + "_", 0) == 0) {
                // rfind from position 0 tests for a prefix. The counter moves on only for this
                // writer's names, so elements of the other may lie in between, while a lost or
                // swapped one shows as a wrong name.
                EXPECT_EQ(name, "w" + std::to_string(writer) + "_" + std::to_string(next++));
            }
        // Elements missing at the end cause no mismatch in the loop; only this count reveals them.
        EXPECT_EQ(next, kElements);
    }
}

// Measures the peak memory of one find_XML on large files of different density. A file whose
// document would grow too large must be refused before that memory is taken, not after.
TEST(XmlTools, MemoryStaysWithinASmallMultipleOfTheFileSize)
{
#ifdef ZEMTO_TEST_ASAN
    GTEST_SKIP() << "the sanitizer's own allocations hide the parser's memory";
#endif
    t::TempFolder folder;
    const std::string file = folder / "big.xml";
    // 12 MiB, so the limits in the table come to 36 MiB for a multiple of 3 and 144 MiB for 12.
    const size_t size = size_t(12) << 20;
    // Repeats the item until the size is reached and then closes the root, so a text is slightly
    // longer than size. With the four-byte item that is about 3.1 million elements.
    auto document = [&](const std::string& item) {
        std::string text = "<root>";
        while (text.size() < size)
            text += item;
        return text + "</root>";
    };
    struct Case {
        const char* name;
        std::string item;
        // What find_XML must return: false when the file is refused, true when it is loaded and
        // the names are listed.
        bool loads;
        size_t multiple; // the most memory, in file sizes
    } const cases[] = {
        // Four bytes per element: its document would take forty times the
        // file's size, so it is not loaded.
        {"empty elements", "<a/>", false, 3},
        {"short attributes", "<a b=\"1\" c=\"2\" d=\"3\"/>", false, 3},
        {"elements of eighteen bytes", "<abcdefghijklmnop/>", true, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t::writeText(file, document(c.item));
        const long peak = t::peakMemoryOf([&] {
            // The list is filled inside the measured work, so the copied names count towards the
            // peak along with the document.
            std::vector<std::string> children;
            if (x::find_XML(file, {"root"}, 1, children) != c.loads)
                ::_exit(1);
        });
        EXPECT_GE(peak, 0); // the work itself succeeded
        // For the refused files this limit is what proves an early refusal: a false returned after
        // building the document would pass the check on the result but not this one.
        EXPECT_LT(peak, static_cast<long>(c.multiple * size));
    }
    // A smaller file loads however densely it is packed.
    std::string dense = "<r>";
    // The same element that is refused in the large file. Here 60000 times 4 bytes is only about
    // 240 kB, so density alone must not lead to a refusal.
    for (int i = 0; i < 60000; ++i)
        dense += "<a/>";
    t::writeText(file, dense + "</r>");
    std::vector<std::string> children;
    EXPECT_TRUE(x::find_XML(file, {"r"}, 1, children));
    EXPECT_EQ(children.size(), 60000u);
}

} // namespace
