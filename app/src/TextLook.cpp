#include "TextLook.h"

#include "ButtonGeometry.h"
#include "LoginForm.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/font.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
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

wxSize TextLook::textRoom(const wxWindow* control)
{
    wxRect box = control->GetRect();
    // A control that a layout squeezed to nothing has the room of its
    // smallest size.
    if (box.IsEmpty())
        box.SetSize(control->GetEffectiveMinSize());
    if (const wxWindow* parent = control->GetParent(); parent && !control->IsTopLevel()) {
        const wxRect inside = box.Intersect(wxRect(parent->GetClientSize()));
        // A control pushed wholly out of its parent by texts too large gets
        // the parent's room; a layout then brings it back in.
        box = inside.IsEmpty() ? wxRect(parent->GetClientSize()).Intersect(wxRect(box.GetSize())) : inside;
        // Nor may it pass its window's edge, where a parent larger than the
        // window is cut.
        const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(control));
        if (top && top != parent) {
            // Where the parent's client area starts in the window's: the
            // panels between have no frame of their own.
            wxPoint shift;
            for (const wxWindow* each = parent; each && each != top; each = each->GetParent())
                shift += each->GetPosition() + each->GetClientAreaOrigin();
            const wxRect inTop =
                wxRect(box.GetPosition() + shift, box.GetSize()).Intersect(wxRect(top->GetClientSize()));
            if (!inTop.IsEmpty())
                box.SetSize(inTop.GetSize());
        }
    }
    wxSize room = box.GetSize();
    if (dynamic_cast<const wxCheckBox*>(control) || dynamic_cast<const wxRadioButton*>(control))
        room.x -= 16; // GTK's mark is 14 pixels, and a gap
    else if (isTextBox(control))
        room -= wxSize(4, 4); // GTK's frame
    else if (dynamic_cast<const wxButton*>(control))
        room -= wxSize(4, 2); // a button's frame, or the edge of its painted ground
    room.y += kLineSpacing;
    return room;
}

wxString TextLook::shownText(const wxWindow* control)
{
    if (auto* box = dynamic_cast<const wxTextCtrl*>(control))
        return box->GetValue().empty() ? box->GetHint() : box->GetValue();
    wxString text = control->GetLabel();
    text.Replace("&", "");
    return text;
}

namespace {

void layoutAll(wxWindow* window)
{
    window->Layout();
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            layoutAll(child);
}

bool fitBelow(wxWindow* window)
{
    bool lowered = false;
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        if (dynamic_cast<wxControl*>(child)) {
            const wxString text = TextLook::shownText(child);
            const wxSize room = TextLook::textRoom(child);
            if (!text.empty() && room.x > 0 && room.y > 0) {
                const int before = child->GetFont().GetPointSize();
                lowered = TextLook::fitText(child, text, room) != before || lowered;
            }
        }
        lowered = fitBelow(child) || lowered;
    }
    return lowered;
}

} // namespace

bool TextLook::fitTexts(wxWindow* top)
{
    // A smaller text makes a control's best size smaller, and a layout then
    // moves the controls after it: a further pass fits what moved, such as a
    // control that lay wholly outside its parent before.
    bool lowered = false;
    for (int pass = 0; pass < 4; ++pass) {
        if (!fitBelow(top))
            break;
        lowered = true;
        layoutAll(top);
    }
    return lowered;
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
