#pragma once

#include <wx/dataview.h>

class MyNewListModel;

// The import wizard's mapping list: one row per CSV column the import knows
// ("姓名", "电子邮件地址", "手机"), the column "文本字段" showing the CSV
// side and "地址簿字段" the address-book field it goes to. Only the
// address-book side changes after construction.
class LoadAddressMap : public wxDataViewCtrl {
public:
    LoadAddressMap(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator,
                   const wxString& name = wxASCII_STR(wxDataViewCtrlNameStr));

    // Appends the three rows, each field mapped to itself.
    void ininItem();
    // Replaces the address-book side of the row (whatever the column); a
    // row outside the list is ignored. The view is not told.
    void SetItemValue(unsigned int row, unsigned int col, const wxArrayString& texts);
    wxArrayString getcolvalue(unsigned int row) const;
    wxArrayString getcol2value(unsigned int row) const;
    void SelectItem(const wxDataViewItem& item, const wxString& mark);

    MyNewListModel* model() const { return m_model; }

    // The eight texts the renderer draws for a field name, its width
    // measured in `font` (the default font when none is given).
    static wxArrayString fieldTexts(const wxString& field, const wxFont& font = wxNullFont);

private:
    MyNewListModel* m_model = nullptr;
};
