#include "TextLook.h"

#include "ButtonGeometry.h"
#include "LoginForm.h"

#include <wx/checkbox.h>
#include <wx/font.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace zemto::app {

namespace {

// Controls that draw no ground of their own on GTK: their text lies on the
// ground of the window below them.
bool showsParentGround(const wxWindow* window)
{
    return dynamic_cast<const wxStaticText*>(window) || dynamic_cast<const wxCheckBox*>(window) ||
           dynamic_cast<const wxRadioButton*>(window) || dynamic_cast<const wxStaticBox*>(window);
}

// Panels draw no ground of their own unless the client gives them one.
bool isContainer(const wxWindow* window)
{
    return dynamic_cast<const wxPanel*>(window) != nullptr;
}

bool isTextBox(const wxWindow* window)
{
    return dynamic_cast<const wxTextCtrl*>(window) != nullptr;
}

void paintTree(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        // Another top-level window (a dialog opened over this one) follows
        // its own grounds.
        if (child->IsTopLevel())
            continue;
        if (isTextBox(child)) {
            // A text box under a painted ground gets the box's ground and
            // text both, unless the client set both itself.
            const bool bothSet = child->UseForegroundColour() && child->UseBackgroundColour();
            if (!bothSet && TextLook::groundOf(window).IsOk())
                TextLook::paintTextBox(child, child->UseBackgroundColour() ? child->GetBackgroundColour()
                                                                           : TextLook::boxGround());
        } else if (!child->UseForegroundColour()) {
            const wxColour ground = TextLook::groundOf(child);
            if (ground.IsOk())
                child->SetForegroundColour(TextLook::textOn(ground));
        }
        paintTree(child);
    }
}

} // namespace

wxColour TextLook::textOn(const wxColour& ground)
{
    return contrastRatio(darkText(), ground) >= contrastRatio(lightText(), ground) ? darkText() : lightText();
}

void TextLook::paint(wxWindow* window, const wxColour& ground)
{
    window->SetBackgroundColour(ground);
    window->SetForegroundColour(textOn(ground));
}

void TextLook::paintTextBox(wxWindow* box, const wxColour& ground)
{
    box->SetBackgroundColour(ground);
    box->SetForegroundColour(ground == boxGround() ? boxText() : textOn(ground));
}

void TextLook::paintTexts(wxWindow* top)
{
    paintTree(top);
}

wxColour TextLook::groundOf(const wxWindow* window)
{
    if (window->UseBackgroundColour())
        return window->GetBackgroundColour();
    // A top-level window the client did not paint, and a control that draws
    // its own ground (a text box, a button, a list), show the theme's.
    if (window->IsTopLevel() || !(showsParentGround(window) || isContainer(window)))
        return wxNullColour;
    return window->GetParent() ? groundOf(window->GetParent()) : wxNullColour;
}

int TextLook::fitText(wxWindow* control, const wxString& text, const wxSize& box)
{
    wxFont font = control->GetFont();
    const int start = font.GetPointSize();
    const int size = fittingPointSize(start, box.x + 1, box.y + 1, [&](int points) {
        font.SetPointSize(points);
        wxCoord width = 0;
        wxCoord height = 0;
        control->GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
        return std::make_pair(static_cast<int>(width), static_cast<int>(height));
    });
    if (size != start) {
        font.SetPointSize(size);
        control->SetFont(font);
    }
    return size;
}

} // namespace zemto::app
