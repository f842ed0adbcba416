/*
 * Paints a self-drawn button: an outlined circle, an optional image, a caption and, while the
 * keyboard is in use, a focus mark. OnPaint draws them from the control's current fields, so a
 * change of state shows only after a repaint, which the focus handler requests.
 */
#include "AnyButtonMain.h"

#include "ButtonGeometry.h"
#include "myButton.h"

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
    // Gaining and losing the focus share one handler, since either change can show or hide the
    // mark.
    Bind(wxEVT_SET_FOCUS, &AnyButton::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &AnyButton::OnFocus, this);
    zemto::app::watchKeyboardUse();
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
        // The inner block destroys the context before dc draws again, so no buffered output can
        // land over the image and caption. If Create returns null, only the circle is missing.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc) {
            gc->SetPen(wxPen(wxColour(0, 120, 50), 1));
            wxGraphicsPath circle = gc->CreatePath();
            // Centre (30, 30) with radius 30 spans 0 to 60, so the circle touches the control's
            // top and left edges.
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
    if (HasFocus() && zemto::app::keyboardInUse()) {
        // Like the image look of myButton: no shape of its own, so the mark
        // runs along the control's edges on its background.
        zemto::app::drawFocusMark(dc,
                                  zemto::app::focusMarkRect(static_cast<int>(ButtonLook::ImageText), GetClientSize()),
                                  GetBackgroundColour(),
                                  GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour());
    }
}

void AnyButton::OnFocus(wxFocusEvent& event)
{
    // Refresh only queues the paint; Skip lets the toolkit's own focus handling run too.
    Refresh();
    event.Skip();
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

// Plots the circle point by point with the current pen of dc, at the pixels plottedCircle returns.
void AnyButton::OnPaintpoint(wxPaintDC& dc, wxPoint centre, double radius)
{
    for (const wxPoint& point : zemto::app::plottedCircle(centre, radius))
        dc.DrawPoint(point);
}
