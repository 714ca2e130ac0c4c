#pragma once
// [SECTION] The chip table on the host (variant A): the rules the table host plugs in
// (TableRules.h) for three to five seats. Records: ChipRecords.h, hands: ChipHands.h.
//   - A hand: every seat puts in the ante (one unit) and gets five cards of one pack; the
//     tables of phases 1 (ante), 2 (dealing) and 3 (staking) go out together. The first turn
//     goes round from seat 1 by the hand's number.
//   - On a turn a seat stakes at the level that stands or one above (kMostLevel at most; a
//     seat that has looked stakes twice the level), folds, or, once it has staked, challenges
//     one other seat still in to compare hands for the stake of the level (the lower hand is
//     out). Any seat still in may look at its cards at any time. Stakes, folds and comparisons
//     carry the table's step; a record of another step is refused.
//   - A comparison starts with the challenger's choosing record (mode 1), answered to it alone,
//     then its challenge (mode 2) with the target, told to all with the winner; the table then
//     stands still for kCompareSceneSeconds, the clients' comparison scene and its banner.
//   - The hand ends when one seat is still in, or after kMostRounds rounds, when every seat
//     still in is compared and the best hand wins. The winner takes every total; the phase-4
//     table tells each seat's change in coins, all hands and their types. The winner may then
//     show the hand to the table (a show record, told once).
//   - Each seat sees its own cards and hand type once it has looked, the others' only at the
//     end; unseen cards are 0.
//   - A refused record is answered to its sender only: the table as it stands and the reason.
//   - A seat whose player went or lets the table play folds at its turn.

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Chip/ChipHands.h"
#include "Tools/LocalPlatform/Games/Chip/ChipRecords.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace chiphost
{
    inline constexpr int32_t kTableMessageCode = 5004;
    inline constexpr int kFewestSeats = 3;
    inline constexpr int32_t kAnte = 1;
    inline constexpr int32_t kMostLevel = 5;
    inline constexpr int kMostRounds = 10;
    inline constexpr double kCompareSceneSeconds = 5.0;

    enum Phase : uint8_t
    {
        kWaitingPhase = 0,
        kAntePhase = 1,
        kDealingPhase = 2,
        kStakingPhase = 3,
        kSettlementPhase = 4,
    };

    // The moves Judge makes of a seat's records.
    enum MoveKind : int32_t
    {
        kLookMove = 1,
        kFoldMove = 2,
        kStakeMove = 3,    // values: the level
        kChooseMove = 4,   // the challenger opens its choice
        kCompareMove = 5,  // values: the target seat
        kShowMove = 6,
    };

    class ChipTable final : public tablehost::TableRules
    {
    public:
        explicit ChipTable(int seats);

        int SeatCount() const override { return m_Seats; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override { return m_Phase == kStakingPhase && !m_Over ? m_Turn : 0; }
        bool HandOver() const override { return m_Over; }
        tablehost::Judgement Judge(int seat, int32_t code, const std::string& body) const override;
        bool Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out) override;
        tablehost::TableMove BotMove(int seat) const override;
        double SceneSecondsAfterMove() const override { return m_Compared ? kCompareSceneSeconds : 0.0; }
        std::vector<int64_t> Settle() const override;
        void EndHand(const std::vector<int64_t>& coinDeltas, int64_t stake, tablehost::Outbox& out) override;
        void ToWaiting(tablehost::Outbox& out) override;
        void SetAutoPlay(int seat, bool on, tablehost::Outbox& out) override;
        void Snapshot(int seat, tablehost::Outbox& out) const override;
        void Refuse(int seat, const tablehost::Judgement& judgement, tablehost::Outbox& out) const override;
        std::string DealSummary() const override;

        // A deal of the given cards (seat blocks of five), the first turn to `first`: tests.
        void DealCards(const std::vector<int>& pack, int first, tablehost::Outbox& out);

        // The table as the seat sees it.
        TableRecord TableFor(int viewer) const;
        const Hand& HandOf(int seat) const { return m_Hands[(size_t)seat - 1]; }
        const SeatEntry& EntryOf(int seat) const { return m_Entries[(size_t)seat - 1]; }
        bool StillIn(int seat) const;
        int Winner() const { return m_Winner; }
        int Round() const { return m_Round; }
        int32_t Step() const { return m_Step; }
        int32_t Level() const { return m_Level; }
        // The stake of the level in the seat's units (twice after looking).
        int32_t StakeOf(int seat, int32_t level) const;

    private:
        // The move's refusal index, or -1 when the seat may make it.
        int Refusal(int seat, const tablehost::TableMove& move) const;
        int NextIn(int seat) const;
        int SeatsIn() const;
        void PassTurn(int from);
        void EndWith(int winner);
        void FinishByComparing();
        void ToAll(const std::string& bytes, tablehost::Outbox& out) const;
        void TablesToAll(tablehost::Outbox& out) const;

        int m_Seats;
        std::vector<Hand> m_Hands;
        std::vector<SeatEntry> m_Entries;
        std::vector<bool> m_AutoPlay;
        uint8_t m_Phase = kWaitingPhase;
        bool m_Over = false;
        bool m_Shown = false;
        bool m_Compared = false;  // the move applied last was a comparison's result
        int m_Turn = 0;
        int m_RoundStart = 0;
        int m_Round = 0;
        int32_t m_Level = 1;
        int32_t m_Step = 0;
        int m_Winner = 0;
        int m_Deals = 0;
        std::vector<int64_t> m_CoinDeltas;
    };

    std::unique_ptr<tablehost::TableRules> MakeChipTable(const tablehost::TableGame& game);
    bool ChipSuits(const tablehost::TableGame& game, std::string* why);
}
