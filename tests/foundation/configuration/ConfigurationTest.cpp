/*
 * Checks how Configuration turns a key=value text file into typed values, and what it does when
 * that file is missing, unreadable or impossible to create. Each fixture test works in its own
 * temporary directory: it builds a Configuration from a path there and reads the result back
 * through get. A helper turns the exception for a missing key into nullopt, so tables can list
 * missing keys beside ordinary values. The trimming function is also called directly, because the
 * order of its passes decides which blanks survive.
 */
#include "configuration/Configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using mivat::Configuration;

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "configuration-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real name only after
        // this call. dir_ is set after the check because GoogleTest runs TearDown even when SetUp
        // fails, and remove_all then gets an empty path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Calls within one test overwrite the same test.conf, so a Configuration has to be built
    // before the next call. The temporary stream is closed at the end of its statement, which
    // writes the content out before the path is returned. Binary mode keeps line ends byte for
    // byte.
    std::string writeConf(const std::string& content)
    {
        const std::string path = (dir_ / "test.conf").string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    fs::path dir_;
};

// The message callers and logs see for a missing key.
std::optional<std::string> lookup(const Configuration& conf, const std::string& key)
{
    // Only out_of_range counts as a missing key; other exceptions leave the helper and fail the
    // test. The text is compared exactly, including the two blanks after the second colon.
    try {
        return conf.get<std::string>(key);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "map::at:  key not found");
        return std::nullopt;
    }
}

struct ParseCase {
    const char* name;
    std::string content;
    std::string key;
    std::optional<std::string> value; // nullopt: the key must be missing
};

TEST_F(ConfigurationTest, ParsesLinesAsTheTableSays)
{
    // The whitespace rows fix the order of the trim passes: blanks first, line ends last, the
    // other kinds in between, with no second round. In "k = v \n" the line end still covers the
    // blank when the blank pass runs, so the value stays "v ". Ideographic spaces are matched as
    // the whole sequence E3 80 80, which keeps a character such as E4 B8 80 from losing its last
    // byte.
    const ParseCase cases[] = {
        {"crlf line end", "k = v\r\n", "k", "v"},
        {"blank uncovered by line-end pass stays", "k = v \n", "k", "v "},
        {"blank uncovered by tab pass stays", "k=\t v\n", "k", " v"},
        {"blank then tab both go", "k= \tv\n", "k", "v"},
        {"vertical tabs on the last line", "k=\vv\v", "k", "v"},
        {"vertical tab uncovered by line-end pass stays", "k=\vv\v\n", "k", "v\v"},
        {"last line without line end", "k=v", "k", "v"},
        {"further equals signs belong to the value", "a=b=c\n", "a", "b=c"},
        {"line without equals ignored", "novalue\nk=v\n", "novalue", std::nullopt},
        {"empty key", "=x\n", "", "x"},
        {"number sign is no comment", "#k=v\n", "#k", "v"},
        {"last duplicate wins", "k=1\nk=2\n", "k", "2"},
        {"empty value", "k=\n", "k", ""},
        {"ideographic spaces around the value", "k=\xE3\x80\x80\xE3\x80\x80v\xE3\x80\x80", "k", "v"},
        {"ideographic space before the line end stays", "k=v\xE3\x80\x80\n", "k", "v\xE3\x80\x80"},
        {"U+4E00 at the end keeps its 80 byte", "k=x\xE4\xB8\x80\n", "k", "x\xE4\xB8\x80"},
        {"U+3042 at the start keeps its E3 byte", "k=\xE3\x81\x82x\n", "k", "\xE3\x81\x82x"},
        {"partial ideographic space is kept", "k=\xE3\x80v\x80\n", "k", "\xE3\x80v\x80"},
        {"key is trimmed too", " \tkey\t =v\n", "key", "v"},
        {"keys compare exactly", "Key=v\n", "key", std::nullopt},
        {"misspelled key read as written", "clinet.synchrodata.interval=30\n",
         "clinet.synchrodata.interval", "30"},
        {"correct spelling is not an alias", "clinet.synchrodata.interval=30\n",
         "client.synchrodata.interval", std::nullopt},
        {"sys.protocal spelling read as written", "sys.protocal.keepAlive=1\n",
         "sys.protocal.keepAlive", "1"},
        {"missing key", "k=v\n", "other", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Configuration conf(writeConf(c.content));
        EXPECT_EQ(lookup(conf, c.key), c.value);
    }
}

TEST_F(ConfigurationTest, TypedGetters)
{
    const Configuration conf(writeConf("port=8080\n"
                                       "empty=\n"
                                       "word=abc\n"
                                       "mixed=12ab\n"
                                       "big=70000\n"
                                       "negative=-12\n"
                                       "huge=18446744073709551615\n"
                                       "fraction=2.5x\n"
                                       "true1=true\ntrue2=True\ntrue3=TRUE\ntrue4=1\n"
                                       "yes=yes\nodd=tRUE\nzero=0\n"));
    struct UShortCase {
        const char* key;
        unsigned short expected;
    };
    // Numbers are read from the leading digits: "12ab" gives 12, while "abc" and an empty value
    // give 0 without an exception. 70000 is clamped to 65535; plain truncation to 16 bits would
    // give 4464.
    const UShortCase ushorts[] = {
        {"port", 8080}, {"empty", 0}, {"word", 0}, {"mixed", 12},
        {"big", std::numeric_limits<unsigned short>::max()},
    };
    for (const auto& c : ushorts) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(conf.get<unsigned short>(c.key), c.expected);
    }

    EXPECT_EQ(conf.get<int>("negative"), -12);
    // The text is 2^64 - 1, so this fails if the value passes through a signed 64-bit type on its
    // way.
    EXPECT_EQ(conf.get<unsigned long long>("huge"), std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(conf.get<unsigned int>("port"), 8080u);
    EXPECT_DOUBLE_EQ(conf.get<double>("fraction"), 2.5);
    EXPECT_EQ(conf.get<long>("empty"), 0);

    for (const char* key : {"true1", "true2", "true3", "true4"})
        EXPECT_TRUE(conf.get<bool>(key)) << key;
    // Only the four spellings above count as true. Mixed case such as "tRUE" and nonzero numbers
    // such as 8080 are false, as is an empty value.
    for (const char* key : {"yes", "odd", "zero", "empty", "port"})
        EXPECT_FALSE(conf.get<bool>(key)) << key;

    // The unary plus turns both lambdas into plain function pointers, giving the list one element
    // type to deduce. A key that is absent throws for bool and numbers too, unlike a key that is
    // present with an empty value.
    for (const auto& read : {+[](const Configuration& c) { c.get<bool>("nope"); },
                             +[](const Configuration& c) { c.get<unsigned short>("nope"); }}) {
        try {
            read(conf);
            ADD_FAILURE() << "missing key did not throw";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "map::at:  key not found");
        }
    }
}

// Building a Configuration has a side effect on disk: a missing file is created with size 0, and
// the object then behaves as one without keys.
TEST_F(ConfigurationTest, MissingFileIsCreatedEmpty)
{
    const std::string path = (dir_ / "zemto.client.conf").string();
    const Configuration conf(path);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(lookup(conf, "sys.name"), std::nullopt);
}

// A file the user may write but not read reads as empty and keeps its
// content: only a missing file is created, and nothing is truncated.
TEST_F(ConfigurationTest, FileThatCannotBeReadIsLeftAsItIs)
{
    const std::string content = "sys.name = client\nserver.host = 192.0.2.10\nport=80\n";
    const std::string path = writeConf(content);
    // Write but no read permission for the owner (a plain user running the
    // test) and for others (the user the superuser becomes below).
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    // mkdtemp gives access to the owner only. Others need the execute bit to reach the file
    // inside; without it the child would be stopped at the directory and the file's own
    // permissions would go untested.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);

    // The superuser reads any file: the configuration is read by the plain
    // user 65534 in a child process then. The exit status tells what it saw.
    const auto readAsPlainUser = [&path] {
        const bool empty = !lookup(Configuration(path), "sys.name").has_value();
        return empty ? 0 : 1;
    };
    int seen = -1;
    if (::geteuid() != 0) {
        seen = readAsPlainUser();
    } else {
        const pid_t pid = ::fork();
        // The group is changed first, because a process that has given up root may no longer
        // change it. _exit ends the child without running the exit handlers and stream flushes it
        // inherited from the test process.
        if (pid == 0)
            ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? readAsPlainUser() : 2);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        seen = WEXITSTATUS(status);
    }
    EXPECT_EQ(seen, 0) << "1: the unreadable file was read; 2: the child could not become a plain user";

    // The owner gets read permission back so that the content can be compared even when the test
    // does not run as root.
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
}

TEST_F(ConfigurationTest, FileThatCannotBeCreatedGivesEmptyConfiguration)
{
    // The parent folder does not exist, so opening and creating the file both fail. The
    // constructor must still return normally and leave a configuration without keys.
    const Configuration conf((dir_ / "no-such-folder" / "x.conf").string());
    EXPECT_EQ(lookup(conf, "k"), std::nullopt);
}

TEST_F(ConfigurationTest, LongLineIsHandledInPieces)
{
    // 4095-byte pieces: "k=" plus the first 4093 value bytes, then the rest
    // of the line, which holds an "=" only in the second variant.
    std::string value(4998, 'v');
    const Configuration plain(writeConf("k=" + value + "\nnext=1\n"));
    EXPECT_EQ(lookup(plain, "k"), value.substr(0, 4093));
    EXPECT_EQ(lookup(plain, "next"), "1");

    // The second piece now starts with ten v bytes and an equals sign, so it is parsed as a line
    // of its own. Of the 905 bytes left after the first piece, 11 go to the key and the sign,
    // leaving a value of 894.
    value[4093 + 10] = '=';
    const Configuration split(writeConf("k=" + value + "\n"));
    EXPECT_EQ(lookup(split, "k"), value.substr(0, 4093));
    EXPECT_EQ(lookup(split, std::string(10, 'v')), std::string(4998 - 4093 - 11, 'v'));
}

TEST(ConfigurationTrimAll, PassOrder)
{
    struct Case {
        std::string in, out;
    };
    // For "\n \n" the blank pass finds line ends on both sides and removes nothing; the line-end
    // pass then exposes the blank, which stays. An ideographic space before a blank leaves the
    // blank for the same reason, while the reverse order removes both.
    const Case cases[] = {
        {"", ""},
        {" \t\v\r\n", ""},
        {"\n \n", " "},
        {"\r\n\r\nx\r\n", "x"},
        {"\xE3\x80\x80 x", " x"},
        {" \xE3\x80\x80x", "x"},
        {"\xE3\x80\x80", ""},
        {"\xE3\x80", "\xE3\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Configuration::trim_all(c.in), c.out) << "input: " << c.in;
}

} // namespace
