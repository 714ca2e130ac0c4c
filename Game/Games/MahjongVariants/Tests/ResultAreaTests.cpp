// The result area's seat markers: only seated seats below the markers' count start their
// marker's show, each with its own entry of the tally.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Games/Mahjong136/SeatPlayer.h"
#include "Game/Games/MahjongVariants/ResultArea.h"
#include "Game/Games/MahjongVariants/TileTally.h"
#include "Game/Requests/TileSeatBoard.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace result_area_tests
{
    // Notes the total of each entry it is asked to show.
    class NotingMarker final : public game::SeatMarkerBoard
    {
        QUORAX_CLASS(NotingMarker, "", "ResultAreaTestMarker", game::SeatMarkerBoard)

    public:
        NotingMarker() {}
        quorax::Ref<System::Collections::IEnumerator> StartShow(quorax::Ref<game::SeatTally> entry) override
        {
            shown.push_back(entry->total);
            return SeatMarkerBoard::StartShow(entry);
        }
        std::vector<int32_t> shown;
    };
}

QUORAX_REGISTER(result_area_tests::NotingMarker, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace result_area_tests
{
    using namespace game_test;

    class ResultAreaTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            area = AddScript<game::ResultArea>("Result");
            seats = New<game::TileSeatBoard>();
            seats->seats = Array<Ref<game::SeatPlayer>>::New(4);
            tally = New<game::TileTally>();
            for (int32_t i = 0; i < 4; ++i)
                tally->seats->at(i)->total = 10 * (i + 1);
        }
        void Seat(int32_t i, int32_t playerId)
        {
            seats->seats->at(i) = New<game::SeatPlayer>();
            seats->seats->at(i)->playerId = playerId;
        }
        Ref<NotingMarker> Marker(int32_t i) { return Cast<NotingMarker>(area->boardMarkers->at(i)); }

        Ref<game::ResultArea> area;
        Ref<game::TileSeatBoard> seats;
        Ref<game::TileTally> tally;
    };

    TEST_F(ResultAreaTest, OnlySeatedSeatsBelowTheMarkersCountShowTheirOwnEntry)
    {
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
        Seat(2, 102);
        area->ShowSeatMarkers(seats, tally);
        EXPECT_EQ(Marker(0)->shown, (std::vector<int32_t>{ 10, 10 }));
        EXPECT_EQ(Marker(2)->shown, std::vector<int32_t>{ 30 });
    }

    TEST_F(ResultAreaTest, MoreMarkersThanSeatsAndAMissingMarkerAreSkipped)
    {
        area->boardMarkers = Array<Ref<game::SeatMarkerBoard>>::New(6);
        area->boardMarkers->at(1) = AddScript<NotingMarker>("Marker");
        for (int32_t i = 0; i < 4; ++i)
            Seat(i, 100 + i);
        area->ShowSeatMarkers(seats, tally);
        EXPECT_EQ(Marker(1)->shown, std::vector<int32_t>{ 20 });
        area->boardMarkers = nullptr;
        area->ShowSeatMarkers(seats, tally);  // nothing to show on
    }
}
