// The hall screen's structure and files on the code-built hall scene: sub-panels made on
// first use, the join form's texts, the badges in the shared settings file with their forced
// keys, the balance rule, the master badge and the daily reset, the guide and saved-record
// files.
#include "Game/Lobby/Tests/Support/HallFixture.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/SettingsFile.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Managed/UI/Widgets/Button.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_screen_tests
{
    using namespace lobby_test;
    namespace hall = game::lobby_texts::hall;

    // Settings reads the file on disk, while Value reads the shared settings in memory. A change
    // shows in the file once it has been saved, so the two can differ, and a test picks the one it
    // is about.
    class HallScreenTest : public HallTest
    {
    protected:
        std::string Settings() { return ReadFile(hall::kSettingsFile); }
        std::vector<bool> BadgeStates()
        {
            std::vector<bool> out;
            for (int32_t i = 0; i < hall::kBadgeCount; ++i)
                out.push_back(controller->badges->at(i)->get_IsOn());
            return out;
        }
        void SetDailyCount(int32_t count)
        {
            // The stores go by the player, so they are refreshed for the current user id before
            // the count is written.
            game::UiShared::RefreshStores(api->myPlayer->UserId);
            game::UiShared::settingsStoreA->SetInt(count);
        }
        std::string Value(const char* key) { return Utf8(game::UiShared::sharedSettings->GetValue(S(key))); }
    };

    // [SECTION] Sub-panels
    TEST_F(HallScreenTest, SubPanelsAreMadeOnFirstUseInTheOrderAsked)
    {
        ServePanel<game::StatusPanel>(5);
        ServePanel<game::PanelBase>(0);
        ServePanel<game::NoticeListPanel>(7);
        Attach();
        Ref<game::StatusPanel> five = screen->get_Panel5();
        ASSERT_NE(five.Get(), nullptr);
        EXPECT_EQ(five->get_transform()->get_parent().Get(), controller->panelRoot.Get());
        EXPECT_EQ(five->data.Get(), screen.Get());
        ASSERT_NE(screen->get_Panel0().Get(), nullptr);
        ASSERT_NE(screen->get_Panel7().Get(), nullptr);
        // The index is the panel's place in `panels`, given in the order of asking, and not its
        // panel number: 5 was asked for first and has 0, panel 0 has 1 and panel 7 has 2.
        EXPECT_EQ(screen->panelIndex5, 0);
        EXPECT_EQ(screen->panelIndex0, 1);
        EXPECT_EQ(screen->panelIndex7, 2);
        // A second call makes nothing new.
        EXPECT_EQ(screen->get_Panel5().Get(), five.Get());
        EXPECT_EQ(screen->panels->get_Count(), 3);
    }

    TEST_F(HallScreenTest, AMissingPrefabIsLoggedOnceAndItsPanelStaysNull)
    {
        std::vector<std::string> errors;
        // The sink is a static and captures `errors` by reference, so it is set back to null
        // below, before the vector goes out of scope.
        game::LevelLog::sink = game::LevelLogSink::Create([&errors](int32_t level, Ref<System::String> text) {
            if (level == 2)
                errors.push_back(Utf8(text));
        });
        Attach();
        EXPECT_EQ(screen->get_Panel3().Get(), nullptr);
        EXPECT_EQ(screen->get_Panel3().Get(), nullptr);
        game::LevelLog::sink = nullptr;
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(hall::kPanelNames[3]), std::string::npos);
        // The failed panel still takes a place in the list. With that place taken, the second call
        // does not try the prefab again, hence the single error.
        EXPECT_EQ(screen->panelIndex3, 0);
        EXPECT_EQ(screen->panels->get_Count(), 1);
        // A typed getter answers null for a panel of another type.
        ServePanel<game::PanelBase>(9);
        // Prefab 9 is there but carries a plain PanelBase, so this null comes from the type and
        // not from a missing prefab.
        EXPECT_EQ(screen->get_Panel9().Get(), nullptr);
    }

    TEST_F(HallScreenTest, TheStatusPanelShowsThePlayersState)
    {
        ServePanel<game::StatusPanel>(5);
        Attach();
        Ref<game::StatusPanel> panel = screen->get_Panel5();
        panel->control = AddScriptTo<MorvaEngine::UI::Button>(Child("Control", panel->get_gameObject()));
        panel->label = AddScriptTo<MorvaEngine::UI::Text>(Child("Label", panel->get_gameObject()));
        struct Case
        {
            int32_t state;
            const char* text;
            bool interactable;
        };
        // 100 and 0 write a text of their own; 7 and 110 write none, and the label keeps what it
        // had. Of the four, 110 is the one that switches the button off.
        const Case cases[] = { { 100, game::StatusPanel::kWaitingText, true }, { 0, game::StatusPanel::kFreeText, true },
                               { 7, "unchanged", true }, { 110, "unchanged", false } };
        for (const Case& c : cases)
        {
            // Written again for each case, since the text of an earlier state would otherwise
            // still stand there for 7 and 110.
            panel->label->set_text(S("unchanged"));
            api->myPlayer->Kind = c.state;
            panel->ShowStatus();
            EXPECT_EQ(Utf8(panel->label->get_text()), c.text) << c.state;
            EXPECT_EQ(panel->control->get_interactable(), c.interactable) << c.state;
        }
    }

    TEST_F(HallScreenTest, TheJoinFormsNumberIsZeroUnlessItIsADecimalInteger)
    {
        Attach();
        struct Case
        {
            const char* text;
            int32_t number;
        };
        // The whole text must be a number: "12a" gives 0 and not 12. 99999999999 lies above the
        // int32 limit of 2147483647 and gives 0 too, not a wrapped value.
        const Case cases[] = { { "", 0 }, { "12a", 0 }, { "4 2", 0 }, { "1.5", 0 }, { "42", 42 }, { "-7", -7 }, { "99999999999", 0 } };
        for (const Case& c : cases)
        {
            controller->joinForm->numberInput->set_text(S(c.text));
            EXPECT_EQ(screen->GetFormNumber(), c.number) << c.text;
        }
        controller->joinForm->textInput->set_text(S(""));
        EXPECT_EQ(screen->GetFormText().Get(), nullptr);
        controller->joinForm->textInput->set_text(S("club"));
        EXPECT_EQ(Utf8(screen->GetFormText()), "club");
    }

    // [SECTION] Badges
    TEST_F(HallScreenTest, WithoutASettingsFileEveryBadgeHasItsDefaultAndTheForcedKeysAreOff)
    {
        api->myPlayer->set_Coins(5000);
        Open();
        // Badges 1 and 3 are forced keys, 0 is the key spelled like the off text (coins too many).
        EXPECT_EQ(BadgeStates(), (std::vector<bool>{ false, false, true, false, true, true, true }));
        EXPECT_TRUE(controller->badge6Target->get_activeSelf());
        for (const char* key : hall::kForcedKeys)
            EXPECT_EQ(Value(key), hall::kOffText) << key;
        EXPECT_FALSE(Value(hall::kDayStampKey).empty());
        // The daily reset left an empty file; the badges' lines are not saved yet.
        EXPECT_EQ(Settings(), "");
    }

    TEST_F(HallScreenTest, TheKeySpelledLikeTheOffTextFollowsTheBalanceRule)
    {
        struct Case
        {
            int64_t coins;
            int32_t bank;
            int32_t counter;
            bool on;
        };
        // The first case stands on the edge: 999 coins with counter 2 give on. One coin more, a
        // counter of 3 or a bank value of 1 each turn the badge off, while the negative bank value
        // in the last case does not.
        const Case cases[] = { { 999, 0, 2, true }, { 1000, 0, 2, false }, { 999, 0, 3, false }, { 999, 1, 2, false }, { 0, -5, 0, true } };
        Attach();
        screen->Awake();
        for (const Case& c : cases)
        {
            api->myPlayer->set_Coins(c.coins);
            api->myPlayer->ValueA = c.bank;
            SetDailyCount(c.counter);
            screen->ApplyBadges();
            // Key and value may be the same text here: the off text names this badge's key and is
            // also one of its two values. Badge 0 shows the result.
            EXPECT_EQ(Value(hall::kOffText), c.on ? hall::kOnText : hall::kOffText) << c.coins << " " << c.counter;
            EXPECT_EQ(controller->badges->at(0)->get_IsOn(), c.on) << c.coins << " " << c.counter;
        }
    }

    TEST_F(HallScreenTest, TheMasterBadgeIsOffOnlyWhenEveryNoticeWasRead)
    {
        Attach();
        screen->Awake();
        struct Case
        {
            int32_t items;
            std::vector<const char*> values;  // by notice number; null: the key is absent
            const char* master;
        };
        // "0" stands for a notice that was read. One "1" or one absent key is enough to turn the
        // master badge on; with no notices at all nothing is unread, so it is off.
        const Case cases[] = {
            { 3, { "0", "0", "0" }, hall::kOffText },
            { 3, { "0", nullptr, "0" }, hall::kOnText },
            { 3, { "0", "1", "0" }, hall::kOnText },
            { 0, {}, hall::kOffText },
        };
        for (const Case& c : cases)
        {
            game::NoticeListPanel::items = Array<Ref<System::Object>>::New(c.items);
            std::string file;
            for (size_t i = 0; i < c.values.size(); ++i)
                if (c.values[i] != nullptr)
                    file += std::string(hall::kNoticeKeyPrefix) + std::to_string(i) + "=" + c.values[i] + "\n";
            WriteFile(hall::kSettingsFile, file);
            // Each case starts from its file alone. The second case counts on this load dropping
            // the first one's line for notice 1; if the old "0" stayed in memory, the key would
            // not be absent and the badge would be off.
            game::UiShared::sharedSettings->Load(screen->settingsFilePath, true);
            screen->UpdateMasterBadge(nullptr);
            EXPECT_EQ(Value(hall::kMasterBadgeKey), c.master) << c.items;
            // Saved with the badges' default lines and the stamp.
            EXPECT_NE(Settings().find(std::string(hall::kMasterBadgeKey) + "=" + c.master), std::string::npos);
        }
    }

    TEST_F(HallScreenTest, OpeningANoticeMarksItReadAndSumsTheMasterBadge)
    {
        game::NoticeListPanel::items = Array<Ref<System::Object>>::New(2);
        Open();
        // After this one of the two notices is read. Notice 1 has no key yet, which counts as
        // unread, so the master badge stays on until that one is opened too.
        game::NoticeListPanel::OpenItem(0);
        EXPECT_EQ(Value(hall::kMasterBadgeKey), hall::kOnText);
        game::NoticeListPanel::OpenItem(1);
        EXPECT_EQ(Value(hall::kMasterBadgeKey), hall::kOffText);
        EXPECT_NE(Settings().find(std::string(hall::kNoticeKeyPrefix) + "1=0"), std::string::npos);
    }

    TEST_F(HallScreenTest, TheDailyResetEmptiesTheFileUnlessItsStampIsTheCurrentTime)
    {
        TestClock clock;
        api->myPlayer->set_Coins(5000);
        // The stamp is the text of the current time and is compared as such. The test clock stands
        // still, so the text made here equals the one the hall makes while it opens.
        const std::string now = Utf8(api->GetNow().ToString());
        // Badge 2 is on by default, so finding it off shows that this line outlived the opening.
        WriteFile(hall::kSettingsFile, "2=0\nday=" + now + "\n");
        Open();
        EXPECT_FALSE(controller->badges->at(2)->get_IsOn());  // kept: the stamp is now
        screen->OnDestroy();
        screen = nullptr;

        // A stamp written a second earlier: the file starts again and badge 2 is back on.
        clock.Advance(1.0);
        Build();
        Open();
        EXPECT_TRUE(controller->badges->at(2)->get_IsOn());
        EXPECT_EQ(Settings(), "");
    }

    // [SECTION] The guide and saved-record files
    TEST_F(HallScreenTest, AMissingGuideFileStartsTheGuideAndAMissingRecordFileIsCreatedEmpty)
    {
        Open();
        EXPECT_TRUE(screen->guideActive);
        EXPECT_EQ(ReadFile(hall::kGuideFile), std::string(hall::kGuideDoneKey) + "=0\n" + hall::kGuideKeyA + "=0\n" + hall::kGuideKeyB + "=0\n");
        EXPECT_EQ(ReadFile(hall::kRecordFile), std::string(hall::kRecordKey) + "=\n");
        EXPECT_TRUE((bool)game::GuideHooks::FirstTimer);
        EXPECT_TRUE((bool)game::GuideHooks::SecondTimer);
        // The new record file holds its key with an empty value, and that gives null, not an empty
        // array.
        EXPECT_EQ(api->get_DailyRecords().Get(), nullptr);
    }

    TEST_F(HallScreenTest, AFinishedGuideEndsStartBeforeTheRecordFile)
    {
        WriteFile(hall::kGuideFile, std::string(hall::kGuideDoneKey) + "=" + hall::kOnText + "\n");
        Open();
        EXPECT_FALSE(screen->guideActive);
        // A missing record file is created when the guide is still to run, so its absence shows
        // that Start ended before that step.
        EXPECT_FALSE(Exists(hall::kRecordFile));
        EXPECT_FALSE((bool)game::GuideHooks::FirstTimer);
    }

    TEST_F(HallScreenTest, AnUndecidedGuideIsSetOffAndSaved)
    {
        WriteFile(hall::kGuideFile, std::string(hall::kGuideDoneKey) + "=maybe\n");
        Open();
        EXPECT_TRUE(screen->guideActive);
        // The undecided value is replaced in its own line. The two other guide keys are not added,
        // unlike with a missing file.
        EXPECT_EQ(ReadFile(hall::kGuideFile), std::string(hall::kGuideDoneKey) + "=0\n");
    }

    TEST_F(HallScreenTest, SavedRecordsReachTheRequestApiAndUnreadableOnesLeaveNone)
    {
        WriteFile(hall::kRecordFile, std::string(hall::kRecordKey) + "=[\"day one\",\"day two\"]\n");
        Open();
        Ref<Array<Ref<System::String>>> records = api->get_DailyRecords();
        ASSERT_NE(records.Get(), nullptr);
        ASSERT_EQ(records->get_Length(), 2);
        EXPECT_EQ(Utf8(records->at(1)), "day two");
        screen->OnDestroy();
        screen = nullptr;

        // The bracket is not closed, so the value is no JSON array; the records then end up null
        // and not partly read.
        WriteFile(hall::kRecordFile, std::string(hall::kRecordKey) + "=[not json\n");
        Build();
        Open();
        EXPECT_EQ(api->get_DailyRecords().Get(), nullptr);

        // New records are kept in the file.
        Ref<Array<Ref<System::String>>> fresh = Array<Ref<System::String>>::New(1);
        fresh->at(0) = S("today");
        screen->OnDailyRecords(fresh);
        // The new array is written as a whole in place of the unreadable value, on the same single
        // line that the next opening reads.
        EXPECT_EQ(ReadFile(hall::kRecordFile), std::string(hall::kRecordKey) + "=[\"today\"]\n");
    }
}
