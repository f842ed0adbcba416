/*
 * Builds a tree node whose count, image and colour are kept as text, ready for MyNewTreeModel to
 * copy into a cell's list.
 */
#include "MyDataViewItemId.h"

MyDataViewItemId::MyDataViewItemId(MyDataViewItemId* parent, const wxString& title, int image, bool container,
                                   int number)
    : m_title(title), m_container(container), m_parent(parent)
{
    // Zero or less leaves the count text empty.
    if (number > 0)
        m_number = wxString::Format("%d", number);
    SetImage(image);
}

void MyDataViewItemId::SetImage(int image)
{
    m_image = wxString::Format("%d", image);
}

void MyDataViewItemId::SetColour(int red, int green, int blue)
{
    m_colour = wxString::Format("%d,%d,%d", red, green, blue);
}
