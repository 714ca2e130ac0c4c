#pragma once
// [SECTION] Card game 2 on the host: the rules the table host plugs in (TableRules.h) for the
// four-seat partnership game (seats 1 and 3 against 2 and 4) played with three packs.
//   - The deal: 160 cards (one joker of each kind left out), 39 a seat and 4 bottom cards; with
//     the room's first option digit non-zero all 162, 40 a seat and 2 bottom. The leader is
//     drawn from the hand's seed. The deal's state (phase 1) carries the bonus groups and the
//     score rows they pay: row k pays seat k 9 per group and takes 3 per group from each other
//     seat, so a seat's net is 3 x (3 x its groups - the others' groups).
//   - Turns go round the hands that hold cards; a play must beat the play to beat (Cards.h);
//     a pass is refused on the lead. When every other hand has passed, the trick's winner takes
//     its points and leads; a winner whose hand is empty hands the lead to its partner's hand.
//   - A seat whose hand empties lays its partner's hand open and plays it from then on
//     (handShown, handControl). The round ends when both hands of a side are empty; the last
//     trick's winner takes the bottom cards' points and those still in hands.
//   - Round score: the side with more points wins a unit per 10 points over 150 from each
//     opposing seat, doubled when its two seats went out first and second (seatResult). The
//     settlement adds the bonus net.
//   - From a client's full state only the current play (seat, cards) is read, checked against
//     the host's own card table. Seat actions and calls are relayed as their records and set
//     the marks the clients read; they change no cards. Auto-play switches travel as theirs.
//   - Every seat is sent the state with its own card table: its hand, the open hands, every
//     played card; other hands and the bottom cards are zero entries until the round ends.
//   - A refused message is answered to its sender only: its full state, then the server's
//     notice of the reason.

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Cards.h"
#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Records.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace cardgame2host
{
    inline constexpr int32_t kTableMessageCode = 5004;

    // The phases the client reads.
    inline constexpr uint8_t kWaitingPhase = 0;
    inline constexpr uint8_t kBonusPhase = 1;
    inline constexpr uint8_t kPlayPhase = 2;
    inline constexpr uint8_t kResultPhase = 3;

    // Card locations.
    inline constexpr uint8_t kInHand = 0;
    inline constexpr uint8_t kPlayedLast = 10;   // in the seat's latest play
    inline constexpr uint8_t kPlayedEarlier = 11;
    inline constexpr uint8_t kBottom = 20;

    inline constexpr int kHandCards = 39;
    inline constexpr int kHandCardsOptionA = 40;
    inline constexpr int kBottomCards = 4;
    inline constexpr int kBottomCardsOptionA = 2;

    // The hand control marks.
    inline constexpr uint8_t kControlsPartner = 1;
    inline constexpr uint8_t kControlledHand = 2;

    // Moves.
    inline constexpr int32_t kPlayMove = 1;     // values: the hand's seat, then its codes (none: a pass)
    inline constexpr int32_t kActionMove = 2;   // values: action, value
    inline constexpr int32_t kCallMove = 3;     // values: kind, value, tag, six, four, ten
    inline constexpr int32_t kRefreshMove = 4;  // the flag record: the sender's state again

    int PartnerOf(int seat);
    // The variant's pack: the codes in play.
    std::vector<int> PackCodes(bool optionA);

    // The round's units per seat from the points taken and the finishing order (seat 1 first).
    void RoundResults(const int32_t (&pointsTaken)[kSeats], const int32_t (&finishOrder)[kSeats], int32_t (&seatResult)[kSeats]);

    class CardGame2Table final : public tablehost::TableRules
    {
    public:
        explicit CardGame2Table(bool optionA);

        int SeatCount() const override { return kSeats; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode}; }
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

        // A deal of the given codes (each seat's block of the hand size in turn, then the
        // bottom) with the given leader: replays and tests.
        void DealCards(const std::vector<int>& codes, int leader, tablehost::Outbox& out);

        bool OptionA() const { return m_OptionA; }
        const StateRecord& State() const { return m_State; }
        const CardTable& Cards() const { return m_Cards; }
        // The seat whose hand is to play (the turn seat), which its acting seat plays.
        int TurnHand() const { return m_State.turnSeat; }
        std::vector<int> Held(int seat) const;
        int NetBonus(int seat) const;
        // The state and card table as the seat is sent them.
        std::string FullStateFor(int viewer) const;

    private:
        int ActingSeat(int hand) const;
        bool HasCards(int seat) const { return m_State.cardsLeft[seat - 1] > 0; }
        int NextHand(int seat) const;
        int Check(int seat, const tablehost::TableMove& move) const;
        int CheckAction(int seat, const ActionRecord& r) const;
        bool PlayCards(int hand, const std::vector<int>& codes, tablehost::Outbox& out);
        void Pass(int hand, tablehost::Outbox& out);
        void CloseTrick();
        void EndRound();
        void ApplyAction(int seat, int action, int value);
        void ToAll(tablehost::Outbox& out) const;

        bool m_OptionA = false;
        StateRecord m_State;
        CardTable m_Cards;
        bool m_Over = false;
        int m_Passes = 0;       // passes since the play that stands
        int m_TrickPoints = 0;  // points in the trick on the table
        int m_Leader = 0;
    };

    std::unique_ptr<tablehost::TableRules> MakeCardGame2Table(const tablehost::TableGame& game);
    bool CardGame2Suits(const tablehost::TableGame& game, std::string* why);
}
