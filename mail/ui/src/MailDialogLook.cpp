#include "MailDialogLook.h"

#include "ButtonGeometry.h"
#include "TextLook.h"
#include "myButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <wx/arrstr.h>
#include <wx/sizer.h>

#include <algorithm>

namespace zemto::mail {

wxFont titleFont()
{
    wxFont font = *wxNORMAL_FONT;
    font.SetFaceName(utf8("微软雅黑"));
    font.SetPointSize(8);
    return font;
}

namespace {

// Breaks one line without line breaks into pieces no wider than `width`.
void wrapLine(const wxString& line, int width, const std::function<int(const wxString&)>& measure,
              wxArrayString& out)
{
    if (line.empty()) {
        // An empty line between two others stays.
        out.Add(line);
        return;
    }
    wxString rest = line;
    while (!rest.empty()) {
        if (measure(rest) <= width) {
            out.Add(rest);
            return;
        }
        // The longest head that fits, at least one character.
        size_t fits = 1;
        while (fits < rest.length() && measure(rest.Left(fits + 1)) <= width)
            ++fits;
        // Prefer to break after the last blank in that head; Latin words stay
        // whole where a blank allows it.
        size_t cut = fits;
        const size_t blank = rest.Left(fits + 1).find_last_of(' ');
        if (blank != wxString::npos && blank > 0)
            cut = blank + 1;
        wxString head = rest.Left(cut);
        head.Trim(true);
        out.Add(head);
        rest = rest.Mid(cut);
        rest.Trim(false);
    }
}

} // namespace

wxString wrapLines(const wxString& text, int width, const std::function<int(const wxString&)>& measure)
{
    wxArrayString lines;
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        wrapLine(line, width, measure, lines);
    return wxJoin(lines, '\n', '\0');
}

myButton* paintedButton(wxWindow* parent, int id, const char* caption, int look, const wxColour& text,
                        const wxSize& size, const wxPoint& pos)
{
    auto* button = new myButton(parent, id, wxEmptyString, pos, size, wxBORDER_NONE, look);
    button->m_label = utf8(caption);
    button->SetForegroundColour(text);
    button->SetBackgroundColour(wxColour(242, 242, 242));
    return button;
}

myButton* lookButton(wxWindow* parent, int id, const char* caption, int look, const wxSize& size)
{
    return paintedButton(parent, id, caption, look, look == 1 ? kOrangeCaption : kCancelCaption, size);
}

wxSizer* titleRow(wxWindow* title, int titleBorder, wxWindow* closeButton, int closeBorder, int align)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(title, 0, align | wxALL, titleBorder);
    row->AddStretchSpacer(1);
    row->Add(closeButton, 0, align | wxALL, closeBorder);
    return row;
}

wxSizer* confirmRow(wxWindow* confirm, wxWindow* cancel, int flags)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(confirm, 0, flags | wxALL, 5);
    row->AddSpacer(8);
    row->Add(cancel, 0, flags | wxALL, 5);
    row->AddSpacer(5);
    return row;
}

namespace {

// What a text box draws above and below its text.
constexpr int kTextBoxPadding = 10;
// The smallest point size a text box is lowered to.
constexpr int kSmallestPoints = 7;
// What a native button draws around its caption, at least.
const wxSize kButtonFrame(4, 2);

// The extent of `text`, line by line, in `control`'s font.
wxSize extentOf(const wxWindow* control, const wxString& text)
{
    wxSize extent;
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        const wxSize each = control->GetTextExtent(line.empty() ? wxString("W") : line);
        extent.x = std::max(extent.x, line.empty() ? 0 : each.x);
        extent.y += each.y;
    }
    return extent;
}

// The text `control` shows and whether its width counts: a text box is as
// wide as the design made it and scrolls its text, only its height must
// hold the text; empty where the control shows no text of its own.
wxString shownText(wxWindow* control, bool& widthCounts)
{
    widthCounts = true;
    if (dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxCheckBox*>(control) ||
        dynamic_cast<wxRadioButton*>(control) || dynamic_cast<wxButton*>(control))
        return control->GetLabel();
    if (auto* choice = dynamic_cast<wxChoice*>(control))
        return choice->GetStringSelection().empty() && choice->GetCount() ? choice->GetString(0)
                                                                         : choice->GetStringSelection();
    widthCounts = false;
    if (auto* box = dynamic_cast<wxTextCtrl*>(control); box && !box->IsMultiLine())
        return box->GetValue().empty() ? wxString("0") : box->GetValue();
    return wxString();
}

void fitTree(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        bool widthCounts = true;
        const wxString text = shownText(child, widthCounts);
        // The box the design gives the control (its minimal size, which the
        // sizers keep), else the size it has.
        wxSize box = child->GetMinSize();
        if (box.x <= 0 || box.y <= 0)
            box = child->GetSize();
        if (!text.empty() && box.x > 0 && box.y > 0) {
            // What the control draws around its text (a check mark, a
            // choice's arrow, a box's frame) stays; the rest of its box is
            // the text's room. A text box keeps a few pixels of frame even
            // where the toolkit's best size leaves none.
            const wxSize best = child->GetBestSize();
            const wxSize extent = extentOf(child, text);
            if (dynamic_cast<wxButton*>(child)) {
                // A native button's caption needs a few pixels of frame on
                // each side; where the box leaves fewer, it grows.
                const wxSize needed = extent + kButtonFrame + kButtonFrame;
                if (box.x < needed.x || box.y < needed.y)
                    child->SetMinSize(wxSize(std::max(box.x, needed.x), std::max(box.y, needed.y)));
                continue;
            }
            if (dynamic_cast<wxTextCtrl*>(child)) {
                // A text box draws its text between a frame and padding of
                // about ten pixels (as at the default font), or not at all:
                // a smaller font does not help a box lower than that, it
                // grows instead, and its window with it where it has room.
                const int needed = extent.y + kTextBoxPadding;
                if (box.y < needed)
                    child->SetMinSize(wxSize(child->GetMinSize().x, needed));
                fitTree(child);
                continue;
            }
            const wxSize around(std::max(0, best.x - extent.x), std::max(0, best.y - extent.y));
            const bool cut = (widthCounts && extent.x + around.x > box.x) || extent.y + around.y > box.y;
            const wxSize room(widthCounts ? box.x - around.x : extent.x + 1000, box.y - around.y);
            if (cut && room.x > 0 && room.y > 0)
                zemto::app::TextLook::fitText(child, text, room);
        }
        fitTree(child);
    }
}

} // namespace

void fitColumn(wxWindow* content, wxSizer* column)
{
    // The text boxes' and labels' fonts go down a point at a time; their
    // height follows from their text, as the toolkit measures a restyled
    // control only later.
    for (int round = 0; round < 12 && column->CalcMin().y > content->GetClientSize().y; ++round) {
        bool lowered = false;
        for (wxWindow* child : content->GetChildren()) {
            auto* box = dynamic_cast<wxTextCtrl*>(child);
            auto* label = dynamic_cast<wxStaticText*>(child);
            if ((!box && !label) || (box && box->IsMultiLine()))
                continue;
            wxFont font = child->GetFont();
            if (font.GetPointSize() <= kSmallestPoints)
                continue;
            font.SetPointSize(font.GetPointSize() - 1);
            child->SetFont(font);
            const int height = child->GetTextExtent("W").y + (box ? kTextBoxPadding : 0);
            child->SetMinSize(wxSize(box ? box->GetMinSize().x : -1, height));
            lowered = true;
        }
        if (!lowered)
            break;
    }
    content->Layout();
}

wxColour readableOnView(const wxColour& wanted, const wxWindow* view)
{
    if (!view)
        return wanted;
    const wxColour ground = view->GetBackgroundColour();
    if (!ground.IsOk() || zemto::app::contrastRatio(wanted, ground) >= 3.0)
        return wanted;
    return zemto::app::TextLook::textOn(ground);
}

void settleTexts(wxWindow* top)
{
    zemto::app::TextLook::paintTexts(top);
    fitTree(top);
}

wxPoint keepInside(const wxRect& window, const wxRect& area)
{
    wxPoint place = window.GetPosition();
    place.x = std::min(place.x, area.GetRight() + 1 - window.width);
    place.y = std::min(place.y, area.GetBottom() + 1 - window.height);
    place.x = std::max(place.x, area.x);
    place.y = std::max(place.y, area.y);
    return place;
}

} // namespace zemto::mail
