// What the banker table (the chip game's variant B) on the host takes from clients: texts of
// any bytes and of any seat, bid, stake and open records of any values, between the bots' moves,
// the hand's end and the next deal. The first byte picks the seat count, the card order and the
// seed. Then chunks of an op byte, a seat byte and a length byte with that many bytes:
//   op % 4 == 0: the bytes as the record's text
//   1: a bid, stake or open record (by the first byte) with its seat and value from the next
//      bytes; the seat is the sender's unless the second byte is odd
//   2: the bot's move for the seat to act, which the table must take
//   3: a finished hand settled, the table back to waiting and dealt again
// After each chunk: a refused record changed nothing and was answered to its sender alone, a
// judged move applies, every record the host writes is a table, a finished hand sums to zero.
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/Chip/ChipBTable.h"
#include "Tools/LocalPlatform/Games/Chip/ChipTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace
{
    using namespace chiphost;

    void CheckMessages(const tablehost::Outbox& out, int seats)
    {
        for (const tablehost::Outgoing& o : out)
        {
            if (o.plainId)
                continue;  // the server's notice of a refusal
            std::string bytes;
            if (o.seat < 1 || o.seat > seats || !shedhost::DecodeRecordText(o.body, &bytes) || bytes.size() != kTableBytes)
                fuzz::Fail("a message to no seat or not a table record");
        }
    }

    void CheckTable(const ChipBTable& t)
    {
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

    int32_t IntAt(const std::string& b, size_t i) { return i < b.size() ? (int32_t)(int8_t)b[i] : 0; }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0], false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t pick = input.Byte();
    const int seats = kFewestSeats + pick % 3;
    BankerVariant variant;
    variant.fourCardOrder = (pick & 4) != 0;
    variant.smallStakes = (pick & 8) != 0;
    ChipBTable table(seats, variant);
    tablehost::DealRandom random(pick >> 4);
    tablehost::Outbox out;
    table.Deal(random, out);
    CheckMessages(out, seats);
    while (input.Left() > 0)
    {
        const uint8_t op = input.Byte();
        const int seat = 1 + input.Byte() % seats;
        size_t taken = 0;
        const uint8_t* at = input.Take(input.Byte(), taken);
        const std::string bytes(reinterpret_cast<const char*>(at), taken);
        out.clear();
        std::string record;
        switch (op % 4)
        {
            case 0: record = bytes; break;
            case 1:
            {
                const bool honest = bytes.size() < 2 || ((uint8_t)bytes[1] & 1) == 0;
                const int32_t who = honest ? seat : IntAt(bytes, 2);
                const int32_t value = IntAt(bytes, 3);
                switch ((bytes.empty() ? 0 : (uint8_t)bytes[0]) % 3)
                {
                    case 0: record = WriteBid({who, value}); break;
                    case 1: record = WriteBStake({who, value, 1}); break;
                    default: record = WriteOpen({who, value}); break;
                }
                record = shedhost::EncodeRecordText(record);
                break;
            }
            case 2:
            {
                const int turn = table.TurnSeat();
                if (turn == 0)
                    continue;
                if (!table.Apply(turn, table.BotMove(turn), out))
                    fuzz::Fail("the bot's move was refused");
                CheckMessages(out, seats);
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
                CheckMessages(out, seats);
                CheckTable(table);
                continue;
            }
        }
        const std::string before = WriteBTable(table.TableFor(seat));
        const tablehost::Judgement j = table.Judge(seat, kTableMessageCode, record);
        if (j.verdict == tablehost::Verdict::kMove)
        {
            if (!table.Apply(seat, j.move, out))
                fuzz::Fail("a judged move did not apply");
        }
        else
        {
            table.Refuse(seat, j, out);
            for (const tablehost::Outgoing& o : out)
                if (o.seat != seat)
                    fuzz::Fail("a refusal not to its sender alone");
            if (WriteBTable(table.TableFor(seat)) != before)
                fuzz::Fail("a refused record changed the table");
        }
        CheckMessages(out, seats);
        CheckTable(table);
    }
    return 0;
}
