#include "MyCustomListRenderer.h"
#include "MyCustomRenderer.h"
#include "MyNewListModel.h"
#include "MyNewTreeModel.h"
#include "NewAddressList.h"
#include "myOperationDB.h"

#include "OrgGuiSupport.h"

#include "../../app/support/DesktopLook.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace zemto::test;

wxArrayString texts(std::initializer_list<const char*> list)
{
    wxArrayString out;
    for (const char* text : list)
        out.Add(wxString::FromUTF8(text));
    return out;
}

// Renders the renderer's current row into a white picture.
wxImage renderRow(wxDataViewCustomRenderer& renderer, const wxSize& size = wxSize(300, 60))
{
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        renderer.Render(wxRect(0, 0, size.x, 20), &dc, 0);
    }
    return bitmap.ConvertToImage();
}

bool allWhite(const wxImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!near(pixel(image, x, y), 255, 255, 255, 0))
                return false;
    return true;
}

// Whether a pixel near (x, y) is mostly of the colour (antialiased strokes).
bool colourNear(const wxImage& image, int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (near(pixel(image, x + dx, y + dy), r, g, b, 90))
                return true;
    return false;
}

TEST(ListRenderer, ReadsTheRowTexts)
{
    MyCustomListRenderer renderer;
    EXPECT_TRUE(renderer.SetValue(wxVariant(
        texts({"Ann", "", "0", "0", "752", "120", "1", "1", "An", "0ac805", "7"}))));
    EXPECT_EQ(renderer.GetSize(), wxSize(752, 20));
    EXPECT_EQ(renderer.badgeText(), "An");
    EXPECT_EQ(renderer.badgeColour(), wxColour(10, 200, 5));
    EXPECT_TRUE(renderer.unregistered());
    EXPECT_TRUE(renderer.white());
    // Eight texts: no badge or mark left over from the row before.
    EXPECT_TRUE(renderer.SetValue(wxVariant(texts({"Bo", "", "0", "0", "10", "20", "true", "0"}))));
    EXPECT_EQ(renderer.badgeText(), "");
    EXPECT_FALSE(renderer.unregistered());
    EXPECT_FALSE(renderer.white()); // only "1" turns the white look on
    EXPECT_EQ(renderer.GetSize(), wxSize(20, 20));
    // Unregistered by the leading number of text 10.
    const struct {
        const char* status;
        bool unregistered;
    } marks[] = {{"1", true}, {"7", true}, {"0", false}, {"", false}, {"x", false}, {"-3", false}};
    for (const auto& mark : marks) {
        renderer.SetValue(wxVariant(texts({"C", "", "0", "0", "1", "1", "0", "0", "C", "ff0000", mark.status})));
        EXPECT_EQ(renderer.unregistered(), mark.unregistered) << mark.status;
    }
}

TEST(ListRenderer, ShortRowDrawsEmptyAndBadgeIsStroked)
{
    MyCustomListRenderer renderer;
    ASSERT_TRUE(renderer.SetValue(
        wxVariant(texts({"张三丰", "line two", "0", "0", "300", "100", "0", "1", "三丰", "00ff00", "1"}))));
    const wxImage full = renderRow(renderer);
    EXPECT_FALSE(allWhite(full));
    // The circle: radius 19 around (21, 24); its top at (21, 5) is green.
    EXPECT_TRUE(colourNear(full, 21, 5, 0, 255, 0));
    EXPECT_TRUE(colourNear(full, 2, 24, 0, 255, 0));
    // Nothing inside the badge is filled.
    EXPECT_TRUE(near(pixel(full, 10, 12), 255, 255, 255, 0));
    // The folder may not exist yet when this suite runs on its own: a save
    // that fails logs an error, which the toolkit shows in a message box at
    // exit and the program waits there.
    const std::string folder = std::string(ZEMTO_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    full.SaveFile(wxString::FromUTF8(folder + "/mail-list-row.png"), wxBITMAP_TYPE_PNG);

    EXPECT_FALSE(renderer.SetValue(wxVariant(texts({"a", "b", "c"}))));
    EXPECT_TRUE(allWhite(renderRow(renderer)));
    EXPECT_FALSE(renderer.SetValue(wxVariant(wxString("not a list"))));
    EXPECT_TRUE(allWhite(renderRow(renderer)));
}

TEST(TreeRenderer, ReadsTheRowTexts)
{
    MyCustomRenderer renderer;
    EXPECT_FALSE(renderer.SetValue(wxVariant(texts({"a", "", "", "", "", "", ""}))));
    const struct {
        const char* number;
        const char* image;
        const char* colour;
        const char* shownNumber;
        long shownImage;
        wxColour shownColour;
    } cases[] = {
        {"5", "13", "10,20,30", "(5)", 13, wxColour(10, 20, 30)},
        {"0", "", "10,20", "", 17, *wxBLACK},
        {"", "99", "", "", 99, *wxBLACK},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(renderer.SetValue(wxVariant(texts({"Inbox", c.number, c.image, c.colour, "", "", "0", "0"}))));
        EXPECT_EQ(renderer.numberText(), c.shownNumber);
        EXPECT_EQ(renderer.image(), c.shownImage);
        EXPECT_EQ(renderer.colour(), c.shownColour);
    }
    EXPECT_EQ(MyCustomRenderer::iconPath(17), "");
    EXPECT_EQ(MyCustomRenderer::iconPath(-1), "");
    EXPECT_EQ(MyCustomRenderer::iconPath(13), wxString::FromUTF8("image/mainInterFace/MailFolderImage/收件箱.png"));
}

TEST(TreeRenderer, TextStartsBehindTheIconOrAtFive)
{
    MyCustomRenderer renderer;
    // No icon: the title starts at x + 5.
    renderer.SetValue(wxVariant(texts({"Inbox", "", "17", "0,0,0", "10", "0", "0", "0"})));
    wxImage plain = renderRow(renderer, wxSize(200, 20));
    int firstDark = -1;
    for (int x = 0; x < 200 && firstDark < 0; ++x)
        for (int y = 0; y < 20; ++y)
            if (pixel(plain, x, y).Red() < 128) {
                firstDark = x;
                break;
            }
    EXPECT_GE(firstDark, 5);
    EXPECT_LT(firstDark, 10);
    // Icon 13 (the inbox) is drawn from x + 5 and the title from x + 25.
    renderer.SetValue(wxVariant(texts({"Inbox", "3", "13", "0,0,0", "10", "0", "0", "0"})));
    const wxImage icon = renderRow(renderer, wxSize(200, 20));
    EXPECT_FALSE(near(pixel(icon, 8, 8), 255, 255, 255, 10));
    // The number is drawn in red behind the title.
    bool red = false;
    for (int x = 60; x < 200 && !red; ++x)
        for (int y = 0; y < 20; ++y)
            if (near(pixel(icon, x, y), 255, 0, 0, 90))
                red = true;
    EXPECT_TRUE(red);
}

// The tree grows while a view shows it: first children under rows the view
// was shown as leaves (appended and inserted), a grandchild, and a row that
// lost its last child and gains one again. The toolkit asserts (and GTK then
// crashes) when a view is told of a child under a row it holds as a leaf.
TEST(Views, TreeGrowsUnderRowsTheViewShowedAsLeaves)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(0, 0), wxSize(420, 320));
    auto* tree = new wxDataViewCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300), wxDV_NO_HEADER);
    auto* model = new MyNewTreeModel;
    tree->AssociateModel(model);
    model->DecRef();
    tree->AppendColumn(new wxDataViewColumn("tree", new MyCustomRenderer, 0, 300));
    frame->Show();
    pump();

    const wxDataViewItem root(model->GetRootNode());
    const wxDataViewItem account = model->AppendItem(root, "me@zemto.test", 0, 0);
    pump();
    tree->Expand(root);
    pump();
    const wxDataViewItem inbox = model->AppendItem(account, wxString::FromUTF8("收件箱"), 13, 4);
    const wxDataViewItem sent = model->InsertItem(account, 0, wxString::FromUTF8("已发送"), 10, 0);
    tree->Expand(account);
    pump();
    const wxDataViewItem sub = model->AppendItem(inbox, "sub", 1, 0);
    model->Delete(sub);
    pump();
    const wxDataViewItem again = model->AppendItem(inbox, "again", 1, 0);
    tree->Expand(inbox);
    pump();

    for (const wxDataViewItem& item : {account, sent, inbox, again})
        EXPECT_GT(tree->GetItemRect(item).height, 0) << model->GetTitle(item).utf8_string();
    EXPECT_TRUE(tree->IsExpanded(account));
    wxDataViewItemArray children;
    EXPECT_EQ(model->GetChildren(account, children), 2u);
    EXPECT_EQ(children[0], sent);
    saveScreenshot(frame, "mail-tree-grown.png");
    frame->Destroy();
    pump();
}

// A badge longer than its circle shows only the head that fits inside it:
// nothing of it reaches past the circle or into the name's place.
TEST(ListRenderer, LongBadgeStaysInsideItsCircle)
{
    MyCustomListRenderer renderer;
    ASSERT_TRUE(renderer.SetValue(wxVariant(
        texts({"Name", "", "0", "0", "300", "100", "0", "0", "ABCDEFGHIJKLMNOP", "ff0000", "0"}))));
    const wxImage row = renderRow(renderer);
    // The circle: radius 19 around (21, 24), so x from 2 to 40. Dark text
    // pixels right of it and left of the name (which starts at x = 50).
    for (int y = 0; y < row.GetHeight(); ++y)
        for (int x = 42; x < 50; ++x)
            EXPECT_FALSE(near(pixel(row, x, y), 0, 0, 0, 120)) << x << "," << y;
    EXPECT_FALSE(allWhite(row.GetSubImage(wxRect(8, 14, 28, 20)))) << "the head of the badge is drawn";

    const auto width = [](const wxString& text) { return static_cast<int>(text.length()) * 10; };
    EXPECT_EQ(MyCustomListRenderer::fitBadge("ABCDEFG", 31, width), "ABC");
    EXPECT_EQ(MyCustomListRenderer::fitBadge("An", 31, width), "An");
    EXPECT_EQ(MyCustomListRenderer::fitBadge("An", 5, width), "");
    EXPECT_EQ(MyCustomListRenderer::badgeRoom(19, 17), 31);
    EXPECT_EQ(MyCustomListRenderer::badgeRoom(5, 17), 0);
}

TEST(Views, ListAndTreeDrawOnScreen)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "views", wxPoint(0, 0), wxSize(820, 520));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* list = new NewAddressList(frame, wxID_ANY, wxDefaultPosition, wxSize(800, 300), wxDV_NO_HEADER);
    list->AppendItem(wxString::FromUTF8("研发中心"), "3", "", wxColour(255, 0, 0), false);
    list->AppendItem("Ann", "", "An", wxColour(255, 0, 0), false);
    list->AppendItem(wxString::FromUTF8("张三丰"), "", wxString::FromUTF8("三丰"), wxColour(0, 120, 255), true);
    // A row whose texts are too short is refused by the model.
    EXPECT_FALSE(list->model()->AppendItem(texts({"short", "", "0", "0"})).IsOk());
    EXPECT_EQ(list->model()->GetRowTexts(1)[9], "ff0000");
    EXPECT_EQ(list->model()->GetRowTexts(1)[4], "752");
    EXPECT_EQ(list->model()->GetRowTexts(2)[10], "1");

    auto* tree = new wxDataViewCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(800, 200), wxDV_NO_HEADER);
    // GTK's view cannot take children under an item it first saw as a leaf:
    // the tree is built before the view sees it.
    auto* model = new MyNewTreeModel;
    const wxDataViewItem account = model->AppendItem(wxDataViewItem(model->GetRootNode()), "me@zemto.test", 0, 0);
    model->AppendItem(account, wxString::FromUTF8("收件箱"), 13, 4);
    model->AppendItem(account, wxString::FromUTF8("一二三四五六七八九"), 14, 0);
    model->AppendItem(account, wxString::FromUTF8("添加账号"), 16, 0);
    tree->AssociateModel(model);
    model->DecRef();
    tree->AppendColumn(new wxDataViewColumn("tree", new MyCustomRenderer, 0, 300));
    // Changes after that reach the view as usual.
    model->SetItemNum(account, 2);
    sizer->Add(list, 1, wxEXPAND);
    sizer->Add(tree, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    tree->Expand(wxDataViewItem(model->GetRootNode()));
    tree->Expand(account);
    pump();
    const wxImage shot = saveScreenshot(frame, "mail-views.png");
    EXPECT_TRUE(shot.IsOk());
    frame->Destroy();
    pump();
}

} // namespace

namespace {

TEST(AddressList, RefreshesFromTheMirrorAndAppendsMailContacts)
{
    OrgDatabase database;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(820, 400));
    auto* list = new NewAddressList(frame, wxID_ANY, wxDefaultPosition, wxSize(800, 380), wxDV_NO_HEADER);
    frame->Show();
    const auto column = [list](std::size_t text) {
        std::vector<std::string> out;
        for (unsigned row = 0; row < list->model()->GetCount(); ++row)
            out.push_back(list->model()->GetRowTexts(row)[text].utf8_string());
        return out;
    };
    list->AppendItem("stale", "", "", wxColour(255, 0, 0), false);
    list->RefreshList("7", "");
    EXPECT_EQ(column(0), (std::vector<std::string>{"研发中心", "市场部", "Ann", "张三丰", ""}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"3", "0", "", "", ""}));
    EXPECT_EQ(column(8), (std::vector<std::string>{"", "", "An", "三丰", ""}));
    EXPECT_EQ(column(10), (std::vector<std::string>{"0", "0", "0", "0", "0"}));

    {
        myOperationDB db("database/server.db");
        ASSERT_EQ(db.CreatTable(), 0);
        list->RefreshMailContentList("42"); // no contacts: the rows stay
        EXPECT_EQ(list->model()->GetCount(), 5u);
        ASSERT_EQ(db.execuSql(std::string("INSERT INTO t_email_contacts VALUES(1,'James','42');"
                                          "INSERT INTO t_email VALUES(1,'j@zemto.test');"
                                          "INSERT INTO t_contacts_telephone_email VALUES(1,NULL,1)")),
                  0);
    }
    list->RefreshMailContentList("42");
    EXPECT_EQ(column(0).back(), "James");
    EXPECT_EQ(column(8).back(), "Ja");
    EXPECT_EQ(list->model()->GetCount(), 6u);
    EXPECT_EQ(list->GetDataid(0), -1);
    EXPECT_EQ(NewAddressList::GetUserNameHead("James"), "Ja");
    frame->Destroy();
    pump();
}

} // namespace

namespace {

// The mail-folder tree keeps the theme's ground: under a dark theme its
// rows must not stay black on it. Rows without icons or children, so that
// only their titles stand out from the view's ground.
TEST(TreeLooks, RowsReadOnTheViewsGround)
{
    std::map<std::string, double> usual;
    for (const DesktopLook& look : {defaultLook(), darkLook()}) {
        SCOPED_TRACE(look.name);
        applyLook(look);
        pump();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(0, 0), wxSize(420, 200));
        auto* tree = new wxDataViewCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 180), wxDV_NO_HEADER);
        auto* model = new MyNewTreeModel;
        const wxDataViewItem root(model->GetRootNode());
        const std::vector<wxDataViewItem> rows = {model->AppendItem(root, wxString::FromUTF8("收件箱"), 17, 0),
                                                  model->AppendItem(root, "me@zemto.test", 17, 0)};
        tree->AssociateModel(model);
        model->DecRef();
        tree->AppendColumn(new wxDataViewColumn("tree", new MyCustomRenderer, 0, 300));
        frame->Show();
        pumpUntil([&] { return frame->IsShownOnScreen(); });
        tree->Expand(root);
        tree->UnselectAll();
        pump();
        ASSERT_GT(tree->GetItemRect(rows.back()).height, 0) << "the rows are shown";
        const wxImage shot = saveScreenshot(frame, std::string("mail-tree-") + (look.dark ? "dark" : "default") + ".png");
        ASSERT_TRUE(shot.IsOk());
        // The rows below the account's own (which has an icon and an
        // expander).
        wxRect area = tree->GetScreenRect();
        area.Offset(-frame->GetScreenPosition());
        const int below = tree->GetItemRect(root).GetBottom() + 2;
        area.y += below;
        area.height -= below;
        const double contrast = textContrast(shot, area);
        if (!look.dark)
            usual["tree"] = contrast;
        else
            EXPECT_TRUE(readsAsWell(contrast, usual["tree"]))
                << "rows at contrast " << contrast << ", " << usual["tree"] << " by default";
        frame->Destroy();
        pump();
    }
    applyLook(defaultLook());
    pump();
}

} // namespace
