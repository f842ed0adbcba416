#include "LoadAddressMap.h"

#include "MailDialogLook.h"
#include "MyCustomListRenderer.h"
#include "MyNewListModel.h"

#include <wx/dcscreen.h>

#include <algorithm>

using zemto::mail::utf8;

LoadAddressMap::LoadAddressMap(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxValidator& validator, const wxString& name)
    : wxDataViewCtrl(parent, id, pos, size, style, validator, name)
{
    m_model = new MyNewListModel;
    AssociateModel(m_model);
    m_model->DecRef(); // the control holds the model from here on

    const char* titles[] = {"文本字段", "地址簿字段"};
    for (unsigned int col = 0; col < 2; ++col) {
        auto* column = new wxDataViewColumn(utf8(titles[col]), new MyCustomListRenderer, col, 170, wxALIGN_CENTER,
                                            wxDATAVIEW_COL_RESIZABLE);
        AppendColumn(column);
    }
    // The renderer draws its first line 5 pixels below the row's top; the
    // toolkit's default height would cut it.
    SetRowHeight(26);
    ininItem();
}

namespace {

// Where the list renderer starts its text within a cell, plus a margin.
constexpr int kTextInset = 12;

} // namespace

wxArrayString LoadAddressMap::fieldTexts(const wxString& field, const wxFont& font)
{
    // The cell is as wide as these widths say, and the list renderer draws
    // its text 10 pixels in, in a font of its own: measure in that font and
    // the given one, take the wider, and add the inset, so no name is cut.
    wxScreenDC dc;
    const auto widthOf = [&dc, &field](const wxFont& measured) {
        dc.SetFont(measured);
        return dc.GetTextExtent(field).GetWidth();
    };
    const wxFont drawn(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                       wxString::FromUTF8("微软雅黑"));
    const int width = std::max(widthOf(font.IsOk() ? font : *wxNORMAL_FONT), widthOf(drawn)) + kTextInset;
    wxArrayString texts;
    texts.Add(field);
    texts.Add(wxEmptyString);
    texts.Add("0");
    texts.Add("0");
    texts.Add(wxString::Format("%d", width));
    texts.Add("0");
    texts.Add("false");
    texts.Add("0");
    return texts;
}

void LoadAddressMap::ininItem()
{
    for (const char* field : {"姓名", "电子邮件地址", "手机"}) {
        // Measured in the font the rows are drawn in, so no name is cut.
        const wxArrayString texts = fieldTexts(utf8(field), GetFont());
        m_model->AppendItem(std::vector<wxArrayString>{texts, texts});
    }
}

void LoadAddressMap::SetItemValue(unsigned int row, unsigned int, const wxArrayString& texts)
{
    if (row >= m_model->GetCount())
        return;
    m_model->SetColValue(row, 1, texts);
}

wxArrayString LoadAddressMap::getcolvalue(unsigned int row) const
{
    wxVariant value;
    m_model->GetValueByRow(value, row, 0);
    return value.GetArrayString();
}

wxArrayString LoadAddressMap::getcol2value(unsigned int row) const
{
    wxVariant value;
    m_model->GetValueByRow(value, row, 1);
    return value.GetArrayString();
}

void LoadAddressMap::SelectItem(const wxDataViewItem& item, const wxString& mark)
{
    m_model->SetListItemSelected(item, mark);
}
