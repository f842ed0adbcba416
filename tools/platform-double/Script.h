#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform_double {

// What the double does with the next requests of one call name, until the
// script is replaced or cleared.
struct Script {
    enum class Action {
        Answer,     // the call's own reply, with code and description replaced where set
        WrongClass, // the reply under another type name (`className`)
        Truncate,   // the first half of the reply packet, then the link closes
        Silence,    // no answer; the link stays open until dropped
        Close,      // the link closes without an answer
    };

    Action action = Action::Answer;
    std::optional<short> code;
    std::optional<std::string> description;
    std::string className = "UnexpectedResponse_01";

    static Script answer(short code, std::string description)
    {
        Script script;
        script.code = code;
        script.description = std::move(description);
        return script;
    }
    static Script with(Action action)
    {
        Script script;
        script.action = action;
        return script;
    }
};

} // namespace platform_double
