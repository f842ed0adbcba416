#pragma once

// The dummy keys of the platform double's demo set, for suites that start
// the double (in-process or beside a host program) and need the key pair it
// signs with.

#include "utils/Utils.h"

#include <fstream>
#include <string>

namespace zemto::test {

// A dummy key of the double's demo set: "public.key" or "private.key".
inline std::string demoKey(const std::string& name)
{
    std::ifstream in(std::string(ZEMTO_SOURCE_DIR) + "/tools/platform-double/demo/" + name);
    std::string text;
    std::getline(in, text);
    return mivat::utils::trim(text);
}

} // namespace zemto::test
