// The climbing room's options as the client's room options window writes them (its toggles as
// the room screen's climbing panel wires them: the seats, the place part, the beat rule, the
// bonus unit and the two joker options), read by the host: the seats of the room's table, its
// options and the player count the window wrote agree with what the user chose.
#include "Game/UI/Tests/Support/RoomWindowFixture.h"

#include <string>

#include "Tools/LocalPlatform/Games/Climbing/ClimbingTable.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace climbing_room_options_cross_check_tests
{
    using namespace room_window_test;
    using game::RoomOptionsWindowD;

    // The hall entry's option text, as the room screen starts the rules from it.
    constexpr int32_t kEntryOptionLength = 14;

    class ClimbingRoomOptionsTest : public RoomWindowTest
    {
    protected:
        Ref<RoomOptionsWindowD> Panel()
        {
            Ref<RoomOptionsWindowD> w = Window<RoomOptionsWindowD>();
            w->PlayerToggles = NewToggles(3);
            w->RoundToggles = NewToggles(3);
            w->ThirdFlagToggle = NewToggle();
            w->ChoiceTogglesA = NewToggles(3);
            w->ChoiceTogglesB = NewToggles(3);
            w->FlagTogglesA = NewToggles(3);
            w->FlagTogglesB = NewToggles(3);
            w->FlagTogglesC = NewToggles(3);
            w->ExtraPanel = Object("Extra");
            w->ExtraPanel->SetActive(false);
            return w;
        }
    };

    TEST_F(ClimbingRoomOptionsTest, TheHostSeatsAndPlaysTheOptionsTheUserChose)
    {
        struct Case
        {
            int seatChoice;  // the panel's seat toggle: three, four, five
            bool placeBonus, freeBeat, unit50, jokerBomb, keepRank;
            int seats;
            bool highBaseline;  // the four-seat choice's character is the high baseline's too
        };
        const Case cases[] = {
            {2, false, false, false, false, false, 5, false}, {2, true, true, true, true, true, 5, false},
            {1, false, false, false, true, false, 4, true},   {0, true, false, true, false, true, 3, false},
        };
        Ref<RoomOptionsWindowD> w = Panel();
        for (const Case& c : cases)
        {
            const Toggles groups[] = { w->PlayerToggles, w->ChoiceTogglesA, w->ChoiceTogglesB, w->FlagTogglesA, w->FlagTogglesB };
            for (const Toggles& g : groups)
                for (int32_t i = 0; i < 3; ++i)
                    g->at(i)->set_isOn(false);
            w->PlayerToggles->at(c.seatChoice)->set_isOn(true);
            w->RoundToggles->at(0)->set_isOn(true);
            w->ChoiceTogglesA->at(c.placeBonus ? 1 : 0)->set_isOn(true);
            w->ChoiceTogglesB->at(c.freeBeat ? 1 : 0)->set_isOn(true);
            w->FlagTogglesA->at(1)->set_isOn(c.unit50);
            w->FlagTogglesB->at(0)->set_isOn(c.jokerBomb);
            w->FlagTogglesB->at(1)->set_isOn(c.keepRank);
            Ref<game::RoomRule> rules = Rules(kEntryOptionLength);
            ASSERT_TRUE(w->FillRules(rules));
            const std::string text = Option(rules);
            SCOPED_TRACE(text);
            EXPECT_EQ(c.seats, rules->RuleValueA) << "the window's player count";
            EXPECT_EQ(4, rules->TotalRounds);
            tablehost::TableGame game;
            game.seats = 4;  // the hall entry's row
            game.optionText = text;
            EXPECT_EQ(c.seats, climbinghost::ClimbingRoomSeats(game));
            const climbinghost::Options o = climbinghost::RoomOptions(text);
            EXPECT_TRUE(o.room);
            EXPECT_EQ(c.placeBonus, o.placeBonus);
            EXPECT_EQ(c.freeBeat, o.freeBeat);
            EXPECT_EQ(c.unit50 ? 50 : 30, o.bonusUnit);
            EXPECT_EQ(c.jokerBomb, o.jokerBomb);
            EXPECT_EQ(c.keepRank, o.jokerKeepRank);
            EXPECT_EQ(c.highBaseline, o.highBaseline);
        }
    }
}
