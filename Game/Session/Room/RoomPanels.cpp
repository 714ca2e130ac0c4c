#include "Game/Session/Room/RoomPanels.h"

#include "Game/Common/CallRecord.h"
#include "Game/Games/CardGame1/ResumeState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/Room/SessionTexts.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    void RoomStatusItem::Show(bool show, int32_t mode)
    {
        get_gameObject()->SetActive(show);
        Mode = mode;
        if (show)
            Refresh();
    }

    void RoomStatusItem::Refresh()
    {
        Ref<SessionController> controller = SessionController::Instance;
        const bool inRoom = SessionController::IsUserInRoom(RoomSession::get_Instance()->CurrentRoom);
        InRoomGroup->SetActive(inRoom);
        CardText->get_gameObject()->SetActive(!inRoom);
        if (inRoom)
        {
            ModeImage->set_sprite(ModeSprites->at(Mode));
            ShowCounts();
        }
        else
        {
            CardText->set_text(String::Concat(session_texts::CardPrefix(), System::ToString(controller->CardCount())));
        }
    }

    void RoomStatusItem::ShowCounts()
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (Mode != 0)
        {
            const int32_t count = room->CurrentRound > 0 ? room->FinishedRounds + 1 : room->FinishedRounds;
            CountText->set_text(System::ToString(count));
            TotalText->set_text(String::Concat(System::ToString(room->Rules->TotalRounds), session_texts::RoundsSuffix()));
        }
        else
        {
            CountText->set_text(System::ToString(SessionController::MemberCount()));
            TotalText->set_text(String::Concat(System::ToString(room->Members->get_Length()), session_texts::SeatsSuffix()));
        }
    }

    void RoomStatusItem::HideWaitingMark() { WaitingMark->SetActive(false); }

    void RoomStatusItem::SetPosition(float x, float y) { get_transform()->set_localPosition(MorvaEngine::Vector3(x, y, 0.0f)); }

    void RoomStatusItem::StartWatcher() { StartCoroutine(Watch()); }

    Ref<System::Collections::IEnumerator> RoomStatusItem::Watch()
    {
        for (;;)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(kWatchSeconds);
            bool show = false;
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            // No room is no waiting room: the loop must outlive the rooms it watches.
            if (!ResumeState::get_Instance()->Resuming && room.Get() != nullptr && room->CurrentRound == 0)
                show = room->FinishedRounds == 0;
            if (WaitingMark->get_activeSelf() != show)
                WaitingMark->SetActive(show);
        }
    }

    void ResultPanel::Show(Ref<Array<Ref<SeatScore>>> scores)
    {
        get_gameObject()->SetActive(true);
        const int32_t count = scores.Get() != nullptr ? scores->get_Length() : 0;
        CallRecord::Add(String::Concat(QUORAX_STR("ResultPanel.Show("), System::ToString(count), QUORAX_STR(")")));
    }

    int32_t RoomInfoPanel::TabCount()
    {
        const int32_t type = SessionController::CurrentGameType();
        return type == 1001 || type == 1005 ? 3 : 1;
    }

    Ref<System::String> RoomTimesPanel::FormatTime(System::DateTime time, bool withMinutes)
    {
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(8);
        parts->at(0) = System::ToString(time.get_Month());
        parts->at(1) = session_texts::TimeAfterMonth();
        parts->at(2) = System::ToString(time.get_Day());
        parts->at(3) = session_texts::TimeAfterDay();
        parts->at(4) = System::ToString(time.get_Hour());
        parts->at(5) = session_texts::TimeAfterHour();
        parts->at(6) = System::ToString(withMinutes ? time.get_Minute() : 0);
        parts->at(7) = session_texts::TimeAfterMinute();
        return System::String::Concat(parts);
    }
}

QUORAX_REGISTER(game::RoomStatusItem, game::kGameImage)
{
    QUORAX_FIELD(Mode);
    QUORAX_FIELD(CountText);
    QUORAX_FIELD(CardText);
    QUORAX_FIELD(TotalText);
    QUORAX_FIELD(InRoomGroup);
    QUORAX_FIELD(ModeSprites);
    QUORAX_FIELD(ModeImage);
    QUORAX_FIELD(WaitingMark);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(ShowCounts);
    QUORAX_METHOD(HideWaitingMark);
    QUORAX_METHOD(SetPosition);
    QUORAX_METHOD(StartWatcher);
}

QUORAX_REGISTER(game::ResultPanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
}

QUORAX_REGISTER(game::RoomInfoPanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(TabCount);
}

QUORAX_REGISTER(game::RoomTimesPanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(FormatTime);
}
