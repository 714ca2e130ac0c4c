#pragma once
// [SECTION] The 136-tile mahjong table on the host: the rules the table host plugs in
// (TableRules.h) for four seats, one base rule with the variants' switches (Variant), every
// message both ways a record or a command text (Mahjong136Records.h) in table message 5004.
//   - A hand: the configuration, the stage event (20, -9) with the deal (13 tiles, the
//     dealer 14), the dealer's tile (a draw with no serial), then draws (3), discards (4) with
//     the claim offers of each seat in its own copy, melds (5 sequence, 6 triplet, 7 quad), the
//     end (8 a win, 11 the wall's end) and the result. Each seat sees its own hand; the others'
//     tiles are 0 until the end. A revealing table (Variant::revealHands) sets its rule option
//     (rule byte 0 at 2) and puts the opening hands in the end's wall cells (PutOpeningHands:
//     seat s's thirteen from cell 400 + 13 s as held after the deal, the dealer's fourteenth in 453),
//     which the client shows for a moment over the hands as they ended.
//   - Claims on a discard: a win by any seat, a triplet or quad by any seat, a sequence by the
//     next seat only (not at tables without sequence claims). Each offered seat answers (the
//     clock asks them in turn order from the discarder); then a win beats a quad or triplet,
//     which beats a sequence, and of two wins the first in turn order takes it.
//   - Quads: concealed (four held), added (a laid triplet and the fourth drawn) in the seat's
//     turn, or exposed on a discard; each draws a tile from the wall's end.
//   - Wild tiles (Variant::wild): after the deal a marker is turned from the wall's end; its
//     follower is wild, stands for any tile in a win and is never claimed with or discarded by
//     a bot. Set-aside suits (Variant::setAside): each seat sets aside its shortest number suit
//     at the deal, must discard those tiles first and cannot win while holding one.
//   - Clocks: 15 s a discard, 8 s a claim; at a player's clock's end a claim is passed and the
//     discard is the drawn tile (the set-aside suit first; after a claim, the bot's choice).
//   - Commands (element 1 the seat, 0-3): discard {4, tile, declare}, win {8}, sequence
//     {5, tile, a, b}, triplet {6, tile}, quad {7, tile, kind}, pass {13}, acknowledgement
//     {20, serial} (of a serialled event told, each once and in order; the snapshot's event
//     once more after a return, though acknowledged before). Anything else, out of turn, a
//     tile not held, a claim not offered or a win that is none is refused: the seat gets its
//     current event again and a server notice. An acknowledgement after the hand's end is
//     taken unanswered as in the hand (the host does not wait for them); a stray one is
//     dropped unanswered.
//   - Score in units: a win 1, x2 self-drawn (paid by the other three, else by the discarder),
//     x2 seven pairs, x2 one suit; each exposed quad 1 and each concealed one 2 from every
//     other seat; the follower tally (Variant::tally, TallyOf): the tally of the marker's
//     follower over every seat's hand and melds, its zero-sum totals added (and written as the
//     result's first tally block). The dealer keeps the deal when it wins or the wall runs out.
//     The result's values by table seat s, where the client's result panel reads them: the
//     final amounts at 90 + s, the win at 95 + s, the tally at 20 + s, the quads at 24 + s.
#include <stdint.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Records.h"
#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Tiles.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"
#include "Tools/LocalPlatform/TableHost/TableRules.h"

namespace mj136host
{
    inline constexpr int32_t kTableMessageCode = 5004;
    inline constexpr int32_t kServerNoticeId = 1;
    inline constexpr int kSeats = 4;
    inline constexpr int kHandTiles = 13;
    inline constexpr double kDiscardSeconds = 15.0;
    inline constexpr double kClaimSeconds = 8.0;
    inline constexpr int16_t kClaimMilliseconds = 8000;
    // The deal's dice: three throws of two dice, told in the deal event's pairs.
    inline constexpr int kDiceThrows = 3;
    inline constexpr int kDieFaces = 6;
    using Dice = std::array<std::array<uint8_t, 2>, kDiceThrows>;

    // Event codes and command codes (a command's code is its event's).
    enum Code : int32_t
    {
        kDraw = 3,
        kDiscard = 4,
        kSequence = 5,
        kTriplet = 6,
        kQuad = 7,
        kWin = 8,
        kExhausted = 11,
        kPass = 13,
        kStage = 20,
        kAck = 20,
        kSeatSignal = 27,
        kViewSeat = 30,
    };
    inline constexpr int32_t kStageDeal = -9;
    // Quad kinds (a quad command's third value and its meld's third byte).
    enum QuadKind : int32_t
    {
        kQuadConcealed = 1,
        kQuadExposed = 2,
        kQuadAdded = 3,
    };

    struct Variant
    {
        int kind = 1;  // the variant's KindNumber
        bool wild = false;
        bool tally = false;
        bool sequenceClaims = true;
        bool setAside = false;
        bool revealHands = false;
    };
    // The switches of kinds 0-6; false for any other kind.
    bool VariantOf(int kind, Variant* variant);

    struct Meld
    {
        int32_t code = 0;  // kSequence, kTriplet, kQuad
        int32_t quadKind = 0;
        int source = -1;   // the record seat it was claimed from, -1 for none
        Tiles tiles;
    };

    struct Offer
    {
        bool win = false, triplet = false, quad = false;
        std::vector<std::array<uint8_t, 2>> sequences;
        bool answered = false;
        int32_t choice = 0;  // the answer's code (kPass for none)
        std::vector<int32_t> values;
        bool Any() const { return win || triplet || quad || !sequences.empty(); }
    };

    class Mahjong136Table final : public tablehost::TableRules
    {
    public:
        explicit Mahjong136Table(const Variant& variant);

        int SeatCount() const override { return kSeats; }
        std::vector<int32_t> Codes() const override { return {kTableMessageCode}; }
        void Deal(tablehost::DealRandom& random, tablehost::Outbox& out) override;
        int TurnSeat() const override;
        double TurnSeconds(double) const override { return m_Claiming ? kClaimSeconds : kDiscardSeconds; }
        bool HandOver() const override { return m_Over; }
        tablehost::Judgement Judge(int seat, int32_t code, const std::string& body) const override;
        bool Apply(int seat, const tablehost::TableMove& move, tablehost::Outbox& out) override;
        tablehost::TableMove BotMove(int seat) const override;
        // A player's clock at its end: a claim passed, a discard the drawn tile.
        tablehost::TableMove TimeoutMove(int seat) const override;
        std::vector<int64_t> Settle() const override;
        void EndHand(const std::vector<int64_t>& coinDeltas, int64_t stake, tablehost::Outbox& out) override;
        void ToWaiting(tablehost::Outbox& out) override;
        void SetAutoPlay(int seat, bool on, tablehost::Outbox& out) override;
        void Snapshot(int seat, tablehost::Outbox& out) const override;
        void Refuse(int seat, const tablehost::Judgement& judgement, tablehost::Outbox& out) const override;
        std::string DealSummary() const override;

        // A deal of the given wall (136 tiles in draw order) and dice, for tests.
        void DealWall(const Tiles& wall, tablehost::Outbox& out, const Dice& dice = kQuietDice);
        static constexpr Dice kQuietDice = {{{1, 1}, {1, 1}, {1, 1}}};
        // The judged move of a command's values from the seat (seats 1-4), or the refusal.
        tablehost::Judgement JudgeValues(int seat, const std::vector<int32_t>& values) const;

        // What tests and the bot read (seats 1-4).
        const Tiles& Hand(int seat) const { return m_Hands[(size_t)seat - 1]; }
        const std::vector<Meld>& Melds(int seat) const { return m_Melds[(size_t)seat - 1]; }
        const Offer& OfferOf(int seat) const { return m_Offers[(size_t)seat - 1]; }
        const Tiles& Discards(int seat) const { return m_Discards[(size_t)seat - 1]; }
        const Tiles& Opening(int seat) const { return m_Opening[(size_t)seat - 1]; }  // as held after the deal
        uint8_t Marker() const { return m_Marker; }
        const Dice& DiceThrown() const { return m_Dice; }
        size_t WallLeft() const { return m_Wall.size(); }
        bool Claiming() const { return m_Claiming; }
        int Dealer() const { return m_Dealer; }
        int Winner() const { return m_Winner; }
        int WinSource() const { return m_WinSource; }  // the seat that gave the tile, 0 self-drawn
        uint8_t WinTile() const { return m_WinTile; }
        uint8_t WildTile() const { return m_Wild; }
        int SetAsideSuit(int seat) const { return m_SetAside[(size_t)seat - 1]; }
        int32_t Serial() const { return m_Serial; }
        const Variant& VariantRules() const { return m_Variant; }
        // The tally of follower tiles per seat (zero-sum), and the units of the win alone.
        std::vector<int64_t> Tally() const;
        int64_t WinUnits() const;
        // Whether the seat's concealed tiles, with `extra` added, make a win now.
        bool WinsWith(int seat, uint8_t extra) const;
        int32_t LastEventCode() const { return m_LastCode; }

    private:
        int Index(int seat) const { return seat - 1; }
        int Next(int seat) const { return seat % kSeats + 1; }
        bool IsWild(uint8_t tile) const { return m_Variant.wild && tile == m_Wild; }
        int Held(int seat, uint8_t tile) const;
        bool HoldsSetAside(int seat) const;
        void Take(int seat, uint8_t tile, int count);
        void Sort(int seat);
        bool DrawFor(int seat, bool fromEnd, tablehost::Outbox& out);
        void OpenClaims(int discarder, uint8_t tile, tablehost::Outbox& out);
        void ResolveClaims(tablehost::Outbox& out);
        void EndWithWin(int winner, int source, uint8_t tile, tablehost::Outbox& out);
        void EndExhausted(tablehost::Outbox& out);
        EventOut EventFor(int viewer) const;
        void PutOpeningHands(std::vector<uint8_t>& wall) const;
        void Tell(int32_t code, int actSeat, uint8_t tile, bool serial, tablehost::Outbox& out);
        void SendConfig(int seat, tablehost::Outbox& out) const;
        bool SelfDrawnWin(int seat) const;
        std::vector<int32_t> BotDiscard(int seat) const;
        std::array<Tiles, kSeats> TallyTiles() const;  // each seat's hand and melds

        Variant m_Variant;
        Tiles m_Wall;
        Dice m_Dice = kQuietDice;
        std::array<Tiles, kSeats> m_Hands;
        std::array<Tiles, kSeats> m_Opening;
        std::array<std::vector<Meld>, kSeats> m_Melds;
        std::array<Tiles, kSeats> m_Discards;
        std::array<Offer, kSeats> m_Offers;
        std::array<int, kSeats> m_SetAside{};
        std::array<int32_t, kSeats> m_Acked{};
        std::array<int32_t, kSeats> m_Viewed{};  // the serial of each seat's last view-seat notice
        // A seat sent the standing event again as its snapshot (a return to the table): the
        // event's serial, acknowledged before the seat left, may be acknowledged once more.
        mutable std::array<bool, kSeats> m_SnapshotSent{};
        uint8_t m_Marker = kNoTile, m_Wild = kNoTile;
        int m_Dealer = 1;
        int m_Turn = 0;
        bool m_Claiming = false;
        int m_Discarder = 0;
        uint8_t m_ClaimTile = kNoTile;
        bool m_Over = false;
        bool m_Dealt = false;
        int m_Winner = 0;
        int m_WinSource = 0;
        uint8_t m_WinTile = kNoTile;
        bool m_AfterQuad = false;
        int32_t m_Serial = 0;
        int32_t m_LastCode = 0;
        int m_LastAct = -1;
        uint8_t m_LastTile = kNoTile;
        int16_t m_LastClock = 0;
        uint8_t m_LastDrawn = kNoTile;
        int m_LastDrawSeat = 0;
        int m_NextDealer = 1;
    };

    std::unique_ptr<tablehost::TableRules> MakeMahjong136Table(const tablehost::TableGame& game, int kind);
    // The rules kinds' factories, one a variant (its KindNumber).
    template<int Kind>
    std::unique_ptr<tablehost::TableRules> MakeMahjong136Kind(const tablehost::TableGame& game)
    {
        return MakeMahjong136Table(game, Kind);
    }
    bool Mahjong136Suits(const tablehost::TableGame& game, std::string* why);
}
