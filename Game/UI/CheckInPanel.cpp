/*
 * Shows the check-in streak on the day labels and performs the daily check-in with the server.
 * RequestCheckIn consults DailyState and sends the request only if today is still open;
 * OnCheckInReply then separates transfer failures, empty replies, negative codes and accepted
 * streaks. DailyState is the shared record: only a value of 0 or more changes it, and RefreshDays
 * redraws the labels from it.
 */
#include "Game/UI/CheckInPanel.h"

#include "Game/Common/TableHelpers.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Mahjong136/Ui/NoticeService.h"
#include "Game/Lobby/HallView.h"
#include "Game/Lobby/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/UI/DailyState.h"
#include "Game/UI/DialogTexts.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;
    namespace texts = dialog_texts;

    namespace
    {
        Ref<String> Text(const char* utf8) { return Ref<String>(QuoraxStringNew(utf8)); }
    }

    void CheckInPanel::RefreshDays()
    {
        const int32_t streak = DailyState::get_Instance()->GetStreak();
        LevelLog::Info(String::Concat(Text(texts::kLogStreak), System::ToString(streak)));
        if (dayLabels.Get() == nullptr)
            return;
        // With a streak of 3, labels 0, 1 and 2 are shown as checked and the rest as open. A
        // streak longer than the list marks every label, and 0 marks none.
        for (int32_t i = 0; i < dayLabels->get_Count(); ++i)
        {
            Ref<MorvaEngine::UI::Text> label = dayLabels->get_Item(i);
            const bool checked = i < streak;
            label->set_color(checked ? MorvaEngine::Color(1.0f, 0.8f, 0.09f, 1.0f) : MorvaEngine::Color(0.275f, 0.71f, 0.15f, 1.0f));
            label->set_text(Text(checked ? texts::kDayChecked : texts::kDayOpen));
        }
    }

    void CheckInPanel::RequestCheckIn()
    {
        // Answered from the client's own record, so a repeated tap after a completed check-in
        // costs no request.
        if (DailyState::get_Instance()->IsCheckedInToday())
        {
            NoticeService::get_Instance()->ShowStyled(Text(texts::kAlreadyCheckedIn), 1);
            return;
        }
        Debug::Log(Text(texts::kLogRequest));
        // The callback is bound to a Ref to this panel, and the reply arrives later in
        // OnCheckInReply.
        RequestApi::get_Instance()->SendWithReply(
            kCheckInId, System::Action<Ref<PackHead>, Ref<String>>::Bind<&CheckInPanel::OnCheckInReply>(Ref<CheckInPanel>(this)), true);
    }

    void CheckInPanel::OnCheckInReply(Ref<PackHead> reply, Ref<String> status)
    {
        // The failure text is tested before the reply is touched, so a failed transfer gets its
        // own notice and not the log line for missing values.
        if (String::op_Equality(status, Text(HttpApi::kFailureText)))
        {
            NoticeService::get_Instance()->Show(Text(texts::kCheckInFailed));
            return;
        }
        // The order matters: each test makes the next one possible, and together they make sure
        // that at(0) below exists.
        if (reply.Get() == nullptr || reply->Args.Get() == nullptr || reply->Args->get_Length() == 0)
        {
            Debug::LogError(Text(texts::kLogNoValues));
            return;
        }
        Ref<DailyState> daily = DailyState::get_Instance();
        const int32_t v = reply->Args->at(0);
        if (v < 0)
        {
            // -1 shows the refusal, while -2 or lower is taken as already checked in. Neither
            // changes the streak or the date.
            if (v == kRefusedValue)
            {
                Debug::LogError(Text(texts::kLogRefused));
                NoticeService::get_Instance()->Show(Text(texts::kCheckInRefused));
            }
            else
            {
                Debug::LogError(Text(texts::kLogAlreadyDone));
                NoticeService::get_Instance()->ShowStyled(Text(texts::kAlreadyCheckedIn), 1);
            }
            return;
        }
        // Values 0 to 10 are the streak itself; 11 and above take the other branch.
        if (v < kStreakLimit)
        {
            daily->Streak = v;
            // Without a reward the server's answer ends here (LastCheckIn stays).
            if (reply->Args->get_Length() < 2)
                return;
            const int32_t reward = reply->Args->at(1);
            Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(1);
            pairs->at(0) = New<IntPair>(0, reward);
            // The owner is used only if it is a component; otherwise the call starts from the
            // panel's own game object.
            Ref<MorvaEngine::Component> ownerComponent = As<MorvaEngine::Component>(owner);
            ClientUi::NotifyPanelAndLoadScene(ownerComponent.Get() != nullptr ? ownerComponent->get_gameObject() : get_gameObject(), 0,
                                              Text(texts::kRewardCall), pairs);
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            me->set_Coins(me->get_Coins() + reward);
        }
        else
        {
            // A value of 17 stores a streak of 7, and the lowest one here, 11, stores 1. This
            // branch reads no reward and leaves the coins alone.
            daily->Streak = v - 10;
            NoticeService::get_Instance()->Show(Text(texts::kWeekDone));
        }
        // The date comes from the device's local clock. Streak and date are both stored before the
        // redraw, because RefreshDays reads the streak back from DailyState.
        daily->LastCheckIn = System::DateTime::get_Now();
        RefreshDays();
    }
}

QUORAX_REGISTER(game::CheckInPanel, game::kGameImage)
{
    QUORAX_FIELD(dayLabels);
    QUORAX_FIELD(selectedTab);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(RefreshDays);
    QUORAX_METHOD(RequestCheckIn);
    QUORAX_METHOD(OnCheckInReply);
}
