/*
 * Puts the address book frame on a host window, presses its buttons with hand-made events and
 * checks which pane is shown. Handlers on the outermost frame count the events that climb up to
 * it, one for the frame's own event type and one for plain button clicks.
 */
#include "AddressBookMain.h"

#include "OrgGuiSupport.h"

#include <wx/frame.h>

namespace {

using namespace zemto::test;

TEST(AddressBookFrame, SwitchesPanesAndTellsTheParent)
{
    auto* top = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(0, 0), wxSize(900, 700));
    // A frame's only child fills it: the address book sits on a host window.
    auto* host = new wxWindow(top, wxID_ANY);
    auto* frame = new AddressBookFrame(host, 77);
    top->Show();
    pump();
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
    EXPECT_TRUE(frame->mailPane()->IsShown());
    EXPECT_FALSE(frame->addressPane()->IsShown());
    EXPECT_EQ(frame->mailPane()->GetId(), 4602);
    EXPECT_EQ(frame->addressPane()->GetId(), 4603);

    int ours = 0;
    int clicks = 0;
    // Command events climb from the frame through the host to this window, carrying the id 77
    // given to the constructor.
    top->Bind(wxEVT_COMMAND_BUTTON, [&](ButtonEvent& event) {
        EXPECT_EQ(event.GetId(), 77);
        EXPECT_EQ(event.GetEventObject(), frame);
        ++ours;
    });
    top->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    // With equal types both handlers would run for one event and the counts would mean nothing.
    EXPECT_NE(wxEVT_COMMAND_BUTTON, wxEVT_BUTTON);

    const auto press = [&](int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    press(AddressBookFrame::kAddressButtonId);
    // Pressing the button of the pane already shown still tells the parent, hence a count of 2.
    press(AddressBookFrame::kAddressButtonId);
    EXPECT_TRUE(frame->addressPane()->IsShown());
    EXPECT_FALSE(frame->mailPane()->IsShown());
    EXPECT_EQ(ours, 2); // delivered before the press returned
    press(AddressBookFrame::kMailButtonId);
    EXPECT_TRUE(frame->mailPane()->IsShown());
    EXPECT_EQ(ours, 3);
    EXPECT_EQ(clicks, 0); // handled by the frame, and never a button click

    // Created by name, as the toolkit's dynamic classes are.
    wxObject* made = wxCreateDynamicObject("ButtonEvent");
    ASSERT_NE(made, nullptr);
    auto* event = dynamic_cast<ButtonEvent*>(made);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetEventType(), wxEVT_NULL);
    EXPECT_EQ(event->GetId(), 0);
    delete made;

    // The weak reference turns null once the window is deleted, so the test can ask about it
    // without touching the frame.
    wxWindowRef alive(frame);
    wxCommandEvent quit(wxEVT_MENU, AddressBookFrame::kQuitId);
    frame->GetEventHandler()->ProcessEvent(quit);
    pump();
    EXPECT_FALSE(alive);
    top->Destroy();
    pump();
}

} // namespace
