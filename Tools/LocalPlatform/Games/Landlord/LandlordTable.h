#pragma once
// [SECTION] The landlord table on the host: the rules the table host plugs in (TableRules.h)
// for three or four seats, with or without wild cards, shuffled or not.
//   - Messages both ways are JSON table messages (game code 5004). The host writes TableMessage
//     records {seat, type, players, text, extra, next, result, wild, level} and reads CardAction
//     records {seat, code, cards, value}; seats on the wire count from 0 (host seat - 1).
//   - The deal (1006, and 1004 for a deal again): the variant's cards in blocks of the hand
//     size, the bottom cards last. Every message's players carries every seat's record (seat,
//     isLandlord, hand, played, comboType).
//   - Bidding by score: seat 0 first, one round; a client sends 1001 with 6..9 (bids 0..3) on
//     its +30 prompt. A bid must be above the highest so far (0 passes). A 3 ends it, else the
//     highest bid after the round; all passing deals again (1004). Each bid is told in a 1001
//     (result: the value, level: the highest bid, next: the next bidder + 30); the last names
//     the landlord with next = landlord + 20, the bottom cards in extra and, with wild cards,
//     the wild weight drawn from the hand's seed (any ordinary rank) in wild.
//   - Doubling: from the landlord, each seat once answers its +20 prompt with 1009 (1 doubles),
//     told in a 1009 (result: the answer); after the last, next is the landlord's seat and he
//     leads.
//   - Plays (1002 with cards) and passes (1003) in seat order; a seat leads when the play that
//     stands is its own. A wild card is sent with tag -1 and the weight it stands for. Each is
//     told in a 1002 (result 1) or a 1003 with next = the seat to act; the play that empties a
//     hand with next -1. The round's end is a 1002 with result 0 and the text
//     "doubles-bid-bombs-amount-spring" (amount: what each farmer pays or takes, in coins;
//     level: the seat's own change in coins).
//   - A refused message is answered to its sender only: a 1002 with result -1, the state
//     unchanged (next the prompt that stands, seat the seat whose play stands, which the
//     client keeps as the leader) and the reason in text.
//   - No shuffle: the next deal takes the last deal's cards in played order (after a deal again,
//     the bottom cards first), the cards still held after, cut once at a seeded place.
//   - The landlord's messages have no automatic-play form: the host's player-state messages
//     tell the others.

#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Landlord/LandlordCards.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace landlordhost
{
    inline constexpr int32_t kTableMessageCode = 5004;

    enum MessageType : int32_t
    {
        kBidMessage = 1001,
        kPlayMessage = 1002,
        kPassMessage = 1003,
        kRedealMessage = 1004,
        kDealMessage = 1006,
        kResumeMessage = 1008,
        kAnswerMessage = 1009,
    };

    // The prompt offsets of next.
    inline constexpr int kDoublePrompt = 20;
    inline constexpr int kBidPrompt = 30;
    inline constexpr int kBidValueBase = 6;  // a bid's value: 6 + the bid
    inline constexpr int kHighestBid = 3;
    inline constexpr double kBidSeconds = 10.0;

    struct LandlordVariant
    {
        int seats = 3;
        bool wild = false;
        bool noShuffle = false;
    };
    // A room's option text: character 2 '1' four seats; then character 1 '1' the plain game,
    // else 3 wild cards, else 4 no shuffle.
    LandlordVariant VariantOfOptions(const std::string& options);

    enum class Phase
    {
        kWaiting,
        kBidding,
        kDoubling,
        kPlaying,
        kOver,
    };

    class LandlordTable final : public tablehost::TableRules
    {
    public:
        explicit LandlordTable(const LandlordVariant& variant);

        int SeatCount() const override { return m_Variant.seats; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override { return m_Turn; }
        bool HandOver() const override { return m_Phase == Phase::kOver; }
        double TurnSeconds(double rowSeconds) const override;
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

        // A deal of the given cards in deal order (blocks of the hand size, the bottom cards
        // last), the draws after it from `seed`: replays and tests.
        void DealCards(const std::vector<Card>& deck, uint64_t seed, tablehost::Outbox& out);

        const LandlordVariant& Variant() const { return m_Variant; }
        Phase CurrentPhase() const { return m_Phase; }
        const std::vector<Card>& Held(int seat) const { return m_Hands[(size_t)seat - 1]; }
        const std::vector<Card>& Bottom() const { return m_Bottom; }
        int Landlord() const { return m_Landlord; }
        int HighestBid() const { return m_HighestBid; }
        int WildWeight() const { return m_WildWeight; }
        int Bombs() const { return m_Bombs; }
        int Doubles() const { return m_Doubles; }
        int Winner() const { return m_Winner; }
        int Deals() const { return m_Deals; }
        // The seat whose play stands (it leads when the turn is its own).
        int Standing() const { return m_Last.seat; }
        // The wire's prompt code: the seat to act from 0, +30 bidding, +20 doubling; -1 for none.
        int TurnCode() const;
        HandOutcome Outcome() const;

    private:
        struct StandingPlay
        {
            int seat = 0;
            Combo combo;
        };
        struct Chosen
        {
            std::vector<int> indices;
            std::vector<int> weights;
        };

        int NextSeat(int seat) const { return seat % m_Variant.seats + 1; }
        void Redeal(tablehost::Outbox& out);
        void StartDeal(const std::vector<Card>& deck, int32_t type, tablehost::Outbox& out);
        void FinishBidding();
        // The cards' combination, or a refusal's index into the refusal table.
        int JudgePlay(int seat, const Chosen& chosen, Combo* combo) const;
        std::vector<Card> PlayedCards(int seat, const Chosen& chosen) const;
        std::vector<Card> Pile(bool bottomFirst) const;

        std::string PlayersJson() const;
        std::string Message(int32_t type, int seat, int next, int result, const std::string& text, const std::vector<Card>* extra, int level) const;
        void ToAll(const std::string& body, tablehost::Outbox& out) const;

        LandlordVariant m_Variant;
        Layout m_Layout;
        tablehost::DealRandom m_Random;
        Phase m_Phase = Phase::kWaiting;
        std::vector<std::vector<Card>> m_Hands;
        std::vector<std::vector<Card>> m_Played;  // per seat, its latest play as played
        std::vector<int> m_PlayedType;
        std::vector<int> m_Plays;                 // per seat, plays made
        std::vector<Card> m_Bottom;
        std::vector<Card> m_PlayOrder;            // every card played, as it was held
        std::vector<Card> m_Pile;                 // the no-shuffle game's next deck
        std::vector<bool> m_AutoPlay;
        StandingPlay m_Last;
        int m_Turn = 0;
        int m_HighestBid = 0;
        int m_Bidder = 0;
        int m_Landlord = 0;
        int m_Doubles = 0;
        int m_DoubleChoices = 0;
        int m_Bombs = 0;
        int m_WildWeight = -1;
        int m_Winner = 0;
        int m_Deals = 0;
        std::vector<int64_t> m_CoinDeltas;
    };

    std::unique_ptr<tablehost::TableRules> MakeLandlordTable(const tablehost::TableGame& game);
    std::unique_ptr<tablehost::TableRules> MakeWildLandlordTable(const tablehost::TableGame& game);
    std::unique_ptr<tablehost::TableRules> MakeNoShuffleLandlordTable(const tablehost::TableGame& game);
    bool LandlordSuits(const tablehost::TableGame& game, std::string* why);
    // A room's seats: four when its option text asks for four, else three; no text: the row's.
    int LandlordRoomSeats(const tablehost::TableGame& game);
}
