// The table games' message path. Card table game 1:
//   - BM_ShedDealtMessage: one 1304-byte play message of the dealt phase as it arrives, Base64
//     text: decoded, converted to the table state and card set, the phase shown (my 16 cards
//     laid out, the turn controls shown) and the panels hidden;
//   - BM_DecodeAndCopy: the yardstick, OpenSSL's EVP_DecodeBlock of the same text and a memcpy
//     of its 1304 bytes into a record buffer.
// The engine side is the fake engine's scene (game objects) with local positions answered
// by small natives of this program (the fake's own note every call), and the fake's other
// per-call notes cleared after each message, as a frame's end would.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/GameTables/TableBenchSupport.h"
#include "Benchmarks/ManagedBenchmarkMain.h"
#include "Game/Common/CardItem.h"
#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame1/ShedGameRules.h"
#include "Game/Games/CardGame1/Tests/Support/ShedHostSupport.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace quorax;

namespace
{
    using Rules = game::ShedGameRules<3>;
    constexpr int32_t kMessageBytes = 1304;

    struct Table
    {
        Ref<Rules> rules;
        Ref<System::String> text;
        std::string ascii;
    };

    // Three seats, mine the first; my 16 cards and 16 for each other seat, my turn.
    Table& Setup()
    {
        // Built afresh for each run of a benchmark: another table's benchmark installs a new fake
        // scene, in which this table's objects no longer live.
        static Table table;
        table = Table{};
        table_bench::InstallFakeScene();
        fake_engine::SpatialFakes::Get().Install();
        fake_engine::SettingsFakes::Get().Install();
        table_bench::InstallPositionNatives();
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < 3; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 700 + i;
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(0);
        Ref<Rules> rules = New<Rules>();
        rules->set_TableView(New<game_test::QuietShedView>());
        auto row = [] {
            Ref<Array<Ref<game::CardItem>>> cards = Array<Ref<game::CardItem>>::New(game::ShedNumbers::kHandSize);
            for (int32_t i = 0; i < cards->get_Length(); ++i)
                cards->at(i) = game_test::AddHostedScript<game::CardItem>(game_test::HiddenObject("Card"));
            return cards;
        };
        rules->handCards = row();
        rules->playRow0 = row();
        rules->playRow1 = row();
        rules->playRow2 = row();
        rules->turnControls = game_test::AddHostedScript<MorvaEngine::UI::Selectable>(game_test::HiddenObject("TurnControls"))->get_gameObject();
        rules->passButton = game_test::HiddenObject("Pass");
        rules->playButton = game_test::HiddenObject("Play");
        rules->set_StateObject(game_test::HiddenObject("AutoPlay"));

        Rules::Message m{};
        Rules::Message::Init(m);
        m.state.phase = (uint8_t)game::ShedPhase::Dealt;
        m.state.turnSeat = 1;
        for (int32_t s = 0; s < 3; ++s)
            m.state.cardsLeft->at(s) = 16;
        for (int32_t i = 0; i < 48; ++i)
        {
            game::ShedCardRecord& c = m.cardSet.cards->at(i);
            c.value = i + 1;
            c.rank = (uint8_t)game::ShedCardLogic::RankOf(i + 1);
            c.owner = (uint8_t)(i % 3 + 1);
        }
        table.text = game::ShedWire::EncodeBase64(game::GameUtil::StructToBytes(m));
        table.ascii.resize((size_t)table.text->get_Length());
        for (int32_t i = 0; i < table.text->get_Length(); ++i)
            table.ascii[(size_t)i] = (char)table.text->get_Chars(i);
        table.rules = rules;
        return table;
    }

    void BM_ShedDealtMessage(benchmark::State& state)
    {
        Table& table = Setup();
        for (auto _ : state)
        {
            table.rules->OnTableMessage(table.text);
            table_bench::ClearNotes();
        }
        if (table.rules->handCards->at(15)->Value == 0 || table.rules->handCards->at(15)->get_transform()->get_localPosition().x != 170.0f)
            state.SkipWithError("the hand was not laid out");
        state.SetBytesProcessed((int64_t)state.iterations() * kMessageBytes);
    }
    BENCHMARK(BM_ShedDealtMessage);

    void BM_DecodeAndCopy(benchmark::State& state)
    {
        Table& table = Setup();
        std::vector<unsigned char> decoded(table.ascii.size());
        std::vector<unsigned char> record(kMessageBytes);
        for (auto _ : state)
        {
            const int n = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(table.ascii.data()), (int)table.ascii.size());
            memcpy(record.data(), decoded.data(), (size_t)std::min(n, kMessageBytes));
            benchmark::DoNotOptimize(record.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed((int64_t)state.iterations() * kMessageBytes);
    }
    BENCHMARK(BM_DecodeAndCopy);
}

