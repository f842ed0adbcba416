#pragma once

#include "buffer/Message.h"
#include "container/Any.h"

#include <string>
#include <vector>

namespace zemto::business {

// Fields of the replies that carry nothing but a result: 0 short code,
// 1 text description. A reply class of this shape derives from it and adds
// nothing, so its own name is what the packet must carry.
struct CodeReply : mivat::buffer::Message {
    short code = 0;
    std::string description;

    // Takes field 0 as short and field 1 as text; throws (std::bad_cast,
    // std::out_of_range) for another type or a missing field.
    void setValue(std::vector<mivat::container::Any>& values)
    {
        code = values.at(0).cast<short>();
        description = values.at(1).cast<std::string>();
    }
};

} // namespace zemto::business
