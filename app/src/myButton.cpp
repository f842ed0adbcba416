/*
 * Paints buttons by hand in several looks, and keeps one process-wide record of whether the user
 * last pressed a key or a mouse button. An event filter updates that record before the handlers
 * run, then repaints the focused window and calls the registered callbacks. Painting reads the
 * record, so the focus mark appears with the keyboard and goes with a mouse press. A mouse click
 * and a key press both end in the same method, which sends the button event.
 */
#include "myButton.h"

#include "ButtonGeometry.h"

#include <wx/dcclient.h>
#include <wx/eventfilter.h>
#include <wx/font.h>
#include <wx/graphics.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

wxBEGIN_EVENT_TABLE(myButton, wxControl)
    EVT_PAINT(myButton::OnPaint)
wxEND_EVENT_TABLE()

namespace {

wxFont dialogFont()
{
    return wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                  wxString::FromUTF8("微软雅黑"));
}

bool isLook(int look, ButtonLook which)
{
    return look == static_cast<int>(which);
}

// Sees every event of the process before its handlers do, and keeps
// keyboardInUse: a key press turns it on, a mouse button press off.
class KeyboardUse : public wxEventFilter {
public:
    bool inUse() const { return m_inUse; }

    void watch(wxWindow* owner, std::function<void()> changed)
    {
        m_watchers.emplace_back(owner, std::move(changed));
        // Destroy events travel up from child windows, so the handler checks that the owner itself
        // is going before it drops the callbacks. Without this a later change would call into a
        // window that is gone.
        owner->Bind(wxEVT_DESTROY, [this, owner](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == owner)
                drop(owner);
            event.Skip();
        });
    }

    void drop(wxWindow* owner)
    {
        // Removes every callback of this owner, however often it registered; an unknown owner
        // changes nothing.
        m_watchers.erase(std::remove_if(m_watchers.begin(), m_watchers.end(),
                                        [owner](const auto& watcher) { return watcher.first == owner; }),
                         m_watchers.end());
    }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        // A key a window's hook takes (Tab moving the keyboard, Escape)
        // never becomes a key-down event: the hook counts as the press.
        if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR_HOOK)
            set(true);
        else if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN ||
                 type == wxEVT_AUX1_DOWN || type == wxEVT_AUX2_DOWN)
            set(false);
        // The filter only observes: the event goes on to its usual handlers.
        return Event_Skip;
    }

private:
    void set(bool inUse)
    {
        // Only a change of input kind goes further, so steady typing does not repaint at each key.
        if (inUse == m_inUse)
            return;
        // Stored before the repaint and the callbacks, so that they read the new value.
        m_inUse = inUse;
        if (wxWindow* focus = wxWindow::FindFocus())
            zemto::app::refreshWithSurroundings(focus);
        // The callbacks run while the list is being walked, so they must not add or drop a
        // watcher.
        for (const auto& watcher : m_watchers)
            watcher.second();
    }

    bool m_inUse = false;
    std::vector<std::pair<wxWindow*, std::function<void()>>> m_watchers;
};

// Made on first use and kept for the life of the process, like the toolkit's
// own filters: it must outlive every window.
KeyboardUse* keyboardUse()
{
    static KeyboardUse* use = [] {
        auto* made = new KeyboardUse;
        wxEvtHandler::AddFilter(made);
        return made;
    }();
    return use;
}

} // namespace

namespace zemto::app {

bool keyboardInUse()
{
    return keyboardUse()->inUse();
}

void watchKeyboardUse()
{
    // Asking for the object is enough to create and register the filter; presses before that are
    // not recorded.
    keyboardUse();
}

void whenKeyboardUseChanges(wxWindow* owner, std::function<void()> changed)
{
    keyboardUse()->watch(owner, std::move(changed));
}

void dropKeyboardUseWatcher(wxWindow* owner)
{
    keyboardUse()->drop(owner);
}

void refreshWithSurroundings(wxWindow* window)
{
    window->Refresh();
    wxWindow* parent = window->GetParent();
    // The parent's area is repainted too, with a margin around the window. A top-level window is
    // left out because its rectangle is not in its parent's client coordinates.
    if (parent && !window->IsTopLevel())
        parent->RefreshRect(window->GetRect().Inflate(kFocusMarkWidth + 2));
}

bool pressesButton(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Shift, Ctrl or Alt held down rules the press out, so such combinations stay free for other
    // handlers.
    return !event.HasAnyModifiers() &&
           (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE || key == WXK_NUMPAD_SPACE);
}

void drawFocusMark(wxDC& dc, const wxRect& ring, const wxColour& fill, const wxColour& surroundings)
{
    if (ring.IsEmpty())
        return;
    // With no outline, each bar covers just its own rectangle.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(focusMarkColour(fill, surroundings)));
    for (const wxRect& bar : ringBars(ring, kFocusMarkWidth))
        dc.DrawRectangle(bar);
}

} // namespace zemto::app

myButton::myButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size,
                   long style, int look, const wxValidator&, const wxString&)
    : wxControl(parent, id, pos, size, zemto::app::paintedButtonStyle(style), wxDefaultValidator,
                wxASCII_STR(wxButtonNameStr)),
      m_label(label),
      m_look(look)
{
    Bind(wxEVT_LEFT_DOWN, &myButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &myButton::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &myButton::OnCaptureLost, this);
    Bind(wxEVT_SET_FOCUS, &myButton::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &myButton::OnFocus, this);
    Bind(wxEVT_CHAR, &myButton::OnChar, this);
    // Starts the record with the first button, so that keys pressed before it is painted count.
    zemto::app::watchKeyboardUse();
}

myButton::~myButton()
{
    // The toolkit must not be left with the mouse captured by a destroyed window.
    if (HasCapture())
        ReleaseMouse();
}

bool myButton::AcceptsFocusFromKeyboard() const
{
    // A button that paints nothing would take the keyboard out of sight.
    return (isLook(m_look, ButtonLook::Grey) || isLook(m_look, ButtonLook::Orange) ||
            isLook(m_look, ButtonLook::ImageText)) &&
           wxControl::AcceptsFocusFromKeyboard();
}

wxSize myButton::DoGetBestSize() const
{
    // Looks other than image and text report the fixed rounded size, whatever the caption's
    // length.
    if (m_look != static_cast<int>(ButtonLook::ImageText))
        return wxSize(zemto::app::kRoundedWidth, zemto::app::kRoundedHeight);
    wxSize best(10, 6);
    if (!m_label.empty())
        best += GetTextExtent(m_label);
    if (m_image.IsOk()) {
        // The gap counts even without a caption. A 40x16 text, a 20x20 image and a gap of 4 give
        // 10+40+20+4 = 74 wide and max(22, 26) = 26 high.
        best.x += m_image.GetWidth() + m_gap;
        best.y = std::max(best.y, m_image.GetHeight() + 6);
    }
    return best;
}

void myButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();

    if (isLook(m_look, ButtonLook::Grey) || isLook(m_look, ButtonLook::Orange)) {
        dc.SetFont(dialogFont());
        {
            // The inner block destroys the graphics context before the caption is drawn, so the
            // shape is finished and the text lies on top of it.
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
            if (gc) {
                gc->SetBrush(wxBrush(zemto::app::lookFill(m_look, GetBackgroundColour())));
                // The shape keeps its fixed size even when the control is larger or smaller.
                gc->DrawRoundedRectangle(0, 0, zemto::app::kRoundedWidth, zemto::app::kRoundedHeight,
                                         zemto::app::kRoundedRadius);
            }
        }
        dc.SetTextForeground(GetForegroundColour());
        dc.DrawText(m_label, zemto::app::roundedCaptionOrigin(m_look, m_label.length(), size.y, m_textOffset));
        paintFocusMark(dc);
        return;
    }

    // Any remaining look paints nothing.
    if (m_look != static_cast<int>(ButtonLook::ImageText))
        return;

    wxSize text;
    if (!m_label.empty()) {
        wxClientDC measure(this);
        text = measure.GetTextExtent(m_label);
    }
    const bool hasImage = m_image.IsOk();
    const wxSize image = hasImage ? m_image.GetSize() : wxSize();
    const zemto::app::ImageTextLayout layout =
        zemto::app::imageTextLayout(size, hasImage, image, !m_label.empty(), text, m_gap);
    if (layout.drawImage) {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc)
            gc->DrawBitmap(m_image, layout.image.x, layout.image.y, image.x, image.y);
    }
    if (layout.drawText) {
        dc.SetTextForeground(GetForegroundColour());
        dc.DrawText(m_label, layout.text);
    }
    paintFocusMark(dc);
}

void myButton::paintFocusMark(wxDC& dc)
{
    // Focus alone is not enough: a button focused by a mouse click shows no mark until a key is
    // pressed.
    if (!HasFocus() || !zemto::app::keyboardInUse())
        return;
    // The rounded shapes lie on the button's own background; the image look
    // has no shape of its own and lies on its parent's.
    const wxColour around = isLook(m_look, ButtonLook::ImageText) && GetParent() ? GetParent()->GetBackgroundColour()
                                                                                  : GetBackgroundColour();
    zemto::app::drawFocusMark(dc, zemto::app::focusMarkRect(m_look, GetClientSize()),
                              zemto::app::lookFill(m_look, GetBackgroundColour()), around);
}

void myButton::click()
{
    // The event carries the button's id and object and can travel up to the parents, so a handler
    // may sit in any of them.
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

void myButton::OnLeftDown(wxMouseEvent& event)
{
    m_pressed = true;
    // Capture brings the release here even when the pointer has left the button.
    if (!HasCapture())
        CaptureMouse();
    event.Skip();
}

void myButton::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    // Both halves of the click must belong to this button: pressing here and letting go outside
    // cancels it.
    const bool clicked = m_pressed && GetClientRect().Contains(event.GetPosition());
    m_pressed = false;
    event.Skip();
    // Comes last because a handler may destroy the button; no member is touched afterwards.
    if (clicked)
        click();
}

void myButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The press is forgotten, so a later release does not count as a click.
    m_pressed = false;
}

void myButton::OnFocus(wxFocusEvent& event)
{
    // Bound to both gaining and losing focus, so the mark is drawn and removed.
    Refresh();
    event.Skip();
}

void myButton::OnChar(wxKeyEvent& event)
{
    // Keys that do not press the button are passed on, as is each key while it is disabled.
    if (zemto::app::pressesButton(event) && IsEnabled())
        click();
    else
        event.Skip();
}

myTextCtrl::myTextCtrl(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize&,
                       long, const wxValidator&, const wxString&)
    : wxButton(parent, id, label, pos)
{
}

myTextCtrl::~myTextCtrl() = default;

void myTextCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetPen(wxPen(wxColour(255, 153, 0), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The circle is centred on the window's corner with a radius of 10, so only its lower right
    // quarter falls inside.
    dc.DrawEllipse(-10, -10, 20, 20);
}
