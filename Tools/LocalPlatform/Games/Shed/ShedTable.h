#pragma once
// [SECTION] Card game 1's table on the host (both variants): the rules the table host plugs in
// (TableRules.h), as the game's Parts and the platform's decisions have them.
//   - The deal: the 48-card deck shuffled, 16 to each seat in seat order (with two seats 16
//     stay unseen). A table's first hand is led by the holder of the three of spades (two
//     seats: the holder of the lowest card, by rank, then suit); later hands by the last
//     hand's winner. No card has to be led.
//   - Turns go 1, 2, 3 (2: 1, 2) round. A seat that leads must play; a seat that follows may
//     pass. When the turn comes back to the seat whose play stands, it leads again.
//   - A client's play message is read for its myPlay text only (the sender is its seat): a
//     pass when empty, else cards it holds that make a play it may make now (ShedCards.h).
//     A 16-byte notice switches the sender's automatic play. Anything else is refused: the
//     sender gets its table unchanged and a server notice (message 1) with the reason.
//   - Every seat is sent its own view of the table: its cards face up, the others' face down
//     (value 10000) until they are played or the hand ends. The card set holds each seat's
//     16 dealt cards in seat order (seat 1 from index 0), then empty records. Each seat's
//     histogram window holds its own hand's rank digits only.
//   - The round's end: phase 3 with scoreDelta (the coins each seat's account changed by),
//     valuesD (the cards' part) and valuesF (the bombs' part) in coins (ShedScore.h).

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Shed/ShedCards.h"
#include "Tools/LocalPlatform/Games/Shed/ShedScore.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace shedhost
{
    inline constexpr int32_t kTableMessageCode = 5004;
    inline constexpr int32_t kServerNoticeId = 1;
    inline constexpr int32_t kMovePlay = 1;
    inline constexpr int32_t kMovePass = 2;

    class ShedTable final : public tablehost::TableRules
    {
    public:
        explicit ShedTable(int seats);

        int SeatCount() const override { return m_Seats; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override { return m_Turn; }
        bool HandOver() const override { return m_Winner != 0; }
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

        // A deal of the given hands (one per seat; with two seats the rest of the deck stays
        // unseen), led by firstSeat, or by the deal's rule when it is 0: replays and tests.
        void DealHands(const std::vector<std::vector<int>>& hands, int firstSeat, tablehost::Outbox& out);

        // The table as one seat sees it (what its play messages carry).
        TableState StateFor(int viewer) const;
        CardSet CardsFor(int viewer) const;
        const std::vector<int>& Held(int seat) const { return m_Hands[(size_t)seat - 1]; }
        const std::vector<int>& Dealt(int seat) const { return m_Dealt[(size_t)seat - 1]; }
        const std::vector<int>& Unseen() const { return m_Unseen; }
        int Winner() const { return m_Winner; }
        bool TwoSeats() const { return m_TwoSeats; }

    private:
        struct Play
        {
            int seat = 0;
            std::vector<int> cards;
            Hand hand;
        };

        int NextSeat(int seat) const { return seat % m_Seats + 1; }
        int FirstSeat() const;
        bool Running() const { return m_Phase == Phase::kDealt || m_Phase == Phase::kPlaying; }
        Hand PlayOf(int seat, const std::vector<int>& cards) const;  // kNone when it may not be made now
        void SendTables(tablehost::Outbox& out) const;

        int m_Seats;
        bool m_TwoSeats;
        std::vector<std::vector<int>> m_Dealt;  // per seat, as dealt (ascending)
        std::vector<std::vector<int>> m_Hands;  // per seat, still held
        std::vector<int> m_Unseen;
        std::vector<std::string> m_SeatTexts;   // per seat, its latest play on the table
        std::vector<int> m_Bombs;
        std::vector<bool> m_AutoPlay;
        Play m_Last;    // the play to beat; seat 0 while the seat to act leads
        Play m_Latest;  // the latest play made, a pass included
        int m_Turn = 0;
        Phase m_Phase = Phase::kWaiting;
        int m_Winner = 0;
        int m_PreviousWinner = 0;
        HandScore m_Score;
        std::vector<int64_t> m_CoinDeltas, m_CardCoins, m_BombCoins;
    };

    std::unique_ptr<tablehost::TableRules> MakeShedTable(const tablehost::TableGame& game);
    bool ShedSuits(const tablehost::TableGame& game, std::string* why);
}
