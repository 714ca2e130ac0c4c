// The tile tally and the heavy-tile test over a built tile state: weights, the heavy counts,
// the single holder, the four-copies bonus, the zero-sum totals and the seats that take part;
// the kind sweep with its reveals, log lines and closing notice.
#include "Game/Tests/GameTestSupport.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "Game/Common/SeatTiles.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TallyTable.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace tile_tally_tests
{
    // Stands in for a table so that tallies and sweeps run without the real reveal: RevealTally
    // leaves a text per call in reveals, and the tests compare that list in order.
    class TallyTestTable final : public game::TallyTable
    {
        QUORAX_CLASS(TallyTestTable, "", "TileTallyTestTable", game::TallyTable)

    public:
        TallyTestTable() {}
        quorax::Ref<game::TableScene> GetScene() override { return scene; }
        // Each reveal is noted and takes a second.
        quorax::Ref<System::Collections::IEnumerator> RevealTally(quorax::Ref<game::TileTally> tally, bool flag) override
        {
            // This reference lives in the coroutine's frame, so the table stays referenced while
            // the reveal is suspended at its wait.
            quorax::Ref<TallyTestTable> self(this);
            reveals.push_back(std::to_string(tally->tileCode) + (flag ? " logged" : "") + " title " + std::to_string(tally->titleNumber));
            co_yield quorax::New<MorvaEngine::WaitForSeconds>(1.0f);
        }
        quorax::Ref<game::TableScene> scene;
        std::vector<std::string> reveals;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(reveals);
            TallyTable::Finalize();
        }
    };
}
QUORAX_REGISTER(tile_tally_tests::TallyTestTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace tile_tally_tests
{
    using namespace game_test;
    using game::SeatTiles;

    constexpr int32_t kCode = 23;  // its successor is 24
    constexpr int32_t kNext = 24;

    // Builds a four-seat table by hand. The expected numbers in the tests follow one scheme: a
    // copy of the code weighs 2 and a copy of its successor 1; the weight above 4 is the excess; a
    // seat's value is weight x (excess + 1); its total is seat count x value minus the sum of all
    // values. Weight 5, for example, has excess 1 and value 10.
    class TileTallyTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            game::SeatUtil::set_playerCount(4);
            // ResumeState is a shared instance, so a view-only flag left on by one test would
            // reach the next; it is cleared here and again in TearDown.
            game::ResumeState::get_Instance()->viewOnly = false;
            table = AddScript<TallyTestTable>("Table");
            table->scene = AddScript<game::TableScene>("Scene");
            table->scene->board = AddScript<game::TileBoard>("Board");
            table->scene->board->round = New<game::MahjongRoundState>();
            Ref<Array<Ref<SeatTiles>>> seats = Array<Ref<SeatTiles>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
                seats->at(i) = New<SeatTiles>();
            table->GetRoundData()->set_SeatTiles(seats);
            table->seatPanels = New<game::TileSeatBoard>();
            table->seatPanels->seats = Array<Ref<game::SeatPlayer>>::New(4);
            Seated({ 0, 1, 2, 3 });
            // Entry 0 is earned by four copies of the code itself and entry 1 by four of its
            // successor. Two different values let a total show which one was added.
            table->bonusValues = Array<int16_t>::New(2);
            table->bonusValues->at(0) = 7;
            table->bonusValues->at(1) = 11;
        }
        void TearDown() override
        {
            game::ResumeState::get_Instance()->viewOnly = false;
            GameTest::TearDown();
        }

        // [SECTION] Tile-state builders
        void Seated(std::initializer_list<int32_t> seated)
        {
            // A seat counts as taken when its panel entry is not null. All four are emptied first,
            // so a second call replaces the seating instead of adding to it; the tile lists stay
            // as they are, which lets a test give tiles to an empty seat.
            for (int32_t i = 0; i < 4; ++i)
                table->seatPanels->seats->at(i) = nullptr;
            for (int32_t i : seated)
            {
                table->seatPanels->seats->at(i) = New<game::SeatPlayer>();
                table->seatPanels->seats->at(i)->playerId = 100 + i;
            }
        }
        Ref<SeatTiles> Seat(int32_t i) { return table->GetRoundData()->get_SeatTiles()->at(i); }
        void Hand(int32_t seat, std::initializer_list<int32_t> tiles)
        {
            for (int32_t t : tiles)
                Seat(seat)->hand->Add(static_cast<int8_t>(t));
        }
        void Side(int32_t seat, std::initializer_list<int32_t> tiles)
        {
            for (int32_t t : tiles)
                Seat(seat)->tableTiles->Add(static_cast<uint8_t>(t));
        }
        void More(int32_t seat, std::initializer_list<int32_t> tiles)
        {
            for (int32_t t : tiles)
                Seat(seat)->extra->Add(static_cast<uint8_t>(t));
        }
        // A meld of kind 4 lists three tiles but is counted as four copies, so the tests pass
        // three tiles for it; for kind 1 just the listed tiles count.
        void Meld(int32_t seat, uint8_t kind, std::initializer_list<int32_t> tiles)
        {
            Ref<game::MeldView> meld = New<game::MeldView>();
            meld->kind = kind;
            meld->tiles = Array<uint8_t>::New(static_cast<int32_t>(tiles.size()));
            int32_t k = 0;
            for (int32_t t : tiles)
                meld->tiles->at(k++) = static_cast<uint8_t>(t);
            Seat(seat)->melds->Add(meld);
        }
        int32_t Total(Ref<game::TileTally> tally, int32_t seat) { return tally->seats->at(seat)->total; }

        Ref<TallyTestTable> table;
    };

    // Walks weights 4, 5 and 6 through the excess rule: 23 24 24 weighs 2 + 1 + 1 = 4 and is worth
    // 4, 23 23 24 weighs 5 and is worth 5 x 2 = 10, and three 23s weigh 6 and are worth 6 x 3 =
    // 18.
    TEST_F(TileTallyTest, HeavyCountsGiveTheirExcessAndGrow)
    {
        struct Case
        {
            std::initializer_list<int32_t> hand;
            int32_t excess;
            int32_t count;  // read back from the total with one holder: 4 x 2c - 2c = 6c
        };
        // 4: one tile and two successors; 5: two tiles and a successor; 6: three tiles.
        for (const Case& c : { Case{ { kCode, kNext, kNext }, 0, 4 }, Case{ { kCode, kCode, kNext }, 1, 10 }, Case{ { kCode, kCode, kCode }, 2, 18 } })
        {
            // Hand appends, so without this the second case would be tallied on top of the first.
            for (int32_t i = 0; i < 4; ++i)
                Seat(i)->hand->Clear();
            Hand(1, c.hand);
            Ref<game::TileTally> tally = table->TallyTile(kCode, 3, false);
            EXPECT_EQ(tally->seats->at(1)->excess, c.excess) << c.count;
            EXPECT_TRUE(tally->seats->at(1)->singleHolder);
            EXPECT_EQ(Total(tally, 1), 3 * 2 * c.count) << c.count;  // doubled, then 4 x - x
            EXPECT_EQ(Total(tally, 0), -2 * c.count);
            EXPECT_EQ(tally->tileCode, kCode);
            EXPECT_EQ(tally->titleNumber, 3);
        }
    }

    TEST_F(TileTallyTest, OnlyASingleHolderDoubles)
    {
        // One successor weighs 1 and doubles to 2 because no other seat holds anything, so the
        // total is 8 - 2 = 6.
        Hand(2, { kNext });
        Ref<game::TileTally> single = table->TallyTile(kCode, -1, false);
        EXPECT_TRUE(single->seats->at(2)->singleHolder);
        EXPECT_EQ(Total(single, 2), 4 * 2 - 2);
        // Seat 2 keeps its tile, so there are now two holders with the undoubled values 2 and 1.
        // The totals are 5, -3, 1 and -3.
        Hand(0, { kCode });
        Ref<game::TileTally> two = table->TallyTile(kCode, -1, false);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FALSE(two->seats->at(i)->singleHolder) << i;
        EXPECT_EQ(Total(two, 0), 4 * 2 - 3);
        EXPECT_EQ(Total(two, 2), 4 * 1 - 3);
    }

    TEST_F(TileTallyTest, NothingHeldMarksNobody)
    {
        Hand(1, { 11, 12, 39 });
        Ref<game::TileTally> tally = table->TallyTile(kCode, -1, true);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(Total(tally, i), 0);
            EXPECT_EQ(tally->seats->at(i)->excess, 0);
            EXPECT_FALSE(tally->seats->at(i)->singleHolder);
        }
    }

    TEST_F(TileTallyTest, EveryPlaceOfASeatCountsAndAKindFourMeldOnceMore)
    {
        Hand(3, { kCode });         // 2
        More(3, { kNext, kNext });  // 2
        Side(3, { kNext });         // 1
        Seat(3)->drawnTile = kNext; // 1
        Meld(3, 1, { kNext, 30, 31 });  // 1
        Meld(0, 4, { kNext, kNext, kNext });  // 3 + 1, the other seat
        Ref<game::TileTally> tally = table->TallyTile(kCode, -1, false);
        // Seat 3: 7 -> excess 3, 7 x 4 = 28; seat 0: 4.
        EXPECT_EQ(tally->seats->at(3)->excess, 3);
        // The values sum to 28 + 4 = 32, giving 80 and -16; neither seat is doubled, since both
        // hold something. Seat 0's four copies earn no 11 because the bonus argument is false.
        EXPECT_EQ(Total(tally, 3), 4 * 28 - 32);
        EXPECT_EQ(Total(tally, 0), 4 * 4 - 32);
    }

    TEST_F(TileTallyTest, AKindFourMeldOfTheSuccessorEarnsItsBonusWithoutTheRule)
    {
        table->fourCopiesRule = 0;
        Meld(1, 4, { kNext, kNext, kNext });
        Hand(2, { kCode, kCode, kCode, kCode });  // four in the hand: no bonus without the rule
        Ref<game::TileTally> tally = table->TallyTile(kCode, -1, true);
        // Seat 1: 4 + 11; seat 2: 8 -> excess 4, 8 x 5 = 40.
        EXPECT_EQ(Total(tally, 1), 4 * 15 - 55);
        EXPECT_EQ(Total(tally, 2), 4 * 40 - 55);
        table->fourCopiesRule = 1;
        tally = table->TallyTile(kCode, -1, true);
        // The 7 is added after the multiplication, 40 + 7 = 47, and the sum grows to 62, which
        // also takes seat 1 from 5 down to -2.
        EXPECT_EQ(Total(tally, 2), 4 * 47 - 62);  // now the hand's four earn entry 0
        EXPECT_EQ(Total(tally, 1), 4 * 15 - 62);
    }

    TEST_F(TileTallyTest, CopiesSpreadOverTwoSeatsEarnNoBonus)
    {
        // The rule is on and four 23s are in play, but copies are counted per seat: two each weigh
        // 4, and neither seat reaches four.
        table->fourCopiesRule = 1;
        Hand(0, { kCode, kCode });
        Hand(1, { kCode, kCode });
        Ref<game::TileTally> tally = table->TallyTile(kCode, -1, true);
        EXPECT_EQ(Total(tally, 0), 4 * 4 - 8);  // 4 and 4, both without a bonus
        EXPECT_EQ(Total(tally, 1), 4 * 4 - 8);
    }

    TEST_F(TileTallyTest, TheTotalsOfTheSeatedSeatsSumToZero)
    {
        // A property over a spread of holdings: seat count = seated count.
        const std::initializer_list<int32_t> holdings[] = { { kCode, kNext }, { kCode, kCode, kCode, kNext }, {}, { kNext, kNext, kNext } };
        for (int32_t seated = 2; seated <= 4; ++seated)
        {
            // The player count has to follow the seating: totals of count x value - sum add up to
            // zero only when the count equals the number of seated seats.
            game::SeatUtil::set_playerCount(seated);
            // Three players sit at 0, 1 and 3, so the taken seats need not be the first ones. With
            // two players seat 3 still gets three 24s but has no panel, and must add nothing.
            Seated(seated == 2 ? std::initializer_list<int32_t>{ 0, 1 } : seated == 3 ? std::initializer_list<int32_t>{ 0, 1, 3 } : std::initializer_list<int32_t>{ 0, 1, 2, 3 });
            for (int32_t i = 0; i < 4; ++i)
            {
                Seat(i)->hand->Clear();
                Hand(i, holdings[i]);
            }
            for (bool bonus : { false, true })
            {
                // With four seated the values are 3, 28, 0 and 3, sum 34, and the totals -22, 78,
                // -34 and -22. No seat holds four copies of one tile, so the bonus pass gives the
                // same.
                Ref<game::TileTally> tally = table->TallyTile(kCode, -1, bonus);
                int32_t sum = 0;
                for (int32_t i = 0; i < 4; ++i)
                    sum += tally->seats->at(i)->total;
                EXPECT_EQ(sum, 0) << seated << " " << bonus;
            }
        }
        game::SeatUtil::set_playerCount(4);
    }

    TEST_F(TileTallyTest, TheHeavyTestReadsTheHandAndExtraTileUnlessWide)
    {
        Meld(1, 4, { kCode, kCode, kCode });
        Side(1, { kCode, kCode });
        More(1, { kCode });
        // Seat 1 has weight enough, but all of it lies in the meld, the table tiles and the extra
        // list, which the narrow test leaves out.
        EXPECT_FALSE(table->HasHeavyTile(kCode, false));
        EXPECT_TRUE(table->HasHeavyTile(kCode, true));
        // Two 23s weigh 4, and heavy starts above 4; the drawn 24 then brings 5, as the drawn tile
        // is read even in the narrow test.
        Hand(2, { kCode, kCode });
        EXPECT_FALSE(table->HasHeavyTile(kCode, false));  // 4
        Seat(2)->drawnTile = kNext;
        EXPECT_TRUE(table->HasHeavyTile(kCode, false));  // 5
    }

    TEST_F(TileTallyTest, EmptySeatsCountForTheHeavyTestOnlyWhenViewOnly)
    {
        Seated({ 0, 1 });
        Hand(3, { kCode, kCode, kNext });
        EXPECT_FALSE(table->HasHeavyTile(kCode, false));
        // This flag alone flips the answer; the tiles, weight 5 in a seat without a panel, do not
        // change.
        game::ResumeState::get_Instance()->viewOnly = true;
        EXPECT_TRUE(table->HasHeavyTile(kCode, false));
        // The tally itself never counts an empty seat.
        Ref<game::TileTally> tally = table->TallyTile(kCode, -1, false);
        EXPECT_EQ(Total(tally, 3), 0);
        EXPECT_EQ(tally->seats->at(3)->excess, 0);
    }

    // Seat 1 holds 23 23 24 (23 heavy) and seat 2 holds 35 35 35 (35 heavy): kinds 11 and 22.
    class KindSweepTest : public TileTallyTest
    {
    protected:
        void SetUp() override
        {
            TileTallyTest::SetUp();
            fake_engine::ScriptRunner::Install();
            Hand(1, { kCode, kCode, kNext });
            Hand(2, { 35, 35, 35 });
            // The first test leaves both options as created and expects no log writes; the other
            // tests pick a mode by setting entry 0.
            table->roomOptions = Array<uint8_t>::New(2);
            // Stands in for the host and keeps file writes as "path <- content". It captures
            // nothing, so it reaches the list through the static Written; other operations leave
            // no trace, and the answer is null in either case.
            game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t operation, game::ObjectArray arguments, game::ObjectArray) {
                if (operation == game::BaseFun::kOpWriteFile)
                    Written().push_back(Utf8(As<System::String>(arguments->at(0))) + " <- " + Utf8(As<System::String>(arguments->at(1))));
                return Ref<System::Object>();
            });
            // The list is static and outlives a test, so it has to be emptied before each one.
            Written().clear();
        }
        void TearDown() override
        {
            // These three are shared between tests; clearing them keeps one test's handler, room
            // and notices from reaching the next.
            game::BaseFun::hostHandler = nullptr;
            game::RoomSession::get_Instance()->CurrentRoom = nullptr;
            game::NoticeService::set_Instance(nullptr);
            TileTallyTest::TearDown();
        }
        static std::vector<std::string>& Written()
        {
            static std::vector<std::string> written;
            return written;
        }
        // With the default of 0 seconds the frames run without moving time on, so a one-second
        // reveal stays pending.
        static void RunFrames(int32_t count, float seconds = 0.0f)
        {
            for (int32_t i = 0; i < count; ++i)
                fake_engine::ScriptRunner::Frame(seconds);
        }
    };

    TEST_F(KindSweepTest, EachHeavyKindIsTalliedAndRevealedInTurnFromTheStart)
    {
        table->StartCoroutine(table->SweepKinds(0));
        RunFrames(3);
        EXPECT_EQ(table->reveals, (std::vector<std::string>{ "23 title -1" }));
        // 1.1 seconds passes the reveal's one second; the free frames after it let the sweep go on
        // to the next heavy kind.
        RunFrames(1, 1.1f);
        RunFrames(3);
        EXPECT_EQ(table->reveals, (std::vector<std::string>{ "23 title -1", "35 title -1" }));
        EXPECT_TRUE(Written().empty());

        table->reveals.clear();
        // Starting at 12 leaves one heavy kind, so stepping by hand gives one yield and then the
        // end.
        Ref<System::Collections::IEnumerator> later = table->SweepKinds(12);  // past 23's kind 11
        EXPECT_TRUE(later->MoveNext());
        EXPECT_FALSE(later->MoveNext());
        EXPECT_EQ(table->reveals, (std::vector<std::string>{ "35 title -1" }));
        // The kinds are numbered 0 to 33, so a start of 34 or more ends without a single yield.
        EXPECT_FALSE(table->SweepKinds(34)->MoveNext());
        EXPECT_FALSE(table->SweepKinds(40)->MoveNext());
    }

    TEST_F(KindSweepTest, TheLogModeWritesOneLinePerHeavyKindAndFlagsItsReveals)
    {
        fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str("/data").Get());
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->RoomKey = Str("key-9");
        // In the log line, key-9173 is the room key key-9 followed by 17, the start hour, and 3,
        // the round; the kind number comes after _kind_.
        room->StartTime = System::DateTime(2026, 12, 31, 17, 5, 0);
        room->CurrentRound = 3;
        game::RoomSession::get_Instance()->CurrentRoom = room;
        table->extraText = Str("sweep.log");
        table->roomOptions->at(0) = game::TallyTable::kSweepLogMode;
        table->StartCoroutine(table->SweepKinds(0));
        RunFrames(3);
        RunFrames(1, 1.1f);
        RunFrames(3);
        EXPECT_EQ(table->reveals, (std::vector<std::string>{ "23 logged title -1", "35 logged title -1" }));
        // The host writes whole files: each write carries the sweep's lines so far, so the file
        // ends with every line.
        EXPECT_EQ(Written(), (std::vector<std::string>{ "/data/sweep.log <- key-9173_kind_11\n",
                                                        "/data/sweep.log <- key-9173_kind_11\nkey-9173_kind_22\n" }));
    }

    TEST_F(KindSweepTest, TheNoticeModeEndsWithTheFoundOrNoneFoundNotice)
    {
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        Ref<game::NoticeService> notices = AddScript<game::NoticeService>("Notices");
        notices->Awake();
        notices->bar = AddScript<game::NoticeBar>("Bar");
        notices->bar->text = AddScript<MorvaEngine::UI::Text>("BarText");
        table->roomOptions->at(0) = game::TallyTable::kSweepNoticeMode;
        Ref<System::Collections::IEnumerator> sweep = table->SweepKinds(0);
        int32_t steps = 0;
        // Stepping by hand skips the waits, so the loop counts yields, not seconds.
        while (sweep->MoveNext())
            ++steps;
        EXPECT_EQ(steps, 3);  // two reveals, then the notice's wait
        EXPECT_EQ(Utf8(notices->bar->text->get_text()), game::TallyTable::kSweepFoundText);
        EXPECT_FLOAT_EQ(notices->bar->duration, 1.5f);
        EXPECT_TRUE(Written().empty());

        // No kind from 30 on is heavy, so the first yield is already the notice's wait.
        Ref<System::Collections::IEnumerator> none = table->SweepKinds(30);
        ASSERT_TRUE(none->MoveNext());
        EXPECT_FLOAT_EQ(As<MorvaEngine::WaitForSeconds>(none->get_Current())->seconds, 1.5f);
        EXPECT_EQ(Utf8(notices->bar->text->get_text()), game::TallyTable::kSweepNoneText);
        EXPECT_FALSE(none->MoveNext());
        Engine().transformClass = nullptr;
    }
}
