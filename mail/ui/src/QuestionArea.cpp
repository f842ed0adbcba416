#include "QuestionArea.h"

#include "BorderlessFrame.h"
#include "MailDialogLook.h"
#include "QuestionHeight.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <vector>

namespace zemto::mail {

namespace {

// Room the dialog leaves above and below itself on a display too low for
// the whole question.
constexpr int kDisplayMargin = 40;

// The frame's three windows, from the content outwards.
std::vector<wxWindow*> frameWindows(const BorderlessFrame& frame, const wxDialog* dialog)
{
    std::vector<wxWindow*> windows;
    for (wxWindow* window = frame.content(); window && window != dialog; window = window->GetParent())
        windows.push_back(window);
    return windows;
}

// The work area of the display the dialog is on (the first display while it
// is on none).
wxRect displayArea(const wxDialog* dialog)
{
    const int index = wxDisplay::GetFromWindow(dialog);
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

} // namespace

QuestionArea::QuestionArea(wxDialog* dialog, const BorderlessFrame& frame, wxStaticText* label, wxSizer* column)
    : m_dialog(dialog), m_frame(frame), m_label(label), m_column(column), m_usualDialog(dialog->GetSize()),
      m_usualWindow(frame.content()->GetMinSize()), m_usualContentHeight(frame.content()->GetSize().y)
{
    m_dialog->Bind(wxEVT_CHAR_HOOK, &QuestionArea::OnCharHook, this);
}

QuestionArea::~QuestionArea()
{
    // The dialog's windows outlive its members.
    m_dialog->Unbind(wxEVT_CHAR_HOOK, &QuestionArea::OnCharHook, this);
}

bool QuestionArea::show(const wxString& text)
{
    wxWindow* content = m_frame.content();
    // Twenty pixels clear of each side of the content: the column's and the
    // row's borders and some air.
    const int width = content->GetClientSize().x - 40;
    m_label->SetLabel(wrapLines(text, width, [this](const wxString& piece) {
        return m_label->GetTextExtent(piece).x;
    }));
    const int textHeight = m_label->GetBestSize().y;
    wxWindow* shownIn = m_scroller ? static_cast<wxWindow*>(m_scroller) : m_label;
    const int others = m_column->CalcMin().y - shownIn->GetEffectiveMinSize().y;
    const QuestionHeight fit = questionHeight(m_usualDialog.y, m_usualContentHeight - others, textHeight,
                                              displayArea(m_dialog).height - kDisplayMargin);
    if (fit.scrolls)
        scrollIn(width, fit.text);
    else if (m_scroller)
        unscroll();

    const bool resized = m_dialog->GetSize().y != fit.dialog;
    if (resized)
        resize(fit.dialog - m_usualDialog.y);
    content->Layout();
    if (m_scroller)
        m_scroller->FitInside();
    if (resized)
        m_dialog->Move(keepInside(m_dialog->GetRect(), displayArea(m_dialog)));
    return resized;
}

void QuestionArea::scrollIn(int width, int visible)
{
    if (!m_scroller) {
        // The content's own background, no border: the question looks as it
        // does in the content, with a scroll bar beside it.
        m_scroller = new wxScrolledCanvas(m_frame.content(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxVSCROLL | wxBORDER_NONE);
        m_scroller->SetBackgroundColour(m_frame.content()->GetBackgroundColour());
        // Never a stop of Tab, nor the focus after a click: the keyboard
        // stays with the buttons, and the scroll keys reach the question
        // through the dialog.
        m_scroller->DisableFocusFromKeyboard();
        m_scroller->SetCanFocus(false);
        m_column->Replace(m_label, m_scroller, true);
        m_label->Reparent(m_scroller);
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(m_label, 0, wxALIGN_CENTER_HORIZONTAL);
        m_scroller->SetSizer(box);
        m_scroller->SetScrollRate(0, std::max(1, m_label->GetCharHeight()));
    }
    m_scroller->SetMinSize(wxSize(width + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_scroller), visible));
}

void QuestionArea::unscroll()
{
    m_scroller->GetSizer()->Detach(m_label);
    m_label->Reparent(m_frame.content());
    m_column->Replace(m_scroller, m_label, true);
    m_scroller->Destroy();
    m_scroller = nullptr;
}

void QuestionArea::resize(int grow)
{
    // Each window of the frame is laid out at its minimal size (the size it
    // was made with, less what the window around it cuts off): those sizes
    // carry the growth.
    const std::vector<wxWindow*> windows = frameWindows(m_frame, m_dialog);
    const wxSize window(m_usualWindow.x, m_usualWindow.y + grow);
    for (wxWindow* each : windows)
        each->SetMinSize(window);
    m_dialog->SetSize(wxSize(m_usualDialog.x, m_usualDialog.y + grow));
    m_dialog->Layout();
    for (auto each = windows.rbegin(); each != windows.rend(); ++each)
        (*each)->Layout();
}

void QuestionArea::OnCharHook(wxKeyEvent& event)
{
    if (!m_scroller || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    int unit = 1;
    m_scroller->GetScrollPixelsPerUnit(nullptr, &unit);
    const int page = std::max(1, m_scroller->GetClientSize().y / std::max(1, unit) - 1);
    int x = 0;
    int y = 0;
    m_scroller->GetViewStart(&x, &y);
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        --y;
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        ++y;
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        y -= page;
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        y += page;
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        y = 0;
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        y = m_scroller->GetVirtualSize().y;
        break;
    default:
        event.Skip();
        return;
    }
    // Scroll keeps the view inside the question.
    m_scroller->Scroll(0, std::max(0, y));
}

} // namespace zemto::mail
