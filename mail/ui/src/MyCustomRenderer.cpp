/*
 * Paints one data-view cell from an "arrstring" variant holding at least eight texts. SetValue
 * unpacks the texts into members, and Render reads those members to draw an icon, a title and a
 * count from left to right, so the value has to be set before the cell is painted. Editing works
 * on the first text alone: it fills a text control, and the edited text travels back as a list of
 * one.
 */
#include "MyCustomRenderer.h"

#include "AddressRows.h"
#include "MailDialogLook.h"
#include "ResourceBitmap.h"

#include <wx/dataview.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <iostream>

namespace {

long number(const wxString& text)
{
    return zemto::mail::leadingNumber(text.utf8_string());
}

} // namespace

// The type name has to match what the model's GetColumnType reports, or the view refuses to hand
// the value over.
MyCustomRenderer::MyCustomRenderer() : wxDataViewCustomRenderer("arrstring", wxDATAVIEW_CELL_EDITABLE, 0) {}

// The position in the table is the image number stored by the model, so entries must keep their
// order. An index outside the table gives an empty path, which Render takes as "no icon".
wxString MyCustomRenderer::iconPath(long image)
{
    static const char* const paths[] = {
        "image/mainInterFace/MailFolderImage/帐号.png",   "image/mainInterFace/treeCtrlImage/F2.png",
        "image/mainInterFace/treeCtrlImage/f3.png",        "image/mainInterFace/treeCtrlImage/f4.png",
        "image/mainInterFace/treeCtrlImage/yy7.png",       "image/mainInterFace/treeCtrlImage/yy8.png",
        "image/mainInterFace/treeCtrlImage/yy9.png",       "image/mainInterFace/treeCtrlImage/yy10.png",
        "image/mainInterFace/treeCtrlImage/yy11.png",      "image/mainInterFace/treeCtrlImage/yy12.png",
        "image/mainInterFace/MailFolderImage/已发送.png",  "image/mainInterFace/MailFolderImage/已删除.png",
        "image/mainInterFace/MailFolderImage/垃圾邮件.png", "image/mainInterFace/MailFolderImage/收件箱.png",
        "image/mainInterFace/MailFolderImage/草稿箱.png",  "image/mainInterFace/MailFolderImage/发件箱.png",
        "image/mainInterFace/MailFolderImage/添加账号.png",
    };
    // The quotient is the entry count, 17, so 16 is the last valid index and 17 already falls
    // outside.
    if (image < 0 || image >= static_cast<long>(sizeof paths / sizeof paths[0]))
        return wxString();
    return wxString::FromUTF8(paths[image]);
}

bool MyCustomRenderer::SetValue(const wxVariant& value)
{
    // Guards the fixed indexes 0 to 7 below. A refused value leaves the members as the previous
    // call set them.
    if (value.GetType() != "arrstring" || value.GetArrayString().size() < 8)
        return false;
    const wxArrayString texts = value.GetArrayString();
    m_title = texts[0];
    m_number = wxString::FromUTF8(zemto::mail::treeNumberText(texts[1].utf8_string()));
    // An empty text becomes 17, one past the last icon, so the cell is drawn without one.
    m_image = texts[2].empty() ? 17 : number(texts[2]);
    const zemto::mail::Rgb rgb = zemto::mail::parseColourTriple(texts[3].utf8_string());
    m_colour = wxColour(rgb.red, rgb.green, rgb.blue, 255);
    // Only an empty text gets the default of 10; a zero or negative number is kept, and Render
    // then leaves the font size of the drawing context alone.
    m_fontSize = texts[4].empty() ? 10 : static_cast<int>(number(texts[4]));
    m_bold = !texts[5].empty() && number(texts[5]) == 1;
    m_selected = texts[6] == "1";
    m_root = texts[7] == "1";
    return true;
}

bool MyCustomRenderer::GetValue(wxVariant&) const
{
    std::cout << "\nOn GetValue:" << std::flush;
    return true;
}

wxWindow* MyCustomRenderer::CreateEditorCtrl(wxWindow* parent, wxRect labelRect, const wxVariant& value)
{
    // Returning null means that no editor opens for this cell.
    if (value.GetType() != "arrstring" || value.GetArrayString().size() < 6)
        return nullptr;
    return new wxTextCtrl(parent, wxID_ANY, value.GetArrayString()[0], labelRect.GetPosition(),
                          labelRect.GetSize(), 0);
}

bool MyCustomRenderer::GetValueFromEditorCtrl(wxWindow* editor, wxVariant& value)
{
    // The cast holds because CreateEditorCtrl creates nothing but a wxTextCtrl.
    const wxString text = static_cast<wxTextCtrl*>(editor)->GetValue();
    wxArrayString texts;
    texts.Add(text);
    value = texts;
    std::cout << "\nGetValueFromEditorCtrl:" << text.utf8_string() << std::flush;
    return true;
}

wxSize MyCustomRenderer::GetSize() const
{
    return wxSize(60, 20);
}

bool MyCustomRenderer::ActivateCell(const wxRect &, wxDataViewModel *,
                                    const wxDataViewItem &, unsigned int,
                                    const wxMouseEvent *mouseEvent) {
  if (mouseEvent)
    std::cout << "\nActivateCell"
              << wxString::Format("via mouse at %d, %d", mouseEvent->GetX(),
                                  mouseEvent->GetY())
                     .utf8_string()
              << std::flush;
  else
    std::cout << "\nActivateCell"
              << "from keyboard" << std::flush;
  std::cout << "\nActivateCell" << std::flush;
  return false;
}

// Changes both out and text only when the title is really shortened. Otherwise they stay as the
// caller filled them, so the caller must put the full title's extent into out beforehand.
void MyCustomRenderer::AddThreeDot(wxRect& out, wxString& text, wxDC* dc, const wxRect& reference)
{
    std::string shortened = text.utf8_string();
    if (!zemto::mail::shortenTitle(shortened))
        return;
    text = wxString::FromUTF8(shortened);
    // Measured again after shortening, because the count is placed right behind the visible text.
    const wxSize size = dc->GetTextExtent(text);
    out = wxRect(reference.x, 0, size.x, size.y);
}

// The renderer's owner is its column, and the column's owner is the control; without a column a
// null window is passed on.
wxColour MyCustomRenderer::readableColour() const
{
    // The view keeps the theme's ground, dark under a dark theme: a row
    // colour that does not read on it (the usual black) gives way to the
    // text that does.
    return zemto::mail::readableOnView(m_colour, GetOwner() ? GetOwner()->GetOwner() : nullptr);
}

bool MyCustomRenderer::Render(wxRect rect, wxDC* dc, int)
{
    const int x = rect.x, y = rect.y, h = rect.height;
    // Selection overrides the row's own colour. This changer and the font changer below restore
    // the drawing context when they go out of scope, so the next cell starts unaffected.
    wxDCTextColourChanger colour(*dc, m_selected ? *wxWHITE : readableColour());
    wxFont font = dc->GetFont();
    if (m_fontSize > 0)
        font.SetPointSize(m_fontSize);
    font.SetWeight(m_bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    wxDCFontChanger fontChanger(*dc, font);

    int textStart = x + 5;
    const wxString path = iconPath(m_image);
    if (!path.empty()) {
        // The space is reserved as soon as a path exists, even if the image fails to load, which
        // keeps the titles of such rows aligned.
        textStart = x + 25;
        const wxImage image = zemto::app::resourceImage(path, wxBITMAP_TYPE_PNG);
        if (image.IsOk())
            dc->DrawBitmap(wxBitmap(image), x + 5, y + (h - image.GetHeight()) / 2, true);
    }
    // Text extents depend on the current font, so measuring has to follow the font change above.
    const wxSize numberSize = dc->GetTextExtent(m_number);
    wxString title = m_title;
    const wxSize titleSize = dc->GetTextExtent(title);
    wxRect out(textStart, 0, titleSize.x, titleSize.y);
    wxRect reference = rect;
    reference.x = textStart;
    AddThreeDot(out, title, dc, reference);
    dc->DrawText(title, out.x, y + (h - out.height) / 2);
    if (!m_number.empty()) {
        wxDCTextColourChanger red(*dc, m_selected ? *wxWHITE : wxColour(255, 0, 0));
        // With rect.x at 10, an icon and a title 60 wide, the title starts at 35 and the count at
        // 35 + 60 + 4 = 99.
        dc->DrawText(m_number, out.x + out.width + 4, y + (h - numberSize.y) / 2);
    }
    return true;
}
