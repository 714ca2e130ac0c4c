// The AI card rules' deal result: the scores of the three players, the result display with
// the other two seats' remaining hands, the end of the match and the hand texts.
#include "Game/Games/CardAiGame/AiCardGameRules.h"

#include "Game/Common/CardItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardAiGame/AiCardGameView.h"
#include "Game/Games/CardAiGame/AiCardRulesParts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace game::aicard
{
    using namespace parts;

    namespace
    {
        // Finds the player by identity, not by comparing names or ids. Returns -1 for a missing
        // list, a missing player or one who is not in the list.
        int32_t AiIndexInList(Ref<RequestApi::PlayerList> players, Ref<PlayerInfo> player)
        {
            for (int32_t i = 0; players.Get() != nullptr && player.Get() != nullptr && i < players->get_Count(); ++i)
                if (players->get_Item(i).Get() == player.Get())
                    return i;
            return -1;
        }
    }

    // Books the deal's scores for all seats. ShowRemainingHand does not depend on it, but
    // OnMatchEnd and the view's deal end read roundScores, so it has to run before them.
    void AiCardGameRules::OnResult()
    {
        if (levelRate <= 0)
            RefreshMySeat();
        resultPending = false;
        tickCount = 0;
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<Array<int32_t>> scores = Header().seatScores;
        // Everything by seat: seat s's own record, its list index for the score, its position
        // for what the view shows.
        for (int32_t i = 0; i < kSeats; ++i)
        {
            // i counts seats and j the positions around the user. roundScores, balanceAfter and
            // the seat states are stored by j, while balanceBefore and seatNames are stored by i,
            // so the two indexes must not be mixed.
            const int32_t j = PositionOfSeat(i + 1) - 1;
            Ref<PlayerInfo> player = api->GetPlayerAtView(j, kSeats, true);
            // Read before ApplyPlayerScore runs, so b is the balance without this deal. A missing
            // player counts as 0 coins.
            const int64_t b = player.Get() != nullptr ? player->get_Coins() : 0;
            // With a score of -2, a levelRate of 100 and 1000 coins, the round score is -200 and
            // the balance after it 800.
            roundScores->at(j) = scores->at(i) * levelRate;
            balanceAfter->at(j) = b + roundScores->at(j);
            const int32_t index = AiIndexInList(api->get_Players(), player);
            // A player who is not in the list gets -1, which skips both the booking and the update
            // of the seat state.
            const int32_t f = index >= 0 ? GameBase::GetPlayerIdAt(index) : -1;
            // ApplyPlayerScore is given the raw score, not the one multiplied by levelRate.
            if (f >= 0)
                ApplyPlayerScore(index, scores->at(i));
            balanceBefore->at(i) = b;
            seatNames->at(i) = player.Get() != nullptr ? player->Nickname : System::String::Empty();
            if (f >= 0)
                get_SeatStates()->at(j).score = GameBase::GetPlayerNumber(f, kCoinsKind);
        }
        LevelLog::Info(System::String::Concat(Text(texts::kResultBalance), System::ToString(balanceAfter->at(0))));
    }

    // Clears the table first, since the rows that held the neighbours' last plays are used again
    // below for their remaining hands.
    void AiCardGameRules::ShowResult()
    {
        resultShown = true;
        HideRow(playedRowNext);
        HideRow(playedRowPrev);
        for (int32_t i = 0; bottomCardItems.Get() != nullptr && i < bottomCardItems->get_Length(); ++i)
            SetObjectActive(ComponentRef(bottomCardItems->at(i)), false);
        HideActionItems();
        const RecordHeader& h = Header();
        const int32_t mine = MySeat();
        // No landlord yet: neither flag holds, and the hands are still shown. A seat past the
        // table (a bad record) counts as none.
        int32_t landlord = h.landlordSeat;
        if (landlord > kSeats)
        {
            LevelLog::Error(System::String::Concat(Text(texts::kBadLandlordSeat), Num(landlord)));
            landlord = 0;
        }
        const bool userIsLandlord = landlord != 0 && mine == landlord;
        // The record stores scores by seat from 1, hence the - 1. The test for 0 comes first and
        // keeps the index from going below the array. A score of exactly 0 is not a win.
        const bool landlordWon = landlord != 0 && h.seatScores->at(landlord - 1) > 0;
        if (Ref<AiCardGameView> view = get_View(); view.Get() != nullptr)
            view->ShowResultBanner(h.specialResult == 1, userIsLandlord, landlordWon);
        // Walks round the three seats: from seat 3 the next is 3 % 3 + 1 = 1.
        const int32_t next = mine >= 1 && mine <= kSeats ? mine % kSeats + 1 : 0;
        // Two steps forward equal one step back at three seats: from seat 1 this gives 2 % 3 + 1 =
        // 3. A user without a valid seat gets 0 for both neighbours.
        const int32_t previous = mine >= 1 && mine <= kSeats ? (mine + 1) % kSeats + 1 : 0;
        // Positions 2 and 3 are those RowAt uses for these same rows.
        ShowRemainingHand(next, playedRowNext, 2);
        ShowRemainingHand(previous, playedRowPrev, 3);
    }

    // Lays out the whole row first, then shows as many cards as fit. A seat with no cards left
    // leaves its row hidden.
    void AiCardGameRules::ShowRemainingHand(int32_t seat, const Components& row, int32_t position)
    {
        const StringRef hand = HandText(seat);
        if (System::String::IsNullOrEmpty(hand) || row.Get() == nullptr)
            return;
        Ref<AiCardGameView> view = get_View();
        for (int32_t j = 0; view.Get() != nullptr && j < row->get_Length(); ++j)
        {
            MorvaEngine::Vector3 place, angles;
            // When the view has no layout for slot j, the slot keeps its present place and angles.
            if (MorvaEngine::Object::op_Implicit(row->at(j)) && view->GetResultLayout(position, j, place, angles))
            {
                Ref<MorvaEngine::Transform> transform = row->at(j)->get_transform();
                transform->set_localPosition(place);
                transform->set_localEulerAngles(angles);
            }
        }
        Ref<Array<StringRef>> values = hand->Split(texts::kSeparator);
        // Bounded by the hand, the display limit and the row. The text is strongest first, so the
        // weakest cards are dropped when there are too many.
        for (int32_t j = 0; j < values->get_Length() && j < kShownResultCards && j < row->get_Length(); ++j)
            ShowCardOnSlot(values->at(j), row->at(j));
    }

    void AiCardGameRules::OnMatchEnd()
    {
        LevelLog::Info(System::String::Concat(Text(texts::kMatchEnd), System::DateTime::get_Now().ToString()));
        RequestApi::get_Instance()->EmptyHook();
        // Set before StartCountdown, which can lead straight into ContinueGame, where this flag
        // decides whether the table is asked for again.
        matchOver = true;
        // Entry 0 is the user's position, and a round score of 0 plays the losing sound.
        PlayEffect(Text(roundScores->at(0) > 0 ? texts::kWinSound : texts::kLoseSound));
        if (Ref<AiCardGameView> view = get_View(); view.Get() != nullptr)
            view->StartCountdown();
    }

    // Joins the seat's unplayed card values, strongest first, in the form Split takes apart again.
    // An empty hand gives an empty text.
    StringRef AiCardGameRules::HandText(int32_t seat)
    {
        Ref<System::Collections::Generic::List<int32_t>> work = SortedHand(seat);
        StringRef text = System::String::Empty();
        for (int32_t g = 0; g < work->get_Count(); ++g)
        {
            const int32_t value = state.cardTable.cards->at(work->get_Item(g)).value;
            // The first card with value 0 ends the text, and weaker cards after it are left out:
            // 12, 5, 0, 7 gives "12,5".
            if (value == 0)
                break;
            text = g == 0 ? Num(value) : Join({ text, Sep(), Num(value) });
        }
        return text;
    }
}
