// What the bull table on the host takes from clients: texts of any bytes and of any seat, bets
// and multi-bets of any values, between the table's clock, the round's end and the next deal.
// The first byte picks the seat count and the seed, the second the seats' coins. Then chunks of
// an op byte, a seat byte and a length byte with that many bytes:
//   op % 5 == 0: the bytes as a record (its Base64 text)      4: the bytes as the text itself
//   1: a bet with its area and amount from the next bytes; the seat is the sender's unless the
//      first byte is odd                                       2: a multi-bet alike
//   3: the table's clock, when it runs; else a finished round settled, back to waiting, dealt
// After each chunk: a refused record changed nothing and was answered to its sender alone, a
// judged move applies, every message is a record the client knows, no seat's bets pass a fifth
// of its coins, no area passes the house's cover and no loss passes five times its bets.
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/Bull/BullTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace
{
    using namespace bullhost;
    constexpr int kMostFuzzSeats = 5;
    constexpr int64_t kCoinStep = 7919;  // coins per step of the second byte

    void CheckMessages(const tablehost::Outbox& out, int seats)
    {
        static const size_t kKnown[] = {kSeatNoticeBytes, kSeatPairBytes, kBetBytes, kTotalsBytes, kMultiBetBytes, kReviewBytes,
                                        kBatchBytes, kNameListBytes, kWinnerListBytes, kSnapshotBytes};
        for (const tablehost::Outgoing& o : out)
        {
            if (o.plainId)
                continue;  // the server's notice of a refusal
            std::string bytes;
            if (o.seat < 1 || o.seat > seats || !shedhost::DecodeRecordText(o.body, &bytes))
                fuzz::Fail("a message to no seat or not a record");
            bool known = false;
            for (size_t k : kKnown)
                known = known || bytes.size() == k;
            if (!known)
                fuzz::Fail("a record of a length the client does not know");
        }
    }

    void CheckTable(const BullTable& t, const std::vector<int64_t>& coins)
    {
        for (int s = 1; s <= t.WireSeats(); ++s)
        {
            int64_t bets = 0;
            for (int a = 1; a <= kAreas; ++a)
                bets += t.BetOf(s, a);
            if (s <= t.SeatCount() && bets * kMostMultiple > coins[(size_t)s - 1])
                fuzz::Fail("a seat's bets past a fifth of its coins");
            if (t.HandOver() && t.NetOf(s) < -bets * kMostMultiple)
                fuzz::Fail("a loss past five times the bets");
        }
        for (int a = 1; a <= kAreas; ++a)
            if (t.AreaTotal(a) > kHouseCover / (kMostMultiple * kAreas))
                fuzz::Fail("an area past the house's cover");
    }

    int32_t IntAt(const std::string& b, size_t i)
    {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
            v |= (uint32_t)(i + k < b.size() ? (uint8_t)b[i + k] : 0) << (8 * k);
        return (int32_t)v;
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
    const uint8_t pick = input.Byte();
    const int seats = 1 + pick % kMostFuzzSeats;
    const int64_t coinsEach = (int64_t)input.Byte() * kCoinStep;
    BullTable table(seats, {"甲", "乙"});
    std::vector<int64_t> coins((size_t)seats, coinsEach);
    for (int s = 1; s <= seats; ++s)
        table.SeatCoins(s, coinsEach);
    tablehost::DealRandom random(pick >> 3);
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
        const bool honest = bytes.empty() || ((uint8_t)bytes[0] & 1) == 0;
        const uint8_t who = honest ? (uint8_t)seat : (uint8_t)(bytes.size() > 1 ? bytes[1] : 0);
        switch (op % 5)
        {
            case 0: record = shedhost::EncodeRecordText(bytes); break;
            case 4: record = bytes; break;
            case 1:
            {
                BetRecord r;
                r.seat = who;
                r.area = (uint8_t)(bytes.size() > 2 ? bytes[2] : 0);
                r.amount = IntAt(bytes, 3);
                record = shedhost::EncodeRecordText(WriteBet(r));
                break;
            }
            case 2:
            {
                MultiBetRecord r;
                r.seat = who;
                for (int a = 0; a < kAreas; ++a)
                    r.areaAmounts[a] = IntAt(bytes, 2 + 4 * (size_t)a);
                record = shedhost::EncodeRecordText(WriteMultiBet(r));
                break;
            }
            case 3:
            {
                if (table.TableClock())
                {
                    if (!table.Apply(table.TurnSeat(), table.BotMove(table.TurnSeat()), out))
                        fuzz::Fail("the table's clock was refused");
                }
                else if (table.HandOver())
                {
                    const std::vector<int64_t> units = table.Settle();
                    for (int s = 0; s < seats; ++s)
                    {
                        coins[(size_t)s] = coins[(size_t)s] + units[(size_t)s] < 0 ? 0 : coins[(size_t)s] + units[(size_t)s];
                        table.SeatCoins(s + 1, coins[(size_t)s]);
                    }
                    table.EndHand(units, 1, out);
                    table.ToWaiting(out);
                    table.Deal(random, out);
                }
                CheckMessages(out, seats);
                CheckTable(table, coins);
                continue;
            }
        }
        const std::string before = WriteSnapshot(table.SnapshotFor(-1));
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
            if (WriteSnapshot(table.SnapshotFor(-1)) != before)
                fuzz::Fail("a refused record changed the table");
        }
        CheckMessages(out, seats);
        CheckTable(table, coins);
    }
    return 0;
}
