/*
 * Declares the client's own command event types and the classes that travel with them. A sender
 * creates an event with one of the wxEVT_COMMAND_ constants and a control id, fills its payload
 * and hands it to an event handler; being a wxCommandEvent, it passes on to parent windows until a
 * handler takes it. Queued delivery works on a copy made by Clone, so class and payload have to
 * survive that copy. The macros at the end let one of the events be used in static event tables
 * and with Connect.
 */
#pragma once

#include <wx/arrstr.h>
#include <wx/event.h>

#include <cstdint>
#include <string>
#include <vector>

// Command events that carry a payload a plain wxCommandEvent does not. Each
// class is a dynamic class of the toolkit (creatable by name with the default
// constructor); Clone copies the command event and the payload, so an event
// can be queued. Payload members are public: handlers read them directly.

class MyRemaskEvent;
class MyTreeItemClickedEvent;
class NewAccountOkClickedEvent;
class MyNBValueChangeEvent;
class MyStarChangeEvent;
class MyCustomEvent;
class MyDataViewSelectChangeEvent;
class MyReadStatChangeEvent;
class SetUpGroupEvent;
class EditGroupEvent;
class MySetUpAccountEvent;
class CEFRightMenuEvent;
class MyShiftAndCtrlEvent;
class MyAddressBookTreeCtrlItemClickEvent;
class MyApplicationClickedEvent;

// Each declaration ties a constant to its event class, so Bind rejects a handler that takes an
// unrelated event type. The forward declarations above are enough for this. A constant needs
// exactly one matching wxDEFINE_EVENT in a source file; its number is handed out at run time, so
// it can be neither a case label nor a stored value.
wxDECLARE_EVENT(wxEVT_COMMAND_REMASK_ALL, MyRemaskEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_MYTREEITEM_CLICKED, MyTreeItemClickedEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_NEWACCOUNTOK_CLICKED, NewAccountOkClickedEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_MYNB_VALUE_CHANGE, MyNBValueChangeEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_MYSTAR_CHANGE, MyStarChangeEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_UPDATE_MAILLSIT, MyCustomEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_MYDATAVIEW_SELECT_CHANGE, MyDataViewSelectChangeEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_MYREAD_STAT_CHANGE, MyReadStatChangeEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_SETUP_GROUP, SetUpGroupEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_EDIT_GROUP, EditGroupEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_SETUP_ACCOUNT, MySetUpAccountEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_CEFRIGHT_MENU, CEFRightMenuEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_MYSHIFTANDCTRL, MyShiftAndCtrlEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_MYADDRESSBOOK_TREECTRL_ITEMCLICK, MyAddressBookTreeCtrlItemClickEvent);
wxDECLARE_EVENT(wxEVT_COMMAND_MYAPPLICATION_CLICKED, MyApplicationClickedEvent);

class MyRemaskEvent : public wxCommandEvent {
public:
    // Both arguments have defaults because creation by class name needs a constructor callable
    // without any. An event left at wxEVT_NULL matches no handler, so the type must be set before
    // sending.
    explicit MyRemaskEvent(wxEventType type = wxEVT_NULL, int id = 0);
    // wxPostEvent and AddPendingEvent queue the result of this call, and the queue deletes it
    // after delivery. It must return a new object of this very class: a plain wxCommandEvent copy
    // would reach the handler under the wrong type.
    wxEvent* Clone() const override;

private:
    // Needs a matching wxIMPLEMENT_DYNAMIC_CLASS in a source file, otherwise the program does not
    // link.
    wxDECLARE_DYNAMIC_CLASS(MyRemaskEvent);
};

class MyTreeItemClickedEvent : public wxCommandEvent {
public:
    explicit MyTreeItemClickedEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

    // Both numbers are 64 bits wide, which the inherited GetInt cannot promise. A handler that
    // reads -1 cannot tell an unset number from one sent as -1.
    int64_t m_firstNumber = -1;
    int64_t m_secondNumber = -1;
    wxArrayString m_texts;

private:
    wxDECLARE_DYNAMIC_CLASS(MyTreeItemClickedEvent);
};

class NewAccountOkClickedEvent : public wxCommandEvent {
public:
    explicit NewAccountOkClickedEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(NewAccountOkClickedEvent);
};

class MyNBValueChangeEvent : public wxCommandEvent {
public:
    explicit MyNBValueChangeEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(MyNBValueChangeEvent);
};

class MyStarChangeEvent : public wxCommandEvent {
public:
    explicit MyStarChangeEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

    // A sender that forgets to set this reports the same as one that sends false.
    bool m_starred = false;

private:
    wxDECLARE_DYNAMIC_CLASS(MyStarChangeEvent);
};

class MyCustomEvent : public wxCommandEvent {
public:
    explicit MyCustomEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(MyCustomEvent);
};

class MyDataViewSelectChangeEvent : public wxCommandEvent {
public:
    explicit MyDataViewSelectChangeEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

    wxString m_text;

private:
    wxDECLARE_DYNAMIC_CLASS(MyDataViewSelectChangeEvent);
};

class MyReadStatChangeEvent : public wxCommandEvent {
public:
    explicit MyReadStatChangeEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(MyReadStatChangeEvent);
};

class SetUpGroupEvent : public wxCommandEvent {
public:
    explicit SetUpGroupEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(SetUpGroupEvent);
};

class EditGroupEvent : public wxCommandEvent {
public:
    explicit EditGroupEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(EditGroupEvent);
};

class MySetUpAccountEvent : public wxCommandEvent {
public:
    explicit MySetUpAccountEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

private:
    wxDECLARE_DYNAMIC_CLASS(MySetUpAccountEvent);
};

class CEFRightMenuEvent : public wxCommandEvent {
public:
    explicit CEFRightMenuEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

    // Replaces element `index` when it exists; appends `text` when `index` is
    // the length or one more; refuses (false) any larger index.
    bool SetVecString(unsigned long index, const std::string& text);

    // By SetVecString's rule, with two elements held, index 1 replaces the second, 2 and 3 both
    // append a third, and 4 is refused. A text given for index 3 thus ends up at 2. Writing to the
    // vector directly bypasses that rule.
    std::vector<std::string> m_vecString;

private:
    wxDECLARE_DYNAMIC_CLASS(CEFRightMenuEvent);
};

class MyShiftAndCtrlEvent : public wxCommandEvent {
public:
    explicit MyShiftAndCtrlEvent(wxEventType type = wxEVT_NULL, int id = 0);
    wxEvent* Clone() const override;

    // The two flags are independent: both may be set at once, and both false means neither key.
    bool m_shift = false;
    bool m_ctrl = false;

private:
    wxDECLARE_DYNAMIC_CLASS(MyShiftAndCtrlEvent);
};

class MyAddressBookTreeCtrlItemClickEvent : public wxCommandEvent {
public:
    // The texts are defaulted as well, which keeps the class creatable by name.
    explicit MyAddressBookTreeCtrlItemClickEvent(wxEventType type = wxEVT_NULL, int id = 0, const std::string& firstText = std::string(), const std::string& secondText = std::string());
    wxEvent* Clone() const override;

    // Held by value, so a queued event does not depend on the sender's strings still existing.
    std::string m_firstText;
    std::string m_secondText;

private:
    wxDECLARE_DYNAMIC_CLASS(MyAddressBookTreeCtrlItemClickEvent);
};

class MyApplicationClickedEvent : public wxCommandEvent {
public:
    explicit MyApplicationClickedEvent(wxEventType type = wxEVT_NULL, int id = 0, const std::string& text = std::string());
    wxEvent* Clone() const override;

    std::string m_text;

private:
    wxDECLARE_DYNAMIC_CLASS(MyApplicationClickedEvent);
};

// The cast below builds on this signature: a handler must be a member of a wxEvtHandler-derived
// class and take this event by reference.
typedef void (wxEvtHandler::*MyAddressBookTreeCtrlItemClickEventFunction)(MyAddressBookTreeCtrlItemClickEvent&);
// Checks the handler against the signature above before converting it to the toolkit's general
// handler type, so a method with another parameter fails to compile instead of misreading the
// event.
#define MyAddressBookTreeCtrlItemClickEventHandler(func) \
    wxEVENT_HANDLER_CAST(MyAddressBookTreeCtrlItemClickEventFunction, func)
// Static event-table entry for the address-book tree click.
#define EVT_MYADDRESSBOOK_TREECTRL_ITEMCLICK(id, func) \
    wx__DECLARE_EVT1(wxEVT_COMMAND_MYADDRESSBOOK_TREECTRL_ITEMCLICK, id, MyAddressBookTreeCtrlItemClickEventHandler(func))
