#pragma once

#include "DialogRules.h"

#include <wx/gdicmn.h>

class wxButton;
class wxDialog;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxShowEvent;
class wxSizer;
class wxWindow;

// The close button's id in every borderless dialog.
inline constexpr int kBorderlessCloseId = 1002;

// The frame of the client's borderless dialogs, built inside a dialog that
// owns this object as a member: the dialog's look (no border, background
// (225,225,225), 480 x 250), three nested plain windows whose one-pixel insets
// draw a two-tone border, a 20 x 20 close button (id 1002) in the content
// window whose image lights up under the pointer, and dragging by the content
// area within bounds around the place where the dialog was shown.
//
// The close button only sends its button event; the dialog decides what
// closing means (endDialog below).
class BorderlessFrame {
public:
    // `windowSize` is the size each nested window is created with; `wideBounds`
    // is the dialog's flag, set by its opener, that selects limits.wide.
    BorderlessFrame(wxDialog* dialog, const wxSize& windowSize, const zemto::app::DragLimits& limits,
                    const bool& wideBounds);
    ~BorderlessFrame();
    BorderlessFrame(const BorderlessFrame&) = delete;
    BorderlessFrame& operator=(const BorderlessFrame&) = delete;

    // The window that holds the dialog's controls and starts a drag.
    wxWindow* content() const { return m_content; }
    wxButton* closeButton() const { return m_closeButton; }
    // The anchor of the drag bounds: the dialog's screen position when it was
    // last shown.
    wxPoint anchor() const { return m_anchor; }

    // Sets `contentSizer` on the content window and nests the three windows
    // into the dialog, one pixel inside each other.
    void nest(wxSizer* contentSizer);

    // Ends the dialog's modal loop with `code`; a dialog shown without one is
    // destroyed. A modal dialog belongs to its opener, who deletes it when the
    // loop returns: destroying it here as well would free it while the loop
    // still unwinds.
    static void endDialog(wxDialog* dialog, int code);

private:
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnMouseEnterButtons(wxMouseEvent& event);
    void OnMouseLeaveButtons(wxMouseEvent& event);
    void OnShow(wxShowEvent& event);
    void setCloseImage(const char* file);
    // The pointer position of an event on the content window, on the screen.
    wxPoint pointerOnScreen(const wxMouseEvent& event) const;

    wxDialog* m_dialog;
    zemto::app::DragLimits m_limits;
    const bool& m_wideBounds;
    wxPoint m_anchor;
    wxPoint m_dragOffset;
    wxWindow* m_outer = nullptr;
    wxWindow* m_middle = nullptr;
    wxWindow* m_content = nullptr;
    wxButton* m_closeButton = nullptr;
};
