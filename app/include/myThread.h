#pragma once

#include <wx/string.h>
#include <wx/thread.h>

#include <memory>
#include <string>

class wxWindow;
struct LoginOutcome;

// What a myThread sender works for; only the login worker exists.
enum ThreadWorkKind : int {
    kThreadWorkLogin = 0,
};

// The login worker's sender of thread event 0. It is never started as a
// thread: it lives on the worker's stack and queues events to its window.
class myThread : public wxThread {
public:
    myThread(wxWindow* window, wxThreadKind kind, ThreadWorkKind work);
    ~myThread() override;

    // SentThreadEvent with this object's window.
    void SentThreadEvent(int id, int number, const wxString& text);
    // Thread event 0 (integer -1, the server's message) to this object's
    // window, carrying the worker's own outcome as its payload.
    void SentLoginOver(const wxString& message, std::shared_ptr<const LoginOutcome> outcome);

    // Ends the calling thread through the toolkit with `status`.
    void MyExitThread(void* status);

    // Stores both texts when neither is empty; false (nothing stored) otherwise.
    bool SetCoding(const std::string& first, const std::string& second);

protected:
    ExitCode Entry() override;

private:
    wxWindow* m_window = nullptr;
    ThreadWorkKind m_work = kThreadWorkLogin;
    std::string m_firstCoding;
    std::string m_secondCoding;
};
