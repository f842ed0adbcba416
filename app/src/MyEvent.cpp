/*
 * Defines the event types and event classes that windows use to pass application notifications
 * through wxWidgets. Each type is bound to one class, each class is registered for run-time type
 * information, and each supplies a constructor and Clone(). A sender builds an event with a type
 * and a window id, fills in its data and hands it to a handler; when the event is queued instead
 * of processed at once, Clone() supplies the copy that is delivered. Type, registration and
 * Clone() therefore have to name the same class.
 */
#include "MyEvent.h"

// The event types are allocated in this order during static initialisation;
// only their distinctness matters.
wxDEFINE_EVENT(wxEVT_COMMAND_REMASK_ALL, MyRemaskEvent);
// The class named beside each type is what the handler receives, so Bind() can check the handler's
// argument at compile time. The values are set during static initialisation, so another file's
// static initialiser must not read them by value.
wxDEFINE_EVENT(wxEVT_COMMAND_MYTREEITEM_CLICKED, MyTreeItemClickedEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_NEWACCOUNTOK_CLICKED, NewAccountOkClickedEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_MYNB_VALUE_CHANGE, MyNBValueChangeEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_MYSTAR_CHANGE, MyStarChangeEvent);
// Handlers of this type take a MyCustomEvent; here the names of type and class do not correspond.
wxDEFINE_EVENT(wxEVT_COMMAND_UPDATE_MAILLSIT, MyCustomEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_MYDATAVIEW_SELECT_CHANGE, MyDataViewSelectChangeEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_MYREAD_STAT_CHANGE, MyReadStatChangeEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_SETUP_GROUP, SetUpGroupEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_EDIT_GROUP, EditGroupEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_SETUP_ACCOUNT, MySetUpAccountEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_CEFRIGHT_MENU, CEFRightMenuEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_MYSHIFTANDCTRL, MyShiftAndCtrlEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_MYADDRESSBOOK_TREECTRL_ITEMCLICK, MyAddressBookTreeCtrlItemClickEvent);
wxDEFINE_EVENT(wxEVT_COMMAND_MYAPPLICATION_CLICKED, MyApplicationClickedEvent);

// The registration lets wxWidgets create the object by class name without arguments, so each class
// needs a constructor callable that way. Naming wxCommandEvent as the base keeps IsKindOf() and
// wxDynamicCast working.
wxIMPLEMENT_DYNAMIC_CLASS(MyRemaskEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyTreeItemClickedEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(NewAccountOkClickedEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyNBValueChangeEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyStarChangeEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyCustomEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyDataViewSelectChangeEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyReadStatChangeEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(SetUpGroupEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(EditGroupEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MySetUpAccountEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(CEFRightMenuEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyShiftAndCtrlEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyAddressBookTreeCtrlItemClickEvent, wxCommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MyApplicationClickedEvent, wxCommandEvent);

// wxCommandEvent takes the type first and the id second, while wxEvent takes them the other way
// round. Both are integers, so swapping them would compile silently.
MyRemaskEvent::MyRemaskEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

// Queued events outlive the sender's object, so the queue gets a heap copy and deletes it after
// dispatch. Without this override the inherited Clone() would produce a plain wxCommandEvent, and
// a handler expecting the derived class would read members that are not there.
wxEvent* MyRemaskEvent::Clone() const
{
    return new MyRemaskEvent(*this);
}

MyTreeItemClickedEvent::MyTreeItemClickedEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* MyTreeItemClickedEvent::Clone() const
{
    return new MyTreeItemClickedEvent(*this);
}

NewAccountOkClickedEvent::NewAccountOkClickedEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* NewAccountOkClickedEvent::Clone() const
{
    return new NewAccountOkClickedEvent(*this);
}

MyNBValueChangeEvent::MyNBValueChangeEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* MyNBValueChangeEvent::Clone() const
{
    return new MyNBValueChangeEvent(*this);
}

MyStarChangeEvent::MyStarChangeEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* MyStarChangeEvent::Clone() const
{
    return new MyStarChangeEvent(*this);
}

MyCustomEvent::MyCustomEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* MyCustomEvent::Clone() const
{
    return new MyCustomEvent(*this);
}

MyDataViewSelectChangeEvent::MyDataViewSelectChangeEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* MyDataViewSelectChangeEvent::Clone() const
{
    return new MyDataViewSelectChangeEvent(*this);
}

MyReadStatChangeEvent::MyReadStatChangeEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* MyReadStatChangeEvent::Clone() const
{
    return new MyReadStatChangeEvent(*this);
}

SetUpGroupEvent::SetUpGroupEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* SetUpGroupEvent::Clone() const
{
    return new SetUpGroupEvent(*this);
}

EditGroupEvent::EditGroupEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* EditGroupEvent::Clone() const
{
    return new EditGroupEvent(*this);
}

MySetUpAccountEvent::MySetUpAccountEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* MySetUpAccountEvent::Clone() const
{
    return new MySetUpAccountEvent(*this);
}

CEFRightMenuEvent::CEFRightMenuEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

// The strings set through SetVecString() reach a queued handler only if the copy constructor
// carries them over.
wxEvent* CEFRightMenuEvent::Clone() const
{
    return new CEFRightMenuEvent(*this);
}

MyShiftAndCtrlEvent::MyShiftAndCtrlEvent(wxEventType type, int id)
    : wxCommandEvent(type, id)
{
}

wxEvent* MyShiftAndCtrlEvent::Clone() const
{
    return new MyShiftAndCtrlEvent(*this);
}

// Both texts are handed over at construction. Creation by class name passes no arguments, so the
// class must also be constructible without them.
MyAddressBookTreeCtrlItemClickEvent::MyAddressBookTreeCtrlItemClickEvent(wxEventType type, int id, const std::string& firstText, const std::string& secondText)
    : wxCommandEvent(type, id), m_firstText(firstText), m_secondText(secondText)
{
}

wxEvent* MyAddressBookTreeCtrlItemClickEvent::Clone() const
{
    return new MyAddressBookTreeCtrlItemClickEvent(*this);
}

MyApplicationClickedEvent::MyApplicationClickedEvent(wxEventType type, int id, const std::string& text)
    : wxCommandEvent(type, id), m_text(text)
{
}

wxEvent* MyApplicationClickedEvent::Clone() const
{
    return new MyApplicationClickedEvent(*this);
}

// Overwrites an existing entry or grows the list by one at its end. With two entries, index 1
// replaces the second and index 2 appends a third.
bool CEFRightMenuEvent::SetVecString(unsigned long index, const std::string& text)
{
    if (index < m_vecString.size()) {
        m_vecString[index] = text;
        return true;
    }
    // A far index is refused and the list stays as it was: with two entries, index 4 returns
    // false. The list is not padded with empty strings.
    if (index > m_vecString.size() + 1)
        return false;
    m_vecString.push_back(text);
    return true;
}
