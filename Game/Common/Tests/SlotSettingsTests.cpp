// The daily slot settings in a temporary folder (days and versions, other players' lines)
// and the small shared types beside them.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/Panels/PanelBasics.h"
#include "Game/Common/SeatData.h"
#include "Game/Requests/SlotSettings.h"
#include "Game/Common/Services/SmallShared.h"
#include "Game/Common/Tests/Support/TestFiles.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Requests/SettingsStore.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace slot_settings_tests
{
using namespace game_test;

namespace
{
    using game::SlotSettings;

    class SlotSettingsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char pattern[] = "/tmp/morva-slots-XXXXXX";
            folder = mkdtemp(pattern);
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(folder.c_str()).Get());
            day = 12;
        }
        void TearDown() override
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            GameTest::TearDown();
        }
        // A fresh instance over a fresh table, as the utilities' set-up makes it, on day `day`.
        Ref<SlotSettings> Opened(int32_t player, int32_t version = 1)
        {
            Ref<SlotSettings> slots = New<SlotSettings>(New<game::ConfigTable>());
            slots->version = version;
            slots->clock = System::Func<System::DateTime>::Create([this] { return System::DateTime(2026, 3, day, 23, 59, 0); });
            slots->Open(player);
            return slots;
        }
        std::string File() const { return ReadFileText(folder + SlotSettings::kFileName); }

        std::string folder;
        int32_t day;
    };

    TEST_F(SlotSettingsTest, SameDayKeepsValuesANewDayOrVersionResetsThem)
    {
        const std::string reset = game::SettingsStore::kTrueText;
        Ref<SlotSettings> slots = Opened(7);
        for (int32_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(Utf8(slots->GetText(slot)), reset);
        EXPECT_EQ(slots->GetInt(0), 0);  // the reset value is no number
        for (int32_t slot = 0; slot < 3; ++slot)
            slots->SetInt(slot, 10 + slot);
        slots->Save();

        slots = Opened(7);
        EXPECT_EQ(slots->GetInt(2), 12);

        day = 13;  // after midnight
        slots = Opened(7);
        for (int32_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(Utf8(slots->GetText(slot)), reset) << slot;
        slots->SetInt(1, 5);
        slots->Save();

        slots = Opened(7, 2);
        EXPECT_EQ(Utf8(slots->GetText(1)), reset);
        slots->Save();
        EXPECT_NE(File().find("7_version=2"), std::string::npos) << File();
        EXPECT_EQ(File().find("7_version=1"), std::string::npos) << File();
    }

    TEST_F(SlotSettingsTest, OtherPlayersLinesSurvive)
    {
        Ref<SlotSettings> first = Opened(7);
        first->SetInt(0, 41);
        first->Save();
        Ref<SlotSettings> second = Opened(8);
        second->SetInt(0, 99);
        second->Save();
        EXPECT_EQ(Opened(7)->GetInt(0), 41);
        EXPECT_EQ(Opened(8)->GetInt(0), 99);
        EXPECT_NE(File().find("7_0=41"), std::string::npos) << File();
    }

    TEST_F(SlotSettingsTest, AnUnreadableSlotReadsAsZero)
    {
        Ref<SlotSettings> slots = Opened(3);
        slots->SetText(1, Str("twelve"));
        EXPECT_EQ(slots->GetInt(1), 0);
        EXPECT_EQ(Utf8(slots->GetText(5)), "");
    }

    TEST_F(SlotSettingsTest, SmallTypesStartEmpty)
    {
        Ref<game::IntEntry> two = New<game::IntEntry>(4, 9);
        EXPECT_EQ((std::vector<int32_t>{ two->key, two->value, two->extra }), (std::vector<int32_t>{ 4, 9, 0 }));
        EXPECT_EQ(New<game::IntEntry>(4, 9, 2)->extra, 2);
        Ref<game::SeatData> seat = New<game::SeatData>();
        EXPECT_EQ(seat->seatRef.Get(), nullptr);
        EXPECT_EQ(seat->seatObject.Get(), nullptr);
        EXPECT_EQ(seat->seatRef2.Get(), nullptr);
        Ref<game::FloatSpan> span = New<game::FloatSpan>(0.0f, 320.0f);
        EXPECT_EQ(span->lower, 0.0f);
        EXPECT_EQ(span->upper, 320.0f);
        Ref<game::HookedPanelBase> panel = AddScript<game::HookedPanelBase>("Panel");
        EXPECT_FALSE(panel->IsBusy() || panel->IsLocked() || panel->IsModal() || panel->KeepsOpen() || panel->WantsRefresh() ||
                     panel->HasPending());
    }

    TEST_F(SlotSettingsTest, TheLobbyViewsEntriesAreUpdatedByKeyOrAppended)
    {
        Ref<game::LobbyView> view = AddScript<game::LobbyView>("Lobby");
        view->SetEntry(3, 10);
        view->SetEntry(5, 20);
        view->SetEntry(3, 11);
        ASSERT_EQ(view->entries->get_Count(), 2);
        EXPECT_EQ(view->entries->get_Item(0)->key, 3);
        EXPECT_EQ(view->entries->get_Item(0)->value, 11);
        EXPECT_EQ(view->entries->get_Item(1)->value, 20);
        EXPECT_EQ(view->entries->get_Item(1)->extra, 0);
    }

    TEST_F(SlotSettingsTest, AnimHideOnEndHidesOnceItsEndIsReached)
    {
        Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Animated");
        Ref<MorvaEngine::Animator> animator = Cast<MorvaEngine::Animator>(Engine().AddComponent(go, ClassOf<MorvaEngine::Animator>()));
        Ref<game::AnimHideOnEnd> hide = New<game::AnimHideOnEnd>();
        hide->endTime = 0.0f;
        hide->OnStateUpdate(animator, MorvaEngine::AnimatorStateInfo(), 0);
        EXPECT_FALSE(go->get_activeSelf());
        EXPECT_FALSE(animator->get_enabled());

        go->SetActive(true);
        animator->set_enabled(true);
        hide->endTime = 0.5f;  // layer 0 still at the start
        hide->OnStateUpdate(animator, MorvaEngine::AnimatorStateInfo(), 0);
        EXPECT_TRUE(go->get_activeSelf());
    }
}

}
