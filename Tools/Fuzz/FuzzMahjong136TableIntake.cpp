// What the 136-tile table on the host takes from clients: command texts of any content from
// any seat, commands of values the input chooses (tiles the seat holds or any value), and the
// bot's move for the seat to act, through whole hands of every variant. The first byte picks
// the variant (its KindNumber, mod 7) and seeds the deal. Then chunks of an op byte, a seat
// byte and a length byte with that many bytes:
//   op % 3 == 0: the bytes as the message's text
//   1: a command packed as the client packs it: the code from the first byte (one of the
//      command codes, or with the top bit any value), the seat's number, then per byte a tile
//      the seat holds, or with the top bit the byte's low bits as a value
//   2: the bot's move for the seat to act, which the table must take; after a finished hand
//      its result, the table waiting and a new deal
// After each chunk: a refused command changed nothing and is answered to its sender alone,
// a judged move applies, every tile is somewhere once, a finished hand sums to zero.
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/Mahjong136/Mahjong136Table.h"

namespace
{
    using namespace mj136host;

    constexpr int kKinds = 7;
    constexpr uint8_t kAnyValueBit = 0x80;
    constexpr int32_t kCodes[] = { kDiscard, kWin, kSequence, kTriplet, kQuad, kPass, kAck, kViewSeat };

    // Everything the seats could see, to show a refusal changed nothing.
    std::string Picture(const Mahjong136Table& t)
    {
        std::string all;
        for (int seat = 1; seat <= kSeats; ++seat)
        {
            tablehost::Outbox out;
            t.Snapshot(seat, out);
            for (const auto& o : out)
                all += o.body;
            all += t.OfferOf(seat).answered ? '1' : '0';
        }
        return all + std::to_string(t.TurnSeat());
    }

    void CheckTable(const Mahjong136Table& t)
    {
        size_t tiles = t.WallLeft() + (t.Marker() == kNoTile ? 0 : 1);
        for (int s = 1; s <= kSeats; ++s)
        {
            tiles += t.Hand(s).size() + t.Discards(s).size();
            for (const Meld& m : t.Melds(s))
                tiles += m.tiles.size();
        }
        if (tiles != (size_t)kWallTiles)
            fuzz::Fail("a tile lost or made");
        if (t.TurnSeat() < 0 || t.TurnSeat() > kSeats)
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
    const uint8_t first = input.Byte();
    Variant variant;
    VariantOf(first % kKinds, &variant);
    Mahjong136Table table(variant);
    tablehost::DealRandom random(first);
    tablehost::Outbox out;
    table.Deal(random, out);
    CheckTable(table);
    while (input.Left() > 0)
    {
        const uint8_t op = input.Byte();
        const int seat = 1 + input.Byte() % kSeats;
        size_t taken = 0;
        const uint8_t* at = input.Take(input.Byte(), taken);
        const std::vector<uint8_t> bytes(at, at + taken);
        out.clear();
        std::string body;
        switch (op % 3)
        {
            case 0: body.assign(bytes.begin(), bytes.end()); break;
            case 1:
            {
                std::vector<int32_t> values;
                const uint8_t code = bytes.empty() ? 0 : bytes[0];
                values.push_back((code & kAnyValueBit) != 0 ? (int32_t)(code & ~kAnyValueBit) : kCodes[code % std::size(kCodes)]);
                values.push_back(seat - 1);
                const Tiles& held = table.Hand(seat);
                for (size_t k = 1; k < bytes.size(); ++k)
                    if ((bytes[k] & kAnyValueBit) != 0 || held.empty())
                        values.push_back(bytes[k] & ~kAnyValueBit);
                    else
                        values.push_back(held[bytes[k] % held.size()]);
                body = PackCommand(values, 0);
                break;
            }
            case 2:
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
                CheckTable(table);
                continue;
            }
        }
        const std::string before = Picture(table);
        const tablehost::Judgement j = table.Judge(seat, kTableMessageCode, body);
        if (j.verdict == tablehost::Verdict::kMove)
        {
            if (!table.Apply(seat, j.move, out))
                fuzz::Fail("a judged move did not apply");
        }
        else
        {
            if (Picture(table) != before)
                fuzz::Fail("a refused command changed the table");
            table.Refuse(seat, j, out);
            for (const auto& o : out)
                if (o.seat != seat)
                    fuzz::Fail("a refusal not to its sender alone");
        }
        CheckTable(table);
    }
    return 0;
}
