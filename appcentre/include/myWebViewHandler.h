#pragma once

#include <wx/webviewfshandler.h>

// A web-view scheme handler that serves documents from the toolkit's virtual
// file system under its scheme name.
class myWebViewHandler : public wxWebViewFSHandler {
public:
    explicit myWebViewHandler(const wxString& scheme) : wxWebViewFSHandler(scheme) {}
    ~myWebViewHandler() override;
};
