// What the chip table on the host takes from clients: texts of any bytes and of any seat,
// records of every length built from any values (the sender's own seat and the table's step
// mostly right), between the bots' moves, the hand's end and the next deal. The first byte
// picks the seat count and the seed. Then chunks of an op byte, a seat byte and a length byte
// with that many bytes:
//   op % 4 == 0: the bytes as the record's text
//   1: a record of the length the first byte picks (look, fold, show, stake, compare, table)
//      with int fields from the next bytes; seat and step are the sender's and the table's
//      unless the second byte is odd
//   2: the bot's move for the seat to act, which the table must take
//   3: a finished hand settled, the table back to waiting and dealt again
// After each chunk: a refused record changed nothing and was answered to its sender alone, a
// judged move applies, every record the host writes is of a known length, no card is dealt
// twice, a finished hand's score sums to zero.
#include <set>
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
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
            if (o.seat < 1 || o.seat > seats || o.code != kTableMessageCode || !shedhost::DecodeRecordText(o.body, &bytes))
                fuzz::Fail("a message to no seat, of another code or not Base64");
            const size_t n = bytes.size();
            if (n != kLookBytes && n != kFoldBytes && n != kShowBytes && n != kStakeBytes && n != kCompareBytes && n != kTableBytes)
                fuzz::Fail("a record of no known length");
        }
    }

    void CheckTable(const ChipTable& t)
    {
        std::set<int> dealt;
        for (int s = 1; s <= t.SeatCount(); ++s)
            dealt.insert(t.HandOf(s).begin(), t.HandOf(s).end());
        if (dealt.size() != (size_t)(kHandCards * t.SeatCount()))
            fuzz::Fail("a card dealt twice");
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
    ChipTable table(seats);
    tablehost::DealRandom random(pick >> 2);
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
                const int32_t step = honest ? table.Step() : IntAt(bytes, 3);
                switch ((bytes.empty() ? 0 : (uint8_t)bytes[0]) % 6)
                {
                    case 0: record = WriteLook({who}); break;
                    case 1: record = WriteFold({who, IntAt(bytes, 4)}); break;
                    case 2: record = WriteShow({who, IntAt(bytes, 4), 0}); break;
                    case 3: record = WriteStake({who, IntAt(bytes, 4), 0, 0, step, who}); break;
                    case 4:
                    {
                        CompareRecord r;
                        r.seat = who;
                        r.target = IntAt(bytes, 4);
                        r.step = step;
                        r.mode = IntAt(bytes, 5) % 3;
                        record = WriteCompare(r);
                        break;
                    }
                    default: record = WriteTable(table.TableFor(seat)); break;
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
        const std::string before = WriteTable(table.TableFor(seat));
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
            if (WriteTable(table.TableFor(seat)) != before)
                fuzz::Fail("a refused record changed the table");
        }
        CheckMessages(out, seats);
        CheckTable(table);
    }
    return 0;
}
