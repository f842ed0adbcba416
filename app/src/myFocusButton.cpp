#include "myFocusButton.h"

#include "ButtonGeometry.h"
#include "myButton.h"

#ifdef __WXGTK3__
// The button's own style sheet is a GTK style provider.
#include <gtk/gtk.h>
#endif

myFocusButton::myFocusButton()
{
    bindRingUpdates();
}

myFocusButton::myFocusButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxButton(parent, id, label, pos, size, style)
{
    bindRingUpdates();
}

myFocusButton::~myFocusButton()
{
#ifdef __WXGTK3__
    // The style context keeps its own reference while the widget lives.
    if (m_ringSheet)
        g_object_unref(m_ringSheet);
#endif
}

void myFocusButton::bindRingUpdates()
{
    zemto::app::watchKeyboardUse();
    Bind(wxEVT_SET_FOCUS, &myFocusButton::OnSetFocus, this);
    Bind(wxEVT_KEY_DOWN, &myFocusButton::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &myFocusButton::OnLeftDown, this);
}

void myFocusButton::setFocusRing(const wxColour& colour, int offset)
{
    // GTK draws the outline only for the focused button.
    m_ringStyle = wxString::Format(
        "button:focus { outline: %dpx solid rgb(%d,%d,%d); outline-offset: %dpx; -gtk-outline-radius: 0; }",
        zemto::app::kFocusMarkWidth, colour.Red(), colour.Green(), colour.Blue(), offset);
    m_ringShown = !zemto::app::keyboardInUse();
    showRing(zemto::app::keyboardInUse());
}

void myFocusButton::showRing(bool show)
{
    if (show == m_ringShown || m_ringStyle.empty())
        return;
    m_ringShown = show;
#ifdef __WXGTK3__
    // A style sheet of the button's own, beside the one the toolkit keeps for
    // its colours and font. Without the keyboard in use it hides GTK's own
    // dashed ring too, which GTK keeps showing after a click once a key was
    // pressed anywhere in the window. The same sheet serves every change: the
    // toolkit takes it off the button, loads the new text and puts it back.
    // Given no sheet, the toolkit would add a new one at every change and
    // keep the earlier ones, which GTK then consults at every style lookup.
    if (!m_ringSheet)
        m_ringSheet = gtk_css_provider_new();
    GTKApplyCssStyle(m_ringSheet,
                     show ? static_cast<const char*>(m_ringStyle.utf8_str()) : "button:focus { outline-style: none; }");
#endif
}

void myFocusButton::OnSetFocus(wxFocusEvent& event)
{
    showRing(zemto::app::keyboardInUse());
    event.Skip();
}

void myFocusButton::OnKeyDown(wxKeyEvent& event)
{
    showRing(true);
    event.Skip();
}

void myFocusButton::OnLeftDown(wxMouseEvent& event)
{
    showRing(false);
    event.Skip();
}
