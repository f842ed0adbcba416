#pragma once

#include <string>
#include <vector>

// The address book's list of contact groups, kept in an ini file under
// section "Group", key "m_group": the group names in the order they were
// made, joined by ",". Texts are UTF-8 throughout.
namespace zemto::mail {

// The built-in group every contact belongs to; never stored in the list.
inline constexpr const char* kAllContactsGroup = "所有联系人";

// The stored list holds at most this many bytes, so that any reader with a
// 1024-byte buffer takes it whole.
inline constexpr size_t kGroupListMaxBytes = 1023;

// The group file below the data folder.
std::string groupFilePath(const std::string& basePath);

// The names of a stored list: the pieces between commas, trimmed of blanks,
// empty pieces dropped.
std::vector<std::string> splitGroupList(const std::string& stored);

enum class GroupAddResult {
    Added,        // the name was appended and the file written
    EmptyName,    // nothing but blanks was typed
    CommaInName,  // a comma would make it two groups
    ControlInName, // a line break or other control character cannot be stored
    Exists,       // the list (or the built-in group) already has the name
    ListTooLong,  // the stored list, or the list with the name, is over the limit
    Unreadable,   // the file exists but could not be read cleanly: not written
    WriteFailed,  // the file could not be written: the old list stays
};

enum class GroupReadResult {
    Read,     // `stored` holds the list (empty for a missing file, section or key)
    TooLong,  // the stored list is over kGroupListMaxBytes
    Failed,   // the file exists but cannot be read, or is malformed
};

// Reads the stored list text into `stored`.
GroupReadResult readGroupList(const std::string& file, std::string& stored);

// Adds the typed group name (trimmed of blanks first; `added` receives the
// trimmed name) to the list in `file`. The list is written only after a
// clean read, and only when the name is new and fits.
GroupAddResult addGroup(const std::string& file, const std::string& typedName, std::string& added);

// The notice the new-group dialog shows for a refused name; empty for Added.
std::string groupAddMessage(GroupAddResult result);

} // namespace zemto::mail
