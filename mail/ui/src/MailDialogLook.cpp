#include "MailDialogLook.h"

namespace zemto::mail {

wxFont titleFont()
{
    wxFont font = *wxNORMAL_FONT;
    font.SetFaceName(utf8("微软雅黑"));
    font.SetPointSize(8);
    return font;
}

} // namespace zemto::mail
