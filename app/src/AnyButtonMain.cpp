#include "AnyButtonMain.h"

#include "ButtonGeometry.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <memory>

wxBEGIN_EVENT_TABLE(AnyButton, wxControl)
    EVT_PAINT(AnyButton::OnPaint)
wxEND_EVENT_TABLE()

AnyButton::AnyButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size,
                     long style, const wxValidator& validator, const wxString& name)
    : wxControl(parent, id, pos, size, zemto::app::paintedButtonStyle(style), validator, name)
{
    SetLabel(label);
}

AnyButton::~AnyButton() = default;

void AnyButton::OnPaint(wxPaintEvent&)
{
    if (m_pressed)
        return;
    wxPaintDC dc(this);
    const int height = GetClientSize().y;
    wxFont font = wxNORMAL_FONT->GetBaseFont();
    font.SetPointSize(25);
    dc.SetFont(font);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc) {
            gc->SetPen(wxPen(wxColour(0, 120, 50), 1));
            wxGraphicsPath circle = gc->CreatePath();
            circle.AddCircle(30, 30, 30);
            gc->StrokePath(circle);
        }
    }
    int imageWidth = 0;
    if (m_image.IsOk()) {
        dc.DrawBitmap(m_image, 5, 7, true);
        imageWidth = m_image.GetWidth();
    }
    if (!m_label.empty()) {
        const wxSize text = dc.GetTextExtent(m_label);
        dc.SetTextForeground(GetForegroundColour());
        dc.DrawText(m_label, zemto::app::roundButtonCaptionOrigin(m_image.IsOk(), imageWidth, height, text.y,
                                                                  m_textOffset, m_gap, m_textMargin));
    }
}

void AnyButton::OnLeftDown(wxMouseEvent& event)
{
    m_pressed = true;
    event.Skip();
}

void AnyButton::OnLeftUp(wxMouseEvent& event)
{
    m_pressed = false;
    event.Skip();
}

void AnyButton::OnPaintpoint(wxPaintDC& dc, wxPoint centre, double radius)
{
    for (const wxPoint& point : zemto::app::plottedCircle(centre, radius))
        dc.DrawPoint(point);
}
