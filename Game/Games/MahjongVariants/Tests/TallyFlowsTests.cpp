// The tally flows of a tally table over its tally view: a tally block read per seat, the
// piece reveal of a block, the tally reveal (card, seat marks, pieces, the board's reset by
// title), the stored result, the variant D block replay, the seat items and block texts and
// the flagged voices.
#include "Game/Games/Common/TableTexts.h"
#include "Game/Games/Mahjong136/Tests/PlayFixture.h"

#include <string>
#include <vector>

#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/Common/Mahjong/CentreBoard.h"
#include "Game/Games/Common/Mahjong/PieceReveal.h"
#include "Game/Games/Common/Mahjong/ResultArea.h"
#include "Game/Games/Common/Mahjong/TallyTable.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Game/Games/MahjongVariants/VariantTables.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace tally_flows_tests
{
    using Notes = std::vector<std::string>;

    // Each show is noted (base, delta, marks) and takes a second.
    class FlowRevealSeat final : public game::PieceRevealSeat
    {
        QUORAX_CLASS(FlowRevealSeat, "", "TallyFlowsTestSeat", game::PieceRevealSeat)

    public:
        FlowRevealSeat() {}
        quorax::Ref<System::Collections::IEnumerator> Show(quorax::Ref<game::SeatRevealRecord> record, int32_t baseTotal, int32_t delta) override
        {
            // The coroutine outlives this call, and its frame holds this reference, so the seat
            // stays reachable while the wait is running.
            quorax::Ref<FlowRevealSeat> self(this);
            // A plus is written for a delta of zero or more, while a negative one brings its own
            // minus. Base 0, delta 6, flagA and two zero counts give "0+6 A x0 x0".
            shown.push_back(std::to_string(baseTotal) + (delta >= 0 ? "+" : "") + std::to_string(delta) + (record->flagA ? " A" : "") +
                            (record->flagB ? " B" : "") + " x" + std::to_string(record->numbers->at(0)) + " x" +
                            std::to_string(record->numbers->at(1)));
            // The wait gives the show a length, so a test can tell a reveal that waits for its
            // seats from one that reports its end at once.
            co_yield quorax::New<MorvaEngine::WaitForSeconds>(1.0f);
        }
        Notes shown;

    protected:
        void Finalize() override
        {
            // The vector is a C++ member of a managed object, so it goes to EndMembers before the
            // base finalizer runs. A container added to this class needs the same.
            game_test::EndMembers(shown);
            PieceRevealSeat::Finalize();
        }
    };

    // Notes the modes it is redrawn in.
    class NotingGroup final : public game::PieceGroup
    {
        QUORAX_CLASS(NotingGroup, "", "TallyFlowsTestGroup", game::PieceGroup)

    public:
        NotingGroup() {}
        void Refresh(quorax::Ref<System::Object> record, int32_t argument) override
        {
            (void)record;
            // One entry is added per redraw, in call order, and the base is not called, so a test
            // can check the sequence of modes as well as their number.
            modes.push_back(argument);
        }
        std::vector<int32_t> modes;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(modes);
            PieceGroup::Finalize();
        }
    };

    // The controller's hooks the flows call, noted.
    class FlowTallyTable final : public game::TallyTable
    {
        QUORAX_CLASS(FlowTallyTable, "", "TallyFlowsTestTable", game::TallyTable)

    public:
        FlowTallyTable() {}
        // This and GetTallyOwner return plain fields, so the fixture has to fill scene and owner
        // before a flow asks for them.
        quorax::Ref<game::TableScene> GetScene() override { return scene; }
        quorax::Ref<game::VariantViewController> GetTallyOwner() override { return owner; }
        quorax::Ref<MorvaEngine::Sprite> GetTitleSprite(int32_t number) override
        {
            // The requested number is what tests check; no sprite is handed back, so the flows
            // have to cope with a null title.
            notes.push_back("title " + std::to_string(number));
            return nullptr;
        }
        quorax::Ref<MorvaEngine::Sprite> GetBlockTitleSprite(int32_t block) override
        {
            notes.push_back("block title " + std::to_string(block));
            return nullptr;
        }
        void ShowSeatCount(int32_t mode, int32_t seat, int32_t count) override
        {
            // Written as mode, seat, count. All hooks write to the same list, so the order between
            // a title and the seat counts is checked too.
            notes.push_back("count " + std::to_string(mode) + " " + std::to_string(seat) + " " + std::to_string(count));
        }
        void OnFlaggedSound(quorax::Ref<System::String> name) override { notes.push_back("voice " + game_test::Utf8(name)); }
        // An item's name is its number, so an expected voice name can be read straight from the
        // value: item 4 ends in "4".
        quorax::Ref<System::String> GetItemName(int32_t value) override { return System::ToString(value); }
        quorax::Ref<System::String> GetExtraItemText(int32_t slot, int32_t& total) override
        {
            // The hook adds to the running total. 1000 is far larger than the item values in the
            // tests, so its share can be told apart in the sum.
            total += 1000;
            return quorax::Ref<System::String>(QuoraxStringNew(("[extra " + std::to_string(slot) + "]").c_str()));
        }
        quorax::Ref<game::TableScene> scene;
        quorax::Ref<game::VariantViewController> owner;
        Notes notes;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(notes);
            TallyTable::Finalize();
        }
    };
}

QUORAX_REGISTER(tally_flows_tests::FlowRevealSeat, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(tally_flows_tests::FlowTallyTable, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(tally_flows_tests::NotingGroup, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace tally_flows_tests
{
    using namespace mahjong136_test;
    using Values = std::vector<int32_t>;

    // A 20-integer block of tile 23: per seat column r, excess, holder and total.
    Ref<Array<int32_t>> Block(int32_t title, Values excess, Values holder, Values totals, int32_t code = 23)
    {
        // A new array is all zeros, so the integers not filled below stay 0.
        Ref<Array<int32_t>> block = Array<int32_t>::New(game::TileTally::kBlockLength);
        block->at(game::TileTally::kBlockTitle) = title;
        block->at(game::TileTally::kBlockCode) = code;
        // r is the block's own column, not a local seat: FromBlock does the turning. The three
        // lists are indexed without a check and need four entries each.
        for (int32_t r = 0; r < 4; ++r)
        {
            block->at(game::TileTally::kBlockExcess + r) = excess[r];
            block->at(game::TileTally::kBlockHolder + r) = holder[r];
            block->at(game::TileTally::kBlockTotal + r) = totals[r];
        }
        return block;
    }

    size_t AnimatorPlays()
    {
        size_t plays = 0;
        // rfind with position 0 tests whether the name starts with the text, so the overloads of
        // Play are counted whatever their parameters. The count runs from the recorder's last
        // Reset, not from the last call of this function.
        for (const fake_engine::RecordedCall& call : fake_engine::Recorder().All())
            plays += call.name.rfind("MorvaEngine.Animator::Play", 0) == 0;
        return plays;
    }

    // Puts a T on the given object, or on a new object of that name when none is given; with an
    // object given, the name is not used. Construct follows as a step of its own once the
    // component exists.
    template<class T>
    Ref<T> Add(const char* name, Ref<MorvaEngine::GameObject> on = nullptr)
    {
        FakeEngine& engine = FakeEngine::Get();
        Ref<T> added = Cast<T>(engine.AddComponent(on.Get() != nullptr ? on : engine.CreateGameObject(name), ClassOf<T>()));
        GameTest::Construct(added);
        return added;
    }

    // A variant view with its tally part: a result area with its overlay (hidden), card, piece
    // reveal of four noting seats, and a centre board of four animated markers.
    Ref<game::TallyView> MakeTallyView(Ref<game::MahjongTable> table)
    {
        Ref<game::VariantViewController> owner = Add<game::VariantViewController>("View");
        table->view = owner;
        // The tally view sits on the same game object as the view controller, so it can be found
        // from there as a sibling component.
        Ref<game::TallyView> view = Add<game::TallyView>("Tally", owner->get_gameObject());
        Ref<game::ResultArea> area = view->resultArea = Add<game::ResultArea>("Area");
        area->overlay = FakeEngine::Get().CreateGameObject("Overlay");
        // The overlay and the card root start hidden, so seeing either of them active means that a
        // flow switched it on.
        area->overlay->SetActive(false);
        area->resultCard = Add<game::ResultCard>("Card");
        area->resultCard->cardRoot = FakeEngine::Get().CreateGameObject("CardRoot")->get_transform();
        area->resultCard->cardRoot->get_gameObject()->SetActive(false);
        area->pieceReveal = Add<game::PieceReveal>("Reveal");
        area->pieceReveal->seats = Array<Ref<game::PieceRevealSeat>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            area->pieceReveal->seats->at(i) = Add<FlowRevealSeat>("Seat");
        view->centreBoard = Add<game::CentreBoard>("Centre");
        view->centreBoard->markers = Array<Ref<MorvaEngine::Component>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            view->centreBoard->markers->at(i) = Add<MorvaEngine::Animator>("Marker");
        // Both fields now point to one seat board. The seats must therefore be in place before
        // this function is called, and a seat set to null later is gone from both.
        table->resultPlayers = table->seatPanels;
        // With the local seat at 0, seat i reads block column (0 - i + 4) mod 4: seats 0, 1, 2 and
        // 3 read columns 0, 3, 2 and 1. The expected values in the tests below depend on it.
        table->viewSeat = 0;
        return view;
    }

    // The play fixture supplies the table, board and round. This adds what a tally reveal shows
    // its results on, with FlowTallyTable noting the hooks.
    class TallyFlowTest : public PlayFixture<FlowTallyTable>
    {
    protected:
        void SetUp() override
        {
            PlayFixture<FlowTallyTable>::SetUp();
            // The reveal lays a seat's pieces into its discard group, so the group needs real
            // pieces to receive them.
            for (int32_t seat = 0; seat < 4; ++seat)
                board->get_Seats()->at(seat)->groups->at(game::TileBoard::kDiscards) = MakePlayGroup(24, "Row");
            for (int32_t i = 0; i < 4; ++i)
                table->seatPanels->seats->at(i)->playerId = 100 + i;
            view = MakeTallyView(table);
            // MakeTallyView sets table->view, so this has to come after it. The noting table hands
            // the owner out through GetTallyOwner.
            table->owner = Cast<game::VariantViewController>(table->view);
            // Comes last, so that calls made while building the scene are not counted by
            // AnimatorPlays.
            fake_engine::Recorder().Reset();
        }
        Ref<game::ResultArea> area() { return view->resultArea; }
        // Returns a copy of the notes. The cast holds because MakeTallyView fills the four places
        // with FlowRevealSeat.
        Notes Shown(int32_t seat) { return Cast<FlowRevealSeat>(area()->pieceReveal->seats->at(seat))->shown; }
        bool CardShown() { return area()->resultCard->cardRoot->get_gameObject()->get_activeSelf(); }
        Ref<game::TallyView> view;
    };

    // Variant D on a plain board: four seated seats, every tile state empty.
    class BlockReplayTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            // The player count is static and another test sets it to 2, so this fixture sets it
            // itself.
            game::SeatUtil::set_playerCount(4);
            table = AddScript<game::VariantTableD>("Table");
            Ref<game::TableScene> scene = AddScript<game::TableScene>("Scene");
            scene->board = AddScript<game::TileBoard>("Board");
            scene->board->round = New<game::MahjongRoundState>();
            // VariantTableD is used as it is, without a GetScene override, so the recorder answers
            // the search for objects by type with an array holding this one scene.
            Ref<Array<Ref<MorvaEngine::Object>>> found = Array<Ref<MorvaEngine::Object>>::New(1);
            found->at(0) = scene;
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Object::FindObjectsOfType(System.Type)", found.GetObject());
            table->seatPanels = New<game::TileSeatBoard>();
            table->seatPanels->seats = Array<Ref<game::SeatPlayer>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                table->seatPanels->seats->at(i) = New<game::SeatPlayer>();
                table->seatPanels->seats->at(i)->playerId = 100 + i;
            }
            // Needs seatPanels to be complete, since the view shares that seat board as
            // resultPlayers.
            view = MakeTallyView(table);
        }
        void TearDown() override
        {
            table = nullptr;
            view = nullptr;
            GameTest::TearDown();
        }
        Ref<game::ResultArea> area() { return view->resultArea; }
        static void Frames(float seconds)
        {
            // Time moves in steps of 0.01 s, so a chain of waits can run out one after another
            // inside a single call, and a wait overshoots by about one step at most.
            for (float t = 0.0f; t < seconds; t += 0.01f)
                fake_engine::ScriptRunner::Frame(0.01f);
        }
        Ref<game::VariantTableD> table;
        Ref<game::TallyView> view;
    };

    // The effect clips played while it runs (the sound player names what it misses).
    struct ClipLog
    {
        // The sink is global and captures this object, so there can be one log at a time and it
        // must stay where it was made. The destructor clears the sink before the lines are gone.
        ClipLog() { game::LevelLog::sink = game::LevelLogSink::Create([this](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); }); }
        ~ClipLog() { game::LevelLog::sink = nullptr; }
        size_t Count(const std::string& clip) const
        {
            // Counts lines, not occurrences: a line naming the clip twice adds one. It works
            // because these tests serve no clips, so a played effect is reported as missing.
            size_t n = 0;
            for (const std::string& line : lines)
                n += line.find(clip) != std::string::npos;
            return n;
        }
        Notes lines;
    };

    // [SECTION] Tally blocks
    TEST_F(TallyFlowTest, ABlockIsReadPerSeatColumnFromTheLocalSeatAndTwoPlayersUseOnlyOpposites)
    {
        Ref<Array<int32_t>> block = Block(5, { 1, 0, 0, 2 }, { 0, 1, 0, 0 }, { 10, -20, 30, -40 });
        Ref<game::TileTally> tally = game::TileTally::FromBlock(block, 1);
        EXPECT_EQ(tally->tileCode, 23);
        EXPECT_EQ(tally->titleNumber, 5);
        // Seat i reads column (1 - i + 4) mod 4: seats 0-3 read columns 1, 0, 3, 2.
        Values totals, excess;
        for (int32_t i = 0; i < 4; ++i)
            totals.push_back(tally->seats->at(i)->total), excess.push_back(tally->seats->at(i)->excess);
        // Columns 1, 0, 3, 2 of { 10, -20, 30, -40 } give -20, 10, -40, 30. The excess list { 1,
        // 0, 0, 2 } turns the same way into { 0, 1, 2, 0 }.
        EXPECT_EQ(totals, (Values{ -20, 10, -40, 30 }));
        EXPECT_EQ(excess, (Values{ 0, 1, 2, 0 }));
        // The holder list has its 1 in column 1, which is the column seat 0 reads.
        EXPECT_TRUE(tally->seats->at(0)->singleHolder);

        // With two players the block's second column belongs to the seat across the table. The
        // seats between still exist and report 0, so callers can index all four.
        game::SeatUtil::set_playerCount(2);
        tally = game::TileTally::FromBlock(block, 0);
        EXPECT_EQ(tally->seats->at(2)->total, -20);  // the opposite seat reads column 1
        EXPECT_EQ(tally->seats->at(1)->total, 0);    // no seat between
        EXPECT_EQ(tally->seats->at(3)->total, 0);
    }

    TEST_F(TallyFlowTest, TheRevealOfABlockRollsEverySeatedSeatThenTellsItsEnd)
    {
        table->seatPanels->seats->at(3) = nullptr;
        // The dealt hand is replaced, so the counts are known: 23, 23, 24 and 11 are noted as "x2
        // x1" for tile 23.
        Round()->get_SeatTiles()->at(1)->hand->Clear();
        for (int32_t t : { 23, 23, 24, 11 })
            Round()->get_SeatTiles()->at(1)->hand->Add((int8_t)t);
        Ref<game::PieceReveal> reveal = area()->pieceReveal;
        int32_t finished = 0;
        reveal->onFinished = System::Action<>::Create([&] { ++finished; });
        Ref<Array<int32_t>> block = Block(1, { 0, 0, 1, 0 }, { 0, 0, 0, 1 }, { 4, -2, 6, 0 });
        table->StartCoroutine(game::PieceReveal::ShowTally(reveal, table->seatPanels, block, Round(), 0));
        // Each seat's show takes 1 s, and all run side by side. After 0.5 s nothing may have
        // finished; after 1.1 s the end has been told exactly once, not once per seat.
        Frames(0.5f);
        EXPECT_EQ(finished, 0);  // the seats still show
        Frames(0.6f);
        EXPECT_EQ(finished, 1);
        // Seat 1 reads column 3, seat 2 column 2; seat 3 has no player.
        EXPECT_EQ(Shown(0), (Notes{ "0+4 x0 x0" }));
        // Column 3 has total 0 but holder 1. A seat without a change is therefore still shown,
        // with its B flag.
        EXPECT_EQ(Shown(1), (Notes{ "0+0 B x2 x1" }));
        EXPECT_EQ(Shown(2), (Notes{ "0+6 A x0 x0" }));
        // Seat 3 would read column 1, total -2; being empty it is passed over and does not hold up
        // the end.
        EXPECT_TRUE(Shown(3).empty());
        EXPECT_EQ(reveal->TotalOf(2), 6);
        EXPECT_EQ(Running(), 0);
    }

    // [SECTION] The tally reveal
    TEST_F(TallyFlowTest, TheSweepsRevealAndTitlesOneAndTwoResetTheGroupsOthersKeepThem)
    {
        struct Case
        {
            int32_t title;
            bool reset;
        };
        Ref<NotingGroup> noted = AddScript<NotingGroup>("Noted");
        // Replaces seat 1's wall group, so that a reset of the board is caught by the noted modes.
        board->get_Seats()->at(1)->groups->at(game::TileBoard::kWall) = noted;
        for (const Case& c : { Case{ -1, true }, Case{ 0, false }, Case{ 2, true }, Case{ 3, false } })
        {
            // The same group serves all four cases, so the notes of the case before have to go
            // first.
            noted->modes.clear();
            Ref<game::TileTally> tally = table->TallyTile(11, c.title, false);
            table->StartCoroutine(table->RevealTally(tally, false));
            // The card takes 1 s and the pieces 1.5 s. At 1.1 s the overlay is up; at 2.7 s it
            // must be down again with no coroutine left.
            Frames(1.1f);  // the card
            EXPECT_TRUE(area()->overlay->get_activeSelf()) << c.title;
            Frames(1.6f);  // the pieces
            EXPECT_FALSE(area()->overlay->get_activeSelf()) << c.title;
            EXPECT_EQ(Running(), 0) << c.title;
            // A reset redraws in modes 2, 6 and 0, in that order; without one the group is not
            // touched at all.
            EXPECT_EQ(noted->modes, c.reset ? (Values{ 2, 6, 0 }) : Values{}) << c.title;
        }
    }

    TEST_F(TallyFlowTest, TheRevealMarksEverySeatedSeatAndLiftsItsPiecesForTheFullWait)
    {
        table->seatPanels->seats->at(2) = nullptr;
        // The pieces on the board get the values of the round's hands, so that what the reveal
        // shows agrees with what the tally counted.
        for (int32_t seat = 0; seat < 4; ++seat)
            for (int32_t k = 0; k < 13; ++k)
                Piece(seat, game::TileBoard::kHand, k)->SetValue(Round()->get_SeatTiles()->at(seat)->hand->get_Item(k));
        Ref<game::TileTally> tally = table->TallyTile(11, 1, false);  // seat 0 holds 11 twice, 12 twice
        table->StartCoroutine(table->RevealTally(tally, false));
        Frames(1.1f);
        // The title comes first, then the seats in order, with empty seat 2 left out. The totals
        // are taken from the tally itself, so this checks the reveal and not the way totals are
        // worked out.
        EXPECT_EQ(table->notes, (Notes{ "title 1", "count 1 0 " + std::to_string(tally->seats->at(0)->total), "count 1 1 " +
                                        std::to_string(tally->seats->at(1)->total), "count 1 3 " + std::to_string(tally->seats->at(3)->total) }));
        EXPECT_EQ(AnimatorPlays(), 1u);  // only seat 0's total is above 0
        EXPECT_EQ(Piece(0, game::TileBoard::kDiscards, 0)->GetValue(), 11);
        EXPECT_EQ(Piece(0, game::TileBoard::kDiscards, 3)->GetValue(), 12);
        // That is 2.5 s in all, or about 1.5 s after the card's second, right at the end of the
        // pieces' wait. A change to either length moves this check.
        Frames(1.4f);
        EXPECT_TRUE(area()->overlay->get_activeSelf());  // 1.5 s of pieces
        Frames(0.2f);
        EXPECT_FALSE(area()->overlay->get_activeSelf());
    }

    TEST_F(TallyFlowTest, AMarkWithoutACountPlaysNoMarkerButShowsTheCount)
    {
        // Zero and a negative count are both tried, as the marker plays for counts above 0 while
        // the count itself is shown in all three cases.
        table->MarkSeat(2, 0);
        table->MarkSeat(3, -4);
        EXPECT_EQ(AnimatorPlays(), 0u);
        table->MarkSeat(1, 6);
        EXPECT_EQ(AnimatorPlays(), 1u);
        EXPECT_EQ(table->notes, (Notes{ "count 1 2 0", "count 1 3 -4", "count 1 1 6" }));
    }

    TEST_F(TallyFlowTest, TheCardOpensWithItsTitleAndClosesWithTheResult)
    {
        area()->resultCard->cardExtra = Engine().CreateGameObject("Extra");
        view->cardAnimator = AddScript<MorvaEngine::Animator>("CardAnimator");
        view->cardImage = AddScript<MorvaEngine::UI::Image>("CardImage");
        table->ShowResultCard(true);
        EXPECT_TRUE(CardShown());
        EXPECT_FALSE(area()->resultCard->cardExtra->get_activeSelf());
        EXPECT_EQ(AnimatorPlays(), 1u);
        // No tally is involved in this call, and the title asked for is number 0.
        EXPECT_EQ(table->notes, (Notes{ "title 0" }));
        // No reveal has run here, so the overlay is switched on by hand to give CloseResult
        // something to hide.
        area()->overlay->SetActive(true);
        table->CloseResult();
        EXPECT_FALSE(CardShown());
        EXPECT_FALSE(area()->overlay->get_activeSelf());
        EXPECT_FALSE(area()->pieceReveal->seats->at(0)->get_gameObject()->get_activeSelf());
        // Closing also raises the flag, which lets a flow that polls it go on.
        EXPECT_TRUE(table->resultDone->done);
    }

    TEST_F(TallyFlowTest, TheResultCardShowsItsTitleForASecondAndAMissingCardEndsAtOnce)
    {
        Ref<game::ResultCard> card = area()->resultCard;
        card->cardExtra = Engine().CreateGameObject("Extra");
        card->titleImage = AddScript<MorvaEngine::UI::Image>("Title");
        Ref<MorvaEngine::Sprite> title = New<MorvaEngine::Sprite>();
        // The iterator is stepped by hand and no frames run, so the wait is checked by its stored
        // length: the first step opens the card and yields, the second ends.
        Ref<System::Collections::IEnumerator> show = game::ResultCard::Show(card, table->TallyTile(11, 2, false), title, game::TallyTable::kCardMode);
        ASSERT_TRUE(show->MoveNext());
        EXPECT_TRUE(CardShown());
        EXPECT_FALSE(card->cardExtra->get_activeSelf());
        EXPECT_EQ(card->titleImage->get_sprite().Get(), title.Get());
        EXPECT_EQ(As<MorvaEngine::WaitForSeconds>(show->get_Current())->seconds, game::ResultCard::kShowSeconds);
        EXPECT_FALSE(show->MoveNext());
        // Without a card the first step already ends, so a missing card costs the caller no time.
        EXPECT_FALSE(game::ResultCard::Show(nullptr, table->TallyTile(11, 2, false), title, 1)->MoveNext());
    }

    // [SECTION] The stored result and the block replay
    TEST_F(TallyFlowTest, WithoutAStoredBlockTheFlagIsSetAtOnceWithoutACard)
    {
        Ref<game::DoneFlag> done = New<game::DoneFlag>();
        // No frames are run after this: the flag has to be set before the coroutine's first wait.
        table->StartCoroutine(table->PlayOpening(done));
        EXPECT_TRUE(done->done);
        EXPECT_FALSE(CardShown());
    }

    TEST_F(TallyFlowTest, AStoredBlockShowsItsCardAndRevealThenIsDropped)
    {
        // Seat 0 reads column 0 and gains 3. The code is Block's default, 23.
        table->storedBlock = Block(4, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 3, -1, -1, -1 });
        Ref<game::DoneFlag> done = New<game::DoneFlag>();
        table->StartCoroutine(table->ShowStoredResult(done));
        Frames(1.1f);
        // About 0.1 s into the reveal, which starts when the card's second is over. The card is
        // still open under it.
        EXPECT_TRUE(CardShown());
        EXPECT_TRUE(area()->overlay->get_activeSelf());
        Frames(1.1f);
        EXPECT_FALSE(area()->overlay->get_activeSelf());
        // The block is dropped before the flag is raised, so whoever waits for the flag no longer
        // finds it.
        EXPECT_EQ(table->storedBlock.Get(), nullptr);
        EXPECT_FALSE(done->done);  // the closing wait
        Frames(0.4f);
        EXPECT_TRUE(done->done);
        EXPECT_EQ(Shown(0), (Notes{ "0+3 x0 x0" }));
        // The title is the sole note: a stored result goes through the piece reveal and does not
        // mark the seats with counts.
        EXPECT_EQ(table->notes, (Notes{ "title 4" }));
    }

    TEST_F(BlockReplayTest, NoFirstBlockWaitsHalfASecondAndTenBlocksShowTenCards)
    {
        // The ten replay blocks start at 700 and take 20 integers each, so 900 is just enough.
        // With all values 0 the first block has no code and counts as absent.
        table->resultValues = Array<int32_t>::New(900);
        Ref<game::DoneFlag> done = New<game::DoneFlag>();
        {
            ClipLog clips;
            table->StartCoroutine(table->PlayOpening(done));
            // The flag is still down at 0.4 s and up at 0.6 s, which brackets the half-second
            // wait.
            Frames(0.4f);
            EXPECT_FALSE(done->done);
            Frames(0.2f);
            EXPECT_TRUE(done->done);
            EXPECT_EQ(clips.Count(game::TallyTable::kRevealClip), 0u);
        }

        for (int32_t b = 0; b < 10; ++b)
        {
            // Block b gets code 11 + b, which marks it as present, and total b in column 0, the
            // column of local seat 0.
            table->resultValues->at(700 + 20 * b + game::TileTally::kBlockCode) = 11 + b;
            table->resultValues->at(700 + 20 * b + game::TileTally::kBlockTotal) = b;
        }
        // The first flag is already raised and would prove nothing, so the replay gets a new one.
        // The first log has ended with its block; if it lived on, its destructor would later clear
        // this one's sink.
        done = New<game::DoneFlag>();
        ClipLog clips;
        table->StartCoroutine(table->ReplayBlocks(done));
        // A block takes 1 s of card and 1 s of reveal, with 0.1 s to spare for the steps; the last
        // 0.6 s cover the closing wait.
        Frames(10 * 2.1f + 0.6f);
        EXPECT_TRUE(done->done);
        EXPECT_EQ(clips.Count(game::TallyTable::kRevealClip), 10u);  // one card each
        // The reveal's totals carry over from block to block and are not set back for a new one.
        EXPECT_EQ(area()->pieceReveal->TotalOf(0), 45);              // 0 + 1 + ... + 9
    }

    // [SECTION] Result texts and voices
    TEST_F(TallyFlowTest, SeatItemsListTheNonZeroValuesAroundTheVariantText)
    {
        table->result.detail.values = Array<int32_t>::New(100);
        int32_t total = 0;
        // Zero values leave no label behind, but the variant's text is asked for even then.
        EXPECT_EQ(Utf8(table->BuildItemText(0, total)), "[extra 0]");  // four zeros
        EXPECT_EQ(total, 1000);
        // With the local seat at 0, seat 3 reads slot (0 - 3 + 4) mod 4 = 1. The groups of four
        // start at 95, 24 and 0.
        table->result.detail.values->at(95 + 1) = 5;  // seat 3 reads slot 1
        table->result.detail.values->at(24 + 1) = -2;
        table->result.detail.values->at(1) = 7;
        // Set back because the hook adds to whatever total it is given.
        total = 0;
        namespace texts = game::table_texts;
        // The text follows the sections, not the array: 5 from index 96, the variant text, -2 from
        // 25, then 7 from 1. The total is 5 + 1000 - 2 + 7 = 1010.
        EXPECT_EQ(Utf8(table->BuildItemText(3, total)), std::string(texts::kSectionLabelA) + "5" + texts::kItemSeparator + "[extra 1]" + texts::kSectionLabelC +
                                                          "-2" + texts::kItemSeparator + texts::kSectionLabelD + "7" + texts::kItemSeparator);
        EXPECT_EQ(total, 1010);
        table->noSeatText = 1;
        // With noSeatText set the result is null, not an empty string, although seat 3 has values
        // to list.
        EXPECT_EQ(table->BuildItemText(3, total).Get(), nullptr);
    }

    TEST_F(TallyFlowTest, TheBlockTextIsTheSeatsValueInTheFirstBlockWithoutACode)
    {
        table->resultValues = Array<int32_t>::New(100);
        // Blocks start at 31, 51 and 71, 20 integers apart, and the first integer is the code. A
        // code of 9 makes the search pass over block 0.
        table->resultValues->at(31) = 9;       // block 0 has a code
        table->resultValues->at(51 + 14 + 2) = 6;  // block 1, seat 2
        int32_t total = 1;
        EXPECT_EQ(Utf8(table->GetBlockText(2, total)), "Block: 6 ");
        // The value is added to what the caller brings: 1 + 6 = 7.
        EXPECT_EQ(total, 7);
        // Seat 1 reads column 3 of the same block. A zero gives an empty text and leaves the total
        // alone.
        EXPECT_EQ(Utf8(table->GetBlockText(1, total)), "");  // 0 there
        // Now the three blocks that fit into the 100 integers all have a code. The 6 is still
        // there but no longer reached, and the total stays at 7.
        table->resultValues->at(51) = 9;
        table->resultValues->at(71) = 9;
        EXPECT_EQ(Utf8(table->GetBlockText(2, total)), "");
        EXPECT_EQ(total, 7);
    }

    TEST_F(TallyFlowTest, FlaggedItemsPlayAsOneVoiceSequenceInListOrder)
    {
        table->variantValues = Array<int32_t>::New(3);
        table->variantValues->at(0) = 4;
        table->variantValues->at(1) = 1;
        table->variantValues->at(2) = 9;  // past the flags
        // Flags are indexed by the item's value, not by its place in the list. Items 4 and 1 are
        // flagged, 9 lies beyond the five flags and is skipped, and 2 is flagged without being
        // listed.
        Ref<Array<int32_t>> flags = Array<int32_t>::New(5);
        flags->at(4) = 1;
        flags->at(1) = 1;
        flags->at(2) = 1;  // not listed
        Notes voices;
        {
            ClipLog clips;
            table->PlayFlaggedSounds(2, flags);
            // No voice clips are served, and a missing clip costs no wait, so 0.1 s is enough for
            // both lines. The log has to live until then.
            Frames(0.1f);
            for (const std::string& line : clips.lines)
                if (line.find("/2_") != std::string::npos)
                    voices.push_back(line);
        }
        // 4 comes before 1, so the order is that of variantValues and not of the flags.
        EXPECT_EQ(table->notes, (Notes{ "voice 4", "voice 1" }));
        // An ASSERT, since the next line reads the first entry.
        ASSERT_EQ(voices.size(), 2u);
        EXPECT_NE(voices[0].find("/" + std::to_string(kVoiceNumberBase + 2) + "/2_4"), std::string::npos) << voices[0];
        table->notes.clear();
        // The list still has its items, but with no flag raised the hook is not called at all.
        table->PlayFlaggedSounds(2, Array<int32_t>::New(5));
        EXPECT_TRUE(table->notes.empty());
    }
}
