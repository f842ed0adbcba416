#pragma once

#include "OrgDirectory.h"

#include <wx/dataview.h>

#include <cstdint>
#include <string>
#include <vector>

class MyNewListModel;
class myOperationDB;

// A data-view list of departments, employees or mail contacts as two-line
// rows (MyCustomListRenderer): a name, a second line, and for people a badge
// with their initials. It owns one MyNewListModel; its owner adds rows made
// from other sources through AppendItem.
class NewAddressList : public wxDataViewCtrl {
public:
    static constexpr int kColumnWidth = 752;

    NewAddressList(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = wxASCII_STR(wxDataViewCtrlNameStr));

    // Replaces the rows by the department's child departments and employees
    // from the company mirror of the private database.
    void RefreshList(const std::string& companyId, const std::string& departmentId);
    // Append the child departments with their head-counts, or the employees.
    void RefreshDepartmentChild(myOperationDB& db, const std::string& companyId, const std::string& parentId);
    void RefreshDepartmentEmployee(myOperationDB& db, const std::string& companyId, const std::string& departmentId);
    // Appends the user's mail contacts; the rows already shown stay.
    void RefreshMailContentList(const std::string& userId);

    // Appends the eleven-text row of a person or department; the invalid
    // item when the model refuses it.
    wxDataViewItem AppendItem(const wxString& line1, const wxString& line2, const wxString& badge,
                              const wxColour& badgeColour, bool unregistered);
    wxDataViewItem AppendRow(const zemto::mail::AddressRow& row);

    static std::string GetUserNameHead(const std::string& name);
    // Entry `index` of the data-id list, or -1 when there is none.
    int64_t GetDataid(std::size_t index) const;
    unsigned int Getrow(const wxDataViewItem& item) const;
    void SelectItem(const wxDataViewItem& item, const wxString& text);
    static std::vector<std::string> SortContant(std::size_t count, std::vector<std::string> texts);
    void GenterItemClickedEvent(long, long) {}

    MyNewListModel* model() const { return m_model; }

private:
    MyNewListModel* m_model = nullptr;
    std::vector<int64_t> m_dataIds;
};
