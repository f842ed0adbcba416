#include "MailDialogLook.h"

#include "myButton.h"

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
