// What the AI card table on the host takes from clients: record texts of any content, of any
// seat, the seat's own record with its action fields and cards chosen by the input, and packed
// records with bytes changed anywhere, between the bots' moves (through the card-AI library),
// the deal's end and the next deal. The first byte seeds the deal. Then chunks of an op byte,
// a seat byte and a length byte with that many bytes:
//   op % 4 == 0: the bytes as the message's text
//   1: the seat's record with bidSeat, bidValue, choiceSeat, choice and play.seat from the first
//      five bytes, then per byte a card: one the seat holds, or with the top bit any value
//   2: the seat's record packed, then per three bytes an offset (two bytes) and a new byte there
//   3: the bot's move for the seat to act, which the table must take; after a finished deal its
//      result, the table waiting and a new deal
// After each chunk: a refused record changed nothing and is answered to its sender alone, a
// judged move applies, every message is a 1608-byte record for a seat with a known phase, no
// card is in the table twice, the turn is a seat or none, a finished deal sums to zero.
#include <set>
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardMoves.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardTable.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"

namespace
{
    using namespace aicardhost;

    constexpr uint8_t kKnownPhases[] = {kPhaseWaiting, kPhaseBiddingStarts, kPhaseBidding, kPhasePlaying, kPhaseAbandoned, kPhaseResult, kPhaseChoice};
    constexpr uint8_t kAnyValueBit = 0x80;
    constexpr int kMostHeld = 20;

    std::string BodyOf(const std::vector<uint8_t>& bytes) { return shedhost::EncodeRecordText(std::string(bytes.begin(), bytes.end())); }

    void CheckMessages(const tablehost::Outbox& out)
    {
        for (const tablehost::Outgoing& o : out)
        {
            if (o.plainId)
            {
                if (o.code != kServerNoticeId)
                    fuzz::Fail("a plain message that is no notice");
                continue;
            }
            if (o.seat < 1 || o.seat > kSeats || o.code != kTableMessageCode)
                fuzz::Fail("a message to no seat or of another code");
            std::string bytes;
            Record r;
            if (!shedhost::DecodeRecordText(o.body, &bytes) || !Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &r))
                fuzz::Fail("a message that is no record");
            bool known = false;
            for (uint8_t p : kKnownPhases)
                known = known || p == r.phase;
            if (!known || r.turnSeat > kSeats)
                fuzz::Fail("a record of no phase or no seat");
        }
    }

    void CheckTable(const AiCardTable& t)
    {
        const Record all = t.RecordFor(0);
        std::set<int32_t> seen;
        for (const CardInfo& c : all.cards)
            if (!DeckValue(c.value) || !seen.insert(c.value).second)
                fuzz::Fail("a card off the deck or in the table twice");
        for (int s = 1; s <= kSeats; ++s)
            if ((int)t.Held(s).size() > kMostHeld)
                fuzz::Fail("a seat holding more than a landlord's hand");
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
    AiCardTable table;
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
        const std::vector<uint8_t> bytes(at, at + taken);
        out.clear();
        std::string body;
        switch (op % 4)
        {
            case 0: body.assign(bytes.begin(), bytes.end()); break;
            case 1:
            {
                Record r = table.RecordFor(seat);
                uint8_t* fields[] = {&r.bidSeat, &r.bidValue, &r.choiceSeat, &r.choice, &r.play.seat};
                size_t k = 0;
                for (; k < bytes.size() && k < 5; ++k)
                    *fields[k] = bytes[k] % 5;
                const std::vector<int32_t> held = table.Held(seat);
                std::vector<int32_t> cards;
                for (; k < bytes.size(); ++k)
                    if ((bytes[k] & kAnyValueBit) != 0 || held.empty())
                        cards.push_back(bytes[k] & ~kAnyValueBit);
                    else
                        cards.push_back(held[bytes[k] % held.size()]);
                r.play.cards = PackText(JoinCards(cards));
                body = BodyOf(Pack(r));
                break;
            }
            case 2:
            {
                std::vector<uint8_t> packed = Pack(table.RecordFor(seat));
                for (size_t k = 0; k + 2 < bytes.size(); k += 3)
                    packed[((size_t)bytes[k] << 8 | bytes[k + 1]) % packed.size()] = bytes[k + 2];
                body = BodyOf(packed);
                break;
            }
            case 3:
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
                CheckMessages(out);
                CheckTable(table);
                continue;
            }
        }
        const Record before = table.RecordFor(0);
        const tablehost::Judgement j = table.Judge(seat, kTableMessageCode, body);
        if (j.verdict == tablehost::Verdict::kMove)
        {
            if (!table.Apply(seat, j.move, out))
                fuzz::Fail("a judged move did not apply");
        }
        else
        {
            if (!(table.RecordFor(0) == before))
                fuzz::Fail("a refused record changed the table");
            table.Refuse(seat, j, out);
            if (out.size() != 2 || out[0].seat != seat || out[1].seat != seat)
                fuzz::Fail("a refusal not to its sender alone");
        }
        CheckMessages(out);
        CheckTable(table);
    }
    return 0;
}
