#pragma once

// The mail windows under the desktop settings users run (a dark theme, a
// 16 pt desktop font): each window of a table is opened under each setting
// in turn, in one process, and every text it shows is checked against the
// ground it lies on (its contrast, seen in a screenshot, at least 3:1 and
// not clearly lower than under the default theme) and against its control's
// box (its extent). Screenshots: mail-look-<window>-<setting>.png.

#include "../../app/support/DesktopLook.h"
#include "../../app/support/GuiSupport.h"

#include "myButton.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zemto::test {

// A window of the table: `open` creates and shows it (a top-level window),
// the table destroys it.
struct LookWindow {
    const char* name;
    std::function<wxTopLevelWindow*()> open;
};

namespace look_detail {

inline std::string fileSafe(std::string text)
{
    for (char& c : text)
        if (c == ' ' || c == ',')
            c = '-';
    return text;
}

// The painted buttons (their caption is drawn, not a label), the choices
// (their selection) and the lists (their rows) below `top`, as shown texts.
inline void collectDrawnTexts(wxWindow* top, std::vector<ShownText>& out)
{
    for (wxWindow* child : top->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        if (dynamic_cast<wxDataViewCtrl*>(child)) {
            // The rows of a list, as one text: the lower half of the view,
            // clear of its header and its frame.
            wxRect rows = child->GetScreenRect();
            rows.y += rows.height / 2;
            rows.height = rows.height / 2 - 3;
            rows.Deflate(3, 0);
            out.push_back({child, "rows", rows});
            continue;
        }
        if (auto* button = dynamic_cast<myButton*>(child); button && !button->m_label.empty())
            out.push_back({child, button->m_label, child->GetScreenRect()});
        else if (auto* choice = dynamic_cast<wxChoice*>(child); choice && !choice->GetStringSelection().empty())
            out.push_back({child, choice->GetStringSelection(), child->GetScreenRect()});
        collectDrawnTexts(child, out);
    }
}

} // namespace look_detail

// Opens every window of `windows` under the default setting and then under
// each of `looks`, checks each shown text, and puts the toolkit back under
// the default setting. Needs GTK_THEME unset in the environment.
inline void checkTextsUnderLooks(const std::vector<LookWindow>& windows, const std::vector<DesktopLook>& looks)
{
    std::vector<DesktopLook> all{defaultLook()};
    all.insert(all.end(), looks.begin(), looks.end());
    // The contrast of each text under the default setting, by window and text.
    std::map<std::string, double> usual;
    // How much lower than they need the choices are under the default setting.
    std::map<std::string, int> usualShortfall;
    for (const DesktopLook& look : all) {
        applyLook(look);
        pump();
        const bool isDefault = std::string(look.name) == defaultLook().name;
        for (const LookWindow& row : windows) {
            SCOPED_TRACE(std::string(row.name) + " under " + look.name);
            wxTopLevelWindow* window = row.open();
            ASSERT_TRUE(window);
            pumpUntil([&] { return window->IsShownOnScreen(); }, std::chrono::seconds(10));
            pump();
            std::vector<ShownText> texts = shownTexts(window);
            look_detail::collectDrawnTexts(window, texts);
            const wxPoint corner = window->GetScreenPosition();
            const auto keyOf = [&](const ShownText& text) {
                return std::string(row.name) + ": " + text.text.utf8_string();
            };
            // The contrast of each text in a screenshot; taken again for a
            // few seconds while a text does not read, as the screen may lag
            // behind the window's painting.
            std::vector<double> contrasts;
            const auto allRead = [&] {
                for (size_t i = 0; i < texts.size(); ++i)
                    if (!readsAsWell(contrasts[i], usual.count(keyOf(texts[i])) ? usual[keyOf(texts[i])] : 4.5))
                        return false;
                return true;
            };
            const auto measure = [&] {
                const wxImage shot = saveScreenshot(
                    window, look_detail::fileSafe(std::string("mail-look-") + row.name + "-" + look.name + ".png"));
                contrasts.clear();
                for (const ShownText& text : texts) {
                    wxRect area = text.screenArea;
                    area.Offset(-corner);
                    contrasts.push_back(shot.IsOk() ? textContrast(shot, area) : 1.0);
                }
                return isDefault || allRead();
            };
            if (!measure())
                pumpUntil(measure, std::chrono::seconds(3));
            for (size_t i = 0; i < texts.size(); ++i) {
                const ShownText& text = texts[i];
                const std::string key = keyOf(text);
                const double contrast = contrasts[i];
                if (isDefault) {
                    usual[key] = contrast;
                } else {
                    const double before = usual.count(key) ? usual[key] : 4.5;
                    EXPECT_TRUE(readsAsWell(contrast, before))
                        << key << ": contrast " << contrast << " on its ground, " << before << " by default";
                }
                if (auto* box = dynamic_cast<wxTextCtrl*>(text.control)) {
                    // A text box scrolls a text wider than itself; its
                    // height must hold the text.
                    EXPECT_LE(textExtent(box, text.text).y, textRoom(box).y) << key << ": text lower than its box";
                } else if (dynamic_cast<wxStaticBox*>(text.control)) {
                    // A static box's label: its text against its room. Its
                    // place is not checked: under a window manager the
                    // toolkit reports a box a few pixels larger than it
                    // draws it.
                    EXPECT_LE(textExtent(text.control, text.text).x, text.control->GetSize().x) << key;
                } else if (!dynamic_cast<myButton*>(text.control) && !dynamic_cast<wxDataViewCtrl*>(text.control)) {
                    // A painted button draws its caption at a fixed place
                    // in the design's font: its box is the design's. A
                    // list's rows are drawn by its renderers.
                    EXPECT_EQ(extentFault(text.control, text.text), "") << key;
                }
                // A choice lower than the toolkit needs for its text shows
                // the text cut: by no more than under the default setting
                // (the design makes some a little lower).
                if (dynamic_cast<wxChoice*>(text.control)) {
                    const int shortfall = text.control->GetBestSize().y - text.control->GetSize().y;
                    if (isDefault)
                        usualShortfall[key] = shortfall;
                    else
                        EXPECT_LE(shortfall, std::max(0, usualShortfall[key]) + 2)
                            << key << ": lower than its text needs";
                }
            }
            window->Destroy();
            pumpUntil([&] { return wxTopLevelWindows.GetCount() <= 1 || !wxTopLevelWindows.Find(window); });
            pump();
        }
    }
    applyLook(defaultLook());
    pump();
}

} // namespace zemto::test
