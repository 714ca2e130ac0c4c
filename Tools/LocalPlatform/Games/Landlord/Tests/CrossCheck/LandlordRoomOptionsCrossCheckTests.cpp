// The landlord room's options as the client's room options window writes them (its toggles as
// the room screen's landlord panel wires them: the classic play, four seats, wild cards, no
// shuffle), read by the host: the variant and the seats of the room's table, and the player
// count the window wrote, agree with what the user chose.
#include "Game/UI/Tests/Support/RoomWindowFixture.h"

#include <string>

#include "Tools/LocalPlatform/Games/Landlord/LandlordTable.h"
#include "Tools/LocalPlatform/TableHost/TableCatalogue.h"

namespace landlord_room_options_cross_check_tests
{
    using namespace room_window_test;
    using game::RoomOptionsWindowF;

    // The window's choice toggles as the landlord's panel holds them.
    enum Choice
    {
        kClassic = 0,
        kFourSeats = 1,
        kWild = 2,
        kNoShuffle = 3,
    };

    class LandlordRoomOptionsTest : public RoomWindowTest
    {
    protected:
        Ref<RoomOptionsWindowF> Panel()
        {
            Ref<RoomOptionsWindowF> w = Window<RoomOptionsWindowF>();
            w->RoundToggles = NewToggles(3);
            w->ThirdFlagToggle = NewToggle();
            w->ChoiceToggles = NewToggles(4);
            w->FixedToggle = NewToggle();
            w->Position6Toggle = NewToggle();
            w->Position5Toggle = NewToggle();
            return w;
        }
    };

    TEST_F(LandlordRoomOptionsTest, TheHostPlaysTheVariantAndSeatsTheUserChose)
    {
        struct Case
        {
            bool four;
            Choice play;
            int seats;
            bool wild, noShuffle;
        };
        const Case cases[] = {
            {false, kClassic, 3, false, false}, {false, kWild, 3, true, false}, {false, kNoShuffle, 3, false, true},
            {true, kClassic, 4, false, false},  {true, kWild, 4, true, false},  {true, kNoShuffle, 4, false, true},
        };
        Ref<RoomOptionsWindowF> w = Panel();
        for (const Case& c : cases)
        {
            for (int32_t i = 0; i < 4; ++i)
                w->ChoiceToggles->at(i)->set_isOn(false);
            w->ChoiceToggles->at(kFourSeats)->set_isOn(c.four);
            w->ChoiceToggles->at(c.play)->set_isOn(true);
            w->RoundToggles->at(0)->set_isOn(true);
            // The hall entry's option text, as the room screen starts the rules from it.
            Ref<game::RoomRule> rules = Rules(7);
            ASSERT_TRUE(w->FillRules(rules));
            const std::string text = Option(rules);
            SCOPED_TRACE(text);
            EXPECT_EQ(rules->RuleValueA, c.seats) << "the window's player count";
            tablehost::TableGame game;
            game.seats = 3;  // the hall entry's row
            game.optionText = text;
            const landlordhost::LandlordVariant v = landlordhost::VariantOfOptions(text);
            EXPECT_EQ(landlordhost::LandlordRoomSeats(game), c.seats);
            EXPECT_EQ(v.wild, c.wild);
            EXPECT_EQ(v.noShuffle, c.noShuffle);
        }
    }
}
