// The 108-card rules' table tick, once a second from the view: the kitty peek, chat and
// layout countdowns, the seat marks, automatic play at the user's turn, the bid-reached
// effect and the seat views of the play phase; with no deal running, the players' step.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include "Game/Session/SeatView.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SeatViewGroup.h"

namespace game::twodeck
{
    namespace
    {
        constexpr int32_t kKittyPeekTicks = 5;
        constexpr int32_t kSeatRefreshAfter = 4;  // refresh once the counter is above this, then restart at 0
        constexpr int32_t kTickNoSeat = -1;
        constexpr int32_t kTurnSeatState = 4;
        constexpr int32_t kOtherSeatState = 2;
        constexpr int32_t kActivePlayerValue = 4;  // from this value on the players' step gets 1, else 2
        constexpr int32_t kActiveStep = 1;
        constexpr int32_t kOtherStep = 2;
    }

    void TwoDeckRules::Tick()
    {
        if (kittyFlag)
        {
            if (kittyDelay != 0)
                --kittyDelay;
            else
                ShowKittyAgain();
        }
        if (chatCooldown > 0)
            --chatCooldown;
        const Ref<TwoDeckTableView> view = get_View108();
        if (layoutTicks > 0 && layoutTicks-- == 1 && wideLayoutLimit < laidOutCount)
            view->ToggleOwnSeatState(true);
        if (wideLayoutLimit >= laidOutCount && MorvaEngine::Object::op_Implicit(view) && view->seatGroup.Get() != nullptr && view->seatGroup->get_Count() > 0)
            if (const Ref<SeatView> own = view->seatGroup->Views->at(0); MorvaEngine::Object::op_Implicit(own) && !own->get_Visible())
                view->ToggleOwnSeatState(false);
        const Ref<RequestApi> api = RequestApi::get_Instance();
        if (clearSeatMarks)
            api->MarkPlayerAtSeat(kTickNoSeat);
        if (record.recordType != kSeatSync)
        {
            if (autoPlay && record.turnSeat == mySeatValue)
            {
                AutoPlayStep();
                return;
            }
            if (bidReachedState > 0 && bidReachedState-- == 1 && bidEffects->at(kBidReachedEffect)->get_activeSelf())
                bidEffects->at(kBidReachedEffect)->SetActive(false);
            if (record.recordType != kPlay)
                return;
            // Every sixth tick of the play phase: the counter runs 0 to 5.
            if (seatRefreshTicks > kSeatRefreshAfter)
            {
                RefreshSeatStates();
                seatRefreshTicks = 0;
            }
            else
                ++seatRefreshTicks;
            return;
        }
        const Ref<RequestApi::PlayerList> players = api->get_Players();
        for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
        {
            const Ref<PlayerInfo> player = players->get_Item(i);
            if (player.Get() != nullptr && player->UserId >= 0)
                PlayerStep(player->UserId >= kActivePlayerValue ? kActiveStep : kOtherStep);
        }
    }

    void TwoDeckRules::ShowKittyAgain()
    {
        if (record.recordType != kPlay || mySeatValue != record.declarerSeat)
            return;
        kittyFlag = !kittyFlag;
        kittyDelay = kKittyPeekTicks;
        const Ref<TwoDeckTableView> view = get_View108();
        view->kittyToggleObject->SetActive(!view->topView || !kittyFlag);
        RefreshKitty(kittyFlag);
    }

    void TwoDeckRules::RefreshSeatStates()
    {
        const Ref<TwoDeckTableView> view = get_View108();
        for (int32_t s = 1; s <= playerCount; ++s)
        {
            const bool turn = s == record.turnSeat;
            view->SetSeatState(SeatToView(s), turn ? kTurnSeatState : kOtherSeatState, turn);
        }
    }
}
