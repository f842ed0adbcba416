/*
 * Worker thread base that reports to a window through thread events. Its own Entry does no work
 * and returns null at once.
 */
#include "myThread.h"

#include "LoginOutcome.h"
#include "ThreadEvents.h"

#include <wx/event.h>
#include <wx/window.h>

#include <utility>

myThread::myThread(wxWindow* window, wxThreadKind kind, ThreadWorkKind work)
    : wxThread(kind), m_window(window), m_work(work)
{
}

myThread::~myThread() = default;

void myThread::SentThreadEvent(int id, int number, const wxString& text)
{
    ::SentThreadEvent(m_window, id, number, text.utf8_string());
}

void myThread::SentLoginOver(const wxString& message, std::shared_ptr<const LoginOutcome> outcome)
{
    // With no window to receive it, the message and the outcome are dropped.
    if (!m_window)
        return;
    wxThreadEvent event(wxEVT_THREAD, kThreadEventLoginOver);
    event.SetInt(-1);
    event.SetString(message);
    // The payload is typed: a handler has to read it back as a shared_ptr to a const LoginOutcome.
    event.SetPayload(std::move(outcome));
    // The clone deep-copies the text and shares only the outcome, which its
    // worker no longer writes.
    wxQueueEvent(m_window, event.Clone());
}

void myThread::MyExitThread(void* status)
{
    // Exit works only from within the running thread itself and does not return.
    Exit(status);
}

bool myThread::SetCoding(const std::string& first, const std::string& second)
{
    // Both texts are taken or neither: one empty text leaves the stored pair as it was.
    if (first.empty() || second.empty())
        return false;
    m_firstCoding = first;
    m_secondCoding = second;
    return true;
}

wxThread::ExitCode myThread::Entry()
{
    return nullptr;
}
