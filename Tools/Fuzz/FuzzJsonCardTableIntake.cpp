// What the JSON card table on the host takes from clients: texts of any bytes and of any seat,
// commands built from the seat's own cards and from any number, between the bots' moves, the
// game's end and the next deal. The first byte picks the seed. Then chunks of an op byte, a seat
// byte and a length byte with that many bytes:
//   op % 4 == 0: the bytes as the command's text
//   1: [1,c] with c one of the seat's cards (by the first byte) or, when the second is odd,
//      the third byte as it stands; [2] when the first byte is 255
//   2: the bot's move for the seat to act, which the table must take
//   3: a finished game settled, the table back to waiting and dealt again
// After each chunk: a refused command changed nothing and was answered to its sender alone, a
// judged move applies, every message is a state object of four seats, no card is held twice,
// the turn is a seat or none, a finished game's score sums to zero.
#include <set>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/JsonCard/JsonCardTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace
{
    using jsoncardhost::JsonCardTable;

    void CheckMessages(const tablehost::Outbox& out)
    {
        for (const tablehost::Outgoing& o : out)
        {
            if (o.plainId)
                continue;  // the server's notice of a refusal
            if (o.seat < 1 || o.seat > jsoncardhost::kSeats || o.code != jsoncardhost::kTableMessageCode)
                fuzz::Fail("a message to no seat or of another code");
            JsonDocument d;
            d.Parse(o.body.c_str(), o.body.size());
            if (d.HasParseError() || !d.IsObject())
                fuzz::Fail("a message that is no JSON object");
            for (const char* key : {"stateKind", "phase", "turnSeat", "lastSeat"})
                if (!d.HasMember(key) || !d[key].IsInt())
                    fuzz::Fail("a state without one of its numbers");
            if (!d.HasMember("seats") || !d["seats"].IsArray() || (int)d["seats"].Size() != jsoncardhost::kSeats)
                fuzz::Fail("a state without every seat's record");
        }
    }

    void CheckTable(const JsonCardTable& t)
    {
        std::set<int> held;
        size_t count = 0;
        for (int s = 1; s <= jsoncardhost::kSeats; ++s)
            for (int c : t.Held(s))
            {
                if (c < 1 || c > jsoncardhost::kPackSize)
                    fuzz::Fail("a card outside the pack");
                held.insert(c);
                ++count;
            }
        if (held.size() != count)
            fuzz::Fail("a card held twice");
        if (t.TurnSeat() < 0 || t.TurnSeat() > jsoncardhost::kSeats)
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
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0], false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    JsonCardTable table;
    tablehost::DealRandom random(input.Byte());
    tablehost::Outbox out;
    table.Deal(random, out);
    CheckMessages(out);
    while (input.Left() > 0)
    {
        const uint8_t op = input.Byte();
        const int seat = 1 + input.Byte() % jsoncardhost::kSeats;
        size_t taken = 0;
        const uint8_t* at = input.Take(input.Byte(), taken);
        const std::string bytes(reinterpret_cast<const char*>(at), taken);
        out.clear();
        std::string body;
        switch (op % 4)
        {
            case 0: body = bytes; break;
            case 1:
            {
                const uint8_t pick = bytes.empty() ? 0 : (uint8_t)bytes[0];
                const std::vector<int>& hand = table.Held(seat);
                int card = hand.empty() ? 0 : hand[pick % hand.size()];
                if (bytes.size() > 2 && ((uint8_t)bytes[1] & 1) != 0)
                    card = (int8_t)bytes[2];
                body = pick == 255 ? "[2]" : "[1," + std::to_string(card) + "]";
                break;
            }
            case 2:
            {
                const int turn = table.TurnSeat();
                if (turn == 0)
                    continue;
                if (!table.Apply(turn, table.BotMove(turn), out))
                    fuzz::Fail("the bot's move was refused");
                CheckMessages(out);
                CheckTable(table);
                continue;
            }
            case 3:
            {
                if (!table.HandOver())
                    continue;
                std::vector<int64_t> deltas;
                for (int64_t units : table.Settle())
                    deltas.push_back(units * 10);
                table.EndHand(deltas, 10, out);
                table.ToWaiting(out);
                table.Deal(random, out);
                CheckMessages(out);
                CheckTable(table);
                continue;
            }
        }
        const std::string before = table.StateFor(seat, 0);
        const tablehost::Judgement j = table.Judge(seat, jsoncardhost::kTableMessageCode, body);
        if (j.verdict == tablehost::Verdict::kMove)
        {
            if (!table.Apply(seat, j.move, out))
                fuzz::Fail("a judged move did not apply");
        }
        else if (j.verdict == tablehost::Verdict::kRefused)
        {
            table.Refuse(seat, j, out);
            for (const tablehost::Outgoing& o : out)
                if (o.seat != seat)
                    fuzz::Fail("a refusal not to its sender alone");
            if (table.StateFor(seat, 0) != before)
                fuzz::Fail("a refused command changed the table");
        }
        else
            table.SetAutoPlay(seat, j.verdict == tablehost::Verdict::kAutoPlayOn, out);
        CheckMessages(out);
        CheckTable(table);
    }
    return 0;
}
