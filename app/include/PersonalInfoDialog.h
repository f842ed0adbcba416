#pragma once

#include <wx/popupwin.h>

#include <functional>
#include <utility>

class wxStaticText;

// The popup below the main window's head image: the user's name on the first
// line, "Zemto账号: " and the user id on the second. The toolkit hides it when
// the user clicks elsewhere, the owner when the user presses Escape; the
// owner reuses the same object for each click. It stays 160 x 50 whatever
// its texts.
class PersonalInfoDialog : public wxPopupTransientWindow {
public:
    PersonalInfoDialog(wxWindow* parent, int style);
    ~PersonalInfoDialog() override;

    // Sets the name line (not the window's name).
    void SetName(const wxString& name) override;

    // The id line; its owner sets it with SetLabel.
    wxStaticText* idLine() const { return m_idLine; }
    wxStaticText* nameLine() const { return m_nameLine; }

    // Called when the toolkit puts the popup away after a click elsewhere;
    // Dismiss() calls nothing.
    void setOnDismiss(std::function<void()> onDismiss) { m_onDismiss = std::move(onDismiss); }

protected:
    void OnDismiss() override;

private:
    void initControls();
    void MyLayout();
    // Gives the three texts a font at which they fit the popup's fixed size.
    void fitLines();

    // Mouse events on the popup itself go no further.
    void OnMouseEvent(wxMouseEvent& event);
    void OnClose(wxCloseEvent& event);

    wxStaticText* m_nameLine = nullptr;
    wxStaticText* m_captionLine = nullptr;
    wxStaticText* m_idLine = nullptr;
    wxWindow* m_panel = nullptr;
    std::function<void()> m_onDismiss;

    wxDECLARE_EVENT_TABLE();
};
