#include "BorderlessFrame.h"

#include "MainWindowApp.h"
#include "ModalCalls.h"
#include "ResourceBitmap.h"
#include "TextLook.h"
#include "myButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// A panel rather than a plain window: it hands the focus on to its controls
// instead of keeping it, and moves it between them on Tab.
wxPanel* frameWindow(wxWindow* parent, const wxSize& size, const wxColour& background)
{
    auto* window = new wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL);
    window->SetBackgroundColour(background);
    return window;
}

void nestOne(wxWindow* parent, wxWindow* child, bool fill)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(child, fill ? 1 : 0, fill ? wxALL | wxEXPAND : wxALL, 1);
    parent->SetSizer(sizer);
}

// Enter in these controls means "done": the dialog's default button.
// dynamic_cast rather than wxDynamicCast: the macro casts the pointer down
// before it checks the type, which is undefined for any other control.
bool entersDefault(wxWindow* control)
{
    if (auto* box = dynamic_cast<wxTextCtrl*>(control))
        return !box->HasFlag(wxTE_MULTILINE) && !box->HasFlag(wxTE_PROCESS_ENTER);
    return dynamic_cast<wxChoice*>(control) || dynamic_cast<wxCheckBox*>(control);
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
      m_anchorShift(options.anchorShift), m_keyboard(options.keyboard), m_fillDialog(options.fillDialog),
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

    m_closeButton = new myFocusButton(m_content, m_closeId, wxEmptyString, wxDefaultPosition, wxSize(20, 20),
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
    for (wxWindow* control : m_keyed)
        control->Unbind(wxEVT_CHAR, &BorderlessFrame::OnControlChar, this);
    for (wxWindow* label : m_grips) {
        label->Unbind(wxEVT_LEFT_DOWN, &BorderlessFrame::OnMouseLeftDown, this);
        label->Unbind(wxEVT_LEFT_UP, &BorderlessFrame::OnMouseLeftUp, this);
        label->Unbind(wxEVT_MOTION, &BorderlessFrame::OnMouseMove, this);
    }
}

void BorderlessFrame::nest(wxSizer* contentSizer)
{
    m_content->SetSizer(contentSizer);
    nestOne(m_middle, m_content, m_fillDialog);
    nestOne(m_outer, m_middle, m_fillDialog);
    nestOne(m_dialog, m_outer, m_fillDialog);
    m_dialog->Layout();
    // The frame paints its own light grounds: the texts on them take the
    // dark text, not a dark theme's near-white, and a text that a larger
    // desktop font would cut gets a smaller font.
    zemto::app::TextLook::paintTexts(m_dialog);
    zemto::app::TextLook::fitTexts(m_dialog);
    // The close button sits first in the title row but is the last stop of
    // Tab: the dialog's own controls come before it.
    const wxWindowList& controls = m_content->GetChildren();
    if (!controls.empty() && controls.GetLast()->GetData() != m_closeButton)
        m_closeButton->MoveAfterInTabOrder(controls.GetLast()->GetData());
    watchGrips();
    if (m_keyboard)
        watchKeys();
}

void BorderlessFrame::watchGrips()
{
    // A label has no window of its own on GTK: a press on it reaches the
    // label, but the motion after it goes to the content once the pointer
    // leaves the label. The press starts the drag here, so that the motion
    // continues it.
    for (wxWindow* child : m_content->GetChildren()) {
        if (!dynamic_cast<wxStaticText*>(child))
            continue;
        child->Bind(wxEVT_LEFT_DOWN, &BorderlessFrame::OnMouseLeftDown, this);
        child->Bind(wxEVT_LEFT_UP, &BorderlessFrame::OnMouseLeftUp, this);
        child->Bind(wxEVT_MOTION, &BorderlessFrame::OnMouseMove, this);
        m_grips.push_back(child);
    }
}

void BorderlessFrame::watchKeys()
{
    for (wxWindow* control : m_content->GetChildren()) {
        if (!entersDefault(control) && !dynamic_cast<myButton*>(control))
            continue;
        control->Bind(wxEVT_CHAR, &BorderlessFrame::OnControlChar, this);
        m_keyed.push_back(control);
    }
}

bool BorderlessFrame::press(wxWindow* button)
{
    if (!button || !button->IsShown() || !button->IsEnabled())
        return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

std::vector<wxWindow*> BorderlessFrame::tabStops() const
{
    std::vector<wxWindow*> stops;
    for (wxWindow* control : m_content->GetChildren())
        if (control->IsShown() && control->IsEnabled() && control->CanAcceptFocusFromKeyboard())
            stops.push_back(control);
    return stops;
}

void BorderlessFrame::focusFirstControl()
{
    // Whatever the toolkit picked when the window came up (a frame window,
    // the close button, the first button it met): the first stop of Tab.
    const std::vector<wxWindow*> stops = tabStops();
    if (!stops.empty())
        stops.front()->SetFocus();
}

void BorderlessFrame::OnControlChar(wxKeyEvent& event)
{
    auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
    const int key = event.GetKeyCode();
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    const bool space = key == WXK_SPACE || key == WXK_NUMPAD_SPACE;
    const bool modified = event.HasAnyModifiers();
    if (control && !modified && dynamic_cast<myButton*>(control) && (enter || space)) {
        press(control);
        return;
    }
    if (control && !modified && enter && entersDefault(control) && press(m_defaultButton))
        return;
    event.Skip();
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
        // After the toolkit's own choice of focus, which may land on a frame
        // window or the close button.
        if (m_keyboard)
            m_dialog->CallAfter([this] { focusFirstControl(); });
    }
    event.Skip();
}

void BorderlessFrame::OnCharHook(wxKeyEvent& event)
{
    // The toolkit's own Escape handling clicks only a wxButton with the
    // Cancel id; a button event from any other control with that id ends the
    // dialog through the toolkit's standard Cancel handling all the same.
    // Without a Cancel button Escape is the close button.
    if (m_keyboard && event.GetKeyCode() == WXK_TAB && !event.ControlDown() && !event.AltDown()) {
        // Tab goes round the controls: from the last straight to the first
        // (Shift+Tab the other way), with no stop on the bare dialog between.
        const std::vector<wxWindow*> stops = tabStops();
        wxWindow* focus = wxWindow::FindFocus();
        if (!stops.empty() && focus) {
            const bool back = event.ShiftDown();
            if (focus == (back ? stops.front() : stops.back())) {
                (back ? stops.back() : stops.front())->SetFocus();
                return;
            }
        }
        event.Skip();
        return;
    }
    if (!m_keyboard || event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    wxWindow* cancel = m_dialog->FindWindow(wxID_CANCEL);
    if (cancel && cancel->IsShown() && cancel->IsEnabled()) {
        press(cancel);
        return;
    }
    if (!press(m_closeButton))
        event.Skip();
}

wxPoint BorderlessFrame::pointerOnScreen(const wxMouseEvent& event) const
{
    // Positions are relative to the window that reports them: the content
    // window (which holds the capture during a drag), a label of it, or the
    // dialog itself.
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    return (source ? source : m_content)->ClientToScreen(event.GetPosition());
}

void BorderlessFrame::OnMouseLeftDown(wxMouseEvent& event)
{
    if (!m_content->HasCapture())
        m_content->CaptureMouse();
    m_drag.press(pointerOnScreen(event), m_dialog->GetPosition());
}

void BorderlessFrame::OnMouseMove(wxMouseEvent& event)
{
    if (!event.Dragging() || !event.LeftIsDown())
        return;
    // Motion with the button held after a press on a control starts no drag.
    const std::optional<wxPoint> candidate = m_drag.follow(pointerOnScreen(event));
    if (!candidate)
        return;
    if (!m_bounded || zemto::app::dragAllowed(m_anchor, *candidate, m_wideBounds ? m_limits.wide : m_limits.normal))
        m_dialog->Move(*candidate);
}

void BorderlessFrame::OnMouseLeftUp(wxMouseEvent&)
{
    m_drag.release();
    if (m_content->HasCapture())
        m_content->ReleaseMouse();
}

void BorderlessFrame::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the pointer: the drag simply ends. Handling the
    // event keeps the toolkit from reporting a lost capture as an error.
    m_drag.release();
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
