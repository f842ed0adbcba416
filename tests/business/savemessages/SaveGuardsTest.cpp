// What a save through the C interface may and may not do with the files and
// values it receives: sources stay until the commit, only received files of
// the scratch folder are taken, and scalars of any JSON type are texts.
#include "message/SaveExports.h"

#include "message/MediaSource.h"
#include "message/MediaStore.h"

#include "SaveFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace t = zemto::test;
namespace b = zemto::business;

namespace {

using t::conversation;
using t::list;
using t::message;

const std::string& kAbc = t::kAbcStored;

class SaveGuards : public t::MediaDatabases {
protected:
    int saveC(const Json::Value& json, bool saveFiles)
    {
        const std::string text = b::compactJson(json);
        int length = 0;
        return _SaveMessge_01(text.data(), static_cast<int>(text.size()), 0, 0, &length, saveFiles ? 1 : 0);
    }
};

TEST_F(SaveGuards, AFailedSaveLeavesEverySourceAndARetryStoresThem)
{
    t::writeText(tmp + "/p.jpg", "abc");
    Json::Value unknownSender = message("2", "100", "200", "s", 3);
    Json::Value from(Json::arrayValue);
    from.append(Json::Value(Json::objectValue));
    from[0]["mail"] = "who@example.com";
    unknownSender["from_user_name"] = from;

    EXPECT_EQ(saveC(conversation("100_200", "0", list({message("1", "100", "200", tmp + "/p.jpg", 2), unknownSender})),
                    true),
              -204);
    EXPECT_EQ(messages("id"), "");
    EXPECT_EQ(t::readText(tmp + "/p.jpg"), "abc");

    // The retry names the store's copy, and only now the source goes.
    ASSERT_EQ(saveC(conversation("100_200", "0", message("1", "100", "200", tmp + "/p.jpg", 2)), true), 0);
    EXPECT_EQ(messages("id, content"), "1|" + kAbc);
    EXPECT_EQ(t::readText(base + kAbc), "abc");
    EXPECT_FALSE(t::exists(tmp + "/p.jpg"));
}

TEST_F(SaveGuards, OnlyReceivedFilesOfTheScratchFolderAreTaken)
{
    t::writeText(base + "/outside.txt", "secret");
    std::filesystem::create_directories(base + "/outdir");
    t::writeText(base + "/outdir/f", "secret");
    std::filesystem::create_directory_symlink(base + "/outdir", tmp + "/linked");
    ASSERT_EQ(::link((base + "/outside.txt").c_str(), (tmp + "/hard").c_str()), 0);
    // The program's own files in the scratch folder.
    t::writeText(tmp + "/application.html", "<meta token>");
    t::writeText(tmp + "/scancode.jpg", "qr");

    const std::string refused[] = {
        tmp + "/linked/f", tmp + "/hard", tmp + "/application.html", tmp + "/scancode.jpg",
    };
    int id = 1;
    for (const std::string& source : refused) {
        const std::string msgId = std::to_string(id++);
        ASSERT_EQ(saveC(conversation("100_200", "0", message(msgId, "100", "200", source, 2)), true), 0) << source;
        EXPECT_EQ(t::query(privateDb, "select content from t_im_message where id = " + msgId), source);
    }
    EXPECT_EQ(t::readText(base + "/outside.txt"), "secret");
    EXPECT_EQ(t::readText(base + "/outdir/f"), "secret");
    EXPECT_EQ(t::readText(tmp + "/application.html"), "<meta token>");
    EXPECT_EQ(t::readText(tmp + "/scancode.jpg"), "qr");
    EXPECT_FALSE(t::exists(base + "/storage"));

    // A file in a real folder of the scratch folder is taken.
    std::filesystem::create_directories(tmp + "/inner");
    t::writeText(tmp + "/inner/v.amr", "abc");
    ASSERT_EQ(saveC(conversation("100_200", "0", message("9", "100", "200", tmp + "/inner/v.amr", 1)), true), 0);
    EXPECT_EQ(t::query(privateDb, "select content from t_im_message where id = 9"), kAbc);
    EXPECT_FALSE(t::exists(tmp + "/inner/v.amr"));
}

// A folder of the scratch folder swapped for a link to an outside folder
// while saves run: no outside file is ever read into the store or removed,
// and the saves that met the real folder stored their file. Which saves did
// is told by each message's content afterwards: the stored path, or the
// source path left as received.
TEST_F(SaveGuards, AFolderSwappedForALinkNeverLeadsOutside)
{
    const std::string outside = base + "/outside";
    std::filesystem::create_directories(outside);
    constexpr int kFiles = 40;
    constexpr int kSaves = 200;
    for (int i = 0; i < kFiles; ++i)
        t::writeText(outside + "/f" + std::to_string(i), "outside " + std::to_string(i));
    const std::string dir = tmp + "/d";
    const auto makeRealFolder = [&] {
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        for (int i = 0; i < kFiles; ++i)
            t::writeText(dir + "/f" + std::to_string(i), "inside");
    };
    const auto source = [&](int save) { return dir + "/f" + std::to_string(save % kFiles); };
    const auto saveFrom = [&](int save) {
        const std::string msgId = std::to_string(save + 1);
        return saveC(conversation("100_200", "0", message(msgId, "100", "200", source(save), 2)), true);
    };
    // A stored file holds bytes of the scratch folder: "inside", or nothing
    // when the save caught a file between its creation and its write.
    const auto storedInside = [&](const std::string& content) {
        if (content.rfind("/storage/msgs/", 0) != 0 || !t::exists(base + content))
            return false;
        const std::string bytes = t::readText(base + content);
        return bytes == "inside" || bytes.empty();
    };

    std::atomic<bool> running{true};
    std::thread swapper([&] {
        int n = 0;
        while (running) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
            if (n++ % 2 == 0)
                makeRealFolder();
            else
                std::filesystem::create_directory_symlink(outside, dir, ignored);
        }
    });
    for (int save = 0; save < kSaves; ++save)
        EXPECT_EQ(saveFrom(save), 0) << save;
    running = false;
    swapper.join();

    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(t::readText(outside + "/f" + std::to_string(i)), "outside " + std::to_string(i)) << i;
    int stored = 0;
    for (int save = 0; save < kSaves; ++save) {
        const std::string content =
            t::query(privateDb, "select content from t_im_message where id = " + std::to_string(save + 1));
        if (content == source(save))
            continue; // refused, or the file was not there: left as received
        EXPECT_TRUE(storedInside(content)) << save << ": " << content;
        ++stored;
    }
    EXPECT_GT(stored, 0) << "no save met the real folder";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base + "/storage", ignored)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(t::readText(entry.path().string()).find("outside"), std::string::npos) << entry.path();
        }
    }

    // Once the folder stays real, a save from it stores its file.
    std::filesystem::remove_all(dir, ignored);
    makeRealFolder();
    ASSERT_EQ(saveFrom(kSaves), 0);
    const std::string content =
        t::query(privateDb, "select content from t_im_message where id = " + std::to_string(kSaves + 1));
    EXPECT_TRUE(storedInside(content)) << content;
    EXPECT_EQ(t::readText(base + content), "inside");
    EXPECT_FALSE(t::exists(source(kSaves)));
}

TEST_F(SaveGuards, EveryScalarIsReadAsText)
{
    Json::Value m = message("1", "100", "200");
    m["voice_time"] = 1.5;
    m["content"] = true;
    m["picture_type"] = false;
    m["send_time"] = Json::Int64(1700000000000);
    m["msg_type"] = 0.0;
    m["email_id"] = 0.1;
    ASSERT_EQ(saveC(conversation("100_200", "0", m), false), 0);
    EXPECT_EQ(messages("id, msg_type, content, send_time, voice_time, picture_type, email_id"),
              "1|0|true|1700000000000|1.5|false|0.1");

    // Arrays and objects are still no texts.
    for (const char* key : {"voice_time", "content", "msg_id"}) {
        Json::Value bad = message("2", "100", "200");
        bad[key] = list({Json::Value(1)});
        EXPECT_EQ(saveC(conversation("100_200", "0", bad), false), -1004) << key;
        bad[key] = Json::Value(Json::objectValue);
        EXPECT_EQ(saveC(conversation("100_200", "0", bad), false), -1004) << key;
    }
    EXPECT_EQ(messages("id"), "1");
}

} // namespace
