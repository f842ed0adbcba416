#include "BorderlessFrame.h"

#include "MainWindowApp.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>

namespace {

wxWindow* frameWindow(wxWindow* parent, const wxSize& size, const wxColour& background)
{
    auto* window = new wxWindow(parent, wxID_ANY, wxDefaultPosition, size, 0);
    window->SetBackgroundColour(background);
    return window;
}

void nestOne(wxWindow* parent, wxWindow* child)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(child, 0, wxALL, 1);
    parent->SetSizer(sizer);
}

} // namespace

BorderlessFrame::BorderlessFrame(wxDialog* dialog, const wxSize& windowSize, const zemto::app::DragLimits& limits,
                                 const bool& wideBounds)
    : m_dialog(dialog), m_limits(limits), m_wideBounds(wideBounds)
{
    // The border style takes effect only at creation on GTK; openers pass it.
    dialog->SetWindowStyle(wxBORDER_NONE);
    dialog->SetBackgroundColour(wxColour(225, 225, 225));
    dialog->SetSize(480, 250);
    m_anchor = dialog->GetScreenPosition();
    dialog->Move(m_anchor + wxPoint(210, 200));

    m_outer = frameWindow(dialog, windowSize, wxColour(212, 212, 212));
    m_middle = frameWindow(m_outer, windowSize, wxColour(202, 202, 202));
    m_content = frameWindow(m_middle, windowSize, wxColour(250, 251, 252));
    m_content->Bind(wxEVT_LEFT_DOWN, &BorderlessFrame::OnMouseLeftDown, this);
    m_content->Bind(wxEVT_LEFT_UP, &BorderlessFrame::OnMouseLeftUp, this);
    m_content->Bind(wxEVT_MOTION, &BorderlessFrame::OnMouseMove, this);
    m_content->Bind(wxEVT_MOUSE_CAPTURE_LOST, &BorderlessFrame::OnCaptureLost, this);
    dialog->Bind(wxEVT_SHOW, &BorderlessFrame::OnShow, this);

    m_closeButton = new wxButton(m_content, kBorderlessCloseId, wxEmptyString, wxDefaultPosition, wxSize(20, 20),
                                 wxBORDER_NONE);
    m_closeButton->SetBackgroundColour(wxColour(250, 251, 252));
    setCloseImage("image/mainInterFace/1.png");
    m_closeButton->Bind(wxEVT_ENTER_WINDOW, &BorderlessFrame::OnMouseEnterButtons, this);
    m_closeButton->Bind(wxEVT_LEAVE_WINDOW, &BorderlessFrame::OnMouseLeaveButtons, this);
}

BorderlessFrame::~BorderlessFrame()
{
    // The windows outlive this object (the dialog destroys its children after
    // its members): nothing may reach it from them afterwards.
    if (m_content->HasCapture())
        m_content->ReleaseMouse();
    m_content->Unbind(wxEVT_LEFT_DOWN, &BorderlessFrame::OnMouseLeftDown, this);
    m_content->Unbind(wxEVT_LEFT_UP, &BorderlessFrame::OnMouseLeftUp, this);
    m_content->Unbind(wxEVT_MOTION, &BorderlessFrame::OnMouseMove, this);
    m_content->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &BorderlessFrame::OnCaptureLost, this);
    m_dialog->Unbind(wxEVT_SHOW, &BorderlessFrame::OnShow, this);
    m_closeButton->Unbind(wxEVT_ENTER_WINDOW, &BorderlessFrame::OnMouseEnterButtons, this);
    m_closeButton->Unbind(wxEVT_LEAVE_WINDOW, &BorderlessFrame::OnMouseLeaveButtons, this);
}

void BorderlessFrame::nest(wxSizer* contentSizer)
{
    m_content->SetSizer(contentSizer);
    nestOne(m_middle, m_content);
    nestOne(m_outer, m_middle);
    nestOne(m_dialog, m_outer);
    m_dialog->Layout();
}

void BorderlessFrame::endDialog(wxDialog* dialog, int code)
{
    if (dialog->IsModal())
        dialog->EndModal(code);
    else
        dialog->Destroy();
}

void BorderlessFrame::OnShow(wxShowEvent& event)
{
    // The bounds are anchored where the dialog actually opens, so that it can
    // be dragged from there whatever position its opener chose.
    if (event.IsShown())
        m_anchor = m_dialog->GetScreenPosition();
    event.Skip();
}

wxPoint BorderlessFrame::pointerOnScreen(const wxMouseEvent& event) const
{
    return m_content->ClientToScreen(event.GetPosition());
}

void BorderlessFrame::OnMouseLeftDown(wxMouseEvent& event)
{
    if (!m_content->HasCapture())
        m_content->CaptureMouse();
    m_dragOffset = pointerOnScreen(event) - m_dialog->GetPosition();
}

void BorderlessFrame::OnMouseMove(wxMouseEvent& event)
{
    if (!event.Dragging() || !event.LeftIsDown())
        return;
    const wxPoint candidate = pointerOnScreen(event) - m_dragOffset;
    if (zemto::app::dragAllowed(m_anchor, candidate, m_wideBounds ? m_limits.wide : m_limits.normal))
        m_dialog->Move(candidate);
}

void BorderlessFrame::OnMouseLeftUp(wxMouseEvent&)
{
    if (m_content->HasCapture())
        m_content->ReleaseMouse();
}

void BorderlessFrame::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the pointer: the drag simply ends. Handling the
    // event keeps the toolkit from reporting a lost capture as an error.
}

void BorderlessFrame::setCloseImage(const char* file)
{
    wxLogNull quiet;
    const wxImage image(g_currentappPath + file, wxBITMAP_TYPE_ANY);
    m_closeButton->SetBitmap(image.IsOk() ? wxBitmap(image) : wxBitmap(), wxLEFT);
}

void BorderlessFrame::OnMouseEnterButtons(wxMouseEvent& event)
{
    if (event.GetId() == kBorderlessCloseId)
        setCloseImage("image/mainInterFace/2.png");
    event.Skip();
}

void BorderlessFrame::OnMouseLeaveButtons(wxMouseEvent& event)
{
    if (event.GetId() == kBorderlessCloseId)
        setCloseImage("image/mainInterFace/1.png");
    event.Skip();
}
