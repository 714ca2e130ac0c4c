#pragma once
// [SECTION] The banker game on the host (the chip table's variant B): the rules the table host
// plugs in (TableRules.h) for three to five seats. Records: ChipRecords.h (variant B), hands:
// ChipHands.h (the banker game's).
//   - Two orders. The five-card order (coin tables, a room's option digit other than 3):
//     phases 1 bidding, 2 banker chosen, 3 staking, 4 staking over, 5 five cards, 6 opening,
//     7 all shown, 8 settlement. The four-card order (a room's third option digit 3): 1 four
//     cards, 2 bidding, 3 banker chosen, 4 staking, 5 staking over, 6 the fifth card, 7 opening,
//     8 all shown, 9 settlement. 0 is waiting in both.
//   - Bidding: each seat bids 0 (none) to 4 for the bank, once. The highest bid banks at its
//     multiple, ties drawn from the seed; nobody bidding: a seat drawn from the seed banks at 1
//     (its bid told as 255, the no-bid mark).
//   - Staking: each seat but the banker stakes one of the five stake amounts, once.
//   - Opening: each seat opens its hand, once; when all have, every hand is shown and the hand
//     is over. Each player against the banker: stake x the banker's multiple x the winning
//     hand's multiple (BullMultiple), paid to the better hand.
//   - The seats act in any order within a phase; the seat to act (TurnSeat) is the first that
//     has not, so the host's clock and bots go round the table.
//   - Each seat sees its own cards (ownCards) as dealt, others' and its own opened hand in
//     cards once opened, and every hand at the end; unseen cards are 0.
//   - A refused record is answered to its sender only: the table as it stands and the reason.

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Chip/ChipHands.h"
#include "Tools/LocalPlatform/Games/Chip/ChipRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace chiphost
{
    inline constexpr int32_t kMostBid = 4;
    inline constexpr uint8_t kNoBidBanker = 255;  // the banker nobody bid for
    inline constexpr int kStakeAmounts = 5;
    inline constexpr int32_t kStakeAmountsPlain[kStakeAmounts] = {1, 2, 5, 10, 20};
    inline constexpr int32_t kStakeAmountsSmall[kStakeAmounts] = {1, 2, 3, 4, 5};
    // The room option digits read from the option text (as the client reads them).
    inline constexpr size_t kOptionSmallStakes = 52;
    inline constexpr size_t kOptionOrder = 53;
    inline constexpr char kFourCardOrder = '3';

    enum BMoveKind : int32_t
    {
        kBidMove = 11,    // values: the bid
        kBStakeMove = 12, // values: the amount
        kOpenMove = 13,
    };

    struct BankerVariant
    {
        bool fourCardOrder = false;
        bool smallStakes = false;
    };
    BankerVariant BankerVariantOfOptions(const std::string& options);

    class ChipBTable final : public tablehost::TableRules
    {
    public:
        ChipBTable(int seats, const BankerVariant& variant);

        int SeatCount() const override { return m_Seats; }
        std::vector<int32_t> Codes() const override { return {5004}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override;
        bool HandOver() const override { return m_Over; }
        tablehost::Judgement Judge(int seat, int32_t code, const std::string& body) const override;
        bool Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out) override;
        tablehost::TableMove BotMove(int seat) const override;
        std::vector<int64_t> Settle() const override;
        void EndHand(const std::vector<int64_t>& coinDeltas, int64_t stake, tablehost::Outbox& out) override;
        void ToWaiting(tablehost::Outbox& out) override;
        void SetAutoPlay(int seat, bool on, tablehost::Outbox& out) override;
        void Snapshot(int seat, tablehost::Outbox& out) const override;
        void Refuse(int seat, const tablehost::Judgement& judgement, tablehost::Outbox& out) const override;
        std::string DealSummary() const override;

        // A deal of the given cards (seat blocks of five), the draws after it from `seed`: tests.
        void DealCards(const std::vector<int>& pack, uint64_t seed, tablehost::Outbox& out);

        BTableRecord TableFor(int viewer) const;
        const Hand& HandOf(int seat) const { return m_Hands[(size_t)seat - 1]; }
        const BSeatEntry& EntryOf(int seat) const { return m_Entries[(size_t)seat - 1]; }
        int Banker() const { return m_Banker; }
        int32_t BankerMultiple() const;
        uint8_t Phase() const { return m_Phase; }
        // The phase numbers of the variant's order.
        uint8_t BiddingPhase() const { return m_Variant.fourCardOrder ? 2 : 1; }
        uint8_t StakingPhase() const { return m_Variant.fourCardOrder ? 4 : 3; }
        uint8_t OpeningPhase() const { return m_Variant.fourCardOrder ? 7 : 6; }
        uint8_t SettlementPhase() const { return m_Variant.fourCardOrder ? 9 : 8; }
        const int32_t* StakeAmounts() const { return m_Variant.smallStakes ? kStakeAmountsSmall : kStakeAmountsPlain; }

    private:
        int Refusal(int seat, const tablehost::TableMove& move) const;
        bool Acted(int seat) const;
        bool AllActed() const;
        void EnterPhase(uint8_t phase, tablehost::Outbox& out);
        void ChooseBanker();
        void TablesToAll(tablehost::Outbox& out) const;

        int m_Seats;
        BankerVariant m_Variant;
        tablehost::DealRandom m_Random;
        std::vector<Hand> m_Hands;
        std::vector<BSeatEntry> m_Entries;
        std::vector<bool> m_AutoPlay;
        uint8_t m_Phase = 0;
        int m_Banker = 0;
        bool m_Over = false;
        bool m_AllShown = false;
        int m_Deals = 0;
    };

    std::unique_ptr<tablehost::TableRules> MakeChipBTable(const tablehost::TableGame& game);
}
