// What the two-deck table on the host takes from clients: texts of any bytes and of any seat,
// and the seat's own record returned with an action of any values (a bid, a trump suit, a
// kitty or a play of cards picked from its hand or made up, a concession) and other bytes
// rewritten, between the bots' moves, the hand's end and the next deal. The first byte is the
// seed. Then chunks of an op byte, a seat byte and a length byte with that many bytes:
//   op % 4 == 0: the bytes as the record's text
//   1: the seat's record: the next byte picks the type, the rest the action's values, and
//      every third byte after that rewrites a byte of the record somewhere
//   2: the bot's move for the seat to act, which the table must take
//   3: a finished hand settled, the table back to waiting and dealt again
// After each chunk: a refused record changed nothing and was answered to its sender alone, a
// judged move applies, every record the host writes reads back whole, no card is held more
// often than the two packs hold it, a finished hand's score sums to zero.
#include <array>
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/Games/TwoDeck/TwoDeckTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace
{
    using namespace twodeckhost;

    constexpr uint8_t kTypes[] = {kBiddingRecord, kTrumpRecord, kBurialRecord, kPlayRecord, kResultRecord, kRevealRecord};

    void CheckMessages(const tablehost::Outbox& out)
    {
        for (const tablehost::Outgoing& o : out)
        {
            if (o.plainId)
                continue;  // the server's notice of a refusal
            std::string bytes;
            TableRecord r;
            if (o.seat < 1 || o.seat > kSeats || o.code != kTableMessageCode || !shedhost::DecodeRecordText(o.body, &bytes) || !ReadTable(bytes, &r))
                fuzz::Fail("a message to no seat, of another code or not a whole record");
        }
    }

    void CheckTable(const TwoDeckTable& t)
    {
        std::array<int, kKinds> held{};
        for (int s = 1; s <= kSeats; ++s)
            for (int k : t.HandOf(s))
                ++held[(size_t)k];
        // While the declarer buries, the kitty is in its hand.
        if (t.PhaseNow() != kBurialPhase)
            for (int k : t.Kitty())
                ++held[(size_t)k];
        for (int n : held)
            if (n > kPackCards / kKinds)
                fuzz::Fail("a card held more often than the packs hold it");
        if (t.HandOver())
        {
            int64_t sum = 0;
            for (int64_t v : t.Settle())
                sum += v;
            if (sum != 0)
                fuzz::Fail("a score that does not sum to zero");
        }
    }

    std::string SeatRecord(const TwoDeckTable& table, int seat, const std::string& bytes)
    {
        TableRecord r = table.RecordFor(seat);
        const uint8_t pick = bytes.empty() ? 0 : (uint8_t)bytes[0];
        r.recordType = kTypes[pick % sizeof kTypes];
        const std::vector<int>& hand = table.HandOf(seat);
        std::vector<WireCard> cards;
        for (size_t i = 1; i < bytes.size() && i <= 12; ++i)
        {
            const uint8_t b = (uint8_t)bytes[i];
            // From the hand mostly; a made-up card otherwise.
            const int kind = (b & 0x80) == 0 && !hand.empty() ? hand[b % hand.size()] : b % kKinds;
            const bool odd = (b & 0x40) != 0 && (b & 0x80) != 0;
            cards.push_back({(uint8_t)(odd ? b % 7 : SuitOf(kind)), (uint8_t)(odd ? b : FaceOf(kind)), (uint8_t)GroupOf(kind, table.TrumpSuit()),
                             (int8_t)StrengthOf(kind, table.TrumpSuit())});
        }
        const size_t count = bytes.size() > 1 ? (uint8_t)bytes[1] % (cards.size() + 1) : 0;
        cards.resize(count);
        switch (r.recordType)
        {
            case kBiddingRecord: r.bids[seat - 1] = bytes.size() > 1 ? (uint8_t)bytes[1] : 0; break;
            case kTrumpRecord: r.trumpSuit = bytes.size() > 1 ? (uint8_t)bytes[1] % 7 : 0; break;
            case kBurialRecord: r.kitty = cards; break;
            case kPlayRecord: r.actorCards = cards; break;
            default: break;
        }
        std::string wire = WriteTable(r);
        for (size_t i = 13; i + 2 < bytes.size(); i += 3)
        {
            const size_t at = ((size_t)(uint8_t)bytes[i] << 8 | (uint8_t)bytes[i + 1]) * 5 % wire.size();
            wire[at] = bytes[i + 2];
        }
        return shedhost::EncodeRecordText(wire);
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
    TwoDeckTable table;
    tablehost::DealRandom random(input.Byte());
    tablehost::Outbox out;
    table.Deal(random, out);
    CheckMessages(out);
    while (input.Left() > 0)
    {
        const uint8_t op = input.Byte();
        const int seat = 1 + input.Byte() % kSeats;
        size_t taken = 0;
        const uint8_t* at = input.Take(input.Byte(), taken);
        const std::string bytes(reinterpret_cast<const char*>(at), taken);
        out.clear();
        std::string record;
        switch (op % 4)
        {
            case 0: record = bytes; break;
            case 1: record = SeatRecord(table, seat, bytes); break;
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
        std::string before;
        for (int s = 1; s <= kSeats; ++s)
            before += WriteTable(table.RecordFor(s));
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
            std::string after;
            for (int s = 1; s <= kSeats; ++s)
                after += WriteTable(table.RecordFor(s));
            if (after != before)
                fuzz::Fail("a refused record changed the table");
        }
        CheckMessages(out);
        CheckTable(table);
    }
    return 0;
}
