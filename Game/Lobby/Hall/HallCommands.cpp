// HallScreen: the notice board's command texts, the daily-info request with its retries, and
// the follow-up scene of a text handed in from outside.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/UI/RecordPanel.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/UI/MailBoxPanel.h"
#include "Game/Common/ScreenCalls.h"
#include "Game/UI/StatusPanel.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/UI/ClientUi.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using StringRef = HallScreen::StringRef;
    namespace hall = lobby_texts::hall;

    namespace hall_commands
    {
        // The numbers are indexes into hall::kCommandNames, so the order here must match that
        // table: kShop is 2 and takes the name at index 2.
        enum Command : int32_t
        {
            kNumberPage0,
            kNumberPage1,
            kShop,
            kPanel0,
            kPanel4,
            kClubs,
            kNotices,
            kNoCommand,
            kStatus,
            kPanel3,
            kPanel1,
            kGames,
            kConnect,
        };
        // kConnect is 12, so the table must have 13 names. Only the count is checked, not the
        // order.
        static_assert(kConnect + 1 == hall::kCommandCount);

        // Activates sub-panel k (and shows it); a panel whose prefab is missing is logged.
        bool Activate(const Ref<PanelBase>& panel, int32_t k, bool show)
        {
            // The result lets a caller skip further work on a missing panel, as the status command
            // does; k is used only for the log.
            if (!Object::op_Implicit(panel))
            {
                LevelLog::Error(String::Concat(game::Text(hall::kNoPanelLog), System::ToString(k)));
                return false;
            }
            panel->get_gameObject()->SetActive(true);
            if (show)
                panel->Show();
            return true;
        }

        // A failed request is recognised by its text, which equals HttpApi::kFailureText. The
        // header is not used.
        void OnDailyInfoReply(Ref<PackHead>, StringRef text)
        {
            HallScreen::OnDailyInfo(!String::op_Equality(text, game::Text(HttpApi::kFailureText)), text);
        }
    }

    // [SECTION] Commands
    void HallScreen::RunCommand(StringRef text)
    {
        using namespace hall_commands;
        // Logged before the null test, so even a null text leaves a trace; Concat treats null as
        // an empty text.
        LevelLog::Info(String::Concat(game::Text(hall::kCommandLog), text));
        if (text.Get() == nullptr)
            return;
        // Split returns at least one element, even for an empty text, so index 0 exists.
        const StringRef first = text->Split(hall::kCommandSeparator)->at(0);
        // The board (panel 9) closes for any non-empty command, including one the table does not
        // know, because the lookup comes later. An empty first part leaves it open.
        if (first->get_Length() > 0)
        {
            Ref<PanelBase> board = PanelAt(9);
            if (Object::op_Implicit(board))
                board->Close();
        }
        // The table is built on the first command and kept for later ones.
        if (commandNames.Get() == nullptr)
        {
            Ref<NameTable> names = New<NameTable>(hall::kCommandCount);
            for (int32_t i = 0; i < hall::kCommandCount; ++i)
                names->set_Item(game::Text(hall::kCommandNames[i]), i);
            commandNames = names;
        }
        int32_t command = -1;
        // An unknown command ends here without a message beyond the log line above.
        if (!commandNames->TryGetValue(first, command))
            return;
        Ref<RequestApi> api = RequestApi::get_Instance();
        switch (command)
        {
            case kNumberPage0: ClientUi::LoadSceneWithNumber(Ref<HallScreen>(this), 0); break;
            case kNumberPage1: ClientUi::LoadSceneWithNumber(Ref<HallScreen>(this), 1); break;
            case kShop:
            {
                Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
                // The number is boxed because the arguments are an array of objects.
                arguments->at(0) = Box(api->platformCode);
                // The call name is the prefix followed by the mode: with mode 2 it ends in "2". It
                // is sent before the change of scene, while this screen is still the current one.
                ScreenCalls::SendToPanel(get_gameObject(), String::Concat(game::Text(hall::kShopCallPrefix), System::ToString(mode)), arguments);
                api->ChangeScene(hall::kShopScene, -1);
                break;
            }
            case kPanel0: Activate(get_Panel0(), 0, true); break;
            case kPanel4: Activate(get_Panel4(), 4, true); break;
            case kClubs:
                // The club screen only waits for its data: this road has no entry return to ask.
                ClubService::AskClubData();
                api->ChangeScene(hall::kClubScene, -1);
                GameRoot::LoadScene(game::Text(hall::kClubLoadScene), 0, game::Text(hall::kClubFollowUp));
                break;
            // Only activated, without the panel's Show, unlike panels 0, 1, 3 and 4.
            case kNotices: Activate(PanelAt(7), 7, false); break;
            case kNoCommand: break;
            case kStatus:
            {
                Ref<StatusPanel> status = get_Panel5();
                // ShowStatus is called only if the panel exists; a missing one has been logged by
                // then.
                if (Activate(status, 5, false))
                    status->ShowStatus();
                break;
            }
            case kPanel3: Activate(get_Panel3(), 3, true); break;
            case kPanel1: Activate(get_Panel1(), 1, true); break;
            case kGames: OpenPanel8(); break;
            case kConnect: ConnectServer(); break;
        }
    }

    // [SECTION] The daily information
    void HallScreen::RequestDailyInfo()
    {
        using namespace hall_commands;
        TypeInit<HallScreen>();
        // Counted before sending, so the reply handler sees the number that includes this attempt.
        ++dailyRetryCount;
        if (dailyInfoCallback.Get() == nullptr)
            dailyInfoCallback = HttpApi::ReplyCallback::Create(&OnDailyInfoReply);
        HttpApi::get_Instance()->SendCode(hall::kDailyInfoId, dailyInfoCallback, true);
    }

    // Takes both outcomes. A failed request and a text that gives no DailyInfo are treated alike
    // and lead to a retry; a good reply is stored in the holder and may open a panel.
    void HallScreen::OnDailyInfo(bool ok, StringRef text)
    {
        using namespace hall_commands;
        TypeInit<HallScreen>();
        Ref<DailyInfo> info = ok ? PackUtil::FromJson<DailyInfo>(text) : Ref<DailyInfo>();
        if (info.Get() == nullptr)
        {
            // The counter is the index of the next delay. With 3 delays and a count of 2, the wait
            // is the one at index 2; the next attempt raises the count to 3, and another failure
            // ends the retries.
            if (dailyRetryDelays.Get() == nullptr || dailyRetryCount >= dailyRetryDelays->get_Length() || dailyRetryCount < 0)
                return;
            Ref<AppMain> runner = AppMain::get_Instance();
            if (!Object::op_Implicit(runner))
            {
                LevelLog::Error(game::Text(hall::kNoRetryRunnerLog));
                return;
            }
            if (dailyRetryAction.Get() == nullptr)
                dailyRetryAction = System::Action<>::Bind<&HallScreen::RequestDailyInfo>();
            // The wait runs on AppMain and the action is static, so a retry does not depend on a
            // hall screen being there.
            runner->DelayCall(dailyRetryAction, (float)dailyRetryDelays->at(dailyRetryCount));
            return;
        }
        MailBoxPanel::set_UnreadCount(info->noticeCount);
        Ref<DailyInfoHolder> holder = DailyInfoHolder::get_Instance();
        // Read once, so day, month and year come from the same moment even around midnight.
        const System::DateTime now = System::DateTime::get_Now();
        Ref<DailyInfoStamp> stamp = New<DailyInfoStamp>();
        stamp->Day = now.get_Day();
        stamp->Month = now.get_Month();
        stamp->Year = now.get_Year();
        stamp->Value = info->dayValue;
        holder->stamp = stamp;
        try
        {
            holder->day = System::DateTime::Parse(info->dayText);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // An unreadable day was not shown today.
            LevelLog::Error(String::Concat(game::Text(hall::kBadDayLog), info->dayText));
            // The default date is 1 January of year 1, which matches no current day.
            holder->day = System::DateTime();
        }
        holder->count = info->count;
        holder->enabled = info->enabled != 0;
        Ref<HallScreen> screen = Instance;
        // The holder is filled before this test, so the information is kept even when no screen
        // can show it; ShowDailyPanelIfDue can use it later.
        if (!Object::op_Implicit(screen) || screen->sceneLoadBlocked)
            return;
        // Disabled information opens panel 6, enabled information opens panel 7 unless it was
        // shown today. In the remaining case no panel opens.
        if (!holder->enabled)
            Activate(screen->PanelAt(6), 6, false);
        else if (!holder->ShownToday())
            Activate(screen->PanelAt(7), 7, false);
    }

    // Decides from the holder alone and sends no request. The argument is not used.
    void HallScreen::ShowDailyPanelIfDue(Ref<System::Object>)
    {
        using namespace hall_commands;
        Ref<HallScreen> screen = Instance;
        if (!DailyInfoHolder::get_Instance()->ShownToday() && Object::op_Implicit(screen))
            Activate(screen->PanelAt(7), 7, false);
    }

    // [SECTION] The follow-up scene
    void HallScreen::LoadSceneWithArgument(StringRef text)
    {
        // An empty text or a blocked load is a normal case and ends without a log line, unlike an
        // unknown scene name.
        if (String::IsNullOrEmpty(text) || sceneLoadBlocked)
            return;
        // The text comes from outside, so it is passed on only if it names a known scene.
        if (!RequestApi::IsSceneName(text))
        {
            LevelLog::Error(String::Concat(game::Text(hall::kUnknownSceneLog), text));
            return;
        }
        // The scene loaded is fixed; the text goes along as the name of the one to follow.
        GameRoot::LoadScene(game::Text(hall::kArgumentScene), 1, text);
    }
}
