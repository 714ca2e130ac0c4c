// What card game 2's table on the host takes from clients: texts of any bytes and of any seat,
// returned full states whose play names the turn hand's own cards or any codes, short records
// (seat actions, calls, auto-play switches) of any bytes, between the bots' moves, the round's
// end and the next deal. The first byte picks the seed and, odd, the variant of all 162 cards.
// Then chunks of an op byte, a seat byte and a length byte with that many bytes:
//   op % 5 == 0: the bytes as the message's text
//   1: the seat's own state with a play: hand (first byte % 5), count (second % 6) of the hand's
//      cards from the third byte on, or those bytes as codes when the second byte is >= 128
//   2: the bot's move for the seat to act, which the table must take
//   3: a finished round settled, the table back to waiting and dealt again
//   4: the bytes padded or cut to a 3, 16 or 28-byte record (by the first byte)
// After each chunk: a refused message changed nothing and was answered to its sender alone, a
// judged move applies, every message is one of the game's records, no card is in two places,
// the cards left are the cards held, the turn is a seat or none, a finished round's score sums
// to zero and its points to the pack's 300.
#include <string>
#include <vector>

#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/LocalPlatform/Games/CardGame2/CardGame2Table.h"
#include "Tools/LocalPlatform/Games/Shed/ShedTableRecords.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace
{
    namespace host = cardgame2host;
    using host::CardGame2Table;

    constexpr int kPackPoints = 300;

    void CheckMessages(const tablehost::Outbox& out)
    {
        for (const tablehost::Outgoing& o : out)
        {
            if (o.plainId)
                continue;  // the server's notice of a refusal
            if (o.seat < 1 || o.seat > host::kSeats || o.code != host::kTableMessageCode)
                fuzz::Fail("a message to no seat or of another code");
            std::string bytes;
            if (!shedhost::DecodeRecordText(o.body, &bytes))
                fuzz::Fail("a message that is no Base64");
            const size_t n = bytes.size();
            if (n != host::kActionBytes && n != host::kAutoPlayBytes && n != host::kCallBytes && n != host::kFullStateBytes)
                fuzz::Fail("a message of no record's length");
        }
    }

    void CheckTable(const CardGame2Table& t)
    {
        for (int s = 1; s <= host::kSeats; ++s)
            if ((int)t.Held(s).size() != t.State().cardsLeft[s - 1])
                fuzz::Fail("cards left that are not the cards held");
        for (int i = 0; i < host::kTableCards; ++i)
        {
            const host::CardEntry& e = t.Cards().entries[i];
            if (e.cardCode != 0 && e.cardCode != i + 1)
                fuzz::Fail("a card out of its place in the table");
        }
        if (t.TurnSeat() < 0 || t.TurnSeat() > host::kSeats)
            fuzz::Fail("a turn of no seat");
        if (t.HandOver())
        {
            int64_t sum = 0;
            for (int64_t v : t.Settle())
                sum += v;
            int points = 0;
            for (int p : t.State().pointsTaken)
                points += p;
            if (sum != 0 || points != kPackPoints)
                fuzz::Fail("a round whose score or points do not add up");
        }
    }

    std::string Played(const CardGame2Table& t, int seat, const std::string& bytes)
    {
        std::string state;
        shedhost::DecodeRecordText(shedhost::EncodeRecordText(t.FullStateFor(seat)), &state);
        host::StateRecord s;
        host::CardTable c;
        host::ReadFullState(state, &s, &c);
        const uint8_t hand = bytes.empty() ? 0 : (uint8_t)bytes[0] % (host::kSeats + 1);
        const uint8_t count = bytes.size() > 1 ? (uint8_t)bytes[1] : 0;
        std::vector<int> codes;
        if (count >= 128)
            for (size_t i = 2; i < bytes.size(); ++i)
                codes.push_back((uint8_t)bytes[i]);
        else
        {
            const std::vector<int> held = t.Held(hand);
            for (size_t i = 0; i < (size_t)(count % 6) && !held.empty(); ++i)
                codes.push_back(held[(bytes.size() > 2 + i ? (uint8_t)bytes[2 + i] : i) % held.size()]);
        }
        s.currentPlay = host::PlayRecord{};
        s.currentPlay.seat = hand;
        s.currentPlay.cardCount = (int32_t)codes.size();
        s.currentPlay.rank = codes.empty() ? 0 : host::RankOf(codes[0]);
        host::WriteCardText(codes, s.currentPlay.cardText);
        return shedhost::EncodeRecordText(host::WriteFullState(s, c));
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
    CardGame2Table table((first & 1) != 0);
    tablehost::DealRandom random(first);
    tablehost::Outbox out;
    table.Deal(random, out);
    CheckMessages(out);
    while (input.Left() > 0)
    {
        const uint8_t op = input.Byte();
        const int seat = 1 + input.Byte() % host::kSeats;
        size_t taken = 0;
        const uint8_t* at = input.Take(input.Byte(), taken);
        const std::string bytes(reinterpret_cast<const char*>(at), taken);
        out.clear();
        std::string body;
        switch (op % 5)
        {
            case 0: body = bytes; break;
            case 1: body = Played(table, seat, bytes); break;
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
            case 4:
            {
                const size_t lengths[] = {host::kActionBytes, host::kAutoPlayBytes, host::kCallBytes};
                std::string record = bytes;
                record.resize(lengths[bytes.empty() ? 0 : (uint8_t)bytes[0] % 3], '\0');
                body = shedhost::EncodeRecordText(record);
                break;
            }
        }
        const std::string before = host::WriteFullState(table.State(), table.Cards());
        const tablehost::Judgement j = table.Judge(seat, host::kTableMessageCode, body);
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
            if (host::WriteFullState(table.State(), table.Cards()) != before)
                fuzz::Fail("a refused message changed the table");
        }
        else
            table.SetAutoPlay(seat, j.verdict == tablehost::Verdict::kAutoPlayOn, out);
        CheckMessages(out);
        CheckTable(table);
    }
    return 0;
}
