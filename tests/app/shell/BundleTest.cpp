// The bundle tree the build assembles: every resource the windows name is
// there and loads, and Info.plist carries the project version.
#include "ResourceRoot.h"

#include "common/BundlePaths.h"
#include "io/IO.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

// Everything below is read from the assembled bundle in the build folder, not from the source
// tree, so the bundle has to be built before these tests run.
const std::string kBundle = std::string(ZEMTO_BINARY_DIR) + "/Zemto.app";

TEST(AppBundle, ExecutableConfigurationAndVersionInPlace)
{
    EXPECT_TRUE(mivat::io::isFile(kBundle + "/Contents/MacOS/Zemto"));
    EXPECT_TRUE(mivat::io::isFile(kBundle + "/Contents/MacOS/zemto.client.conf"));
    // The plist is compared with the version macro compiled into the test, so a bundle left over
    // from an earlier version fails here.
    EXPECT_EQ(zemto::business::bundleShortVersion(kBundle + "/Contents/Info.plist"), ZEMTO_VERSION);
    // The resource root is worked out from the executable's path: MacOS/Zemto gives way to the
    // sibling Resources folder. The trailing slash is part of the result.
    EXPECT_EQ(zemto::app::resourceRootOf(kBundle + "/Contents/MacOS/Zemto"), kBundle + "/Contents/Resources/");
}

TEST(AppBundle, EveryNamedResourceIsThereAndLoads)
{
    // Declared first and so destroyed last: the toolkit must be up before the image handlers are
    // registered and while images are in use.
    wxInitializer toolkit;
    wxInitAllImageHandlers();
    // Silences wxWidgets' own log messages until the test ends; a picture that fails to load is
    // reported by the expectations instead.
    wxLogNull quiet;
    struct Resource {
        const char* path;
        wxBitmapType type; // wxBITMAP_TYPE_INVALID: not a picture
    };
    // The list is kept by hand, with paths relative to Contents/Resources. A resource that a
    // window starts to use is checked once it has a row here.
    const Resource resources[] = {
        {"image/App.ico", wxBITMAP_TYPE_ICO},
        {"image/login.png", wxBITMAP_TYPE_PNG},
        {"image/wexla/login.png", wxBITMAP_TYPE_PNG},
        {"image/loading.gif", wxBITMAP_TYPE_GIF},
        {"image/header.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/1.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/2.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/y2.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/ButtonImage/address.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/ButtonImage/address_light.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/ButtonImage/server.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/ButtonImage/server_light.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/ButtonImage/set.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/ButtonImage/set_light.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/ButtonImage/max.png", wxBITMAP_TYPE_PNG},
        {"image/mainInterFace/ButtonImage/shrink.png", wxBITMAP_TYPE_PNG},
        {"image/applicationIcons/author.png", wxBITMAP_TYPE_PNG},
        {"template/base.css", wxBITMAP_TYPE_INVALID},
        {"template/style.css", wxBITMAP_TYPE_INVALID},
        {"template/jquery-1.8.3.js", wxBITMAP_TYPE_INVALID},
        {"template/common.js", wxBITMAP_TYPE_INVALID},
        {"template/public.db", wxBITMAP_TYPE_INVALID},
    };
    for (const Resource& r : resources) {
        const std::string path = kBundle + "/Contents/Resources/" + r.path;
        // A missing file ends the test at once, while a picture that does not load is recorded and
        // the loop goes on to the next row.
        ASSERT_TRUE(mivat::io::isFile(path)) << r.path;
        if (r.type != wxBITMAP_TYPE_INVALID) {
            wxImage image;
            // Passing the type picks one handler, so a file whose content does not match its
            // listed format fails even though it exists.
            EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(path), r.type)) << r.path;
        }
    }
    wxImage banner(wxString::FromUTF8(kBundle + "/Contents/Resources/image/login.png"), wxBITMAP_TYPE_PNG);
    EXPECT_EQ(banner.GetSize(), wxSize(364, 140));
    // Counts the frames in the file. A still GIF would pass the load check above but fails here,
    // because the loading picture has to be animated.
    EXPECT_GT(wxImage::GetImageCount(wxString::FromUTF8(kBundle + "/Contents/Resources/image/loading.gif"),
                                     wxBITMAP_TYPE_GIF),
              1);
}

} // namespace
