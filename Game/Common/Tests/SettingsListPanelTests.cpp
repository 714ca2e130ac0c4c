// The settings list panel: a click on a setting flips its first letter and saves the file;
// texts that are no switch stay (an error line); a category click chooses the category; the
// item binding shows a setting's toggle.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Game/Common/ListView.h"
#include "Game/UI/SettingsListPanel.h"
#include "Game/Common/Tests/Support/TestFiles.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/LocalSettings.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace settings_list_panel_tests
{
using namespace game_test;

namespace
{
    using game::LocalSettings;
    using game::SettingsListPanel;

    // Each test gets a folder of its own as the persistent data path, so the settings file is
    // absent at the start and no test reads what another one saved.
    class SettingsListPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // An array and not a pointer to a literal, because mkdtemp writes the final name over
            // the X characters.
            char pattern[] = "/tmp/morva-settings-XXXXXX";
            folder = mkdtemp(pattern);
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(folder.c_str()).Get());
            // LocalSettings keeps its values in static memory. Forgetting them after the path is
            // set makes the next read go to this test's folder.
            LocalSettings::ResetForTests();
            panel = AddScript<SettingsListPanel>("Settings");
        }
        void TearDown() override
        {
            LocalSettings::ResetForTests();
            std::error_code ignored;
            // The overload with an error code does not throw, so a folder that can't be removed
            // does not fail the test.
            std::filesystem::remove_all(folder, ignored);
            GameTest::TearDown();
        }
        // The name decides which branch OnClick takes, and the value holder carries what was
        // clicked: a setting, a boxed category number, or null.
        Ref<game::UiItem> Item(const char* name, Ref<System::Object> value)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
            item->valueHolder->value = value;
            return item;
        }
        std::string Saved() const { return ReadFileText(folder + LocalSettings::kFileName); }

        std::string folder;
        Ref<SettingsListPanel> panel;
    };

    TEST_F(SettingsListPanelTest, AClickFlipsTheFirstLetterAndSavesEachTime)
    {
        // Only the first letter changes: "True" would become "Frue".
        Ref<game::SettingItem> setting = New<game::SettingItem>(12, Str("T1|sound"));
        Ref<game::UiItem> item = Item(SettingsListPanel::kSettingItem, setting);
        // The file holds a setting as id=value. Each click starts from the value the last one
        // left: T becomes F, then T, then F again, and the rest of the text stays as it was.
        const char* expected[] = { "12=F1|sound", "12=T1|sound", "12=F1|sound" };
        for (const char* line : expected)
        {
            EXPECT_TRUE(panel->OnClick(item));
            EXPECT_NE(Saved().find(line), std::string::npos) << Saved();
        }
    }

    TEST_F(SettingsListPanelTest, ATextThatIsNoSwitchIsLoggedAndKept)
    {
        // Each text gets a new id, 7 and then 8, so the second setting can't be answered with a
        // value kept for the first.
        int32_t id = 7;
        for (const char* text : { "", "maybe" })
        {
            // A fresh capture for each text; otherwise the line logged for the first would satisfy
            // the check of the second.
            GameLogCapture log;
            Ref<game::SettingItem> setting = New<game::SettingItem>(id++, Str(text));
            // The answer is true although nothing was flipped: it tells that the item was one of
            // the panel's own, not that a value changed.
            EXPECT_TRUE(panel->OnClick(Item(SettingsListPanel::kSettingItem, setting)));
            EXPECT_TRUE(log.Contains(SettingsListPanel::kNotASwitch)) << text;
            EXPECT_EQ(Utf8(LocalSettings::GetValue(setting)), text);
            LocalSettings::ResetForTests();  // read back from the file
            EXPECT_EQ(Utf8(LocalSettings::GetValue(setting)), text);
        }
    }

    TEST_F(SettingsListPanelTest, ClicksWithoutValuesOrOfOtherNamesChangeNothing)
    {
        EXPECT_TRUE(panel->OnClick(Item(SettingsListPanel::kSettingItem, nullptr)));
        // A setting item without a value counts as handled, yet nothing is saved, so the file is
        // not even created.
        EXPECT_FALSE(std::filesystem::exists(folder + LocalSettings::kFileName));
        // The boxed 1 would be a valid category. The name alone makes the panel refuse the item,
        // and the category is still 0 at the end.
        EXPECT_FALSE(panel->OnClick(Item("itemOther", quorax::Box(1))));
        EXPECT_TRUE(panel->OnClick(Item(SettingsListPanel::kCategoryItem, nullptr)));
        EXPECT_EQ(panel->category, 0);
    }

    TEST_F(SettingsListPanelTest, ACategoryClickThroughThePanelHookListsThatCategorysSettings)
    {
        // This test fills a real list view and so installs the spatial fakes itself. The fixture's
        // TearDown does not reset them, which is why the last line here does.
        fake_engine::SpatialFakes::Get().Install();
        panel->settingList = AddScript<game::ListView>("Settings");
        panel->settingList->content = Engine().CreateGameObject("Content", panel->settingList->get_gameObject());
        // Two settings in category 1 and one in category 0: a count of 2 below can come only from
        // category 1.
        LocalSettings::Register(1, New<game::SettingItem>(1, Str("T")));
        LocalSettings::Register(1, New<game::SettingItem>(2, Str("F")));
        LocalSettings::Register(0, New<game::SettingItem>(3, Str("F")));
        EXPECT_TRUE(panel->ClickItem(Item(SettingsListPanel::kCategoryItem, quorax::Box(1)), nullptr));
        EXPECT_EQ(panel->category, 1);
        EXPECT_EQ(panel->settingList->items->get_Count(), 2);
        // A category without settings gives an empty array and not null, so callers can read its
        // length at once.
        EXPECT_EQ(LocalSettings::ItemsOfCategory(7)->get_Length(), 0);
        fake_engine::SpatialFakes::Get().Reset();
    }

    TEST_F(SettingsListPanelTest, TheBindingShowsASettingsToggle)
    {
        Ref<game::SettingItem> on = New<game::SettingItem>(1, Str("True"));
        Ref<game::SettingItem> off = New<game::SettingItem>(2, Str("False"));
        for (const auto& [setting, shown] : { std::pair{ on, true }, std::pair{ off, false } })
        {
            Ref<game::UiItem> item = Item(SettingsListPanel::kSettingItem, setting);
            Ref<MorvaEngine::UI::Toggle> toggle = AddScriptTo<MorvaEngine::UI::Toggle>(item->get_gameObject());
            // The toggle starts at the opposite of the expected state, so a binding that did
            // nothing would fail.
            toggle->set_isOn(!shown);
            SettingsListPanel::BindSettingItem(item);
            EXPECT_EQ(toggle->get_isOn(), shown) << setting->id;
        }
        // A value of another type raises instead of being passed over. The check accepts any
        // managed exception and does not fix its type.
        bool threw = false;
        try
        {
            SettingsListPanel::BindSettingItem(Item(SettingsListPanel::kSettingItem, Str("no setting")));
        }
        catch (const QuoraxExceptionWrapper&)
        {
            threw = true;
        }
        EXPECT_TRUE(threw);
    }
}

}
