#include "myButton.h"

#include "ButtonGeometry.h"

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/graphics.h>

#include <algorithm>
#include <memory>

wxBEGIN_EVENT_TABLE(myButton, wxControl)
    EVT_PAINT(myButton::OnPaint)
wxEND_EVENT_TABLE()

namespace {

const wxColour kGreyFill(228, 232, 236);
const wxColour kOrangeFill(255, 102, 0);

wxFont dialogFont()
{
    return wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                  wxString::FromUTF8("微软雅黑"));
}

} // namespace

myButton::myButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size,
                   long style, int look, const wxValidator&, const wxString&)
    : wxControl(parent, id, pos, size, zemto::app::paintedButtonStyle(style), wxDefaultValidator,
                wxASCII_STR(wxButtonNameStr)),
      m_label(label),
      m_look(look)
{
    Bind(wxEVT_LEFT_DOWN, &myButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &myButton::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &myButton::OnCaptureLost, this);
}

myButton::~myButton()
{
    if (HasCapture())
        ReleaseMouse();
}

wxSize myButton::DoGetBestSize() const
{
    if (m_look != static_cast<int>(ButtonLook::ImageText))
        return wxSize(zemto::app::kRoundedWidth, zemto::app::kRoundedHeight);
    wxSize best(10, 6);
    if (!m_label.empty())
        best += GetTextExtent(m_label);
    if (m_image.IsOk()) {
        best.x += m_image.GetWidth() + m_gap;
        best.y = std::max(best.y, m_image.GetHeight() + 6);
    }
    return best;
}

void myButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();

    if (m_look == static_cast<int>(ButtonLook::Grey) || m_look == static_cast<int>(ButtonLook::Orange)) {
        dc.SetFont(dialogFont());
        {
            std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
            if (gc) {
                gc->SetBrush(wxBrush(m_look == static_cast<int>(ButtonLook::Grey) ? kGreyFill : kOrangeFill));
                gc->DrawRoundedRectangle(0, 0, zemto::app::kRoundedWidth, zemto::app::kRoundedHeight,
                                         zemto::app::kRoundedRadius);
            }
        }
        dc.SetTextForeground(GetForegroundColour());
        dc.DrawText(m_label, zemto::app::roundedCaptionOrigin(m_look, m_label.length(), size.y, m_textOffset));
        return;
    }

    if (m_look != static_cast<int>(ButtonLook::ImageText))
        return;

    wxSize text;
    if (!m_label.empty()) {
        wxClientDC measure(this);
        text = measure.GetTextExtent(m_label);
    }
    const bool hasImage = m_image.IsOk();
    const wxSize image = hasImage ? m_image.GetSize() : wxSize();
    const zemto::app::ImageTextLayout layout =
        zemto::app::imageTextLayout(size, hasImage, image, !m_label.empty(), text, m_gap);
    if (layout.drawImage) {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc)
            gc->DrawBitmap(m_image, layout.image.x, layout.image.y, image.x, image.y);
    }
    if (layout.drawText) {
        dc.SetTextForeground(GetForegroundColour());
        dc.DrawText(m_label, layout.text);
    }
}

void myButton::OnLeftDown(wxMouseEvent& event)
{
    m_pressed = true;
    if (!HasCapture())
        CaptureMouse();
    event.Skip();
}

void myButton::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    const bool clicked = m_pressed && GetClientRect().Contains(event.GetPosition());
    m_pressed = false;
    event.Skip();
    if (clicked) {
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        ProcessWindowEvent(click);
    }
}

void myButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_pressed = false;
}

myTextCtrl::myTextCtrl(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize&,
                       long, const wxValidator&, const wxString&)
    : wxButton(parent, id, label, pos)
{
}

myTextCtrl::~myTextCtrl() = default;

void myTextCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetPen(wxPen(wxColour(255, 153, 0), 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawEllipse(-10, -10, 20, 20);
}
