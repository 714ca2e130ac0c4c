// The 136-tile table's event pipeline: applying events to the round state, the hand order,
// the configuration and replay, the server entry, acknowledgements and commands, and the
// drain on the fake engine's virtual clock.
#include "Game/Tests/GameTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/Tests/Support/RootReset.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Common/UiItem.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace table_event_tests
{
    using namespace game_test;
    using fake_engine::ScriptRunner;
    using game::MahjongTable;
    using game::SeatTiles;
    using TableEvent = game::mahjong136::TableEvent;
    using Strings = std::vector<std::string>;

    // The log is a function-local static because it is written both by overrides on the table
    // object and by the static coroutine Noted. It outlives a single test, so SetUp empties it.
    // Tests compare the whole vector, which makes the order of calls part of what they check, not
    // just their presence.
    Strings& Calls()
    {
        static Strings calls;
        return calls;
    }

    // Puts a comma before every value but the first, so {20, 0, 31} becomes "20,0,31" and an empty
    // array gives an empty string. The array must not be null.
    std::string Join(Ref<Array<int32_t>> values)
    {
        std::string text;
        for (int32_t i = 0; i < values->get_Length(); ++i)
            text += (i ? "," : "") + std::to_string(values->at(i));
        return text;
    }

    // A variant that records its acknowledgements and actions, its follow-ups and its waits.
    class EventTable final : public MahjongTable
    {
        QUORAX_CLASS(EventTable, "", "TableEventTestTable", MahjongTable)

    public:
        EventTable() { kind = 0; }
        Ref<game::TableUiHub> GetHud() override { return hud; }
        Ref<game::TableScene> GetScene() override { return scene; }
        int32_t GetGameKind() override { return kind; }
        // This number comes back as the last part of a sent command, after the separator, as in
        // "cmd:|9876".
        int32_t GetIdentity() override { return 9876; }
        // The view seat is read at the moment of the call. A test can therefore tell whether the
        // drain reported waiting before or after it moved the view to another seat.
        void SetWaiting(bool waiting) override { Calls().push_back(std::string(waiting ? "waiting" : "not waiting") + " view " + std::to_string(viewSeat)); }
        void SendAction(Ref<Array<int32_t>> action) override
        {
            // The raise comes before the note, so a failed send leaves no "send" line in Calls and
            // cannot be mistaken for an acknowledgement that went out.
            if (sendRaises)
                Throw(New<System::InvalidOperationException>());
            Calls().push_back("send " + Join(action));
        }
        void OnScoreTrackingOn() override { Calls().push_back("tracking"); }
        void ApplySnapshot(TableEvent& event) override { Calls().push_back("snapshot " + std::to_string(event.codes->at(0))); }
        Ref<System::Collections::IEnumerator> PlayDraw() override { return Noted("draw"); }
        Ref<System::Collections::IEnumerator> PlayDiscard() override { return Noted("discard"); }
        Ref<System::Collections::IEnumerator> PlayMeld() override { return Noted("meld"); }
        Ref<System::Collections::IEnumerator> PlaySeatSignal() override { return Noted("signal"); }
        // With quickRestore the restore after a reset only notes itself and settles the table.
        Ref<System::Collections::IEnumerator> RestoreTable() override
        {
            if (!quickRestore)
                return MahjongTable::RestoreTable();
            tableState = 0;
            return Noted("restore");
        }

        // Shared body of the recorded follow-ups. The yield of nullptr turns it into a coroutine
        // with one suspension, so the drain has something to run and wait for, as it would with a
        // real animation.
        static Ref<System::Collections::IEnumerator> Noted(const char* name)
        {
            Calls().push_back(std::string("follow-up ") + name);
            co_yield nullptr;
        }

        Ref<game::TableUiHub> hud;
        Ref<game::TableScene> scene;
        int32_t kind;
        // Set by a test around the frames in which the acknowledgement is due, and cleared again
        // before its checks.
        bool sendRaises = false;  // a connection that fails under the send
        bool quickRestore = false;
    };

    // Adds nothing to its base. It exists so that tests which open recordings or send commands can
    // register a concrete tile game; the fixture's TearDown takes the registration back through
    // GameBase::current and registrationCount.
    class CurrentTileGame final : public game::TileGameBase
    {
        QUORAX_CLASS(CurrentTileGame, "", "TableEventTestTileGame", game::TileGameBase)

    public:
        CurrentTileGame() {}
    };
}

// Both registrations stand at global scope with fully qualified names, which is why the namespace
// closes above them and opens again below.
QUORAX_REGISTER(table_event_tests::EventTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(table_event_tests::CurrentTileGame, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace table_event_tests
{
    using Bytes = Ref<Array<uint8_t>>;

    // A server event: every array at its full length, all zeros, then the codes given.
    TableEvent ServerEvent(std::vector<int32_t> codes)
    {
        // The conversion allocates the nested arrays at their full length from a zeroed buffer.
        // The buffer has to cover the whole record, because a shorter one makes BytesToStruct
        // raise.
        TableEvent e = game::GameUtil::BytesToStruct<TableEvent>(Array<uint8_t>::New(2864));
        for (size_t i = 0; i < codes.size(); ++i)
            e.codes->at((int32_t)i) = codes[i];
        e.baseSeat = 0;
        // Zero is a real seat here, so leaving drawSeat at its zeroed value would name seat 0 as
        // the one that drew. 255 keeps the draw out of events that have none.
        e.drawSeat = 255;
        e.drawnTile = 255;
        e.turnSeat = 1;
        return e;
    }

    // The record index is the entry in the event, which is the table seat with four players but
    // not with two. Tiles are stored in the order the server lists them, and the table shows them
    // reversed: {11, 12} is read back from position 0 as 12, 11. The list must fit the hand array,
    // since nothing is clamped here.
    void SetHand(TableEvent& e, int32_t record, std::vector<uint8_t> tiles)
    {
        e.seats->at(record).handCount = (int8_t)tiles.size();
        for (size_t i = 0; i < tiles.size(); ++i)
            e.seats->at(record).hand->at((int32_t)i) = tiles[i];
    }

    // Copies the shown order, left as it is. Widening to int lets the result be compared with
    // plain literals and makes a failure print numbers instead of characters.
    std::vector<int> HandOf(Ref<SeatTiles> tiles)
    {
        std::vector<int> out;
        for (int32_t i = 0; i < tiles->hand->get_Count(); ++i)
            out.push_back(tiles->hand->get_Item(i));
        return out;
    }
    // The same reading for the tiles a seat has on the table, in the order they were added.
    std::vector<int> TableTilesOf(Ref<SeatTiles> tiles)
    {
        std::vector<int> out;
        for (int32_t i = 0; i < tiles->tableTiles->get_Count(); ++i)
            out.push_back(tiles->tableTiles->get_Item(i));
        return out;
    }

    // Frames a record the way ReceiveTableData and ReceiveSnapshot expect it: four bytes of kind,
    // lowest byte first, then the record. Kind 2 gives 02 00 00 00 before the data. A null record
    // yields just the four-byte header, which is how a message without a body is made.
    Bytes WithKind(int32_t kind, Bytes record)
    {
        Bytes data = Array<uint8_t>::New(4 + (record.Get() ? record->get_Length() : 0));
        // The cast to unsigned comes before the shift, so a negative kind would be split into its
        // plain bit pattern without sign extension.
        for (int32_t i = 0; i < 4; ++i)
            data->at(i) = (uint8_t)((uint32_t)kind >> (8 * i));
        for (int32_t i = 0; record.Get() && i < record->get_Length(); ++i)
            data->at(4 + i) = record->at(i);
        return data;
    }

    // Recorded entries carry their record as Base64 text, so a test can damage one afterwards by
    // replacing the text alone.
    Ref<game::RecordedEntry> Entry(int32_t kind, Bytes record)
    {
        Ref<game::RecordedEntry> entry = New<game::RecordedEntry>();
        entry->kind = kind;
        entry->text = System::Convert::ToBase64String(record);
        return entry;
    }

    // Builds a table with just the parts the pipeline touches: the action panel with its buttons
    // and step texts, the quick bar, the effects, and a board with an empty round. Much of the
    // state behind the table is static or a singleton, so SetUp writes known values for it instead
    // of relying on what an earlier test left.
    class TableEventTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ScriptRunner::Install();
            Calls().clear();
            s_Lines.clear();
            // The sink writes to a static vector because the lambda captures nothing. The level
            // goes in front of the text, so an expected line such as "2 MahjongTable: ..." checks
            // the level together with the message.
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t level, Ref<System::String> text) {
                s_Lines.push_back(std::to_string(level) + " " + Utf8(text));
            });
            game::SessionController::Instance = New<game::SessionController>();
            Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
            resume->isPlayback = false;
            resume->Busy = true;  // a live table whose resume has settled
            resume->Callback = nullptr;
            resume->RecordedHand = nullptr;
            // These three values are static and tests change them: the two-player tests set the
            // count to 2 and the configuration test moves the wall tile count. They are set again
            // here for that reason.
            game::SeatUtil::set_playerCount(4);
            game::SeatUtil::set_wallTileCount(136);
            game::SeatUtil::set_handEnded(false);
            table = AddScript<EventTable>("Table");
            table->hud = AddScript<game::TableUiHub>("Hud");
            table->hud->actionPanel = AddScript<game::ActionPanel>("Actions");
            table->hud->actionPanel->table = table;
            table->hud->actionPanel->playButton = Engine().CreateGameObject("Play");
            table->hud->actionPanel->pauseButton = Engine().CreateGameObject("Pause");
            table->hud->actionPanel->stepText = AddScript<MorvaEngine::UI::Text>("Step");
            table->hud->actionPanel->lastStepText = AddScript<MorvaEngine::UI::Text>("Last");
            table->hud->quickBar = Engine().CreateGameObject("QuickBar");
            table->hud->quickBar->SetActive(false);
            table->hud->effects = AddScript<game::TableEffects>("Effects");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            // A round that has seen no event, so the first Apply of a test has no seat lists or
            // dice to carry over.
            table->scene->board->round = New<game::MahjongRoundState>();
            // Zero means the table is settled. With another value, such as the 2 used further
            // down, the drain runs the restore in place of an event's own follow-up.
            table->tableState = 0;
        }
        // Takes back the static references before the base fixture tears the engine down, and
        // drops the table first as well. The playback flag is not touched here: tests that set it
        // clear it themselves, and SetUp clears it again.
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            game::SessionController::Instance = nullptr;
            game::ResumeState::get_Instance()->RecordedHand = nullptr;
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            table = nullptr;
            GameTest::TearDown();
        }

        // Read through the table on each use, because one test replaces the board's round and a
        // kept reference would then point at the old one.
        Ref<game::MahjongRoundState> State() { return table->GetRoundData(); }
        // The index is a screen position, not a table seat. Position 0 is the bottom, and with
        // four players position p shows seat (viewSeat - p + 4) mod 4, so with view seat 0 the
        // right-hand position 3 shows seat 1.
        Ref<SeatTiles> At(int32_t position) { return State()->get_SeatTiles()->at(position); }
        void Enqueue(TableEvent e) { table->EnqueueEvent(e); }
        // Applies one event without the drain, so there is no acknowledgement, no follow-up and no
        // change of the view seat. The queue must be empty beforehand: ApplyHeadEvent works on the
        // head, so an older event would be applied and removed in place of this one.
        void Apply(const TableEvent& e)
        {
            table->eventQueue->Enqueue(e);
            table->ApplyHeadEvent();
            table->eventQueue->Dequeue();
        }
        // Looks for a part of a line in everything logged since the last clear. A loop that
        // expects a line in some cases and not in others has to clear s_Lines for each case, or an
        // earlier match would answer for a later one.
        bool Logged(const std::string& line)
        {
            for (const std::string& l : s_Lines)
                if (l.find(line) != std::string::npos)
                    return true;
            return false;
        }

        static inline Strings s_Lines;
        Ref<EventTable> table;
    };

    // [SECTION] Applying events
    TEST_F(TableEventTest, ALocalEchoMovesTheDiscardOnlyOnTheBottomSeat)
    {
        // Sets up full seat lists from a server event first, since an echo changes the existing
        // lists instead of building new ones.
        TableEvent deal = ServerEvent({ 3 });
        SetHand(deal, 0, { 21, 15, 33 });  // shown reversed: 33 15 21
        SetHand(deal, 1, { 40, 41 });
        deal.drawSeat = 0;
        deal.drawnTile = 47;
        Apply(deal);
        // Kept to compare identity later: the echo must leave the other seats' objects alone, not
        // just give them equal contents.
        Ref<SeatTiles> right = At(3);
        ASSERT_EQ(47, At(0)->drawnTile);

        // Set so that the check below can show that applying the echo releases it.
        table->holdBeforeDiscard = true;
        // Apart from codes and actTile the echo is empty, and its seats reference is null.
        // Applying it therefore has to work from the codes alone: kind 4, seat 0, tile 15.
        TableEvent echo{};
        echo.codes = Array<int32_t>::New(3);
        echo.codes->at(0) = 4;
        echo.codes->at(2) = 15;
        echo.actTile = MahjongTable::kEchoTile;
        Apply(echo);
        // The drawn tile joins the hand before the discard leaves it: 33 15 21 becomes 33 15 21
        // 47, and taking out 15 gives 33 21 47. In the other order a player could not discard the
        // tile just drawn.
        EXPECT_EQ((std::vector<int>{ 33, 21, 47 }), HandOf(At(0)));
        EXPECT_EQ((std::vector<int>{ 15 }), TableTilesOf(At(0)));
        EXPECT_EQ(SeatTiles::kNoTile, At(0)->drawnTile);
        EXPECT_FALSE(table->holdBeforeDiscard);
        EXPECT_FALSE(State()->get_IsServerEvent());
        EXPECT_EQ(0, State()->get_ActPosition());
        EXPECT_EQ(15, State()->get_ActTile());
        EXPECT_EQ(right.Get(), At(3).Get());
        // Seat 1 was dealt 40 and 41, but a hand at another position shows the hidden code 11 for
        // each tile.
        EXPECT_EQ((std::vector<int>{ 11, 11 }), HandOf(At(3)));

        // A tile not in the hand: logged, both moves kept.
        At(0)->drawnTile = 50;
        echo.codes->at(2) = 77;
        Apply(echo);
        EXPECT_TRUE(Logged("2 MahjongTable: the discarded tile is not in the hand: 77"));
        // The drawn 50 has still been merged although 77 was not found, so the hand grows to four
        // tiles, and 77 is on the table in the next check. The server's event that follows puts
        // both lists right.
        EXPECT_EQ((std::vector<int>{ 33, 21, 47, 50 }), HandOf(At(0)));
        EXPECT_EQ((std::vector<int>{ 15, 77 }), TableTilesOf(At(0)));

        // The server's own event for the discard rebuilds the lists: the tile once.
        TableEvent server = ServerEvent({ 4, 0, 15 });
        SetHand(server, 0, { 21, 47, 33 });
        // Each table tile comes with an owner, and it has to name the seat it is listed under to
        // be shown there.
        server.seats->at(0).tableCount = 1;
        server.seats->at(0).tableTiles->at(0) = 15;
        server.seats->at(0).tableOwners->at(0) = 0;
        Apply(server);
        EXPECT_EQ((std::vector<int>{ 15 }), TableTilesOf(At(0)));
        EXPECT_TRUE(State()->get_IsServerEvent());
    }

    // With two players the event's entries 0 and 1 sit at table seats 0 and 2, so the opponent is
    // opposite. The first event creates all four positions, and the second must then leave the
    // side positions untouched.
    TEST_F(TableEventTest, ATwoPlayerEventFillsTableSeatsZeroAndTwo)
    {
        game::SeatUtil::set_playerCount(2);
        table->viewSeat = 0;
        Apply(ServerEvent({ 3 }));
        Ref<SeatTiles> oddRight = At(3);
        Ref<SeatTiles> oddLeft = At(1);
        TableEvent e = ServerEvent({ 3 });
        SetHand(e, 0, { 11, 12 });
        SetHand(e, 1, { 21, 22, 23 });
        e.seats->at(1).tableCount = 2;
        e.seats->at(1).tableTiles->at(0) = 31;
        // Owners are counted in entries: tile 31 has owner 1 and is kept for entry 1, although
        // that entry sits at table seat 2. Tile 32 names owner 0 and is dropped from this seat's
        // list.
        e.seats->at(1).tableOwners->at(0) = 1;
        e.seats->at(1).tableTiles->at(1) = 32;
        e.seats->at(1).tableOwners->at(1) = 0;  // listed for the other seat
        Apply(e);
        EXPECT_EQ((std::vector<int>{ 12, 11 }), HandOf(At(0)));
        EXPECT_EQ(3, At(2)->hand->get_Count());  // entry 1 at table seat 2, opposite
        EXPECT_EQ((std::vector<int>{ 31 }), TableTilesOf(At(2)));
        EXPECT_EQ(oddRight.Get(), At(3).Get());
        EXPECT_EQ(oddLeft.Get(), At(1).Get());
    }

    // A restart is kind 20 with -9 as its second code. It replaces the four SeatTiles objects and
    // gives each a wall segment, where an ordinary event at tableState 0 makes none.
    TEST_F(TableEventTest, ARestartStageRecreatesEverySeatAndItsWallSegment)
    {
        Apply(ServerEvent({ 3 }));
        // Holding the old objects keeps them alive, so a new one cannot appear at the same address
        // and make the inequality below fail by accident.
        Ref<SeatTiles> before[4] = { At(0), At(1), At(2), At(3) };
        EXPECT_EQ(nullptr, At(0)->wallSegment.Get());  // tableState 0: no new wall segment
        Apply(ServerEvent({ 20, -9 }));
        for (int32_t p = 0; p < 4; ++p)
        {
            EXPECT_NE(before[p].Get(), At(p).Get()) << p;
            ASSERT_NE(nullptr, At(p)->wallSegment.Get()) << p;
            // 34 is the 136 wall tiles of the fixture divided among four seats.
            EXPECT_EQ(34, At(p)->wallSegment->get_Length()) << p;
        }
        Apply(ServerEvent({ 20, -9 }));  // a one-code stage is not a restart: the seats stay
        Ref<SeatTiles> kept = At(1);
        TableEvent shortStage = ServerEvent({ 20 });
        // The array is replaced, not just zeroed, so there is no second code to read. The check
        // for a restart has to look at the length before it compares with -9.
        shortStage.codes = Array<int32_t>::New(1);
        shortStage.codes->at(0) = 20;
        Apply(shortStage);
        EXPECT_EQ(kept.Get(), At(1).Get());
    }

    TEST_F(TableEventTest, TheDealsPairsAreItsDiceAndARoundWithoutDiceThrowsTheLeast)
    {
        // Flattens the dice rows to one list, two faces per throw, so that three throws compare
        // with a single vector of six numbers.
        auto faces = [this]() {
            std::vector<int> out;
            Ref<Array<Ref<Array<int32_t>>>> dice = State()->GetDiceMatrix();
            for (int32_t row = 0; row < dice->get_Length(); ++row)
                for (int32_t i = 0; i < 2; ++i)
                    out.push_back(dice->at(row)->at(i));
            return out;
        };
        // Uses the restart stage, the event whose pairs are taken as dice. The bytes are stored
        // two to a pair while count says how many pairs there are, so six bytes go with a count of
        // 3.
        auto deal = [](std::vector<uint8_t> bytes, int32_t count) {
            TableEvent e = ServerEvent({ 20, -9 });
            for (size_t i = 0; i < bytes.size(); ++i)
                e.pairs.pairBytes->at((int32_t)i) = bytes[i];
            e.pairs.count = count;
            return e;
        };
        // The fallback replaces the whole set. One bad face or a missing throw discards the good
        // throws too, as {6, 2, 0, 5, 1, 4} giving six ones shows.
        const std::vector<int> least = { 1, 1, 1, 1, 1, 1 };
        const struct
        {
            const char* name;
            std::vector<uint8_t> bytes;
            int32_t count;
            std::vector<int> faces;
            bool error;
        } cases[] = {
            { "three throws", { 6, 2, 3, 5, 1, 4 }, 3, { 6, 2, 3, 5, 1, 4 }, false },
            { "two throws only", { 6, 2, 3, 5 }, 2, least, true },
            { "a face of 0", { 6, 2, 0, 5, 1, 4 }, 3, least, true },
            { "a face of 7", { 6, 2, 3, 7, 1, 4 }, 3, least, true },
        };
        for (const auto& c : cases)
        {
            // Without this the first good case could pass, but the log line of one bad case would
            // satisfy the next one.
            s_Lines.clear();
            Apply(deal(c.bytes, c.count));
            EXPECT_EQ(c.faces, faces()) << c.name;
            EXPECT_EQ(c.error, Logged("2 " + std::string(game::table_texts::kNoDiceLog))) << c.name;
        }
        // A later event's pairs are claim offers: the deal's dice stay, through a new hand's reset.
        Apply(deal({ 6, 2, 3, 5, 1, 4 }, 3));
        // Tiles 13 and 14 are outside the range of a die. If a kind-4 event's pairs were read as
        // dice, the deal's throws would be lost to the fallback.
        TableEvent offer = ServerEvent({ 4, 1, 15 });
        offer.pairs.pairBytes->at(0) = 13;
        offer.pairs.pairBytes->at(1) = 14;
        offer.pairs.count = 1;
        Apply(offer);
        // Stands for the clearing that goes with a new hand. The dice have to survive it because
        // the event that brought them has already been applied by then.
        State()->ClearDerived();
        EXPECT_EQ((std::vector<int>{ 6, 2, 3, 5, 1, 4 }), faces());

        // A table joined mid-hand has seen no deal: the least throw, so the wall has a start.
        table->scene->board->round = New<game::MahjongRoundState>();
        Apply(offer);
        EXPECT_EQ(least, faces());
        EXPECT_EQ(0, State()->GetWallStart() % 2);
    }

    // Seen from seat 1, seat 2 is at position (1 - 2 + 4) mod 4 = 3. The viewer's own tiles are
    // real in all the cases, while the others are real for kinds 8, 11 and 20 or while playback is
    // on.
    TEST_F(TableEventTest, HiddenHandsAreElevensUnlessTheKindOrAResumeShowsThem)
    {
        struct Case
        {
            int32_t kind;
            bool resuming;
            bool othersShown;
        };
        for (const Case& c : { Case{ 3, false, false }, Case{ 8, false, true }, Case{ 20, false, true }, Case{ 11, false, true },
                               Case{ 4, true, true } })
        {
            game::ResumeState::get_Instance()->isPlayback = c.resuming;
            table->viewSeat = 1;
            // The second code 5 keeps the kind-20 case an ordinary stage: with -9 there it would
            // be a restart.
            TableEvent e = ServerEvent({ c.kind, 5 });
            SetHand(e, 1, { 51, 52 });
            SetHand(e, 2, { 61, 62, 63 });
            Apply(e);
            EXPECT_EQ((std::vector<int>{ 52, 51 }), HandOf(At(0))) << c.kind;  // my seat at the bottom
            EXPECT_EQ(c.othersShown ? (std::vector<int>{ 63, 62, 61 }) : (std::vector<int>{ 11, 11, 11 }), HandOf(At(3))) << c.kind;
        }
        // ResumeState is shared, and the last case leaves playback on, so it is switched off
        // before the test ends.
        game::ResumeState::get_Instance()->isPlayback = false;
    }

    // Positions come from (viewSeat - seat + 4) mod 4. With view seat 2, seat 3 gives 3, seat 1
    // gives 1 and seat 2 gives 0. A turn seat of -1 means no seat and must stay -1, not wrap round
    // to position 3.
    TEST_F(TableEventTest, PositionsFollowTheViewSeatAndNoWildTilesGiveMinusOne)
    {
        table->viewSeat = 2;
        // No configuration has been stored in this test, so the options array is supplied by hand
        // before the event reads it.
        table->config.wildOptions = Array<uint8_t>::New(10);  // entry 0 is 0: no wild tiles
        TableEvent e = ServerEvent({ 3 });
        e.wildTiles->at(0) = 35;
        e.wildTiles->at(1) = 36;
        e.turnSeat = -1;
        e.actSeat = 3;
        e.baseSeat = 1;
        e.drawSeat = 2;
        Apply(e);
        EXPECT_EQ(-1, State()->get_TurnPosition());
        EXPECT_EQ(3, State()->get_ActPosition());
        EXPECT_EQ(1, State()->get_BasePosition());
        EXPECT_EQ(0, State()->get_DrawPosition());
        EXPECT_EQ(1, table->scene->board->actorSeat);
        EXPECT_EQ(-1, State()->get_WildTiles()->at(0));
        EXPECT_EQ(-1, State()->get_WildTiles()->at(1));

        // The same event is applied again with just this entry changed, which shows that the
        // configuration, not the event, decides whether the wild tiles are taken over.
        table->config.wildOptions->at(0) = 1;
        Apply(e);
        EXPECT_EQ(35, State()->get_WildTiles()->at(0));
        EXPECT_EQ(36, State()->get_WildTiles()->at(1));
    }

    // Counts arrive from outside as plain numbers and drive loops over arrays of fixed length.
    // They are cut to the array's length with a log line, so a malformed event neither raises nor
    // blocks the queue behind it.
    TEST_F(TableEventTest, CountsBeyondTheirArraysAreClampedAndTheNextEventStillApplies)
    {
        TableEvent bad = ServerEvent({ 3 });
        bad.seats->at(0).handCount = 25;
        bad.seats->at(0).meldCount = 9;
        bad.entryCount = 40;
        bad.seats->at(0).melds->at(4).sourceSeat = 3;
        Enqueue(bad);
        TableEvent good = ServerEvent({ 3 });
        SetHand(good, 0, { 44 });
        table->EnqueueEvent(good);  // the drain starts with the malformed event at the head
        EXPECT_TRUE(Logged("1 MahjongTable: count out of range, clamped: handCount 25"));
        EXPECT_TRUE(Logged("1 MahjongTable: count out of range, clamped: meldCount 9"));
        EXPECT_TRUE(Logged("1 MahjongTable: count out of range, clamped: entryCount 40"));
        EXPECT_EQ(17, State()->get_EntryCount());
        // The count of 25 is cut to the 20 places of the hand array. Likewise the entry count of
        // 40 became 17 in the check before.
        EXPECT_EQ(20, HandOf(At(0)).size());
        // Each event takes several steps around its application, so a few short frames are run
        // before the queue is expected to be empty.
        for (int i = 0; i < 6; ++i)
            ScriptRunner::Frame(0.02f);
        EXPECT_EQ(0, table->eventQueue->get_Count());
        EXPECT_EQ((std::vector<int>{ 44 }), HandOf(At(0)));
    }

    // The source is turned into a position relative to the meld's owner: (owner - source + 4) mod
    // 4. Owner 0 taking from seat 1 gives 3, and owner 2 taking from seat 1 gives 1. The value 7
    // is no seat and passes through unchanged, so it must not go through the modulo.
    TEST_F(TableEventTest, MeldsKeepWhereTheyCameFromSeenFromTheirOwner)
    {
        game::mahjong136::MeldRecord meld{};
        meld.tiles = Array<uint8_t>::New(3);
        for (const auto& [owner, source, position] : std::vector<std::tuple<int, int, int>>{ { 0, 1, 3 }, { 2, 1, 1 }, { 1, 7, 7 } })
        {
            meld.sourceSeat = (uint8_t)source;
            EXPECT_EQ(position, MahjongTable::ToMeldView(meld, owner)->sourcePosition) << owner << " " << source;
        }
    }

    // [SECTION] Hand order
    TEST_F(TableEventTest, TheBottomHandIsOrderedByTheVariantsRule)
    {
        struct Case
        {
            const char* name;
            int32_t kind;
            std::vector<int8_t> wilds;
            uint8_t mark;
            std::vector<int8_t> hand;
            std::vector<int> expected;
        };
        // Kinds 0, 2 and 3 sort downwards with wild tiles behind the rest; kind 6 sorts downwards
        // with the set-aside suit behind the rest, provided a mark is set. Mark 2 covers 21 to 29,
        // so {21, 35, 29, 11} becomes 35 11 29 21. Kind 1 leaves the order alone even though 21 is
        // listed as wild.
        const Case cases[] = {
            { "no wilds", 0, { -1, -1 }, 0, { 12, 35, 12, 99, 1 }, { 99, 35, 12, 12, 1 } },
            { "wilds to the end", 2, { 12, 35 }, 0, { 12, 35, 40, 13 }, { 40, 13, 35, 12 } },
            { "equal wild entries lower once", 3, { 12, 12 }, 0, { 12, 40, 12 }, { 40, 12, 12 } },
            { "no tile stays no tile", 0, { 5, -1 }, 0, { -1, 5, 20 }, { 20, -1, 5 } },
            { "set-aside suit to the end", 6, { -1, -1 }, 2, { 21, 35, 29, 11 }, { 35, 11, 29, 21 } },
            { "set-aside mark 0 keeps the order", 6, { -1, -1 }, 0, { 21, 35, 29 }, { 21, 35, 29 } },
            { "another kind keeps the order", 1, { 21, -1 }, 0, { 21, 35, 29 }, { 21, 35, 29 } },
            { "empty hand", 0, { 12, 35 }, 0, {}, {} },
        };
        for (const Case& c : cases)
        {
            table->kind = c.kind;
            // The position list is made by hand so that the order rule is checked without applying
            // an event, and so without the reversal that comes with it. Just position 0 is filled,
            // the one ArrangeHand is asked for.
            Ref<Array<Ref<SeatTiles>>> positions = Array<Ref<SeatTiles>>::New(4);
            positions->at(0) = New<SeatTiles>();
            for (int8_t t : c.hand)
                positions->at(0)->hand->Add(t);
            State()->set_SeatTiles(positions);
            Ref<Array<int8_t>> wilds = Array<int8_t>::New(2);
            wilds->at(0) = c.wilds[0];
            wilds->at(1) = c.wilds[1];
            State()->set_WildTiles(wilds);
            Ref<Array<uint8_t>> marks = Array<uint8_t>::New(4);
            // The marks in the round state are indexed by position, so entry 0 belongs to the
            // bottom hand.
            marks->at(0) = c.mark;
            State()->set_SeatMarks(marks);
            table->ArrangeHand(0);
            EXPECT_EQ(c.expected, HandOf(positions->at(0))) << c.name;
        }
    }

    // A set-aside table's record as its host sends it: each seat's set-aside suit in seatMarks
    // by table seat, the viewer's own hand listed as dealt. Seen from seat 1, its own mark (2,
    // the bamboos) orders the bottom hand with the bamboos last; the marks follow the seats to
    // their positions.
    TEST_F(TableEventTest, TheOwnSetAsideSuitFromTheRecordGoesToTheHandsEnd)
    {
        table->kind = 6;
        table->viewSeat = 1;
        TableEvent e = ServerEvent({ 3 });
        // Listed by table seat. Seat 1, the viewer, has mark 2, while the others differ from it so
        // that reading the wrong seat would change the order of the hand.
        const uint8_t marks[4] = { 3, 2, 1, 3 };
        for (int32_t seat = 0; seat < 4; ++seat)
            e.seatMarks->at(seat) = marks[seat];
        SetHand(e, 1, { 11, 22, 35, 29, 72, 21, 13 });
        Apply(e);
        // The suit rule splits the hand: 72, 35, 13, 11 come first in falling order, then the
        // bamboos 29, 22, 21.
        EXPECT_EQ((std::vector<int>{ 72, 35, 13, 11, 29, 22, 21 }), HandOf(At(0)));
        std::vector<int> byPosition;
        for (int32_t position = 0; position < 4; ++position)
            byPosition.push_back(State()->get_SeatMarks()->at(position));
        EXPECT_EQ((std::vector<int>{ 2, 3, 3, 1 }), byPosition);  // position p shows seat (1 - p + 4) mod 4

        // Nothing set aside yet (the stage event's marks are 0): the hand keeps its order.
        for (int32_t seat = 0; seat < 4; ++seat)
            e.seatMarks->at(seat) = 0;
        Apply(e);
        // What remains is the plain reversal of the dealt list 11 22 35 29 72 21 13, since mark 0
        // switches the sorting off for this kind.
        EXPECT_EQ((std::vector<int>{ 13, 21, 72, 29, 35, 22, 11 }), HandOf(At(0)));
    }

    TEST_F(TableEventTest, EqualMaximaKeepTheirOrderAsTheFirstWins)
    {
        // Hidden codes are equal values; the sort must not swap equals (a stable first pick).
        table->kind = 0;
        TableEvent e = ServerEvent({ 3 });
        SetHand(e, 0, { 30, 30, 40 });  // shown 40 30 30
        Apply(e);
        EXPECT_EQ((std::vector<int>{ 40, 30, 30 }), HandOf(At(0)));
    }

    // [SECTION] Configuration and replay
    TEST_F(TableEventTest, TheConfigurationSetsTheTileCountAndTheWildRule)
    {
        // Kinds 3 and 5 both lead to 68 tiles. The count goes into SeatUtil, where the whole table
        // reads it, so StoreConfig has to run before anything that depends on the wall's size.
        for (const auto& [kind, count] : std::vector<std::pair<int, int>>{ { 0, 136 }, { 1, 144 }, { 2, 108 }, { 3, 68 }, { 5, 68 } })
        {
            MahjongTable::TableConfig config = game::GameUtil::BytesToStruct<MahjongTable::TableConfig>(Array<uint8_t>::New(244));
            config.tileSetKind = (uint8_t)kind;
            table->StoreConfig(config);
            EXPECT_EQ(count, game::SeatUtil::get_wallTileCount()) << kind;
            EXPECT_TRUE(table->hasConfig);
        }
        struct Case
        {
            std::vector<uint8_t> options;
            int32_t rule;
            bool none;
        };
        // Entry 0 says whether there are wild tiles at all. The rule is the number of a set entry
        // after it: with 1 and 3 set the later one gives 3, and with 4 and 5 set the answer is 4,
        // so entry 5 does not count. With none of 1 to 4 set the rule is 0.
        for (const Case& c : { Case{ { 0, 0, 0, 0, 0 }, 0, true }, Case{ { 1, 1, 0, 1, 0 }, 3, false }, Case{ { 2, 0, 0, 0, 1, 1 }, 4, false },
                               Case{ { 1, 0, 0, 0, 0 }, 0, false } })
        {
            // Just the listed entries are overwritten. Entry 5 from the third case is therefore
            // still 1 in the last one, which must nevertheless give rule 0.
            for (size_t i = 0; i < c.options.size(); ++i)
                table->config.wildOptions->at((int32_t)i) = c.options[i];
            EXPECT_EQ(c.rule, table->GetWildRule());
            EXPECT_EQ(c.none, table->HasNoWildTiles());
        }
    }

    // Lays a recording out as the configuration, the events, the result and one entry of an
    // unrelated kind. The configuration is item 0, so event i is item i + 1, and tests that damage
    // the first event change item 1. The result names winner seat 2, which later checks use to see
    // that it was copied.
    Ref<game::RecordedHand> Recording(std::vector<TableEvent> events, bool withResult = true)
    {
        Ref<game::RecordedHand> hand = New<game::RecordedHand>();
        MahjongTable::TableConfig config = game::GameUtil::BytesToStruct<MahjongTable::TableConfig>(Array<uint8_t>::New(244));
        hand->Add(Entry(0, game::GameUtil::StructToBytes(config)));
        for (const TableEvent& e : events)
            hand->Add(Entry(game::RecordedEntry::kEvent, game::GameUtil::StructToBytes(e)));
        if (withResult)
        {
            MahjongTable::TableResult result = game::GameUtil::BytesToStruct<MahjongTable::TableResult>(Array<uint8_t>::New(6440));
            result.winnerSeat = 2;
            hand->Add(Entry(game::RecordedEntry::kResult, game::GameUtil::StructToBytes(result)));
        }
        hand->Add(Entry(7, Array<uint8_t>::New(1)));  // another kind: ignored
        return hand;
    }

    // Kind-20 events with a second code of 0 or 2 are dropped at load and one with 3 is kept. A
    // recording can thus end up with no events at all and still deliver its result.
    TEST_F(TableEventTest, EarlyStageEventsAreLeftOutOfAReplay)
    {
        table->LoadRecordedHand(Recording({ ServerEvent({ 20, 0 }), ServerEvent({ 20, 2 }) }));
        EXPECT_EQ(0, table->replayEvents->get_Length());
        EXPECT_EQ(2, table->replayResult.winnerSeat);
        table->LoadRecordedHand(Recording({ ServerEvent({ 20, 3 }), ServerEvent({ 3 }) }));
        // A second load replaces the events of the first instead of adding to them.
        EXPECT_EQ(2, table->replayEvents->get_Length());
    }

    // The two damages fail at different points: text that is not Base64 raises while it is
    // decoded, and valid Base64 of 100 bytes raises while it is turned into an event. Both errors
    // have to reach the caller.
    TEST_F(TableEventTest, ABadRecordingStopsTheLoadWithItsError)
    {
        Ref<game::RecordedHand> hand = Recording({ ServerEvent({ 3 }) });
        hand->get_Item(1)->text = Ref<System::String>(QuoraxStringNew("not*base64"));
        EXPECT_NE(nullptr, quorax_test::Raised<System::FormatException>([&] { table->LoadRecordedHand(hand); }).Get());
        // Built anew because the previous hand's entry has been overwritten with the broken text.
        hand = Recording({ ServerEvent({ 3 }) });
        hand->get_Item(1)->text = System::Convert::ToBase64String(Array<uint8_t>::New(100));  // shorter than an event
        EXPECT_NE(nullptr, quorax_test::Raised<System::ArgumentOutOfRangeException>([&] { table->LoadRecordedHand(hand); }).Get());
    }

    TEST_F(TableEventTest, ARecordingOfOneEventNeverStepsAndOpensAtItsEndAsARefusal)
    {
        game::TileGameBase::Register(New<CurrentTileGame>());
        GameLogCapture log;
        // The fixture sets Busy for a live table, and OpenRecordAtEnd does nothing while it is
        // set, as the second half of this test shows.
        game::ResumeState::get_Instance()->Busy = false;
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        me->State = -1;  // nowhere to go back to: the refusal ends at its log line
        game::RequestApi::get_Instance()->myPlayer = me;
        table->OpenRecordAtEnd(Recording({ ServerEvent({ 3 }) }));
        EXPECT_TRUE(log.Contains("Exit code 2"));
        EXPECT_TRUE(log.Contains("Back from state -1"));
        game::RequestApi::get_Instance()->myPlayer = nullptr;
        EXPECT_EQ(0, table->eventQueue->get_Count());  // nothing played
        EXPECT_NE(nullptr, game::ResumeState::get_Instance()->Callback.Get());
        // Even with the mode forced to playing, a single event leaves no next one to step to, so
        // the index must stay at 0.
        table->replayMode = MahjongTable::kReplayPlaying;
        table->StepReplay();
        EXPECT_EQ(0, table->replayIndex);

        // Busy: the record is not opened at all.
        game::ResumeState::get_Instance()->Busy = true;
        // Cleared so that a load would be visible. The recording passed next has two events and
        // would be accepted if Busy did not stop it.
        table->replayEvents = nullptr;
        table->OpenRecordAtEnd(Recording({ ServerEvent({ 3 }), ServerEvent({ 9 }) }));
        EXPECT_EQ(nullptr, table->replayEvents.Get());
    }

    TEST_F(TableEventTest, StepsPlayTheNextEventAndThePausedModesWait)
    {
        table->LoadRecordedHand(Recording({ ServerEvent({ 3 }), ServerEvent({ 9 }), ServerEvent({ 3 }) }));
        table->resultState = MahjongTable::kResultWin;
        // Pausing appends the digit 2 to the mode it interrupts: playing is 1, so a pause from it
        // gives 1 x 10 + 2 = 12. The last digit says that the replay is paused, and the leading
        // digits keep what it was doing.
        table->replayMode = 12;  // paused from playing
        // In a paused mode the step does not move. It changes the mode to waiting and swaps the
        // buttons so that play is offered again.
        table->StepReplay();
        EXPECT_EQ(0, table->replayIndex);
        EXPECT_EQ(MahjongTable::kReplayWaiting, table->replayMode);
        EXPECT_TRUE(table->hud->actionPanel->playButton->get_activeSelf());
        EXPECT_FALSE(table->hud->actionPanel->pauseButton->get_activeSelf());

        table->replayMode = MahjongTable::kReplayPlaying;
        // One before the last of the three events. The recorded result is copied to the table on
        // the step that reaches the last event, not at the load, so the outcome is not on the
        // table while the hand is still being shown.
        table->replayIndex = 1;
        table->StepReplay();  // to the last event: the result is copied
        EXPECT_EQ(2, table->replayIndex);
        EXPECT_EQ(2, table->result.winnerSeat);
        EXPECT_EQ(MahjongTable::kResultWinShown, table->resultState);
        EXPECT_EQ("2", Utf8(table->hud->actionPanel->stepText->get_text()));
        // Running past the end stops the replay and puts the index back to 0. The replayEnded flag
        // is what tells this apart from a replay that has not started.
        table->StepReplay();  // past the end
        EXPECT_TRUE(table->replayEnded);
        EXPECT_EQ(0, table->replayIndex);
        EXPECT_EQ(MahjongTable::kReplayStopped, table->replayMode);
    }

    // [SECTION] Server entry
    TEST_F(TableEventTest, SpeedControlSetsTheTimeScaleAndIsNeverQueued)
    {
        struct Case
        {
            int32_t sub, value;
            float scale;
        };
        // Sub-code 1 switches the scale: value 1 gives 50 and value 0 gives 1. Another sub-code
        // leaves the scale alone but is still logged and still kept out of the queue.
        for (const Case& c : { Case{ 1, 1, 50.0f }, Case{ 1, 0, 1.0f }, Case{ 2, 1, 1.0f } })
        {
            Engine().timeScale = 1.0f;
            GameLogCapture log;
            table->ReceiveTableData(WithKind(0, game::GameUtil::StructToBytes(ServerEvent({ 44, c.sub, c.value }))), 0);
            EXPECT_EQ(c.scale, Engine().timeScale) << c.sub << " " << c.value;
            EXPECT_TRUE(log.Contains("MahjongTable: speed control " + std::to_string(c.sub) + " value " + std::to_string(c.value)));
            EXPECT_EQ(0, table->eventQueue->get_Count());
            EXPECT_TRUE(table->eventSeen);
        }
        Engine().timeScale = 1.0f;
    }

    // The codes are kind 12, a seat and a switch. The event counts for the view seat alone: the
    // second one asks seat 1 to hide its bar, and the bar stays shown.
    TEST_F(TableEventTest, TheQuickBarEventActsAtOnceOutsideAReplay)
    {
        table->viewSeat = 2;
        TableEvent e = ServerEvent({ 12, 2, 1 });
        table->PlayEvent(e);
        EXPECT_TRUE(table->hud->quickBar->get_activeSelf());
        EXPECT_EQ(0, table->eventQueue->get_Count());
        TableEvent other = ServerEvent({ 12, 1, 0 });  // another seat: nothing
        table->PlayEvent(other);
        EXPECT_TRUE(table->hud->quickBar->get_activeSelf());

        game::ResumeState::get_Instance()->isPlayback = true;
        // In a replay the same event has to keep its place among the recorded ones, so it is
        // queued instead of acting at once.
        table->PlayEvent(e);
        EXPECT_EQ(1, table->eventQueue->get_Count());
        game::ResumeState::get_Instance()->isPlayback = false;
    }

    // The missing serial is what marks this use of a kind-3 event. It sets the dealer's tile and
    // settles the table straight away. The same event with serial 12 is an ordinary draw and goes
    // through the queue.
    TEST_F(TableEventTest, TheDealersTileEventSetsTheBoardAndIsNotQueued)
    {
        table->tableState = 5;
        TableEvent e = ServerEvent({ 3 });
        e.intValue = MahjongTable::kNoSerial;
        e.drawnTile = 27;
        table->PlayEvent(e);
        EXPECT_EQ(27, table->scene->board->dealerTile);
        EXPECT_EQ(0, table->tableState);
        EXPECT_EQ(0, table->eventQueue->get_Count());
        e.intValue = 12;
        table->PlayEvent(e);
        EXPECT_EQ(1, table->eventQueue->get_Count());
    }

    TEST_F(TableEventTest, AResultRecordMarksAnAnnouncedResultAsShown)
    {
        // An announced result, 1 or 2, becomes shown by multiplying by ten: 2 gives 20 and 1 gives
        // 10. A value of 0 has nothing to show and 10 is shown already, so both stay. The record
        // itself is stored in all four cases.
        for (const auto& [before, after] : std::vector<std::pair<int, int>>{ { 0, 0 }, { 10, 10 }, { 2, 20 }, { 1, 10 } })
        {
            table->resultState = before;
            MahjongTable::TableResult r = game::GameUtil::BytesToStruct<MahjongTable::TableResult>(Array<uint8_t>::New(6440));
            r.winnerSeat = 3;
            table->ReceiveTableData(WithKind(1, game::GameUtil::StructToBytes(r)), 0);
            EXPECT_EQ(after, table->resultState) << before;
            EXPECT_EQ(3, table->result.winnerSeat);
        }
        // Short data: the conversion's error, the table unchanged.
        table->resultState = 2;
        // The conversion fails before the state is changed, so resultState stays 2 and a complete
        // record can still arrive later.
        EXPECT_NE(nullptr, quorax_test::Raised<System::ArgumentOutOfRangeException>(
                               [&] { table->ReceiveTableData(WithKind(1, Array<uint8_t>::New(100)), 0); }).Get());
        EXPECT_EQ(2, table->resultState);
    }

    // Until the table has a full picture, messages go through this gate. An event of kind 13 is
    // turned away and leaves the gate open. A usable event needs the configuration to be read, so
    // if that is missing it is kept and the gate closes until the configuration comes.
    TEST_F(TableEventTest, TheSnapshotGateTakesOnlyUsableEvents)
    {
        EXPECT_FALSE(table->ReceiveSnapshot(WithKind(0, game::GameUtil::StructToBytes(ServerEvent({ 13 })))));
        EXPECT_TRUE(table->snapshotOpen);
        EXPECT_TRUE(Calls().empty());

        // Kind 5 without a configuration: kept, not applied, the gate closed.
        EXPECT_FALSE(table->ReceiveSnapshot(WithKind(0, game::GameUtil::StructToBytes(ServerEvent({ 5 })))));
        EXPECT_FALSE(table->snapshotOpen);
        EXPECT_EQ(5, table->snapshotEvent.codes->at(0));
        EXPECT_TRUE(Calls().empty());

        // The configuration applies the kept event.
        MahjongTable::TableConfig config = game::GameUtil::BytesToStruct<MahjongTable::TableConfig>(Array<uint8_t>::New(244));
        // Kind 2 carries the configuration. Its arrival applies the kept event and opens the gate
        // again, so event and configuration may come in either order.
        EXPECT_TRUE(table->ReceiveSnapshot(WithKind(2, game::GameUtil::StructToBytes(config))));
        EXPECT_EQ(Calls(), (Strings{ "snapshot 5" }));
        EXPECT_EQ(MahjongTable::kStateSnapshot, table->tableState);
        EXPECT_TRUE(table->snapshotOpen);

        // With a configuration held an event applies at once.
        Calls().clear();
        EXPECT_TRUE(table->ReceiveSnapshot(WithKind(0, game::GameUtil::StructToBytes(ServerEvent({ 7 })))));
        EXPECT_EQ(Calls(), (Strings{ "snapshot 7" }));
        // Just the four header bytes are sent, without a record: this kind is a notice that sets
        // awaitingPlace and has nothing to decode.
        EXPECT_TRUE(table->ReceiveSnapshot(WithKind(1, nullptr)));
        EXPECT_TRUE(table->awaitingPlace);
        EXPECT_TRUE(table->ReceiveSnapshot(nullptr));
    }

    // Two drains on one queue would work on the same head event and acknowledge it twice. Exactly
    // two sends after the frames show that the second call joined the running drain.
    TEST_F(TableEventTest, TwoEventsInOneFrameStartOneDrain)
    {
        TableEvent a = ServerEvent({ 9 });
        TableEvent b = ServerEvent({ 9 });
        b.turnSeat = -1;
        table->EnqueueEvent(a);
        table->EnqueueEvent(b);
        EXPECT_TRUE(table->discardAllowed);
        for (int i = 0; i < 6; ++i)
            ScriptRunner::Frame(0.02f);
        EXPECT_EQ(0, table->eventQueue->get_Count());
        EXPECT_EQ(Calls(), (Strings{ "send 20,0,0", "send 20,0,0" }));  // each acknowledged once
    }

    // [SECTION] Acknowledgements and commands
    TEST_F(TableEventTest, ADiscardIsAcknowledgedBeforeItsFollowUpAndAnEchoNever)
    {
        TableEvent discard = ServerEvent({ 4, 1, 15 });
        discard.intValue = 31;
        table->EnqueueEvent(discard);
        for (int i = 0; i < 4; ++i)
            ScriptRunner::Frame(0.02f);
        EXPECT_EQ(Calls(), (Strings{ "send 20,0,31", "follow-up discard" }));

        Calls().clear();
        // The middle value stays 0, so the action reads as kind 4, seat 0, tile 15. An echo is
        // made locally and the server has no serial for it, so the follow-up is the only thing
        // recorded.
        Ref<Array<int32_t>> action = Array<int32_t>::New(3);
        action->at(0) = 4;
        action->at(2) = 15;
        table->EchoLocalDiscard(action);
        for (int i = 0; i < 4; ++i)
            ScriptRunner::Frame(0.02f);
        EXPECT_EQ(Calls(), (Strings{ "follow-up discard" }));

        // A kind-9 event has no follow-up and is acknowledged after it.
        Calls().clear();
        TableEvent plain = ServerEvent({ 9 });
        plain.intValue = 32;
        table->EnqueueEvent(plain);
        for (int i = 0; i < 4; ++i)
            ScriptRunner::Frame(0.02f);
        EXPECT_EQ(nullptr, table->followUp.Get());
        EXPECT_EQ(Calls(), (Strings{ "send 20,0,32" }));
    }

    // An echo changes the lists of the latest state, which is not reached while server events are
    // still waiting. With two events queued nothing is added, the pending flag is cleared and the
    // waiting events are logged with their index: the second one is "event 1".
    TEST_F(TableEventTest, AnEchoWaitsWhenEventsAreQueued)
    {
        table->echoPending = true;
        table->eventQueue->Enqueue(ServerEvent({ 3 }));
        table->eventQueue->Enqueue(ServerEvent({ 9 }));
        Ref<Array<int32_t>> action = Array<int32_t>::New(3);
        table->EchoLocalDiscard(action);
        EXPECT_EQ(2, table->eventQueue->get_Count());
        EXPECT_FALSE(table->echoPending);
        EXPECT_TRUE(Logged("2 MahjongTable: queued event 1 of kind 9"));
    }

    TEST_F(TableEventTest, AnAckWithoutASerialStillStepsAReplay)
    {
        table->LoadRecordedHand(Recording({ ServerEvent({ 3 }), ServerEvent({ 9 }), ServerEvent({ 9 }) }));
        game::ResumeState::get_Instance()->isPlayback = true;
        table->replayMode = MahjongTable::kReplayPlaying;
        // Without a serial nothing is sent, but the replay still moves from index 0 to 1 and
        // queues that event. If the step depended on the send, a recording would halt at its first
        // event without a serial.
        table->SendEventAck(MahjongTable::kNoSerial);
        EXPECT_EQ(1, table->replayIndex);
        EXPECT_EQ(1, table->eventQueue->get_Count());
        EXPECT_TRUE(Calls().empty());
        // With two players the seat in the acknowledgement is the entry number, so view seat 2 is
        // sent as 1.
        game::SeatUtil::set_playerCount(2);
        table->viewSeat = 2;
        table->SendEventAck(77);
        EXPECT_EQ(Calls(), (Strings{ "send 20,1,77" }));
        game::ResumeState::get_Instance()->isPlayback = false;
    }

    TEST_F(TableEventTest, TextsArePackedInTheGameEncoding)
    {
        Bytes buffer = Array<uint8_t>::New(256);
        MahjongTable::PackText(buffer, Ref<System::String>(QuoraxStringNew("中文牌")), false);
        // Two bytes for each of the three characters, then the terminating 0.
        const uint8_t expected[] = { 0xd6, 0xd0, 0xce, 0xc4, 0xc5, 0xc6, 0x00 };  // iconv -t CP936
        for (int32_t i = 0; i < 7; ++i)
            EXPECT_EQ(expected[i], buffer->at(i)) << i;
        buffer->at(7) = 0x41;
        // Exactly six bytes with no terminating 0, so unpacking has to stop at the end of the
        // array as well as at a 0.
        Bytes exact = Array<uint8_t>::New(6);
        for (int32_t i = 0; i < 6; ++i)
            exact->at(i) = buffer->at(i);
        EXPECT_EQ("中文牌", Utf8(MahjongTable::UnpackText(exact, false)));

        // The length-prefixed form keeps the count modulo 256.
        Bytes prefixed = Array<uint8_t>::New(400);
        // The count is one byte: 300 modulo 256 is 44. Just 44 characters are stored, in bytes 1
        // to 44, so byte 45 is still 0 and unpacking gives a text that agrees with its count.
        MahjongTable::PackText(prefixed, Ref<System::String>(QuoraxStringNew(std::string(300, 'x').c_str())), true);
        EXPECT_EQ(44, prefixed->at(0));
        EXPECT_EQ('x', prefixed->at(44));
        EXPECT_EQ(0, prefixed->at(45));
        EXPECT_EQ(std::string(44, 'x'), Utf8(MahjongTable::UnpackText(prefixed, true)));

        // A text that leaves no room for the terminating 0 is refused whole.
        Bytes full = Array<uint8_t>::New(256);
        // 256 characters and the terminating 0 need 257 bytes. The size is checked before the
        // first byte is written, which is why the buffer is still zero afterwards.
        EXPECT_NE(nullptr, quorax_test::Raised<System::IndexOutOfRangeException>([&] {
                               MahjongTable::PackText(full, Ref<System::String>(QuoraxStringNew(std::string(256, 'y').c_str())), false);
                           }).Get());
        EXPECT_EQ(0, full->at(0));
    }

    TEST_F(TableEventTest, ALongCommandRaisesBeforeAnythingIsSent)
    {
        game::TileGameBase::Register(New<CurrentTileGame>());
        // Each value takes 11 characters and a comma, so thirty of them make 360 characters before
        // the prefix and the identity are added. That is more than the command record's text can
        // hold.
        Ref<Array<int32_t>> values = Array<int32_t>::New(30);
        for (int32_t i = 0; i < values->get_Length(); ++i)
            values->at(i) = -1000000000;
        EXPECT_NE(nullptr, quorax_test::Raised<System::IndexOutOfRangeException>([&] { table->SendCommand(values); }).Get());
    }

    // [SECTION] Commands over the loopback game server
    class TableCommandLoopbackTest : public TableEventTest
    {
    protected:
        static constexpr int32_t kGameId = 12;
        // The table text's id is made from the game id: 12 x 10000 + 5004 = 125004. The game id
        // set on the request api below has to be the same, or FramesOf would wait for an id that
        // is not used.
        static constexpr int32_t kTableTextId = kGameId * 10000 + 5004;

        void SetUp() override
        {
            TableEventTest::SetUp();
            // The root is a single instance, so one left from before has to be forgotten ahead of
            // creating the new one.
            ForgetRootInstance();
            root = AddScript<game::GameRoot>("Root");
            // Called by hand, before the connection below is built on this root.
            root->Awake();
            api = game::RequestApi::get_Instance();
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->UserId = 55;
            api->gameId = kGameId;
            connection = std::make_unique<LoopbackConnection>(root);
            ASSERT_TRUE(connection->Connect());
            game::TileGameBase::Register(New<CurrentTileGame>());
        }
        void TearDown() override
        {
            // The connection was made from the root, so it goes first. The fields set on the
            // shared api are cleared next, then the root, and the base fixture, which drops the
            // table, comes last.
            connection.reset();
            api->gameId = 0;
            api->myPlayer = nullptr;
            ForgetRootInstance();
            root = nullptr;
            TableEventTest::TearDown();
        }

        // The command text of each table-text frame the server holds once there are count:
        // the Base64 body decoded to its record, the text up to its terminating 0 (and
        // every byte after it 0).
        Strings SentCommands(size_t count)
        {
            Strings texts;
            for (const loopback::Frame& frame : connection->FramesOf(kTableTextId, count, 5000))
            {
                Bytes record = System::Convert::FromBase64String(Str(frame.body.c_str()));
                // The record has a fixed length however short the command is, which is why its
                // text has to be cut at the first 0.
                EXPECT_EQ(game::mahjong136::CommandRecord::kTextBytes, record->get_Length());
                std::string text;
                int32_t i = 0;
                for (; i < record->get_Length() && record->at(i) != 0; ++i)
                    text += (char)record->at(i);
                // Continues where the text ended. Anything other than 0 here would mean that
                // leftover buffer contents were sent along with the command.
                for (; i < record->get_Length(); ++i)
                    EXPECT_EQ(0, record->at(i)) << "byte " << i << " of " << text;
                texts.push_back(text);
            }
            return texts;
        }

        Ref<game::GameRoot> root;
        Ref<game::RequestApi> api;
        std::unique_ptr<LoopbackConnection> connection;
    };

    TEST_F(TableCommandLoopbackTest, ACommandReachesTheServerAsItsPrefixValuesSeparatorAndIdentity)
    {
        // With no values the command is still sent, as the prefix followed directly by the
        // separator and the identity.
        table->SendCommand(Array<int32_t>::New(0));
        // Nothing leaves while a replay runs.
        game::ResumeState::get_Instance()->isPlayback = true;
        Ref<Array<int32_t>> replayed = Array<int32_t>::New(1);
        replayed->at(0) = 99;
        table->SendCommand(replayed);
        game::ResumeState::get_Instance()->isPlayback = false;
        Ref<Array<int32_t>> values = Array<int32_t>::New(3);
        values->at(0) = 7;
        // A negative value keeps its sign in the text. Each value is followed by a comma, the last
        // one too, so the list reads "7,-3,120,".
        values->at(1) = -3;
        values->at(2) = 120;
        table->SendCommand(values);
        // In the order sent, so a replayed command would show as the second.
        EXPECT_EQ(SentCommands(2), (Strings{ "cmd:|9876", "cmd:7,-3,120,|9876" }));
    }

    // [SECTION] The drain
    TEST_F(TableEventTest, AQueueOfScoreEventsEmptiesAtOnceAndOnlyWatchersKeepScores)
    {
        // Run for a watcher and for a seated player. Both log the scores, but score tracking is
        // switched on for the watcher alone, and the call is made once per event, so twice here.
        for (bool seated : { false, true })
        {
            Calls().clear();
            s_Lines.clear();
            table->scoreTracking = false;
            table->seatPanels = New<game::TileSeatBoard>();
            table->seatPanels->seats = Array<Ref<game::SeatPlayer>>::New(4);
            game::SessionController::Instance->IsSeated = seated;
            table->viewSeat = 1;
            // Put straight into the queue, so that both events are there before a drain starts.
            table->eventQueue->Enqueue(ServerEvent({ 30, 10, 20, 30, 40 }));
            table->eventQueue->Enqueue(ServerEvent({ 30, 1, 2, 3, 4 }));
            // The drain runs inside this call up to its first wait. No frame is advanced before
            // the queue is checked, so it must have taken both score events without waiting.
            table->StartCoroutine(table->DrainEvents());
            EXPECT_EQ(0, table->eventQueue->get_Count()) << seated;  // no wait, no follow-up
            EXPECT_EQ(!seated, table->scoreTracking);
            EXPECT_EQ(Calls(), seated ? Strings{} : (Strings{ "tracking", "tracking" }));
            EXPECT_TRUE(Logged("2 MahjongTable: seat scores"));
        }
    }

    TEST_F(TableEventTest, AReplayPausesByItsSpeedAfterEachEvent)
    {
        // The pause is halved with each speed, 2, 1 and 0.5 seconds; it is not 2 divided by the
        // speed, which would give 0.67 for speed 3.
        for (const auto& [speed, pause] : std::vector<std::pair<int, float>>{ { 1, 2.0f }, { 2, 1.0f }, { 3, 0.5f } })
        {
            game::ResumeState::get_Instance()->isPlayback = true;
            table->replaySpeed = speed;
            Enqueue(ServerEvent({ 9 }));
            ScriptRunner::Frame(0.01f);  // the follow-up ends, the pause starts
            // Brackets the pause from both sides. At speed 1 the clock advances by 1.95 seconds
            // with the event still queued, then by 0.1 to 2.05, and the event is gone.
            ScriptRunner::Frame(pause - 0.05f);
            EXPECT_EQ(1, table->eventQueue->get_Count()) << speed;
            ScriptRunner::Frame(0.1f);
            EXPECT_EQ(0, table->eventQueue->get_Count()) << speed;
        }
        game::ResumeState::get_Instance()->isPlayback = false;
    }

    TEST_F(TableEventTest, ARestartStageSetsTheViewSeatBeforeItsFollowUp)
    {
        // The two seats differ so that the change can be seen. The hand is given to seat 3 and
        // appears at the bottom only if the view seat is moved before the event is applied.
        table->mySeat = 3;
        table->viewSeat = 0;
        TableEvent stage = ServerEvent({ 20, -9 });
        SetHand(stage, 3, { 15 });
        table->EnqueueEvent(stage);
        EXPECT_EQ(Calls().at(0), "waiting view 0");  // then the view seat follows my seat
        EXPECT_EQ(3, table->viewSeat);
        EXPECT_EQ((std::vector<int>{ 15 }), HandOf(At(0)));  // applied with the new view seat
    }

    TEST_F(TableEventTest, AResetEndsTheDrainAndTheNextEventStartsANewOne)
    {
        Enqueue(ServerEvent({ 3 }));
        table->eventQueue->Enqueue(ServerEvent({ 9 }));
        // The reset has to stop the running drain as well as empty the queue. If the drain were
        // still counted as running, the next event would be queued with nothing to take it out.
        table->ResetTable();
        EXPECT_EQ(0, table->eventQueue->get_Count());
        EXPECT_EQ(0, ScriptRunner::RunningCoroutines());
        table->tableState = 0;  // as the restore that follows a reset leaves it
        Calls().clear();
        Enqueue(ServerEvent({ 3 }));
        for (int i = 0; i < 4; ++i)
            ScriptRunner::Frame(0.02f);
        EXPECT_EQ(0, table->eventQueue->get_Count());
        EXPECT_EQ(Calls(), (Strings{ "follow-up draw", "send 20,0,0" }));
    }

    // PrepareFollowUp reads the kind from the codes in the round state, so the cases set the codes
    // there and need no queue. The kinds without a follow-up come after kinds that have one: a
    // delegate left from the case before would be noticed.
    TEST_F(TableEventTest, EachKindHasItsFollowUp)
    {
        struct Case
        {
            int32_t kind;
            const char* call;  // a variant's follow-up, "" for the base ones, nullptr for none
        };
        for (const Case& c : { Case{ 3, "draw" }, Case{ 4, "discard" }, Case{ 5, "meld" }, Case{ 6, "meld" }, Case{ 7, "meld" },
                               Case{ 27, "signal" }, Case{ 8, "" }, Case{ 11, "" }, Case{ 20, "" }, Case{ 9, nullptr },
                               Case{ 30 + 1, nullptr } })
        {
            Calls().clear();
            Ref<Array<int32_t>> codes = Array<int32_t>::New(2);
            codes->at(0) = c.kind;
            State()->set_Codes(codes);
            Ref<System::Collections::IEnumerator> prepare = table->PrepareFollowUp();
            EXPECT_FALSE(prepare->MoveNext()) << c.kind;  // chooses without waiting
            if (c.call == nullptr)
            {
                EXPECT_EQ(nullptr, table->followUp.Get()) << c.kind;
                continue;
            }
            ASSERT_NE(nullptr, table->followUp.Get()) << c.kind;
            if (!*c.call)
                continue;  // the base hand end and stage coroutines have tests of their own
            // One step is enough, because the recorded follow-ups note themselves before their
            // first yield.
            table->followUp->Invoke()->MoveNext();
            EXPECT_EQ(Calls(), Strings{ std::string("follow-up ") + c.call }) << c.kind;
        }
        // While a snapshot or restart applies, the restore runs instead, between the phase calls.
        table->tableState = 2;
        table->onRestorePhase = System::Action<bool>::Create([](bool done) { Calls().push_back(done ? "restored" : "restoring"); });
        Calls().clear();
        table->StartCoroutine(table->PrepareFollowUp());
        ScriptRunner::Frame(0.02f);
        EXPECT_EQ(nullptr, table->followUp.Get());
        EXPECT_EQ(Calls(), (Strings{ "restoring", "restored" }));
    }

    // The acknowledgement after an event raises (the send fails): logged and skipped, the
    // event leaves the queue and the next one still applies.
    TEST_F(TableEventTest, AStepAroundAnEventThatRaisesIsSkippedAndTheQueueGoesOn)
    {
        // The acknowledgement comes after the event has been applied, so the failure falls between
        // applying and removing it. The event must still be removed, or it would stay at the head
        // and be worked on again.
        table->sendRaises = true;
        TableEvent first = ServerEvent({ 9 });
        first.intValue = 32;
        TableEvent second = ServerEvent({ 3 });
        SetHand(second, 0, { 44 });
        Enqueue(first);
        table->EnqueueEvent(second);
        for (int i = 0; i < 8; ++i)
            ScriptRunner::Frame(0.02f);
        table->sendRaises = false;
        EXPECT_EQ(0, table->eventQueue->get_Count());
        EXPECT_TRUE(Logged("2 MahjongTable: a step around the event raised, skipped"));
        EXPECT_EQ((std::vector<int>{ 44 }), HandOf(At(0)));  // the second event applied
    }

    TEST_F(TableEventTest, AFollowUpThatRaisesCountsAsEnded)
    {
        table->kind = 0;
        // The callback runs inside the restore, so the exception comes from within the follow-up
        // coroutine. The drain has to treat it as finished: the acknowledgement is still sent and
        // the event still leaves the queue.
        table->onRestorePhase = System::Action<bool>::Create([](bool) { Throw(New<System::InvalidOperationException>()); });
        table->tableState = 2;
        Enqueue(ServerEvent({ 9 }));
        for (int i = 0; i < 4; ++i)
            ScriptRunner::Frame(0.02f);
        EXPECT_EQ(0, table->eventQueue->get_Count());
        EXPECT_TRUE(Logged("2 MahjongTable: the follow-up ended by an exception"));
        EXPECT_EQ(Calls(), (Strings{ "waiting view 0", "send 20,0,0" }));
    }

    // A recorded hand played headless from its start: the configuration, the deal, draws,
    // discards, a claim and a win, then the result.
    TEST_F(TableEventTest, ARecordedHandPlaysThroughToItsResult)
    {
        std::vector<TableEvent> events;
        // Stage 3 is the lowest that the load keeps, so this deal stays in the replay and the five
        // events built here are the five that are played.
        TableEvent deal = ServerEvent({ 20, 3 });
        SetHand(deal, 0, { 11, 12, 13 });
        SetHand(deal, 1, { 21, 22, 23 });
        events.push_back(deal);
        TableEvent draw = ServerEvent({ 3 });
        SetHand(draw, 0, { 11, 12, 13 });
        draw.drawSeat = 0;
        draw.drawnTile = 14;
        // Serials run from 0 for the deal to 4 for the win, so the list of sends at the end shows
        // which event each acknowledgement belongs to.
        draw.intValue = 1;
        events.push_back(draw);
        TableEvent discard = ServerEvent({ 4, 0, 11 });
        SetHand(discard, 0, { 12, 13, 14 });
        discard.seats->at(0).tableCount = 1;
        discard.seats->at(0).tableTiles->at(0) = 11;
        discard.intValue = 2;
        events.push_back(discard);
        // Going through bytes makes a copy with arrays of its own. A plain assignment would share
        // codes and seats with the discard already in the list, and the changes below would alter
        // that event too.
        TableEvent claim = game::GameUtil::BytesToStruct<TableEvent>(game::GameUtil::StructToBytes(discard));
        claim.codes->at(0) = 5;
        claim.codes->at(1) = 1;
        SetHand(claim, 1, { 23 });
        claim.seats->at(1).meldCount = 1;
        // The claiming seat 1 took from seat 0, so seen from its owner the source is at position
        // (1 - 0) mod 4 = 1, the value checked at the end.
        claim.seats->at(1).melds->at(0).sourceSeat = 0;
        claim.intValue = 3;
        events.push_back(claim);
        TableEvent win = game::GameUtil::BytesToStruct<TableEvent>(game::GameUtil::StructToBytes(claim));
        win.codes->at(0) = 8;
        win.intValue = 4;
        events.push_back(win);
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        resume->RecordedHand = Recording(events);
        resume->isPlayback = true;
        resume->Busy = true;

        // Play begins with a reset, and the restore that follows would need a fuller scene than
        // the fixture builds. The quick form settles the table and leaves a note.
        table->quickRestore = true;
        table->StartRecordedHand();
        ASSERT_EQ(5, table->replayEvents->get_Length());
        EXPECT_TRUE(table->hasConfig);
        EXPECT_TRUE(table->hud->actionPanel->pauseButton->get_activeSelf());  // playing
        // 400 frames of 0.05 seconds make 20 seconds of virtual time. Five events at the slowest
        // pause of 2 seconds need about 10, so the bound just keeps a stuck replay from looping
        // without end.
        for (int i = 0; i < 400 && (table->eventQueue->get_Count() > 0 || !table->replayEnded); ++i)
            ScriptRunner::Frame(0.05f);
        EXPECT_EQ(0, table->eventQueue->get_Count());
        EXPECT_EQ(2, table->result.winnerSeat);
        EXPECT_EQ(MahjongTable::kResultWinShown, table->resultState);
        // The last applied event: the claim's meld at the right-hand seat, seen from seat 0.
        EXPECT_EQ(1, At(3)->melds->get_Count());
        EXPECT_EQ(1, At(3)->melds->get_Item(0)->sourcePosition);
        EXPECT_EQ((std::vector<int>{ 11 }), TableTilesOf(At(0)));
        EXPECT_EQ((std::vector<int>{ 14, 13, 12 }), HandOf(At(0)));
        // Play starts from a reset: the first event restores the table. Every event acknowledged
        // once (the discard before its follow-up); each step played the next.
        EXPECT_EQ(Calls(), (Strings{ "waiting view 0", "follow-up restore", "send 20,0,0", "follow-up draw", "send 20,0,1", "send 20,0,2", "follow-up discard", "follow-up meld",
                                     "send 20,0,3", "send 20,0,4" }));
        EXPECT_TRUE(table->replayEnded);
        resume->isPlayback = false;
    }

    // [SECTION] The replay bar's controls
    // A recorded hand being watched: events of the given kinds, event i carrying serial 100 + i
    // (what the table's round shows once it is applied).
    class ReplayControlsTest : public TableEventTest
    {
    protected:
        void SetUp() override
        {
            TableEventTest::SetUp();
            // Set after the base SetUp, which switches playback off.
            game::ResumeState::get_Instance()->isPlayback = true;
            // The list of shown notices is shared between tests, and two tests here check its
            // count.
            game::NoticeService::get_ShownTexts()->Clear();
            table->quickRestore = true;
        }
        void TearDown() override
        {
            game::ResumeState::get_Instance()->isPlayback = false;
            Engine().transformClass = nullptr;
            TableEventTest::TearDown();
        }
        // Fills the replay directly, without LoadRecordedHand. The load drops kind-20 events whose
        // second code is below 3, and these have 0 there, so by that way the step records some
        // tests need would be missing.
        void Record(std::vector<int32_t> kinds)
        {
            table->replayEvents = Array<TableEvent>::New((int32_t)kinds.size());
            for (size_t i = 0; i < kinds.size(); ++i)
            {
                table->replayEvents->at((int32_t)i) = ServerEvent({ kinds[i] });
                table->replayEvents->at((int32_t)i).intValue = 100 + (int32_t)i;
            }
        }
        // The serial of the event last applied, or 0 for a fresh round. The recorded serials start
        // at 100, so 0 clearly means that nothing has been applied.
        int32_t Applied() { return State()->get_IntValue(); }
        std::string StepShown() { return Utf8(table->hud->actionPanel->stepText->get_text()); }
        Ref<game::UiItem> Item(const char* name) { return AddScript<game::UiItem>(name); }
    };

    // With one record there is nowhere to step, pause or jump to, so those controls leave the mode
    // and the round alone. Play applies the record and shows a notice.
    TEST_F(ReplayControlsTest, WithASingleRecordOnlyPlayDoesAnythingAndItSaysSo)
    {
        Record({ 3 });
        table->StepBack();
        table->StepForward();
        table->PauseReplay();
        table->SeekReplay(0);
        EXPECT_EQ(MahjongTable::kReplayStopped, table->replayMode);
        EXPECT_EQ(0, Applied());
        table->PlayReplay();
        EXPECT_EQ(100, Applied());
        EXPECT_EQ(MahjongTable::kReplayPlaying, table->replayMode);
        ASSERT_EQ(1, game::NoticeService::get_ShownTexts()->get_Count());
        EXPECT_FALSE(table->hud->actionPanel->playButton->get_activeSelf());
        EXPECT_TRUE(table->replayFirstPlay);  // a single record never counts as the first play
    }

    TEST_F(ReplayControlsTest, AJumpOntoAStepRecordAppliesTheNearestEarlierFullRecord)
    {
        Record({ 3, 3, 20, 8, 3 });
        // Index 3 is of kind 8 and index 2 of kind 20, both step records, so the search goes back
        // to index 1, serial 101. The index and the shown step still go to 3, the place that was
        // asked for.
        table->SeekReplay(3);
        EXPECT_EQ(101, Applied());
        EXPECT_EQ(3, table->replayIndex);
        EXPECT_EQ(MahjongTable::kReplayJumped, table->replayMode);
        EXPECT_EQ("3", StepShown());
        // The last step is an index too: five records end at 4.
        EXPECT_EQ("4", Utf8(table->hud->actionPanel->lastStepText->get_text()));
        EXPECT_FALSE(table->hud->actionPanel->playButton->get_activeSelf());  // a jump plays on
        table->SeekReplay(5);  // past the end: nothing
        table->SeekReplay(-1);
        EXPECT_EQ(3, table->replayIndex);

        Record({ 20, 11, 3 });
        // Clears the serial left by the first half, so that the check below can tell whether an
        // event was applied.
        State()->set_IntValue(0);
        table->SeekReplay(1);
        EXPECT_EQ(0, Applied());  // only step records before it
        // The index moves although no full record could be shown, so playing on continues from the
        // chosen place.
        EXPECT_EQ(1, table->replayIndex);
        EXPECT_EQ("1", StepShown());
    }

    TEST_F(ReplayControlsTest, BackFromTheStartChangesOnlyTheModeAndPauseTwiceStaysPaused)
    {
        Record({ 3, 3, 3 });
        table->StepBack();  // idle: nothing
        EXPECT_EQ(MahjongTable::kReplayStopped, table->replayMode);
        table->replayMode = MahjongTable::kReplayPlaying;
        // At index 0 there is no earlier record, so the mode changes and nothing is applied.
        table->StepBack();
        EXPECT_EQ(MahjongTable::kReplayBack, table->replayMode);
        EXPECT_EQ(0, table->replayIndex);
        EXPECT_EQ(0, Applied());

        table->replayMode = MahjongTable::kReplayPlaying;
        table->replayIndex = 1;
        table->PauseReplay();
        EXPECT_EQ(12, table->replayMode);
        EXPECT_EQ(101, Applied());  // the paused step shown again
        EXPECT_TRUE(table->hud->actionPanel->playButton->get_activeSelf());
        table->PauseReplay();
        // A second pause appends another 2, 12 x 10 + 2 = 122. The mode still counts as paused
        // because the last digit decides.
        EXPECT_EQ(122, table->replayMode);
        EXPECT_EQ(MahjongTable::kReplayPaused, table->replayMode % 10);

        table->StepForward();
        EXPECT_EQ(MahjongTable::kReplayForward, table->replayMode);
        EXPECT_EQ(2, table->replayIndex);
        EXPECT_EQ(102, Applied());
        table->replayEnded = true;  // the replay ran out and stands at 0
        table->replayIndex = 0;
        // After the replay has run out the index already stands at 0 with that record not shown
        // yet, so forward clears the flag and applies record 0 instead of moving on to 1.
        table->StepForward();
        EXPECT_FALSE(table->replayEnded);
        EXPECT_EQ(0, table->replayIndex);
        EXPECT_EQ(100, Applied());
    }

    TEST_F(ReplayControlsTest, PlayFromTheEndStartsAgainFromTheFirstRecord)
    {
        Record({ 3, 3, 3 });
        // The last of the three records. Play from here would have nothing left, so it begins
        // again at index 0.
        table->replayIndex = 2;
        table->PlayReplay();
        EXPECT_EQ(0, table->replayIndex);
        EXPECT_EQ(100, Applied());
        EXPECT_FALSE(table->replayFirstPlay);
        EXPECT_TRUE(game::NoticeService::get_ShownTexts()->get_Count() == 0);
    }

    TEST_F(ReplayControlsTest, ARestartAfterTheFirstPlayResetsTheReplayFirst)
    {
        Record({ 3, 3, 3 });
        Ref<MorvaEngine::GameObject> endBox = table->hud->actionPanel->endBoxB = Engine().CreateGameObject("EndB");
        table->PlayReplay();  // the first play
        // The end box stays as it is on the first play. It disappears on the second, which shows
        // that the reset ran there and not here.
        EXPECT_TRUE(endBox->get_activeSelf());
        table->replayIndex = 2;
        table->PlayReplay();
        EXPECT_FALSE(endBox->get_activeSelf());
        EXPECT_EQ(100, Applied());
        EXPECT_EQ(MahjongTable::kReplayPlaying, table->replayMode);
    }

    TEST_F(ReplayControlsTest, TheSliderMovedByTheBarDoesNotSeekAndAUsersMoveDoes)
    {
        Record({ 3, 3, 3, 3, 3 });
        Ref<game::ActionPanel> panel = table->hud->actionPanel;
        panel->replaySlider = AddScript<MorvaEngine::UI::Slider>("Slider");
        table->replayIndex = 2;
        panel->RefreshReplayBar();
        // The slider shows the index as a share of the last index: 2 / (5 - 1) = 0.5.
        EXPECT_FLOAT_EQ(0.5f, panel->replaySlider->get_value());
        // Moving the slider from code also reports a change. The value equals what the bar has
        // just set, so it is accepted as handled but does not seek. Otherwise each refresh of the
        // bar would start a jump.
        EXPECT_TRUE(panel->OnSliderChanged(Item(game::ActionPanel::kSliderName), 0.5f));  // the bar's own move
        EXPECT_EQ(0, Applied());
        EXPECT_FALSE(panel->OnSliderChanged(Item("other"), 0.9f));
        // The fraction is cut off: 3.2 seeks to index 3, whose serial is 103.
        EXPECT_TRUE(panel->OnSliderChanged(Item(game::ActionPanel::kSliderName), 0.8f));  // 4 x 0.8 = 3.2
        EXPECT_EQ(3, table->replayIndex);
        EXPECT_EQ(103, Applied());
    }

    TEST_F(ReplayControlsTest, TheBarsCommandsDriveTheReplayAndTheSpeedWrapsFromThreeToOne)
    {
        Record({ 3, 3, 3 });
        Ref<game::ActionPanel> panel = table->hud->actionPanel;
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the label draws UI images
        panel->speedLabel = AddScript<game::TextLabel>("Speed");
        table->replaySpeed = 3;
        // The bar's items are told apart by name, and a true result means that the panel knew the
        // item. Speed 3 goes back to 1, and the label follows as "x1".
        EXPECT_TRUE(panel->OnClick(Item("replaySpeed")));
        EXPECT_EQ(1, table->replaySpeed);
        EXPECT_EQ("x1", Utf8(panel->speedLabel->get_Tag()));
        EXPECT_TRUE(panel->OnClick(Item("playReplay")));
        EXPECT_EQ(MahjongTable::kReplayPlaying, table->replayMode);
        EXPECT_TRUE(panel->OnClick(Item("pauseReplay")));
        EXPECT_EQ(12, table->replayMode);
        // Forward works from the paused mode left by the click before, and back then returns from
        // index 1 to 0, so the order of these clicks matters.
        EXPECT_TRUE(panel->OnClick(Item("stepForward")));
        EXPECT_EQ(1, table->replayIndex);
        EXPECT_TRUE(panel->OnClick(Item("stepBack")));
        EXPECT_EQ(0, table->replayIndex);
        EXPECT_EQ(MahjongTable::kReplayBack, table->replayMode);
    }
}
