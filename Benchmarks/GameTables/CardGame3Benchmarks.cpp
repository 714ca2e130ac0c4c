// The bull table's snapshot intake on the fake engine:
//   - BM_CardGame3Snapshot: one 8168-byte snapshot as its 5004 text, handled as the table takes
//     it after the first (Base64 decoded, converted, the 200 seats and the state copied into the
//     28168-byte live table, then the refresh of the betting phase), with both 300-chip pools
//     full;
//   - BM_CardGame3SnapshotReference: the class library's Base64 decode of the same text and a
//     memcpy of its bytes into a 28168-byte buffer.
// Aim: under 1 ms per snapshot; the ratio to the reference is reported by the two rows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/ClassLibrary/Action.h"  // GameBase.h names Action<> in an event
#include "Game/Common/GameUtil.h"
#include "Game/Games/CardGame3/CardGame3Rules.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Benchmarks/GameTables/TableBenchSupport.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxApi.h"

using namespace quorax;
using game::cardgame3::CardGame3Rules;
using game::cardgame3::TableSnapshot;

namespace
{
    constexpr int32_t kBullSeats = 3, kBullMySeat = 3;
    constexpr int32_t kBullLiveBytes = game::records::LayoutOf<game::cardgame3::TableRecord>::kSize;

    struct BullTable
    {
        Ref<CardGame3Rules> rules;
        Ref<System::String> text;
    };

    // A later snapshot of the betting phase: every seat taken by a bettor.
    Ref<System::String> BullSnapshotText()
    {
        TableSnapshot s = game::GameUtil::BytesToStruct<TableSnapshot>(Array<uint8_t>::New(game::records::LayoutOf<TableSnapshot>::kSize));
        s.state.phase = CardGame3Rules::kBettingPhase;
        s.state.addressee = -1;
        s.state.roundCount = 3;
        for (int32_t k = 0; k < game::cardgame3::kSeatCount; ++k)
        {
            s.seats->at(k).areaBets->at(k % 4) = 100 * (k + 1);
            s.seats->at(k).counters->at(0) = 100 * (k + 1);
        }
        for (int32_t a = 0; a < 4; ++a)
            s.state.betRoom->at(a) = s.state.areaTotals->at(a) = 5000000;
        return System::Convert::ToBase64String(game::GameUtil::StructToBytes(s));
    }

    Ref<Array<Ref<MorvaEngine::GameObject>>> BullPool(const char* name)
    {
        Ref<Array<Ref<MorvaEngine::GameObject>>> pool = Array<Ref<MorvaEngine::GameObject>>::New(CardGame3Rules::kPoolSize);
        for (int32_t i = 0; i < pool->get_Length(); ++i)
        {
            pool->at(i) = fake_engine::FakeEngine::Get().CreateGameObject(name);
            fake_engine::FakeEngine::Get().AddComponent(pool->at(i), ClassOf<game::cardgame3::BetChip>());
        }
        return pool;
    }

    BullTable& BullSetup()
    {
        // Built afresh for each run of a benchmark: another table's benchmark installs a new fake
        // scene, in which this table's objects no longer live.
        static BullTable table;
        table = BullTable{};
        table_bench::InstallFakeScene();
        fake_engine::SpatialFakes::Get().Install();
        fake_engine::SettingsFakes::Get().Install();
        table_bench::InstallPositionNatives();
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < kBullSeats; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 800 + i;
            p->State = 2;
            p->set_Coins(1000000);
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(kBullMySeat - 1);
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        api->tableConfig->levelRecords->at(0) = New<game::LevelRecord>();
        api->tableConfig->levelRecords->at(0)->rate = kBullMySeat;
        game::SessionController::Instance = New<game::SessionController>();
        table.rules = CardGame3Rules::EnsureCurrent();
        table.rules->chipPool = BullPool("MyChip");
        table.rules->chipPool2 = BullPool("Chip");
        table.rules->chipCount = table.rules->chipCount2 = CardGame3Rules::kPoolSize;
        table.text = BullSnapshotText();
        // The first snapshot (addressed to my seat - 1), then the betting is open.
        TableSnapshot first = game::GameUtil::BytesToStruct<TableSnapshot>(System::Convert::FromBase64String(table.text));
        first.state.addressee = kBullMySeat - 1;
        table.rules->OnTableMessage(System::Convert::ToBase64String(game::GameUtil::StructToBytes(first)));
        table.rules->chipPool = BullPool("MyChip");
        table.rules->chipPool2 = BullPool("Chip");
        table.rules->chipCount = table.rules->chipCount2 = CardGame3Rules::kPoolSize;
        table_bench::ClearNotes();
        return table;
    }

    void BM_CardGame3Snapshot(benchmark::State& state)
    {
        BullTable& table = BullSetup();
        if (!table.rules->snapshotApplied || table.rules->MyIndex() != kBullMySeat || table.rules->roundFlag != 2)
            return state.SkipWithError("the first snapshot did not open the betting at my seat");
        for (auto _ : state)
        {
            table.rules->OnTableMessage(table.text);
            benchmark::DoNotOptimize(table.rules->liveTable.state.phase);
            table_bench::ClearNotes();
        }
    }
    BENCHMARK(BM_CardGame3Snapshot)->Unit(benchmark::kMicrosecond);

    void BM_CardGame3SnapshotReference(benchmark::State& state)
    {
        Ref<System::String> text = BullSnapshotText();
        std::vector<uint8_t> live(kBullLiveBytes);
        for (auto _ : state)
        {
            Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(text);
            std::memcpy(live.data(), bytes->data(), std::min<size_t>((size_t)bytes->get_Length(), live.size()));
            benchmark::DoNotOptimize(live.data());
            benchmark::ClobberMemory();
        }
    }
    BENCHMARK(BM_CardGame3SnapshotReference)->Unit(benchmark::kMicrosecond);
}
