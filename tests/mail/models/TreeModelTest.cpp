/*
 * Builds small trees below the model's first node and checks their structure, their row texts and
 * the notifications sent to a recorder. An invalid item stands for the invisible parent of the top
 * level, so it can be passed wherever a parent is expected. Tests look at the newest note or
 * compare note counts from before and after a call. The last test repeats random edits on a plain
 * tree and expects both trees to stay equal.
 */
#include "MyNewTreeModel.h"

#include "Recorder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

class TreeModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = new Recorder;
        model->AddNotifier(recorder); // the model owns it
    }
    // Dropping the one reference deletes the model together with its nodes and its recorder.
    void TearDown() override { model->DecRef(); }

    static wxArrayString texts(std::initializer_list<const char*> list)
    {
        wxArrayString out;
        for (const char* text : list)
            out.Add(wxString::FromUTF8(text));
        return out;
    }
    // A row travels as one variant in column 0 that holds an array of eight texts.
    wxArrayString rowOf(const wxDataViewItem& item)
    {
        wxVariant value;
        model->GetValue(value, item, 0);
        return value.GetArrayString();
    }
    // When the top level is empty GetRootNode gives null, and this becomes the invalid item.
    wxDataViewItem root() const { return wxDataViewItem(model->GetRootNode()); }

    MyNewTreeModel* model = new MyNewTreeModel;
    Recorder* recorder = nullptr;
};

TEST_F(TreeModel, StartsWithRootAndDescribesItsColumn)
{
    EXPECT_EQ(model->GetColumnCount(), 1u);
    EXPECT_EQ(model->GetColumnType(0), "arrstring");
    wxDataViewItemArray top;
    ASSERT_EQ(model->GetChildren(wxDataViewItem(), top), 1u);
    EXPECT_EQ(top[0], root());
    EXPECT_EQ(rowOf(root()), texts({"Root", "", "0", "0,0,0", "10", "0", "0", "0"}));
    // A node counts as a container once it has had children, and the fresh root has none. The
    // invisible parent counts as one from the start.
    EXPECT_FALSE(model->IsContainer(root()));
    EXPECT_TRUE(model->IsContainer(wxDataViewItem()));
    EXPECT_FALSE(model->GetParent(root()).IsOk());
    EXPECT_EQ(model->GetImage(wxDataViewItem()), "-1");
    EXPECT_EQ(model->GetChildrenCount(wxDataViewItem()), 1);
}

TEST_F(TreeModel, TitleIsTheFirstCommaPiece)
{
    // The text is cut at commas, blanks around a piece are trimmed and empty pieces are skipped:
    // ",,a,b" gives "a", and a lone comma gives nothing.
    const struct {
        const char* title;
        const char* first;
    } cases[] = {{" Inbox , 3", "Inbox"}, {",", ""}, {"   ", ""}, {"收件箱", "收件箱"}, {",,a,b", "a"}};
    for (const auto& c : cases) {
        model->SetItemText(root(), wxString::FromUTF8(c.title));
        EXPECT_EQ(model->GetTitle(root()), wxString::FromUTF8(c.first)) << c.title;
    }
    EXPECT_EQ(model->GetTitle(wxDataViewItem()), "");
}

TEST_F(TreeModel, SetValueFillsDefaultsAndRefusesShortRows)
{
    const wxDataViewItem item = model->AppendItem(root(), "x", 3, 5);
    EXPECT_TRUE(model->SetValue(wxVariant(texts({"A", "", "", "", "", "", "", ""})), item, 0));
    // Empty texts are replaced by defaults, except at index 1, which may stay empty. Index 2
    // becomes "17" here, although the root itself starts with "0".
    EXPECT_EQ(rowOf(item), texts({"A", "", "17", "0,0,0", "10", "0", "0", "0"}));
    // The four refusals are a row of seven texts, a column other than 0, an invalid item and a
    // variant that is no array. The first text stays "A" after all of them.
    EXPECT_FALSE(model->SetValue(wxVariant(texts({"B", "", "", "", "", "", ""})), item, 0));
    EXPECT_FALSE(model->SetValue(wxVariant(texts({"B", "", "", "", "", "", "", ""})), item, 1));
    EXPECT_FALSE(model->SetValue(wxVariant(texts({"B", "", "", "", "", "", "", ""})), wxDataViewItem(), 0));
    EXPECT_FALSE(model->SetValue(wxVariant("B"), item, 0));
    EXPECT_EQ(rowOf(item)[0], "A");
    EXPECT_TRUE(model->SetValue(wxVariant(texts({"C", "4", "2", "1,2,3", "12", "1", "2", "0"})), item, 0));
    // The texts are stored as given apart from index 6, where "2" is reduced to "1".
    EXPECT_EQ(rowOf(item), texts({"C", "4", "2", "1,2,3", "12", "1", "1", "0"}));
}

TEST_F(TreeModel, SettersReportChanges)
{
    const wxDataViewItem item = model->AppendItem(root(), "x", 1, 0);
    // The append has left a note of its own. Clearing it makes the count below equal to the number
    // of accepted setter calls.
    recorder->notes.clear();
    model->SetItemNum(item, 12);
    EXPECT_EQ(rowOf(item)[1], "12");
    // A negative number is refused and the old text stays, while 0 is accepted and empties the
    // text.
    model->SetItemNum(item, -1);
    EXPECT_EQ(rowOf(item)[1], "12");
    model->SetItemNum(item, 0);
    EXPECT_EQ(rowOf(item)[1], "");
    model->SetItemColour(item, wxColour(1, 20, 255));
    EXPECT_EQ(rowOf(item)[3], "1,20,255");
    model->SetItemSelected(item, true);
    model->SetItemRootFlags(item, true);
    EXPECT_EQ(rowOf(item)[6], "1");
    EXPECT_EQ(rowOf(item)[7], "1");
    ASSERT_EQ(recorder->notes.size(), 5u); // the refused -1 reports nothing
    for (const auto& note : recorder->notes)
        EXPECT_EQ(note.kind, "changed");
    model->SetItemText(wxDataViewItem(), "ignored");
    EXPECT_EQ(recorder->notes.size(), 5u);
}

TEST_F(TreeModel, AppendAtTopLevelAndRootNode)
{
    const wxDataViewItem second = model->AppendItem(wxDataViewItem(), "second", 0, 0);
    // GetRootNode gives the first node of the top level, whichever that is. An append leaves it
    // alone, and the insertion at 0 further down replaces it.
    EXPECT_EQ(model->GetRootNode(), root().GetID()); // "Root" is still there
    EXPECT_NE(second, root());
    // Clearing the children of the invisible parent removes the whole top level, reported in one
    // note for both nodes.
    ASSERT_TRUE(model->DeleteAllChildren(wxDataViewItem()));
    EXPECT_EQ(model->GetRootNode(), nullptr);
    ASSERT_EQ(recorder->notes.back().kind, "itemsDeleted");
    EXPECT_EQ(recorder->notes.back().items.size(), 2u);
    const wxDataViewItem fresh = model->AppendItem(wxDataViewItem(), "fresh", 0, 0);
    EXPECT_EQ(model->GetRootNode(), fresh.GetID());
    const wxDataViewItem inserted = model->InsertItem(wxDataViewItem(), 0, "first", 0, 0);
    EXPECT_EQ(model->GetRootNode(), inserted.GetID());
    EXPECT_EQ(model->GetItemPos(wxDataViewItem(), fresh), 1);
}

TEST_F(TreeModel, InsertOutsideTheListIsRefused)
{
    // With one child the valid positions are 0 and 1, so -1 and 2 lie just outside on either side.
    const wxDataViewItem a = model->AppendItem(root(), "a", 0, 0);
    const std::size_t before = recorder->notes.size();
    EXPECT_FALSE(model->InsertItem(root(), -1, "x", 0, 0).IsOk());
    EXPECT_FALSE(model->InsertItem(root(), 2, "x", 0, 0).IsOk());
    // A reference item that is not a child gives position -1.
    EXPECT_FALSE(model->InsertItem(root(), wxDataViewItem(), "x", 0, 0).IsOk());
    EXPECT_EQ(recorder->notes.size(), before);
    // A position equal to the number of children appends. An insertion by reference item goes
    // before that item, which gives front, a, end.
    const wxDataViewItem end = model->InsertItem(root(), 1, "end", 0, 0);
    const wxDataViewItem front = model->InsertItem(root(), a, "front", 0, 0);
    wxDataViewItemArray children;
    model->GetChildren(root(), children);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], front);
    EXPECT_EQ(children[1], a);
    EXPECT_EQ(children[2], end);
    EXPECT_EQ(model->GetParent(a), root());
    // The root is not a child of itself, so it has no position there.
    EXPECT_EQ(model->GetItemPos(root(), wxDataViewItem(model->GetRootNode())), -1);
}

TEST_F(TreeModel, DeleteAllChildrenReportsLastFirst)
{
    const wxDataViewItem folder = model->AppendItem(root(), "folder", 0, 0);
    const wxDataViewItem a = model->AppendItem(folder, "a", 0, 0);
    const wxDataViewItem b = model->AppendItem(folder, "b", 0, 0);
    const wxDataViewItem c = model->AppendItem(folder, "c", 0, 0);
    model->AppendItem(a, "grandchild", 0, 0); // freed with its parent
    ASSERT_TRUE(model->DeleteAllChildren(folder));
    // This refers into the recorder's vector and holds until the next note is added. The empty
    // deletion below adds none, but the append after it does, so do not use the reference past
    // that point.
    const auto& note = recorder->notes.back();
    EXPECT_EQ(note.kind, "itemsDeleted");
    EXPECT_EQ(note.parent, folder);
    // The grandchild is freed too but not listed, since the note names just the direct children.
    // The handles are compared here and not followed.
    EXPECT_EQ(note.items, (std::vector<wxDataViewItem>{c, b, a}));
    wxDataViewItemArray children;
    EXPECT_EQ(model->GetChildren(folder, children), 0u);
    EXPECT_FALSE(model->IsContainer(folder));
    // A node without children: nothing happens, still true.
    const std::size_t before = recorder->notes.size();
    EXPECT_TRUE(model->DeleteAllChildren(folder));
    EXPECT_EQ(recorder->notes.size(), before);
    // The root node stays a container.
    model->AppendItem(root(), "x", 0, 0);
    ASSERT_TRUE(model->DeleteAllChildren(root()));
    EXPECT_TRUE(model->IsContainer(root()));
}

TEST_F(TreeModel, DeleteClearsTheContainerAndTheRoot)
{
    const wxDataViewItem only = model->AppendItem(root(), "only", 0, 0);
    model->AppendItem(only, "below", 0, 0);
    EXPECT_TRUE(model->IsContainer(root()));
    // Deleting the last child singly takes the container state from the root, unlike
    // DeleteAllChildren, which leaves it.
    model->Delete(only);
    EXPECT_FALSE(model->IsContainer(root()));
    EXPECT_EQ(recorder->notes.back().kind, "deleted");
    EXPECT_EQ(recorder->notes.back().parent, root());
    // Deleting the root frees it once; the model's destruction then frees
    // only what is left (checked under the sanitizers and valgrind).
    const wxDataViewItem rootItem = root();
    model->Delete(rootItem);
    EXPECT_EQ(model->GetRootNode(), nullptr);
    // A top-level node is reported with the invalid item as its parent.
    EXPECT_FALSE(recorder->notes.back().parent.IsOk());
    EXPECT_EQ(model->GetChildrenCount(wxDataViewItem()), 0);
    model->Delete(wxDataViewItem());
}

TEST_F(TreeModel, CompareFollowsThePlaceInTheTree)
{
    // The titles run against the order of insertion, so a comparison by title would give the
    // opposite signs.
    const wxDataViewItem a = model->AppendItem(root(), "z", 0, 0);
    const wxDataViewItem b = model->AppendItem(root(), "a", 0, 0);
    EXPECT_LT(model->Compare(a, b, 0, true), 0);
    EXPECT_GT(model->Compare(b, a, 0, true), 0);
    EXPECT_GT(model->Compare(a, b, 0, false), 0);
    EXPECT_EQ(model->Compare(a, a, 0, true), 0);
}

// A plain tree of titles kept beside the model through random operations.
struct PlainNode {
    std::string title;
    std::vector<PlainNode> children;
};

// Goes down both trees together and checks titles, order and parent links. A failed ASSERT leaves
// just the current call and the callers go on, so one difference can be reported more than once;
// the path in the message tells where.
void compare(MyNewTreeModel& model, const wxDataViewItem& item, const std::vector<PlainNode>& expected,
             const std::string& where)
{
    wxDataViewItemArray children;
    ASSERT_EQ(model.GetChildren(item, children), expected.size()) << where;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(model.GetTitle(children[k]).utf8_string(), expected[k].title) << where;
        ASSERT_EQ(model.GetParent(children[k]).GetID(), item.GetID()) << where;
        compare(model, children[k], expected[k].children, where + "/" + expected[k].title);
    }
}

TEST_F(TreeModel, RandomEditsMatchAPlainTree)
{
    // The seed is fixed, so every run makes the same edits and a failure can be repeated.
    std::mt19937 random(29);
    std::vector<PlainNode> plain{{"Root", {}}};
    int counter = 0;
    for (int step = 0; step < 2000; ++step) {
        // Walk to a random node (or the top level) in both trees.
        wxDataViewItem item;
        // Points to the children of the current item, and the two must move together. Edits can
        // move the vectors in memory, so each step starts again from the top.
        std::vector<PlainNode>* list = &plain;
        // Goes one level deeper in two cases out of three and stops at a node without children, so
        // edits fall at various depths.
        while (!list->empty() && random() % 3 != 0) {
            const std::size_t k = random() % list->size();
            wxDataViewItemArray children;
            model->GetChildren(item, children);
            // The same index serves both trees, which relies on GetChildren giving the children in
            // list order.
            item = children[k];
            list = &(*list)[k].children;
        }
        // The counter rises in every step, so no title occurs twice and a misplaced node cannot
        // pass for another.
        const std::string title = "n" + std::to_string(++counter);
        switch (random() % 4) {
        case 0:
            model->AppendItem(item, title, 0, 0);
            list->push_back({title, {}});
            break;
        case 1: {
            // Gives -1 up to the number of children. With two children the values are -1, 0, 1 and
            // 2, and -1 is the one that must be refused.
            const int pos = static_cast<int>(random() % (list->size() + 2)) - 1;
            const bool ok = model->InsertItem(item, pos, title, 0, 0).IsOk();
            ASSERT_EQ(ok, pos >= 0 && pos <= static_cast<int>(list->size()));
            if (ok)
                list->insert(list->begin() + pos, {title, {}});
            break;
        }
        // Two of the four numbers land here, so about half of the steps delete, which keeps the
        // tree from growing with every step. An empty list is left as it is.
        default:
            if (!list->empty()) {
                const std::size_t k = random() % list->size();
                wxDataViewItemArray children;
                model->GetChildren(item, children);
                model->Delete(children[k]);
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
        if (step % 100 == 0)
            compare(*model, wxDataViewItem(), plain, "step " + std::to_string(step));
    }
    // The last check inside the loop is at step 1900, so the remaining edits are checked here.
    compare(*model, wxDataViewItem(), plain, "end");
}

} // namespace
