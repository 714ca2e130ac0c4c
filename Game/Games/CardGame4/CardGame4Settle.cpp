// CardGame4Rules' settlement: the round's lines by seat in a room session or at a coin table,
// the coin changes, the session totals and a seat's own settlement record (CardGame4Rules.h).
//   - Coin line: points + (30 x place - 60) + 30 x tally difference - 100 = S, total = base
//     score x S; S is applied once per seat, marked in the seat's scored byte.
//   - Room line: points + bonusUnit x (place - 2) (with optPlaceBonus) + bonusUnit x tally
//     difference - baseline.
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame4/CardGame4HandCard.h"
#include "Game/Games/CardGame4/CardGame4Parts.h"
#include "Game/Games/CardGame4/CardGame4Rules.h"
#include "Game/Games/CardGame4/CardGame4View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game::cardgame4
{
    using namespace parts;

    namespace
    {
        // Creates the line the first time an index is used and returns the stored object, so
        // callers fill its fields in place.
        Ref<CardGame4Result> SettleLine(const Ref<Array<Ref<CardGame4Result>>>& lines, int32_t index)
        {
            if (lines->at(index).Get() == nullptr)
                lines->at(index) = New<CardGame4Result>();
            return lines->at(index);
        }

        // Zero takes the loss head, since only values above 0 count as a gain.
        StringRef SettleSigned(int32_t value) { return Join({ T(value > 0 ? texts::kLineGainHead : texts::kLineLossHead), Num(value) }); }
    }

    // Sums my tally minus each opponent's, written as one product. With four players and tallies
    // 10, 0, 5, 0 the first seat gets 3 x 10 - 5 = 25, the third 3 x 5 - 10 = 5 and the other two
    // -15 each, so the table adds up to 0. That balance needs a tally of 0 in empty seats, because
    // the loop runs over all five.
    int32_t CardGame4Rules::TallyDifference(int32_t seatIndex)
    {
        int32_t others = 0;
        for (int32_t i = 0; i < kSeats; ++i)
            others += i != seatIndex ? state.tally->at(i) : 0;
        return (state.playerCount - 1) * state.tally->at(seatIndex) - others;
    }

    // Turns the view index into a user id, finds that id's place among the room's members and adds
    // up that column over the recorded rounds. Rounds without a score for the column add nothing;
    // no room or no rounds gives 0.
    int32_t CardGame4Rules::GetSessionTotal(int32_t viewIndex)
    {
        if (!IsSeatedInRoom())
            return 0;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (room.Get() == nullptr || room->Rounds.Get() == nullptr || room->Rounds->get_Count() == 0)
            return 0;
        const int32_t id = get_SeatValues()->at(viewIndex);
        int32_t k = 0;
        for (int32_t m = 0; room->Members.Get() != nullptr && m < room->Members->get_Length(); ++m)
            if (Ref<RoomMember> member = room->Members->at(m); member.Get() != nullptr && member->UserId == id)
            {
                k = m;
                break;
            }
        int32_t total = 0;
        for (int32_t r = 0; r < room->Rounds->get_Count(); ++r)
            if (Ref<RoundRecord> round = room->Rounds->get_Item(r); round.Get() != nullptr && round->Scores.Get() != nullptr &&
                                                                     k < round->Scores->get_Length())
                total += round->Scores->at(k);
        return total;
    }

    // In a room session this fills roomResults and returns to waiting at once. At a coin table it
    // fills coinResults, applies the score changes and leaves the ending to the view's countdown.
    void CardGame4Rules::ShowSettlement()
    {
        EmptyHook();
        resetDone = 0;
        RefreshPlay();
        if (levelRate < 0)
            RefreshMySeat();
        countdownTicks = 0;
        Ref<CardGame4View> v = get_View();
        if (IsSeatedInRoom())
        {
            LevelLog::Info(T(texts::kRoomSettlement));
            for (int32_t i = 0; i < kSeats; ++i)
            {
                // State arrays go by seat, result arrays by view position: with my seat 3, seat 1
                // is at view position 4, so i = 0 pairs with j = 3. My seat must be known, as
                // SeatToView otherwise returns 0 and j would be -1.
                const int32_t j = SeatToView(i + 1) - 1;
                // Replaced before the empty-seat test, so a vacant seat shows zeros instead of its
                // previous line.
                roomResults->at(j) = New<CardGame4Result>();
                if (state.seatPlayers->at(i) < 0)
                    continue;
                Ref<CardGame4Result> line = roomResults->at(j);
                // Place 2 is neutral: with a unit of 30, place 1 gives -30 and place 4 gives 60.
                line->place = optPlaceBonus ? bonusUnit * (state.place->at(i) - 2) : 0;
                line->tally = bonusUnit * TallyDifference(i);
                line->points = state.points->at(i);
                line->total = line->place + line->tally + line->points - baseline;
                const int32_t sessionTotal = GetSessionTotal(j);
                roomTotals->at(j) = roomTotals->at(j) == sessionTotal || roomTotals->at(j) == 0 ? sessionTotal + line->total : sessionTotal;
                v->ShowSettleHighlight(j, state.tally->at(i) >= (optHighBaseline ? kHighHighlightTally : kHighlightTally));
                v->ShowResultObject(j, true);
            }
            state.phase = kWaiting;
            return;
        }
        // Read before the loop below applies any score.
        myUserValue = GameBase::GetPlayerNumber(myPlayerId, kCoinsKind);
        Ref<RequestApi> api = RequestApi::get_Instance();
        for (int32_t i = 0; i < kSeats; ++i)
        {
            const int32_t j = SeatToView(i + 1) - 1;
            // Names and coins are kept by seat index, unlike coinResults; clearing first leaves no
            // old name on an empty seat.
            seatNames->at(i) = System::String::Empty();
            const int32_t playerIndex = state.seatPlayers->at(i);
            if (playerIndex < 0)
            {
                coinResults->at(j) = New<CardGame4Result>();
                continue;
            }
            Ref<PlayerInfo> player = api->GetPlayerAtView(i, kSeats, false);
            seatCoins->at(i) = player.Get() != nullptr ? player->get_Coins() : 0;
            seatNames->at(i) = player.Get() != nullptr && player->Nickname.Get() != nullptr ? player->Nickname : System::String::Empty();
            Ref<CardGame4Result> line = SettleLine(coinResults, j);
            line->points = state.points->at(i);
            line->place = kCoinUnit * state.place->at(i) - kCoinPlaceOffset;
            line->tally = kCoinUnit * TallyDifference(i);
            // Points 90, place 3 and tally difference 1 give 90 + 30 + 30 - 100 = 50. The line's
            // total is scaled by levelRate, while ApplyPlayerScore receives the unscaled 50.
            const int32_t change = line->points + line->place + line->tally - kDefaultBaseline;
            line->total = levelRate * change;
            // The mark lives in the state record, so running the settlement again on the same
            // state, or after ApplySeatSettle handled this seat, does not apply the score twice.
            if (GameBase::GetPlayerIdAt(playerIndex) >= 0 && state.scored->at(i) == 0)
            {
                ApplyPlayerScore(playerIndex, change);
                state.scored->at(i) = 1;
            }
        }
        for (int32_t i = 0; handCards.Get() != nullptr && i < handCards->get_Length(); ++i)
            if (Live(handCards->at(i)) && handCards->at(i)->get_gameObject()->get_activeSelf())
                handCards->at(i)->get_gameObject()->SetActive(false);
        v->StartCountdownLater();
    }

    // Only my own seat's record is written to the result panel, but a record for any seat is
    // applied.
    void CardGame4Rules::ShowSeatSettle()
    {
        if (settle.seat == MySeat() && Live(resultPanel))
        {
            const StringRef separator = T(texts::kLinePartSeparator);
            const int32_t sum = settle.points + settle.place + settle.tally;
            const StringRef line = Join({ SettleSigned(settle.points), separator, SettleSigned(settle.place), separator,
                                          SettleSigned(settle.tally), separator, SettleSigned(levelRate * (sum - baseline)) });
            // The argument true includes inactive children, so the label is found even while
            // hidden.
            if (Ref<TextLabel> label = resultPanel->GetComponentInChildren<TextLabel>(true); Live(label))
                label->SetText(line);
        }
        ApplySeatSettle();
    }

    // The record's place and tally are already amounts and are added without a unit factor, unlike
    // in ShowSettlement. The seat is 1-based, hence the - 1 on seat-indexed arrays.
    void CardGame4Rules::ApplySeatSettle()
    {
        myUserValue = GameBase::GetPlayerNumber(myPlayerId, kCoinsKind);
        const int32_t seat = settle.seat;
        Ref<CardGame4Result> line = SettleLine(coinResults, SeatToView(seat) - 1);
        const int32_t change = settle.points + settle.place + settle.tally - baseline;
        line->points = settle.points;
        line->place = settle.place;
        line->tally = settle.tally;
        line->total = levelRate * change;
        const int32_t playerIndex = state.seatPlayers->at(seat - 1);
        if (GameBase::GetPlayerIdAt(playerIndex) >= 0)
        {
            ApplyPlayerScore(playerIndex, change);
            // Keeps a later ShowSettlement on this state from applying the seat's score again.
            state.scored->at(seat - 1) = 1;
        }
    }
}
