#pragma once

#include "AddressRows.h"

#include <wx/bitmap.h>
#include <wx/dataview.h>

#include <functional>

// Draws one row of MyNewListModel as a two-line cell: line 1 (bold when
// text 7 is "1"), line 2 in grey, an optional badge circle with initials,
// the mark "(未注册)" in red, and the attachment and sent icons behind
// line 2. Text 6 "1" draws the texts white; other marks ("true"/"false")
// leave the look to the view's own selection highlight.
class MyCustomListRenderer : public wxDataViewCustomRenderer {
public:
    MyCustomListRenderer();

    // Fewer than eight texts: false, and the cell draws empty rather than
    // with the state of the row drawn before. Eight to ten texts carry no
    // badge or mark.
    bool SetValue(const wxVariant& value) override;
    bool GetValue(wxVariant& value) const override;
    bool Render(wxRect rect, wxDC* dc, int state) override;
    wxSize GetSize() const override;
    bool ActivateCell(const wxRect& cell, wxDataViewModel* model, const wxDataViewItem& item, unsigned int col,
                      const wxMouseEvent* mouseEvent) override;

    // The badge colour read from a colour text (empty keeps it).
    void Str2Colour(const wxString& text);
    // Strokes the badge circle inside `box`.
    void MyDrawCircel(const wxRect& box, wxDC* dc);

    const wxString& line1() const { return m_line1; }
    const wxString& badgeText() const { return m_badge; }

    // The width inside a badge circle of `radius` that a text of
    // `textHeight` centred on it may take.
    static int badgeRoom(int radius, int textHeight);
    // The longest head of `text` no wider than `room`, as `measure` gives
    // widths (empty when not even one character fits).
    static wxString fitBadge(const wxString& text, int room, const std::function<int(const wxString&)>& measure);
    const wxColour& badgeColour() const { return m_badgeColour; }
    bool unregistered() const { return m_unregistered; }
    bool white() const { return m_white; }

private:
    void drawText(wxDC* dc, const wxString& text, const wxRect& rect);

    wxString m_line1;
    wxString m_line2;
    bool m_attachment = false;
    bool m_sent = false;
    bool m_white = false;
    bool m_bold = false;
    long long m_width1 = 0;
    long long m_width2 = 0;
    wxString m_badge;
    wxColour m_badgeColour{255, 0, 0};
    bool m_unregistered = false;
    wxBitmap m_attachmentIcon;
    wxBitmap m_sentIcon;
};
