#include "common/JsonRead.h"

#include <json/reader.h>

#include <exception>
#include <memory>
#include <string>

namespace zemto::business {

bool readOutsideJson(std::string_view text, Json::Value& out)
{
    out = Json::Value();
    try {
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (reader->parse(text.data(), text.data() + text.size(), &out, &errors))
            return true;
    } catch (const std::exception&) {
        // Nesting beyond the reader's stack limit, or no memory for the value.
    }
    out = Json::Value();
    return false;
}

} // namespace zemto::business
