#pragma once

#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

// Operations on small XML files: each loads the whole file, works on the
// document in memory and, after a change, writes the whole file again in the
// indented form (through a temporary file renamed into place, through a
// symbolic link to the file it names). A change holds an advisory lock on the
// file from its load to its save, so that changes by other processes are not
// lost. A file packed so densely with markup that its document would take
// many times its size in memory is not loaded, and a document whose printed
// form would not load again is not saved.
//
// A path is a list of element names with a count: the first name stands for
// the root element, each following one names the first child element of that
// name below the one before. A path that leaves the document, a count below
// what the operation needs, or a new element or attribute name that XML cannot
// hold (outside XML's Name rule) give false and the file stays byte for byte
// as it was. So does a file
// that cannot be loaded or saved.
namespace zemto::xmlTools {

// Writes the default parameter document, replacing the file.
bool generate_XML(const std::string& fileName);

// Appends a new element named names[nameCount - 1] below the element that
// names[0 .. nameCount - 1 - tailCount] lead to (names[0] must name the root),
// with attributes taken from `attributes` as name/value pairs (the first
// attributeCount entries; an odd last entry is ignored).
bool add_XML(const std::string& fileName, const std::vector<std::string>& names, int nameCount,
             const std::vector<std::string>& attributes, int attributeCount, int tailCount);

// Deletes the element names[nameCount - 1] below the path names[1 .. nameCount - 2]
// from the root (names[0] is not compared). Needs at least two names.
bool delete_XML(const std::string& fileName, const std::vector<std::string>& names, int nameCount);

// Appends the names of the child elements of the path's element to `children`
// (not cleared first); false when it has none.
bool find_XML(const std::string& fileName, const std::vector<std::string>& names, int nameCount,
              std::vector<std::string>& children);

// Sets the attribute names[nameCount - 1] of the element names[nameCount - 2]
// below the path names[1 .. nameCount - 3] to `value`. Needs at least three names.
bool updata_XML(const std::string& fileName, const std::vector<std::string>& names, int nameCount,
                const std::string& value);

// An element found by queryXML, together with the document it lives in: the
// element stays valid as long as the match does.
class XmlMatch {
public:
    tinyxml2::XMLElement* element() const { return element_; }
    explicit operator bool() const { return element_ != nullptr; }

private:
    friend XmlMatch queryXML(const std::string&, const std::string&, const std::string&, const std::string&);
    std::unique_ptr<tinyxml2::XMLDocument> document_;
    tinyxml2::XMLElement* element_ = nullptr;
};

// Attribute matches look at the children of the root's first child element
// named `parentName`: the first child whose attribute `matchName` equals
// `matchValue` byte for byte (children without that attribute never match).

// The match, after logging its attribute "value"; empty when there is none.
XmlMatch queryXML(const std::string& fileName, const std::string& parentName, const std::string& matchName,
                  const std::string& matchValue);

// Sets the match's attribute `setName` to `newValue`. True once the parent
// exists, whether a child matched or not (false when the save fails).
bool updateXML(const std::string& fileName, const std::string& parentName, const std::string& setName,
               const std::string& newValue, const std::string& matchName, const std::string& matchValue);

// Deletes the match from the parent; true once the parent exists, as above.
bool deleteXML(const std::string& fileName, const std::string& parentName, const std::string& matchName,
               const std::string& matchValue);

} // namespace zemto::xmlTools
