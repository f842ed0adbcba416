// The mail-account settings panel: its first look, the accessors, the page
// switch, the modified flag and the change event; the anti-spam page.
// Screenshots: mail-account-settings.png, mail-account-server.png,
// mail-anti-spam.png.
#include "MailDialogLook.h"
#include "MyEvent.h"
#include "myNoteBook.h"

#include "MailGuiSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

namespace t = zemto::test;
using zemto::mail::utf8;

// Every test gets a new frame holding a new panel, so no value or modified flag carries over. The
// helpers stand in for the user: they set a control and then send the event that a real click
// would have sent.
class NoteBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "settings", wxPoint(0, 0), wxSize(560, 420));
        // The id 4242 comes back in the change event, where a test below checks it. The last
        // argument selects the content: 0 gives the account pages, 1 the anti-spam page.
        book = new myNoteBook(frame, 4242, wxDefaultPosition, wxDefaultSize, 0, "book", 0);
        frame->Show();
        t::pumpUntil([&] { return frame->IsShownOnScreen(); });
    }
    void TearDown() override
    {
        // Destroy() only queues a top-level window for deletion, so the loop has to be pumped
        // until the list is empty; otherwise the old frame would still be there when the next test
        // starts. The book goes with the frame as its child.
        frame->Destroy();
        t::pumpUntil([] { return wxTopLevelWindows.empty(); });
    }

    template <class T>
    T* ctrl(int id)
    {
        return t::byId<T>(book, id);
    }

    void tick(int id, bool on)
    {
        auto* box = ctrl<wxCheckBox>(id);
        // SetValue sends no event, so without the hand-made one below the panel's handler would
        // not run.
        box->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        // Handlers read the new state from the event's int as well as from the box, so both have
        // to agree.
        event.SetInt(on);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }

    void choose(wxChoice* choice, int item)
    {
        // As with the checkbox, SetSelection is silent and the event has to follow it.
        choice->SetSelection(item);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetInt(item);
        event.SetEventObject(choice);
        choice->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    myNoteBook* book = nullptr;
};

TEST_F(NoteBook, StartsOnTheSettingsPage)
{
    auto* setTab = ctrl<wxButton>(kNoteBookSetTabId);
    auto* serverTab = ctrl<wxButton>(kNoteBookServerTabId);
    ASSERT_TRUE(setTab && serverTab);
    EXPECT_EQ(setTab->GetBackgroundColour(), wxColour(153, 153, 153));
    EXPECT_EQ(setTab->GetForegroundColour(), *wxWHITE);
    EXPECT_EQ(serverTab->GetBackgroundColour(), *wxWHITE);
    // IsShown reports a control's own flag, not its parent's, so these checks hold only if the
    // page switch shows and hides the controls themselves.
    EXPECT_TRUE(ctrl<wxTextCtrl>(kNoteBookAliasId)->IsShown());
    EXPECT_FALSE(ctrl<wxTextCtrl>(kNoteBookRecvServerId)->IsShown());
    EXPECT_TRUE(ctrl<wxCheckBox>(kNoteBookTimedRecvId)->GetValue());
    EXPECT_EQ(ctrl<wxTextCtrl>(kNoteBookRecvMinutesId)->GetValue(), "");
    EXPECT_TRUE(ctrl<wxTextCtrl>(kNoteBookRecvMinutesId)->IsEnabled());
    EXPECT_FALSE(book->m_modified);
    EXPECT_EQ(book->GetAccountVerify(), utf8("和收件服务器相同"));
    EXPECT_TRUE(book->GetAccountStat());
    EXPECT_EQ(book->GetAccountProtocol(), "POP3");
    t::saveScreenshot(frame, "mail-account-settings.png");

    t::click(book, kNoteBookServerTabId);
    EXPECT_EQ(serverTab->GetBackgroundColour(), wxColour(153, 153, 153));
    EXPECT_EQ(setTab->GetBackgroundColour(), *wxWHITE);
    EXPECT_FALSE(ctrl<wxTextCtrl>(kNoteBookAliasId)->IsShown());
    // Counts through the ids, so those from kNoteBookAccountId to kNoteBookSendPortId must stay
    // consecutive and all belong to text boxes of the server page.
    for (int id = kNoteBookAccountId; id <= kNoteBookSendPortId; ++id)
        EXPECT_TRUE(ctrl<wxTextCtrl>(id)->IsShown()) << id;
    t::saveScreenshot(frame, "mail-account-server.png");
    t::click(book, kNoteBookSetTabId);
    EXPECT_TRUE(ctrl<wxTextCtrl>(kNoteBookAliasId)->IsShown());
    EXPECT_FALSE(ctrl<wxTextCtrl>(kNoteBookAccountId)->IsShown());
    EXPECT_FALSE(book->m_modified) << "switching pages changes no value";
}

TEST_F(NoteBook, AccessorsRoundTripAndMarkTheBookModified)
{
    book->SetAccountAlias(utf8("张三"));
    // Checked after the first setter alone, so it is the alias that set the flag.
    EXPECT_TRUE(book->m_modified);
    book->SetAccountSend(utf8("张三 <z@example.com>"));
    book->SetAccountText("z@example.com");
    book->SetAccountRecvServer("pop.example.com");
    book->SetAccountSendServer("smtp.example.com");
    book->SetAccountRecvPort("995");
    book->SetAccountSendPort("465");
    book->SetAccountRecvSSL(true);
    book->SetAccountSendSSL(true);
    book->SetAccountStarttls(true);
    // IMAP here and false below differ from the starting values, POP3 and true, so a setter that
    // did nothing would be noticed.
    book->SetAccountProtocol("IMAP");
    book->SetAccountStat(false);
    EXPECT_EQ(book->GetAccountAlias(), utf8("张三"));
    EXPECT_EQ(book->GetAccountSend(), utf8("张三 <z@example.com>"));
    EXPECT_EQ(book->GetAccountText(), "z@example.com");
    EXPECT_EQ(book->GetAccountRecvServer(), "pop.example.com");
    EXPECT_EQ(book->GetAccountSendServer(), "smtp.example.com");
    EXPECT_EQ(book->GetAccountRecvPort(), "995");
    EXPECT_EQ(book->GetAccountSendPort(), "465");
    EXPECT_TRUE(book->GetAccountRecvSSL() && book->GetAccountSendSSL() && book->GetAccountStarttls());
    EXPECT_EQ(book->GetAccountProtocol(), "IMAP");
    EXPECT_FALSE(book->GetAccountStat());

    struct Verify {
        const char* set;
        const char* get;
    } const verifies[] = {{"自定义", "自定义"}, {"不需要验证", "不需要验证"}, {"其他", "和收件服务器相同"}, {"", "和收件服务器相同"}};
    // The order matters: the unknown text follows "不需要验证", so reading back "和收件服务器相同" shows that
    // it resets the choice instead of keeping the previous one.
    for (const Verify& v : verifies) {
        book->SetAccountVerify(utf8(v.set));
        EXPECT_EQ(book->GetAccountVerify(), utf8(v.get)) << v.set;
    }
}

TEST_F(NoteBook, ReceiveInterval)
{
    auto* minutes = ctrl<wxTextCtrl>(kNoteBookRecvMinutesId);
    auto* timed = ctrl<wxCheckBox>(kNoteBookTimedRecvId);
    // Zero stands for no timed receiving: it unticks the box and disables the minutes, while 15
    // below turns both on again.
    book->SetAccountRecvTime(0);
    EXPECT_FALSE(timed->GetValue());
    EXPECT_FALSE(minutes->IsEnabled());
    EXPECT_EQ(minutes->GetValue(), "0");
    EXPECT_EQ(book->GetAccountRecvTime(), 0);
    book->SetAccountRecvTime(15);
    EXPECT_TRUE(timed->GetValue());
    EXPECT_TRUE(minutes->IsEnabled());
    EXPECT_EQ(minutes->GetValue(), "15");
    EXPECT_EQ(book->GetAccountRecvTime(), 15);
    // Typed texts: the number at the start, within an int.
    for (const auto& [typed, read] : {std::pair{"30 min", 30}, std::pair{"abc", 0},
                                      std::pair{"99999999999999999999", 0}}) {
        // ChangeValue sends no text event, so this tests only how the getter parses: "30 min"
        // gives 30, "abc" has no leading number and gives 0, and twenty nines exceed even 64 bits
        // and also give 0.
        minutes->ChangeValue(typed);
        EXPECT_EQ(book->GetAccountRecvTime(), read) << typed;
    }

    // By hand: unticking disables the box and puts 0 in it; ticking again
    // leaves the 0.
    book->SetAccountRecvTime(15);
    // Cleared so that only the tick below can set it again.
    book->m_modified = false;
    tick(kNoteBookTimedRecvId, false);
    EXPECT_FALSE(minutes->IsEnabled());
    EXPECT_EQ(minutes->GetValue(), "0");
    EXPECT_TRUE(book->m_modified);
    tick(kNoteBookTimedRecvId, true);
    EXPECT_TRUE(minutes->IsEnabled());
    EXPECT_EQ(minutes->GetValue(), "0");
}

TEST_F(NoteBook, OnlyHandledEditsSetModifiedAndTheChangeEventReachesTheParent)
{
    t::click(book, kNoteBookServerTabId);
    wxChoice* retention = nullptr;
    // Searches two levels down, the pages' direct children, and keeps the last choice that has
    // neither known id. The check of its selected text confirms that the right one was found.
    for (wxWindow* child : book->GetChildren()) // the retention choice has no id of its own
        for (wxWindow* inner : child->GetChildren())
            if (auto* c = dynamic_cast<wxChoice*>(inner); c && c->GetId() != kNoteBookVerifyId &&
                                                        c->GetId() != kNoteBookStateId)
                retention = c;
    ASSERT_TRUE(retention);
    EXPECT_EQ(retention->GetStringSelection(), utf8("保留1个月"));
    // Has to come before the verification choice: the flag is not reset in between, so afterwards
    // it could no longer show that retention leaves it alone.
    choose(retention, 2);
    EXPECT_FALSE(book->m_modified);
    choose(ctrl<wxChoice>(kNoteBookVerifyId), 1);
    EXPECT_TRUE(book->m_modified);

    int seen = 0;
    // Bound on the frame, not the book, so it counts only events that travel up to the parent.
    frame->Bind(wxEVT_COMMAND_MYNB_VALUE_CHANGE, [&](MyNBValueChangeEvent& event) {
        ++seen;
        EXPECT_EQ(event.GetId(), 4242);
        EXPECT_EQ(event.GetEventObject(), book);
    });
    book->ValueChangeEvent();
    // Read without pumping the loop, so the event has to be delivered within the call, and exactly
    // once.
    EXPECT_EQ(seen, 1);
}

// Does without the fixture, whose SetUp always builds the account pages, and so repeats its setup
// and teardown.
TEST(NoteBookAntiSpam, ShowsTheFilterPage)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "anti-spam", wxPoint(0, 0), wxSize(560, 420));
    auto* book = new myNoteBook(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "book", 1);
    frame->Show();
    t::pumpUntil([&] { return frame->IsShownOnScreen(); });
    // The alias box is absent here, not merely hidden as on the server page.
    EXPECT_FALSE(t::byId<wxTextCtrl>(book, kNoteBookAliasId));
    EXPECT_FALSE(book->m_modified);
    t::saveScreenshot(frame, "mail-anti-spam.png");
    frame->Destroy();
    t::pumpUntil([] { return wxTopLevelWindows.empty(); });
}

} // namespace
