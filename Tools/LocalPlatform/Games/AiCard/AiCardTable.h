#pragma once
// [SECTION] The AI card table on the host: the rules the table host plugs in (TableRules.h) for
// the three-seat landlord game whose every message both ways is one 1608-byte record
// (AiCardRecord.h) as Base64 text in a table message (game code 5004).
//   - The deal: one shuffled deck, 17 cards to each seat in blocks, the last 3 the bottom
//     cards. Each seat's record shows its own cards; the others' unplayed cards and the bottom
//     cards are face down (10000) until they are played, the bottom cards are the landlord's
//     or the deal is scored (the result record shows every card).
//   - Phases as the records carry them: 1 a deal's bidding starts (turnSeat the first bidder,
//     who rotates from deal to deal), 2 each bid told (bidSeat, bidValue, highBid), 10 the
//     choice phase (each seat once from the landlord, 1 doubles), 3 each play told (play, the
//     next turnSeat and the lead it must beat, empty when it leads; turnSeat 0 once a hand is
//     empty), 4 all seats passed (a new deal follows), 5 the result (seatScores in units of the
//     stake, specialResult 1 for a spring), 0 the table waiting.
//   - Bids 1..3 above the highest (0 no bid): a 3 ends it, else the highest after one round.
//   - The host reads only the action fields of a record a client sends: bidSeat and bidValue
//     while bidding, choiceSeat and choice in the choice phase, play.seat and play.cards while
//     playing; every human play is judged by the card-AI library's isOK, every bot's move is
//     the library's getrecard (AiCardLibrary.h).
//   - A refused record (one that does not decode, of a wrong length, out of turn, a bid not
//     above the highest, a play the library refuses) is answered to its sender only with the
//     table's record again (the turn still its own) and a server notice.
//   - Score: 1 x bid x 2 per bomb or rocket x 2 for a spring x 2 per yes of the choice phase,
//     paid between the landlord and each farmer.

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/AiCard/AiCardRecord.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace aicardhost
{
    inline constexpr int32_t kTableMessageCode = 5004;
    inline constexpr int32_t kServerNoticeId = 1;
    inline constexpr double kTurnSeconds = 20.0;
    inline constexpr int kHandCards = 17;
    inline constexpr int kBottomCards = 3;

    enum MoveKind : int32_t
    {
        kBidMove = 1,
        kChoiceMove = 2,
        kPlayMove = 3,
    };

    class AiCardTable final : public tablehost::TableRules
    {
    public:
        AiCardTable();

        int SeatCount() const override { return kSeats; }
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

        // A deal of the given 54 values in deal order, the deals again after it from `seed`.
        void DealValues(const std::vector<int32_t>& deck, uint64_t seed, tablehost::Outbox& out);

        // The record as the seat sees it (0: every card shown).
        Record RecordFor(int viewer) const;
        uint8_t PhaseCode() const { return m_PhaseCode; }
        int Landlord() const { return m_Landlord; }
        int HighBid() const { return m_HighBid; }
        int Doubles() const { return m_Doubles; }
        int Bombs() const { return m_Bombs; }
        int Winner() const { return m_Winner; }
        int Deals() const { return m_Deals; }
        bool Spring() const;
        std::vector<int32_t> Held(int seat) const;

    private:
        int NextSeat(int seat) const { return seat % kSeats + 1; }
        void StartDeal(const std::vector<int32_t>& deck, tablehost::Outbox& out);
        void ToAll(tablehost::Outbox& out) const;
        tablehost::Outgoing MessageFor(int viewer) const;
        bool ApplyBid(int seat, int bid, tablehost::Outbox& out);
        bool ApplyChoice(int seat, int choice, tablehost::Outbox& out);
        bool ApplyPlay(int seat, const std::vector<int32_t>& cards, tablehost::Outbox& out);

        tablehost::DealRandom m_Random{0};
        std::array<CardInfo, kDeckCards> m_Cards{};
        std::vector<int32_t> m_Bottom;
        uint8_t m_PhaseCode = kPhaseWaiting;
        bool m_Over = false;
        int m_Turn = 0;
        int m_FirstBid = 0;
        int m_HighBid = 0;
        int m_Bidder = 0;
        int m_Bids = 0;
        int m_LastBidSeat = 0, m_LastBid = 0;
        int m_LastChoiceSeat = 0, m_LastChoice = 0;
        int m_Choices = 0;
        int m_Doubles = 0;
        int m_Landlord = 0;
        int m_Bombs = 0;
        int m_Winner = 0;
        int m_Deals = 0;
        std::vector<int> m_Plays = std::vector<int>(kSeats, 0);
        PlayInfo m_Play;      // the play the last record told
        PlayInfo m_Standing;  // the play that stands (seat 0: none)
    };

    std::unique_ptr<tablehost::TableRules> MakeAiCardTable(const tablehost::TableGame& game);
    // Three seats, and the card-AI library found.
    bool AiCardSuits(const tablehost::TableGame& game, std::string* why);
}
