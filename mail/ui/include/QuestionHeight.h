#pragma once

// How tall a question dialog (the hint and the confirmation dialog) is for
// the question it shows. The width never changes; a question taller than the
// room the dialog has for it at its usual height makes the dialog grow by the
// difference, as far as the screen allows, and beyond that the question
// scrolls in the room the dialog then has. All heights are in pixels.
namespace zemto::mail {

struct QuestionHeight {
    int dialog = 0;       // the dialog's height
    int text = 0;         // the height the question is shown in
    bool scrolls = false; // the question is taller than `text`
};

// `usual`: the dialog's height for a question that fits; `room`: the height
// the question has at that size; `text`: the height of the wrapped question;
// `screen`: the most the dialog may take on its display. The dialog is never
// made lower than `usual`, even on a screen lower than that.
QuestionHeight questionHeight(int usual, int room, int text, int screen);

} // namespace zemto::mail
