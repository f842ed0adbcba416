/*
 * Shows one department of a company: a breadcrumb of buttons leading to it, and a list of its
 * child departments and employees. The data come either from the local database or as JSON from
 * the business calls, and both ways meet in appendPath for the breadcrumb and appendRows for the
 * list. SetDataForUi only remembers which company and department are meant. The refresh methods
 * append to what is there, so ClearDataForUi has to run before another department is shown. Clicks
 * are traced back to departments through m_labelIds and m_itemDepartments.
 */
#include "myAddressListView.h"

#include "MyNewListModel.h"
#include "NewAddressList.h"
#include "addressBookPopover.h"

#include "database/OrgQueries.h"

#include <json/reader.h>
#include <json/value.h>

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <iostream>
#include <sstream>

namespace {

// The line break goes in front and the output is flushed at once, so the text is visible even if
// the program stops right after it.
void info(const std::string& text)
{
    std::cout << "\nINFO " << text << std::flush;
}

void trace(const char* text)
{
    std::cout << text << "\n" << std::flush;
}

} // namespace

// Only the four fixed buttons are listed here. Breadcrumb buttons get their ids at run time, so
// AppendLabel binds each one itself.
wxBEGIN_EVENT_TABLE(myAddressListView, wxWindow)
    EVT_BUTTON(myAddressListView::kCompanyId, myAddressListView::OnComManagement)
    EVT_BUTTON(myAddressListView::kDepartmentId, myAddressListView::OnDepManagement)
    EVT_BUTTON(myAddressListView::kAddDepartmentId, myAddressListView::OnAddDepartment)
    EVT_BUTTON(myAddressListView::kAddEmployeeId, myAddressListView::OnAddEmployee)
wxEND_EVENT_TABLE()

myAddressListView::myAddressListView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name)
    : wxWindow(parent, id, pos, size, style, name)
{
    info("before myAddressListView");
    m_firstRow = new wxBoxSizer(wxHORIZONTAL);
    m_secondRow = new wxBoxSizer(wxHORIZONTAL);
    m_column = new wxBoxSizer(wxVERTICAL);

    m_list = new NewAddressList(this, kListId, wxDefaultPosition, wxDefaultSize, wxDV_NO_HEADER | wxDV_SINGLE);
    m_list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, &myAddressListView::OnItemActivated, this);
    m_list->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &myAddressListView::OnSelectChanged, this);

    // Pushes the four fixed buttons to the right; breadcrumb buttons are inserted into this same
    // row later.
    m_firstRow->AddStretchSpacer(1);
    const std::pair<int, const char*> buttons[] = {
        {kCompanyId, "企业管理"}, {kDepartmentId, "部门管理"}, {kAddDepartmentId, "添加子部门"}, {kAddEmployeeId, "添加员工"}};
    for (const auto& [buttonId, text] : buttons) {
        auto* button = new wxButton(this, buttonId, wxString::FromUTF8(text), wxDefaultPosition, wxDefaultSize,
                                    wxBORDER_NONE);
        button->SetBackgroundColour(m_background);
        button->SetForegroundColour(m_buttonText);
        m_firstRow->Add(button, 0);
        m_firstRow->AddSpacer(5);
    }
    m_secondRow->AddStretchSpacer(1);
    m_column->Add(m_firstRow, 0, wxEXPAND);
    m_column->Add(m_secondRow, 0, wxEXPAND);
    // The list alone has a share in the height, so it takes all that the two button rows leave.
    m_column->Add(m_list, 1, wxEXPAND);
    SetSizer(m_column);
    info("after myAddressListView");
    SetBackgroundColour(m_background);
}

// Stores the ids and nothing else: breadcrumb and list stay as they are until the refresh methods
// are called.
void myAddressListView::SetDataForUi(const std::string& companyId, const std::string& departmentId)
{
    info("before myAddressListView::SetDataForUi");
    m_companyId = companyId;
    m_departmentId = departmentId;
    info("after myAddressListView::SetDataForUi");
}

// Brings the panel back to its empty state but keeps the company and department ids. The label
// lists, the id counter and m_breadcrumb have to be reset together, because the next labels are
// numbered and placed from them.
void myAddressListView::ClearDataForUi()
{
    info("before myAddressListView::ClearDataForUi");
    std::vector<wxButton*> gone;
    for (wxButton* button : m_secondRowLabels) {
        // Detach takes the button out of the sizer without destroying it, so the sizer is left
        // with no pointer to a window that is about to go.
        m_secondRow->Detach(button);
        gone.push_back(button);
    }
    for (wxButton* button : m_firstRowLabels) {
        m_firstRow->Detach(button);
        gone.push_back(button);
    }
    // Hidden now, destroyed once the current event is done: this may run from
    // the click handler of one of them.
    for (wxButton* button : gone)
        button->Hide();
    // The lambda holds its own copy of the pointers, since the member lists are cleared before it
    // runs. If this window is destroyed first, the pending call is dropped and the buttons go with
    // their parent.
    CallAfter([gone] {
        for (wxButton* button : gone)
            button->Destroy();
    });
    m_firstRowLabels.clear();
    m_secondRowLabels.clear();
    m_labels.clear();
    m_labelIds.clear();
    m_labelNames.clear();
    m_itemDepartments.clear();
    // Forgotten before the rows are deleted: OnSelectChanged would otherwise pass an item that is
    // gone to the list at the next selection.
    m_selected = wxDataViewItem();
    m_nextLabelId = kFirstLabelId;
    m_breadcrumb.clear();
    m_list->model()->DeleteAllItem();
    m_column->Layout();
    info("after myAddressListView::ClearDataForUi");
}

// Names and ids run in parallel, so `path.ids` must be at least as long as `path.names`. The order
// of the path becomes the order of the buttons.
void myAddressListView::appendPath(const zemto::mail::DepartmentPath& path)
{
    for (std::size_t k = 0; k < path.names.size(); ++k)
        AppendLabel(wxString::FromUTF8(path.names[k]), path.ids[k]);
}

// The database version. With an empty company id or a failed read it adds nothing, and the
// breadcrumb stays as it was.
void myAddressListView::RefreshLabels(zemto::DB::CDataBase& db, const std::string& companyId,
                                      const std::string& departmentId)
{
    if (companyId.empty())
        return;
    std::vector<zemto::mail::DepartmentEntry> departments;
    if (zemto::mail::departmentsFromDatabase(db, companyId, departments))
        appendPath(zemto::mail::departmentPath(departments, departmentId));
}

// The version for the business call: its JSON is turned into the same department entries, and from
// there on the path is built as in the database version.
void myAddressListView::RefreshLabels(const std::string& companyId, const std::string& departmentId)
{
    info("before myAddressListView::RefreshLabels");
    std::string json;
    zemto::business::GetCompanyAndDepartmentsInfo_01(json, companyId);
    info("myAddressListView::RefreshLabels：" + json);
    appendPath(zemto::mail::departmentPath(zemto::mail::departmentsFromJson(json), departmentId));
    info("after myAddressListView::RefreshLabels");
}

void myAddressListView::AppendLabel(const wxString& label, const std::string& departmentId)
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // Measured with the panel's font, because the button gets a fixed size made of this extent and
    // the padding.
    const wxSize text = dc.GetTextExtent(label);
    // Ids are handed out without gaps from kFirstLabelId, so a button's id less kFirstLabelId is
    // its index in m_labelIds. The three label lists must therefore grow together, one entry for
    // each id.
    const int id = m_nextLabelId++;
    auto* button = new wxButton(this, id, label, wxDefaultPosition,
                                wxSize(text.x + zemto::mail::BreadcrumbLayout::kWidthPad,
                                       text.y + zemto::mail::BreadcrumbLayout::kHeightPad),
                                wxBORDER_NONE);
    button->SetBackgroundColour(m_background);
    button->Bind(wxEVT_BUTTON, &myAddressListView::OnDepartmentButtons, this);
    m_labels.push_back(button);
    m_labelIds.push_back(departmentId);
    m_labelNames.push_back(label);
    const std::size_t k = m_labels.size() - 1;
    // A label gets its ">" only once another follows: "A" alone becomes "A>" when "B" is added.
    // m_labelNames keeps the bare name, so pathText does not double the sign.
    if (k > 0)
        m_labels[k - 1]->SetLabel(m_labels[k - 1]->GetLabel() + ">");

    // The placement builds on the labels placed before, which is why ClearDataForUi clears
    // m_breadcrumb as well.
    const auto placement = m_breadcrumb.place(text.x);
    if (placement.secondRow) {
        m_secondRow->Insert(placement.position, button, 0);
        // Each row has its own list of buttons, so that ClearDataForUi can detach every button
        // from the sizer that holds it.
        m_secondRowLabels.push_back(button);
        m_secondRow->Layout();
    } else {
        m_firstRow->Insert(placement.position, button, 0);
        m_firstRowLabels.push_back(button);
        m_firstRow->Layout();
    }
    m_column->Layout();
}

// Only department rows are entered in m_itemDepartments, so an item that is missing there is taken
// for a person.
void myAddressListView::appendRows(const std::vector<zemto::mail::AddressRow>& rows)
{
    for (const auto& row : rows) {
        if (row.isDepartment)
            std::cout << "\nresult.m_value[i + 1]:" << row.line1 << std::flush;
        const wxDataViewItem item = m_list->AppendRow(row);
        if (row.isDepartment && item.IsOk())
            m_itemDepartments.emplace(item.GetID(), row.departmentId);
    }
}

void myAddressListView::RefreshChildDepartmentAndEmployees(zemto::DB::CDataBase& db, const std::string& companyId,
                                                           const std::string& departmentId)
{
    info("before myAddressListView::RefreshChildDepartmentAndEmployees");
    // Without a company there is nothing to look up, and the list keeps its rows.
    if (companyId.empty())
        return;
    appendRows(zemto::mail::panelRowsFromDatabase(db, companyId, departmentId));
    info("after myAddressListView::RefreshChildDepartmentAndEmployees");
}

// The JSON version, whose rows end in the same appendRows as those from the database.
void myAddressListView::RefreshChildDepartmentAndEmployees(const std::string& companyId,
                                                           const std::string& departmentId)
{
    std::string json;
    zemto::business::GetChildDepartmentAndEmployees_01(companyId, zemto::mail::orEmptyTopLevel(departmentId), json);
    info("myAddressListView::RefreshChildDepartmentAndEmployees：" + json);
    appendRows(zemto::mail::panelRowsFromJson(json));
}

void myAddressListView::SelectItem(const wxDataViewItem& item, const wxString& text)
{
    m_list->SelectItem(item, text);
}

// Returns an empty text for an employee or an invalid item; OnItemActivated uses this to tell the
// two kinds of row apart.
std::string myAddressListView::departmentOf(const wxDataViewItem& item) const
{
    const auto found = m_itemDepartments.find(item.GetID());
    return found == m_itemDepartments.end() ? std::string() : found->second;
}

// Joins the bare names, so that A, B and C give "A>B>C"; with no labels the text is empty.
std::string myAddressListView::pathText() const
{
    std::string text;
    for (const wxString& name : m_labelNames)
        text += (text.empty() ? "" : ">") + name.utf8_string();
    return text;
}

// Each failure, from a missing company id to JSON of another shape, gives an empty text, and the
// employee form then shows no domain. Of several domains only the first is used.
std::string myAddressListView::companyMailDomain() const
{
    if (m_companyId.empty())
        return std::string();
    std::string json;
    if (zemto::business::GetCompanyDomains_01(m_companyId, json) != 0 || json.empty())
        return std::string();
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(json);
    // The order of the tests matters: root[0] may only be read once root is known to be a filled
    // array, and the member only once that entry is known to be an object. JsonCpp throws when a
    // value of another type is indexed.
    if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isArray() || root.empty() ||
        !root[0].isObject() || !root[0]["company_domain"].isString())
        return std::string();
    return root[0]["company_domain"].asString();
}

void myAddressListView::OnComManagement(wxCommandEvent&)
{
    trace("myAddressListView::OnComManagement");
}

void myAddressListView::OnDepManagement(wxCommandEvent&)
{
    trace("myAddressListView::OnDepManagement");
}

void myAddressListView::OnAddDepartment(wxCommandEvent&)
{
    trace("myAddressListView::OnAddDepartment");
    PopoverData data;
    data.departmentPath = pathText();
    // Type 3 is the department form, which shows the path as its parent department. The form can
    // live on the stack because ShowModal returns only after it has ended.
    addressBookPopover form(this, wxID_ANY, wxString::FromUTF8("添加子部门"), 3, wxDefaultPosition, wxDefaultSize,
                            wxBORDER_NONE, wxASCII_STR(wxDialogNameStr), data);
    form.ShowModal();
}

void myAddressListView::OnAddEmployee(wxCommandEvent&)
{
    trace("myAddressListView::OnAddEmployee");
    PopoverData data;
    data.departmentPath = pathText();
    // Asked for before the form is made, since the constructor builds the domain text from it.
    data.mailDomain = companyMailDomain();
    addressBookPopover form(this, wxID_ANY, wxString::FromUTF8("添加员工"), 8, wxDefaultPosition, wxDefaultSize,
                            wxBORDER_NONE, wxASCII_STR(wxDialogNameStr), data);
    // The constructor sets its own size for type 8, so another one can only be given afterwards.
    form.SetSize(500, 300);
    form.ShowModal();
}

// A department row changes the remembered department, while an employee row opens the edit form.
void myAddressListView::OnItemActivated(wxDataViewEvent& event)
{
    const std::string department = departmentOf(event.GetItem());
    if (!department.empty()) {
        m_departmentId = department;
        SetDataForUi(m_companyId, m_departmentId);
        return;
    }
    // An invalid item is never in m_itemDepartments, so it gets past the department branch and has
    // to be stopped here.
    if (!event.GetItem().IsOk())
        return;
    addressBookPopover form(this, wxID_ANY, wxString::FromUTF8("编辑联系人"), 7, wxDefaultPosition, wxDefaultSize,
                            wxBORDER_NONE);
    form.SetSize(500, 300);
    // The form was made without contact data, so the name is filled in from the activated row.
    if (wxTextCtrl* name = form.nameField())
        name->SetValue(m_list->model()->GetItemText(event.GetItem()));
    // The constructor centred the form at its own size; after the change to 500 by 300 the place
    // has to be worked out again.
    form.CenterOnParent();
    form.ShowModal();
    trace("On myAddressListView::OnItemActivated clicked on not department item");
}

void myAddressListView::OnSelectChanged(wxDataViewEvent& event)
{
    const wxDataViewItem item = event.GetItem();
    // When the selection is merely cleared there is no valid item, and m_selected keeps the last
    // one.
    if (!item.IsOk())
        return;
    // The old item is unmarked before the new one is marked, so choosing the same item again
    // leaves it marked.
    SelectItem(m_selected, "false");
    SelectItem(item, "true");
    m_selected = item;
}

void myAddressListView::OnDepartmentButtons(wxCommandEvent& event)
{
    // Reverses the numbering of AppendLabel: the third label has the id kFirstLabelId + 2 and
    // gives 2. The index is signed so that an id below the range shows up as negative before the
    // cast.
    const int k = event.GetId() - kFirstLabelId;
    if (k < 0 || static_cast<std::size_t>(k) >= m_labelIds.size())
        return;
    m_departmentId = m_labelIds[static_cast<std::size_t>(k)];
    SetDataForUi(m_companyId, m_departmentId);
}
