// The 136-tile table controller's core: its initial values, the wiring of Awake, Start and
// OnDestroy and their orders, ResetTable, the typed controller, Update during a resume and
// the restart from the room.
#include "Game/Tests/GameTestSupport.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/Tween.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/UI/TableChatPanel.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace table_core_tests
{
    using namespace game_test;
    using game::MahjongTable;
    using Strings = std::vector<std::string>;

    // Takes a table through its life cycle by direct calls and checks which handlers are bound, in
    // what order its hooks run and what state remains. The table's hooks and the tile game write
    // to this one list, so a single comparison covers the order across both objects; log lines go
    // to a separate list. SetUp prepares the session, application object, room and tile game
    // before it makes the table, since Awake and Start reach for them. Tests that need a wired
    // table call Awake first, and clear this list when only the later calls matter.
    Strings& Calls()
    {
        static Strings calls;
        return calls;
    }

    // A variant that records its hooks and finds its view and scene sets where the test put them.
    class TestTable final : public MahjongTable
    {
        QUORAX_CLASS(TestTable, "", "TableCoreTestTable", MahjongTable)

    public:
        TestTable() {}
        Ref<game::TableUiHub> GetHud() override { return hud; }
        Ref<game::TableScene> GetScene() override { return scene; }
        bool ShowsBubbleFrames() override
        {
            Calls().push_back("bubble frames");
            return true;
        }
        int32_t GetGameKind() override
        {
            Calls().push_back("kind");
            return 6;
        }
        MorvaEngine::Vector4 GetViewRect() override { return MorvaEngine::Vector4(0.1f, 0.2f, 0.3f, 0.4f); }
        // Only the last component is noted. std::to_string prints six decimals, so 0.4 is recorded
        // as 0.400000.
        void ApplyViewRect(MorvaEngine::Vector4 rect) override { Calls().push_back("view rect " + std::to_string(rect.w)); }
        void OnTableStart() override { Calls().push_back("start hook"); }
        void SetWaiting(bool waiting) override { Calls().push_back(waiting ? "waiting" : "not waiting"); }
        void OnReset() override { Calls().push_back("reset"); }
        void PlayEvent(game::mahjong136::TableEvent& event) override
        {
            // The state is noted at the moment the event is played, so a test can tell whether the
            // reset had already changed it.
            Calls().push_back("event " + std::to_string(event.codes->at(0)) + " at state " + std::to_string(tableState));
        }

        Ref<game::TableUiHub> hud;
        Ref<game::TableScene> scene;
    };

    // The tile game: its start operation notes whether the table's handlers were bound first.
    class RecordingTileGame final : public game::TileGameBase
    {
        QUORAX_CLASS(RecordingTileGame, "", "TableCoreTestTileGame", game::TileGameBase)

    public:
        RecordingTileGame() {}
        // The data handler serves as the sign that binding has happened: the recorded text differs
        // if the game is started before the table has bound it.
        void StartTable() override { Calls().push_back(onTableData.Get() != nullptr ? "tile game start, bound" : "tile game start"); }
    };

    // A tween table id that cannot be compared: stopping the tweens raises the type OnDestroy drops.
    class UncomparableId final : public System::Object
    {
        QUORAX_CLASS(UncomparableId, "", "TableCoreTestUncomparableId", System::Object)

    public:
        UncomparableId() {}
        bool Equals(Ref<QuoraxObject>) override
        {
            // Throw does not return, so the function needs no return value after it.
            Throw(New<System::InvalidOperationException>(Ref<System::String>(QuoraxStringNew("the tween is gone"))));
        }
    };

    // A controller of a type the table does not accept, for the lookup that must answer null.
    class OtherController final : public game::ControllerBase
    {
        QUORAX_CLASS(OtherController, "", "TableCoreTestOtherController", game::ControllerBase)

    public:
        OtherController() {}
    };
}

QUORAX_REGISTER(table_core_tests::TestTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_core_tests::OtherController, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_core_tests::RecordingTileGame, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_core_tests::UncomparableId, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_core_tests
{
    class TableCoreTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the table's release unloads assets
            Calls().clear();
            s_Lines.clear();
            // Each line is the level, a space and the text, such as "2 MahjongTable: ...". The
            // lambda needs no capture because the list is a static member.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                s_Lines.push_back(std::to_string(level) + " " + Utf8(text));
            });
            s_Session = New<game::SessionController>();
            game::SessionController::Instance = s_Session;
            s_App = AddScript<game::AppMain>("AppMain");
            game::AppMain::set_Instance(s_App);
            // Twelve entries are the smallest array that Awake accepts, since it writes to index
            // 11; another test shows that eleven raise.
            s_App->ActionsA = Array<Ref<game::LaunchHandler>>::New(12);
            Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
            // The resume state is a singleton and several tests switch playback on, so it is put
            // back here before each test instead of in TearDown.
            resume->isPlayback = false;
            resume->Busy = false;
            resume->Callback = nullptr;
            Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
            me->TableValue = 1;
            game::RequestApi::get_Instance()->myPlayer = me;
            game::RequestApi::get_Instance()->pendingMessages->Clear();
            s_Room = New<game::RoomInfo>();
            s_Room->RoomKey = Ref<System::String>(QuoraxStringNew("key-7"));
            s_Room->RoomNumber = Ref<System::String>(QuoraxStringNew("246810"));
            s_Room->FinishedRounds = 3;
            s_Room->Members = Array<Ref<game::RoomMember>>::New(4);
            game::RoomSession::get_Instance()->CurrentRoom = s_Room;
            s_Game = New<RecordingTileGame>();
            // The game is registered before the table is made, so that Start and OnDestroy find it
            // as the current one.
            game::TileGameBase::Register(s_Game);
            s_Table = MakeTable();
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            // Only OnDestroy unregisters the tile game, and many tests never call it. The current
            // game and the count are therefore cleared by hand, or the next test would begin with
            // this game still registered.
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            s_Room = nullptr;
            fake_engine::SettingsFakes::Get().Reset();
            game::SessionController::Instance = nullptr;
            s_Session = nullptr;
            s_App = nullptr;
            game::AppMain::ResetForTests();
            s_Game = nullptr;
            s_Table = nullptr;
            GameTest::TearDown();
        }

        // Builds the table with the parts its start reaches for: a hub with chat panel and voice
        // button, and a scene whose board has a round, a label and a label text. Neither Awake nor
        // Start is called here, so each test chooses how far the table gets.
        Ref<TestTable> MakeTable()
        {
            Ref<TestTable> table = AddScript<TestTable>("Table");
            table->hud = AddScript<game::TableUiHub>("Hud");
            table->hud->chatPanel = AddScript<game::TableChatPanel>("Chat");
            table->hud->chatPanel->voiceButton = AddScript<game::VoiceButton>("Voice");
            // Entry 0 stays null. Only entry 1 gets an object, and this is the one the start tests
            // expect to see active.
            table->hud->bubbleFrames = Array<Ref<MorvaEngine::GameObject>>::New(2);
            table->hud->bubbleFrames->at(1) = Engine().CreateGameObject("Bubble");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            table->scene->board->round = New<game::MahjongRoundState>();
            table->scene->board->label = Engine().CreateGameObject("Label");
            table->scene->board->labelText = AddScript<MorvaEngine::UI::Text>("LabelText");
            return table;
        }

        // The test framework makes a new fixture object for each test, but static members live on.
        // SetUp therefore clears this list, and TearDown sets the references below to null.
        static inline Strings s_Lines;
        static inline Ref<game::SessionController> s_Session;
        static inline Ref<game::AppMain> s_App;
        static inline Ref<RecordingTileGame> s_Game;
        static inline Ref<game::RoomInfo> s_Room;
        static inline Ref<TestTable> s_Table;
    };

    TEST_F(TableCoreTest, TheConstructorGivesTheInitialValues)
    {
        // The values are read before the test calls Awake or Start, so they are the ones a new
        // table begins with.
        const MahjongTable& t = *s_Table;
        EXPECT_EQ(1, t.replaySpeed);
        EXPECT_EQ(100, t.wildSortOffset);
        EXPECT_EQ(1, t.tableState);
        EXPECT_EQ(3.0f, t.requestInterval);
        EXPECT_EQ(5, t.settingsVersion);
        EXPECT_EQ(0.8f, t.tileMoveTime);
        EXPECT_EQ(30, t.countdownSeconds);
        for (bool flag : { t.replayFirstPlay, t.snapshotOpen, t.resultShown, t.promptSwitch, t.pickEnabled })
            EXPECT_TRUE(flag);
        for (bool flag : { t.hasConfig, t.replayEnded, t.isPlaying, t.dragging, t.scoreTracking, t.eventSeen })
            EXPECT_FALSE(flag);
        EXPECT_EQ(0, t.eventQueue->get_Count());
        // An assertion that ends the test, because the next line reads through the pointer. The
        // length check further down guards index 3 in the same way.
        ASSERT_NE(nullptr, t.resultDone.Get());
        EXPECT_FALSE(t.resultDone->done);
        ASSERT_EQ(4, t.wallSegmentsOn->get_Length());
        EXPECT_EQ(0, t.wallSegmentsOn->at(3));
        EXPECT_EQ(13, t.variantValues->get_Length());
        EXPECT_EQ(13, t.variantTexts->get_Length());
        EXPECT_NE(nullptr, t.tooFastText.Get());
        EXPECT_EQ(nullptr, t.config.ruleBytes.Get());  // a zero record until a configuration comes
    }

    TEST_F(TableCoreTest, AwakeWiresTheTableAndOnDestroyAloneUnwiresIt)
    {
        s_Table->Awake();
        EXPECT_NE(nullptr, s_Session->Code5029Callback.Get().Get());
        EXPECT_NE(nullptr, s_Session->Code5041Received.Get().Get());
        EXPECT_NE(nullptr, s_Session->Code5042Received.Get().Get());
        EXPECT_NE(nullptr, s_App->ActionsA->at(MahjongTable::kAppSlot).Get());
        EXPECT_NE(nullptr, s_Session->ExitCallback.Get());
        EXPECT_NE(nullptr, game::SeatUtil::get_tableObject().Get());
        EXPECT_NE(nullptr, MahjongTable::s_RequestKind2Handler.Get());
        EXPECT_NE(nullptr, MahjongTable::s_WaitingHandler.Get());
        EXPECT_EQ(Calls(), (Strings{ "view rect 0.400000" }));  // the pair, last

        // Start has not run here, so OnDestroy must undo Awake's wiring without relying on
        // anything that Start sets. The slots belong to statics or to longer-lived objects, and a
        // handler left there could still call into the destroyed table.
        s_Table->OnDestroy();
        EXPECT_EQ(nullptr, s_Session->Code5029Callback.Get().Get());
        EXPECT_EQ(nullptr, s_Session->Code5041Received.Get().Get());
        EXPECT_EQ(nullptr, s_Session->Code5042Received.Get().Get());
        EXPECT_EQ(nullptr, s_App->ActionsA->at(MahjongTable::kAppSlot).Get());
        EXPECT_EQ(nullptr, s_Session->ExitCallback.Get());
        EXPECT_EQ(nullptr, MahjongTable::s_RequestKind2Handler.Get());
        EXPECT_EQ(nullptr, MahjongTable::s_RequestKind0Handler.Get());
        EXPECT_EQ(nullptr, MahjongTable::s_WaitingHandler.Get());
        EXPECT_EQ(nullptr, game::GameBase::current.Get());  // the tile game unregistered
    }

    TEST_F(TableCoreTest, AwakeEndsAtAnApplicationSlotArrayOfElevenEntries)
    {
        // Eleven entries have the indices 0 to 10, so the write to index 11 raises and leaves
        // Awake half done.
        s_App->ActionsA = Array<Ref<game::LaunchHandler>>::New(11);
        EXPECT_TRUE(Raised<System::IndexOutOfRangeException>([&] { s_Table->Awake(); }).Get() != nullptr);
        // What comes before the slot is wired; what comes after it is not.
        EXPECT_NE(nullptr, s_Session->Code5042Received.Get().Get());
        EXPECT_NE(nullptr, MahjongTable::s_WaitingHandler.Get());
        EXPECT_EQ(nullptr, s_Session->ExitCallback.Get());
        // Applying the view rect is the last step of Awake, so it is never reached here.
        EXPECT_TRUE(Calls().empty());
    }

    TEST_F(TableCoreTest, StartBindsTheTileGameAndSetsTheTableUp)
    {
        s_Table->Awake();
        // Drops the view rect entry left by Awake, so that the list below holds only what Start
        // does.
        Calls().clear();
        s_Table->Start();
        EXPECT_NE(nullptr, s_Game->onTableData.Get());
        EXPECT_NE(nullptr, s_Game->onSnapshot.Get());
        EXPECT_NE(nullptr, s_Game->onRecordAtEnd.Get());
        EXPECT_NE(nullptr, s_Game->onTableText.Get());
        EXPECT_NE(nullptr, s_Game->onTableLeft.Get());
        EXPECT_EQ(s_Game.Get(), game::RequestApi::get_Instance()->get_CurrentTable().Get());
        EXPECT_NE(nullptr, s_Session->FlagChangedToTrue.Get());  // at a table: the seated handler
        // The order matters as much as the entries: the table's own hooks come first, and the tile
        // game starts last, when its handlers are bound. Started earlier, it would have nobody to
        // hand its data to.
        EXPECT_EQ(Calls(), (Strings{ "start hook", "bubble frames", "kind", "waiting", "tile game start, bound" }));
        EXPECT_TRUE(s_Table->hud->bubbleFrames->at(1)->get_activeSelf());
        Ref<game::TileBoard> board = s_Table->scene->board;
        EXPECT_NE(nullptr, board->onClockWarning.Get());
        // The board's slot preload runs as its own coroutine.
        std::optional<fake_engine::RecordedCall> started =
            fake_engine::Recorder().Last("MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)");
        // Ends the test if no such call was recorded, because the next line reads the optional's
        // content.
        ASSERT_TRUE(started.has_value());
        // Searching backwards from position 0 matches only at the very beginning, so this is a
        // test for a prefix. The recorded arguments begin with the object that runs the coroutine,
        // which must be the board and not the table.
        EXPECT_EQ(started->args.rfind("<TileBoard>, ", 0), 0u) << started->args;
        EXPECT_TRUE(s_Table->hud->chatPanel->voiceButton->keyEnabled);
        EXPECT_TRUE(board->label->get_activeSelf());  // not seated in the session, no resume
    }

    TEST_F(TableCoreTest, StartDuringAResumeBindsNothingAndHidesTheLabel)
    {
        // Set before both calls, because Start reads the flag to decide whether to bind the tile
        // game and show the label.
        game::ResumeState::get_Instance()->isPlayback = true;
        s_Table->Awake();
        s_Table->Start();
        EXPECT_EQ(nullptr, s_Game->onTableData.Get());
        EXPECT_FALSE(s_Table->scene->board->label->get_activeSelf());
    }

    TEST_F(TableCoreTest, TheDelayedStartWaitsAFrameThenSetsTheTableUpWithoutTheStartHook)
    {
        s_Table->Awake();
        Calls().clear();
        Ref<System::Collections::IEnumerator> late = s_Table->StartTableLate();
        ASSERT_TRUE(late->MoveNext());
        // A yielded null makes the engine resume the routine on the next frame. The two checks
        // after it show that none of the set-up has happened by then.
        EXPECT_EQ(nullptr, late->get_Current().Get());
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(nullptr, s_Table->settings.Get());
        EXPECT_FALSE(late->MoveNext());
        // Of the five entries that Start leaves, only these two appear. The start hook, the
        // waiting call and the start of the tile game are missing here.
        EXPECT_EQ(Calls(), (Strings{ "bubble frames", "kind" }));
        EXPECT_TRUE(s_Table->hud->bubbleFrames->at(1)->get_activeSelf());
        EXPECT_NE(nullptr, s_Table->scene->board->onClockWarning.Get());
        EXPECT_TRUE(s_Table->hud->chatPanel->voiceButton->keyEnabled);
        EXPECT_NE(nullptr, s_Table->settings.Get());
        EXPECT_TRUE(s_Table->scene->board->label->get_activeSelf());
        EXPECT_EQ(nullptr, s_Game->onTableData.Get());  // binding the game stays Start's
    }

    TEST_F(TableCoreTest, TheDelayedStartWithoutATileGameOnlySetsTheBoardAndItsLabel)
    {
        // Undoes the registration from SetUp, so the routine finds no current game and leaves the
        // voice button and the settings alone.
        game::GameBase::current = nullptr;
        game::ResumeState::get_Instance()->isPlayback = true;
        s_Table->Awake();
        Ref<System::Collections::IEnumerator> late = s_Table->StartTableLate();
        // The body is empty because only the effects count; the loop runs the routine to its end
        // however many frames it waits.
        while (late->MoveNext())
        {
        }
        EXPECT_NE(nullptr, s_Table->scene->board->onClockWarning.Get());
        EXPECT_FALSE(s_Table->hud->chatPanel->voiceButton->keyEnabled);
        EXPECT_EQ(nullptr, s_Table->settings.Get());
        EXPECT_FALSE(s_Table->scene->board->label->get_activeSelf());  // a resume runs
    }

    TEST_F(TableCoreTest, AFailingTweenStopOfAnotherKindIsRaisedAfterTheRemainingSteps)
    {
        s_Table->Awake();
        // The registry is expected to hold hash tables. A string among them makes the stop raise
        // an invalid cast, which is not the type that OnDestroy drops.
        TweenRegistry()->Add(Ref<System::String>(QuoraxStringNew("not a tween table")));
        EXPECT_TRUE(Raised<System::InvalidCastException>([&] { s_Table->OnDestroy(); }).Get() != nullptr);
        // These three are cleared although the exception left OnDestroy, which shows that it was
        // held back until the remaining steps were done.
        EXPECT_EQ(nullptr, MahjongTable::s_WaitingHandler.Get());
        EXPECT_EQ(nullptr, s_Session->ExitCallback.Get());
        EXPECT_EQ(nullptr, game::GameBase::current.Get());
        // The registry is shared by all tweens, so the bad entry must go, or a stop in a later
        // test would fail on it as well.
        TweenRegistry()->Clear();
    }

    TEST_F(TableCoreTest, ATweenStopFailingWithTheDroppedTypeIsDroppedAndTheRemainingStepsRun)
    {
        s_Table->Awake();
        // The object carries a real tween with an id, and the registry entry names that object as
        // its target. This brings the stop as far as comparing the ids, where the entry's id
        // raises.
        Ref<game::Tween> tween = AddScript<game::Tween>("Tweened");
        tween->tweenId = Ref<System::String>(QuoraxStringNew("t1"));
        Ref<System::Collections::Hashtable> entry = New<System::Collections::Hashtable>();
        entry->set_Item(Ref<System::String>(QuoraxStringNew(game::Tween::kTarget)), tween->get_gameObject());
        entry->set_Item(Ref<System::String>(QuoraxStringNew(game::Tween::kId)), New<UncomparableId>());
        TweenRegistry()->Add(entry);
        // The fixture does make the stop fail, and with the type that is dropped.
        ASSERT_TRUE(Raised<System::InvalidOperationException>([] { game::Tween::Stop(); }).Get() != nullptr);

        // This relies on the failed stop above leaving the entry in the registry, so that
        // OnDestroy meets the same failure and has something to drop.
        EXPECT_NO_THROW(s_Table->OnDestroy());
        EXPECT_EQ(nullptr, MahjongTable::s_WaitingHandler.Get());
        EXPECT_EQ(nullptr, s_Session->ExitCallback.Get());
        EXPECT_EQ(nullptr, game::GameBase::current.Get());
        TweenRegistry()->Clear();
    }

    TEST_F(TableCoreTest, ResetTableClearsTheTableForANewDeal)
    {
        struct Case
        {
            int32_t before, after, infoLines;
        };
        // States 0 and -3 are both changed to 4, with one log line each. State 9 is already
        // running, so it is kept and nothing is logged.
        for (const Case& c : { Case{ 0, 4, 1 }, Case{ -3, 4, 1 }, Case{ 9, 9, 0 } })
        {
            s_Lines.clear();
            Calls().clear();
            s_Table->tableState = c.before;
            s_Table->scoreTracking = true;
            s_Table->eventQueue->Enqueue(game::mahjong136::TableEvent{});
            Ref<Array<Ref<game::SeatTiles>>> positions = Array<Ref<game::SeatTiles>>::New(4);
            // One seat is filled and the test keeps its own reference to the array. A null at
            // index 2 afterwards shows that the reset empties the entries in place and does not
            // just swap the array.
            positions->at(2) = New<game::SeatTiles>();
            s_Table->GetRoundData()->set_SeatTiles(positions);
            s_Table->ResetTable();
            EXPECT_EQ(c.after, s_Table->tableState) << c.before;
            EXPECT_EQ((size_t)c.infoLines, s_Lines.size()) << c.before;
            EXPECT_EQ(0, s_Table->eventQueue->get_Count());
            EXPECT_EQ(nullptr, positions->at(2).Get());
            EXPECT_FALSE(s_Table->scoreTracking);
            // The list is cleared in each round of the loop, so the hook must run exactly once per
            // reset, whether or not the state changed.
            EXPECT_EQ(Calls(), (Strings{ "reset" }));
        }
    }

    TEST_F(TableCoreTest, ARecordIsAppliedOnATableResetForIt)
    {
        // With state 0 the reset leaves a visible trace, because it changes the state to 4 before
        // the record is played.
        s_Table->tableState = 0;
        s_Table->eventQueue->Enqueue(game::mahjong136::TableEvent{});
        game::mahjong136::TableEvent record{};
        record.codes = Array<int32_t>::New(1);
        record.codes->at(0) = 7;
        Calls().clear();
        s_Table->ApplyRecord(record);
        // The 7 is the record's own code and the 4 is the state given by the reset, so the reset
        // came first. The event queued earlier is dropped and never played.
        EXPECT_EQ(Calls(), (Strings{ "reset", "event 7 at state 4" }));
        EXPECT_EQ(0, s_Table->eventQueue->get_Count());
    }

    TEST_F(TableCoreTest, TheControllerIsTypedAndCached)
    {
        // The controller adds the table to its object and links the two.
        Ref<game::TableController> controller = AddScript<game::TableController>("Controller");
        Ref<MahjongTable> table = Cast<MahjongTable>(controller->AttachView(TypeOf<TestTable>()));
        EXPECT_EQ(controller.Get(), table->GetController().Get());
        // With the link removed, the answer can only come from the reference kept by the first
        // call.
        table->view = nullptr;
        EXPECT_EQ(controller.Get(), table->GetController().Get());  // cached while it lives

        Ref<OtherController> other = AddScript<OtherController>("Other");
        Ref<MahjongTable> untyped = Cast<MahjongTable>(other->AttachView(TypeOf<TestTable>()));
        // Asked three times, so that a failed lookup is shown to give null each time and not to
        // keep the controller of the wrong type.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(nullptr, untyped->GetController().Get()) << i;
        EXPECT_EQ(other.Get(), untyped->view.Get());  // the link is there; only its type is wrong
    }

    TEST_F(TableCoreTest, TheControllerAttachesItsConfiguredTableTypeOrElseTheBaseTable)
    {
        Ref<game::TableController> configured = AddScript<game::TableController>("Configured");
        // The type has to be set before Awake, which is where the controller attaches its table.
        configured->tableType = TypeOf<TestTable>();
        configured->Awake();
        Ref<TestTable> table = As<TestTable>(configured->screen);
        ASSERT_NE(nullptr, table.Get());
        EXPECT_EQ(configured.Get(), table->GetController().Get());
        EXPECT_EQ(table.Get(), configured->GetComponent<TestTable>().Get());

        Ref<game::TableController> plain = AddScript<game::TableController>("Plain");
        plain->Awake();
        ASSERT_NE(nullptr, plain->screen.Get());
        // The exact type is compared, because a TestTable would also pass as a MahjongTable in a
        // cast.
        EXPECT_EQ(TypeOf<MahjongTable>().Get(), plain->screen->GetType().Get());
        EXPECT_FALSE(plain->TakesObject(New<System::Object>()));
    }

    TEST_F(TableCoreTest, UpdateDuringAResumeOnlyAdvancesTheHalfSecondTick)
    {
        s_Table->isPlaying = true;
        game::ResumeState::get_Instance()->isPlayback = true;
        Engine().realtimeSinceStartup = 10.0f;
        s_Table->halfSecondTick = 9.6f;
        s_Table->Update();
        EXPECT_EQ(9.6f, s_Table->halfSecondTick);  // 0.4 s: not yet
        // At 10.0 only 0.4 s had passed since 9.6. Now it is 0.6 s, and the tick takes the current
        // time, 10.2, instead of moving on by half a second to 10.1.
        Engine().realtimeSinceStartup = 10.2f;
        s_Table->Update();
        EXPECT_EQ(10.2f, s_Table->halfSecondTick);
    }

    // The rejoin request goes to the loopback game server; the table is reset first.
    TEST_F(TableCoreTest, RestartFromRoomResetsTheTableAndSendsTheRejoinRequest)
    {
        TestClock clock;
        // The root is a singleton that an earlier test may have made already, so a second one is
        // added only when there is none.
        if (game::GameRoot::get_Instance().Get() == nullptr)
            AddScript<game::GameRoot>("Root")->Awake();
        static Ref<game::SocketClient> s_Client;
        s_Client = game::SocketClient::get_Instance();
        // The client is shared too, so a connection left from before is closed before this test
        // opens its own.
        s_Client->Close(false);
        loopback::ServerOptions options;
        options.maxSeconds = 60;
        auto server = std::make_unique<loopback::LoopbackGameServer>(options);
        // The server must be running before the next step, which passes its port on as the address
        // to connect to.
        ASSERT_TRUE(server->Start());
        UseLoopbackServers(server->Port(), 1);
        game::RequestApi::get_Instance()->gameId = 7;
        s_Client->Connect();
        ASSERT_TRUE(s_Client->get_IsConnected());

        // State 0 is one that the reset would turn into 4. Finding the restart state afterwards
        // proves that it was set before the reset ran.
        s_Table->tableState = 0;
        s_Table->RestartFromRoom();
        EXPECT_EQ(MahjongTable::kStateRestart, s_Table->tableState);  // set before the reset, which keeps it
        EXPECT_EQ(Calls(), (Strings{ "reset" }));
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        EXPECT_FALSE(resume->Busy);
        EXPECT_NE(nullptr, resume->Callback.Get());
        // Ends the test when there are fewer than two lines, because the next check reads index 1.
        ASSERT_GE(s_Lines.size(), 2u);
        EXPECT_EQ("2 MahjongTable: the room asks for a restart: 246810", s_Lines[1]);

        std::string body;
        // The frame arrives some time after the call, so the server is polled every millisecond
        // for up to five seconds. If nothing comes, the body stays empty and the comparison fails
        // instead of the test hanging.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (body.empty() && std::chrono::steady_clock::now() < end)
        {
            for (const loopback::Frame& f : server->Frames())
                if (f.msgId == 7 * 10000 + 5021)
                    body = f.body;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The key and the 3 match RoomKey and FinishedRounds as SetUp filled them in.
        EXPECT_EQ(R"({"RoomKey":"key-7","Position":3})", body);
        s_Client->Close(false);
        s_Client = nullptr;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // The request singleton outlives the test, so its server data and game id are cleared;
        // otherwise a later test could try to reach a server that no longer runs.
        api->servers = nullptr;
        api->currentServer = nullptr;
        api->serverIndex = -1;
        api->gameId = 0;
    }
}
