/*
 * Covers the checks that stand between the generated page and the program: the page token, the
 * parsing of messages into commands, the addresses accepted as the page or passed to the browser,
 * and the files that may be moved out of the tmp folder. A message becomes a command only with the
 * right token, and its texts are then read by the argument functions tested last. File tests work
 * on a temporary tree with links leading in and out. Saving takes two steps, first handedOverFile
 * to resolve the source and then moveHandedOverFile to move it.
 */
#include "PageCommands.h"
#include "PageGuard.h"

#include "../../business/support/DbTestSupport.h"
#include "../../support/FailingWrites.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace {

using namespace zemto::appcentre;
namespace t = zemto::test;

// Has the form of a real token, 32 lowercase hex digits, and ends in "f", so swapping the last
// digit for "0" gives a different token.
const std::string kToken = "00112233445566778899aabbccddeeff";

TEST(PageGuard, TokensAreFreshAndComparedWhole)
{
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string token = makePageToken();
        EXPECT_EQ(token.size(), 32u);
        // Finding no character outside the set means that the token is lowercase hex throughout.
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
        seen.insert(token);
    }
    // A set drops duplicates, so 20 entries mean that no token was repeated.
    EXPECT_EQ(seen.size(), 20u);

    EXPECT_TRUE(tokenMatches(kToken, kToken));
    // The three near misses differ in the last digit, lack it, or have one too many; a comparison
    // limited to the shorter length would accept the last two.
    EXPECT_FALSE(tokenMatches(kToken.substr(0, 31) + "0", kToken));
    EXPECT_FALSE(tokenMatches(kToken.substr(0, 31), kToken));
    EXPECT_FALSE(tokenMatches(kToken + "0", kToken));
    // Two empty strings are equal but must not match, otherwise a message with an empty token
    // would pass while no page token exists.
    EXPECT_FALSE(tokenMatches("", ""));
}

TEST(PageGuard, OnlyWellFormedMessagesWithThePageTokenAreCommands)
{
    struct Case {
        std::string message;
        std::optional<PageCommand> command;
    };
    // A complete JSON member, spliced into the messages at different places to show that the order
    // of the members does not matter.
    const std::string token = "\"token\":\"" + kToken + "\"";
    // Beyond the token, the number must be an integer that fits the command's type, which
    // 99999999999 does not, and texts must be present as an array of strings. A repeated "command"
    // key is refused, so there is no question of which value counts, and so is text after the
    // closing brace.
    const Case cases[] = {
        {"{\"command\":5313,\"texts\":[\"\",\"1,2,3\"]," + token + "}", PageCommand{5313, {"", "1,2,3"}}},
        {"{" + token + ",\"texts\":[\"/tmp/a b\"],\"command\":5321}", PageCommand{5321, {"/tmp/a b"}}},
        {"{\"command\":5316,\"texts\":[]," + token + "}", PageCommand{5316, {}}},
        {"{\"command\":5315,\"texts\":[\"\",\"安装\"]," + token + "}", PageCommand{5315, {"", "安装"}}},
        // Token missing, wrong, of another type, or left empty.
        {"{\"command\":5315,\"texts\":[\"\",\"2\"]}", std::nullopt},
        {"{\"command\":5315,\"texts\":[\"\",\"2\"],\"token\":\"ffffffffffffffffffffffffffffffff\"}", std::nullopt},
        {"{\"command\":5315,\"texts\":[\"\",\"2\"],\"token\":123}", std::nullopt},
        {"{\"command\":5315,\"texts\":[\"\",\"2\"],\"token\":\"\"}", std::nullopt},
        // Wrong types.
        {"{\"command\":\"5315\",\"texts\":[\"\",\"2\"]," + token + "}", std::nullopt},
        {"{\"command\":5315.5,\"texts\":[\"\",\"2\"]," + token + "}", std::nullopt},
        {"{\"command\":99999999999,\"texts\":[]," + token + "}", std::nullopt},
        {"{\"command\":5315,\"texts\":[\"\",2]," + token + "}", std::nullopt},
        {"{\"command\":5315,\"texts\":\"2\"," + token + "}", std::nullopt},
        {"{\"command\":5315," + token + "}", std::nullopt},
        // Not one JSON object.
        {"[5315]", std::nullopt},
        {"", std::nullopt},
        {"{\"command\":5315,\"texts\":[]," + token + "} trailing", std::nullopt},
        {"{\"command\":5313,\"command\":5315,\"texts\":[]," + token + "}", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PageCommand> command = parsePageMessage(c.message, kToken);
        // Fatal on purpose: the lines below dereference both optionals after testing only one, so
        // the two must agree first.
        ASSERT_EQ(command.has_value(), c.command.has_value()) << c.message;
        if (command) {
            EXPECT_EQ(command->id, c.command->id) << c.message;
            EXPECT_EQ(command->texts, c.command->texts) << c.message;
        }
    }
    // Before the first page build there is no token: nothing is a command.
    EXPECT_FALSE(parsePageMessage("{\"command\":5313,\"texts\":[],\"token\":\"\"}", ""));
}

TEST(PageGuard, OnlyTheGeneratedFileIsThePage)
{
    const std::string page = "/home/u/.local/share/zemto/database/tmp/application.html";
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"file:////home/u/.local/share/zemto/database/tmp/application.html", true},
        {"file:///home/u/.local/share/zemto/database/tmp/application.html", true},
        {"file:///home/u/.local/share/zemto/database/tmp/application.html#top", true},
        {"file:///home/u/.local/share/zemto/database/tmp/%61pplication.html", true},
        {"file:///home/u/.local/share/zemto/database/tmp/application.html?x=1", false},
        {"file:///home/u/.local/share/zemto/database/tmp/other.html", false},
        {"file:///home/u/.local/share/zemto/database/tmp/application.htm", false},
        {"file:///home/u/.local/share/zemto/database/tmp/application.html/", false},
        {"file://evil/home/u/.local/share/zemto/database/tmp/application.html", false},
        {"file:///home/u/.local/share/zemto/database/tmp/application.html%", false},
        {"file:///home/u/.local/share/zemto/database/tmp/%2", false},
        {"FILE:///home/u/.local/share/zemto/database/tmp/application.html", false},
        {"http://127.0.0.1/home/u/.local/share/zemto/database/tmp/application.html", false},
        {"about:blank", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isGeneratedPageUrl(c.url, page), c.accepted) << c.url;

    // Decoding works on bytes: %E5%AE%A1 are the three UTF-8 bytes of 审, and %20 is a blank.
    EXPECT_TRUE(isGeneratedPageUrl("file:////a%20b/%E5%AE%A1.html", "/a b/审.html"));
    // An empty page path matches no address.
    EXPECT_FALSE(isGeneratedPageUrl("file:///x", ""));
    EXPECT_FALSE(isGeneratedPageUrl("file:///x", "x"));
}

TEST(PageGuard, OnlyWebAddressesGoToTheBrowser)
{
    struct Case {
        const char* url;
        bool accepted;
    };
    // The scheme must be http or https in either case, followed by a host that is not empty.
    // Blanks, quotes, backticks, backslashes and line breaks are refused wherever they stand,
    // while "&", "#" and non-ASCII characters pass.
    const Case cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a?b=1&c=%20#d", true},
        {"HTTPS://Example.com", true},
        {"http://例子.cn/页", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.com", false},
        {"ftp://example.com/", false},
        {"data:text/html,<b>", false},
        {"about:blank", false},
        {"blob:https://example.com/5f0c", false},
        {"/home/u/file", false},
        {"http://", false},
        {"http:///path", false},
        {"httpx://example.com", false},
        {" http://example.com", false},
        {"http://example.com/a b", false},
        {"http://example.com/\"; rm -rf ~", false},
        {"http://example.com/'x'", false},
        {"http://example.com/`id`", false},
        {"http://example.com/\\x", false},
        {"http://example.com/\n", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isBrowserUrl(c.url), c.accepted) << c.url;
}

// Builds a tmp folder with two files, next to a file outside it that must stay out of reach. Of
// the links, link-out leads to that outside file, link-in to a file inside, and up to the parent
// folder, so a path can look inside while its target is not.
class HandedOverFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = base / "tmp";
        std::filesystem::create_directories(tmp + "/inner");
        t::writeText(tmp + "/report.pdf", "PDF");
        t::writeText(tmp + "/inner/deep.txt", "deep");
        t::writeText(base / "secret.db", "secret");
        std::filesystem::create_symlink(base / "secret.db", tmp + "/link-out");
        std::filesystem::create_symlink(tmp + "/report.pdf", tmp + "/link-in");
        std::filesystem::create_directory_symlink(base.path(), tmp + "/up");
    }

    t::TempFolder base;
    std::string tmp;
};

TEST_F(HandedOverFiles, OnlyRegularFilesInsideTheTmpFolderAreHandedOver)
{
    struct Case {
        std::string source;
        std::optional<std::string> resolved;
    };
    // Results are compared in canonical form, because the system's temporary folder may itself be
    // reached through a link.
    const std::string real = std::filesystem::canonical(tmp).string();
    // What counts is where a path ends up after links and ".." are resolved:
    // "/inner/../report.pdf" and link-in both give the real report, while "/up/secret.db" starts
    // below tmp and ends outside. Folders, missing files and relative paths give nothing.
    const Case cases[] = {
        {tmp + "/report.pdf", real + "/report.pdf"},
        {tmp + "/inner/deep.txt", real + "/inner/deep.txt"},
        {tmp + "/inner/../report.pdf", real + "/report.pdf"},
        {tmp + "/link-in", real + "/report.pdf"},
        {tmp + "/../secret.db", std::nullopt},
        {tmp + "/link-out", std::nullopt},
        {tmp + "/up/secret.db", std::nullopt},
        {tmp + "/inner", std::nullopt},
        {tmp, std::nullopt},
        {tmp + "/missing", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"report.pdf", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handedOverFile(c.source, tmp), c.resolved) << c.source;

    // A sibling folder whose name starts like the tmp folder is outside it.
    std::filesystem::create_directories(base / "tmpx");
    t::writeText(base / "tmpx/f", "x");
    // Comparing the paths as plain text prefixes would accept this file, since "tmpx/f" starts
    // with "tmp"; the match has to end at a folder boundary.
    EXPECT_EQ(handedOverFile(base / "tmpx/f", tmp), std::nullopt);
    // Without an existing tmp folder there is nothing to be inside of, so even a real file is
    // refused.
    EXPECT_EQ(handedOverFile(tmp + "/report.pdf", base / "missing"), std::nullopt);
}

TEST_F(HandedOverFiles, ASaveMovesTheFileOnlyWhenTheCopyIsWhole)
{
    // Starts at -1 so that the 0 expected after the move must have been written by the call.
    int error = -1;
    // The optional is dereferenced unchecked, which relies on the fixture having created the file
    // inside tmp.
    const std::string source = *handedOverFile(tmp + "/report.pdf", tmp);
    EXPECT_EQ(moveHandedOverFile(source, base / "saved.pdf", error), MoveResult::Moved);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(t::readText(base / "saved.pdf"), "PDF");
    EXPECT_FALSE(t::exists(source));

    // Saving onto itself keeps the only copy.
    const std::string deep = *handedOverFile(tmp + "/inner/deep.txt", tmp);
    // The two paths differ as text but name one file. Copying it onto itself and then removing the
    // source would lose the content, so this case has its own result.
    EXPECT_EQ(moveHandedOverFile(deep, tmp + "/inner/../inner/deep.txt", error), MoveResult::SameFile);
    EXPECT_EQ(t::readText(deep), "deep");

    // A destination that cannot be written keeps the source.
    EXPECT_EQ(moveHandedOverFile(deep, base / "no/such/folder/x", error), MoveResult::CopyFailed);
    // The copy failed because the destination's folders do not exist, and the source must not be
    // removed before a copy is complete.
    EXPECT_EQ(t::readText(deep), "deep");

}

// A source whose folder takes no change cannot be removed: the save is
// reported with the error number, and both the copy and the source stay.
// Permissions do not stop the superuser, as whom the tests may run, so the
// move runs in a child process that gives up those rights first.
TEST_F(HandedOverFiles, ASourceThatCannotBeRemovedIsReportedAndKept)
{
    // The destination gets a folder of its own, so its permissions can be opened wide while those
    // of the source's folder are closed.
    const std::string out = base / "out";
    std::filesystem::create_directory(out);
    // The plain user reaches the files, reads the source and writes the
    // destination's folder; the source's folder refuses it a removal.
    ASSERT_EQ(::chmod(base.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(tmp.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((tmp + "/inner/deep.txt").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0777), 0);
    // Removing a file needs write permission on its folder, not on the file, so 0555 here blocks
    // the removal while 0644 above still allows the read. The write bit is given back after the
    // move, so the folder can be changed again.
    ASSERT_EQ(::chmod((tmp + "/inner").c_str(), 0555), 0);
    // Resolved in the parent, before any rights are given up, so that only the move itself runs as
    // the plain user.
    const std::string source = *handedOverFile(tmp + "/inner/deep.txt", tmp);

    // No write of this move comes near the limit: the helper is used for its
    // child process.
    const std::optional<std::string> seen = t::withFailingWrites(
        t::WriteFault::FileSizeLimit, out, 1 << 20, [] {},
        [&] {
            // If the rights cannot be dropped, this text becomes the result and the comparison
            // below fails showing the reason.
            if (!t::becomePlainUser())
                return std::string("could not drop the superuser's rights");
            int error = 0;
            const MoveResult result = moveHandedOverFile(source, out + "/deep.txt", error);
            // The child has its own memory, so the result and the error number travel back as one
            // text, joined by "|".
            return std::to_string(static_cast<int>(result)) + "|" + std::to_string(error);
        });
    ::chmod((tmp + "/inner").c_str(), 0755);
    // EACCES is the error of the refused removal; the copy had already succeeded by then, as the
    // two reads below confirm.
    EXPECT_EQ(seen, std::to_string(static_cast<int>(MoveResult::RemoveFailed)) + "|" + std::to_string(EACCES));
    EXPECT_EQ(t::readText(out + "/deep.txt"), "deep");
    EXPECT_EQ(t::readText(source), "deep");
}

TEST(PageCommands, ArgumentsAreReadAsTheCommandsTakeThem)
{
    // A command's argument is its second text. With fewer than two texts it is empty, and texts
    // after the second are ignored.
    EXPECT_EQ(commandArgument({}), "");
    EXPECT_EQ(commandArgument({"only"}), "");
    EXPECT_EQ(commandArgument({"a", "b", "c"}), "b");

    struct IdsCase {
        const char* argument;
        std::optional<std::array<const char*, 3>> ids;
    };
    // Parts are split at commas, trimmed, and dropped when blank; the first three left are the
    // ids. So " ,1, ,2,,3," still gives 1, 2 and 3, while "1,,3" has only two parts left and gives
    // nothing.
    const IdsCase idsCases[] = {
        {"1,2,3", std::array<const char*, 3>{"1", "2", "3"}},
        {" 12 , 34 , 56 ", std::array<const char*, 3>{"12", "34", "56"}},
        {"1,2,3,4", std::array<const char*, 3>{"1", "2", "3"}},
        {" ,1, ,2,,3,", std::array<const char*, 3>{"1", "2", "3"}},
        {"1,,3", std::nullopt},
        {"1,2", std::nullopt},
        {"", std::nullopt},
    };
    for (const IdsCase& c : idsCases) {
        const std::optional<ApplicationIds> ids = applicationIdsOf(c.argument);
        ASSERT_EQ(ids.has_value(), c.ids.has_value()) << c.argument;
        if (ids) {
            EXPECT_EQ(ids->applicationId, (*c.ids)[0]);
            EXPECT_EQ(ids->instanceId, (*c.ids)[1]);
            EXPECT_EQ(ids->ownerId, (*c.ids)[2]);
        }
    }

    struct IdCase {
        const char* argument;
        std::optional<uint64_t> id;
    };
    // Only digits are accepted, with leading zeros allowed. 18446744073709551615 is the largest
    // 64-bit value; one more must be refused and not wrap round to 0. Blanks, signs and a hex
    // prefix are refused as well.
    const IdCase idCases[] = {
        {"2", 2u},
        {"007", 7u},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" 2", std::nullopt},
        {"2 ", std::nullopt},
        {"+2", std::nullopt},
        {"-2", std::nullopt},
        {"0x10", std::nullopt},
        {"1,2,3", std::nullopt},
    };
    for (const IdCase& c : idCases)
        EXPECT_EQ(applicationIdOf(c.argument), c.id) << c.argument;

    using Pair = std::pair<std::string, std::string>;
    // The split is at the last slash, which belongs to neither part.
    EXPECT_EQ(folderAndNameOf("/data/tmp/report.pdf"), Pair("/data/tmp", "report.pdf"));
    // For a file directly under the root the folder part is empty, not "/".
    EXPECT_EQ(folderAndNameOf("/report.pdf"), Pair("", "report.pdf"));
    EXPECT_EQ(folderAndNameOf("/data/tmp/"), Pair("/data/tmp", ""));
    // Without a slash both parts are empty, so the name is not returned either.
    EXPECT_EQ(folderAndNameOf("report.pdf"), Pair("", ""));
}

} // namespace
