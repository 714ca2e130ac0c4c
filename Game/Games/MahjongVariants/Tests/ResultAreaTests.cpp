// The result area's seat markers: only seated seats below the markers' count start their
// marker's show, each with its own entry of the tally; one marker's show of its entry.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Common/TextLabel.h"
#include "Game/Games/Common/Mahjong/ResultArea.h"
#include "Game/Games/Common/Mahjong/TileTally.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace result_area_tests
{
    // Ends without yielding, so a runner given this iterator finishes with it at once.
    quorax::Ref<System::Collections::IEnumerator> NoShow() { co_return; }

    // Notes the total of each entry it is asked to show.
    class NotingMarker final : public game::SeatMarkerBoard
    {
        QUORAX_CLASS(NotingMarker, "", "ResultAreaTestMarker", game::SeatMarkerBoard)

    public:
        NotingMarker() {}
        quorax::Ref<System::Collections::IEnumerator> StartShow(quorax::Ref<game::SeatTally> entry) override
        {
            // Noted during the call, not when the iterator is advanced, so the tests see every
            // request even if the iterator is left alone.
            shown.push_back(entry->total);
            return NoShow();
        }
        std::vector<int32_t> shown;

    protected:
        void Finalize() override
        {
            // The native vector is ended before the base class finalizes.
            game_test::EndMembers(shown);
            SeatMarkerBoard::Finalize();
        }
    };
}

QUORAX_REGISTER(result_area_tests::NotingMarker, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace result_area_tests
{
    using namespace game_test;

    // Holds a result area, a four-seat board whose seats are still null, and a tally. The totals
    // 10, 20, 30 and 40 differ by seat, so the number a marker notes tells which entry it was
    // given.
    class ResultAreaTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // In place before any marker is asked for its show, since the area starts those shows.
            fake_engine::ScriptRunner::Install();
            area = AddScript<game::ResultArea>("Result");
            seats = New<game::TileSeatBoard>();
            seats->seats = Array<Ref<game::SeatPlayer>>::New(4);
            tally = New<game::TileTally>();
            for (int32_t i = 0; i < 4; ++i)
                tally->seats->at(i)->total = 10 * (i + 1);
        }
        // Puts a seat object at i. With kNoPlayer the object exists but nobody sits there, which
        // differs from an index never passed here, whose entry is null. Neither may start a show.
        void Seat(int32_t i, int32_t playerId)
        {
            seats->seats->at(i) = New<game::SeatPlayer>();
            seats->seats->at(i)->playerId = playerId;
        }
        // For slots that a test has filled with a NotingMarker.
        Ref<NotingMarker> Marker(int32_t i) { return Cast<NotingMarker>(area->boardMarkers->at(i)); }

        Ref<game::ResultArea> area;
        Ref<game::TileSeatBoard> seats;
        Ref<game::TileTally> tally;
    };

    TEST_F(ResultAreaTest, OnlySeatedSeatsBelowTheMarkersCountShowTheirOwnEntry)
    {
        // Three markers against four seats: seat 3 is taken but has no marker, so its entry, 40,
        // is shown nowhere.
        area->boardMarkers = Array<Ref<game::SeatMarkerBoard>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            area->boardMarkers->at(i) = AddScript<NotingMarker>("Marker");
        Seat(0, 100);
        Seat(1, game::SeatPlayer::kNoPlayer);  // an empty seat object
        Seat(3, 103);                          // past the markers
        area->ShowSeatMarkers(seats, tally);
        EXPECT_EQ(Marker(0)->shown, std::vector<int32_t>{ 10 });
        EXPECT_TRUE(Marker(1)->shown.empty());
        EXPECT_TRUE(Marker(2)->shown.empty());  // no seat object
        // Filling the gap and showing again checks that the seats are read afresh on each call:
        // marker 2 now notes 30, and marker 0 notes its 10 a second time.
        Seat(2, 102);
        area->ShowSeatMarkers(seats, tally);
        EXPECT_EQ(Marker(0)->shown, (std::vector<int32_t>{ 10, 10 }));
        EXPECT_EQ(Marker(2)->shown, std::vector<int32_t>{ 30 });
    }

    TEST_F(ResultAreaTest, MoreMarkersThanSeatsAndAMissingMarkerAreSkipped)
    {
        // Slots 0, 2, 3, 4 and 5 stay null. The first three belong to taken seats without a
        // marker, and slots 4 and 5 lie past the four seats; the call has to pass over both kinds
        // and still give marker 1 its 20.
        area->boardMarkers = Array<Ref<game::SeatMarkerBoard>>::New(6);
        area->boardMarkers->at(1) = AddScript<NotingMarker>("Marker");
        for (int32_t i = 0; i < 4; ++i)
            Seat(i, 100 + i);
        area->ShowSeatMarkers(seats, tally);
        EXPECT_EQ(Marker(1)->shown, std::vector<int32_t>{ 20 });
        area->boardMarkers = nullptr;
        area->ShowSeatMarkers(seats, tally);  // nothing to show on
    }

    class SeatMarkerBoardTest : public game_test::GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Must come before the objects are made; TearDown sets it back to null because it
            // outlives the fixture.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            marker = AddScript<game::SeatMarkerBoard>("Marker");
            marker->excessMark = Engine().CreateGameObject("Excess", marker->get_gameObject());
            marker->holderMark = AddScriptTo<game::TextLabelSprites>(Engine().CreateGameObject("Holder", marker->get_gameObject()));
            marker->totalLabel = AddScriptTo<game::TextLabel>(Engine().CreateGameObject("Total", marker->get_gameObject()));
            Ref<game::TextLabelSprites> cells = AddScript<game::TextLabelSprites>("Cells");
            cells->sprites = Array<Ref<MorvaEngine::Sprite>>::New(game::TextLabel::kCellCount);
            marker->totalLabel->spriteSet = cells;
            marker->totalLabel->capacity = 8;
            marker->flash = AddScriptTo<game::TextLabelSprites>(Engine().CreateGameObject("Flash", marker->get_gameObject()));
            // Starts off, so a flash found active was turned on by the show.
            marker->flash->get_gameObject()->SetActive(false);
        }
        void TearDown() override
        {
            marker = nullptr;
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        Ref<game::SeatTally> Entry(int32_t excess, bool holder, int32_t total)
        {
            Ref<game::SeatTally> entry = New<game::SeatTally>();
            entry->excess = excess;
            entry->singleHolder = holder;
            entry->total = total;
            return entry;
        }
        // The text last given to the label; the tests read it after the show's first step, which
        // writes it.
        std::string Total() { return game_test::Utf8(marker->totalLabel->get_Tag()); }

        Ref<game::SeatMarkerBoard> marker;
    };

    TEST_F(SeatMarkerBoardTest, TheMarksFollowTheEntryAndTheFlashShowsForItsTime)
    {
        // An excess of 2 and a set holder flag light both marks. The total 0 is written "+0" here,
        // whereas the piece reveal's seat writes a bare "0".
        Ref<System::Collections::IEnumerator> show = marker->StartShow(Entry(2, true, 0));
        ASSERT_TRUE(show->MoveNext());
        EXPECT_TRUE(marker->excessMark->get_activeSelf());
        EXPECT_TRUE(marker->holderMark->get_enabled());
        EXPECT_EQ(Total(), "+0");
        EXPECT_TRUE(marker->flash->get_gameObject()->get_activeSelf());
        // The show has this one wait. The next MoveNext turns the flash off and ends the show, so
        // a show left at its first step keeps the flash lit.
        EXPECT_FLOAT_EQ(As<MorvaEngine::WaitForSeconds>(show->get_Current())->seconds, game::SeatMarkerBoard::kFlashSeconds);
        EXPECT_FALSE(show->MoveNext());
        EXPECT_FALSE(marker->flash->get_gameObject()->get_activeSelf());

        // The same marker is used again, so both marks must be switched off and not merely left
        // unset. A negative total carries its own minus sign.
        show = marker->StartShow(Entry(0, false, -6));
        ASSERT_TRUE(show->MoveNext());
        EXPECT_FALSE(marker->excessMark->get_activeSelf());
        EXPECT_FALSE(marker->holderMark->get_enabled());
        EXPECT_EQ(Total(), "-6");
        // Left after one step: the total is written before the wait, so there is no need to run it
        // to the end.
        marker->StartShow(Entry(0, false, 14))->MoveNext();
        EXPECT_EQ(Total(), "+14");
    }

    TEST_F(SeatMarkerBoardTest, ShowRunsTheShowOnTheMarker)
    {
        // Show starts the iterator itself, so it needs the runner in place first.
        fake_engine::ScriptRunner::Install();
        marker->Show(Entry(1, false, 3));
        // Already true when Show returns: the first step runs within the call. Time is not moved
        // on afterwards, so the show still stands at its wait and the flash is lit.
        EXPECT_EQ(Total(), "+3");
        EXPECT_TRUE(marker->flash->get_gameObject()->get_activeSelf());
    }
}
