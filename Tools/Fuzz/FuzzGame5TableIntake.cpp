// What card game 5's table on the host takes from clients: record texts of any content, of any
// seat, the seat's own table state with a play of ids chosen by the input (held ones or any),
// returned states with bytes changed anywhere, seat and automatic-play records, between the
// bots' moves, the round's end and the next deal. The first byte seeds the deal, the second
// picks three to five seats and the joker rule. Then chunks of an op byte, a seat byte and a
// length byte with that many bytes:
//   op % 5 == 0: the bytes as the message's text
//   1: the seat's returned state with per byte a card: one it holds, or with the top bit any id
//   2: the seat's returned full state, then per three bytes an offset (two bytes) and a byte there
//   3: a seat record (first byte's seat) or an automatic-play record (on from the second byte)
//   4: the bot's move for the seat to act, which the table must take; after a finished round
//      its result, the table waiting and a new deal
// After each chunk: a refused record changed nothing and is answered to its sender alone, a
// judged move applies, every message is a record of a known length for a seat, no card is held
// by two seats, the turn is a seat or none, a finished round sums to zero.
#include <set>
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/Game5/Game5Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace
{
    using namespace game5host;

    constexpr uint8_t kAnyIdBit = 0x80;
    constexpr int kMostHeld = kHandCards + 2;

    std::string Everything(const Game5Table& t) { return WriteFullState(t.State(), t.CardsFor(0)); }

    void CheckMessages(const Game5Table& t, const tablehost::Outbox& out)
    {
        for (const tablehost::Outgoing& o : out)
        {
            if (o.plainId)
            {
                if (o.code != kServerNoticeId)
                    fuzz::Fail("a plain message that is no notice");
                continue;
            }
            if (o.seat < 1 || o.seat > t.SeatCount() || o.code != kTableMessageCode)
                fuzz::Fail("a message to no seat or of another code");
            std::string bytes;
            if (!shedhost::DecodeRecordText(o.body, &bytes))
                fuzz::Fail("a message that does not decode");
            if (bytes.size() != kFullStateBytes && bytes.size() != kStateBytes && bytes.size() != kAutoPlayBytes)
                fuzz::Fail("a message of no record's length");
        }
    }

    void CheckTable(const Game5Table& t)
    {
        std::set<int32_t> seen;
        for (int s = 1; s <= t.SeatCount(); ++s)
        {
            const std::vector<HandCard> hand = t.Hand(s);
            if ((int)hand.size() > kMostHeld || hand.size() != t.State().cardsLeft[(size_t)s - 1])
                fuzz::Fail("a hand off its count");
            for (const HandCard& c : hand)
                if (!seen.insert(c.id).second || c.id < 1 || c.id > kDeckCards)
                    fuzz::Fail("a card held twice or off the deck");
        }
        if (t.TurnSeat() < 0 || t.TurnSeat() > t.SeatCount())
            fuzz::Fail("a turn of no seat");
        if (t.HandOver())
        {
            int64_t sum = 0;
            for (int64_t v : t.Settle())
                sum += v;
            if (sum != 0)
                fuzz::Fail("a score that does not sum to zero");
        }
    }

    std::string Sent(const Game5Table& t, int seat, const std::vector<int32_t>& ids, bool full)
    {
        TableState s = t.State();
        s.myPlay = Play{};
        s.myPlay.seat = (uint8_t)seat;
        s.myPlay.cardText = JoinIds(ids);
        if (s.myPlay.cardText.size() > kLongestCardText)
            s.myPlay.cardText.clear();
        return full ? WriteFullState(s, t.CardsFor(seat)) : WriteState(s);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0], false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    tablehost::DealRandom random(input.Byte());
    const uint8_t shape = input.Byte();
    RoomOptions options;
    options.jokerRule = shape & 1;
    Game5Table table(kFewestSeats + (shape >> 1) % (kMostSeats - kFewestSeats + 1), options);
    const int seats = table.SeatCount();
    tablehost::Outbox out;
    table.Deal(random, out);
    CheckMessages(table, out);
    while (input.Left() > 0)
    {
        const uint8_t op = input.Byte();
        const int seat = 1 + input.Byte() % seats;
        size_t taken = 0;
        const uint8_t* at = input.Take(input.Byte(), taken);
        const std::vector<uint8_t> bytes(at, at + taken);
        out.clear();
        std::string body;
        switch (op % 5)
        {
            case 0: body.assign(bytes.begin(), bytes.end()); break;
            case 1:
            {
                std::vector<HandCard> held = table.Hand(seat);
                std::vector<int32_t> ids;
                for (uint8_t b : bytes)
                    if ((b & kAnyIdBit) != 0 || held.empty())
                        ids.push_back((int32_t)(b & ~kAnyIdBit) * 4 + 1);
                    else
                        ids.push_back(held[b % held.size()].id);
                body = shedhost::EncodeRecordText(Sent(table, seat, ids, false));
                break;
            }
            case 2:
            {
                std::string packed = Sent(table, seat, {}, true);
                for (size_t k = 0; k + 2 < bytes.size(); k += 3)
                    packed[((size_t)bytes[k] << 8 | bytes[k + 1]) % packed.size()] = (char)bytes[k + 2];
                body = shedhost::EncodeRecordText(packed);
                break;
            }
            case 3:
            {
                const int named = bytes.empty() ? seat : bytes[0] % (seats + 2);
                body = bytes.size() < 2 ? shedhost::EncodeRecordText(WriteSeatRecord({named, 1, 2, 3, 4}))
                                        : shedhost::EncodeRecordText(WriteAutoPlay({bytes[1] & 1 ? 10 : 0, bytes[1] & 1, named, 3}));
                break;
            }
            default:
            {
                const int turn = table.TurnSeat();
                if (turn != 0 && !table.Apply(turn, table.BotMove(turn), out))
                    fuzz::Fail("the bot's move was refused");
                if (table.HandOver())
                {
                    std::vector<int64_t> deltas;
                    for (int64_t units : table.Settle())
                        deltas.push_back(units * 10);
                    table.EndHand(deltas, 10, out);
                    table.ToWaiting(out);
                    table.Deal(random, out);
                }
                CheckMessages(table, out);
                CheckTable(table);
                continue;
            }
        }
        const std::string before = Everything(table);
        const tablehost::Judgement j = table.Judge(seat, kTableMessageCode, body);
        switch (j.verdict)
        {
            case tablehost::Verdict::kMove:
                if (!table.Apply(seat, j.move, out))
                    fuzz::Fail("a judged move did not apply");
                break;
            case tablehost::Verdict::kAutoPlayOn:
            case tablehost::Verdict::kAutoPlayOff: table.SetAutoPlay(seat, j.verdict == tablehost::Verdict::kAutoPlayOn, out); break;
            case tablehost::Verdict::kRefused:
                if (Everything(table) != before)
                    fuzz::Fail("a refused record changed the table");
                table.Refuse(seat, j, out);
                if (out.size() != 2 || out[0].seat != seat || out[1].seat != seat)
                    fuzz::Fail("a refusal not to its sender alone");
                break;
        }
        CheckMessages(table, out);
        CheckTable(table);
    }
    return 0;
}
