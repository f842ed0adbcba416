/*
 * Turns database rows into JSON values and JSON values into compact text. A row becomes an object,
 * rows are appended to the caller's array, and such an array can be stored under a key.
 * Serialising is a separate last step that writes through a stream buffer into the result string
 * and ends it with a line feed, which callers wanting bare text cut off afterwards.
 */
#include "database/JsonRows.h"

#include <json/writer.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <utility>

namespace zemto::business {

namespace {

Json::Value rowToJson(const zemto::DB::RowMap& row, bool nullAsEmpty)
{
    Json::Value object; // stays null when every column is NULL
    for (const auto& [column, value] : row) {
        if (!zemto::DB::isNull(value))
            object[column] = value;
        else if (nullAsEmpty)
            object[column] = "";
    }
    return object;
}

void appendRows(const zemto::DB::RowList& rows, Json::Value& target, bool nullAsEmpty)
{
    for (const auto& row : rows)
        target.append(rowToJson(*row, nullAsEmpty));
}

// A stream buffer that appends straight to a text, so the writer's output
// is not copied once more out of a string stream; answers with icons run to
// megabytes.
class TextSink : public std::streambuf {
public:
    explicit TextSink(std::string& text) : text_(text) {}

protected:
    // No put area is ever set, so single characters arrive here and blocks in xsputn; a call with
    // eof stores nothing and still reports success.
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            text_.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        text_.append(data, static_cast<size_t>(count));
        return count;
    }

private:
    std::string& text_;
};

} // namespace

void constructJsonArrayValue(const zemto::DB::RowList& rows, Json::Value& target)
{
    appendRows(rows, target, false);
}

void constructJsonArrayValueHasNull(const zemto::DB::RowList& rows, Json::Value& target)
{
    appendRows(rows, target, true);
}

void constructJsonValue(const zemto::DB::RowList& rows, Json::Value& target)
{
    if (rows.size() != 1)
        return;
    for (const auto& [column, value] : *rows.front()) {
        if (!zemto::DB::isNull(value))
            target[column] = value;
    }
}

void _constructJson(const zemto::DB::RowList& rows, Json::Value& target, const std::string& key)
{
    // Built aside and moved in, so an earlier value under the key is replaced, not extended.
    Json::Value array;
    constructJsonArrayValue(rows, array);
    target[key] = std::move(array);
}

std::string JsonValueToString(const Json::Value& value)
{
    if (value.empty())
        return "";
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::string text;
    // The sink refers to text and the stream points to the sink, so the three must be declared in
    // this order.
    TextSink sink(text);
    std::ostream out(&sink);
    writer->write(value, &out);
    text.push_back('\n');
    return text;
}

void RemoveSpecialChar(std::string& text)
{
    // The JSON writer escapes line feeds inside strings, so in compact text the last raw one is
    // the closing feed.
    const size_t feed = text.rfind('\n');
    if (feed != std::string::npos)
        text.erase(feed);
}

} // namespace zemto::business
