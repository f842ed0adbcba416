/*
 * Fills a one-column data view with address entries. The Refresh functions read AddressRow records
 * from the database, AppendRow converts them to wx strings, and AppendItem lays them out as the
 * text list that the model stores. RefreshList empties the view first, whereas
 * RefreshMailContentList adds to what is there.
 */
#include "NewAddressList.h"

#include "MyCustomListRenderer.h"
#include "MyNewListModel.h"
#include "myOperationDB.h"

#include <wx/dcscreen.h>

#include <iostream>

NewAddressList::NewAddressList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxValidator& validator, const wxString& name)
    : wxDataViewCtrl(parent, id, pos, size, style, validator, name)
{
    std::cout << "\nINFO before NewAddressList" << std::flush;
    m_model = new MyNewListModel;
    // Must come before DecRef: a new model starts with one reference and the control adds its own,
    // so giving up the first leaves the model alive. m_model is then valid as long as the control
    // keeps the model.
    AssociateModel(m_model);
    m_model->DecRef(); // the control holds the model from here on
    auto* column = new wxDataViewColumn("column", new MyCustomListRenderer, 0, kColumnWidth,
                                        static_cast<wxAlignment>(wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL),
                                        wxDATAVIEW_COL_RESIZABLE);
    AppendColumn(column);
    SetRowHeight(53);
    SetBackgroundColour(wxColour(248, 251, 255));
    std::cout << "\nINFO after NewAddressList" << std::flush;
}

// One database object serves both queries. Departments are appended first and therefore stand
// above the employees.
void NewAddressList::RefreshList(const std::string& companyId, const std::string& departmentId)
{
    m_model->DeleteAllItem();
    myOperationDB db("database/server.db");
    RefreshDepartmentChild(db, companyId, departmentId);
    RefreshDepartmentEmployee(db, companyId, departmentId);
}

void NewAddressList::RefreshDepartmentChild(myOperationDB& db, const std::string& companyId,
                                            const std::string& parentId)
{
    std::vector<zemto::mail::AddressRow> rows;
    zemto::mail::addressDepartmentRows(db, companyId, parentId, rows);
    for (const auto& row : rows)
        AppendRow(row);
}

void NewAddressList::RefreshDepartmentEmployee(myOperationDB& db, const std::string& companyId,
                                               const std::string& departmentId)
{
    std::vector<zemto::mail::AddressRow> rows;
    zemto::mail::addressEmployeeRows(db, companyId, departmentId, rows);
    for (const auto& row : rows)
        AppendRow(row);
}

void NewAddressList::RefreshMailContentList(const std::string& userId)
{
    myOperationDB db("database/server.db");
    std::vector<zemto::mail::AddressRow> rows;
    // Rows are added only when the query reports success.
    if (zemto::mail::mailContactRows(db, userId, rows))
        for (const auto& row : rows)
            AppendRow(row);
}

// The meaning of a text lies in its position among the eleven: the two lines at 0 and 1, the
// column width at 4, the measured width at 5, the badge and its colour at 8 and 9, the
// unregistered flag at 10. Returns an invalid item if the model refuses the list.
wxDataViewItem NewAddressList::AppendItem(const wxString& line1, const wxString& line2, const wxString& badge,
                                          const wxColour& badgeColour, bool unregistered)
{
    wxScreenDC dc;
    // The extent below depends on this font, so it is set before measuring.
    dc.SetFont(*wxNORMAL_FONT);
    const zemto::mail::Rgb rgb{badgeColour.Red(), badgeColour.Green(), badgeColour.Blue()};
    wxArrayString texts;
    texts.Add(line1);
    texts.Add(line2);
    texts.Add("0");
    texts.Add("0");
    texts.Add(wxString::Format("%d", kColumnWidth));
    texts.Add(wxString::Format("%d", dc.GetTextExtent(line2).x + 60));
    texts.Add("0");
    texts.Add("1");
    texts.Add(badge);
    texts.Add(zemto::mail::colourHex(rgb));
    texts.Add(unregistered ? "1" : "0");
    return m_model->AppendItem(texts);
}

// Rows from the database get a red badge.
wxDataViewItem NewAddressList::AppendRow(const zemto::mail::AddressRow& row)
{
    return AppendItem(wxString::FromUTF8(row.line1), wxString::FromUTF8(row.line2), wxString::FromUTF8(row.badge),
                      wxColour(255, 0, 0), row.unregistered);
}

std::string NewAddressList::GetUserNameHead(const std::string& name)
{
    return zemto::mail::nameInitials(name);
}

// An index past the end gives -1 instead of an id.
int64_t NewAddressList::GetDataid(std::size_t index) const
{
    return index < m_dataIds.size() ? m_dataIds[index] : -1;
}

unsigned int NewAddressList::Getrow(const wxDataViewItem& item) const
{
    return m_model->GetRow(item);
}

// Overwrites the text at index 6 of the item's row. An item that has no row in the model is
// ignored.
void NewAddressList::SelectItem(const wxDataViewItem& item, const wxString& text)
{
    m_model->SetListItemSelected(item, text);
}

// The list is taken by value and moved on, so the caller's own vector keeps its order.
std::vector<std::string> NewAddressList::SortContant(std::size_t count, std::vector<std::string> texts)
{
    return zemto::mail::sortFirst(count, std::move(texts));
}
