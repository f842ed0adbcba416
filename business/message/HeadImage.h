#pragma once

#include <string>

namespace zemto::business {

// Looks up the head-image address of a user id in the public database.
// With a row, `headImage` becomes its address ("" for NULL); without one it
// keeps the caller's value. 0, or -200.
int GetHeadImage_01(const std::string& userId, std::string& headImage);

} // namespace zemto::business
