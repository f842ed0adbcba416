/*
 * Keeps the user's contact groups as one comma-separated value in an ini file. Adding a group
 * checks the typed name first, then makes sure the folder exists, takes the lock, reads the stored
 * list, looks for a duplicate and writes the longer list back. Each way this can fail has its own
 * result, which is turned into the text shown to the user. A list that cannot be read stops the
 * change, so existing groups are not overwritten by a list holding just the new one.
 */
#include "GroupList.h"

#include "FileLock.h"
#include "IniFile.h"

#include <sys/stat.h>

#include <cerrno>

namespace zemto::mail {

namespace {

constexpr const char* kSection = "Group";
constexpr const char* kKey = "m_group";

// Takes off spaces only; tabs stay, and so do spaces inside the name.
std::string trimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool hasConfigFolder(const std::string& file)
{
    // A bare file name or one directly under the root needs no folder made. Otherwise only the
    // last folder is created, so its parent must exist already.
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    const std::string folder = file.substr(0, slash);
    // The folder holds the user's own settings: readable by the user only.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string groupFilePath(const std::string& basePath)
{
    return basePath + "/config/group.ini";
}

std::vector<std::string> splitGroupList(const std::string& stored)
{
    std::vector<std::string> names;
    size_t start = 0;
    // The bound includes the end of the text, where the last piece may be empty. " a , ,b" gives
    // "a" and "b": blank pieces are dropped.
    while (start <= stored.size()) {
        size_t comma = stored.find(',', start);
        if (comma == std::string::npos)
            comma = stored.size();
        std::string piece = trimBlanks(stored.substr(start, comma - start));
        if (!piece.empty())
            names.push_back(std::move(piece));
        start = comma + 1;
    }
    return names;
}

GroupReadResult readGroupList(const std::string& file, std::string& stored)
{
    // One byte more than the longest list, for the terminating zero.
    char buffer[kGroupListMaxBytes + 1] = {};
    switch (CFG_GetKey(file.c_str(), kSection, kKey, buffer, sizeof buffer)) {
    case kIniOk:
        stored = buffer;
        return GroupReadResult::Read;
    case kIniNoSection:
    // A file without the section or key holds no groups yet, which is a successful read of an
    // empty list.
    case kIniNoKey:
        stored.clear();
        return GroupReadResult::Read;
    case kIniCannotRead: {
        // Only a file that is not there is an empty list; one that exists but
        // cannot be opened must not be replaced by a new list.
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0 && errno == ENOENT) {
            stored.clear();
            return GroupReadResult::Read;
        }
        return GroupReadResult::Failed;
    }
    case kIniBufferTooSmall:
    case kIniValueTooLong:
        return GroupReadResult::TooLong;
    default:
        return GroupReadResult::Failed;
    }
}

GroupAddResult addGroup(const std::string& file, const std::string& typedName, std::string& added)
{
    const std::string name = trimBlanks(typedName);
    // Set before the checks, so the caller gets the trimmed name even when it is refused.
    added = name;
    if (name.empty())
        return GroupAddResult::EmptyName;
    // The comma separates names in the stored value, so a name holding one would be read back as
    // two groups.
    if (name.find(',') != std::string::npos)
        return GroupAddResult::CommaInName;
    // The cast matters where char is signed: the bytes of a Chinese name in UTF-8 are 0x80 and
    // above and would otherwise compare as negative, below 0x20.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return GroupAddResult::ControlInName;

    // This name is refused whether or not the stored list holds it.
    if (name == kAllContactsGroup)
        return GroupAddResult::Exists;
    if (!hasConfigFolder(file))
        return GroupAddResult::WriteFailed;

    // The list is read and written under one lock, so that a group added by
    // another process in between is not lost.
    zemto::files::FileLock lock(file, zemto::files::FileLock::WhenMissing::Create);
    if (lock.timedOut())
        return GroupAddResult::WriteFailed;
    std::string stored;
    switch (readGroupList(file, stored)) {
    case GroupReadResult::Read: break;
    case GroupReadResult::TooLong: return GroupAddResult::ListTooLong;
    case GroupReadResult::Failed: return GroupAddResult::Unreadable;
    }
    const std::vector<std::string> names = splitGroupList(stored);
    for (const std::string& existing : names)
        if (existing == name)
            return GroupAddResult::Exists;

    // The stored text is kept as it was read; only the new name is added.
    const std::string value = names.empty() ? name : stored + "," + name;
    // Measured in bytes, commas included. A value of exactly the limit still fits the buffer of
    // readGroupList; a longer one could be written but not read again.
    if (value.size() > kGroupListMaxBytes)
        return GroupAddResult::ListTooLong;
    if (CFG_SetKey(file.c_str(), kSection, kKey, value.c_str()) != kIniOk)
        return GroupAddResult::WriteFailed;
    return GroupAddResult::Added;
}

// Success gives an empty text. The switch has no default, so a compiler can warn when a new result
// lacks its message.
std::string groupAddMessage(GroupAddResult result)
{
    switch (result) {
    case GroupAddResult::Added: return std::string();
    case GroupAddResult::EmptyName: return "分组名称不能为空，请重新输入! ";
    case GroupAddResult::CommaInName: return "分组名称不能包含逗号，请重新输入! ";
    case GroupAddResult::ControlInName: return "分组名称不能包含换行等控制字符，请重新输入! ";
    case GroupAddResult::Exists: return "该分组已经存在，请重新输入! ";
    case GroupAddResult::ListTooLong: return "分组太多，无法再添加分组! ";
    case GroupAddResult::Unreadable: return "分组文件无法读取，未作修改! ";
    case GroupAddResult::WriteFailed: return "分组无法保存，请稍后再试! ";
    }
    return std::string();
}

} // namespace zemto::mail
