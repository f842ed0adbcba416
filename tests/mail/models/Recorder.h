/*
 * Keeps what a model tells its views, in the order it was told, so that a test can compare kind,
 * parent and items afterwards. Additions, deletions and changes go through one private helper into
 * a public list. Value changes, clearing and resorting are accepted without a note.
 */
#pragma once

#include <wx/dataview.h>

#include <string>
#include <vector>

// Records what a model reports to its views, one text per notification.
class Recorder : public wxDataViewModelNotifier {
public:
    bool ItemAdded(const wxDataViewItem& parent, const wxDataViewItem& item) override
    {
        return note("added", parent, {item});
    }
    bool ItemDeleted(const wxDataViewItem& parent, const wxDataViewItem& item) override
    {
        return note("deleted", parent, {item});
    }
    bool ItemsDeleted(const wxDataViewItem& parent, const wxDataViewItemArray& items) override
    {
        return note("itemsDeleted", parent, std::vector<wxDataViewItem>(items.begin(), items.end()));
    }
    // A change report carries no parent, so the note holds an invalid item in its place.
    bool ItemChanged(const wxDataViewItem& item) override { return note("changed", wxDataViewItem(), {item}); }
    bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
    bool Cleared() override { return true; }
    void Resort() override {}

    struct Note {
        std::string kind;
        wxDataViewItem parent;
        // These are handles, not copies of nodes. After a deletion they may point to freed nodes,
        // so compare them but do not hand them back to the model.
        std::vector<wxDataViewItem> items;
    };
    std::vector<Note> notes;

private:
    // True tells the model that the notification was handled.
    bool note(const char* kind, const wxDataViewItem& parent, std::vector<wxDataViewItem> items)
    {
        notes.push_back({kind, parent, std::move(items)});
        return true;
    }
};

// Records the row notifications of an index list model.
class RowRecorder : public wxDataViewModelNotifier {
public:
    bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return true; }
    bool ItemChanged(const wxDataViewItem&) override { return true; }
    bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
    bool Cleared() override { return true; }
    void Resort() override {}
};
