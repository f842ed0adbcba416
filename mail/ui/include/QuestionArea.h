#pragma once

#include <wx/gdicmn.h>
#include <wx/scrolwin.h>
#include <wx/string.h>

class BorderlessFrame;
class wxDialog;
class wxKeyEvent;
class wxSizer;
class wxStaticText;

namespace zemto::mail {

// The question of the hint and the confirmation dialog, shown whole. The
// question is wrapped to the width of the frame's content; when it takes
// more height than the dialog has for it, the dialog and its frame grow
// downwards by the difference (the width stays), up to the height of the
// display the dialog is on less a margin, and the dialog is kept on that
// display. A question taller still scrolls in a window of its own, with the
// buttons below it in view; the keyboard stays with the buttons (Enter,
// Escape and Tab as ever) while Up, Down, Page Up, Page Down, Home and End
// scroll the question. A question that fits leaves the dialog at its usual
// size and look.
//
// Built after the frame has nested its windows, at the dialog's usual size;
// lives as long as the dialog.
class QuestionArea {
public:
    // `label` is a child of the frame's content window and sits in `column`
    // (or a row inside it), the content window's sizer.
    QuestionArea(wxDialog* dialog, const BorderlessFrame& frame, wxStaticText* label, wxSizer* column);
    ~QuestionArea();
    QuestionArea(const QuestionArea&) = delete;
    QuestionArea& operator=(const QuestionArea&) = delete;

    // Shows `text` as described above; true when the dialog's size changed.
    bool show(const wxString& text);

    // The window the question scrolls in while it is taller than the
    // dialog can grow; null otherwise.
    wxScrolledCanvas* scroller() const { return m_scroller; }

private:
    // Scroll keys move the question while it scrolls; every other key goes
    // on to the frame and the focused control.
    void OnCharHook(wxKeyEvent& event);
    // The question in a scrolled window of `visible` height.
    void scrollIn(int width, int visible);
    // The question back in the content window, where it fits.
    void unscroll();
    // The dialog and the frame's three windows `grow` pixels taller than
    // usual.
    void resize(int grow);

    wxDialog* m_dialog;
    const BorderlessFrame& m_frame;
    wxStaticText* m_label;
    wxSizer* m_column;
    wxSize m_usualDialog;
    // The minimal size of each of the frame's windows, and the height the
    // content gets, at the dialog's usual size.
    wxSize m_usualWindow;
    int m_usualContentHeight;
    wxScrolledCanvas* m_scroller = nullptr;
};

} // namespace zemto::mail
