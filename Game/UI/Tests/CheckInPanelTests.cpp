// The check-in panel: the day labels by the streak, and the check-in request and its answers
// over real loopback HTTP to the test server's frame gate (the reply's integers in its
// header, as the server sends them).
#include "Game/Tests/GameTestSupport.h"

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Games/Mahjong136/Ui/NoticeService.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/UI/CheckInPanel.h"
#include "Game/UI/DailyState.h"
#include "Game/UI/DialogTexts.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace game_test;
using game::CheckInPanel;
using game::DailyState;
using httptest::GateAnswer;
using System::DateTime;
namespace texts = game::dialog_texts;

namespace
{
    using fake_engine::CoroutineDriver;

    class CheckInPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            clock.SetLocal(DateTime(2024, 3, 10, 9, 30, 0));
            DailyState::ResetForTests();
            daily = DailyState::get_Instance();
            api = game::RequestApi::get_Instance();
            kept = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->Coins = 100;
            game::NoticeService::get_ShownTexts()->Clear();
            panel = AddScript<CheckInPanel>("checkin");
            panel->dayLabels = New<System::Collections::Generic::List<Ref<MorvaEngine::UI::Text>>>();
            for (int i = 0; i < 7; ++i)
                panel->dayLabels->Add(AddScript<MorvaEngine::UI::Text>("day"));
        }
        void TearDown() override
        {
            CoroutineDriver::StopAll();
            if (hostStarted)
                host.Stop();
            game::BaseFun::coroutineRunner = nullptr;
            api->myPlayer = kept;
            panel = nullptr;
            daily = nullptr;
            GameTest::TearDown();
        }
        void StartHost()
        {
            CoroutineDriver::Install();
            game::BaseFun::coroutineRunner = AddScript<game::VoiceButton>("runner");
            ASSERT_TRUE(host.Start());
            hostStarted = true;
            host.UseServer();
        }
        bool Settle()
        {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (CoroutineDriver::Running() > 0)
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                usleep(1000);
                CoroutineDriver::Frame(0.02f);
            }
            return true;
        }
        size_t CheckIns()
        {
            size_t n = 0;
            for (const loopback::Frame& f : host.server.GateFrames())
                n += f.msgId == CheckInPanel::kCheckInId ? 1 : 0;
            return n;
        }
        std::vector<std::string> Notices()
        {
            std::vector<std::string> out;
            for (const Ref<System::String>& t : *game::NoticeService::get_ShownTexts())
                out.push_back(Utf8(t));
            return out;
        }

        GameLogCapture log;
        TestClock clock;
        LoopbackWebHost host;
        bool hostStarted = false;
        static inline Ref<CheckInPanel> panel;
        static inline Ref<DailyState> daily;
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::PlayerInfo> kept;
    };

    TEST_F(CheckInPanelTest, TheStreaksDaysAreColouredCheckedAndTheRestOpen)
    {
        daily->Streak = 3;
        daily->LastCheckIn = DateTime(2024, 3, 9, 20, 0, 0);
        panel->RefreshDays();
        for (int32_t i = 0; i < 7; ++i)
        {
            SCOPED_TRACE(i);
            Ref<MorvaEngine::UI::Text> label = panel->dayLabels->get_Item(i);
            const MorvaEngine::Color c = label->get_color();
            const bool checked = i < 3;
            EXPECT_EQ(c.r, checked ? 1.0f : 0.275f);
            EXPECT_EQ(c.g, checked ? 0.8f : 0.71f);
            EXPECT_EQ(c.b, checked ? 0.09f : 0.15f);
            EXPECT_EQ(Utf8(label->get_text()), checked ? texts::kDayChecked : texts::kDayOpen);
            EXPECT_EQ(c.a, 1.0f);
        }
    }

    TEST_F(CheckInPanelTest, TheServersAnswerSetsTheStreakTheRewardAndTheNotices)
    {
        StartHost();
        struct Case
        {
            const char* name;
            std::string args;  // the reply header's integers
            int32_t streak;
            int64_t coins;
            bool checkedIn;
            std::vector<std::string> notices;
        } cases[] = {
            { "a week done: no reward", "[12]", 2, 100, true, { texts::kWeekDone } },
            { "a reward", "[3,500]", 3, 600, true, {} },
            { "no reward value: stops before the day", "[4]", 4, 100, false, {} },
            { "refused", "[-1]", 0, 100, false, { texts::kCheckInRefused } },
            { "already checked in", "[-5]", 0, 100, false, { texts::kAlreadyCheckedIn } },
            { "no values", "[]", 0, 100, false, {} },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            DailyState::ResetForTests();
            daily = DailyState::get_Instance();
            api->myPlayer->Coins = 100;
            game::NoticeService::get_ShownTexts()->Clear();
            host.server.ScriptGate(CheckInPanel::kCheckInId, { GateAnswer::Reply(CheckInPanel::kCheckInId, "", ",\"Args\":" + c.args) });
            const size_t before = CheckIns();
            panel->RequestCheckIn();
            ASSERT_TRUE(Settle());
            EXPECT_EQ(CheckIns(), before + 1);
            EXPECT_EQ(daily->Streak, c.streak);
            EXPECT_EQ(api->myPlayer->get_Coins(), c.coins);
            EXPECT_EQ(daily->IsCheckedInToday(), c.checkedIn);
            EXPECT_EQ(Notices(), c.notices);
        }
        // Checked in today: no request, the already-checked-in notice.
        game::NoticeService::get_ShownTexts()->Clear();
        daily->LastCheckIn = DateTime::get_Now();
        const size_t before = CheckIns();
        panel->RequestCheckIn();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(CheckIns(), before);
        EXPECT_EQ(Notices(), (std::vector<std::string>{ texts::kAlreadyCheckedIn }));
        // A failed request shows the failure notice.
        daily->LastCheckIn = DateTime();
        game::NoticeService::get_ShownTexts()->Clear();
        host.server.ScriptGate(CheckInPanel::kCheckInId, { GateAnswer::Error(503) });
        panel->RequestCheckIn();
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Notices(), (std::vector<std::string>{ texts::kCheckInFailed }));
    }
}
