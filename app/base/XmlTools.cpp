#include "XmlTools.h"

#include "ReplaceFile.h"

#include <iostream>

namespace zemto::xmlTools {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

bool load(XMLDocument& document, const std::string& fileName)
{
    return document.LoadFile(fileName.c_str()) == tinyxml2::XML_SUCCESS;
}

bool save(XMLDocument& document, const std::string& fileName)
{
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);
    const std::string text(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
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

// A name the document can hold: tinyxml2 writes any name as given, and one
// with blanks or markup characters would make the file unreadable.
bool isXmlName(const std::string& name)
{
    if (name.empty() || name.find_first_of(" \t\r\n<>&\"'/=!?") != std::string::npos)
        return false;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    return !(first >= '0' && first <= '9') && first != '-' && first != '.';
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
