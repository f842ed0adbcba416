#pragma once

#include "DialogRules.h"
#include "myFocusButton.h"

#include <wx/gdicmn.h>
#include <wx/panel.h>

#include <vector>

class wxDialog;
class wxKeyEvent;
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
// area (its labels included) within bounds around the place where the dialog
// was shown. On Wayland, where a client cannot move its windows, the drag is
// the compositor's own window move.
//
// The close button only sends its button event; the dialog decides what
// closing means (endDialog below).
//
// The three windows are panels that pass the keyboard focus on to the
// controls, so Tab moves through the controls (the close button last). With
// the keyboard option on, the frame also gives the first control the focus
// when the dialog opens, lets Enter press the default button (or the painted
// button that has the focus, which Space presses too) and Escape press the
// Cancel button, or the close button where there is none. The painted
// buttons mark the focus themselves.
class BorderlessFrame {
public:
    // What differs between the dialogs that use the frame.
    struct Options {
        // The dialog's size; wxDefaultSize keeps the size it was created with.
        wxSize dialogSize = wxSize(480, 250);
        // The size each nested window is created with.
        wxSize windowSize = wxDefaultSize;
        int closeId = kBorderlessCloseId;
        // Null: the dialog follows the pointer anywhere.
        const zemto::app::DragLimits* limits = nullptr;
        // Applied right after construction, from the position the dialog was
        // created at.
        wxPoint firstMove = wxPoint(0, 0);
        // Where the drag bounds are anchored: the place the dialog is shown,
        // less this amount. A dialog that passes its first move here keeps
        // its bounds around the position its opener created it at.
        wxPoint anchorShift = wxPoint(0, 0);
        // Make the dialog undecorated (wxBORDER_NONE) before it is first
        // shown, whatever style it was created with; on Wayland it also tells
        // the compositor that it draws no title bar of its own.
        bool forceBorderNone = false;
        // The keyboard handling described above. Off, Escape and Enter get
        // the toolkit's handling only.
        bool keyboard = true;
        // The windows follow the dialog's size, so that a dialog resized
        // after construction stays framed to its edges.
        bool fillDialog = false;
        // A press on the dialog's own window (the outermost line of the
        // frame) starts a drag as well.
        bool dragByOuterLine = false;
    };

    // `windowSize` is the size each nested window is created with; `wideBounds`
    // is the dialog's flag, set by its opener, that selects limits.wide.
    BorderlessFrame(wxDialog* dialog, const wxSize& windowSize, const zemto::app::DragLimits& limits,
                    const bool& wideBounds);
    BorderlessFrame(wxDialog* dialog, const Options& options, const bool& wideBounds);
    ~BorderlessFrame();
    BorderlessFrame(const BorderlessFrame&) = delete;
    BorderlessFrame& operator=(const BorderlessFrame&) = delete;

    // The window that holds the dialog's controls and starts a drag.
    wxWindow* content() const { return m_content; }
    // A native button that can show a focus ring of the dialog's choice.
    myFocusButton* closeButton() const { return m_closeButton; }
    // The anchor of the drag bounds: the dialog's screen position when it was
    // last shown.
    wxPoint anchor() const { return m_anchor; }

    // Sends the pointer entering and leaving `button` to the close button's
    // picture handlers too; only the close button's own events change it.
    void watchHover(wxWindow* button);

    // Sets `contentSizer` on the content window and nests the three windows
    // into the dialog, one pixel inside each other.
    void nest(wxSizer* contentSizer);

    // Ends the dialog's modal loop with `code`; a dialog shown without one is
    // destroyed. A modal dialog belongs to its opener, who deletes it when the
    // loop returns: destroying it here as well would free it while the loop
    // still unwinds. That holds too for a second ending event that arrives
    // after the loop was told to end but before it returned (a double
    // click): it changes nothing.
    static void endDialog(wxDialog* dialog, int code);

    // endDialog for this frame's dialog.
    void end(int code) { endDialog(m_dialog, code); }

    // The button Enter presses when the focus is in a box or a choice.
    void setDefaultButton(wxWindow* button) { m_defaultButton = button; }
    wxWindow* defaultButton() const { return m_defaultButton; }

    // Sends the button event of `button` as a click on it would, when it is
    // shown and enabled; false otherwise.
    static bool press(wxWindow* button);

private:
    // Hands a drag to the toolkit's own window move where the client cannot
    // move its windows itself; false where it can.
    bool moveByToolkit();
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnMouseEnterButtons(wxMouseEvent& event);
    void OnMouseLeaveButtons(wxMouseEvent& event);
    void OnShow(wxShowEvent& event);
    // Escape presses the dialog's Cancel button (id wxID_CANCEL), or the
    // close button where there is none.
    void OnCharHook(wxKeyEvent& event);
    // Enter and Space on the content's controls. Character events come after
    // the input method had the key, so Enter that ends a composition stays
    // with the input method.
    void OnControlChar(wxKeyEvent& event);
    // The content's controls that Tab stops at, in order.
    std::vector<wxWindow*> tabStops() const;
    // The first control that takes the keyboard focus gets it.
    void focusFirstControl();
    // Watches the content's controls for the keyboard (after nest()).
    void watchKeys();
    // Lets a press on the content's labels start a drag (after nest()).
    void watchGrips();
    void setCloseImage(const char* file);
    // The pointer position of a mouse event on the screen.
    wxPoint pointerOnScreen(const wxMouseEvent& event) const;

    wxDialog* m_dialog;
    zemto::app::DragLimits m_limits{};
    bool m_bounded = true;
    int m_closeId = kBorderlessCloseId;
    wxPoint m_anchorShift;
    bool m_keyboard = true;
    bool m_fillDialog = false;
    bool m_dragByOuterLine = false;
    const bool& m_wideBounds;
    wxPoint m_anchor;
    zemto::app::DialogDrag m_drag;
    wxPanel* m_outer = nullptr;
    wxPanel* m_middle = nullptr;
    wxPanel* m_content = nullptr;
    myFocusButton* m_closeButton = nullptr;
    wxWindow* m_defaultButton = nullptr;
    std::vector<wxWindow*> m_hovered;
    std::vector<wxWindow*> m_keyed;
    std::vector<wxWindow*> m_grips;
};
