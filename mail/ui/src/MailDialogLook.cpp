#include "MailDialogLook.h"

#include "myButton.h"

#include <wx/arrstr.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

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

wxString fitLines(const wxString& text, int width, int maxLines, const std::function<int(const wxString&)>& measure)
{
    wxArrayString lines;
    for (const wxString& line : wxSplit(text, '\n', '\0'))
        wrapLine(line, width, measure, lines);
    if (lines.empty())
        lines.Add(wxEmptyString);
    const size_t keep = static_cast<size_t>(std::max(maxLines, 1));
    if (lines.size() > keep) {
        lines.resize(keep);
        wxString& last = lines.back();
        const wxString ellipsis = wxString::FromUTF8("…");
        while (!last.empty() && measure(last + ellipsis) > width)
            last.RemoveLast();
        last += ellipsis;
    }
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

void setWrappedLabel(wxStaticText* label, const wxString& text, wxSizer* column, wxWindow* area)
{
    // Twenty pixels clear of each side of the area: the column's and the
    // row's borders and some air.
    const int width = area->GetClientSize().x - 40;
    label->SetLabel("X");
    const int lineHeight = label->GetBestSize().y;
    const int others = column->CalcMin().y - lineHeight;
    const int lines = lineHeight > 0 ? (area->GetClientSize().y - others) / lineHeight : 1;
    label->SetLabel(fitLines(text, width, lines, [label](const wxString& piece) {
        return label->GetTextExtent(piece).x;
    }));
    area->Layout();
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
