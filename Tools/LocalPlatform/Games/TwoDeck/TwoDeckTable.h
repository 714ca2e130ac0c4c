#pragma once
// [SECTION] The two-deck table on the host: the rules the table host plugs in (TableRules.h)
// for four seats, every message both ways the one record of TwoDeckRecords.h (code 5004).
//   - The deal: two packs shuffled, 25 cards a seat, 8 to the kitty (type 1 to each seat).
//   - The auction (type 2 after each call), from the hand's first bidder round the table:
//     a bid of 5..120 in steps of 5, below the standing bid, or a pass (255) that leaves the
//     auction. The last bidder left declares; when every seat passes the hand is dealt again.
//   - The declarer names the trump suit (type 3 asks, type 4 answers with the kitty in its
//     hand) and buries eight cards as the new kitty; while doing either it may concede when
//     the bid is kConcedeMark or more (the hand ends at once, type 10 at the settlement).
//   - Tricks (type 5 after each play), the declarer leading the first, each trick's winner
//     the next: cards, shapes and the follow rule of TwoDeckCards.h. Inside a trick the
//     record's trick winner is the standing play (its card count is what a follow plays);
//     between tricks, the last trick's taker. The opponents (every
//     other seat) take the points of the tricks they win; when they win the last, the
//     kitty's points count twice, four times after a lead holding a pair.
//   - After the last trick the reveal (type 7: the kitty in the declarer's list); at the
//     settlement the hand's end (type 6) from which the client works out the scores.
//   - Score per seat in units, by the bid's multiplier o (4 below 45, 2 below kConcedeMark,
//     else 1) and the opponents' points g against the bid h: made (g < h) the declarer wins
//     4o, 2o or o from each other seat for g = 0, below 40, from 40; broken it loses o, 2o
//     from h + 40, 4o from h + 80; a concession loses 1. The record's rule flag is 1 (the
//     four-seat table's lower mark) and no bonus counts are dealt.
//   - A room whose option text has digits at characters 1-4, the first not 0, scores by the
//     room's steps: a made contract as above, a broken one loses o for each step
//     (1 + ScoreSteps), a concession 2; the client reads the same digits of the room's text.
//   - Each seat sees its own hand; another seat's cards travel face down, marked as trumps
//     where they are (the client shows each seat's trump count); the kitty face down but to
//     the declarer, and to all once the hand is over. Tricks in play are open.
//   - From a returned record only its type and that type's action field are read (the
//     seat's bid, the trump suit, the kitty, the played cards). A refused one is answered to
//     its sender only: its record as it stands and a server notice.
//   - Clocks: kBidSeconds a call or the trump choice, kBurySeconds the burial,
//     kPlaySeconds a play. A seat whose player went or lets the table play is the bot's.

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckCards.h"
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace twodeckhost
{
    inline constexpr int32_t kTableMessageCode = 5004;
    inline constexpr int kSeats = 4;
    inline constexpr int kHandCards = 25;
    inline constexpr int kKittyCards = 8;
    inline constexpr int kHighestBid = 120;
    inline constexpr int kLowestBid = 5;
    inline constexpr int kBidStep = 5;
    inline constexpr int kPass = 255;
    inline constexpr int kConcedeMark = 75;  // also where the bid's multiplier falls to 1
    inline constexpr int kDoubleMark = 45;   // below it the multiplier is 4
    inline constexpr double kBidSeconds = 20.0;
    inline constexpr double kBurySeconds = 30.0;
    inline constexpr double kPlaySeconds = 15.0;

    enum Phase : int
    {
        kWaitingPhase,
        kBiddingPhase,
        kTrumpPhase,
        kBurialPhase,
        kPlayingPhase,
        kOverPhase,
    };

    enum MoveKind : int32_t
    {
        kBidMove = 1,      // values: the bid, or kPass
        kTrumpMove = 2,    // values: the suit
        kBuryMove = 3,     // values: the eight kinds
        kPlayMove = 4,     // values: the kinds
        kConcedeMove = 5,
    };

    // What the client shows for the hand's result.
    enum Outcome : int
    {
        kBrokenUnder40 = 97,
        kBrokenBy40 = 98,
        kBrokenBy80 = 99,
        kConceded = 100,
        kMadeClean = 101,
        kMadeUnder40 = 102,
        kMadeFrom40 = 103,
    };

    class TwoDeckTable final : public tablehost::TableRules
    {
    public:
        // `roomSteps`: a room's table scoring by the room's steps.
        explicit TwoDeckTable(bool roomSteps = false);

        int SeatCount() const override { return kSeats; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override;
        double TurnSeconds(double rowSeconds) const override;
        bool HandOver() const override { return m_Phase == kOverPhase; }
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

        // A deal of the given pack (108 kinds: seat blocks of 25, then the kitty), the first
        // call to `firstBidder`: tests.
        void DealCards(const std::vector<int>& pack, int firstBidder, tablehost::Outbox& out);

        // A hand at its first lead (tests): the hands and the buried kitty as given, the bid
        // and the opponents' points so far, the declarer to lead.
        void StartPlay(const std::vector<std::vector<int>>& hands, const std::vector<int>& kitty, int declarer, int trumpSuit, int bid, int points,
                       tablehost::Outbox& out);

        // The record the seat is sent for the hand as it stands.
        TableRecord RecordFor(int viewer) const;
        Phase PhaseNow() const { return m_Phase; }
        const std::vector<int>& HandOf(int seat) const { return m_Hands[(size_t)seat - 1]; }
        const std::vector<int>& Kitty() const { return m_Kitty; }
        const std::vector<int>& TrickOf(int seat) const { return m_Trick[(size_t)seat - 1]; }
        const std::vector<int>& Lead() const { return m_Lead; }
        int Declarer() const { return m_Declarer; }
        int Bid() const { return m_Bid; }
        int BidOf(int seat) const { return m_Bids[(size_t)seat - 1]; }
        int TrumpSuit() const { return m_Trump; }
        int AttackerPoints() const { return m_Points; }
        int TricksDone() const { return m_Tricks; }
        int LastTrickWinner() const { return m_LastWinner; }
        bool Conceded() const { return m_Conceded; }
        int Deals() const { return m_Deals; }
        Outcome OutcomeOf() const;
        static int Multiplier(int bid);
        // Whole steps of the opponents' points past the bid: 0 under half a bid past it, then two
        // a bid and one for each (rounded up) half bid more.
        static int ScoreSteps(int points, int bid);
        // A room's option text asks for the room's steps.
        static bool RoomSteps(const std::string& optionText);

    private:
        // The move's refusal index, or -1 when the seat may make it.
        int Refusal(int seat, const tablehost::TableMove& move) const;
        int LeadRefusal(int seat, const std::vector<int>& kinds) const;
        void Redeal(tablehost::Outbox& out);
        void EndAuction(tablehost::Outbox& out);
        void PlayCards(int seat, const std::vector<int>& kinds, tablehost::Outbox& out);
        void ToAll(uint8_t type, tablehost::Outbox& out);
        TableRecord RecordOf(int viewer, uint8_t type) const;
        tablehost::TableMove BotPlay(int seat) const;
        std::vector<int> BotFollow(int seat) const;
        bool Legal(int seat, int32_t kind, const std::vector<int>& kinds) const;

        std::vector<int> m_Hands[kSeats];
        std::vector<int> m_Trick[kSeats];  // the standing (or last finished) trick per seat
        std::vector<int> m_Kitty;
        std::vector<int> m_Lead;
        std::vector<int> m_ActorCards;
        std::vector<int> m_LastWinnerCards;
        int m_Bids[kSeats] = {};
        Phase m_Phase = kWaitingPhase;
        uint8_t m_LastType = kSeatSyncRecord;
        int m_Turn = 0;
        int m_FirstBidder = 1;
        int m_Bid = 0;
        int m_HighBidder = 0;
        int m_Declarer = 0;
        int m_Trump = kNoTrump;
        int m_Best = 0;      // the seat whose play takes the standing trick
        int m_Played = 0;    // plays in the standing trick
        int m_Actor = 0;
        int m_LastWinner = 0;
        int m_Points = 0;
        int m_Tricks = 0;
        int m_Deals = 0;
        bool m_Conceded = false;
        bool m_RoomSteps = false;
        tablehost::DealRandom m_Redeal{0};
    };

    std::unique_ptr<tablehost::TableRules> MakeTwoDeckTable(const tablehost::TableGame& game);
    bool TwoDeckSuits(const tablehost::TableGame& game, std::string* why);
}
