#include "XmlTools.h"

#include "FileLock.h"
#include "ReplaceFile.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <utility>

namespace zemto::xmlTools {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// Each element or attribute of a loaded document costs the parser about a
// hundred bytes however short its text ("<a/>" is four bytes, ' b="1"' six),
// so a file packed with tiny markup would take tens of times its size in
// memory. Elements and text nodes begin or end at a "<", attributes hold an
// "=": a file is loaded only while the count of those two bytes keeps the
// document within about ten times the file's size. Files of up to kFreeMarks
// marks load whatever their density.
constexpr size_t kFreeMarks = 65536;
constexpr size_t kBytesPerMark = 16;

bool readFile(const std::string& fileName, std::string& bytes)
{
    FILE* in = std::fopen(fileName.c_str(), "rb");
    if (!in)
        return false;
    char chunk[8192];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes.append(chunk, count);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    return !failed;
}

bool load(XMLDocument& document, const std::string& fileName)
{
    std::string bytes;
    if (!readFile(fileName, bytes))
        return false;
    const size_t marks =
        static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '<' || c == '='; }));
    if (marks > kFreeMarks + bytes.size() / kBytesPerMark)
        return false;
    return document.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS;
}

// Writes the document and clears it. The parser takes in some files that are
// not well-formed (text after the last element, say) and prints them in a
// form it then refuses: the text is parsed again before it replaces the file,
// so a save never leaves a file that cannot be loaded. The document is freed
// first, so that two of them never take memory at once.
bool save(XMLDocument& document, const std::string& fileName)
{
    std::string text;
    {
        tinyxml2::XMLPrinter printer(nullptr, false);
        document.Print(&printer);
        text.assign(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    }
    document.Clear();
    {
        XMLDocument check;
        if (check.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            return false;
    }
    return zemto::files::replaceFile(fileName, text) == zemto::files::ReplaceResult::Ok;
}

// The element reached from `start` through names[first .. last]; null when a
// name is missing on the way. No step when the range is empty.
XMLElement* walk(XMLElement* start, const std::vector<std::string>& names, int first, int last)
{
    XMLElement* element = start;
    for (int i = first; element && i <= last; ++i)
        element = element->FirstChildElement(names[i].c_str());
    return element;
}

bool countFits(const std::vector<std::string>& names, int nameCount, int least)
{
    return nameCount >= least && static_cast<size_t>(nameCount) <= names.size();
}

// The next character of UTF-8 text at `at`, moving past it; false for bytes
// that are not well-formed UTF-8 (overlong forms and surrogates included).
bool nextCharacter(const std::string& text, size_t& at, char32_t& character)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length;
    char32_t least;
    if (lead < 0x80) {
        character = lead;
        ++at;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        character = lead & 0x07;
    } else {
        return false;
    }
    if (text.size() - at < length)
        return false;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        character = (character << 6) | (next & 0x3F);
    }
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return false;
    at += length;
    return true;
}

bool inAny(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges)
{
    for (const auto& [low, high] : ranges)
        if (c >= low && c <= high)
            return true;
    return false;
}

// The characters XML 1.0 lets a name begin with, and those it lets follow.
bool isNameStart(char32_t c)
{
    return inAny(c, {{':', ':'},
                     {'A', 'Z'},
                     {'_', '_'},
                     {'a', 'z'},
                     {0xC0, 0xD6},
                     {0xD8, 0xF6},
                     {0xF8, 0x2FF},
                     {0x370, 0x37D},
                     {0x37F, 0x1FFF},
                     {0x200C, 0x200D},
                     {0x2070, 0x218F},
                     {0x2C00, 0x2FEF},
                     {0x3001, 0xD7FF},
                     {0xF900, 0xFDCF},
                     {0xFDF0, 0xFFFD},
                     {0x10000, 0xEFFFF}});
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) ||
           inAny(c, {{'-', '-'}, {'.', '.'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}});
}

// A name the document can hold: tinyxml2 writes any name as given, and one
// outside XML's Name rule would make the file unreadable for good.
bool isXmlName(const std::string& name)
{
    size_t at = 0;
    char32_t character = 0;
    if (name.empty() || !nextCharacter(name, at, character) || !isNameStart(character))
        return false;
    while (at < name.size())
        if (!nextCharacter(name, at, character) || !isNameChar(character))
            return false;
    return true;
}

XMLElement* matchingChild(XMLElement* parent, const std::string& matchName, const std::string& matchValue)
{
    for (XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* value = child->Attribute(matchName.c_str());
        if (value && matchValue == value)
            return child;
    }
    return nullptr;
}

XMLElement* namedParent(XMLDocument& document, const std::string& parentName)
{
    XMLElement* root = document.FirstChildElement();
    return root ? root->FirstChildElement(parentName.c_str()) : nullptr;
}

} // namespace

bool generate_XML(const std::string& fileName)
{
    zemto::files::FileLock lock(fileName, zemto::files::FileLock::WhenMissing::Create);
    if (lock.timedOut())
        return false;
    XMLDocument document;
    document.InsertFirstChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    XMLElement* root = document.NewElement("Algorithm");
    document.InsertEndChild(root);
    XMLElement* d1 = document.NewElement("D1");
    root->InsertEndChild(d1);
    XMLElement* filter = document.NewElement("D1_filter");
    d1->InsertEndChild(filter);
    XMLElement* median = document.NewElement("median_blur");
    median->SetAttribute("width", "3");
    median->SetAttribute("cut_boundary", "3");
    filter->InsertEndChild(median);
    XMLElement* average = document.NewElement("aver_blur");
    average->SetAttribute("width", "3");
    filter->InsertEndChild(average);
    return save(document, fileName);
}

bool add_XML(const std::string& fileName, const std::vector<std::string>& names, int nameCount,
             const std::vector<std::string>& attributes, int attributeCount, int tailCount)
{
    if (!countFits(names, nameCount, 1) || tailCount < 0 || tailCount > nameCount - 1 || attributeCount < 0 ||
        static_cast<size_t>(attributeCount) > attributes.size())
        return false;
    if (!isXmlName(names[nameCount - 1]))
        return false;
    for (int i = 0; attributeCount >= 2 && i < attributeCount / 2; ++i)
        if (!isXmlName(attributes[2 * i]))
            return false;
    zemto::files::FileLock lock(fileName, zemto::files::FileLock::WhenMissing::Leave);
    if (lock.timedOut())
        return false;
    XMLDocument document;
    if (!load(document, fileName))
        return false;
    XMLElement* at = walk(document.FirstChildElement(names[0].c_str()), names, 1, nameCount - 1 - tailCount);
    if (!at)
        return false;
    XMLElement* added = document.NewElement(names[nameCount - 1].c_str());
    for (int i = 0; attributeCount >= 2 && i < attributeCount / 2; ++i)
        added->SetAttribute(attributes[2 * i].c_str(), attributes[2 * i + 1].c_str());
    at->InsertEndChild(added);
    return save(document, fileName);
}

bool delete_XML(const std::string& fileName, const std::vector<std::string>& names, int nameCount)
{
    if (!countFits(names, nameCount, 2))
        return false;
    zemto::files::FileLock lock(fileName, zemto::files::FileLock::WhenMissing::Leave);
    if (lock.timedOut())
        return false;
    XMLDocument document;
    if (!load(document, fileName))
        return false;
    XMLElement* at = walk(document.FirstChildElement(), names, 1, nameCount - 2);
    XMLElement* doomed = at ? at->FirstChildElement(names[nameCount - 1].c_str()) : nullptr;
    if (!doomed)
        return false;
    at->DeleteChild(doomed);
    return save(document, fileName);
}

bool find_XML(const std::string& fileName, const std::vector<std::string>& names, int nameCount,
              std::vector<std::string>& children)
{
    if (!countFits(names, nameCount, 1))
        return false;
    XMLDocument document;
    if (!load(document, fileName))
        return false;
    XMLElement* at = walk(document.FirstChildElement(), names, 1, nameCount - 1);
    if (!at)
        return false;
    bool any = false;
    for (XMLElement* child = at->FirstChildElement(); child; child = child->NextSiblingElement()) {
        children.emplace_back(child->Value());
        any = true;
    }
    return any;
}

bool updata_XML(const std::string& fileName, const std::vector<std::string>& names, int nameCount,
                const std::string& value)
{
    if (!countFits(names, nameCount, 3) || !isXmlName(names[nameCount - 1]))
        return false;
    zemto::files::FileLock lock(fileName, zemto::files::FileLock::WhenMissing::Leave);
    if (lock.timedOut())
        return false;
    XMLDocument document;
    if (!load(document, fileName))
        return false;
    XMLElement* at = walk(document.FirstChildElement(), names, 1, nameCount - 3);
    XMLElement* target = at ? at->FirstChildElement(names[nameCount - 2].c_str()) : nullptr;
    if (!target)
        return false;
    target->SetAttribute(names[nameCount - 1].c_str(), value.c_str());
    return save(document, fileName);
}

XmlMatch queryXML(const std::string& fileName, const std::string& parentName, const std::string& matchName,
                  const std::string& matchValue)
{
    XmlMatch match;
    auto document = std::make_unique<XMLDocument>();
    if (!load(*document, fileName))
        return match;
    XMLElement* parent = namedParent(*document, parentName);
    XMLElement* found = parent ? matchingChild(parent, matchName, matchValue) : nullptr;
    if (!found)
        return match;
    const char* value = found->Attribute("value");
    std::cout << "\nINFO info.value -> " << (value ? value : "");
    match.document_ = std::move(document);
    match.element_ = found;
    return match;
}

bool updateXML(const std::string& fileName, const std::string& parentName, const std::string& setName,
               const std::string& newValue, const std::string& matchName, const std::string& matchValue)
{
    if (!isXmlName(setName))
        return false;
    zemto::files::FileLock lock(fileName, zemto::files::FileLock::WhenMissing::Leave);
    if (lock.timedOut())
        return false;
    XMLDocument document;
    if (!load(document, fileName))
        return false;
    XMLElement* parent = namedParent(document, parentName);
    if (!parent)
        return false;
    XMLElement* found = matchingChild(parent, matchName, matchValue);
    if (!found)
        return true;
    found->SetAttribute(setName.c_str(), newValue.c_str());
    return save(document, fileName);
}

bool deleteXML(const std::string& fileName, const std::string& parentName, const std::string& matchName,
               const std::string& matchValue)
{
    zemto::files::FileLock lock(fileName, zemto::files::FileLock::WhenMissing::Leave);
    if (lock.timedOut())
        return false;
    XMLDocument document;
    if (!load(document, fileName))
        return false;
    XMLElement* parent = namedParent(document, parentName);
    if (!parent)
        return false;
    XMLElement* found = matchingChild(parent, matchName, matchValue);
    if (!found)
        return true;
    parent->DeleteChild(found);
    return save(document, fileName);
}

} // namespace zemto::xmlTools
