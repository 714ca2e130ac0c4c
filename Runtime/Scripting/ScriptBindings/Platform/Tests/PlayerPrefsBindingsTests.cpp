// The preference calls over the shell's store, on a library folder of the test's own.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "Classes/Morva/PlayerPrefs.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Runtime/Scripting/ScriptBindings/Platform/PlayerPrefsBindings.h"
#include "Runtime/Scripting/ScriptBindings/Platform/Tests/PlatformBindingsTestSupport.h"

namespace player_prefs_bindings_tests
{

using namespace platform_bindings_test;
namespace PB = PlayerPrefsBindings;

namespace
{
    // Gives each test an empty folder of its own, so stored preferences cannot pass from one test
    // to the next through the disk.
    class PlayerPrefsBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A writable array and not a pointer to a literal, because mkdtemp replaces the six X
            // characters in place.
            char folder[] = "/tmp/morva_prefs_bindings_XXXXXX";
            ASSERT_NE(mkdtemp(folder), nullptr);
            m_Folder = folder;
            ASSERT_TRUE(HostStandInSetFolders(m_Folder.c_str(), m_Folder.c_str(), m_Folder.c_str()));
            // Must follow the change of folders: the store then reads from the new, empty folder
            // and drops what it held in memory.
            PlayerPrefs::ReloadFromDisk();
        }
        void TearDown() override
        {
            PlayerPrefs::ReloadFromDisk();
            HostStandInResetFolders();
            // The quotes keep the path one shell word.
            const std::string command = "rm -rf '" + m_Folder + "'";
            EXPECT_EQ(system(command.c_str()), 0);
        }
        std::string m_Folder;
    };

    // A value is read back only by a getter of its own kind. A getter of another kind returns the
    // caller's default, just as for a missing key, and converts nothing.
    TEST_F(PlayerPrefsBindingsTest, SettersSucceedAndReadsKeepTheKind)
    {
        EXPECT_EQ(PB::TrySetInt(SStr("coins"), 250), 1);
        EXPECT_EQ(PB::TrySetFloat(SStr("volume"), 0.75f), 1);
        EXPECT_EQ(PB::TrySetSetString(SStr("name"), SStr("Ada")), 1);

        EXPECT_EQ(PB::GetInt(SStr("coins"), -1), 250);
        // 0.75 is exact in binary, so comparing floats for equality is sound here.
        EXPECT_EQ(PB::GetFloat(SStr("volume"), -1.0f), 0.75f);
        EXPECT_EQ(Text(PB::GetString(SStr("name"), SStr("none"))), "Ada");

        EXPECT_EQ(PB::GetInt(SStr("volume"), -1), -1) << "a float is no integer";
        EXPECT_EQ(PB::GetFloat(SStr("coins"), -1.0f), -1.0f) << "an integer is no float";
        EXPECT_EQ(PB::GetInt(SStr("name"), -1), -1);
        EXPECT_EQ(Text(PB::GetString(SStr("coins"), SStr("none"))), "none");
        EXPECT_EQ(Text(PB::GetString(SStr("missing"), nullptr)), "") << "a null default reads as empty";
    }

    TEST_F(PlayerPrefsBindingsTest, HasKeyForAnyKindAndNotForWhatWasNeverStored)
    {
        EXPECT_EQ(PB::HasKey(SStr("k")), 0);
        EXPECT_EQ(PB::GetInt(SStr("k"), 5), 5);
        PB::TrySetFloat(SStr("k"), 1.0f);
        EXPECT_EQ(PB::HasKey(SStr("k")), 1);
        PB::TrySetSetString(SStr("t"), SStr(""));
        EXPECT_EQ(PB::HasKey(SStr("t")), 1) << "an empty text is a value";
        EXPECT_EQ(PB::HasKey(nullptr), 0);
    }

    // Both the key and the value are outside ASCII, so each crosses from UTF-8 to managed UTF-16
    // and back.
    TEST_F(PlayerPrefsBindingsTest, TextsRoundTripThroughUtf8AndSurviveARestart)
    {
        // Written as escaped bytes to be independent of the source file's encoding: five
        // characters of three bytes each, 15 bytes in all.
        const char kChinese[] = "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C";  // 你好，世界
        const char kKey[] = "\xE7\x8E\xA9\xE5\xAE\xB6";                                          // 玩家
        PB::TrySetSetString(SStr(kKey), SStr(kChinese));
        EXPECT_EQ(Text(PB::GetString(SStr(kKey), nullptr)), kChinese);
        // Sync writes to disk before the reload stands in for a restart; the text read afterwards
        // has to come from the file.
        ASSERT_TRUE(PlayerPrefs::Sync());
        PlayerPrefs::ReloadFromDisk();
        EXPECT_EQ(Text(PB::GetString(SStr(kKey), nullptr)), kChinese);
        EXPECT_EQ(PlayerPrefs::GetString(core::string(kKey)), core::string(kChinese)) << "the store holds UTF-8";
    }

    // The engine can store kinds that scripts have no setter for. Integers and booleans answer
    // GetInt, and doubles answer GetFloat.
    TEST_F(PlayerPrefsBindingsTest, ValuesStoredByTheEngineFollowTheSameKindRule)
    {
        PlayerPrefs::SetInt64(core::string("wide"), 0x100000007LL);
        PlayerPrefs::SetDouble(core::string("precise"), 2.5);
        PlayerPrefs::SetBool(core::string("flag"), true);
        // 0x100000007 is 2^32 + 7, so dropping the upper half leaves 7.
        EXPECT_EQ(PB::GetInt(SStr("wide"), 0), 7) << "wider integers keep their low 32 bits";
        EXPECT_EQ(PB::GetFloat(SStr("precise"), 0.0f), 2.5f);
        EXPECT_EQ(PB::GetInt(SStr("flag"), 0), 1);
        // The default comes back, not 2: a double is never truncated into an integer.
        EXPECT_EQ(PB::GetInt(SStr("precise"), -3), -3);
    }
}

}  // namespace player_prefs_bindings_tests
