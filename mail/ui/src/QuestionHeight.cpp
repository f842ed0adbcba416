#include "QuestionHeight.h"

#include <algorithm>

namespace zemto::mail {

QuestionHeight questionHeight(int usual, int room, int text, int screen)
{
    if (text <= room)
        return {usual, text, false};
    const int grown = usual + (text - room);
    if (grown <= screen)
        return {grown, text, false};
    // The room grows with the dialog, pixel for pixel.
    const int dialog = std::max(usual, screen);
    return {dialog, room + (dialog - usual), true};
}

} // namespace zemto::mail
