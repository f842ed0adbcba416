#include "myThread.h"

#include "ThreadEvents.h"

myThread::myThread(wxWindow* window, wxThreadKind kind, ThreadWorkKind work)
    : wxThread(kind), m_window(window), m_work(work)
{
}

myThread::~myThread() = default;

void myThread::SentThreadEvent(int id, int number, const wxString& text)
{
    ::SentThreadEvent(m_window, id, number, text.utf8_string());
}

void myThread::MyExitThread(void* status)
{
    Exit(status);
}

bool myThread::SetCoding(const std::string& first, const std::string& second)
{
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
