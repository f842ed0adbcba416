#include "BorderlessFrame.h"

#include "MainWindowApp.h"
#include "ResourceBitmap.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

// The dialogs whose ShowModal call has not returned yet. IsModal turns false
// as soon as the loop is told to end, while the call still runs.
class ModalCalls : public wxModalDialogHook {
public:
    static ModalCalls& instance()
    {
        static ModalCalls* calls = [] {
            auto* made = new ModalCalls;
            made->Register();
            return made;
        }();
        return *calls;
    }

    bool inside(wxDialog* dialog) const
    {
        return std::find(m_dialogs.begin(), m_dialogs.end(), dialog) != m_dialogs.end();
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_dialogs.push_back(dialog);
        return wxID_NONE;
    }

    void Exit(wxDialog* dialog) override
    {
        const auto found = std::find(m_dialogs.begin(), m_dialogs.end(), dialog);
        if (found != m_dialogs.end())
            m_dialogs.erase(found);
    }

private:
    std::vector<wxDialog*> m_dialogs;
};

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

// The About and settings dialogs: 480 x 250, moved by (210, 200) from where
// they were created.
BorderlessFrame::Options legacyOptions(const wxSize& windowSize, const zemto::app::DragLimits& limits)
{
    BorderlessFrame::Options options;
    options.windowSize = windowSize;
    options.limits = &limits;
    options.firstMove = wxPoint(210, 200);
    options.forceBorderNone = true;
    options.escapeClicksCancel = false;
    return options;
}

} // namespace

BorderlessFrame::BorderlessFrame(wxDialog* dialog, const wxSize& windowSize, const zemto::app::DragLimits& limits,
                                 const bool& wideBounds)
    : BorderlessFrame(dialog, legacyOptions(windowSize, limits), wideBounds)
{
}

BorderlessFrame::BorderlessFrame(wxDialog* dialog, const Options& options, const bool& wideBounds)
    : m_dialog(dialog), m_bounded(options.limits != nullptr), m_closeId(options.closeId),
      m_anchorShift(options.anchorShift), m_escapeClicksCancel(options.escapeClicksCancel),
      m_dragByOuterLine(options.dragByOuterLine), m_wideBounds(wideBounds)
{
    if (options.limits)
        m_limits = *options.limits;
    ModalCalls::instance(); // registered before the first ShowModal
    if (options.forceBorderNone)
        dialog->SetWindowStyle(wxBORDER_NONE);
    dialog->SetBackgroundColour(wxColour(225, 225, 225));
    if (options.dialogSize != wxDefaultSize)
        dialog->SetSize(options.dialogSize);
    m_anchor = dialog->GetScreenPosition() - m_anchorShift;
    // GTK may leave a dialog where it pleases despite the position given at
    // creation, while it honours a move made afterwards; the toolkit skips a
    // move to the position it believes the dialog has, hence the detour.
    const wxPoint placed = dialog->GetPosition() + options.firstMove;
    if (options.firstMove == wxPoint(0, 0) && placed != wxDefaultPosition)
        dialog->Move(placed + wxPoint(1, 0));
    dialog->Move(placed);

    const wxSize& windowSize = options.windowSize;
    m_outer = frameWindow(dialog, windowSize, wxColour(212, 212, 212));
    m_middle = frameWindow(m_outer, windowSize, wxColour(202, 202, 202));
    m_content = frameWindow(m_middle, windowSize, wxColour(250, 251, 252));
    m_content->Bind(wxEVT_LEFT_DOWN, &BorderlessFrame::OnMouseLeftDown, this);
    m_content->Bind(wxEVT_LEFT_UP, &BorderlessFrame::OnMouseLeftUp, this);
    m_content->Bind(wxEVT_MOTION, &BorderlessFrame::OnMouseMove, this);
    m_content->Bind(wxEVT_MOUSE_CAPTURE_LOST, &BorderlessFrame::OnCaptureLost, this);
    if (m_dragByOuterLine) {
        dialog->Bind(wxEVT_LEFT_DOWN, &BorderlessFrame::OnMouseLeftDown, this);
        dialog->Bind(wxEVT_LEFT_UP, &BorderlessFrame::OnMouseLeftUp, this);
        dialog->Bind(wxEVT_MOTION, &BorderlessFrame::OnMouseMove, this);
    }
    dialog->Bind(wxEVT_SHOW, &BorderlessFrame::OnShow, this);
    dialog->Bind(wxEVT_CHAR_HOOK, &BorderlessFrame::OnCharHook, this);

    m_closeButton = new wxButton(m_content, m_closeId, wxEmptyString, wxDefaultPosition, wxSize(20, 20),
                                 wxBORDER_NONE);
    m_closeButton->SetBackgroundColour(wxColour(250, 251, 252));
    setCloseImage("image/mainInterFace/1.png");
    watchHover(m_closeButton);
}

void BorderlessFrame::watchHover(wxWindow* button)
{
    button->Bind(wxEVT_ENTER_WINDOW, &BorderlessFrame::OnMouseEnterButtons, this);
    button->Bind(wxEVT_LEAVE_WINDOW, &BorderlessFrame::OnMouseLeaveButtons, this);
    m_hovered.push_back(button);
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
    if (m_dragByOuterLine) {
        m_dialog->Unbind(wxEVT_LEFT_DOWN, &BorderlessFrame::OnMouseLeftDown, this);
        m_dialog->Unbind(wxEVT_LEFT_UP, &BorderlessFrame::OnMouseLeftUp, this);
        m_dialog->Unbind(wxEVT_MOTION, &BorderlessFrame::OnMouseMove, this);
    }
    m_dialog->Unbind(wxEVT_SHOW, &BorderlessFrame::OnShow, this);
    m_dialog->Unbind(wxEVT_CHAR_HOOK, &BorderlessFrame::OnCharHook, this);
    for (wxWindow* button : m_hovered) {
        button->Unbind(wxEVT_ENTER_WINDOW, &BorderlessFrame::OnMouseEnterButtons, this);
        button->Unbind(wxEVT_LEAVE_WINDOW, &BorderlessFrame::OnMouseLeaveButtons, this);
    }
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
    else if (!ModalCalls::instance().inside(dialog))
        dialog->Destroy();
}

void BorderlessFrame::OnShow(wxShowEvent& event)
{
    // The bounds are anchored where the dialog actually opens, so that it can
    // be dragged from there whatever position its opener chose.
    if (event.IsShown()) {
        m_anchor = m_dialog->GetScreenPosition() - m_anchorShift;
    }
    event.Skip();
}

void BorderlessFrame::OnCharHook(wxKeyEvent& event)
{
    // The toolkit's own Escape handling clicks only a wxButton with the
    // Cancel id; a button event from any other control with that id ends the
    // dialog through the toolkit's standard Cancel handling all the same.
    const bool escape = m_escapeClicksCancel && event.GetKeyCode() == WXK_ESCAPE;
    wxWindow* cancel = escape ? m_dialog->FindWindow(wxID_CANCEL) : nullptr;
    if (!cancel || wxDynamicCast(cancel, wxButton) || !cancel->IsEnabled()) {
        event.Skip();
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
}

wxPoint BorderlessFrame::pointerOnScreen(const wxMouseEvent& event) const
{
    // Positions are relative to the window that reports them: the content
    // window (which holds the capture during a drag) or the dialog itself.
    auto* source = wxDynamicCast(event.GetEventObject(), wxWindow);
    return (source == m_dialog ? static_cast<wxWindow*>(m_dialog) : m_content)->ClientToScreen(event.GetPosition());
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
    if (!m_bounded || zemto::app::dragAllowed(m_anchor, candidate, m_wideBounds ? m_limits.wide : m_limits.normal))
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
    m_closeButton->SetBitmap(zemto::app::resourceBitmap(file), wxLEFT);
}

void BorderlessFrame::OnMouseEnterButtons(wxMouseEvent& event)
{
    if (event.GetId() == m_closeId)
        setCloseImage("image/mainInterFace/2.png");
    event.Skip();
}

void BorderlessFrame::OnMouseLeaveButtons(wxMouseEvent& event)
{
    if (event.GetId() == m_closeId)
        setCloseImage("image/mainInterFace/1.png");
    event.Skip();
}
