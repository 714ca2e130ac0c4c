#pragma once
// [SECTION] The JSON card table on the host: the rules the table host plugs in (TableRules.h)
// for the four-seat game whose table messages are JSON texts (game code 5004 both ways).
//   - One 52-card pack, 13 cards a seat. A card's index 1..52 is its place in a pack ordered by
//     suit (diamonds, clubs, hearts, spades), then rank from the ace; 0 is never a card. The
//     holder of the three of diamonds (index 3) leads.
//   - Commands: [1,c] plays card c, which must be held and rank above the card that stands (the
//     three lowest, the two highest; any card on the lead); [1,0] passes, refused on the lead;
//     [2] switches the seat's automatic play. When the turn comes back to the seat whose card
//     stands, it leads again. The first seat out of cards wins and the game is over.
//   - Each seat is sent the state object {stateKind, phase, turnSeat, seats, lastSeat} with a
//     seat record {seatValue, hand, done, shownCard} per seat; another seat's hand is sent as
//     zeros, so its count shows and its faces do not. Seats on the wire count from 0.
//     seatValue is the cards left while playing; at the end 0 for the winner and -(cards
//     left) for the others. shownCard is the seat's card in the current trick (0 for none).
//   - A refused command is answered to its sender only: the state as it stands (stateKind
//     kRefusedState), then the server's notice of the reason.
//   - Settlement in units of the stake: each loser -1, the winner +1 per loser.

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace jsoncardhost
{
    inline constexpr int32_t kTableMessageCode = 5004;
    inline constexpr int kSeats = 4;
    inline constexpr int kCardsPerSeat = 13;
    inline constexpr int kPackSize = kSeats * kCardsPerSeat;
    inline constexpr int kRanksPerSuit = 13;
    inline constexpr int kLeadCard = 3;  // the three of diamonds

    // The phases the client reads: 3 a game running, 4 a game over; waiting is neither.
    inline constexpr int32_t kWaitingPhase = 0;
    inline constexpr int32_t kPlayPhase = 3;
    inline constexpr int32_t kFinishedPhase = 4;

    // What made each state (the client only logs it).
    enum StateKind : int32_t
    {
        kDealState = 1,
        kPlayState = 2,
        kPassState = 3,
        kResultState = 4,
        kAutoPlayState = 5,
        kSnapshotState = 6,
        kRefusedState = 7,
        kWaitingState = 8,
    };

    // The commands' first elements and the moves they judge to.
    inline constexpr int32_t kPlayCommand = 1;
    inline constexpr int32_t kAutoPlayCommand = 2;
    inline constexpr int32_t kPassValue = 0;

    // The order cards beat in: the three lowest (0), then up to the king, ace and two (12).
    int Strength(int card);
    // The seeded deal's cards in seat blocks: seat 1's 13, then seat 2's, ...
    std::vector<int> ShuffledPack(tablehost::DealRandom& random);

    class JsonCardTable final : public tablehost::TableRules
    {
    public:
        JsonCardTable();

        int SeatCount() const override { return kSeats; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override { return m_Turn; }
        bool HandOver() const override { return m_Phase == kFinishedPhase; }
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

        // A deal of the given cards (seat blocks of 13): replays and tests.
        void DealCards(const std::vector<int>& pack, tablehost::Outbox& out);

        int32_t Phase() const { return m_Phase; }
        const std::vector<int>& Held(int seat) const { return m_Hands[(size_t)seat - 1]; }
        int Standing() const { return m_Standing; }  // the seat whose card stands, 0 for none
        int StandingCard() const { return m_StandingCard; }
        int Winner() const { return m_Winner; }
        bool AutoPlay(int seat) const { return m_AutoPlay[(size_t)seat - 1]; }
        // The state object as the seat is sent it.
        std::string StateFor(int viewer, int32_t kind) const;

    private:
        int NextSeat(int seat) const { return seat % kSeats + 1; }
        void ToAll(int32_t kind, tablehost::Outbox& out) const;

        int32_t m_Phase = kWaitingPhase;
        std::vector<std::vector<int>> m_Hands;
        std::vector<int> m_Shown;  // per seat, its card in the current trick
        std::vector<bool> m_AutoPlay;
        int m_Turn = 0;
        int m_Standing = 0;
        int m_StandingCard = 0;
        int m_LastSeat = 0;  // the seat that acted last, 0 for none
        int m_Winner = 0;
        int m_Leader = 0;    // who held the lead card
    };

    std::unique_ptr<tablehost::TableRules> MakeJsonCardTable(const tablehost::TableGame& game);
    bool JsonCardSuits(const tablehost::TableGame& game, std::string* why);
}
