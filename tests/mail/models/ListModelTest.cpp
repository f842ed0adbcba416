/*
 * Drives the list model through its insertions, deletions and writes, and checks both the order of
 * the rows and what the views are told. A notifier attached before each test turns notifications
 * into short texts. The fill helper builds rows named r0, r1 and so on and then clears those
 * texts, so a test sees just the reports of the operation it tries. Rows are read back by their
 * first text.
 */
#include "MyNewListModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the row notifications of the list model as texts.
class RowNotes : public wxDataViewModelNotifier {
public:
    bool ItemAdded(const wxDataViewItem&, const wxDataViewItem&) override { return add("added"); }
    bool ItemDeleted(const wxDataViewItem&, const wxDataViewItem&) override { return add("deleted"); }
    // The count goes into the text, so one report for two rows reads "itemsDeleted 2" and differs
    // from two single deletions.
    bool ItemsDeleted(const wxDataViewItem&, const wxDataViewItemArray& items) override
    {
        return add("itemsDeleted " + std::to_string(items.size()));
    }
    bool ItemChanged(const wxDataViewItem&) override { return add("changed"); }
    // Value changes are accepted but leave no text, and neither does a resort.
    bool ValueChanged(const wxDataViewItem&, unsigned int) override { return true; }
    bool Cleared() override { return add("cleared"); }
    void Resort() override {}
    std::vector<std::string> notes;

private:
    bool add(const std::string& text)
    {
        notes.push_back(text);
        return true;
    }
};

// The first text is added before the length is looked at, so a length of 0 still gives a row of
// one text. The rest is filled with "0".
wxArrayString row(const std::string& first, std::size_t length = MyNewListModel::kRowTexts)
{
    wxArrayString texts;
    texts.Add(wxString::FromUTF8(first));
    while (texts.size() < length)
        texts.Add("0");
    return texts;
}

class ListModel : public ::testing::Test {
protected:
    // The model takes ownership of the notifier, so the test keeps a plain pointer and does not
    // delete it.
    void SetUp() override { model->AddNotifier(notes = new RowNotes); }
    // The model is reference counted and starts with one reference. Dropping it deletes the model
    // and its notifier.
    void TearDown() override { model->DecRef(); }

    void fill(int rows)
    {
        for (int k = 0; k < rows; ++k)
            model->AppendItem(row("r" + std::to_string(k)));
        notes->notes.clear();
    }
    std::vector<std::string> firsts() const
    {
        std::vector<std::string> out;
        for (unsigned k = 0; k < model->GetCount(); ++k)
            out.push_back(model->GetRowTexts(k)[0].utf8_string());
        return out;
    }

    MyNewListModel* model = new MyNewListModel;
    RowNotes* notes = nullptr;
};

TEST_F(ListModel, PlacesRowsAsTheOperationsSay)
{
    enum Op { Prepend, Insert, PrependAt };
    // The position means different things: Insert at 1 puts the row after r1, at index 2.
    // PrependItem at 1 puts it in front of r0, while 2 and 3 give index 2 and 3. In an empty model
    // the position does not matter, as 5 shows.
    const struct {
        int rowsBefore;
        Op op;
        unsigned at;
        std::vector<std::string> after;
    } cases[] = {
        {0, Prepend, 0, {"new"}},
        {3, Prepend, 0, {"new", "r0", "r1", "r2"}},
        {3, Insert, 0, {"r0", "new", "r1", "r2"}},
        {3, Insert, 1, {"r0", "r1", "new", "r2"}},
        {3, Insert, 2, {"r0", "r1", "r2", "new"}},
        {1, Insert, 0, {"r0", "new"}},
        {0, Insert, 0, {"new"}},
        {3, PrependAt, 1, {"new", "r0", "r1", "r2"}},
        {3, PrependAt, 2, {"r0", "r1", "new", "r2"}},
        {3, PrependAt, 3, {"r0", "r1", "r2", "new"}},
        {0, PrependAt, 5, {"new"}},
    };
    for (const auto& c : cases) {
        // The model is shared by the cases, so it is emptied first. The report of that clearing is
        // dropped by fill, even when it adds no rows.
        model->DeleteAllItem();
        fill(c.rowsBefore);
        switch (c.op) {
        case Prepend:
            model->Prepend(row("new"));
            break;
        case Insert:
            model->InsertItem(row("new"), c.at);
            break;
        case PrependAt:
            model->PrependItem(row("new"), c.at);
            break;
        }
        EXPECT_EQ(firsts(), c.after) << "case with " << c.rowsBefore << " rows, op " << c.op << " at " << c.at;
        EXPECT_EQ(notes->notes, std::vector<std::string>{"added"});
    }
}

TEST_F(ListModel, ShortRowsAreRefused)
{
    fill(2);
    // These lengths are all below kRowTexts, and each way of writing a row must refuse them.
    for (std::size_t length : {0u, 4u, 5u, 7u}) {
        EXPECT_FALSE(model->AppendItem(row("short", length)).IsOk()) << length;
        // These calls are not asked for a result, so their refusal shows in the unchanged rows and
        // the empty notes after the loop.
        model->Prepend(row("short", length));
        model->InsertItem(row("short", length), 0u);
        model->PrependItem(row("short", length), 0u);
        model->AppendItem(std::vector<wxArrayString>{row("short", length), row("short", length)});
        model->SetColValue(0, 0, row("short", length));
        EXPECT_FALSE(model->SetValueByRow(wxVariant(row("short", length)), 0, 0));
    }
    EXPECT_EQ(firsts(), (std::vector<std::string>{"r0", "r1"}));
    EXPECT_TRUE(notes->notes.empty());
    EXPECT_TRUE(model->AppendItem(row("eight")).IsOk());
}

TEST_F(ListModel, ValuesOfBothColumnsAndPastTheEnd)
{
    EXPECT_EQ(model->GetColumnType(0), "arrstring");
    // The elements of the vector are the columns of one row, not two rows.
    model->AppendItem(std::vector<wxArrayString>{row("left"), row("right")});
    // A vector with one column is not enough for a row, and the count stays at 1.
    model->AppendItem(std::vector<wxArrayString>{row("only one")});
    EXPECT_EQ(model->GetCount(), 1u);
    wxVariant value;
    model->GetValueByRow(value, 0, 1);
    EXPECT_EQ(value.GetArrayString()[0], "right");
    // A row past the end yields a made-up row of full length that names its number, so a reader
    // can index its texts as usual.
    model->GetValueByRow(value, 7, 0);
    ASSERT_EQ(value.GetType(), "arrstring");
    EXPECT_EQ(value.GetArrayString().size(), MyNewListModel::kRowTexts);
    EXPECT_EQ(value.GetArrayString()[0], "virtual row 7");
    value = wxString("untouched");
    // There is no column 2, and the variant keeps what it held before the call.
    model->GetValueByRow(value, 0, 2);
    EXPECT_EQ(value.GetString(), "untouched");
    EXPECT_TRUE(model->SetValueByRow(wxVariant(row("set")), 0, 1));
    // Row 1 is just past the single row, so the write is refused.
    EXPECT_FALSE(model->SetValueByRow(wxVariant(row("set")), 1, 1));
    model->SetColValue(0, 1, row("again"));
    model->GetValueByRow(value, 0, 1);
    EXPECT_EQ(value.GetArrayString()[0], "again");
    EXPECT_EQ(firsts(), std::vector<std::string>{"left"});
}

TEST_F(ListModel, DeleteItemsRemovesHighestFirstAndReportsOnce)
{
    fill(5);
    // Row 3 is listed twice and the last item is invalid, which leaves rows 3 and 1. Removing 3
    // before 1 matters: with 1 gone first, index 3 would be r4 and the wrong row would go.
    wxDataViewItemArray items;
    items.Add(model->GetItem(3));
    items.Add(model->GetItem(1));
    items.Add(model->GetItem(3));
    items.Add(wxDataViewItem());
    model->DeleteItems(items);
    EXPECT_EQ(firsts(), (std::vector<std::string>{"r0", "r2", "r4"}));
    EXPECT_EQ(notes->notes, std::vector<std::string>{"itemsDeleted 2"});
    notes->notes.clear();
    // An empty list, a row past the end and an invalid item change nothing and report nothing.
    model->DeleteItems(wxDataViewItemArray());
    model->DeleteItem(7u);
    model->DeleteItem(wxDataViewItem());
    EXPECT_TRUE(notes->notes.empty());
    model->DeleteItem(model->GetItem(0));
    EXPECT_EQ(firsts(), (std::vector<std::string>{"r2", "r4"}));
    model->DeleteAllItem();
    EXPECT_EQ(model->GetCount(), 0u);
}

TEST_F(ListModel, TextAndSelectionMark)
{
    fill(2);
    const wxDataViewItem item = model->GetItem(1);
    EXPECT_EQ(model->GetItemText(item), "r1");
    EXPECT_EQ(model->GetItemText(wxDataViewItem()), "");
    // The mark is the text at index 6 of the row. Setting it sends no notification, so views are
    // not told of it.
    model->SetListItemSelected(item, "true");
    EXPECT_EQ(model->GetRowTexts(1)[6], "true");
    EXPECT_TRUE(notes->notes.empty());
    model->SetListItemSelected(wxDataViewItem(), "true");
    EXPECT_EQ(model->GetRowTexts(0)[6], "0");
}

} // namespace
