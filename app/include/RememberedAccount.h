#pragma once

#include <json/value.h>

#include <string>

// The account the login window remembers, kept in the saved-login database:
// the account, the user's name and phone, and the password enciphered with
// the local key (the plain password never reaches the table). Plain
// functions over the saved-login store; only the first row is ever used.
namespace zemto::app {

// The first saved row as read; every member "" when the table has none.
struct SavedLoginRow {
    bool found = false;
    std::string rowId;
    std::string userId;
    std::string password; // as stored: enciphered, or ""
    std::string phone;
    std::string name;
    std::string autoLogin; // "1" when remembered with its password
};

SavedLoginRow readSavedLoginRow();

// What the login window starts with.
struct RememberedAccount {
    std::string rowId;
    std::string account;            // the account box's first text
    std::string rememberedPassword; // deciphered; "" when none or undecipherable
    std::string passwordBoxText;    // the placeholder when a password is remembered, else ""
    bool remember = true;           // the remember box's first state
};

// Reads the saved row: an account remembered with "is_auto_login" "1" is
// shown, with the placeholder in the password box when a password can be
// deciphered; any other row shows nothing and unticks the remember box. No
// row (or a store that cannot be read) leaves both boxes empty and the box
// ticked.
RememberedAccount readRememberedAccount(const std::string& placeholder);

// The remember box changed: writes the saved row back at once with the new
// flag (without it, a stored password is cleared). Refreshes `rowId` from the
// row read. The store's result (0, or -200; also when there is no row).
int applyRememberFlag(bool remember, std::string& rowId);

// What the window hands to the thread that stores the account after a
// successful password login: copies only, taken on the GUI thread.
struct SaveLoginRequest {
    Json::Value reply;              // the login reply
    std::string boxText;            // the password box's text: typed, or the placeholder
    std::string placeholder;
    std::string rememberedPassword; // sent in place of the placeholder
    bool remember = true;
    std::string rowId;              // "" for none read yet
};

// The text stored in the password column: "" without remember, else the
// enciphered password that was sent.
std::string storedPasswordFor(const SaveLoginRequest& request);

// Stores the account of a successful password login in the row `rowId`, or
// in the first saved row when no row id was read yet; the first login into
// an empty table inserts it. The store's result.
int saveLoginInfo(SaveLoginRequest request);

// saveLoginInfo on a detached thread; its result is only logged. False when
// the thread cannot be created.
bool startSaveLoginInfo(SaveLoginRequest request);

} // namespace zemto::app
