// The typed-key buffer and the cheat-code matcher, with the code from the "CheatCode" setting.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/app/TypedKeyBuffer.h"
#include "duzeze/appframework/core/Common.h"

#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An application that records the sounds played by resource id.
struct SoundApp : Kit::AppBase
{
    // Gets one entry for each call, so a test can check how often a sound was played as well as
    // which one.
    std::vector<std::string> sounds;
    void PlaySoundResource(const std::string& soundId) override { sounds.push_back(soundId); }
};

class CheatCode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The buffer and the active code are global and outlive a test, so both are reset before
        // and after each one; otherwise half-typed keys could complete a code in the next test.
        Kit::gTypedKeyBuffer.Clear();
        Kit::ApplyCheatCodeSetting("");
    }
    void TearDown() override
    {
        Kit::gTypedKeyBuffer.Clear();
        Kit::ApplyCheatCodeSetting("");
    }

    // Types the keys one by one; the text of the keys after which the matcher said yes, each as
    // its index in the sequence.
    static std::vector<int> TypeKeys(const std::vector<int>& keys)
    {
        // The index is that of the key that completed a code, so a six-key code typed from the
        // start gives 5. The buffer is not cleared here: keys from an earlier call still count.
        std::vector<int> matches;
        for (size_t i = 0; i < keys.size(); ++i)
            if (Kit::TypeCheatKey(keys[i]))
                matches.push_back(int(i));
        return matches;
    }
    static std::vector<int> Keys(const std::string& text)
    {
        // Works because the key codes of digits and capital letters equal their character codes,
        // for example 'Q' is 0x51.
        return std::vector<int>(text.begin(), text.end());
    }
};

TEST_F(CheatCode, TableOfTypedSequences)
{
    struct Case
    {
        const char* what;
        std::vector<int> keys;
        std::vector<int> matches;
    };
    // Thirty keys are more than the buffer holds, so the code arrives after it has begun to shift.
    // Its last key has index 30 + 5 = 35.
    std::vector<int> thirtyOthers;
    for (int i = 0; i < 30; ++i)
        thirtyOthers.push_back(0x41 + (i % 3)); // A, B, C
    std::vector<int> afterOthers = thirtyOthers;
    for (int key : Keys("QWRT47"))
        afterOthers.push_back(key);

    // In the second row the X breaks the first attempt and the full code ends at 6 + 5 = 11. In
    // the third, the match at 5 empties the buffer, so the five keys after it lack their Q. The
    // keypad 4 is 0x64, not 0x34, and 0x151 has the low byte 0x51, which is 'Q'.
    const Case cases[] = {
        {"the code after 30 other keys", afterOthers, {35}},
        {"five, another key, the whole code", Keys("QWRT4XQWRT47"), {11}},
        {"the code, then its last five again", Keys("QWRT47WRT47"), {5}},
        {"keypad 4 in place of the top-row 4", {'Q', 'W', 'R', 'T', 0x64, '7'}, {}},
        {"lower-case letters are other key codes", Keys("qwrt47"), {}},
        {"the code twice in a row", Keys("QWRT47QWRT47"), {5, 11}},
        {"the low byte of the key code counts", {0x151, 'W', 'R', 'T', '4', '7'}, {5}},
    };
    for (const Case& c : cases) {
        Kit::gTypedKeyBuffer.Clear();
        EXPECT_EQ(TypeKeys(c.keys), c.matches) << c.what;
    }
}

TEST_F(CheatCode, BufferKeepsTheNewestNineteenAtTheEnd)
{
    // Keys 1 to 19 fill entries 1 to 19. Key 20 moves everything down by one, which puts key 1 in
    // entry 0, and by key 25 that entry holds key 6. The count stays at 19 although 20 entries are
    // then in use.
    for (int i = 1; i <= 25; ++i)
        Kit::gTypedKeyBuffer.Push(i);
    EXPECT_EQ(Kit::gTypedKeyBuffer.Count(), 19);
    EXPECT_EQ(Kit::gTypedKeyBuffer.Entry(19), 25);
    // Entries 0..19 hold keys 6..25 after five shifts.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Kit::gTypedKeyBuffer.Entry(i), 6 + i) << i;

    // Before the first shift entry [count] is the newest and entry 0 stays empty.
    Kit::gTypedKeyBuffer.Clear();
    // None of these keys is zero, so a zero in entry 0 can only mean that nothing has been moved
    // there.
    for (int i = 1; i <= 19; ++i)
        Kit::gTypedKeyBuffer.Push(0x40 + i);
    EXPECT_EQ(Kit::gTypedKeyBuffer.Count(), 19);
    EXPECT_EQ(Kit::gTypedKeyBuffer.Entry(0), 0);
    EXPECT_EQ(Kit::gTypedKeyBuffer.Entry(19), 0x40 + 19);
}

TEST_F(CheatCode, MatchClearsTheBufferAndPlaysTheHackSound)
{
    // TypeCheatKey is not handed an app, so this one has to exist before the code is completed for
    // the sound to reach it.
    SoundApp app;
    // The two leading Z keys show that the code need not start the buffer; only the newest six
    // keys have to match.
    for (int key : Keys("ZZQWRT4"))
        EXPECT_FALSE(Kit::TypeCheatKey(key));
    EXPECT_TRUE(app.sounds.empty());
    EXPECT_TRUE(Kit::TypeCheatKey('7'));
    EXPECT_EQ(app.sounds, std::vector<std::string>{"SND_VALLEY_HACK_STONES"});
    EXPECT_EQ(Kit::gTypedKeyBuffer.Count(), 0);
    for (int i = 0; i < Kit::TypedKeyBuffer::kCapacity; ++i)
        EXPECT_EQ(Kit::gTypedKeyBuffer.Entry(i), 0) << i;
}

// "config.ini" in a per-user folder of the test's own.
class CheatCodeSetting : public CheatCode
{
protected:
    void SetUp() override
    {
        CheatCode::SetUp();
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it chose.
        char tmpl[] = QUORVALE_BINARY_DIR "/cheatcode_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
        SetAppDataFolder(mRoot + "/");
    }
    void TearDown() override
    {
        // The folder setting is withdrawn before the tree is removed, so it does not go on naming
        // a deleted folder.
        SetAppDataFolder("");
        plat::RemoveTree(mRoot);
        CheatCode::TearDown();
    }
    // Loads the settings with the value written (or with no key at all for null).
    void LoadWith(const char* value)
    {
        // The same app writes the value and loads it back. It is gone when this method returns,
        // but the code it applied is global and stays in force for the test.
        SoundApp app;
        app.mRegistryKey = "Quorvale";
        if (value)
            app.ConfigWriteString("CheatCode", value);
        else
            app.ConfigEraseValue("CheatCode");
        app.LoadSettings();
    }
    std::string mRoot;
};

TEST_F(CheatCodeSetting, AnotherCodeReplacesTheBuiltInOne)
{
    LoadWith("ABC123");
    EXPECT_EQ(TypeKeys(Keys("ABC123")), std::vector<int>{5});
    // The built-in code must stop working: the setting replaces it and does not add a second one.
    EXPECT_EQ(TypeKeys(Keys("QWRT47")), std::vector<int>{});
}

TEST_F(CheatCodeSetting, AbsentOrEmptyKeepsTheBuiltInCode)
{
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        // Another code is put in force first, so the built-in one can only match if loading the
        // settings brought it back.
        Kit::ApplyCheatCodeSetting("ABC123");
        LoadWith(value);
        Kit::gTypedKeyBuffer.Clear();
        EXPECT_EQ(TypeKeys(Keys("QWRT47")), std::vector<int>{5}) << (value ? "empty" : "absent");
    }
}

TEST_F(CheatCodeSetting, MalformedCodeSwitchesTheMatcherOff)
{
    // One defect each: lower case, five characters, a punctuation mark, seven characters, a
    // hyphen. "QWRT477" begins with the built-in code, so cutting a long value down to six would
    // show up as a match.
    for (const char* value : {"qwrt47", "QWRT4", "QWRT4!", "QWRT477", "QW-T47"}) {
        LoadWith(value);
        Kit::gTypedKeyBuffer.Clear();
        // The keys typed are the built-in code, the malformed value itself, then a near miss
        // followed by the built-in code again. No match at all means that the matcher is off, with
        // neither the old code nor the bad value accepted.
        std::vector<int> keys = Keys("QWRT47");
        for (char c : std::string(value))
            keys.push_back(c);
        for (int key : Keys("QWRT4!QWRT47"))
            keys.push_back(key);
        EXPECT_EQ(TypeKeys(keys), std::vector<int>{}) << value;
    }
}

} // namespace
