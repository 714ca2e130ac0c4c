#pragma once
// [SECTION] The climbing table on the host (card game 4): the rules the table host plugs in
// (TableRules.h) for three to five players, one pack each (ClimbingCards.h), every message
// both ways one record of ClimbingRecords.h as Base64 text in a table message (code 5004).
//   - The deal: 54 cards to each seat from the shuffle, then a card drawn from the hand's
//     stream names the leader (its rank mod the player count, counted from seat 1): each seat
//     gets the 4-byte dealer seat, then its snapshot in phase 1 with turn mode 1.
//   - Each play or pass: every seat's snapshot in phase 2. A seat sees its own cards in hand;
//     the others' are blank entries until they are played (the settlement shows every card).
//   - A trick ends when every other seat still playing passed after its lead: its winner takes
//     the trick's card points and leads (the next seat still playing when it went out). A seat
//     whose hand empties finishes (finish code 15 - its place); the round ends when one seat
//     is left, the standing trick's points going to its lead and the points left in the last
//     hand to the first seat out, so the table's points are always 100 per pack.
//   - The end (coin table): each seat its own 16-byte settlement (its result line), then the
//     phase-3 snapshot with the place values and tallies, its own seat marked scored. A room
//     sends the phase-3 snapshot alone (its lines change no coins).
//   - A room's table has the seats its option text's character 0 chose ('0' to '2': three to
//     five), the room window's player choice.
//   - From a returned state (808 bytes) only the sender's play is read and judged against the
//     host's own hand of it. A refused message (one that does not decode, of a wrong length,
//     out of turn, a play for another seat, ids not held, two ranks, one that does not beat
//     the lead, a pass on a free lead) is answered to its sender only with its snapshot (the
//     turn still its own) and a server notice. A client's own settlement (16 bytes) is logged
//     and changes nothing.

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Climbing/ClimbingCards.h"
#include "Tools/LocalPlatform/Games/Climbing/ClimbingRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace climbinghost
{
    inline constexpr int32_t kTableMessageCode = 5004;
    inline constexpr int32_t kServerNoticeId = 1;
    inline constexpr double kTurnSeconds = 15.0;
    inline constexpr int kFirstFinishCode = 14;  // the k-th seat out gets 15 - k

    enum MoveKind : int32_t
    {
        kPlayMove = 1,      // values: the ids; none a pass
        kSettleLogged = 2,  // a refusal that is answered with nothing (a client's own settlement)
    };

    class ClimbingTable final : public tablehost::TableRules
    {
    public:
        ClimbingTable(int players, const Options& options);

        int SeatCount() const override { return m_Players; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override { return m_Turn; }
        double TurnSeconds(double) const override { return kTurnSeconds; }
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

        // A deal of these ids in deal order (54 a seat) led by the drawn card's seat.
        void DealIds(const std::vector<int32_t>& ids, int32_t drawnCard, tablehost::Outbox& out);

        // The records as the seat sees them (0: every card shown).
        State StateFor(int viewer) const;
        Deck DeckFor(int viewer) const;
        std::vector<int32_t> Hand(int seat) const { return m_Hands[(size_t)seat - 1]; }
        int Dealer() const { return m_Dealer; }
        int32_t DrawnCard() const { return m_Drawn; }
        const Options& RoomRules() const { return m_Options; }
        std::vector<int> Points() const { return m_Points; }
        std::vector<int> Places() const;
        std::vector<int> Tallies() const { return m_Tallies; }
        std::vector<int> FinishOrder() const { return m_FinishOrder; }
        SettleParts SeatSettlement(int seat) const;

    private:
        bool Playing(int seat) const;
        int NextPlaying(int seat) const;
        int PlayingSeats() const;
        void EndTrick();
        void EndRound();
        void ToAll(tablehost::Outbox& out) const;
        void SnapshotTo(int seat, tablehost::Outbox& out) const;

        int m_Players;
        Options m_Options;
        std::vector<std::vector<int32_t>> m_Hands;
        Deck m_Deck{};
        uint8_t m_Phase = kPhaseWaiting;
        uint8_t m_TurnMode = 0;
        bool m_Over = false;
        bool m_Ended = false;  // the settlement was sent
        int m_Turn = 0;
        int m_Dealer = 0;
        int32_t m_Drawn = 0;
        Play m_Play;      // the latest play or pass
        Play m_Lead;      // the play to beat (count 0: a free lead)
        int m_PassesInRow = 0;
        std::vector<int32_t> m_Trick;  // every card played in the standing trick
        std::vector<std::vector<int32_t>> m_SeatTexts;
        std::vector<int> m_Points, m_Tallies, m_Finished;
        std::vector<int> m_FinishOrder;
    };

    std::unique_ptr<tablehost::TableRules> MakeClimbingTable(const tablehost::TableGame& game);
    // Three to five seats.
    bool ClimbingSuits(const tablehost::TableGame& game, std::string* why);
    // A room's seats: its option text's seat choice (RoomSeatChoice), else the row's.
    int ClimbingRoomSeats(const tablehost::TableGame& game);
}
