// CardGame4Rules' turns: my play of the selected cards, the automatic choice of a play, the
// auto-play switch, the turn highlights and the once-a-second step (CardGame4Rules.h).
#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Parts.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game::cardgame4
{
    using namespace parts;

    // Turns the selected hand cards into one play and sends it. The cards must share one group
    // rank; with mixed ranks or no selected card the method returns without sending.
    void CardGame4Rules::PlaySelected()
    {
        int32_t rank = 0, count = 0, effective = 0;
        StringRef cards = System::String::Empty();
        for (int32_t i = 0; handCards.Get() != nullptr && i < handCards->get_Length(); ++i)
        {
            Ref<CardGame4HandCard> card = handCards->at(i);
            if (!Live(card) || card->selected != 1)
                continue;
            // The count, not the rank, marks the first card, so no rank value has to be reserved
            // for "none yet".
            if (count == 0)
                rank = card->groupRank;
            else if (card->groupRank != rank)
            {
                LevelLog::Warning(T(texts::kMixedRanks));
                return;
            }
            cards = count == 0 ? Num(card->cardId) : Join({ cards, T(texts::kCardSeparatorText), Num(card->cardId) });
            ++count;
            // Remembers the size of the whole group for ranks outside kLowRank to kHighRank, in
            // case that size must replace the number of selected cards below.
            if (card->groupRank < kLowRank || card->groupRank > kHighRank)
                effective = card->groupCount;
        }
        // An empty lead means there is no play to answer, so the old seat texts go. This stands
        // before the count check and therefore also runs when no card is selected.
        if (System::String::IsNullOrEmpty(state.lead.cards))
            for (int32_t i = 0; i < state.seatTexts->get_Length(); ++i)
                state.seatTexts->at(i) = 0;
        if (count == 0)
            return;
        const bool jokerGroup = rank < kLowRank || rank > kHighRank;
        // A group outside the normal ranks is sent with its group count once more than
        // kMaxSplitCount cards are selected. With a limit of 3, say, 4 selected cards of a group
        // counted as 6 go out as 6, while 2 go out as 2.
        state.play = CardGame4Play{ MySeat(), jokerGroup && count > kMaxSplitCount ? effective : count, rank, cards };
        SendPlay(true);
    }

    // Chooses a play for my own seat and returns at once for another one, so callers can pass the
    // current seat unchecked. It leads with the first filled group, or else tries
    // FindMatchingGroup for small leads and then scans the groups for one that beats the lead.
    void CardGame4Rules::AutoSelect(int32_t seat)
    {
        if (seat != MySeat() || !InSeatRange(seat))
            return;
        // Starts from an empty play, so that is what remains if no group fits.
        state.play = CardGame4Play{ seat, 0, 0, System::String::Empty() };
        AnalyseHand(seat, false);
        const int32_t lead = state.lead.count;
        if (lead == 0)
        {
            for (int32_t c = 0; c < kGroupColumns; ++c)
                if (const CardGame4Group& g = GroupAt(seat, c); g.rank > 0 && g.count > 0)
                {
                    state.play = CardGame4Play{ seat, g.count, g.rank, g.cards };
                    break;
                }
            SendPlay(true);
            return;
        }
        if (lead <= kMaxSplitCount)
        {
            const CardGame4Play candidate = FindMatchingGroup(seat);
            const bool beats = (candidate.count == lead && candidate.rank > state.lead.rank) ||
                               (candidate.count > kMaxSplitCount && candidate.count > lead);
            if (candidate.count > 0 && beats)
            {
                state.play = candidate;
                SendPlay(true);
                return;
            }
            state.play = CardGame4Play{ seat, 0, 0, System::String::Empty() };
        }
        for (int32_t c = 0; c < kGroupColumns; ++c)
        {
            const CardGame4Group& g = GroupAt(seat, c);
            // Skips an empty column without ending the scan, as filled ones may follow it.
            if (g.rank == 0)
                continue;
            // An equal count needs a higher rank; a larger count wins at any rank once it reaches
            // kBombCount. Against five cards of rank 9, five of rank 10 win, and so do six of rank
            // 4 if six is enough for kBombCount.
            const bool beats = g.count == lead ? g.rank > state.lead.rank : g.count >= kBombCount && g.count > lead;
            if (!beats)
                continue;
            state.play = CardGame4Play{ seat, g.count, g.rank, g.cards };
            // My play becomes the lead before it is sent. If Tick calls again while the seat is
            // still mine, the same group is then equal to the lead, not higher, and is not chosen
            // twice.
            state.lead = state.play;
            SendPlay(true);
            return;
        }
        SendPlay(false);
    }

    void CardGame4Rules::OnSeatAutoPlay(int32_t seat)
    {
        if (IsSeatedInRoom())
            return;
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        // Seats count from 1 and Place from 0: Place 2 is seat 3.
        if (me.Get() == nullptr || seat != me->Place + 1 || me->State != kPlayingState)
            return;
        autoPlaying = true;
        Show(get_StateObject(), true);
        // Plays at once if it is my turn; otherwise AutoSelect returns, and Tick calls it again
        // when the turn comes, because autoPlaying is now set.
        AutoSelect(state.currentSeat);
    }

    void CardGame4Rules::RefreshTurnHighlights()
    {
        Ref<CardGame4View> v = get_View();
        if (v.Get() == nullptr)
            return;
        // Writes every seat, so the seat whose turn has ended loses its highlight without being
        // remembered.
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            const bool turn = seat == state.currentSeat;
            v->SetSeatHighlight(SeatToView(seat), turn ? kTurnKind : kOtherKind, turn ? 1 : 0);
        }
    }

    // One step of the table clock, called through CardGame4View::Tick. The early returns set the
    // priority: a running countdown takes the tick for itself, then come the phases of play, and
    // the player steps at the end run while waiting.
    void CardGame4Rules::Tick()
    {
        Ref<CardGame4View> v = get_View();
        if (!Live(v))
            return;
        if (state.phase == kWaiting)
        {
            // With kIdleHideTicks at 3 the panels are hidden on three ticks, the fourth only
            // resets the counter, and the cycle starts again.
            if (idleTicks < kIdleHideTicks)
            {
                ++idleTicks;
                GameUtil::HideAllPanels();
            }
            else
                idleTicks = 0;
        }
        else if (idleTicks != 0)
            idleTicks = 0;
        const bool room = IsSeatedInRoom();
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (room)
            Show(v->statusObject, false);
        // Stands before the countdown's return, so the chat pause that SendChat sets also runs
        // down during a countdown.
        if (chatCooldown > 0)
            --chatCooldown;
        if (room)
        {
            Ref<PlayerInfo> me = api->get_MyPlayer();
            Show(roomStateObject, me.Get() != nullptr && me->State == kRoomStateShown);
        }
        if (countdownRunning)
        {
            if (countdownTicks >= kCountdownTicks)
            {
                v->CountdownEnd();
                countdownRunning = false;
                countdownTicks = 0;
            }
            else if (Live(countdownLabel))
                GameUtil::SetLabelText(countdownLabel, Num(kCountdownTicks - countdownTicks));
            ++countdownTicks;
            return;
        }
        Ref<RequestApi::PlayerList> players = api->get_Players();
        if (state.phase != kWaiting)
        {
            if (autoPlaying && MySeat() == state.currentSeat && !room)
                AutoSelect(state.currentSeat);
            if (state.turnMode == 1 && room)
                return;
            if (players.Get() != nullptr)
            {
                const int32_t position = SeatToView(state.currentSeat);
                Ref<PlayerInfo> player = PlayerAtView(position);
                if (player.Get() == nullptr)
                {
                    LevelLog::Error(System::String::Concat(T(texts::kMissingPlayer), Num(position)));
                    return;
                }
                api->MarkPlayerAtSeat(player->Place);
            }
            for (int32_t i = 0; i < v->SeatCount() && i < kSeats; ++i)
            {
                // A negative timer is idle. A timer set to 2 goes to 1, then 0, and the third tick
                // hides the icon and leaves -1.
                if (effectTimers->at(i) < 0)
                    continue;
                if (effectTimers->at(i) == 0 && effectIcons.Get() != nullptr && i < effectIcons->get_Length() && Live(effectIcons->at(i)) &&
                    effectIcons->at(i)->get_activeSelf())
                    effectIcons->at(i)->SetActive(false);
                --effectTimers->at(i);
            }
            if (state.phase == kPlaying)
            {
                // The test comes before the count: with kHighlightEvery at 2 the counter climbs to
                // 3 and every fourth tick refreshes.
                if (tickCounter > kHighlightEvery)
                {
                    RefreshTurnHighlights();
                    tickCounter = 0;
                }
                else
                    ++tickCounter;
            }
            return;
        }
        for (int32_t i = 0; players.Get() != nullptr && i < players->get_Count(); ++i)
            if (Ref<PlayerInfo> player = players->get_Item(i); player.Get() != nullptr && player->Countdown >= 0)
                PlayerStep(player->Countdown > kBusyStatus ? 1 : 2);
    }
}
