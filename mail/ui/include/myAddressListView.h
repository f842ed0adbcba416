#pragma once

#include "AddressRows.h"
#include "OrgDirectory.h"

#include <wx/dataview.h>
#include <wx/window.h>

#include <map>
#include <string>
#include <vector>

class NewAddressList;
class wxBoxSizer;
class wxButton;

namespace zemto::DB {
class CDataBase;
}

// The organisation panel of the address book: a breadcrumb of the current
// department path as a row of flat buttons, four management buttons and an
// address list of one department's sub-departments and employees, read from
// the company mirror or from the organisation queries' JSON.
//
// The host drives it: showing another department is ClearDataForUi, then
// RefreshLabels and RefreshChildDepartmentAndEmployees. SetDataForUi only
// records the current ids; a host that follows clicks on list rows and
// labels rebuilds from there, through CallAfter when it clears, since the
// clicked label is one of the buttons ClearDataForUi removes.
class myAddressListView : public wxWindow {
public:
    enum {
        kCompanyId = 1023,
        kDepartmentId = 1024,
        kAddDepartmentId = 1025,
        kAddEmployeeId = 1026,
        kListId = 1027,
        kFirstLabelId = 1500,
    };

    myAddressListView(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0,
                      const wxString& name = wxASCII_STR(wxPanelNameStr));

    void SetDataForUi(const std::string& companyId, const std::string& departmentId);
    void ClearDataForUi();

    void RefreshLabels(zemto::DB::CDataBase& db, const std::string& companyId, const std::string& departmentId);
    void RefreshLabels(const std::string& companyId, const std::string& departmentId);
    void AppendLabel(const wxString& label, const std::string& departmentId);

    void RefreshChildDepartmentAndEmployees(zemto::DB::CDataBase& db, const std::string& companyId,
                                            const std::string& departmentId);
    void RefreshChildDepartmentAndEmployees(const std::string& companyId, const std::string& departmentId);

    void SelectItem(const wxDataViewItem& item, const wxString& text);

    const std::string& companyId() const { return m_companyId; }
    const std::string& departmentId() const { return m_departmentId; }
    NewAddressList* list() const { return m_list; }
    const std::vector<wxButton*>& labels() const { return m_labels; }
    const std::vector<wxButton*>& firstRowLabels() const { return m_firstRowLabels; }
    const std::vector<wxButton*>& secondRowLabels() const { return m_secondRowLabels; }
    // The department a list row opens; empty for a person or no row.
    std::string departmentOf(const wxDataViewItem& item) const;

private:
    void appendRows(const std::vector<zemto::mail::AddressRow>& rows);
    void appendPath(const zemto::mail::DepartmentPath& path);
    // The breadcrumb path as the add forms show it.
    std::string pathText() const;
    std::string companyMailDomain() const;

    void OnComManagement(wxCommandEvent& event);
    void OnDepManagement(wxCommandEvent& event);
    void OnAddDepartment(wxCommandEvent& event);
    void OnAddEmployee(wxCommandEvent& event);
    void OnItemActivated(wxDataViewEvent& event);
    void OnSelectChanged(wxDataViewEvent& event);
    void OnDepartmentButtons(wxCommandEvent& event);

    std::string m_companyId;
    std::string m_departmentId;
    NewAddressList* m_list = nullptr;
    wxBoxSizer* m_firstRow = nullptr;
    wxBoxSizer* m_secondRow = nullptr;
    wxBoxSizer* m_column = nullptr;
    std::vector<wxButton*> m_labels;
    std::vector<std::string> m_labelIds;
    std::vector<wxString> m_labelNames;
    std::vector<wxButton*> m_firstRowLabels;
    std::vector<wxButton*> m_secondRowLabels;
    int m_nextLabelId = kFirstLabelId;
    zemto::mail::BreadcrumbLayout m_breadcrumb;
    std::map<void*, std::string> m_itemDepartments;
    wxDataViewItem m_selected;
    wxColour m_background{248, 251, 255};
    wxColour m_buttonText{0, 0, 255};

    wxDECLARE_EVENT_TABLE();
};
