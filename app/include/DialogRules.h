#pragma once

#include <wx/gdicmn.h>

#include <optional>
#include <string>

// Texts and bounds of the client's borderless dialogs (About, settings), as
// plain functions that need no display. Texts are UTF-8.
namespace zemto::app {

// Deployment texts of the About box: the maker's name and its hotline number.
inline constexpr const char* kMakerNameKey = "about.maker.name";
inline constexpr const char* kHotlineKey = "about.service.hotline";

// The client's caption: the main window's title, also the title of the
// message boxes its dialogs show.
inline constexpr const char* kClientCaption = "Zemto云";

// The label of the one button of the client's message boxes.
inline constexpr const char* kOkLabel = "确定";

// "Zemto云 " followed by the installed version.
std::string aboutVersionText(const std::string& version);

// The rights notice; only the fixed part when no maker name is configured.
std::string rightsText(const std::string& makerName);

// "客服热线：" followed by the hotline number.
std::string hotlineText(const std::string& number);

// The answer of the version check: a newer version exists when the installed
// version sorts before the store version byte by byte (so "1.0.10" counts as
// older than "1.0.9", and "" as older than anything).
std::string updateNotice(const std::string& installedVersion, const std::string& storeVersion);

// Where a borderless dialog may be dragged, as offsets from its anchor: it
// moves to (x, y) only when anchor.x + left < x < anchor.x + right and
// anchor.y + top < y < anchor.y + bottom (all limits strict).
struct DragBounds {
    int left;
    int right;
    int top;
    int bottom;
};

// The bounds a dialog uses normally and when its opener asks for wide ones.
struct DragLimits {
    DragBounds normal;
    DragBounds wide;
};

// The About and settings dialogs' bounds.
inline constexpr DragLimits kDialogDragLimits{{-73, 458, -50, 412}, {-80, 1070, -58, 570}};

bool dragAllowed(const wxPoint& base, const wxPoint& candidate, const DragBounds& bounds);

// Whether a dialog whose drag bounds are anchored at `base` may move to
// `candidate` within kDialogDragLimits; `wideBounds` selects the larger bounds.
bool dragAllowed(const wxPoint& base, const wxPoint& candidate, bool wideBounds);

// A drag of a borderless dialog by the pointer (screen coordinates). The
// press takes the pointer's offset from the dialog's corner; until the
// release the dialog keeps the pointer at that offset, so it moves exactly as
// far as the pointer does. Motion that no press of this drag started moves
// nothing: an offset left from an earlier drag would make the dialog jump.
class DialogDrag {
public:
    void press(const wxPoint& pointer, const wxPoint& dialogCorner)
    {
        m_offset = pointer - dialogCorner;
        m_active = true;
    }
    void release() { m_active = false; }
    bool active() const { return m_active; }

    // Where the dialog's corner goes with the pointer at `pointer`; nothing
    // outside a drag.
    std::optional<wxPoint> follow(const wxPoint& pointer) const
    {
        if (!m_active)
            return std::nullopt;
        return pointer - m_offset;
    }

private:
    wxPoint m_offset;
    bool m_active = false;
};

} // namespace zemto::app
