#pragma once

#include "MyDataViewItemId.h"

#include <wx/colour.h>
#include <wx/dataview.h>

#include <memory>
#include <vector>

// The model of a data-view tree of mail accounts and their folders. Column 0
// hands each node to the view as a list of eight texts ("arrstring"): title,
// number, image number, colour "r,g,b", font size, bold flag, selected "1"/
// "0", root "1"/"0". Every change is reported to the attached views.
//
// Nodes are owned by their parent's child list, top-level nodes by the
// model: removing a node frees it and its descendants, and the model's
// destruction frees the rest. The root node pointer is only a marker and is
// cleared when its node goes.
class MyNewTreeModel : public wxDataViewModel {
public:
    MyNewTreeModel();
    ~MyNewTreeModel() override;

    unsigned int GetColumnCount() const override;
    wxString GetColumnType(unsigned int col) const override;
    void GetValue(wxVariant& variant, const wxDataViewItem& item, unsigned int col) const override;
    bool SetValue(const wxVariant& variant, const wxDataViewItem& item, unsigned int col) override;
    bool GetAttr(const wxDataViewItem& item, unsigned int col, wxDataViewItemAttr& attr) const override;
    bool IsEnabled(const wxDataViewItem& item, unsigned int col) const override;
    wxDataViewItem GetParent(const wxDataViewItem& item) const override;
    bool IsContainer(const wxDataViewItem& item) const override;
    bool HasContainerColumns(const wxDataViewItem& item) const override;
    unsigned int GetChildren(const wxDataViewItem& item, wxDataViewItemArray& children) const override;
    // Siblings sort by their place in the tree (reversed when descending).
    int Compare(const wxDataViewItem& a, const wxDataViewItem& b, unsigned int column,
                bool ascending) const override;
    bool HasDefaultCompare() const override;
    bool IsListModel() const override;
    bool IsVirtualListModel() const override;
    // Removes the children of `item` (every top-level node for the invalid
    // item); true in every case.
    virtual bool DeleteAllChildren(const wxDataViewItem& item);

    wxString GetTitle(const wxDataViewItem& item) const;
    wxString GetImage(const wxDataViewItem& item) const;
    int GetChildrenCount(const wxDataViewItem& item) const;
    int GetItemPos(const wxDataViewItem& parent, const wxDataViewItem& item) const;

    wxDataViewItem AppendItem(const wxDataViewItem& parent, const wxString& title, int image, int number);
    // Inserts at `pos` (0 ... number of siblings); any other position is
    // refused with the invalid item and nothing changes.
    wxDataViewItem InsertItem(const wxDataViewItem& parent, int pos, const wxString& title, int image, int number);
    wxDataViewItem InsertItem(const wxDataViewItem& parent, const wxDataViewItem& before, const wxString& title,
                              int image, int number);

    void SetItemText(const wxDataViewItem& item, const wxString& text);
    void SetItemNum(const wxDataViewItem& item, const wxString& text);
    void SetItemNum(const wxDataViewItem& item, long number);
    void SetItemColour(const wxDataViewItem& item, const wxColour& colour);
    void SetItemSelected(const wxDataViewItem& item, bool selected);
    void SetItemRootFlags(const wxDataViewItem& item, bool root);
    void Delete(const wxDataViewItem& item);

    // The root node: "Root" at construction; null once it was removed.
    MyDataViewItemId* GetRootNode() const { return m_root; }

private:
    using NodeList = std::vector<std::unique_ptr<MyDataViewItemId>>;

    static MyDataViewItemId* node(const wxDataViewItem& item);
    NodeList& siblingsOf(MyDataViewItemId* parent);
    const NodeList& siblingsOf(MyDataViewItemId* parent) const;
    void changed(const wxDataViewItem& item);
    // Makes `parent` a container before its first child goes in, and shows
    // it to the views again as one: a view keeps a row it was told is a leaf
    // as a bare row that cannot take children.
    void becomeContainer(MyDataViewItemId* parent);

    NodeList m_topLevel;
    MyDataViewItemId* m_root = nullptr;
};
