#pragma once

#include <wx/dataview.h>

#include <vector>

// The index list model of the address-book lists. Each row is a list of
// texts handed to the view as "arrstring" (MyCustomListRenderer draws it).
// Column 0 reads the first list of rows, whose length is the row count;
// column 1 the second list, filled only by the append of a row pair.
//
// The renderer reads eight texts; the row operations accept nothing shorter,
// so a row never draws with the state of the row drawn before it. Rows and
// items that are not rows are ignored everywhere.
class MyNewListModel : public wxDataViewIndexListModel {
public:
    static constexpr std::size_t kRowTexts = 8;

    MyNewListModel();

    unsigned int GetColumnCount() const override;
    wxString GetColumnType(unsigned int col) const override;
    // A row past the end is an eight-text placeholder whose first text is
    // "virtual row <n>".
    void GetValueByRow(wxVariant& variant, unsigned int row, unsigned int col) const override;
    bool SetValueByRow(const wxVariant& variant, unsigned int row, unsigned int col) override;
    bool GetAttrByRow(unsigned int row, unsigned int col, wxDataViewItemAttr& attr) const override;
    unsigned int GetCount() const override;

    wxDataViewItem AppendItem(const wxArrayString& texts);
    // Entry 0 goes to the first list, entry 1 to the second; one RowAppended.
    void AppendItem(const std::vector<wxArrayString>& pair);
    void Prepend(const wxArrayString& texts);
    // After row `row`, or appended when that is the last row or past it.
    void InsertItem(const wxArrayString& texts, unsigned int row);
    void InsertItem(const wxArrayString& texts, const wxDataViewItem& item);
    // At row `row` (row 0 for rows 0 and 1), or appended past the last row.
    void PrependItem(const wxArrayString& texts, unsigned int row);
    void PrependItem(const wxArrayString& texts, const wxDataViewItem& item);
    void DeleteItem(const wxDataViewItem& item);
    void DeleteItem(unsigned int row);
    void DeleteItems(const wxDataViewItemArray& items);
    void DeleteAllItem();

    wxString GetItemText(const wxDataViewItem& item) const;
    void SetColValue(unsigned int row, unsigned int col, const wxArrayString& texts);
    // Text 6 of the item's row (the renderer's white-text flag) becomes
    // `text`; nothing is reported to the view.
    void SetListItemSelected(const wxDataViewItem& item, const wxString& text);
    void AddMany() {}

    // The texts of a row of the first list (empty past the end).
    wxArrayString GetRowTexts(unsigned int row) const;

    static int my_sort(int* first, int* second);
    static int my_sort_reverse(int* first, int* second);

private:
    // The item's row when it is a row of the first list.
    bool rowOf(const wxDataViewItem& item, unsigned int& row) const;
    bool acceptable(const wxArrayString& texts) const { return texts.size() >= kRowTexts; }

    std::vector<wxArrayString> m_rows;
    std::vector<wxArrayString> m_secondRows;
};
