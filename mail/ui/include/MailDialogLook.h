#pragma once

#include "DialogRules.h"

#include <wx/font.h>

// The look shared by the mail client's borderless dialogs, and where they
// may be dragged. Drag limits are offsets from the position the opener
// created the dialog at.
namespace zemto::mail {

// The confirmation and group-deletion dialogs.
inline constexpr zemto::app::DragLimits kDeleteDialogLimits{{-73, 535, -50, 462}, {-80, 1140, -50, 620}};
// The group editing and new-group dialogs.
inline constexpr zemto::app::DragLimits kGroupDialogLimits{{-73, 535, -50, 412}, {-80, 1140, -50, 570}};

// The first move of the group dialogs, from where they were created.
inline constexpr int kGroupFirstMoveX = 230;
inline constexpr int kGroupFirstMoveY = 180;

// The titles' font: the default font with the face "微软雅黑", 8 points.
wxFont titleFont();

// A UTF-8 text as a toolkit string.
inline wxString utf8(const char* text)
{
    return wxString::FromUTF8(text);
}

} // namespace zemto::mail
