/*
 * Loads and saves the login that the client remembers between runs, using the first row of the
 * saved-login table. Reading parses the table's JSON text and decodes the password only when the
 * row's flag is "1"; saving encodes the password and writes the row back. The row id ties the two
 * together, since it is passed on so that a later save can address the same row. Saving after a
 * login runs on its own detached thread.
 */
#include "RememberedAccount.h"

#include "AppLog.h"
#include "LoginFlow.h"

#include "account/PasswordKeys.h"
#include "database/LoginInfos.h"

#include <json/reader.h>

#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace zemto::app {

namespace {

// The row must be a JSON object, which firstSavedRow() checks. A missing member, or one that is a
// number, gives an empty string.
std::string textOf(const Json::Value& row, const char* name)
{
    const Json::Value& member = row[name];
    return member.isString() ? member.asString() : "";
}

// The first row of the saved-login table, if the store could be read.
bool firstSavedRow(Json::Value& row, int& status)
{
    std::string text;
    status = zemto::business::GetLoginInfos(text);
    if (status != 0)
        return false;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value rows;
    std::string errors;
    // A false return with status 0 means the store answered but held no usable row, so callers can
    // tell an empty table from a read error.
    if (!reader->parse(text.data(), text.data() + text.size(), &rows, &errors) || !rows.isArray()
        || rows.empty() || !rows[0].isObject())
        return false;
    row = rows[0];
    return true;
}

} // namespace

SavedLoginRow readSavedLoginRow()
{
    SavedLoginRow saved;
    Json::Value row;
    int status = 0;
    if (!firstSavedRow(row, status))
        return saved;
    saved.found = true;
    saved.rowId = textOf(row, "id");
    saved.userId = textOf(row, "user_id");
    saved.password = textOf(row, "password");
    saved.phone = textOf(row, "phone");
    saved.name = textOf(row, "name");
    saved.autoLogin = textOf(row, "is_auto_login");
    return saved;
}

RememberedAccount readRememberedAccount(const std::string& placeholder)
{
    RememberedAccount remembered;
    Json::Value row;
    int status = 0;
    if (!firstSavedRow(row, status)) {
        if (status != 0)
            logWarning("GetLoginInfos errno:" + std::to_string(status));
        return remembered;
    }
    // The id is kept even when the login is not remembered, so the row can still be updated.
    remembered.rowId = textOf(row, "id");
    if (textOf(row, "is_auto_login") == "1") {
        remembered.account = textOf(row, "user_id");
        remembered.rememberedPassword = zemto::business::aesDecode(textOf(row, "password"));
        // The box shows the placeholder in place of the decoded password; an empty password leaves
        // the box empty.
        remembered.passwordBoxText = remembered.rememberedPassword.empty() ? "" : placeholder;
        remembered.remember = true;
    } else {
        remembered.remember = false;
    }
    return remembered;
}

// Changes only the flag: the other fields are read and written back, the password in its encoded
// form. If no row is found, rowId keeps the caller's value.
int applyRememberFlag(bool remember, std::string& rowId)
{
    const SavedLoginRow row = readSavedLoginRow();
    if (row.found)
        rowId = row.rowId;
    const int status =
        zemto::business::SetLoginInfos(rowId, row.userId, row.name, row.phone, row.password, remember);
    if (status != 0)
        logWarning("SetLoginInfos errno:" + std::to_string(status));
    return status;
}

// The box may still hold the placeholder from readRememberedAccount(), so passwordToSend() gets
// the placeholder and the remembered password too. Without remembering, an empty text replaces the
// stored password.
std::string storedPasswordFor(const SaveLoginRequest& request)
{
    if (!request.remember)
        return "";
    return zemto::business::aesEncode(
        passwordToSend(request.boxText, request.placeholder, request.rememberedPassword));
}

int saveLoginInfo(SaveLoginRequest request)
{
    if (request.rowId.empty()) {
        // The first login of a run that started with an empty table inserted
        // the row; later logins update it rather than add rows that the
        // remember box would never clear.
        const SavedLoginRow row = readSavedLoginRow();
        if (row.found)
            request.rowId = row.rowId;
    }
    const std::string name = replyMemberText(request.reply, "name");
    const std::string mobile = replyMemberText(request.reply, "mobile");
    const std::string userId = replyMemberText(request.reply, "userId");
    const std::string stored = storedPasswordFor(request);
    // Both texts were needed for the encoding above, so they can be wiped only now.
    wipe(request.boxText);
    wipe(request.rememberedPassword);
    const int status = zemto::business::SetLoginInfos(request.rowId, userId, name, mobile, stored, request.remember);
    logInfo("SetLoginInfos return:" + std::to_string(status));
    return status;
}

// True means only that the thread started; the outcome of the save goes to the log.
bool startSaveLoginInfo(SaveLoginRequest request)
{
    try {
        // The thread owns its request, so the caller may go away. Exceptions are caught inside
        // because one leaving a thread function ends the process.
        std::thread([request = std::move(request)]() mutable {
            try {
                saveLoginInfo(std::move(request));
            } catch (const std::exception& e) {
                logError(std::string("SaveLogininfo: ") + e.what());
            } catch (...) {
                logError("SaveLogininfo: unknown error");
            }
        }).detach();
    } catch (const std::system_error& e) {
        logError(std::string("SaveLogininfo: the thread cannot start: ") + e.what());
        return false;
    }
    return true;
}

} // namespace zemto::app
