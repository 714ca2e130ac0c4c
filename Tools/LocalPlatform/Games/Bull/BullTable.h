#pragma once
// [SECTION] The bull table on the host: the house banks against every bettor, the rules the
// table host plugs in (TableRules.h). Records: BullRecords.h, hands: BullHands.h.
//   - Bettors: the host's seats (1..seats, the players') and 20 house bettors after them on
//     the table's wire seats; the host's own bot seats sit out. Every seat's name and bets
//     reach every player.
//   - A round: phase 2 betting for 15 s in three steps of the table's own clock (the house
//     bettors bet at a step drawn from the seed), 3 betting closed, 4 the dice and the deal
//     (the clients deal for 9 s), then the hands are valued and paid: 6 the settlement (the
//     host's round end), 8 the round's end (back to waiting), 0 between rounds.
//   - The deal: two dice; their sum picks the hand dealt first (2-5 that hand, else the sum
//     mod 5, 0 meaning 5), then the five hands take a card each in turn. Each hand is sent
//     with its ten-sum triple first (BullHands.h).
//   - A bet: an area 1-4 and a whole number of the smallest chip (100), while betting, no more
//     than the room (betRoom: the house's cover over five times the four areas, less the
//     fullest area), and a seat's bets of the round no more than a fifth of its coins, so
//     no loss can pass what it holds. A multi-bet is several areas' at once, all or nothing.
//   - Payout: per area against the banker's hand at the winning hand's multiple; the house
//     takes what the bettors lose and pays what they win. The level's stake must be 1: the
//     score is in coins.
//   - A player who leaves mid-round keeps its bets; the round is settled with them.
//   - The automatic-bet switch (5031) flips the seat's flag, told to every seat in a snapshot;
//     the client's automatic bets are its own multi-bets.
//   - A refused record changes nothing; its sender is answered with the totals as they stand
//     and a server notice.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Bull/BullHands.h"
#include "Tools/LocalPlatform/Games/Bull/BullRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace bullhost
{
    inline constexpr int32_t kTableMessageCode = 5004;
    inline constexpr int32_t kAutoBetCode = 5031;  // the client's automatic-bet switch, no body
    inline constexpr uint8_t kAutoBetFlag = 2;     // a seat's flag while it bets automatically
    inline constexpr int kHouseBettors = 20;
    inline constexpr int kBetSteps = 3;
    inline constexpr double kBetStepSeconds = 5.0;
    inline constexpr double kDealSeconds = 9.0;
    inline constexpr int32_t kHouseCover = 200000000;
    inline constexpr int32_t kSmallestChip = 100;
    inline constexpr int32_t kMostMultiple = 5;
    inline constexpr int32_t kHouseId = -2;  // the banker's id: no player's

    enum BullPhase : uint8_t
    {
        kBetweenRounds = 0,
        kBetting = 2,
        kBettingClosed = 3,
        kDealing = 4,
        kSettlement = 6,
        kRoundEnd = 8,
    };

    enum BullMoveKind : int32_t
    {
        kBetMove = 21,       // values: area, amount
        kMultiBetMove = 22,  // values: the four areas' amounts
        kSeatNoticeMove = 23,
        kSeatPairMove = 24,
        kReviewMove = 25,
        kClockMove = 26,     // the table's clock: a betting step, or the deal's end
    };

    // The hand a dice sum has dealt first.
    int FirstHandOfDice(int sum);

    class BullTable final : public tablehost::TableRules
    {
    public:
        BullTable(int seats, std::vector<std::string> names);

        int SeatCount() const override { return m_Seats; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode, kAutoBetCode}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override { return TableClock() ? 1 : 0; }
        bool TableClock() const override { return !m_Over && (m_Phase == kBetting || m_Phase == kDealing); }
        double TurnSeconds(double) const override { return m_Phase == kBetting ? kBetStepSeconds : kDealSeconds; }
        void SeatCoins(int seat, int64_t coins) override;
        bool HandOver() const override { return m_Over; }
        tablehost::Judgement Judge(int seat, int32_t code, const std::string& body) const override;
        bool Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out) override;
        tablehost::TableMove BotMove(int) const override { return {kClockMove, {}}; }
        std::vector<int64_t> Settle() const override;
        void EndHand(const std::vector<int64_t>& coinDeltas, int64_t stake, tablehost::Outbox& out) override;
        void ToWaiting(tablehost::Outbox& out) override;
        void SetAutoPlay(int seat, bool on, tablehost::Outbox& out) override;
        void Snapshot(int seat, tablehost::Outbox& out) const override;
        void Refuse(int seat, const tablehost::Judgement& judgement, tablehost::Outbox& out) const override;
        std::string DealSummary() const override;

        // A deal of the given hands (1-5, in dealt order) and dice, the house bettors drawn
        // from `seed`: tests.
        void DealHands(const std::array<BullHand, kHands>& hands, uint8_t die1, uint8_t die2, uint64_t seed, tablehost::Outbox& out);

        int WireSeats() const { return m_Seats + kHouseBettors; }
        uint8_t Phase() const { return m_Phase; }
        int32_t BetRoom() const;
        const BullHand& HandOf(int hand) const { return m_Hands[(size_t)hand - 1]; }
        int32_t BetOf(int wireSeat, int area) const { return m_Bets[(size_t)wireSeat - 1][(size_t)area - 1]; }
        int32_t AreaTotal(int area) const { return m_Totals[(size_t)area - 1]; }
        // After the hands are valued: each wire seat's result, and the house's.
        int64_t NetOf(int wireSeat) const { return m_Net[(size_t)wireSeat - 1]; }
        int64_t HouseTake() const;
        bool AreaWins(int area) const { return m_AreaWin[(size_t)area - 1] != 0; }
        bullhost::Snapshot SnapshotFor(int addressee) const;

    private:
        struct Plan
        {
            int step = 0;
            int32_t amounts[kAreas] = {};
        };
        int Refusal(int seat, const tablehost::TableMove& move) const;
        int32_t SeatTotal(int wireSeat) const;
        void AddBets(int wireSeat, const int32_t* amounts);
        void ClockStep(tablehost::Outbox& out);
        void BettorsBet(int step, tablehost::Outbox& out);
        void ValueHands();
        void ToAll(const std::string& bytes, tablehost::Outbox& out) const;
        void PlanBettors(tablehost::DealRandom& random);
        void StartRound(tablehost::Outbox& out);

        int m_Seats;
        std::vector<std::string> m_Names;  // a name per wire seat (the players' empty)
        std::array<BullHand, kHands> m_Hands{};
        std::array<BullCode, kHands> m_Codes{};
        uint8_t m_Dice[2] = {};
        uint8_t m_Phase = kBetweenRounds;
        int m_Step = 0;
        bool m_Over = false;
        bool m_Valued = false;
        uint8_t m_AreaWin[kAreas] = {};
        std::vector<std::array<int32_t, kAreas>> m_Bets;
        std::vector<std::array<int64_t, kAreas>> m_AreaNet;
        std::vector<int64_t> m_Net, m_Coins;
        std::vector<int32_t> m_Score;
        std::vector<bool> m_AutoBet;
        std::vector<Plan> m_Plans;
        int32_t m_Totals[kAreas] = {}, m_PlayerTotals[kAreas] = {};
        uint8_t m_RoundCount = 0;
        uint8_t m_TrendA[kTrendCells] = {}, m_TrendB[kTrendCells] = {};
        int32_t m_Rounds = 0;
        // The last round, for the review a client asks for.
        ReviewRecord m_LastRound;
        std::vector<std::array<int64_t, kAreas>> m_LastAreaNet;
    };

    std::unique_ptr<tablehost::TableRules> MakeBullTable(const tablehost::TableGame& game);
    bool BullSuits(const tablehost::TableGame& game, std::string* why);
}
