/*
 * Queues events from worker threads to a window through one shared function, and offers two small
 * helpers for the MAC text and the clock.
 */
#include "ThreadEvents.h"

#include "MacAddress.h"

#include <wx/event.h>
#include <wx/window.h>

#include <cstring>
#include <sys/time.h>

void SentThreadEvent(wxWindow* window, int id, int number, const std::string& text)
{
    // Without a target window the event is dropped silently.
    if (!window)
        return;
    wxThreadEvent event(wxEVT_THREAD, id);
    event.SetInt(number);
    event.SetString(wxString::FromUTF8(text));
    // wxQueueEvent takes ownership of the clone; the thread event's Clone
    // deep-copies the string, so nothing is shared with this thread.
    wxQueueEvent(window, event.Clone());
}

void otherClientLogin(wxWindow* window)
{
    SentThreadEvent(window, kThreadEventOtherClientLogin, 0, "");
}

void scanCodeLogin(wxWindow* window, int number, const std::string& text)
{
    SentThreadEvent(window, kThreadEventScanCodeLogin, number, text);
}

void GetMacAddress(char* out)
{
    // At most twelve characters are kept, so the caller's buffer needs up to 13 bytes with the
    // terminator.
    const std::string mac = getMacAddress().substr(0, 12);
    std::memcpy(out, mac.c_str(), mac.size() + 1);
}

uint64_t GetTimeTickFrom1970()
{
    timeval now {};
    ::gettimeofday(&now, nullptr);
    // Widened before multiplying; 5 s and 1999 µs give 5001999, returned as 5001 ms.
    const uint64_t micros = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
    return micros / 1000u;
}
