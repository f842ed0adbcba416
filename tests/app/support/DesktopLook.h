#pragma once

// The desktop settings that window tests put the client's windows under (a
// dark theme, a large desktop font, settings the system cannot honour), and
// the checks that a text stays readable under them: its colour against the
// ground it lies on, and its extent against its control's box.
//
// Two ways to put a test program under a setting:
// - at run time, between the rows of a table in one process: applyLook()
//   changes the toolkit's settings (GtkSettings), and windows created after
//   the change show it (the toolkit and wx drop their cached theme colours
//   and fonts when these settings change). Restore the default with
//   applyLook(defaultLook()) before the next row. This only works while
//   GTK_THEME is not set in the environment: GTK_THEME wins over the
//   settings.
// - for the whole run, as a user's desktop sets it: environmentFor() gives
//   the variables (GTK_THEME, and an XDG_CONFIG_HOME whose
//   gtk-3.0/settings.ini names the font) to set before the toolkit starts,
//   e.g. in a CTest ENVIRONMENT property; writeGtkSettings() writes that
//   settings.ini.
//
// Plain header: include it in a window-test program that links zemto_app
// (which brings GTK's headers and libraries through pkg-config).

#include "ButtonGeometry.h"
#include "myButton.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/arrstr.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zemto::test {

// A desktop setting: the theme (with its dark variant or not) and the
// desktop font as gtk-font-name gives it ("" keeps the toolkit's default).
struct DesktopLook {
    const char* name;
    const char* theme; // GTK theme name; "Adwaita" is the toolkit's default
    bool dark;         // the theme's dark variant
    const char* font;  // gtk-font-name, e.g. "DejaVu Sans 16"; "" for the default
};

inline DesktopLook defaultLook() { return {"default", "Adwaita", false, ""}; }
inline DesktopLook darkLook() { return {"dark theme", "Adwaita", true, ""}; }
inline DesktopLook largeFontLook() { return {"16 pt font", "Adwaita", false, "DejaVu Sans 16"}; }
inline DesktopLook darkLargeLook() { return {"dark theme, 16 pt font", "Adwaita", true, "DejaVu Sans 16"}; }
// Settings a user may have that the system cannot honour: the toolkit
// falls back, and the client must neither crash nor cut its texts.
inline DesktopLook unknownThemeLook() { return {"unknown theme", "NoSuchTheme", false, ""}; }
inline DesktopLook missingFontLook() { return {"missing font", "Adwaita", false, "No Such Font Family 12"}; }
inline DesktopLook hugeFontLook() { return {"60 pt font", "Adwaita", false, "Sans 60"}; }

// The toolkit's default font name, read once before any change.
inline const std::string& toolkitDefaultFont()
{
    static const std::string font = [] {
        gchar* name = nullptr;
        g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
        std::string result = name ? name : "";
        g_free(name);
        return result;
    }();
    return font;
}

// Puts the running toolkit under `look`; windows created afterwards show it.
// Needs the toolkit started (wxEntryStart) and GTK_THEME unset.
inline void applyLook(const DesktopLook& look)
{
    const std::string font = *look.font ? look.font : toolkitDefaultFont();
    g_object_set(gtk_settings_get_default(), "gtk-theme-name", look.theme, "gtk-application-prefer-dark-theme",
                 look.dark ? TRUE : FALSE, "gtk-font-name", font.c_str(), nullptr);
}

// Writes <configHome>/gtk-3.0/settings.ini naming `font` as the desktop font
// (and the dark variant when `dark`), as a desktop's settings daemon would.
inline void writeGtkSettings(const std::filesystem::path& configHome, const std::string& font, bool dark = false)
{
    std::filesystem::create_directories(configHome / "gtk-3.0");
    std::ofstream ini(configHome / "gtk-3.0" / "settings.ini");
    ini << "[Settings]\n";
    if (!font.empty())
        ini << "gtk-font-name = " << font << "\n";
    if (dark)
        ini << "gtk-application-prefer-dark-theme = 1\n";
}

// The environment that puts a whole program run under `look`, with
// `configHome` as the XDG_CONFIG_HOME whose settings.ini it writes.
inline std::vector<std::pair<std::string, std::string>> environmentFor(const DesktopLook& look,
                                                                       const std::filesystem::path& configHome)
{
    writeGtkSettings(configHome, look.font);
    return {{"GTK_THEME", std::string(look.theme) + (look.dark ? ":dark" : "")},
            {"XDG_CONFIG_HOME", configHome.string()}};
}

// --- Colour -------------------------------------------------------------

// How a text reads on its ground in a picture of it: the ground is the
// colour most pixels of `area` have, the text the pixel that stands out
// most from it. Returns the contrast ratio of the two (1 when nothing
// stands out: no text drawn, or text in the ground's own colour).
inline double textContrast(const wxImage& picture, const wxRect& area)
{
    const wxRect inside = area.Intersect(wxRect(picture.GetSize()));
    if (inside.IsEmpty())
        return 1.0;
    std::map<unsigned long, int> counts;
    for (int y = inside.GetTop(); y <= inside.GetBottom(); ++y)
        for (int x = inside.GetLeft(); x <= inside.GetRight(); ++x)
            ++counts[(static_cast<unsigned long>(picture.GetRed(x, y)) << 16) |
                     (static_cast<unsigned long>(picture.GetGreen(x, y)) << 8) | picture.GetBlue(x, y)];
    const unsigned long mode =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    const wxColour ground((mode >> 16) & 0xff, (mode >> 8) & 0xff, mode & 0xff);
    double best = 1.0;
    for (const auto& [rgb, count] : counts)
        best = std::max(best, zemto::app::contrastRatio(wxColour((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff),
                                                        ground));
    return best;
}

// Whether a text with contrast `seen` under a setting reads as well as it
// must: at least 3:1, and not clearly less than the `usual` contrast the
// same text has under the default theme (a design's own grey text, under
// 3:1 by intent, only has to keep what it has).
inline bool readsAsWell(double seen, double usual)
{
    const double needed = std::min(3.0, usual) * 0.9;
    return seen >= needed && seen >= std::min(usual, 21.0) * 0.6;
}

// --- Extent -------------------------------------------------------------

// The extent of `text` (lines split at "\n") in `control`'s own font.
inline wxSize textExtent(const wxWindow* control, const wxString& text)
{
    const wxFont font = control->GetFont();
    wxSize extent;
    for (const wxString& line : wxSplit(text, '\n', '\0')) {
        wxCoord width = 0;
        wxCoord height = 0;
        control->GetTextExtent(line.empty() ? wxString("W") : line, &width, &height, nullptr, nullptr, &font);
        extent.x = std::max(extent.x, line.empty() ? 0 : static_cast<int>(width));
        extent.y += height;
    }
    return extent;
}

// The room a control leaves its text: its box less what it draws around
// the text (a check box's mark, a button's frame). Rough but on the safe
// side: a text that passes its room here is cut on screen.
inline wxSize textRoom(const wxWindow* control)
{
    wxSize room = control->GetSize();
    if (dynamic_cast<const wxCheckBox*>(control))
        room.x -= 16; // the check mark; GTK's is 14 pixels with a small gap
    else if (dynamic_cast<const wxButton*>(control))
        room -= wxSize(4, 2); // the frame; a borderless button draws none
    else if (dynamic_cast<const wxTextCtrl*>(control))
        room -= wxSize(4, 4);
    return room;
}

// What is wrong with how `control` holds `text`, or "" when it fits: the
// text runs past its room, or the control stands partly outside its
// parent's client area (which cuts it).
inline std::string extentFault(const wxWindow* control, const wxString& text)
{
    // The rounded buttons paint their caption in a font of their own, not
    // the desktop's: only their place is checked.
    const auto* painted = dynamic_cast<const myButton*>(control);
    const bool ownFont = painted && (painted->look() == static_cast<int>(ButtonLook::Grey) ||
                                     painted->look() == static_cast<int>(ButtonLook::Orange));
    const wxSize extent = ownFont ? wxSize() : textExtent(control, text);
    const wxSize room = textRoom(control);
    std::string fault;
    // A line box is a few pixels taller than its glyphs, which may run into
    // the gap around the control without being cut.
    const int lineSpacing = 4;
    if (extent.x > room.x || extent.y > room.y + lineSpacing)
        fault = "text " + std::to_string(extent.x) + "x" + std::to_string(extent.y) + " in room " +
                std::to_string(room.x) + "x" + std::to_string(room.y);
    if (const wxWindow* parent = control->GetParent(); parent && !control->IsTopLevel()) {
        const wxRect box = control->GetRect();
        if (!wxRect(parent->GetClientSize()).Contains(box))
            fault += (fault.empty() ? "" : "; ") + std::string("control partly outside its parent");
    }
    if (const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(control)); top && top != control) {
        const wxRect box(top->ScreenToClient(control->GetScreenPosition()), control->GetSize());
        if (!wxRect(top->GetClientSize()).Contains(box))
            fault += (fault.empty() ? "" : "; ") + std::string("control partly outside its window");
    }
    return fault;
}

// --- Walking a window ---------------------------------------------------

// A control that shows a text: the text and where it lies on screen.
struct ShownText {
    wxWindow* control;
    wxString text;
    wxRect screenArea; // the part of the control the text is drawn in
};

// Every shown control below `top` (its own top-level window only) that
// draws a text: labels, check-box labels, buttons and text boxes with
// text in them. The area of a check box leaves its mark out.
inline void collectTexts(wxWindow* top, std::vector<ShownText>& out)
{
    for (wxWindow* child : top->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        wxString text;
        if (auto* box = dynamic_cast<wxTextCtrl*>(child))
            text = box->GetValue();
        else if (auto* painted = dynamic_cast<myButton*>(child))
            text = painted->m_label; // painted by the button itself
        else if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child) ||
                 dynamic_cast<wxButton*>(child) || child->GetClassInfo()->IsKindOf(wxCLASSINFO(wxControl)))
            text = child->GetLabel();
        text.Replace("&", "");
        if (!text.Trim().Trim(false).empty()) {
            wxRect area = child->GetScreenRect();
            if (dynamic_cast<wxCheckBox*>(child)) {
                const int width = std::min(area.width, textExtent(child, text).x);
                area.x = area.GetRight() + 1 - width;
                area.width = width;
            }
            out.push_back({child, text, area});
        }
        collectTexts(child, out);
    }
}

inline std::vector<ShownText> shownTexts(wxWindow* top)
{
    std::vector<ShownText> texts;
    collectTexts(top, texts);
    return texts;
}

// Checks one shown text of `window` on its screenshot `picture` (saved as
// `shot`) under `look`: its contrast reads as well as under the default
// setting, whose figure `usual` keeps by `what` (the first look measured
// sets it), and its extent fits its control.
inline void expectTextReadsAndFits(const wxImage& picture, const wxWindow* window, const ShownText& each,
                                   const std::string& what, const DesktopLook& look, const std::string& shot,
                                   std::map<std::string, double>& usual)
{
    const wxPoint origin = window->GetScreenPosition();
    const double seen =
        textContrast(picture, wxRect(each.screenArea.GetPosition() - origin, each.screenArea.GetSize()));
    if (usual.find(what) == usual.end())
        usual[what] = seen;
    EXPECT_TRUE(readsAsWell(seen, usual[what]))
        << look.name << ", " << what << ": contrast " << seen << " against " << usual[what]
        << " under the default theme (" << shot << ")";
    EXPECT_EQ(extentFault(each.control, each.text), "") << look.name << ", " << what;
}

} // namespace zemto::test
