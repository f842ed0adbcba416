#pragma once

#include <cstdint>
#include <string>

class wxWindow;

// Worker threads report to windows only through these functions: each queues
// a wxThreadEvent (type wxEVT_THREAD) whose handler later runs on the GUI
// thread. Whatever the handler needs beyond the integer and the text must be
// written completely before the event is queued.
//
// Event ids:
//   0  password login finished      -> the login window
//   1  logged in on another terminal -> the main window, handled by the application object
//   3  scan-code login confirmed    -> the login window
enum ThreadEventId : int {
    kThreadEventLoginOver = 0,
    kThreadEventOtherClientLogin = 1,
    kThreadEventScanCodeLogin = 3,
};

// Queues an event with `id`, `number` as its integer and `text` (UTF-8) as
// its string to `window`. A null window drops it.
void SentThreadEvent(wxWindow* window, int id, int number, const std::string& text);

// Event 1 with integer 0 and an empty text.
void otherClientLogin(wxWindow* window);

// Event 3 with the given integer and text.
void scanCodeLogin(wxWindow* window, int number, const std::string& text);

// The first 12 characters of the device's MAC text (all of it when shorter),
// NUL-terminated; `out` must hold at least 13 bytes.
void GetMacAddress(char* out);

// Milliseconds since 1970-01-01 UTC from the system clock.
uint64_t GetTimeTickFrom1970();
