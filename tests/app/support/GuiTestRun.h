#pragma once

// Entry of the GUI suites: the toolkit is started on the (virtual) display
// once, with the given application object, before the tests; a toolkit
// assertion fails the running test.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <functional>

namespace zemto::testing {

inline void failOnWxAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                           const wxString& msg)
{
    ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " failed in " << func.utf8_string() << " ("
                  << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
}

// Runs every registered test with `app` as the toolkit's application object.
// `ready`, when given, runs once the toolkit is up; false ends the program
// with status 1 before any test.
inline int runGuiTests(int argc, char** argv, wxApp* app, const std::function<bool()>& ready = {})
{
    ::testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(failOnWxAssert);
    wxApp::SetInstance(app);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start (no display?)\n");
        return 1;
    }
    wxInitAllImageHandlers();
    if (ready && !ready()) {
        wxEntryCleanup();
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}

} // namespace zemto::testing
