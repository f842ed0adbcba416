/*
 * Shows one of several address book forms, chosen by a type number, in a common borderless frame.
 * The constructor makes the frame and the fixed controls first, then lets buildTitleRow, buildForm
 * and buildButtons fill separate sizers, and finally joins these into one column for the frame.
 * Size and position come last, since both depend on the type and the position also on the size.
 * The opener hands in the starting values as PopoverData and can still change size or name field
 * before showing the dialog.
 */
#include "addressBookPopover.h"

#include "ButtonGeometry.h"
#include "MailDialogLook.h"
#include "TextLook.h"
#include "myButton.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iostream>

namespace {

// Used for the spacing of type 1 only: 4 * kUnit is a gap of 20 pixels, 8 * kUnit a margin of 40.
constexpr int kUnit = 5;
constexpr int kLabelHeight = 18;

// These are the types with a case of their own in buildForm, and they show the opener's title. A
// new form needs both: without an entry here it gets the fallback title, and without a case there
// it gets no fields.
bool hasForm(int type)
{
    return type == 1 || type == 3 || type == 4 || type == 5 || type == 7 || type == 8;
}

// The common frame at 500 x 300; the panels follow the dialog when the form
// type or the opener gives it another size, so the frame lines stay at its
// edges. The dialog keeps the style its opener created it with.
BorderlessFrame::Options popoverFrame()
{
    BorderlessFrame::Options options;
    options.dialogSize = wxSize(500, 300);
    options.windowSize = wxSize(500, 300);
    // The event table below ties this id to OnClose.
    options.closeId = addressBookPopover::kCloseId;
    options.fillDialog = true;
    return options;
}

const bool kNoWideArea = false;

} // namespace

wxBEGIN_EVENT_TABLE(addressBookPopover, wxDialog)
    EVT_BUTTON(addressBookPopover::kCloseId, addressBookPopover::OnClose)
    EVT_BUTTON(addressBookPopover::kConfirmId, addressBookPopover::OnConfirm)
    EVT_BUTTON(addressBookPopover::kCancelId, addressBookPopover::OnCancel)
wxEND_EVENT_TABLE()

addressBookPopover::addressBookPopover(wxWindow* parent, wxWindowID id, const wxString& title, int type,
                                       const wxPoint& pos, const wxSize& size, long style, const wxString& name,
                                       const PopoverData& data)
    : wxDialog(parent, id, title, pos, size, style, name), m_type(type)
{
    m_windowColour = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    // The frame must exist before any control, since its content window is the parent of them all.
    m_frame = std::make_unique<BorderlessFrame>(this, popoverFrame(), kNoWideArea);
    m_content = m_frame->content();
    m_closeButton = m_frame->closeButton();

    m_titleText = new wxStaticText(m_content, wxID_ANY, wxEmptyString);
    m_confirmButton = new myButton(m_content, kConfirmId, wxEmptyString, wxDefaultPosition, wxSize(70, 25), 0, 1);
    // The caption goes into m_label; the text given to the constructor stays empty.
    m_confirmButton->m_label = wxString::FromUTF8("确定");
    m_confirmButton->SetBackgroundColour(wxColour(242, 242, 242));
    m_confirmButton->SetForegroundColour(*wxWHITE);
    m_cancelButton = new myButton(m_content, kCancelId, wxEmptyString, wxDefaultPosition, wxSize(70, 25), 0, 0);
    m_cancelButton->m_label = wxString::FromUTF8("取消");
    m_cancelButton->SetBackgroundColour(m_windowColour);
    // The caption lies on the button's grey fill, not on the theme's window
    // colour the corners take: its colour goes with the fill.
    m_cancelButton->SetForegroundColour(zemto::app::TextLook::textOn(zemto::app::lookFill(0, m_windowColour)));

    // The sizers start out empty. The build methods fill the first three, and m_panelColumn takes
    // those in further down.
    m_titleRow = new wxBoxSizer(wxHORIZONTAL);
    m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_contentColumn = new wxBoxSizer(wxVERTICAL);
    m_panelColumn = new wxBoxSizer(wxVERTICAL);

    if (hasForm(type)) {
        m_titleText->SetLabel(title);
        buildTitleRow();
        buildForm(data);
    } else if (type != 2 && type != 6) {
        m_titleText->SetLabel(wxString::FromUTF8("测试用"));
        buildTitleRow();
        buildForm(data);
    } else {
        // Types 2 and 6 have neither title row nor form. The title and the close button exist
        // already but are in no sizer, so they would lie unplaced on the content if they were not
        // hidden.
        m_titleText->Hide();
        m_closeButton->Hide();
    }
    buildButtons();

    // Ten pixels stay fixed at the top and bottom. The two equal stretch spacers share the
    // remaining height, which keeps the form midway between title and buttons.
    m_panelColumn->AddSpacer(10);
    m_panelColumn->Add(m_titleRow, 0, wxEXPAND);
    m_panelColumn->AddStretchSpacer();
    m_panelColumn->Add(m_contentColumn, 0, wxEXPAND);
    m_panelColumn->AddStretchSpacer();
    m_panelColumn->Add(m_buttonRow, 0, wxEXPAND);
    m_panelColumn->AddSpacer(10);
    m_frame->nest(m_panelColumn);
    m_frame->setDefaultButton(m_confirmButton);

    // This replaces the size passed to the constructor, so an opener that wants another one has to
    // set it after construction. Types 1 and 3 keep 500 by 300.
    wxSize final(500, 300);
    if (type == 4)
        final = wxSize(400, 200);
    else if (type == 5)
        final = wxSize(400, 240);
    else if (type == 7)
        final = wxSize(400, 320);
    else if (type == 8)
        final = wxSize(500, 320);
    SetSize(final);
    Layout();
    zemto::mail::settleTexts(this);
    zemto::mail::fitColumn(m_content, m_panelColumn);
    // Has to follow everything that can change the size, because the place is worked out from the
    // size the dialog has now.
    CenterOnParent();
}

addressBookPopover::~addressBookPopover() = default;

void addressBookPopover::buildTitleRow()
{
    m_titleRow->AddSpacer(10);
    m_titleRow->Add(m_titleText, 0, wxALIGN_CENTER_VERTICAL);
    // Takes all the spare width, which pushes the close button to the right edge.
    m_titleRow->AddStretchSpacer();
    m_titleRow->Add(m_closeButton, 0);
    m_titleRow->AddSpacer(10);
}

// The value is read as UTF-8; bytes that are not valid UTF-8 give an empty field.
wxTextCtrl* addressBookPopover::textField(const std::string& value)
{
    return new wxTextCtrl(m_content, wxID_ANY, wxString::FromUTF8(value));
}

wxStaticText* addressBookPopover::staticField(const std::string& value)
{
    return new wxStaticText(m_content, wxID_ANY, wxString::FromUTF8(value));
}

// Adds a row of five items to the form: margin, label, gap, field, margin. The row is returned so
// that the caller can insert more items by counting back from its end, but it belongs to
// m_contentColumn. The last row of a form passes 0 for `spacerAfter`.
wxSizer* addressBookPopover::addRow(const wxString& label, wxWindow* field, int gap, int margin, int spacerAfter)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new wxStaticText(m_content, wxID_ANY, label);
    // The design's label height, or the text's where a larger desktop font
    // needs more: the row is as tall as its field then anyway.
    text->SetMinSize(wxSize(-1, std::max(kLabelHeight, text->GetBestSize().y)));
    row->AddSpacer(margin);
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(gap);
    // The field alone stretches, so it takes whatever width the label and the spacers leave.
    row->Add(field, 1, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(margin);
    m_contentColumn->Add(row, 0, wxEXPAND);
    if (spacerAfter > 0)
        m_contentColumn->AddSpacer(spacerAfter);
    m_rowLabels.Add(label);
    return row;
}

// Types 5 and 7 start with the contact's data, types 3 and 8 with the department path, and type 1
// with blank fields. The type decides which parts of `data` are read at all.
void addressBookPopover::buildForm(const PopoverData& data)
{
    const auto u = [](const char* text) { return wxString::FromUTF8(text); };
    const ContantPerson_& contact = data.contact;
    switch (m_type) {
    case 1:
        addRow(u("企业名称"), textField(), 4 * kUnit, 8 * kUnit, 4 * kUnit);
        addRow(u("企业域名"), textField(), 4 * kUnit, 8 * kUnit, 0);
        break;
    case 3:
        addRow(u("部门名称"), textField(), 20, 30, 20);
        addRow(u("上级部门:"), staticField(data.departmentPath), 20, 30, 0);
        break;
    case 4: {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddSpacer(30);
        row->Add(new wxStaticText(m_content, wxID_ANY, u("删除分组不会删除联系人。确定删除分组吗？")), 1);
        row->AddSpacer(30);
        m_contentColumn->Add(row, 0, wxEXPAND);
        break;
    }
    case 5:
    case 7: {
        const bool longForm = m_type == 7;
        // The gaps passed below shrink as the labels get longer, 40 after 姓名 but 15 after 企业邮箱, so
        // that the fields begin at roughly the same place.
        const int between = longForm ? 10 : 20;
        // Only types 5 and 7 set this field, so an opener has to check nameField() for null before
        // using it.
        m_nameField = textField(contact.name);
        addRow(u("姓名"), m_nameField, 40, 40, between);
        addRow(u("手机号 "), textField(contact.mobile), 25, 40, between);
        if (longForm) {
            addRow(u("职位"), textField(contact.position), 40, 40, between);
            addRow(u("部门:"), staticField(contact.department), 35, 40, between);
            addRow(u("企业邮箱"), textField(contact.mail), 15, 40, between);
            addRow(u("Zemto账号:"), staticField(contact.account), 15, 40, between);
            addRow(u("员工ID:"), staticField(contact.employeeId), 25, 40, 0);
        } else {
            addRow(u("邮箱"), textField(contact.mail), 35, 40, 0);
        }
        break;
    }
    case 8: {
        addRow(u("*姓名"), textField(), 35, 30, 10);
        addRow(u("*手机号"), textField(), 25, 30, 10);
        addRow(u("职位"), textField(), 40, 30, 10);
        // The department path is followed by a small button for choosing
        // another department, the mail field by the company's domain; both
        // go in front of the row's closing margin.
        wxSizer* department = addRow(u("部门"), staticField(data.departmentPath), 40, 30, 10);
        m_departmentButton = new wxButton(m_content, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(20, 20));
        // The row has five items, so the button goes in at index 4, before the closing margin.
        // With six items the next line also inserts at 4, which puts the 40 pixel spacer between
        // path and button.
        department->Insert(department->GetItemCount() - 1, m_departmentButton, 0, wxALIGN_CENTER_VERTICAL);
        department->Insert(department->GetItemCount() - 2, 40, 0);
        wxSizer* mail = addRow(u("*企业邮箱"), textField(), 15, 30, 10);
        // Without a domain the text stays empty, so that no lone "@" follows the mail field.
        const std::string domain = data.mailDomain.empty() ? std::string() : "@" + data.mailDomain;
        // The same two steps as for the department: first the domain before the closing margin,
        // then 15 pixels before the domain.
        mail->Insert(mail->GetItemCount() - 1, staticField(domain), 0, wxALIGN_CENTER_VERTICAL);
        mail->Insert(mail->GetItemCount() - 2, 15, 0);
        break;
    }
    default:
        std::cout << "\naddressBookPopover::InitmyListCtrl" << std::flush;
        m_contentColumn->Add(new wxBoxSizer(wxHORIZONTAL), 0, wxALL, 5);
        break;
    }
}

// The leading stretch spacer pushes the buttons to the right. Types 5 and 7 get a delete button to
// the left of the other two.
void addressBookPopover::buildButtons()
{
    m_buttonRow->AddStretchSpacer();
    if (m_type == 5) {
        auto* remove = new wxButton(m_content, wxID_ANY, wxString::FromUTF8("删除联系人"), wxDefaultPosition,
                                    wxDefaultSize, wxBORDER_NONE);
        remove->SetBackgroundColour(wxColour(255, 0, 0));
        remove->SetForegroundColour(*wxWHITE);
        m_buttonRow->Add(remove, 0);
        m_buttonRow->AddSpacer(10);
    } else if (m_type == 7) {
        auto* remove = new myButton(m_content, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(70, 25), 0, 1);
        remove->m_label = wxString::FromUTF8("删除员工");
        remove->SetBackgroundColour(wxColour(242, 242, 242));
        remove->SetForegroundColour(*wxWHITE);
        m_buttonRow->Add(remove, 0, wxALL, 5);
        m_buttonRow->AddSpacer(10);
    }
    m_buttonRow->Add(m_confirmButton, 0, wxALL, 5);
    m_buttonRow->AddSpacer(10);
    m_buttonRow->Add(m_cancelButton, 0, wxALL, 5);
    m_buttonRow->AddSpacer(10);
    // Made before the form, the two buttons follow it for Tab, so that the
    // form's first field is the first stop.
    wxWindow* last = m_content->GetChildren().GetLast()->GetData();
    // The last child is the window made last. Where nothing was made after the cancel button, as
    // for types 2 and 6, that is the cancel button itself and the order is already right.
    if (last != m_cancelButton) {
        // The order of these two calls matters: confirm goes behind the last window, then cancel
        // behind confirm.
        m_confirmButton->MoveAfterInTabOrder(last);
        m_cancelButton->MoveAfterInTabOrder(m_confirmButton);
    }
}

// Must be called again after a change of size. A parent of 1000 by 700 at (100, 50) and a dialog
// of 500 by 300 leave room of 500 by 400, so the place is (350, 250); type 1 then moves 500
// further right. A dialog larger than its parent makes the room negative and sticks out evenly on
// both sides. Without a parent the dialog stays where it is.
void addressBookPopover::CenterOnParent()
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    const wxPoint origin = parent->GetScreenPosition();
    const wxSize room = parent->GetSize() - GetSize();
    wxPoint place(origin.x + room.x / 2, origin.y + room.y / 2);
    if (m_type == 1)
        place.x += 500;
    // Moved back onto the screen where that puts it past an edge.
    const int display = wxDisplay::GetFromWindow(parent);
    // A parent that lies on no display is treated as if it were on the first.
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    Move(zemto::mail::keepInside(wxRect(place, GetSize()), area));
}

// The clicked button's id is passed on as the result, here as in OnCancel.
void addressBookPopover::OnClose(wxCommandEvent& event)
{
    BorderlessFrame::endDialog(this, event.GetId());
}

void addressBookPopover::OnCancel(wxCommandEvent& event)
{
    BorderlessFrame::endDialog(this, event.GetId());
}

void addressBookPopover::OnConfirm(wxCommandEvent&) {}
