/*
 * Stores flat rows, each a list of texts, for a data view: column 0 reads m_rows and column 1
 * reads m_secondRows. New texts must pass acceptable() before they are stored. When rows are added
 * or removed, the vectors change first and the base class is told afterwards, so a view that asks
 * back meets the new state. Functions that take an item turn it into a row number through rowOf
 * and then work by row.
 */
#include "MyNewListModel.h"

#include <algorithm>

namespace {

// Stands in for a row that the chosen vector does not hold. Index 6 gets "0" rather than an empty
// text; it is the field SetListItemSelected writes.
wxArrayString placeholder(unsigned int row)
{
    wxArrayString texts;
    texts.Add(wxString::Format("virtual row %u", row));
    for (std::size_t k = 1; k < MyNewListModel::kRowTexts; ++k)
        texts.Add(k == 6 ? "0" : "");
    return texts;
}

} // namespace

// The base keeps its own table of item ids, empty at first. Each change in the number of rows must
// be reported to it, or GetItem and GetRow no longer agree with m_rows.
MyNewListModel::MyNewListModel() : wxDataViewIndexListModel(0) {}

unsigned int MyNewListModel::GetColumnCount() const
{
    return 1;
}

wxString MyNewListModel::GetColumnType(unsigned int) const
{
    return "arrstring";
}

unsigned int MyNewListModel::GetCount() const
{
    return static_cast<unsigned int>(m_rows.size());
}

// A column above 1 leaves the variant untouched. A row past the end of the chosen vector yields a
// placeholder, as for column 1 when only single lists were appended.
void MyNewListModel::GetValueByRow(wxVariant& variant, unsigned int row, unsigned int col) const
{
    if (col > 1)
        return;
    const std::vector<wxArrayString>& list = col == 0 ? m_rows : m_secondRows;
    variant = row < list.size() ? list[row] : placeholder(row);
}

bool MyNewListModel::SetValueByRow(const wxVariant& variant, unsigned int row, unsigned int col)
{
    if (col > 1 || variant.GetType() != "arrstring")
        return false;
    std::vector<wxArrayString>& list = col == 0 ? m_rows : m_secondRows;
    const wxArrayString texts = variant.GetArrayString();
    if (row >= list.size() || !acceptable(texts))
        return false;
    list[row] = texts;
    return true;
}

bool MyNewListModel::GetAttrByRow(unsigned int, unsigned int, wxDataViewItemAttr&) const
{
    return true;
}

// The row is written even when the bounds check fails, so callers may use it only after a true
// result.
bool MyNewListModel::rowOf(const wxDataViewItem& item, unsigned int& row) const
{
    if (!item.IsOk())
        return false;
    row = GetRow(item);
    return row < m_rows.size();
}

wxDataViewItem MyNewListModel::AppendItem(const wxArrayString& texts)
{
    if (!acceptable(texts))
        return wxDataViewItem();
    m_rows.push_back(texts);
    RowAppended();
    // Asked for after RowAppended, since that call creates the id for the new row.
    return GetItem(static_cast<unsigned int>(m_rows.size() - 1));
}

void MyNewListModel::AppendItem(const std::vector<wxArrayString>& pair)
{
    // Both lists are checked before either is stored, so a bad second list cannot leave half a row
    // behind.
    if (pair.size() < 2 || !acceptable(pair[0]) || !acceptable(pair[1]))
        return;
    m_rows.push_back(pair[0]);
    m_secondRows.push_back(pair[1]);
    RowAppended();
}

void MyNewListModel::Prepend(const wxArrayString& texts)
{
    if (!acceptable(texts))
        return;
    if (m_rows.empty()) {
        AppendItem(texts);
        return;
    }
    m_rows.insert(m_rows.begin(), texts);
    RowPrepended();
}

void MyNewListModel::InsertItem(const wxArrayString& texts, unsigned int row)
{
    if (!acceptable(texts))
        return;
    // Inserts behind the given row: with five rows, row 1 puts the new one at 2. The last row, or
    // one out of range, leads to a plain append.
    if (!m_rows.empty() && row + 1 < m_rows.size()) {
        m_rows.insert(m_rows.begin() + row + 1, texts);
        RowInserted(row + 1);
    } else {
        AppendItem(texts);
    }
}

void MyNewListModel::InsertItem(const wxArrayString& texts, const wxDataViewItem& item)
{
    unsigned int row = 0;
    if (acceptable(texts) && rowOf(item, row))
        InsertItem(texts, row);
}

void MyNewListModel::PrependItem(const wxArrayString& texts, unsigned int row)
{
    if (!acceptable(texts))
        return;
    if (!m_rows.empty() && row < m_rows.size()) {
        if (row < 2) {
            m_rows.insert(m_rows.begin(), texts);
            RowPrepended();
        } else {
            m_rows.insert(m_rows.begin() + row, texts);
            RowInserted(row);
        }
    } else {
        AppendItem(texts);
    }
}

void MyNewListModel::PrependItem(const wxArrayString& texts, const wxDataViewItem& item)
{
    unsigned int row = 0;
    if (acceptable(texts) && rowOf(item, row))
        PrependItem(texts, row);
}

void MyNewListModel::DeleteItem(const wxDataViewItem& item)
{
    unsigned int row = 0;
    if (rowOf(item, row))
        DeleteItem(row);
}

void MyNewListModel::DeleteItem(unsigned int row)
{
    if (row >= m_rows.size())
        return;
    m_rows.erase(m_rows.begin() + row);
    // The second vector may be shorter than the first, so it needs its own bounds check.
    if (row < m_secondRows.size())
        m_secondRows.erase(m_secondRows.begin() + row);
    RowDeleted(row);
}

void MyNewListModel::DeleteItems(const wxDataViewItemArray& items)
{
    wxArrayInt rows;
    for (const wxDataViewItem& item : items) {
        unsigned int row = 0;
        // Rows are collected once each and before anything is erased; a duplicate item would
        // otherwise remove a neighbour as well.
        if (rowOf(item, row) && rows.Index(static_cast<int>(row)) == wxNOT_FOUND)
            rows.Add(static_cast<int>(row));
    }
    if (rows.empty())
        return;
    // Last first, so that each removal leaves the rows still to go in place.
    rows.Sort(my_sort_reverse);
    for (const int row : rows) {
        m_rows.erase(m_rows.begin() + row);
        if (static_cast<std::size_t>(row) < m_secondRows.size())
            m_secondRows.erase(m_secondRows.begin() + row);
    }
    rows.Sort(my_sort);
    // Reported in one call, ascending, with the row numbers from before the removals: erasing 7, 5
    // and 2 is announced as 2, 5, 7.
    RowsDeleted(rows);
}

void MyNewListModel::DeleteAllItem()
{
    // Going from the end avoids shifting rows, and each removal is reported by DeleteItem.
    // Second-column entries left over are dropped afterwards.
    while (!m_rows.empty())
        DeleteItem(static_cast<unsigned int>(m_rows.size() - 1));
    m_secondRows.clear();
}

wxString MyNewListModel::GetItemText(const wxDataViewItem& item) const
{
    unsigned int row = 0;
    if (!rowOf(item, row) || m_rows[row].empty())
        return wxString();
    return m_rows[row][0];
}

// Replaces the stored texts only; no notification is sent to the views from here.
void MyNewListModel::SetColValue(unsigned int row, unsigned int col, const wxArrayString& texts)
{
    if (col > 1 || !acceptable(texts))
        return;
    std::vector<wxArrayString>& list = col == 0 ? m_rows : m_secondRows;
    if (row < list.size())
        list[row] = texts;
}

void MyNewListModel::SetListItemSelected(const wxDataViewItem& item, const wxString& text)
{
    unsigned int row = 0;
    // The size check protects index 6 in rows that hold fewer texts.
    if (rowOf(item, row) && m_rows[row].size() > 6)
        m_rows[row][6] = text;
}

wxArrayString MyNewListModel::GetRowTexts(unsigned int row) const
{
    return row < m_rows.size() ? m_rows[row] : wxArrayString();
}

// Row numbers are never negative, so the subtraction cannot overflow.
int MyNewListModel::my_sort(int* first, int* second)
{
    return *first - *second;
}

int MyNewListModel::my_sort_reverse(int* first, int* second)
{
    return *second - *first;
}
