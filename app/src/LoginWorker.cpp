/*
 * Performs a login on a detached thread, so the caller of start does not wait for it. The thread's
 * body calls run, then posts the outcome and the message text to the window through myThread.
 * After a successful login, run also reads the session and the reply and does the first
 * synchronisation; both result codes travel in one LoginOutcome.
 */
#include "LoginWorker.h"

#include "AppLog.h"
#include "LoginFlow.h"
#include "myThread.h"

#include "account/SignIn.h"
#include "common/Session.h"
#include "database/CreateDB.h"
#include "heartbeat/Heartbeat.h"

#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

using zemto::app::logError;
using zemto::app::logInfo;
using zemto::app::logWarning;

// A failed database creation is only logged: the heartbeat still runs, and its status alone is
// returned.
int LoginWorker::firstSynchronisation(const std::string& dataFolder, const std::string& zemtoId)
{
    const int created = zemto::business::CreateDB_01(dataFolder, zemtoId, 0, 2);
    if (created != 0)
        logWarning("CreatePrivateDB_01 errno:" + std::to_string(created));
    logInfo("begin heart_02");
    const int status = zemto::business::heart_02(0, false);
    logInfo("heart_02 result:" + std::to_string(status));
    return status;
}

LoginOutcome LoginWorker::run(const std::string& dataFolder, const std::string& account, std::string& password,
                              std::string& message)
{
    LoginOutcome outcome;
    try {
        std::string replyText;
        outcome.loginResult = zemto::business::login_01(account, password, "", 0, replyText, message, nullptr);
        // The parameter is a reference, so this clears the thread's own copy, whether or not the
        // login succeeded. The handlers below repeat it in case login_01 throws.
        zemto::app::wipe(password);
        // The reply carries the session token and the user's key: only the
        // code goes to the log.
        logInfo("begine login_01 result:" + std::to_string(outcome.loginResult));
        if (outcome.loginResult != 0) {
            logWarning("login_01 errno:" + std::to_string(outcome.loginResult));
            return outcome;
        }
        outcome.session = zemto::business::sessionSnapshot();
        outcome.reply = zemto::app::parseLoginReply(replyText);
        zemto::app::wipe(replyText);
        outcome.zemtoId = zemto::app::replyMemberText(outcome.reply, "userId");
        outcome.key = zemto::app::replyMemberText(outcome.reply, "key");
        outcome.firstSyncResult = firstSynchronisation(dataFolder, outcome.zemtoId);
    } catch (const std::exception& e) {
        zemto::app::wipe(password);
        logError(std::string("login worker: ") + e.what());
        // If parsing throws after login_01 returned 0, the outcome holds 0 and -1: logged in, but
        // not synchronised.
        if (outcome.loginResult == 0)
            outcome.firstSyncResult = -1;
    } catch (...) {
        zemto::app::wipe(password);
        logError("login worker: unknown error");
        if (outcome.loginResult == 0)
            outcome.firstSyncResult = -1;
    }
    return outcome;
}

bool LoginWorker::start(wxWindow* window, const std::string& dataFolder, const std::string& account,
                        std::string password)
{
    try {
        // The strings are captured by value because the thread outlives this call; mutable lets
        // run wipe the captured password.
        std::thread([window, dataFolder, account, password = std::move(password)]() mutable {
            std::string message;
            // An exception leaving a thread's function would terminate the whole program.
            try {
                auto outcome = std::make_shared<const LoginOutcome>(run(dataFolder, account, password, message));
                myThread sender(window, wxTHREAD_DETACHED, kThreadWorkLogin);
                sender.SentLoginOver(wxString::FromUTF8(message), std::move(outcome));
            } catch (...) {
                logError("login worker: the result could not be posted");
            }
        }).detach();
    } catch (const std::system_error& e) {
        logError(std::string("login worker: the thread cannot start: ") + e.what());
        return false;
    }
    // True means only that the thread started, not that the login succeeded.
    return true;
}
