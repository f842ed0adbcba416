/*
 * Checks the application's own wxWidgets event classes: that they can be created from their names,
 * start with the expected payload, have distinct event types and survive cloning. Creation by name
 * goes through wxWidgets' run-time class table and yields a default-constructed object, while the
 * clone tests use the constructors that take a type and an id. Cloning matters because wxWidgets
 * queues a copy of a posted event, so a payload field that Clone drops would be lost on the way to
 * its handler. The last test fixes the index rules of SetVecString.
 */
#include "MyEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// These strings must match the class names registered with wxWidgets exactly. A new event class
// needs its name here and its event type in the distinctness test below.
const char* const kClassNames[] = {
    "MyRemaskEvent", "MyTreeItemClickedEvent", "NewAccountOkClickedEvent", "MyNBValueChangeEvent",
    "MyStarChangeEvent", "MyCustomEvent", "MyDataViewSelectChangeEvent", "MyReadStatChangeEvent",
    "SetUpGroupEvent", "EditGroupEvent", "MySetUpAccountEvent", "CEFRightMenuEvent",
    "MyShiftAndCtrlEvent", "MyAddressBookTreeCtrlItemClickEvent", "MyApplicationClickedEvent",
};

TEST(AppMyEvent, EveryClassIsCreatableByNameWithNullTypeAndIdZero)
{
    for (const char* name : kClassNames) {
        // Gives null for a name that is not registered, which the next line turns into a failure
        // naming the class.
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(name));
        ASSERT_TRUE(object) << name;
        auto* event = dynamic_cast<wxCommandEvent*>(object.get());
        ASSERT_NE(event, nullptr) << name;
        EXPECT_EQ(event->GetEventType(), wxEVT_NULL) << name;
        EXPECT_EQ(event->GetId(), 0) << name;
        EXPECT_STREQ(wxString(event->GetClassInfo()->GetClassName()).utf8_str(), name);
        EXPECT_TRUE(event->GetClassInfo()->IsKindOf(wxCLASSINFO(wxCommandEvent))) << name;
    }
}

TEST(AppMyEvent, CreatedByNameWithTheInitialPayload)
{
    std::unique_ptr<wxObject> tree(wxCreateDynamicObject("MyTreeItemClickedEvent"));
    // The casts in this test are unchecked: they rely on each name creating its own class, which
    // the test above covers.
    auto* treeEvent = static_cast<MyTreeItemClickedEvent*>(tree.get());
    // The numbers start at -1, not 0, so an event nobody has filled in can be told from one that
    // carries 0.
    EXPECT_EQ(treeEvent->m_firstNumber, -1);
    EXPECT_EQ(treeEvent->m_secondNumber, -1);
    EXPECT_TRUE(treeEvent->m_texts.empty());

    std::unique_ptr<wxObject> keys(wxCreateDynamicObject("MyShiftAndCtrlEvent"));
    auto* keysEvent = static_cast<MyShiftAndCtrlEvent*>(keys.get());
    EXPECT_FALSE(keysEvent->m_shift);
    EXPECT_FALSE(keysEvent->m_ctrl);

    std::unique_ptr<wxObject> star(wxCreateDynamicObject("MyStarChangeEvent"));
    EXPECT_FALSE(static_cast<MyStarChangeEvent*>(star.get())->m_starred);

    std::unique_ptr<wxObject> book(wxCreateDynamicObject("MyAddressBookTreeCtrlItemClickEvent"));
    EXPECT_EQ(static_cast<MyAddressBookTreeCtrlItemClickEvent*>(book.get())->m_firstText, "");
    EXPECT_EQ(static_cast<MyAddressBookTreeCtrlItemClickEvent*>(book.get())->m_secondText, "");
}

TEST(AppMyEvent, EventTypesAreDistinct)
{
    // A set drops duplicates, so two types sharing a value make it smaller. wxEVT_NULL and
    // wxEVT_BUTTON are included to catch a type that clashes with the null type or with a built-in
    // one.
    const std::set<wxEventType> types = {
        wxEVT_COMMAND_REMASK_ALL, wxEVT_COMMAND_MYTREEITEM_CLICKED, wxEVT_COMMAND_NEWACCOUNTOK_CLICKED,
        wxEVT_COMMAND_MYNB_VALUE_CHANGE, wxEVT_COMMAND_MYSTAR_CHANGE, wxEVT_COMMAND_UPDATE_MAILLSIT,
        wxEVT_COMMAND_MYDATAVIEW_SELECT_CHANGE, wxEVT_COMMAND_MYREAD_STAT_CHANGE, wxEVT_COMMAND_SETUP_GROUP,
        wxEVT_COMMAND_EDIT_GROUP, wxEVT_COMMAND_SETUP_ACCOUNT, wxEVT_COMMAND_CEFRIGHT_MENU,
        wxEVT_COMMAND_MYSHIFTANDCTRL, wxEVT_COMMAND_MYADDRESSBOOK_TREECTRL_ITEMCLICK,
        wxEVT_COMMAND_MYAPPLICATION_CLICKED, wxEVT_NULL, wxEVT_BUTTON,
    };
    // The 15 types of the application plus the two from wxWidgets.
    EXPECT_EQ(types.size(), 17u);
}

TEST(AppMyEvent, CloneCarriesTheCommandEventAndThePayload)
{
    MyAddressBookTreeCtrlItemClickEvent event(wxEVT_COMMAND_MYADDRESSBOOK_TREECTRL_ITEMCLICK, 1036, "组织", "张三");
    event.SetInt(7);
    event.SetString("text");
    // Cloned through the base class interface, as the event queue does it. The cast below then
    // proves that the copy has the derived class and was not cut down to a plain command event.
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* clone = dynamic_cast<MyAddressBookTreeCtrlItemClickEvent*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetEventType(), wxEVT_COMMAND_MYADDRESSBOOK_TREECTRL_ITEMCLICK);
    EXPECT_EQ(clone->GetId(), 1036);
    EXPECT_EQ(clone->GetInt(), 7);
    EXPECT_EQ(clone->GetString(), "text");
    EXPECT_EQ(clone->m_firstText, "组织");
    EXPECT_EQ(clone->m_secondText, "张三");

    MyTreeItemClickedEvent tree(wxEVT_COMMAND_MYTREEITEM_CLICKED, 5);
    // Needs more than 32 bits, so a copy that narrows the number would show.
    tree.m_firstNumber = 1LL << 40;
    tree.m_texts.Add("a");
    std::unique_ptr<wxEvent> treeCopy(tree.Clone());
    auto* treeClone = dynamic_cast<MyTreeItemClickedEvent*>(treeCopy.get());
    ASSERT_NE(treeClone, nullptr);
    EXPECT_EQ(treeClone->m_firstNumber, 1LL << 40);
    // Left unset on the original, so the clone must carry the initial -1.
    EXPECT_EQ(treeClone->m_secondNumber, -1);
    ASSERT_EQ(treeClone->m_texts.size(), 1u);
    EXPECT_EQ(treeClone->m_texts[0], "a");

    CEFRightMenuEvent menu(wxEVT_COMMAND_CEFRIGHT_MENU, 2);
    menu.SetVecString(0, "copy");
    std::unique_ptr<wxEvent> menuCopy(menu.Clone());
    // The cast to a reference throws if the clone has another class, which also fails the test.
    EXPECT_EQ(dynamic_cast<CEFRightMenuEvent&>(*menuCopy).m_vecString, std::vector<std::string>{"copy"});
}

TEST(AppMyEvent, SetVecStringReplacesAppendsOrRefuses)
{
    // One event is used for all the steps, so each row starts from the list the row before left
    // behind and the order of the rows matters.
    CEFRightMenuEvent event;
    struct Step {
        unsigned long index;
        std::string text;
        bool accepted;
        std::vector<std::string> after;
    };
    // An index below the length replaces. The length itself or one more appends at the end without
    // leaving a gap: with two elements, index 3 puts "past" at position 2. Anything further is
    // refused and leaves the list as it was, like index 5 with three elements.
    const Step steps[] = {
        {2, "far", false, {}},                 // two past an empty list
        {1, "one", true, {"one"}},             // one past the end appends
        {0, "zero", true, {"zero"}},           // an existing element is replaced
        {1, "end", true, {"zero", "end"}},     // the length appends
        {3, "past", true, {"zero", "end", "past"}},
        {5, "far", false, {"zero", "end", "past"}},
        {1, "mid", true, {"zero", "mid", "past"}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(event.SetVecString(s.index, s.text), s.accepted) << s.index << " " << s.text;
        EXPECT_EQ(event.m_vecString, s.after) << s.index << " " << s.text;
    }
}

} // namespace
