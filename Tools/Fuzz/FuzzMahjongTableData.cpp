// What a 136-tile table is handed from outside: records from the game server (a kind, then
// an event, a result or a configuration) and the resume snapshot, and the recorded hand a
// replay plays (Base64 texts). A flags byte sets up the table (two players, the view seat,
// seated or watching, before or after the first deal); then chunks, each a type byte, an
// offset byte (signed), a 16-bit length and that many bytes:
//   type % 3 == 0: ReceiveTableData(bytes, offset)   1: ReceiveSnapshot(bytes)
//   type % 3 == 2: the bytes as a recorded hand, one entry a line: its first character less
//                  '0' is the entry's kind, the rest its text; played through
//                  StartRecordedHand (which loads it with LoadRecordedHand).
// The table is hosted on the fake engine as the game's tests host it. After each chunk the
// frames run on the virtual clock. Whatever came, a managed error may only be the record
// conversion's (argument, cast) or Base64's (format); the event queue must empty (no event
// stops the table); the round state keeps its entry count and seats' melds within their
// arrays; and a loaded replay holds no early stage event.
#include <string.h>

#include <string>

#include "Game/Common/SeatTiles.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/Quorax/QuoraxException.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ManagedFuzzSupport.h"

using quorax::Array;
using quorax::New;
using quorax::Ref;

namespace
{
    enum Flags : uint8_t
    {
        kFlagTwoPlayers = 1,
        kFlagSeated = 2,
        kFlagAfterDeal = 4,
        kViewSeatShift = 3,  // two bits
    };
    enum ChunkType
    {
        kChunkTableData,
        kChunkSnapshot,
        kChunkRecordedHand,
        kChunkTypes,
    };
    // Frames a chunk may take to drain: each event takes a few (follow-up, acknowledgement,
    // replay pause); a frame of kFrameSeconds outlasts every replay pause.
    constexpr int32_t kFramesPerEvent = 8;
    constexpr int32_t kFramesBase = 16;
    constexpr float kFrameSeconds = 2.5f;
    constexpr int32_t kMaxMelds = 5;
    constexpr int32_t kSeats = 4;

    void IgnoreLog(int32_t, QuoraxObject*, QuoraxObject*) {}

    // A script component on a new game object, its constructor run as the engine runs it
    // (the binding the fake made first kept).
    template<class T>
    Ref<T> AddScript(const char* name)
    {
        fake_engine::FakeEngine& engine = fake_engine::FakeEngine::Get();
        Ref<MorvaEngine::Component> c = engine.AddComponent(engine.CreateGameObject(name), quorax::ClassOf<T>());
        void** native = reinterpret_cast<void**>(reinterpret_cast<char*>(c.GetObject()) + 16);
        void* bound = *native;
        QuoraxObjectRunDefaultConstructor(c.GetObject());
        *native = bound;
        return quorax::Cast<T>(c);
    }

    // The table of the game's own screens, with its views given rather than looked up.
    class FuzzTable final : public game::MahjongTable
    {
        QUORAX_CLASS(FuzzTable, "", "FuzzMahjongTable", game::MahjongTable)

    public:
        FuzzTable() {}
        Ref<game::TableUiHub> GetHud() override { return hud; }
        Ref<game::TableScene> GetScene() override { return scene; }

        Ref<game::TableUiHub> hud;
        Ref<game::TableScene> scene;
    };

    Ref<FuzzTable> HostTable(uint8_t flags)
    {
        game::SessionController::Instance = New<game::SessionController>();
        game::SessionController::Instance->IsSeated = (flags & kFlagSeated) != 0;
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        resume->isPlayback = false;
        resume->Busy = true;
        resume->Callback = nullptr;
        resume->RecordedHand = nullptr;
        game::SeatUtil::set_playerCount((flags & kFlagTwoPlayers) ? 2 : 4);
        game::SeatUtil::set_wallTileCount(136);
        game::SeatUtil::set_handEnded(false);
        MorvaEngine::Time::set_timeScale(1.0f);

        Ref<FuzzTable> table = AddScript<FuzzTable>("Table");
        table->hud = AddScript<game::TableUiHub>("Hud");
        table->hud->actionPanel = AddScript<game::ActionPanel>("Actions");
        table->hud->actionPanel->table = table;
        table->hud->actionPanel->playButton = fake_engine::FakeEngine::Get().CreateGameObject("Play");
        table->hud->actionPanel->pauseButton = fake_engine::FakeEngine::Get().CreateGameObject("Pause");
        table->hud->quickBar = fake_engine::FakeEngine::Get().CreateGameObject("QuickBar");
        table->hud->effects = AddScript<game::TableEffects>("Effects");
        table->scene = AddScript<game::TableScene>("Scene");
        table->scene->board = AddScript<game::TileBoard>("Board");
        table->scene->board->round = New<game::MahjongRoundState>();
        // The counter the drain sets, and the seats whose scores the score events keep.
        Ref<game::TileBoard> board = table->scene->board;
        board->counterDigits = New<game::DigitSet>();
        board->counterDigits->digits = Array<Ref<MorvaEngine::Texture>>::New(10);
        board->counterMaterials = Array<Ref<MorvaEngine::Material>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            board->counterMaterials->at(i) = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
        table->seatPanels = New<game::TileSeatBoard>();
        table->seatPanels->seats = Array<Ref<game::SeatPlayer>>::New(4);
        table->tableState = (flags & kFlagAfterDeal) ? game::MahjongTable::kStateInitial : game::MahjongTable::kStateDealt;
        table->viewSeat = table->mySeat = (flags >> kViewSeatShift) & 3;
        return table;
    }

    template<class E>
    bool Is(const QuoraxExceptionWrapper& raised)
    {
        return quorax::As<E>(raised.Exception()).Get() != nullptr;
    }

    // Runs body; a managed error other than the readers' own refusals is a fault.
    template<class Body>
    void Refusing(Body&& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& raised)
        {
            if (!Is<System::ArgumentException>(raised) && !Is<System::InvalidCastException>(raised) &&
                !Is<System::FormatException>(raised))
            {
                char name[256];
                QuoraxClassGetFullName(raised.Exception()->QuoraxGetClass(), name, sizeof(name));
                const std::string what = std::string("the table raised an error that is not a refusal of its input: ") + name;
                fuzz::Fail(what.c_str());
            }
        }
    }

    Ref<game::RecordedHand> HandOf(const uint8_t* data, size_t size)
    {
        Ref<game::RecordedHand> hand = New<game::RecordedHand>();
        size_t start = 0;
        while (start < size)
        {
            size_t end = start;
            while (end < size && data[end] != '\n')
                ++end;
            Ref<game::RecordedEntry> entry = New<game::RecordedEntry>();
            entry->kind = end > start ? (int32_t)data[start] - '0' : 0;
            const size_t textStart = end > start ? start + 1 : start;
            entry->text = Ref<System::String>(QuoraxStringNewLength(reinterpret_cast<const char*>(data + textStart), end - textStart));
            hand->Add(entry);
            start = end + 1;
        }
        return hand;
    }

    void Drain(const Ref<FuzzTable>& table, int32_t frames)
    {
        for (int32_t i = 0; i < frames && table->eventQueue->get_Count() > 0; ++i)
            fake_engine::ScriptRunner::Frame(kFrameSeconds);
        if (table->eventQueue->get_Count() > 0)
            fuzz::Fail("an event stopped the table's queue");
    }

    void CheckRoundState(const Ref<FuzzTable>& table)
    {
        Ref<game::MahjongRoundState> state = table->GetRoundData();
        const int32_t entries = state->get_EntryCount();
        if (entries < 0 || entries > game::mahjong136::TableEvent::kEntryCount)
            fuzz::Fail("the entry count is outside its array");
        if (state->get_Entries().Get() != nullptr && state->get_Entries()->get_Count() != entries)
            fuzz::Fail("the entry list disagrees with the entry count");
        Ref<Array<Ref<game::SeatTiles>>> positions = state->get_SeatTiles();
        for (int32_t p = 0; positions.Get() != nullptr && p < positions->get_Length(); ++p)
        {
            Ref<game::SeatTiles> tiles = positions->at(p);
            if (tiles.Get() != nullptr && tiles->melds.Get() != nullptr && tiles->melds->get_Count() > kMaxMelds)
                fuzz::Fail("a seat shows more melds than an event holds");
        }
        if (positions.Get() != nullptr && positions->get_Length() != kSeats)
            fuzz::Fail("the round state lost its four positions");
    }

    void CheckReplay(const Ref<FuzzTable>& table)
    {
        Ref<Array<game::mahjong136::TableEvent>> events = table->replayEvents;
        for (int32_t i = 0; events.Get() != nullptr && i < events->get_Length(); ++i)
        {
            Ref<Array<int32_t>> codes = events->at(i).codes;
            if (codes.Get() != nullptr && codes->get_Length() > 1 && codes->at(0) == game::MahjongTable::kEventStage && codes->at(1) < 3)
                fuzz::Fail("an early stage event was kept for the replay");
        }
    }
}

QUORAX_REGISTER(FuzzTable, "FuzzMahjongTableData.dll") { QUORAX_CONSTRUCTOR(); }

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    // A table and its hub make thousands of engine allocations per input.
    fuzz::StartEngine(fuzz::kStartManagedRuntime, (*argv)[0], false);
    QuoraxAddInternalCall("MorvaEngine.DebugLogHandler::Internal_Log(MorvaEngine.LogType,System.String,MorvaEngine.Object)",
                          reinterpret_cast<const void*>(&IgnoreLog));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    fake_engine::FakeEngine::Get().Install();
    fake_engine::ScriptRunner::Install();
    {
        Ref<FuzzTable> table = HostTable(input.Byte());
        while (input.Left() > 0)
        {
            const int32_t type = input.Byte() % kChunkTypes;
            const int32_t offset = (int8_t)input.Byte();
            const size_t length = input.Byte() | (size_t)input.Byte() << 8;
            size_t taken = 0;
            const uint8_t* bytes = input.Take(length, taken);
            const int32_t before = table->eventQueue->get_Count();
            if (type == kChunkTableData)
                Refusing([&] { table->ReceiveTableData(fuzz::ManagedBytes(bytes, taken), offset); });
            else if (type == kChunkSnapshot)
                Refusing([&] { table->ReceiveSnapshot(fuzz::ManagedBytes(bytes, taken)); });
            else
            {
                Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
                resume->RecordedHand = HandOf(bytes, taken);
                resume->isPlayback = true;
                Refusing([&] { table->StartRecordedHand(); });
                CheckReplay(table);
            }
            const int32_t events = table->replayEvents.Get() != nullptr ? table->replayEvents->get_Length() : 0;
            Drain(table, kFramesBase + kFramesPerEvent * (before + 1 + events));
            game::ResumeState::get_Instance()->isPlayback = false;
            CheckRoundState(table);
        }
        // The references that close cycles (the panel's table, the bound follow-up, the resume
        // callback) go, so that the input's objects go with the fake engine's.
        table->hud->actionPanel->table = nullptr;
        table->hud = nullptr;
        table->scene = nullptr;
        table->followUp = nullptr;
        table->eventQueue->Clear();
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        resume->RecordedHand = nullptr;
        resume->Callback = nullptr;
        game::SessionController::Instance = nullptr;
    }
    fake_engine::Recorder().Reset();  // the recorded calls would pile up over a run
    fake_engine::SpatialFakes::Get().Reset();  // the placements keep every position written
    fake_engine::FakeEngine::Get().Reset();
    fuzz::ReleaseFreedShadow();
    return 0;
}
