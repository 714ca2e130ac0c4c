// What the climbing table on the host takes from clients: record texts of any content, of any
// seat, the seat's returned state with a play of cards chosen by the input (held ones, or with
// the top bit any id) and any count and seat fields, and returned states with bytes changed
// anywhere, between the bots' moves, the round's end and the next deal. The first byte seeds
// the deal and the second picks the player count (3..5) and the room options. Then chunks of
// an op byte, a seat byte and a length byte with that many bytes:
//   op % 4 == 0: the bytes as the message's text
//   1: the seat's state with play.seat and play.count from the first two bytes, then per byte
//      a card, written with its length character as a client writes it
//   2: the seat's state written, then per three bytes an offset (two bytes) and a new byte there
//   3: the bot's move for the seat to act, which the table must take; after a finished round
//      its end, the table waiting and a new deal
// After each chunk: a refused record changed nothing and is answered to its sender alone (a
// client's own settlement with nothing), a judged move applies, every message is a record of
// a known length for a seat of the table, no card is held twice, hands and cards left agree, a
// finished coin table sums to zero and its points are 100 a pack.
#include <set>
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/Climbing/ClimbingTable.h"

namespace
{
    using namespace climbinghost;

    constexpr uint8_t kAnyValueBit = 0x80;
    constexpr size_t kPlayTextAt = 12;
    const char* const kRoomTexts[] = {"", "000000000", "101101011", "100000011", "000100010"};

    std::vector<uint8_t> WithClientText(std::vector<uint8_t> bytes, const std::string& text)
    {
        for (size_t i = kPlayTextAt; i < kPlayBytes; ++i)
            bytes[i] = 0;
        if (text.size() + 1 > kCardTextBytes)
            return bytes;
        bytes[kPlayTextAt] = (uint8_t)text.size();
        for (size_t i = 0; i < text.size(); ++i)
            bytes[kPlayTextAt + 1 + i] = (uint8_t)text[i];
        return bytes;
    }

    void CheckMessages(const tablehost::Outbox& out, int players)
    {
        for (const tablehost::Outgoing& o : out)
        {
            if (o.plainId)
            {
                if (o.code != kServerNoticeId)
                    fuzz::Fail("a plain message that is no notice");
                continue;
            }
            if (o.seat < 1 || o.seat > players || o.code != kTableMessageCode)
                fuzz::Fail("a message to no seat or of another code");
            std::vector<uint8_t> bytes;
            if (!DecodeText(o.body, &bytes))
                fuzz::Fail("a message that is no Base64");
            if (bytes.size() != kSnapshotBytes && bytes.size() != kSettleBytes && bytes.size() != kSeatBytes)
                fuzz::Fail("a record of no known length");
        }
    }

    void CheckTable(const ClimbingTable& t, int players)
    {
        std::set<int32_t> seen;
        const State s = t.StateFor(0);
        for (int seat = 1; seat <= players; ++seat)
        {
            const std::vector<int32_t> hand = t.Hand(seat);
            if (hand.size() != s.cardsLeft[(size_t)seat - 1])
                fuzz::Fail("a hand and its cards left differ");
            for (int32_t id : hand)
                if (id < 1 || id > kPackCards * players || !seen.insert(id).second)
                    fuzz::Fail("a card off the packs or held twice");
        }
        if (t.TurnSeat() < 0 || t.TurnSeat() > players)
            fuzz::Fail("a turn of no seat");
        if (t.HandOver() && !t.RoomRules().room)
        {
            int64_t sum = 0;
            for (int64_t v : t.Settle())
                sum += v;
            int points = 0;
            for (int p : t.Points())
                points += p;
            if (sum != 0 || points != 100 * players)
                fuzz::Fail("a coin table's settlement that does not sum to zero");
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
    tablehost::DealRandom random(input.Byte());
    const uint8_t shape = input.Byte();
    const int players = kFewestPlayers + shape % 3;
    const std::string roomText = kRoomTexts[(shape / 3) % 5];
    ClimbingTable table(players, roomText.empty() ? Options{} : RoomOptions(roomText));
    tablehost::Outbox out;
    table.Deal(random, out);
    CheckMessages(out, players);
    while (input.Left() > 0)
    {
        const uint8_t op = input.Byte();
        const int seat = 1 + input.Byte() % players;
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
                State s = table.StateFor(seat);
                s.play = Play{bytes.size() > 0 ? bytes[0] % 6 : seat, bytes.size() > 1 ? bytes[1] % 24 : 0, 0, {}};
                const std::vector<int32_t> held = table.Hand(seat);
                std::vector<int32_t> cards;
                for (size_t k = 2; k < bytes.size(); ++k)
                    if ((bytes[k] & kAnyValueBit) != 0 || held.empty())
                        cards.push_back(bytes[k] & ~kAnyValueBit);
                    else
                        cards.push_back(held[bytes[k] % held.size()]);
                body = EncodeText(WithClientText(WriteState(s), JoinCards(cards)));
                break;
            }
            case 2:
            {
                std::vector<uint8_t> written = WriteState(table.StateFor(seat));
                for (size_t k = 0; k + 2 < bytes.size(); k += 3)
                    written[((size_t)bytes[k] << 8 | bytes[k + 1]) % written.size()] = bytes[k + 2];
                body = EncodeText(written);
                break;
            }
            case 3:
            {
                const int turn = table.TurnSeat();
                if (turn != 0 && !table.Apply(turn, table.BotMove(turn), out))
                    fuzz::Fail("the bot's move was refused");
                CheckTable(table, players);
                if (table.HandOver())
                {
                    table.EndHand({}, 10, out);
                    table.ToWaiting(out);
                    table.Deal(random, out);
                }
                CheckMessages(out, players);
                CheckTable(table, players);
                continue;
            }
        }
        const std::vector<uint8_t> before = WriteSnapshot(table.StateFor(0), table.DeckFor(0));
        const tablehost::Judgement j = table.Judge(seat, kTableMessageCode, body);
        if (j.verdict == tablehost::Verdict::kMove)
        {
            if (!table.Apply(seat, j.move, out))
                fuzz::Fail("a judged move did not apply");
        }
        else
        {
            if (WriteSnapshot(table.StateFor(0), table.DeckFor(0)) != before)
                fuzz::Fail("a refused record changed the table");
            table.Refuse(seat, j, out);
            const size_t expected = j.move.kind == kSettleLogged ? 0 : 2;
            if (out.size() != expected || (expected == 2 && (out[0].seat != seat || out[1].seat != seat)))
                fuzz::Fail("a refusal not to its sender alone");
        }
        CheckMessages(out, players);
        CheckTable(table, players);
    }
    return 0;
}
