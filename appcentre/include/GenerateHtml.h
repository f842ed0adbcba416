#pragma once

#include <string>

// Builds HTML text element by element. Every builder inserts its arguments
// unchanged: nothing is escaped or checked, so callers hand in class names of
// their own and texts they have already made safe for HTML. Texts are UTF-8
// byte strings; an argument is "empty" only when it has no byte at all.
//
// A non-empty class is written directly after the tag name as
// ` class="<class>"`; an empty class writes nothing.
class GenerateHtml {
public:
    // Set by the owner of the builder; splicingHtmlLabel assembles them.
    std::string m_head;      // "<head>" and the head's content, without the end tag
    std::string m_headEnd;   // "</head>"
    std::string m_bodyStart; // the body start tag
    std::string m_bodyEnd;   // "</body>"

    // <p class>text</p>, <li ...>, <ul ...>, <button ...>: start tag, text, end tag.
    std::string splicingPLabel(const std::string& className, const std::string& text) const;
    std::string splicingLiLabel(const std::string& className, const std::string& text) const;
    std::string splicingUlLabel(const std::string& className, const std::string& text) const;
    std::string splicingButtonLabel(const std::string& className, const std::string& text) const;

    // <span class` + attributes + `>; a non-empty text is followed by one
    // blank; then </span>. The attributes text is written as it is, so the
    // caller brings its own leading blank.
    std::string splicingSpanLabel(const std::string& className, const std::string& text,
                                  const std::string& attributes) const;

    // <i class>; a non-empty text is followed by one blank; then </i>.
    std::string splicingILabel(const std::string& className, const std::string& text) const;

    // <img class src="source"/>, the src attribute only for a non-empty source.
    std::string splicingImgLabel(const std::string& className, const std::string& source) const;

    // <div class id="id">content</div>. The id is written only together with
    // a non-empty class, after it.
    std::string splicingDivLabel(const std::string& className, const std::string& id,
                                 const std::string& content) const;

    // <input class type="type" value="value">, each attribute only when its
    // text is non-empty; no end tag and no closing slash.
    std::string splicingInputLabel(const std::string& className, const std::string& type,
                                   const std::string& value) const;

    // <body attributes>content</body>, with one blank before non-empty attributes.
    std::string splicingBodyLabel(const std::string& attributes, const std::string& content) const;

    // The whole document: "<!DOCTYPE html> <html> ", the head, `headExtra`,
    // the head end tag, the stored body start tag, `body`, the body end tag
    // and " </html>".
    std::string splicingHtmlLabel(const std::string& body, const std::string& headExtra) const;
};
