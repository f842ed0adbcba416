#include "MyCustomListRenderer.h"

#include "MailDialogLook.h"
#include "ResourceBitmap.h"

#include <wx/control.h>
#include <wx/dataview.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

MyCustomListRenderer::MyCustomListRenderer()
    : wxDataViewCustomRenderer("arrstring", wxDATAVIEW_CELL_EDITABLE, 0)
{
    m_attachmentIcon = zemto::app::resourceBitmap("image/subInterFace/mailHestoryImage/带附件.png");
    m_sentIcon = zemto::app::resourceBitmap("image/subInterFace/mailHestoryImage/已发送.png");
}

bool MyCustomListRenderer::SetValue(const wxVariant& value)
{
    const wxArrayString texts = value.GetType() == "arrstring" ? value.GetArrayString() : wxArrayString();
    m_badge.clear();
    m_unregistered = false;
    if (texts.size() < 8) {
        m_line1.clear();
        m_line2.clear();
        m_attachment = m_sent = m_white = m_bold = false;
        m_width1 = m_width2 = 0;
        return false;
    }
    m_line1 = texts[0];
    m_line2 = texts[1];
    m_attachment = texts[2] == "1";
    m_sent = texts[3] == "1";
    m_width1 = zemto::mail::leadingNumber(texts[4].utf8_string());
    m_width2 = zemto::mail::leadingNumber(texts[5].utf8_string());
    m_white = texts[6] == "1";
    m_bold = texts[7] == "1";
    if (texts.size() >= 11) {
        m_badge = texts[8];
        Str2Colour(texts[9]);
        m_unregistered = zemto::mail::leadingNumber(texts[10].utf8_string()) > 0;
    }
    return true;
}

bool MyCustomListRenderer::GetValue(wxVariant&) const
{
    std::cout << "\nOn GetValue:" << std::flush;
    return true;
}

wxSize MyCustomListRenderer::GetSize() const
{
    return wxSize(static_cast<int>(std::max(m_width1, m_width2)), 20);
}

bool MyCustomListRenderer::ActivateCell(const wxRect&, wxDataViewModel*, const wxDataViewItem&, unsigned int,
                                        const wxMouseEvent*)
{
    return false;
}

void MyCustomListRenderer::Str2Colour(const wxString& text)
{
    const zemto::mail::Rgb current{m_badgeColour.Red(), m_badgeColour.Green(), m_badgeColour.Blue()};
    const zemto::mail::Rgb colour = zemto::mail::parseColourHex(text.utf8_string(), current);
    m_badgeColour = wxColour(colour.red, colour.green, colour.blue, 255);
}

void MyCustomListRenderer::MyDrawCircel(const wxRect& box, wxDC* dc)
{
    const int x = (box.GetLeft() + box.GetRight()) / 2;
    const int y = (box.GetTop() + box.GetBottom()) / 2 + 2;
    const int radius = box.GetWidth() / 2;
    // The renderer's own DC: its graphics context when it has one, else one
    // made for it; a DC neither gives is stroked with the DC itself.
    wxGraphicsContext* gc = dc->GetGraphicsContext();
    std::unique_ptr<wxGraphicsContext> made;
    if (!gc) {
        made.reset(wxGraphicsContext::CreateFromUnknownDC(*dc));
        gc = made.get();
    }
    if (gc) {
        gc->SetPen(wxPen(m_badgeColour, 1));
        wxGraphicsPath path = gc->CreatePath();
        path.AddCircle(x, y, radius);
        gc->StrokePath(path);
    } else {
        wxDCPenChanger pen(*dc, wxPen(m_badgeColour, 1));
        wxDCBrushChanger brush(*dc, *wxTRANSPARENT_BRUSH);
        dc->DrawCircle(x, y, radius);
    }
}

int MyCustomListRenderer::badgeRoom(int radius, int textHeight)
{
    // The text's box is centred on the circle's centre (give or take the
    // two pixels the circle sits lower): the chord at half the text's height
    // from the centre, one pixel clear of the stroke on each side.
    const double half = textHeight / 2.0;
    if (radius <= 0 || half >= radius)
        return 0;
    return std::max(0, static_cast<int>(2.0 * std::sqrt(double(radius) * radius - half * half)) - 2);
}

wxString MyCustomListRenderer::fitBadge(const wxString& text, int room,
                                        const std::function<int(const wxString&)>& measure)
{
    size_t length = text.length();
    while (length > 0 && measure(text.Left(length)) > room)
        --length;
    return text.Left(length);
}

void MyCustomListRenderer::drawText(wxDC* dc, const wxString& text, const wxRect& rect)
{
    // Drawn on the DC itself: GTK's own text drawing would ignore the DC's
    // colours, and the red mark and grey second line need them. A text wider
    // than its place is shortened rather than clipped: a clipping region set
    // and removed on GTK's cell DC stops every later drawing in the cell.
    if (rect.width <= 0)
        return;
    const wxString shown = dc->GetTextExtent(text).x > rect.width
                               ? wxControl::Ellipsize(text, *dc, wxELLIPSIZE_END, rect.width)
                               : text;
    dc->DrawText(shown, rect.GetTopLeft());
}

bool MyCustomListRenderer::Render(wxRect rect, wxDC* dc, int)
{
    const int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    // Black on the view's ground where it reads there; the theme's ground
    // may be dark.
    wxDCTextColourChanger colour(
        *dc, m_white ? *wxWHITE : zemto::mail::readableOnView(*wxBLACK, GetOwner() ? GetOwner()->GetOwner() : nullptr));
    wxDCFontChanger font(*dc, wxFont(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                                     m_bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, "微软雅黑"));
    const bool badge = !m_badge.empty();
    if (badge) {
        const wxRect box(wxPoint(x + 2, y + 5), wxPoint(x + 2 * h, y + 2 * h));
        MyDrawCircel(box, dc);
        // Only the head of the text that fits inside the circle at the
        // text's height: a longer one would run over the circle and the name.
        const int textHeight = dc->GetTextExtent(m_badge).y;
        const int room = badgeRoom(box.GetWidth() / 2, textHeight);
        const wxString shown = fitBadge(m_badge, room, [dc](const wxString& head) { return dc->GetTextExtent(head).x; });
        const wxSize size = dc->GetTextExtent(shown);
        if (!shown.empty())
            dc->DrawText(shown, wxPoint(box.x + (box.width - size.x) / 2, box.y + (box.height - size.y) / 2));
    }
    const int left = badge ? x + 2 * h : x;
    wxRect area(left, y + 5, x + w - left, h - 5);
    wxSize size1 = dc->GetTextExtent(m_line1);
    wxSize size2 = dc->GetTextExtent(m_line2);
    const int top1 = area.y + (m_bold ? 5 : 6);
    const int top2 = area.y + size1.y + (m_bold ? 7 : 8);
    const wxRect shrunk = area.Deflate(1);
    if (shrunk.width <= size1.x)
        size1.x = shrunk.width - 2;
    if (shrunk.width <= size2.x)
        size2.x = shrunk.width - 2;
    if (m_attachment && m_attachmentIcon.IsOk())
        dc->DrawBitmap(m_attachmentIcon, left + size2.x + 14, top2, true);
    if (m_sent && m_sentIcon.IsOk())
        dc->DrawBitmap(m_sentIcon, left + size2.x + (m_attachment ? 38 : 14), top2, true);
    drawText(dc, m_line1, wxRect(left + 10, top1, size1.x, size1.y));
    if (m_unregistered) {
        const wxString mark = wxString::FromUTF8("(未注册)");
        const wxSize markSize = dc->GetTextExtent(mark);
        wxDCTextColourChanger red(*dc, wxColour(255, 0, 0));
        drawText(dc, mark, wxRect(left + 9 + size1.x, top1, markSize.x, markSize.y));
    }
    wxDCTextColourChanger grey(*dc, m_white ? *wxWHITE : wxColour(142, 142, 142));
    drawText(dc, m_line2, wxRect(left + 10, top2, size2.x, size2.y));
    return true;
}
