/*
 * Builds HTML elements by joining strings. Each method returns one finished element, so results
 * can be passed as the content of an outer one. Nothing is escaped here: callers must escape text
 * and attribute values first, while markup passes through unchanged. Only splicingHtmlLabel reads
 * the head and body fragments, which must be set before it is called.
 */
#include "GenerateHtml.h"

namespace {

// Brings its own leading blank, so it can follow the tag name directly.
std::string classAttribute(const std::string& className)
{
    return className.empty() ? std::string() : " class=\"" + className + "\"";
}

// ` name="value"`, or nothing for an empty value.
std::string optionalAttribute(const char* name, const std::string& value)
{
    return value.empty() ? std::string() : std::string(" ") + name + "=\"" + value + "\"";
}

// For elements with a closing tag; the content goes in without the trailing blank that spans and i
// elements get.
std::string element(const char* tag, const std::string& className, const std::string& content)
{
    return std::string("<") + tag + classAttribute(className) + ">" + content + "</" + tag + ">";
}

// The text with one trailing blank, or nothing for an empty text.
std::string spacedText(const std::string& text)
{
    return text.empty() ? std::string() : text + " ";
}

} // namespace

std::string GenerateHtml::splicingPLabel(const std::string& className, const std::string& text) const
{
    return element("p", className, text);
}

std::string GenerateHtml::splicingLiLabel(const std::string& className, const std::string& text) const
{
    return element("li", className, text);
}

std::string GenerateHtml::splicingUlLabel(const std::string& className, const std::string& text) const
{
    return element("ul", className, text);
}

std::string GenerateHtml::splicingButtonLabel(const std::string& className, const std::string& text) const
{
    return element("button", className, text);
}

// `attributes` follows the class directly, so a non-empty value must begin with a blank.
std::string GenerateHtml::splicingSpanLabel(const std::string& className, const std::string& text,
                                            const std::string& attributes) const
{
    return "<span" + classAttribute(className) + attributes + ">" + spacedText(text) + "</span>";
}

std::string GenerateHtml::splicingILabel(const std::string& className, const std::string& text) const
{
    // "|" without a class gives "<i>| </i>".
    return "<i" + classAttribute(className) + ">" + spacedText(text) + "</i>";
}

std::string GenerateHtml::splicingImgLabel(const std::string& className, const std::string& source) const
{
    return "<img" + classAttribute(className) + optionalAttribute("src", source) + "/>";
}

std::string GenerateHtml::splicingDivLabel(const std::string& className, const std::string& id,
                                           const std::string& content) const
{
    std::string start = "<div";
    // The id is written only together with a class.
    if (!className.empty())
        start += classAttribute(className) + optionalAttribute("id", id);
    return start + ">" + content + "</div>";
}

// An input is a void element in HTML, so it has no closing tag.
std::string GenerateHtml::splicingInputLabel(const std::string& className, const std::string& type,
                                             const std::string& value) const
{
    return "<input" + classAttribute(className) + optionalAttribute("type", type) + optionalAttribute("value", value)
           + ">";
}

// Adds the blank before `attributes` itself, unlike splicingSpanLabel.
std::string GenerateHtml::splicingBodyLabel(const std::string& attributes, const std::string& content) const
{
    return "<body" + (attributes.empty() ? std::string() : " " + attributes) + ">" + content + "</body>";
}

// `body` is the inner content only, since m_bodyStart and m_bodyEnd supply the body tags.
// `headExtra` lands at the end of the head.
std::string GenerateHtml::splicingHtmlLabel(const std::string& body, const std::string& headExtra) const
{
    return "<!DOCTYPE html> <html> " + m_head + headExtra + m_headEnd + m_bodyStart + body + m_bodyEnd + " </html>";
}
