// Card table game 2's message path:
//   - BM_CardGame2FullState: one 2728-byte full state as it arrives, Base64 text: decoded,
//     converted, my fresh hand grouped and laid out, the whole redraw (the state display,
//     four hand layouts, the four seats' plays of 12 cards in the 4 x 12 slots) and the
//     panels hidden;
//   - BM_CardGame2DecodeAndConvert: the yardstick, the class library's Base64 decoding and
//     BytesToStruct of the same text.
//   - BM_CardGame2SteadyTick / BM_CardGame2SteadyUpdate: the tick and the view's per-frame
//     seat refresh in a running hand (play phase, nothing counting down); the counters give
//     engine allocations (AllocationCounter.h) and managed bytes per call.
// Aim: the message within 20x of the yardstick and under 1 ms; no allocation in a steady
// tick or update. The engine side is the fake engine's scene with local positions, child
// lookups and rotations answered by small natives of this program (the fake's own note every
// call), and the fake's other per-call notes cleared after each call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Benchmarks/AllocationCounter.h"
#include "Benchmarks/GameTables/TableBenchSupport.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/HandCard.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Games/CardGame2/CardGame2Rules.h"
#include "Game/Games/CardGame2/CardGame2View.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/Quorax/QuoraxApi.h"

using namespace quorax;

namespace
{
    using game::cardgame2::CardGame2FullStateRecord;
    using game::cardgame2::CardGame2Rules;
    constexpr int32_t kFullStateBytes = 2728;
    constexpr int32_t kSeats = CardGame2Rules::kSeatCount;
    constexpr int32_t kHand = 39;
    constexpr int32_t kNoAtlasLayout = 2;

    // The hosted cards have no child objects, and their rotations are not read back.
    QuoraxObject* Cg2FindChild(QuoraxObject*, QuoraxObject*) { return nullptr; }
    void Cg2SetLocalRotation(QuoraxObject*, MorvaEngine::Quaternion*) {}
    MorvaEngine::Quaternion Cg2Multiply(const MorvaEngine::Quaternion& a, const MorvaEngine::Quaternion& b)
    {
        return MorvaEngine::Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }
    // Z, then X, then Y, as the engine turns Euler angles.
    void Cg2FromEulerRad(MorvaEngine::Vector3* euler, MorvaEngine::Quaternion* value)
    {
        const MorvaEngine::Quaternion x(std::sin(euler->x / 2), 0, 0, std::cos(euler->x / 2));
        const MorvaEngine::Quaternion y(0, std::sin(euler->y / 2), 0, std::cos(euler->y / 2));
        const MorvaEngine::Quaternion z(0, 0, std::sin(euler->z / 2), std::cos(euler->z / 2));
        *value = Cg2Multiply(Cg2Multiply(y, x), z);
    }

    // The program's other benchmarks host card game 1 and bring its scene helpers; these are
    // the same two steps for this table.
    Ref<MorvaEngine::GameObject> Cg2Hidden(const char* name)
    {
        Ref<MorvaEngine::GameObject> go = fake_engine::FakeEngine::Get().CreateGameObject(name);
        go->SetActive(false);
        return go;
    }
    template<class T>
    Ref<T> Cg2Hosted(const char* name)
    {
        Ref<MorvaEngine::Component> c = fake_engine::FakeEngine::Get().AddComponent(Cg2Hidden(name), ClassOf<T>());
        void** native = reinterpret_cast<void**>(reinterpret_cast<char*>(c.GetObject()) + 16);
        void* bound = *native;  // the binding the fake made first is kept
        QuoraxObjectRunDefaultConstructor(c.GetObject());
        *native = bound;
        return Cast<T>(c);
    }

    class QuietCg2Rules final : public CardGame2Rules
    {
        QUORAX_CLASS(QuietCg2Rules, "", "QuietCg2Rules", CardGame2Rules)

    public:
        QuietCg2Rules() {}

    protected:
        void SendRecordBytes(Bytes) override {}
    };

    struct Cg2Table
    {
        Ref<CardGame2Rules> rules;
        Ref<game::cardgame2::CardGame2View> view;
        Ref<System::String> text;
    };

    CardGame2Rules::HandCards Cg2Row()
    {
        CardGame2Rules::HandCards row = Array<Ref<game::HandCard>>::New(CardGame2Rules::kColumns);
        for (int32_t i = 0; i < row->get_Length(); ++i)
            row->at(i) = Cg2Hosted<game::HandCard>("Card");
        return row;
    }

    // A full state of a running hand: 39 cards a seat, mine the reference hand, every other
    // hand laid open, my partner's play the last one, 12 cards shown for each seat, my turn.
    Ref<System::String> FullStateText()
    {
        CardGame2FullStateRecord full{};
        CardGame2FullStateRecord::Init(full);
        game::cardgame2::CardGame2StateRecord& s = full.state;
        s.phase = CardGame2Rules::kPlayPhase;
        s.turnSeat = 1;
        s.referencePlayerId = 700;
        for (int32_t seat = 0; seat < kSeats; ++seat)
        {
            s.cardsLeft->at(seat) = kHand;
            s.handShown->at(seat) = seat == 0 ? 0 : 1;
            std::string played;
            for (int32_t k = 0; k < CardGame2Rules::kRowWidth; ++k)
                played += (k == 0 ? "" : "_") + std::to_string(10 + k);
            for (size_t i = 0; i < played.size(); ++i)
                s.seatPlayTexts->at(seat * 48 + (int32_t)i) = (uint8_t)played[i];
        }
        s.currentPlay.seat = 3;
        s.currentPlay.cardCount = 2;
        s.currentPlay.rank = 7;
        s.currentPlay.cardText->at(0) = '7';
        s.lastPlay = s.currentPlay;
        for (int32_t i = 0; i < kSeats * kHand; ++i)
        {
            game::cardgame2::CardGame2CardEntry& card = full.cardTable.entries->at(i);
            card.cardCode = i + 1;
            card.rank = (uint8_t)(3 + i % 13);
            card.ownerSeat = (uint8_t)(i / kHand + 1);
        }
        return System::Convert::ToBase64String(game::GameUtil::StructToBytes(full));
    }

    Cg2Table& Cg2Setup()
    {
        // Built afresh for each run of a benchmark: another table's benchmark installs a new fake
        // scene, in which this table's objects no longer live.
        static Cg2Table table;
        table = Cg2Table{};
        table_bench::InstallFakeScene();
        fake_engine::SpatialFakes::Get().Install();
        fake_engine::SettingsFakes::Get().Install();
        table_bench::InstallPositionNatives();
        QuoraxAddInternalCall("MorvaEngine.Transform::Find(System.String)", reinterpret_cast<const void*>(&Cg2FindChild));
        QuoraxAddInternalCall("MorvaEngine.Transform::INTERNAL_set_localRotation(MorvaEngine.Quaternion&)",
                              reinterpret_cast<const void*>(&Cg2SetLocalRotation));
        QuoraxAddInternalCall("MorvaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                              reinterpret_cast<const void*>(&Cg2FromEulerRad));
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        api->players = New<game::RequestApi::PlayerList>();
        for (int32_t i = 0; i < kSeats; ++i)
        {
            Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
            p->Place = i;
            p->UserId = 700 + i;
            p->State = 2;
            api->players->Add(p);
        }
        api->myPlayer = api->players->get_Item(0);
        game::SessionController::Instance = New<game::SessionController>();
        game::GameBase::registrationCount = 0;
        game::GameBase::current = nullptr;
        CardGame2Rules::get_Current();  // the type's first use may register a rules object
        Ref<CardGame2Rules> rules = New<QuietCg2Rules>();
        CardGame2Rules::SetCurrent(rules);
        rules->ResetRecords();
        rules->myHandCards = Cg2Row();
        rules->partnerHandCards = Cg2Row();
        rules->prevSeatHandCards = Cg2Row();
        rules->nextSeatHandCards = Cg2Row();
        Ref<game::MeshUVGrid> atlas = Cg2Hosted<game::MeshUVGrid>("Atlas");
        atlas->mode = kNoAtlasLayout;  // the fake's slots have no mesh to take the faces
        rules->playedColumns = 12;
        rules->playedCardGrid = Array<Ref<game::CardMesh>>::New(kSeats * rules->playedColumns);
        for (int32_t i = 0; i < rules->playedCardGrid->get_Length(); ++i)
        {
            rules->playedCardGrid->at(i) = Cg2Hosted<game::CardMesh>("Slot");
            rules->playedCardGrid->at(i)->atlas = atlas;
        }
        rules->seatTimers = Array<Ref<MorvaEngine::GameObject>>::New(kSeats);
        rules->seatBadges = Array<Ref<MorvaEngine::Component>>::New(kSeats);
        rules->openHandMarks = Array<Ref<MorvaEngine::GameObject>>::New(kSeats);
        for (int32_t i = 0; i < kSeats; ++i)
        {
            rules->seatTimers->at(i) = Cg2Hidden("Timer");
            rules->seatBadges->at(i) = Cg2Hidden("Badge")->get_transform();
            rules->openHandMarks->at(i) = Cg2Hidden("OpenMark");
        }
        rules->playButton = Cg2Hidden("Play")->get_transform();
        rules->passButton = Cg2Hidden("Pass")->get_transform();
        Ref<game::cardgame2::CardGame2View> view = Cg2Hosted<game::cardgame2::CardGame2View>("View");
        // The played slots' homes, which the view's binding takes from the slots (all at 0 here).
        view->playedHomePos = Array<MorvaEngine::Vector3>::New(rules->playedCardGrid->get_Length());
        view->playedHomeEuler = Array<MorvaEngine::Vector3>::New(rules->playedCardGrid->get_Length());
        view->seatGroup = New<game::SeatViewGroup>();
        view->seatGroup->Views = Array<Ref<game::SeatView>>::New(kSeats);
        for (int32_t i = 0; i < kSeats; ++i)
            view->seatGroup->Views->at(i) = Cg2Hosted<game::SeatView>("SeatView");
        view->stateOneMark = Cg2Hidden("StateOne")->get_transform();
        view->stateTwoMark = Cg2Hidden("StateTwo");
        rules->SetView(view);
        rules->ComputeNeighbourSeats();
        table.text = FullStateText();
        table.rules = rules;
        table.view = view;
        return table;
    }

    void BM_CardGame2FullState(benchmark::State& state)
    {
        Cg2Table& table = Cg2Setup();
        const int32_t objectsBefore = fake_engine::FakeEngine::Get().LiveObjectCount();
        for (auto _ : state)
        {
            table.rules->HandleRecord(table.text);
            table_bench::ClearNotes();
            // The frames between two states end the tweens this one started (a tween is a
            // component of its object until it ends): without them every state would search
            // a scene grown by the tweens of all the states before it.
            state.PauseTiming();
            table_bench::EndTweens();
            state.ResumeTiming();
        }
        // What a full state leaves in the scene once its tweens have ended (aim 0).
        state.counters["objects_left_per_state"] =
            (double)(fake_engine::FakeEngine::Get().LiveObjectCount() - objectsBefore) / (double)state.iterations();
        if (table.rules->myHandCards->at(kHand - 1)->cardId == 0 || !table.rules->playedCardGrid->at(3 * 12 + 11)->get_gameObject()->get_activeSelf() ||
            table.rules->prevSeatHandCards->at(0)->cardId == 0)
            state.SkipWithError("the table was not drawn");
        state.SetBytesProcessed((int64_t)state.iterations() * kFullStateBytes);
    }
    BENCHMARK(BM_CardGame2FullState)->Unit(benchmark::kMicrosecond);

    void BM_CardGame2DecodeAndConvert(benchmark::State& state)
    {
        Cg2Table& table = Cg2Setup();
        for (auto _ : state)
        {
            Ref<Array<uint8_t>> bytes = System::Convert::FromBase64String(table.text);
            const CardGame2FullStateRecord full = game::GameUtil::BytesToStruct<CardGame2FullStateRecord>(bytes);
            benchmark::DoNotOptimize(full.state.turnSeat);
        }
        state.SetBytesProcessed((int64_t)state.iterations() * kFullStateBytes);
    }
    BENCHMARK(BM_CardGame2DecodeAndConvert)->Unit(benchmark::kMicrosecond);

    // Runs body once to settle, then counts what each further call allocates.
    template<class Body>
    void CountSteady(benchmark::State& state, Body&& body)
    {
        Cg2Table& table = Cg2Setup();
        table.rules->HandleRecord(table.text);
        table_bench::ClearNotes();
        body(table);
        table_bench::ClearNotes();
        const bool counting = benchalloc::InstallAllocationCounter();
        const uint64_t engineBefore = benchalloc::CountedAllocations();
        const uint64_t managedBefore = QuoraxGCGetAllocatedBytes();
        for (auto _ : state)
        {
            body(table);
            table_bench::ClearNotes();
        }
        const double n = (double)(state.iterations() > 0 ? state.iterations() : 1);
        if (counting)
            state.counters["engine_allocs_per_call"] = (double)(benchalloc::CountedAllocations() - engineBefore) / n;
        state.counters["managed_bytes_per_call"] = (double)(QuoraxGCGetAllocatedBytes() - managedBefore) / n;
    }

    void BM_CardGame2SteadyTick(benchmark::State& state)
    {
        CountSteady(state, [](Cg2Table& table) { table.rules->Tick(); });
    }
    BENCHMARK(BM_CardGame2SteadyTick)->Unit(benchmark::kMicrosecond);

    void BM_CardGame2SteadyUpdate(benchmark::State& state)
    {
        CountSteady(state, [](Cg2Table& table) { table.view->Update(); });
    }
    BENCHMARK(BM_CardGame2SteadyUpdate)->Unit(benchmark::kMicrosecond);
}

QUORAX_REGISTER(QuietCg2Rules, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
