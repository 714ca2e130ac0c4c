#pragma once
// [SECTION] What a table game plugs into the table host with: its rules, one object per table,
// kept from hand to hand. The host does seats, clocks, bots' think time, accounts and
// refusals; the rules deal, judge each client message, apply moves, choose a bot's move,
// score a finished hand and write every record the clients see, in the game's own form.
//   - Seats are 1..SeatCount(). A seat's messages go to whoever sits there; the rules write
//     one message per seat, so each seat sees only what it may (its own cards).
//   - Judge never changes the table: a refused message changes nothing. It reads only what
//     the game's rules say a client's message carries.
//   - BotMove is legal by construction: Judge would take it.
//   - Every call runs on the game server's thread.
//
// A game adds its kind to the list the platform hands the host (TableHostFeature.cpp).

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace tablehost
{
    class DealRandom;
    struct TableGame;

    // A message the rules send to one seat: a game code (sent as messageGame * 10000 + code)
    // or, with plainId, a message id as it stands (a server notice).
    struct Outgoing
    {
        int seat = 0;
        int32_t code = 0;
        std::string body;
        bool plainId = false;
    };
    using Outbox = std::vector<Outgoing>;

    // The server's notice to one seat (a refusal's reason as the player reads it).
    Outgoing ServerNotice(int seat, const std::string& text);

    // A move as the game reads it: the game's kind of move and its values (cards, tiles).
    struct TableMove
    {
        int32_t kind = 0;
        std::vector<int32_t> values;
    };

    enum class Verdict
    {
        kMove,         // a move of the seat: Apply it
        kAutoPlayOn,   // the seat asks for automatic play
        kAutoPlayOff,  // the seat takes its turns back
        kRefused,      // nothing changes; the sender is answered with Refuse
    };

    struct Judgement
    {
        Verdict verdict = Verdict::kRefused;
        TableMove move;
        std::string reason;  // a refusal's reason, for the log (English); a move's, logged when set
        std::string notice;  // a refusal's reason, for the player
        // A move that is no play (the client's acknowledgement of an event): the turn's clock
        // and the seat's run of time-outs stand, whichever seat sends it.
        bool noPlay = false;
    };

    class TableRules
    {
    public:
        virtual ~TableRules() = default;

        virtual int SeatCount() const = 0;
        // The game codes whose client messages the rules judge (the table messages).
        virtual std::vector<int32_t> Codes() const = 0;

        // A new hand from the shuffle: the deal, to every seat.
        virtual void Deal(DealRandom& random, Outbox& out) = 0;
        virtual int TurnSeat() const = 0;  // 0 while no seat is to act
        // The clock of the turn that stands, from the catalogue row's (a game whose decisions
        // have clocks of their own answers its own).
        virtual double TurnSeconds(double rowSeconds) const { return rowSeconds; }
        virtual bool HandOver() const = 0;
        // True while the turn that stands is the table's own clock (a betting time in which
        // every seat may act), not a seat's: moves leave it running, its end is no seat's
        // time-out, and it runs its full time whoever holds the turn's seat.
        virtual bool TableClock() const { return false; }
        // A seat's coins as the host holds them, told before every deal (a game whose seats may
        // risk no more than they hold).
        virtual void SeatCoins(int, int64_t) {}
        // Seconds a new hand waits for every player's client to tell it is ready (a game whose
        // clients do; Ready); 0: the hand is dealt at once.
        virtual double ReadyWaitSeconds() const { return 0.0; }
        // The seat's client has told the rules it is ready for the next deal.
        virtual bool Ready(int) const { return true; }

        virtual Judgement Judge(int seat, int32_t code, const std::string& body) const = 0;
        // False, with nothing changed, for a move Judge would refuse.
        virtual bool Apply(int seat, const TableMove& move, Outbox& out) = 0;
        virtual TableMove BotMove(int seat) const = 0;
        // The move the clock makes for a player's seat at its end (a game with a rule of its own
        // for a timed-out turn answers it; else the bot's move).
        virtual TableMove TimeoutMove(int seat) const { return BotMove(seat); }
        // Seconds the table stands still after the move just applied, before the next turn or
        // the hand's end: the clients' scene of that move (a comparison's), which the next
        // seat's move must not cut short; 0: none.
        virtual double SceneSecondsAfterMove() const { return 0.0; }

        // The finished hand's score per seat in units of the level's stake (summing to 0).
        virtual std::vector<int64_t> Settle() const = 0;
        // The round's end as the clients see it: each seat's change in coins as its account
        // took it, and the level's stake (a unit's worth in coins).
        virtual void EndHand(const std::vector<int64_t>& coinDeltas, int64_t stake, Outbox& out) = 0;
        // The table back to waiting for the next hand.
        virtual void ToWaiting(Outbox& out) = 0;

        // Automatic play of a seat switched, told to every seat in the game's form.
        virtual void SetAutoPlay(int seat, bool on, Outbox& out) = 0;
        // The whole table as the seat sees it: what a returning player is sent.
        virtual void Snapshot(int seat, Outbox& out) const = 0;
        // A refused message answered to its sender, in the game's form.
        virtual void Refuse(int seat, const Judgement& judgement, Outbox& out) const = 0;

        // One line for the log about the hand just dealt (who leads).
        virtual std::string DealSummary() const = 0;
    };

    // A rules kind: its name in the catalogue and how a table's rules are made; false with the
    // fault when the catalogue row does not suit the kind (a seat count it has no variant for).
    // A room's table is made from its catalogue row with the room's option text in
    // `TableGame::optionText` (and the seats it chooses); a kind with no room options ignores it.
    struct RulesKind
    {
        const char* name;
        std::unique_ptr<TableRules> (*make)(const TableGame& game);
        bool (*suits)(const TableGame& game, std::string* why);
        // The seats a room's table has when its option text chooses them (the game's options
        // in `TableGame::optionText`); null: the catalogue row's.
        int (*roomSeats)(const TableGame& game) = nullptr;
    };
}
