#include "myClickLabel.h"

#include "myButton.h"

#include <wx/dcbuffer.h>
#include <wx/stattext.h>

#include <algorithm>

myClickLabel::myClickLabel(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, const wxString& name)
{
    create(parent, id, pos, size, name);
    SetLabel(label);
    SetInitialSize(size);
}

myClickLabel::myClickLabel(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                           const wxSize& size, const wxString& name)
    : m_bitmap(bitmap)
{
    create(parent, id, pos, size, name);
    SetInitialSize(size);
}

void myClickLabel::create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          const wxString& name)
{
    // Everything is painted here, the background included.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, name);
    // The font of a static text, which this control stands in for.
    SetFont(wxStaticText::GetClassDefaultAttributes().font);
    Bind(wxEVT_PAINT, &myClickLabel::OnPaint, this);
    Bind(wxEVT_CHAR, &myClickLabel::OnChar, this);
}

void myClickLabel::SetLabel(const wxString& label)
{
    wxControl::SetLabel(label);
    Refresh();
}

void myClickLabel::SetBitmap(const wxBitmap& bitmap)
{
    m_bitmap = bitmap;
    InvalidateBestSize();
    Refresh();
}

wxSize myClickLabel::DoGetBestSize() const
{
    if (m_bitmap.IsOk())
        return m_bitmap.GetSize();
    // A GTK label asks one pixel more than its text, which keeps it from
    // wrapping; the same here keeps the bottom row where it was.
    wxSize text = GetTextExtent(GetLabel());
    text.x += 1;
    return text;
}

wxRect myClickLabel::contentRect() const
{
    const wxSize room = GetClientSize();
    if (m_bitmap.IsOk())
        return wxRect(wxPoint((room.x - m_bitmap.GetWidth()) / 2, (room.y - m_bitmap.GetHeight()) / 2),
                      m_bitmap.GetSize());
    const wxSize text = GetTextExtent(GetLabel());
    return wxRect(wxPoint(0, 0), wxSize(std::min(text.x, room.x), std::min(text.y, room.y)));
}

void myClickLabel::showKeyboardMark(const wxRect& around)
{
    if (around == m_markAround)
        return;
    m_markAround = around;
    Refresh();
}

void myClickLabel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Like a static control, it shows the background of what it stands on
    // unless it was given a colour of its own.
    const bool ownColour = UseBgCol() || !GetParent();
    dc.SetBackground(wxBrush(ownColour ? GetBackgroundColour() : GetParent()->GetBackgroundColour()));
    dc.Clear();
    if (m_bitmap.IsOk()) {
        dc.DrawBitmap(m_bitmap, contentRect().GetPosition(), true);
    } else {
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        dc.DrawText(GetLabel(), 0, 0);
    }
    if (!m_markAround.IsEmpty())
        drawKeyboardMark(dc, wxRect(m_markAround.GetPosition() - GetPosition(), m_markAround.GetSize()));
}

void myClickLabel::OnChar(wxKeyEvent& event)
{
    if (!zemto::app::pressesButton(event)) {
        event.Skip();
        return;
    }
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(this);
    click.SetId(GetId());
    click.SetPosition(wxPoint(GetClientSize().x / 2, GetClientSize().y / 2));
    click.SetLeftDown(true);
    GetEventHandler()->ProcessEvent(click);
}

void drawKeyboardMark(wxDC& dc, const wxRect& around)
{
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(0, 0, 0), 1));
    dc.DrawRectangle(wxRect(around).Inflate(2));
    dc.DrawRectangle(wxRect(around).Inflate(3));
}
