// The 108-card rules' hand result: every seat's score change computed from a type-10 record
// (the zero-sum bonus transfers, then the contract between the declarer and every other seat
// by the bid, the opponents' points and the bid's multiplier), handed to the game base or to
// the room's running totals, the outcome code for the view and the per-position results.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include <algorithm>

#include "Game/Common/GameUtil.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> ResultText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        constexpr int32_t kScoreKind = 2;  // the game base's score kind of a hand result
        constexpr int32_t kSeatViewsCleared = 0;
        constexpr int32_t kFirstPointStep = 40;
        constexpr int32_t kSecondPointStep = 80;
        constexpr int32_t kFixedLoss = 1;  // ruleFlag2's loss, doubled in rule-digit mode


        // The declarer wins (or with a negative amount loses) amount from every other seat.
        void SettleContract(int32_t (&totals)[TableRecord::kSeatCount], int32_t seats, int32_t declarer, int32_t amount)
        {
            // Seats count from 1 while totals counts from 0. The payments cancel out: with four
            // seats, declarer 3 and amount 2, the seats get -2, -2, +6 and -2.
            for (int32_t s = 1; s <= seats; ++s)
                totals[s - 1] += s == declarer ? amount * (seats - 1) : -amount;
        }
    }

    // The order of steps matters. At first totals holds just the bonus transfers and is copied to
    // bonusTotals; then the contract is added and the sum goes to dealTotals, so the difference
    // between the two arrays is the contract share of a seat.
    void TwoDeckRules::OnHandResult()
    {
        const bool seated = IsSeatedTable();
        const Ref<TwoDeckTableView> view = get_View108();
        if (!seated)
            view->seatGroup->ForEachSetState(kSeatViewsCleared);
        if (mySeatValue < 1)
            RefreshMySeat();
        // The cap keeps the seat loops inside the three local arrays, which have kSeatCount
        // entries.
        const int32_t n = std::min((int32_t)record.playerCount, TableRecord::kSeatCount);
        int32_t totals[TableRecord::kSeatCount] = {}, partB[TableRecord::kSeatCount] = {}, partC[TableRecord::kSeatCount] = {};
        for (int32_t i = 1; i <= n; ++i)
        {
            const int32_t b = BySeat(record.seatValuesB, i), c = BySeat(record.seatValuesC, i);
            // The sum a already contains b and c; those two are also carried separately so that a
            // seat's result can list them on their own.
            const int32_t a = BySeat(record.seatValuesA, i) + b + c;
            // A sum of zero or less moves nothing, and its b and c parts are dropped with it,
            // which keeps partB and partC in step with totals.
            if (a < 1)
                continue;
            for (int32_t j = 1; j <= n; ++j)
            {
                const bool own = j == i;
                // With a = 3 and four players the owner gains 9 and the other three lose 3 each.
                totals[j - 1] += own ? a * (n - 1) : -a;
                partB[j - 1] += own ? b * (n - 1) : -b;
                partC[j - 1] += own ? c * (n - 1) : -c;
            }
        }
        // Stored by view position, not by seat. With three players the positions are 1, 2 and 4,
        // so index 2 is left untouched.
        for (int32_t i = 1; i <= n; ++i)
            bonusTotals->at(SeatToView(i) - 1) = totals[i - 1];

        const bool ruleMode = seated && ruleDigits.digit1 != 0;
        const int32_t o = RecordMultiplier(), t = 2 * o, u = 4 * o;
        const int32_t g = record.attackerPoints, h = record.bid, declarer = record.declarerSeat;
        int32_t outcome;
        int32_t won;  // what the declarer wins from each other seat, negative when losing
        // The flag is tested before the points, so a flagged record costs the declarer the fixed
        // loss whatever attackerPoints and bid say.
        if (record.ruleFlag2 == 1)
        {
            won = -(ruleMode ? 2 * kFixedLoss : kFixedLoss);
            outcome = kFixedResult;
        }
        else if (g < h)
        {
            // With a multiplier of 3 the declarer wins 12 from each opponent at 0 points, 6 at 35
            // points and 3 at 40 or more, as long as the points stay below the bid.
            won = g == 0 ? u : g < kFirstPointStep ? t : o;
            // In rule-digit mode the outcome is kMadeOver40 whatever the points, though the amount
            // above still follows the tiers.
            outcome = ruleMode || g >= kFirstPointStep ? kMadeOver40 : g == 0 ? kMadeClean : kMadeUnder40;
        }
        else if (ruleMode)
        {
            // Here the loss grows by one multiplier per step: with a multiplier of 3 and two steps
            // the declarer loses 9 to each opponent.
            won = -o * (1 + ScoreSteps(g, h));
            outcome = kBrokenByLittle;
        }
        else
        {
            // Reaching the bid exactly already breaks it. For a bid of 60 and a multiplier of 3,
            // 60 to 99 points cost 3 per opponent, 100 to 139 cost 6, and 140 or more cost 12. The
            // wider margin is tested first because it also satisfies the narrower one.
            won = g >= h + kSecondPointStep ? -u : g >= h + kFirstPointStep ? -t : -o;
            outcome = g >= h + kSecondPointStep ? kBrokenBy80 : g >= h + kFirstPointStep ? kBrokenBy40 : kBrokenByLittle;
        }
        SettleContract(totals, n, declarer, won);
        if (outcome == kFixedResult)
            for (int32_t i = 0; i < n; ++i)
                LevelLog::Info(System::String::Concat(ResultText(texts::kSeatTotalInfo), System::ToString(i), ResultText(" "), System::ToString(totals[i])));
        if (!seated)
            view->ShowOutcome(outcome);

        for (int32_t i = 1; i <= n; ++i)
        {
            const int32_t k = SeatToView(i) - 1;
            dealTotals->at(k) = totals[i - 1];
            dealPartB->at(k) = partB[i - 1];
            dealPartC->at(k) = partC[i - 1];
        }
        for (int32_t j = 0; j < n; ++j)
        {
            // A place with a negative player id gets neither a score nor a SeatResult.
            if (GameBase::GetPlayerIdAt(j) < 0)
                continue;
            const int32_t k = SeatToView(j + 1) - 1;
            if (!seated)
            {
                GameBase::ApplyScore(j, kScoreKind, totals[j]);
                continue;
            }
            const Ref<SeatResult> result = New<SeatResult>();
            seatResults->at(k) = result;
            const int32_t r = RoomHistorySum(k);
            // If the stored total equals the history sum, this hand is taken as not yet in the
            // history and is added; otherwise the history sum is used as it is. Stored 10, history
            // 10 and a deal of +6 give 16; stored 10 and history 16 also give 16.
            roomTotals->at(k) = roomTotals->at(k) == r ? r + dealTotals->at(k) : r;
            // bonusTotals covers the A, B and C shares together, so taking off B and C leaves A: a
            // total of 9 with B at 3 and C at 3 leaves 3.
            result->bonusA = bonusTotals->at(k) - dealPartB->at(k) - dealPartC->at(k);
            result->bonusB = dealPartB->at(k);
            result->bonusC = dealPartC->at(k);
            result->contractScore = dealTotals->at(k) - bonusTotals->at(k);
            result->total = dealTotals->at(k);
            view->seatResultObjects->at(k)->SetActive(true);
        }
        for (int32_t j = 0; j < n; ++j)
        {
            const int32_t m = SeatToView(j + 1);
            const Ref<PlayerInfo> player = PlayerAtView(m);
            // Without a player the result arrays keep what they held for this position, and the
            // loop goes on with the next seat.
            if (player.Get() == nullptr)
            {
                LevelLog::Error(System::String::Concat(ResultText(texts::kNoResultPlayerError), System::ToString(m)));
                continue;
            }
            resultCoins->at(m - 1) = player->Coins;
            resultNames->at(m - 1) = player->Nickname;
            // Place counts from 0 and the declarer's seat from 1, hence the added one.
            resultIsDeclarer->at(m - 1) = player->Place + 1 == declarer;
            const Ref<System::String> seatsText = System::String::Concat(System::ToString(declarer), ResultText(" "), System::ToString(player->Place));
            LevelLog::Info(System::String::Concat(ResultText(texts::kResultSeatInfo), seatsText, ResultText(" "), System::ToString(m - 1)));
        }
        GameBase::HideAllPanels();
        if (seated)
            view->EndHandState();
        else
            view->ShowHandResult();
    }

    // Adds up one member's scores over the room's rounds. The seat value at viewIndex, which
    // counts from 0, is matched against UserId, and the index found in Members is the column read
    // from the Scores of each round. Without a current room the sum is 0.
    int32_t TwoDeckRules::RoomHistorySum(int32_t viewIndex)
    {
        const Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (room.Get() == nullptr)
            return 0;
        const int32_t member = get_SeatValues()->at(viewIndex);
        int32_t column = 0;
        for (int32_t i = 0; room->Members.Get() != nullptr && i < room->Members->get_Length(); ++i)
            if (room->Members->at(i).Get() != nullptr && room->Members->at(i)->UserId == member)
            {
                column = i;
                break;
            }
        int32_t sum = 0;
        // A missing Rounds list gives 0, and a round that is null, has no scores or is too short
        // for the column adds nothing.
        for (int32_t r = 0; room->Rounds.Get() != nullptr && r < room->Rounds->get_Count(); ++r)
        {
            const Ref<RoundRecord> round = room->Rounds->get_Item(r);
            if (round.Get() != nullptr && round->Scores.Get() != nullptr && column < round->Scores->get_Length())
                sum += round->Scores->at(column);
        }
        return sum;
    }
}
