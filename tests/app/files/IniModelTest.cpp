// A seeded random sequence of set and delete calls against an in-memory model
// of sections and keys: after every call the file must read back as the model
// says, and no temporary file may stay behind.
#include "IniFile.h"

#include "../support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace {

namespace t = zemto::test;

using Model = std::map<std::string, std::map<std::string, std::string>>;

// The test draws from these two arrays with random() % 5, so their lengths and that divisor must
// change together.
const char* const kSections[] = {"firstLine", "secondLine", "组", "", "a b"};
const char* const kKeys[] = {"box1", "box2", "m_group", "名", "k"};

// The length counts pieces, not bytes: "值" takes three bytes in UTF-8, so twelve pieces reach at
// most 36 bytes.
std::string randomValue(std::mt19937& random)
{
    // Inner blanks, "=", "+", ";", "[" and UTF-8 are all fine inside a value;
    // the format trims its ends and a final "+" would continue the line.
    static const std::string inner[] = {"a", "Z", "0", " ", "=", "+", ";", "[", "]", "值", ","};
    static const std::string ends[] = {"a", "Z", "0", "值", "x"};
    const int length = std::uniform_int_distribution<int>(0, 12)(random);
    if (length == 0)
        return "";
    // First and last pieces come from ends, the rest from inner. Length 1 gives one end piece,
    // length 2 two, and length 3 the first mix of end, inner, end.
    std::string value = ends[random() % 5];
    for (int i = 1; i < length - 1; ++i)
        value += inner[random() % 11];
    if (length > 1)
        value += ends[random() % 5];
    return value;
}

// Reads all 25 section and key pairs, so a call that damages a neighbour of the key it changed is
// caught too.
void expectFileMatches(const std::string& file, const Model& model)
{
    for (const char* section : kSections)
        for (const char* key : kKeys) {
            // Starts empty for each pair, so text read for an earlier key cannot pass for this
            // one.
            char value[4096] = "";
            const int code = CFG_GetKey(file.c_str(), section, key, value, sizeof value);
            const auto found = model.find(section);
            if (found == model.end()) {
                // Until the first set succeeds the file may not exist, so a failed read is as good
                // as a missing section.
                EXPECT_TRUE(code == kIniNoSection || code == kIniCannotRead) << section << " " << code;
                continue;
            }
            const auto entry = found->second.find(key);
            // A section that lost its last key stays in the model as an empty map, and the file
            // must then report a missing key, not a missing section.
            if (entry == found->second.end()) {
                EXPECT_EQ(code, kIniNoKey) << section << "/" << key;
            } else {
                EXPECT_EQ(code, 0) << section << "/" << key;
                EXPECT_EQ(value, entry->second) << section << "/" << key;
            }
        }
}

TEST(IniModel, RandomSetsAndDeletesMatchTheModel)
{
    for (unsigned seed : {1u, 2u, 3u, 20261216u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        t::TempFolder folder;
        const std::string file = folder / "model.ini";
        std::mt19937 random(seed);
        Model model;
        // HasFailure covers the whole test, so after one failure the later seeds run no steps
        // either.
        for (int step = 0; step < 300 && !::testing::Test::HasFailure(); ++step) {
            const std::string section = kSections[random() % 5];
            const std::string key = kKeys[random() % 5];
            // Of ten outcomes, 0 to 5 set a key, 6 and 7 delete one, 8 deletes a section and 9
            // edits the file by hand.
            const int action = static_cast<int>(random() % 10);
            if (action < 6) {
                const std::string value = randomValue(random);
                ASSERT_EQ(CFG_SetKey(file.c_str(), section.c_str(), key.c_str(), value.c_str()), 0)
                    << "set " << section << "/" << key << "=" << value;
                model[section][key] = value;
            } else if (action < 8) {
                const auto found = model.find(section);
                const bool present = found != model.end() && found->second.count(key);
                const int code = CFG_DelKey(file.c_str(), section.c_str(), key.c_str());
                if (present) {
                    EXPECT_EQ(code, 0);
                    // Only the key goes; its section stays in the model even when empty, so a
                    // later CFG_DelSection on it must still return 0.
                    found->second.erase(key);
                } else {
                    EXPECT_NE(code, 0);
                }
            } else if (action < 9) {
                const bool present = model.count(section) > 0;
                EXPECT_EQ(CFG_DelSection(file.c_str(), section.c_str()), present ? 0 : kIniNoSection);
                model.erase(section);
            } else {
                // Someone edits the file by hand: a comment, a blank line,
                // and sometimes no final line break.
                if (t::exists(file)) {
                    // Without the final line break, the next text written must not end up inside
                    // the comment. The model stays as it is, since comments hold no keys.
                    const std::string tail = random() % 2 ? "; note\n\n" : "; note";
                    t::writeText(file, t::readText(file) + tail);
                }
            }
            expectFileMatches(file, model);
            size_t entries = 0;
            for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
                entries += entry.path().filename() == "model.ini" ? 0 : 1;
            EXPECT_EQ(entries, 0u) << "a temporary file stayed at step " << step;
        }
    }
}

} // namespace
