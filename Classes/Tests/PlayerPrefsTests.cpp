// The preferences store on a library folder of its own.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "Classes/Morva/PlayerPrefs.h"
#include "Platform/Host/HostPathsStandIn.h"
#include "Platform/Host/HostShell.h"

namespace player_prefs_tests
{

namespace
{
    // Runs the preferences store against a temporary folder per test, so that nothing is read from
    // or left in a real one. SetUp points all three host folders at it, and TearDown deletes it.
    // The store is reached through static calls and outlives a fixture, so both ends reload it.
    // Inside a test, ReloadFromDisk stands in for a restart: what reads back afterwards has come
    // from the file.
    class PlayerPrefsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A death test's fresh process works in its parent's folder.
            if (const char* inherited = getenv(kFolderVariable))
                m_Folder = inherited;
            else
            {
                // mkdtemp writes the chosen name over the six X's, so this must be a writable
                // array and not a pointer to a literal.
                char folder[] = "/tmp/morva_prefs_XXXXXX";
                ASSERT_NE(mkdtemp(folder), nullptr);
                m_Folder = folder;
            }
            ASSERT_TRUE(HostStandInSetFolders(m_Folder.c_str(), m_Folder.c_str(), m_Folder.c_str()));
            PlayerPrefs::ReloadFromDisk();
        }
        void TearDown() override
        {
            // Reloads while the host folders still name this test's folder, before they are reset
            // and the folder is removed.
            PlayerPrefs::ReloadFromDisk();
            HostStandInResetFolders();
            const std::string command = "rm -rf '" + m_Folder + "'";
            EXPECT_EQ(system(command.c_str()), 0);
        }
        static core::string S(const char* text) { return core::string(text); }

        static constexpr const char* kFolderVariable = "MORVA_PREFS_TEST_FOLDER";
        std::string m_Folder;
    };

    TEST_F(PlayerPrefsTest, ReadsOfAnotherKindGiveTheDefault)
    {
        EXPECT_TRUE(PlayerPrefs::SetInt(S("int"), 3));
        EXPECT_TRUE(PlayerPrefs::SetFloat(S("float"), 0.5f));
        EXPECT_TRUE(PlayerPrefs::SetString(S("text"), S("seven")));
        EXPECT_EQ(PlayerPrefs::GetInt(S("int"), -1), 3);
        // A converted read would give 3.0, so getting -1.5 shows that a stored integer is not
        // offered as a float.
        EXPECT_EQ(PlayerPrefs::GetFloat(S("int"), -1.5f), -1.5f);
        EXPECT_EQ(PlayerPrefs::GetFloat(S("float"), -1.5f), 0.5f);
        EXPECT_EQ(PlayerPrefs::GetInt(S("float"), -1), -1);
        EXPECT_EQ(PlayerPrefs::GetInt(S("text"), -1), -1);
        EXPECT_STREQ(PlayerPrefs::GetString(S("int"), S("none")).c_str(), "none");
        EXPECT_STREQ(PlayerPrefs::GetString(S("text"), S("none")).c_str(), "seven");
        EXPECT_TRUE(PlayerPrefs::HasKey(S("text")));
        EXPECT_FALSE(PlayerPrefs::HasKey(S("missing")));
        EXPECT_EQ(PlayerPrefs::GetInt(S("missing"), 9), 9);
    }

    TEST_F(PlayerPrefsTest, AtSignAndUnderscoreNameOneEntry)
    {
        PlayerPrefs::SetInt(S("a@b"), 1);
        EXPECT_EQ(PlayerPrefs::GetInt(S("a_b"), 0), 1);
        PlayerPrefs::SetInt(S("a_b"), 2);
        EXPECT_EQ(PlayerPrefs::GetInt(S("a@b"), 0), 2);
        // Two signs in the key show that each one is replaced, not just the first.
        EXPECT_STREQ(PlayerPrefs::KeyToDefaultsKey(S("x@y@z")).c_str(), "x_y_z");
    }

    TEST_F(PlayerPrefsTest, NumbersOfOtherComponentsReadAsIntegersOrFloats)
    {
        PlayerPrefs::SetBool(S("flag"), true);
        PlayerPrefs::SetBool(S("off"), false);
        PlayerPrefs::SetInt64(S("wide"), 0x100000005LL);
        PlayerPrefs::SetDouble(S("real"), 2.25);
        EXPECT_EQ(PlayerPrefs::GetInt(S("flag"), 7), 1);
        EXPECT_EQ(PlayerPrefs::GetInt(S("off"), 7), 0);
        // 0x100000005 is 2^32 + 5, and an int read keeps the low 32 bits, 5. The default of 7
        // would reveal a refused read.
        EXPECT_EQ(PlayerPrefs::GetInt(S("wide"), 7), 5);
        EXPECT_EQ(PlayerPrefs::GetFloat(S("real"), 0), 2.25f);
        EXPECT_EQ(PlayerPrefs::GetInt(S("real"), 7), 7);
    }

    TEST_F(PlayerPrefsTest, TextThatIsNotUtf8IsKeptWithReplacementCharacters)
    {
        // The literal is split because a hex escape takes in every hex digit after it, and b is
        // one. Byte 0xFF never occurs in UTF-8, so it reads back as U+FFFD, the bytes EF BF BD.
        EXPECT_TRUE(PlayerPrefs::SetString(S("bad"), core::string("a\xff" "b")));
        EXPECT_TRUE(PlayerPrefs::HasKey(S("bad")));
        EXPECT_STREQ(PlayerPrefs::GetString(S("bad")).c_str(), "a\xEF\xBF\xBD" "b");
        ASSERT_TRUE(PlayerPrefs::Sync());
        PlayerPrefs::ReloadFromDisk();
        EXPECT_STREQ(PlayerPrefs::GetString(S("bad")).c_str(), "a\xEF\xBF\xBD" "b");
    }

    TEST_F(PlayerPrefsTest, ValuesSurviveARestartAfterSync)
    {
        PlayerPrefs::SetInt(S("level"), 12);
        PlayerPrefs::SetFloat(S("volume"), 0.75f);
        PlayerPrefs::SetString(S("name"), S("玩家 \"one\""));
        PlayerPrefs::SetBool(S("flag"), true);
        // The host's synchronisation (pause, quit) reaches the store through the shell's handler.
        HostShellHandlers handlers = {};
        handlers.playerPrefsSynchronize = &PlayerPrefsSynchronizeHandler;
        HostInstallShellHandlers(&handlers);
        PlayerPrefsSynchronize();
        // The handlers struct is a local, so it is uninstalled before the test returns.
        HostInstallShellHandlers(nullptr);
        EXPECT_EQ(access(PlayerPrefs::GetFilePath().c_str(), F_OK), 0);
        // access gives nonzero for a missing file: no ".tmp" sibling may remain after a sync.
        EXPECT_NE(access((std::string(PlayerPrefs::GetFilePath().c_str()) + ".tmp").c_str(), F_OK), 0);
        PlayerPrefs::ReloadFromDisk();
        EXPECT_EQ(PlayerPrefs::GetInt(S("level")), 12);
        EXPECT_EQ(PlayerPrefs::GetFloat(S("volume")), 0.75f);
        EXPECT_STREQ(PlayerPrefs::GetString(S("name")).c_str(), "玩家 \"one\"");
        EXPECT_EQ(PlayerPrefs::GetInt(S("flag"), 5), 1);
        EXPECT_EQ(PlayerPrefs::GetFloat(S("level"), -1), -1) << "the kind was lost on disk";
    }

    TEST_F(PlayerPrefsTest, ValuesSurviveAnExitWithoutSync)
    {
        // A fresh process: a forked copy of this one may inherit a lock another thread held
        // and hang in exit.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The threadsafe style runs the binary again for the child, which goes through SetUp
        // itself. The variable must be set first, so that both processes share one folder.
        setenv(kFolderVariable, m_Folder.c_str(), 1);
        // The child never calls Sync, so the values must reach the disk while exit runs its
        // handlers.
        EXPECT_EXIT(
            {
                PlayerPrefs::SetInt(S("kept"), 41);
                PlayerPrefs::SetString(S("note"), S("after the pause"));
                exit(0);
            },
            testing::ExitedWithCode(0), "");
        // Left set, it would send later tests' SetUp to a folder already deleted.
        unsetenv(kFolderVariable);
        // This process loaded the store before the child wrote, so it must read the file again.
        PlayerPrefs::ReloadFromDisk();
        EXPECT_EQ(PlayerPrefs::GetInt(S("kept")), 41);
        EXPECT_STREQ(PlayerPrefs::GetString(S("note")).c_str(), "after the pause");
    }

    TEST_F(PlayerPrefsTest, SyncMakesAMissingLibraryFolder)
    {
        // Neither "not" nor "yet" exists, so Sync has several levels to make.
        const std::string library = m_Folder + "/not/yet";
        ASSERT_TRUE(HostStandInSetFolders(m_Folder.c_str(), library.c_str(), m_Folder.c_str()));
        PlayerPrefs::ReloadFromDisk();
        PlayerPrefs::SetInt(S("x"), 5);
        ASSERT_TRUE(PlayerPrefs::Sync());
        EXPECT_EQ(access((library + "/Preferences/preferences.json").c_str(), F_OK), 0);
    }

    TEST_F(PlayerPrefsTest, AFileThatIsNotJsonStartsEmpty)
    {
        PlayerPrefs::SetInt(S("x"), 1);
        ASSERT_TRUE(PlayerPrefs::Sync());
        FILE* file = fopen(PlayerPrefs::GetFilePath().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fputs("not json", file);
        fclose(file);
        // Until this reload x is still 1 in memory; afterwards the unreadable file must yield no
        // keys.
        PlayerPrefs::ReloadFromDisk();
        EXPECT_FALSE(PlayerPrefs::HasKey(S("x")));
    }
}

}  // namespace player_prefs_tests
