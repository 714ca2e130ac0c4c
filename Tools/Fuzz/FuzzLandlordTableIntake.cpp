// What the landlord table on the host takes from clients: card actions of any text, of any
// seat, and actions built from the seat's own cards (with tampered weights and tags), between
// the bots' moves, the round's end and the next deal. The first byte picks the variant and
// the seed. Then chunks of an op byte, a seat byte and a length byte with that many bytes:
//   op % 4 == 0: the bytes as the action's text
//   1: an action: the code from the first byte (1001, 1002, 1003, 1009 or another), the value
//      from the second, then per card a byte picking one of the seat's cards and a byte that,
//      when odd, makes it wild standing for the next byte's weight
//   2: the bot's move for the seat to act, which the table must take
//   3: a finished hand settled, the table back to waiting and dealt again
// After each chunk: a refused action changed nothing, a judged move applies, every message
// reads as a table message with every seat's record, the seats hold no card twice beyond the
// decks, the turn is a seat or none, a finished hand's score sums to zero.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/Landlord/LandlordTable.h"

namespace
{
    constexpr int32_t kLandlordCodes[] = {1001, 1002, 1003, 1009, 1005};

    void CheckMessages(const tablehost::Outbox& out, int seats)
    {
        for (const tablehost::Outgoing& o : out)
        {
            if (o.seat < 1 || o.seat > seats || o.code != landlordhost::kTableMessageCode)
                fuzz::Fail("a message to no seat or of another code");
            JsonDocument d;
            d.Parse(o.body.c_str(), o.body.size());
            if (d.HasParseError() || !d.IsObject())
                fuzz::Fail("a message that is no JSON object");
            for (const char* key : {"seat", "type", "next", "result", "wild", "level"})
                if (!d.HasMember(key) || !d[key].IsInt())
                    fuzz::Fail("a message without one of its numbers");
            if (!d.HasMember("players") || !d["players"].IsArray() || (int)d["players"].Size() != seats)
                fuzz::Fail("a message without every seat's record");
            if (!d.HasMember("text") || !d["text"].IsString() || !d.HasMember("extra") || !d["extra"].IsArray())
                fuzz::Fail("a message without its text or extra");
        }
    }

    void CheckTable(const landlordhost::LandlordTable& t)
    {
        const int seats = t.SeatCount();
        const int decks = landlordhost::LayoutFor(seats).decks;
        std::map<std::pair<int, int>, int> held;
        size_t count = 0;
        for (int s = 1; s <= seats; ++s)
            for (const landlordhost::Card& c : t.Held(s))
            {
                if (++held[{c.rank, c.suit}] > decks)
                    fuzz::Fail("a card held more often than the decks have it");
                ++count;
            }
        if (count > landlordhost::MakeDeck(decks).size())
            fuzz::Fail("more cards held than the decks have");
        if (t.TurnSeat() < 0 || t.TurnSeat() > seats)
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

    std::string CardJson(const landlordhost::Card& c)
    {
        return "{\"rank\":" + std::to_string(c.rank) + ",\"suit\":" + std::to_string(c.suit) + ",\"weight\":" + std::to_string(c.weight) +
               ",\"tag\":" + std::to_string(c.tag) + "}";
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0], false);  // a hand makes many allocations
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t pick = input.Byte();
    landlordhost::LandlordVariant variant;
    variant.seats = (pick & 1) != 0 ? 4 : 3;
    variant.wild = (pick & 2) != 0;
    variant.noShuffle = (pick & 4) != 0;
    landlordhost::LandlordTable table(variant);
    tablehost::DealRandom random(pick >> 3);
    tablehost::Outbox out;
    table.Deal(random, out);
    CheckMessages(out, variant.seats);
    while (input.Left() > 0)
    {
        const uint8_t op = input.Byte();
        const int seat = 1 + input.Byte() % variant.seats;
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
                const int32_t code = kLandlordCodes[(bytes.empty() ? 0 : (uint8_t)bytes[0]) % 5];
                const int value = bytes.size() > 1 ? (int)(uint8_t)bytes[1] % 12 - 1 : 0;
                body = "{\"seat\":" + std::to_string(seat - 1) + ",\"code\":" + std::to_string(code) + ",\"value\":" + std::to_string(value);
                const std::vector<landlordhost::Card>& hand = table.Held(seat);
                if (code == 1002 && !hand.empty())
                {
                    body += ",\"cards\":[";
                    for (size_t k = 2; k + 2 < bytes.size() + 1; k += 3)
                    {
                        landlordhost::Card c = hand[(uint8_t)bytes[k] % hand.size()];
                        if (k + 1 < bytes.size() && ((uint8_t)bytes[k + 1] & 1) != 0)
                        {
                            c.tag = -1;
                            c.weight = k + 2 < bytes.size() ? (uint8_t)bytes[k + 2] % 110 : 0;
                        }
                        body += (k > 2 ? "," : "") + CardJson(c);
                    }
                    body += "]";
                }
                body += "}";
                break;
            }
            case 2:
            {
                const int turn = table.TurnSeat();
                if (turn == 0)
                    continue;
                if (!table.Apply(turn, table.BotMove(turn), out))
                    fuzz::Fail("the bot's move was refused");
                CheckMessages(out, variant.seats);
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
                CheckMessages(out, variant.seats);
                CheckTable(table);
                continue;
            }
        }
        tablehost::Outbox before;
        table.Snapshot(seat, before);
        const tablehost::Judgement j = table.Judge(seat, landlordhost::kTableMessageCode, body);
        if (j.verdict == tablehost::Verdict::kMove)
        {
            if (!table.Apply(seat, j.move, out))
                fuzz::Fail("a judged move did not apply");
        }
        else
        {
            table.Refuse(seat, j, out);
            if (out.size() != 1 || out[0].seat != seat)
                fuzz::Fail("a refusal not to its sender alone");
            tablehost::Outbox after;
            table.Snapshot(seat, after);
            if (before.size() != after.size() || (!before.empty() && before[0].body != after[0].body))
                fuzz::Fail("a refused action changed the table");
        }
        CheckMessages(out, variant.seats);
        CheckTable(table);
    }
    return 0;
}
