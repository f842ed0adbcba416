/*
 * Owns a tree of nodes and serves it to a data view. An item's id is the address of its node, and
 * the null item stands for the invisible root, whose children are m_topLevel. GetValue flattens a
 * node into eight texts in the order MyCustomRenderer::SetValue reads them, while the SetItem
 * functions alter a node and then report it through changed(). New nodes are linked before the
 * view hears of them; removed nodes are unlinked first but stay in memory until the notification
 * has returned.
 */
#include "MyNewTreeModel.h"

#include "CStringHelper.h"

#include <algorithm>
#include <iostream>

namespace {

// Has to match the number of texts GetValue adds, since SetValue indexes up to 7.
constexpr unsigned kRowTexts = 8;

void warn(const char* text)
{
    std::cout << "\nWARNING " << text << std::flush;
}

// Compares addresses, not contents, and gives -1 when the node is not in this list.
int indexIn(const std::vector<std::unique_ptr<MyDataViewItemId>>& list, const MyDataViewItemId* node)
{
    for (std::size_t k = 0; k < list.size(); ++k)
        if (list[k].get() == node)
            return static_cast<int>(k);
    return -1;
}

} // namespace

// The tree starts with one top-level node, which is no container until its first child arrives.
MyNewTreeModel::MyNewTreeModel()
{
    m_topLevel.push_back(std::make_unique<MyDataViewItemId>(nullptr, "Root", 0, false, 0));
    m_root = m_topLevel.back().get();
}

MyNewTreeModel::~MyNewTreeModel() = default;

// The id is cast back unchecked, so the item must belong to this model and its node must still
// exist. An invalid item gives null.
MyDataViewItemId* MyNewTreeModel::node(const wxDataViewItem& item)
{
    return static_cast<MyDataViewItemId*>(item.GetID());
}

// A null parent selects the top-level list, which lets callers treat both levels alike.
MyNewTreeModel::NodeList& MyNewTreeModel::siblingsOf(MyDataViewItemId* parent)
{
    return parent ? parent->m_children : m_topLevel;
}

const MyNewTreeModel::NodeList& MyNewTreeModel::siblingsOf(MyDataViewItemId* parent) const
{
    return parent ? parent->m_children : m_topLevel;
}

void MyNewTreeModel::changed(const wxDataViewItem& item)
{
    ItemChanged(item);
}

// Must be called before the first child is linked. Removing and adding the row again makes the
// view ask IsContainer anew; the node itself stays in the tree. A null parent, or one that is a
// container already, needs nothing.
void MyNewTreeModel::becomeContainer(MyDataViewItemId* parent)
{
    if (!parent || parent->m_container)
        return;
    parent->m_container = true;
    // Still childless here, so a view that reads the row's children while it
    // is added again finds none, and then learns of the new child alone.
    const wxDataViewItem item(parent);
    const wxDataViewItem above(parent->m_parent);
    ItemDeleted(above, item);
    ItemAdded(above, item);
}

unsigned int MyNewTreeModel::GetColumnCount() const
{
    return 1;
}

wxString MyNewTreeModel::GetColumnType(unsigned int) const
{
    // A list of texts: declared "string", the view would refuse the value.
    return "arrstring";
}

void MyNewTreeModel::GetValue(wxVariant& variant, const wxDataViewItem& item, unsigned int col) const
{
    const MyDataViewItemId* n = node(item);
    if (col != 0 || !n)
        return;
    // The position of each text is its meaning to the renderer; index 5, filled from m_extra, is
    // read there as the bold flag.
    wxArrayString texts;
    texts.Add(n->m_title);
    texts.Add(n->m_number);
    texts.Add(n->m_image);
    texts.Add(n->m_colour);
    texts.Add(n->m_fontSize);
    texts.Add(n->m_extra);
    texts.Add(n->m_selected ? "1" : "0");
    texts.Add(n->m_rootFlag ? "1" : "0");
    variant = texts;
}

// The length is checked before the first write, so a refused list leaves the node unchanged. No
// notification is sent here; wxDataViewModel::ChangeValue sends one after a successful SetValue.
bool MyNewTreeModel::SetValue(const wxVariant& variant, const wxDataViewItem& item, unsigned int col)
{
    MyDataViewItemId* n = node(item);
    if (col != 0 || !n || variant.GetType() != "arrstring")
        return false;
    const wxArrayString texts = variant.GetArrayString();
    if (texts.size() < kRowTexts)
        return false;
    n->m_title = texts[0];
    n->m_number = texts[1];
    if (!texts[2].empty())
        n->m_image = texts[2];
    else
        n->SetImage(17);
    n->m_colour = texts[3].empty() ? wxString("0,0,0") : texts[3];
    n->m_fontSize = texts[4].empty() ? wxString("10") : texts[4];
    n->m_extra = texts[5].empty() ? wxString("0") : texts[5];
    // Anything but an empty text or "0" counts as set, so "2" is stored as true and comes out of
    // GetValue as "1".
    n->m_selected = !texts[6].empty() && texts[6] != "0";
    n->m_rootFlag = !texts[7].empty() && texts[7] != "0";
    return true;
}

bool MyNewTreeModel::GetAttr(const wxDataViewItem&, unsigned int, wxDataViewItemAttr&) const
{
    return false;
}

bool MyNewTreeModel::IsEnabled(const wxDataViewItem&, unsigned int) const
{
    return true;
}

wxDataViewItem MyNewTreeModel::GetParent(const wxDataViewItem& item) const
{
    const MyDataViewItemId* n = node(item);
    if (!n || n == m_root)
        return wxDataViewItem();
    return wxDataViewItem(n->m_parent);
}

bool MyNewTreeModel::IsContainer(const wxDataViewItem& item) const
{
    const MyDataViewItemId* n = node(item);
    // The null item is the invisible root and must count as a container for its children to be
    // shown.
    return n ? n->m_container : true;
}

bool MyNewTreeModel::HasContainerColumns(const wxDataViewItem&) const
{
    return false;
}

unsigned int MyNewTreeModel::GetChildren(const wxDataViewItem& item, wxDataViewItemArray& children) const
{
    const NodeList& list = siblingsOf(node(item));
    for (const auto& child : list)
        children.Add(wxDataViewItem(child.get()));
    return static_cast<unsigned int>(list.size());
}

// Sorts by position among siblings, so the view keeps the stored order. With a at 2 and b at 0 the
// result is 1 ascending and -1 descending. Each call scans the sibling lists, and a null item
// takes position -1.
int MyNewTreeModel::Compare(const wxDataViewItem& a, const wxDataViewItem& b, unsigned int, bool ascending) const
{
    const MyDataViewItemId* na = node(a);
    const MyDataViewItemId* nb = node(b);
    const int pa = na ? indexIn(siblingsOf(na->m_parent), na) : -1;
    const int pb = nb ? indexIn(siblingsOf(nb->m_parent), nb) : -1;
    const int order = (pa > pb) - (pa < pb);
    return ascending ? order : -order;
}

bool MyNewTreeModel::HasDefaultCompare() const
{
    return false;
}

bool MyNewTreeModel::IsListModel() const
{
    return false;
}

bool MyNewTreeModel::IsVirtualListModel() const
{
    return false;
}

// Gives only the first piece of the title when split at commas, which can be shorter than the text
// GetValue hands to the cell.
wxString MyNewTreeModel::GetTitle(const wxDataViewItem& item) const
{
    const MyDataViewItemId* n = node(item);
    if (!n)
        return wxString();
    const std::vector<std::string> pieces = CStringHelper().split(n->m_title.utf8_string(), ",");
    return pieces.empty() ? wxString() : wxString::FromUTF8(pieces.front());
}

wxString MyNewTreeModel::GetImage(const wxDataViewItem& item) const
{
    const MyDataViewItemId* n = node(item);
    return n ? n->m_image : wxString("-1");
}

int MyNewTreeModel::GetChildrenCount(const wxDataViewItem& item) const
{
    const MyDataViewItemId* n = node(item);
    if (!n) {
        warn("On MyTreeModel::GetChildrenCount the parameter item is NULL!");
        return static_cast<int>(m_topLevel.size());
    }
    return static_cast<int>(n->m_children.size());
}

// Gives -1 when the item is null or sits under a different parent.
int MyNewTreeModel::GetItemPos(const wxDataViewItem& parent, const wxDataViewItem& item) const
{
    const MyDataViewItemId* n = node(item);
    if (!n)
        return -1;
    return indexIn(siblingsOf(node(parent)), n);
}

wxDataViewItem MyNewTreeModel::AppendItem(const wxDataViewItem& parent, const wxString& title, int image, int number)
{
    MyDataViewItemId* p = node(parent);
    auto created = std::make_unique<MyDataViewItemId>(p, title, image, false, number);
    // Taken before the pointer is moved. Moving the unique_ptr leaves the node where it is, so the
    // address stays usable as the item id.
    MyDataViewItemId* n = created.get();
    if (p) {
        // Has to precede the push below: the view must find no children while the parent is added
        // again.
        becomeContainer(p);
        p->m_children.push_back(std::move(created));
    } else {
        // After the top level was emptied, the next node appended there becomes the root.
        if (m_topLevel.empty())
            m_root = n;
        m_topLevel.push_back(std::move(created));
    }
    const wxDataViewItem item(n);
    ItemAdded(parent, item);
    return item;
}

wxDataViewItem MyNewTreeModel::InsertItem(const wxDataViewItem& parent, int pos, const wxString& title, int image,
                                          int number)
{
    MyDataViewItemId* p = node(parent);
    NodeList& list = siblingsOf(p);
    // A position equal to the size is allowed and appends: three children accept 0 to 3. The check
    // comes before becomeContainer, so a rejected position leaves the parent as it was.
    if (pos < 0 || static_cast<std::size_t>(pos) > list.size())
        return wxDataViewItem();
    auto created = std::make_unique<MyDataViewItemId>(p, title, image, false, number);
    MyDataViewItemId* n = created.get();
    becomeContainer(p);
    list.insert(list.begin() + pos, std::move(created));
    if (!p)
        m_root = n;
    const wxDataViewItem item(n);
    ItemAdded(parent, item);
    return item;
}

wxDataViewItem MyNewTreeModel::InsertItem(const wxDataViewItem& parent, const wxDataViewItem& before,
                                          const wxString& title, int image, int number)
{
    // If before is not a child of parent, the position is -1 and nothing is inserted.
    return InsertItem(parent, GetItemPos(parent, before), title, image, number);
}

void MyNewTreeModel::SetItemText(const wxDataViewItem& item, const wxString& text)
{
    if (MyDataViewItemId* n = node(item)) {
        n->m_title = text;
        changed(item);
    }
}

void MyNewTreeModel::SetItemNum(const wxDataViewItem& item, const wxString& text)
{
    if (MyDataViewItemId* n = node(item)) {
        n->m_number = text;
        changed(item);
    }
}

// A negative number is ignored and zero clears the text, so the renderer draws no count; 12
// becomes "12".
void MyNewTreeModel::SetItemNum(const wxDataViewItem& item, long number)
{
    MyDataViewItemId* n = node(item);
    if (!n || number < 0)
        return;
    n->m_number.clear();
    if (number >= 1)
        n->m_number = wxString::Format("%ld", number);
    changed(item);
}

void MyNewTreeModel::SetItemColour(const wxDataViewItem& item, const wxColour& colour)
{
    if (MyDataViewItemId* n = node(item)) {
        n->SetColour(colour.Red(), colour.Green(), colour.Blue());
        changed(item);
    }
}

void MyNewTreeModel::SetItemSelected(const wxDataViewItem& item, bool selected)
{
    if (MyDataViewItemId* n = node(item)) {
        n->m_selected = selected;
        changed(item);
    }
}

void MyNewTreeModel::SetItemRootFlags(const wxDataViewItem& item, bool root)
{
    if (MyDataViewItemId* n = node(item)) {
        n->m_rootFlag = root;
        changed(item);
    }
}

void MyNewTreeModel::Delete(const wxDataViewItem& item)
{
    MyDataViewItemId* n = node(item);
    if (!n)
        return;
    MyDataViewItemId* parent = n->m_parent;
    NodeList& list = siblingsOf(parent);
    const int at = indexIn(list, n);
    if (at < 0)
        return;
    // Kept alive until the views were told, then freed with its descendants.
    std::unique_ptr<MyDataViewItemId> removed = std::move(list[static_cast<std::size_t>(at)]);
    // Drops the slot left empty by the move above.
    list.erase(list.begin() + at);
    // Set before the notification, so that IsContainer already answers false for a parent that
    // lost its last child.
    if (parent && parent->m_children.empty())
        parent->m_container = false;
    // Keeps m_root from pointing at a node that is freed on return.
    if (m_root == n)
        m_root = nullptr;
    ItemDeleted(wxDataViewItem(parent), item);
}

// The children are moved into a local list, which keeps them alive while the view is told and
// frees them with their descendants on return. A null item empties the top level.
bool MyNewTreeModel::DeleteAllChildren(const wxDataViewItem& item)
{
    MyDataViewItemId* n = node(item);
    NodeList removed;
    if (!n) {
        warn("On MyTreeModel::DeleteAllChildren the parameter item is NULL!");
        removed = std::move(m_topLevel);
        m_topLevel.clear();
        m_root = nullptr;
    } else if (!n->m_container) {
        warn("On MyTreeModel::DeleteAllChildren the parameter item has not child!");
        return true;
    } else {
        // Taken from the back, so children A, B, C are reported as C, B, A.
        while (!n->m_children.empty()) {
            removed.push_back(std::move(n->m_children.back()));
            n->m_children.pop_back();
        }
        // The root stays a container even without children; other nodes become leaves again.
        if (n != m_root)
            n->m_container = false;
    }
    if (!removed.empty()) {
        wxDataViewItemArray items;
        for (const auto& gone : removed)
            items.Add(wxDataViewItem(gone.get()));
        ItemsDeleted(item, items);
    }
    return true;
}
