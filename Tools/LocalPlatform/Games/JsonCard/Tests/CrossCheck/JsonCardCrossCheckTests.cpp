// The host's JSON card states read by the client's own reader, and the client's own command
// texts judged by the host: a whole game of bots, each seat's every state decoded as the client
// decodes a table message must give the host's values member by member, and every bot move
// written as the client writes its command must be taken. This program alone links both
// sides; the host's library never links the game's.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Games/JsonCardGame/JsonCardGame.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Runtime/Objects/Serialize/RapidJson.h"
#include "Tools/LocalPlatform/Games/JsonCard/JsonCardTable.h"
#include "Tools/LocalPlatform/TableHost/DealRandom.h"

namespace json_card_cross_check_tests
{
    using namespace game_test;
    using game::PackUtil;
    using game::jsoncard::JsonCardState;
    using game::jsoncard::JsonSeatState;
    using jsoncardhost::JsonCardTable;

    Ref<System::String> Text(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // One host state through the client's reader, against the host's values (read by rapidjson).
    void SameState(const std::string& body, const std::string& where)
    {
        JsonDocument host;
        host.Parse(body.c_str(), body.size());
        ASSERT_TRUE(host.IsObject()) << where;
        Ref<JsonCardState> s = PackUtil::FromJson<JsonCardState>(Text(body));
        ASSERT_NE(s.Get(), nullptr) << where << ": " << body;
        EXPECT_EQ(s->stateKind, host["stateKind"].GetInt()) << where;
        EXPECT_EQ(s->phase, host["phase"].GetInt()) << where;
        EXPECT_EQ(s->turnSeat, host["turnSeat"].GetInt()) << where;
        EXPECT_EQ(s->lastSeat, host["lastSeat"].GetInt()) << where;
        ASSERT_NE(s->seats.Get(), nullptr) << where;
        ASSERT_EQ(s->seats->get_Length(), (int32_t)host["seats"].Size()) << where;
        for (int32_t k = 0; k < s->seats->get_Length(); ++k)
        {
            Ref<JsonSeatState> seat = s->SeatAt(k);
            const JsonValue& h = host["seats"][(rapidjson::SizeType)k];
            ASSERT_NE(seat.Get(), nullptr) << where;
            EXPECT_EQ(seat->seatValue, h["seatValue"].GetInt()) << where;
            EXPECT_EQ(seat->done, h["done"].GetBool()) << where;
            EXPECT_EQ(seat->shownCard, h["shownCard"].GetInt()) << where;
            ASSERT_NE(seat->hand.Get(), nullptr) << where;
            ASSERT_EQ(seat->hand->get_Length(), (int32_t)h["hand"].Size()) << where;
            for (int32_t c = 0; c < seat->hand->get_Length(); ++c)
                EXPECT_EQ(seat->hand->at(c), h["hand"][(rapidjson::SizeType)c].GetInt()) << where;
        }
    }

    // A move as the client's view sends it: an integer array through the client's writer.
    std::string ClientCommand(const std::vector<int32_t>& numbers)
    {
        Ref<Array<int32_t>> command = Array<int32_t>::New((int32_t)numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i)
            command->at((int32_t)i) = numbers[i];
        return Utf8(PackUtil::ToJson(command));
    }

    TEST(JsonCardCrossCheckTest, AWholeGamesStatesReadAsTheHostWroteThemAndTheClientsCommandsAreTaken)
    {
        for (uint64_t seed : {3u, 9u})
        {
            JsonCardTable table;
            tablehost::DealRandom random(seed);
            tablehost::Outbox out;
            table.Deal(random, out);
            int moves = 0;
            while (!table.HandOver() && moves < 1000)
            {
                for (const tablehost::Outgoing& o : out)
                    SameState(o.body, "seed " + std::to_string(seed) + " move " + std::to_string(moves));
                out.clear();
                const int seat = table.TurnSeat();
                const tablehost::TableMove bot = table.BotMove(seat);
                const std::string text = ClientCommand({jsoncardhost::kPlayCommand, bot.values.at(0)});
                const tablehost::Judgement j = table.Judge(seat, jsoncardhost::kTableMessageCode, text);
                ASSERT_EQ(j.verdict, tablehost::Verdict::kMove) << text;
                ASSERT_TRUE(table.Apply(seat, j.move, out));
                ++moves;
            }
            ASSERT_TRUE(table.HandOver());
            for (const tablehost::Outgoing& o : out)
                SameState(o.body, "the end");
            // The client's third command switches automatic play, outside a game refused.
            EXPECT_EQ(table.Judge(1, jsoncardhost::kTableMessageCode, ClientCommand({jsoncardhost::kAutoPlayCommand})).verdict,
                      tablehost::Verdict::kRefused);
        }
        JsonCardTable table;
        tablehost::DealRandom random(5);
        tablehost::Outbox out;
        table.Deal(random, out);
        EXPECT_EQ(table.Judge(2, jsoncardhost::kTableMessageCode, ClientCommand({jsoncardhost::kAutoPlayCommand})).verdict,
                  tablehost::Verdict::kAutoPlayOn);
    }
}
