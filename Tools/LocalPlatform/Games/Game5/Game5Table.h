#pragma once
// [SECTION] Card game 5's table on the host: the rules the table host plugs in (TableRules.h)
// for three to five seats, every message both ways one record of Game5Records.h as Base64 in
// a table message (game code 5004).
//   - The deal: eight packs (ids 1..432) shuffled, 86 cards to each seat; with five seats the
//     two left over go to the first player (88). With fewer seats the rest stays unseen.
//   - The first player: one card drawn from the deal's stream (`DealCount`); its rank modulo
//     the seat count, counted from seat 1, names the seat that leads. The deal goes out as
//     the full state of phase 1, then the table state of phase 3 with the draw pending.
//   - A turn: a group of one rank (or of jokers, or merged singles under the joker rule) that
//     beats the last play (Game5Cards.h), or a pass; the leader may not pass. When every other
//     seat still playing has passed, the table clears and the last player leads (the next
//     seat still playing when it has gone out). A seat with no cards left goes out; the round
//     ends when all but one are out.
//   - The result: places 1..n take 2, 1, 0, -1, -2 units (the first and last two places
//     mirrored for fewer seats, the middle 0), plus each seat's bomb pair difference: with P
//     its bombs of level 8 or more, (n - 1) x P minus the others' P. Every seat's sum is the
//     round score; the scores sum to zero.
//   - The host reads from a returned table state only the sender's play (`MyPlay`: its seat
//     and ids) and checks it against its own deck. A seat record tells the seat's client is
//     ready for the deal (dealt once every player's is, 5 s at most): taken once between
//     waits, not while the round is settled, it changes no coins. The automatic-play record
//     switches the seat's automatic play. A refused record is answered to its sender with its full state (the turn still
//     its own) and a server notice naming the reason.
//   - Room options: the room's rule text, a digit per place (place 4 the joker rule).

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Game5/Game5Cards.h"
#include "Tools/LocalPlatform/Games/Game5/Game5Records.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace tablehost
{
    struct TableGame;
}

namespace game5host
{
    inline constexpr int32_t kTableMessageCode = 5004;
    inline constexpr int32_t kServerNoticeId = 1;
    inline constexpr double kTurnSeconds = 15.0;
    inline constexpr double kReadyWaitSeconds = 5.0;
    inline constexpr int kPacks = 8;
    inline constexpr int kDeckCards = kPacks * kFacesPerPack;
    inline constexpr int kHandCards = 86;
    inline constexpr int kFewestSeats = 3;
    inline constexpr int kMostSeats = kRecordSeats;
    inline constexpr int kPairBombLevel = 8;

    enum Phase : uint8_t
    {
        kPhaseWaiting = 0,
        kPhaseDealing = 1,
        kPhasePlaying = 3,
        kPhaseResult = 4,
    };

    enum Location : uint8_t
    {
        kInHand = 0,
        kOnTable = 11,
        kPlayedEarlier = 20,
    };

    enum MoveKind : int32_t
    {
        kPlayMove = 1,         // values: the ids (none: a pass)
        kSeatRecordMove = 2,   // an acknowledgement
    };

    struct RoomOptions
    {
        int optionA = 0, optionB = 0, jokerRule = 0, optionD = 0, optionE = 0, optionF = 0, optionG = 0, resultMode = 0;
    };
    // The digits of a room's rule text; a text shorter than 13 gives all zero.
    RoomOptions ReadRoomOptions(const std::string& text);

    // The finishing units of places 1..seats (symmetric, summing to zero).
    std::vector<int> PlaceUnits(int seats);

    class Game5Table final : public tablehost::TableRules
    {
    public:
        Game5Table(int seats, const RoomOptions& options);

        int SeatCount() const override { return m_Seats; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override { return m_Over ? 0 : m_State.turnSeat; }
        double TurnSeconds(double) const override { return kTurnSeconds; }
        bool HandOver() const override { return m_Over; }
        double ReadyWaitSeconds() const override { return kReadyWaitSeconds; }
        // The seat's seat record came since the table last waited.
        bool Ready(int seat) const override;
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

        // A deal of these ids in deal order (the first player named by `drawn`).
        void DealIds(const std::vector<int32_t>& deck, int32_t drawn, tablehost::Outbox& out);

        const TableState& State() const { return m_State; }
        // The card table as the seat sees it (0: every card).
        CardTable CardsFor(int viewer) const;
        std::vector<HandCard> Hand(int seat) const;
        const RoomOptions& Options() const { return m_Options; }
        int Bombs(int seat) const { return m_Bombs[(size_t)seat - 1]; }

    private:
        // The play as the rules take it: false with the reasons for a play they refuse.
        bool Check(int seat, const std::vector<int32_t>& ids, PlayChoice* play, std::string* reason, std::string* notice) const;
        int NextPlaying(int seat) const;
        int PlayingCount() const;
        void Finish();
        void ToAll(tablehost::Outbox& out) const;
        tablehost::Outgoing Message(int seat, const std::string& bytes) const;

        int m_Seats;
        RoomOptions m_Options;
        TableState m_State;
        CardTable m_Cards{};
        std::vector<int> m_Bombs;
        std::vector<int> m_BigBombs;
        std::vector<bool> m_SeatRecordSeen;
        int m_Passes = 0;
        int m_FirstPlayer = 0;
        bool m_Over = false;
    };

    std::unique_ptr<tablehost::TableRules> MakeGame5Table(const tablehost::TableGame& game);
    // Three to five seats.
    bool Game5Suits(const tablehost::TableGame& game, std::string* why);
}
