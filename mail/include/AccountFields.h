#pragma once

#include <string>

// Values of the mail-account settings panel that need no window.
namespace zemto::mail {

// The receive interval at the start of `text`: optional blanks, an optional
// sign and decimal digits, as a person types them ("15", "15 min"). A text
// that does not start with a number, or a number an int cannot hold, is 0.
int leadingMinutes(const std::string& text);

// The item of the outgoing-server authentication choice that `text` selects:
// 1 for "自定义", 2 for "不需要验证", 0 ("和收件服务器相同") for anything else.
int verifyChoiceIndex(const std::string& text);

} // namespace zemto::mail
