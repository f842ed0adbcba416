#pragma once

#include <wx/string.h>

#include <memory>
#include <vector>

// A node of the mail-folder tree (MyNewTreeModel). Its address is its
// identity: the data-view item of a node is the node itself. A node owns its
// children; the model owns the top-level nodes.
class MyDataViewItemId {
public:
    MyDataViewItemId(MyDataViewItemId* parent, const wxString& title, int image, bool container, int number);

    void SetImage(int image);
    void SetColour(int red, int green, int blue);

    wxString m_title;
    wxString m_number;
    wxString m_image;
    wxString m_fontSize = "10";
    wxString m_colour = "0,0,0";
    // The renderer reads it as the bold flag ("1" = bold).
    wxString m_extra = "0";
    bool m_selected = false;
    bool m_rootFlag = false;
    bool m_container = false;
    MyDataViewItemId* m_parent = nullptr;
    std::vector<std::unique_ptr<MyDataViewItemId>> m_children;
};
