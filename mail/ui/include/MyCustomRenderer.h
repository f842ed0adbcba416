#pragma once

#include <wx/dataview.h>

// Draws a row of MyNewTreeModel: the folder or account icon of its image
// number, the title (shortened by AddThreeDot) in the row's colour, size and
// weight, and the number in red behind it; all white when selected.
class MyCustomRenderer : public wxDataViewCustomRenderer {
public:
    MyCustomRenderer();

    bool SetValue(const wxVariant& value) override;
    bool GetValue(wxVariant& value) const override;
    bool HasEditorCtrl() const override { return true; }
    wxWindow* CreateEditorCtrl(wxWindow* parent, wxRect labelRect, const wxVariant& value) override;
    bool GetValueFromEditorCtrl(wxWindow* editor, wxVariant& value) override;
    bool Render(wxRect rect, wxDC* dc, int state) override;
    wxSize GetSize() const override;
    bool ActivateCell(const wxRect& cell, wxDataViewModel* model, const wxDataViewItem& item, unsigned int col,
                      const wxMouseEvent* mouseEvent) override;

    // Shortens `text` (see shortenTitle); when cut, `out` becomes the new
    // text's extent at the reference's left edge.
    void AddThreeDot(wxRect& out, wxString& text, wxDC* dc, const wxRect& reference);

    // The icon path of an image number below the resource root; empty for
    // numbers without one.
    static wxString iconPath(long image);

    const wxString& title() const { return m_title; }
    const wxString& numberText() const { return m_number; }
    long image() const { return m_image; }
    const wxColour& colour() const { return m_colour; }

private:
    // The row's colour, or the text colour that reads on the view's ground
    // where the row's does not.
    wxColour readableColour() const;

    wxString m_title;
    wxString m_number;
    long m_image = 17;
    wxColour m_colour = *wxBLACK;
    int m_fontSize = 10;
    bool m_bold = false;
    bool m_selected = false;
    bool m_root = false;
};
