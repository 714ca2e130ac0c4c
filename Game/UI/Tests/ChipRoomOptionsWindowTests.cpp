// The chip table's room options window: the option texts and entries it writes for A and B,
// and ShowRoom of a room's rules.
#include "Game/UI/Tests/Support/RoomWindowFixture.h"

#include "Game/Session/Pack/PackRecords.h"
#include "Game/UI/ChipRoomOptionsWindow.h"

namespace chip_room_options_window_tests
{

namespace
{
    using namespace room_window_test;
    using game::ChipRoomOptionsWindow;

    // The tests drive a window through its toggles and read back the rule record it fills, then go
    // the other way and check which toggles a given record switches on. Chip() builds the window,
    // Pick() sets the choices and EntryRules() supplies the record to be filled or shown.
    // FillRules must run after the picks, since the option text, entry id and round count are all
    // checked against them. The expected texts tie the two directions together: one text written
    // by FillRules is later fed to ShowRoom.
    constexpr int32_t kBankerEntry = 101;
    // Fifty-nine characters: 0-49 the common part, 50-58 the chip tables' digits.
    const std::string kAllZero = "00000000000000000000000000000000000000000000000000000000000";
    // The '3' stands at index 53, the digit of the order choice: toggle 0 gives '0' and toggle 1
    // gives '3', not '1'.
    const std::string kFourCards = "00000000000000000000000000000000000000000000000000000300000";
    // Index 52 is the stakes digit, '1' for the second stakes toggle, directly before the order
    // digit at 53.
    const std::string kSmallFourCards = "00000000000000000000000000000000000000000000000000001300000";
    const std::string kSmallBiddingFirst = "00000000000000000000000000000000000000000000000000001000000";

    class ChipRoomOptionsWindowTest : public RoomWindowTest
    {
    protected:
        // The toggle counts set the valid indices for Pick: rounds take 0 to 2, the other three
        // groups 0 or 1.
        Ref<ChipRoomOptionsWindow> Chip()
        {
            Ref<ChipRoomOptionsWindow> w = Window<ChipRoomOptionsWindow>();
            w->VariantToggles = NewToggles(2);
            w->RoundToggles = NewToggles(3);
            w->StakeToggles = NewToggles(2);
            w->OrderToggles = NewToggles(2);
            w->BankerOptions = Object("Banker");
            return w;
        }
        // Writes every toggle of the group, not just the chosen one, so a choice left from an
        // earlier case is switched off.
        static void Pick(const Toggles& toggles, int32_t index)
        {
            for (int32_t i = 0; i < toggles->get_Length(); ++i)
                toggles->at(i)->set_isOn(i == index);
        }
        // Rules as the room screen hands them over: the hall entry's id and option text.
        static Ref<game::RoomRule> EntryRules(const char* text)
        {
            // A null text leaves OptionText a null string, which differs from the empty string;
            // the cases below pass both. GameId starts at 10, so a changed id shows that FillRules
            // replaced it.
            Ref<game::RoomRule> rules = New<game::RoomRule>();
            rules->GameId = 10;
            rules->OptionText = text != nullptr ? Str(text) : Ref<System::String>();
            return rules;
        }
    };

    TEST_F(ChipRoomOptionsWindowTest, FillRulesWritesTheVariantsEntryOrderAndStakes)
    {
        // Incoming texts that are null, empty or too short must come out padded with '0' to
        // fifty-nine characters. The first row picks the second stakes and order toggles with
        // variant A, yet expects zeros at 52 and 53 and the entry still at 10.
        const struct
        {
            const char* what;
            int32_t variant, rounds, stakes, order;
            const char* incoming;
            int32_t entry;
            std::string text;
        } cases[] = {
            { "A ignores B's choices", 0, 1, 1, 1, nullptr, 10, kAllZero },
            { "B, the bidding first", 1, 0, 0, 0, nullptr, kBankerEntry, kAllZero },
            { "B, four cards first", 1, 2, 0, 1, "", kBankerEntry, kFourCards },
            { "B, small stakes and four cards", 1, 0, 1, 1, "00000", kBankerEntry, kSmallFourCards },
            { "B, small stakes, bidding first", 1, 1, 1, 0, nullptr, kBankerEntry, kSmallBiddingFirst },
        };
        // One window serves all the cases, so each row has to set all four groups again.
        Ref<ChipRoomOptionsWindow> w = Chip();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.what);
            Pick(w->VariantToggles, c.variant);
            Pick(w->RoundToggles, c.rounds);
            Pick(w->StakeToggles, c.stakes);
            Pick(w->OrderToggles, c.order);
            Ref<game::RoomRule> rules = EntryRules(c.incoming);
            ASSERT_TRUE(w->FillRules(rules));
            EXPECT_EQ(Option(rules), c.text);
            EXPECT_EQ(rules->GameId, c.entry);
            // Toggle indices 0, 1 and 2 stand for 4, 8 and 12 rounds.
            EXPECT_EQ(rules->TotalRounds, (c.rounds + 1) * 4);
            EXPECT_EQ(rules->RuleValueA, 5);
            EXPECT_EQ(rules->SecondRuleValue, 5);
            // Stops the test on a null array before the two lines below index into it.
            ASSERT_NE(rules->Settings.Get(), nullptr);
            EXPECT_EQ(Utf8(rules->Settings->at(0)), "0");
            EXPECT_EQ(Utf8(rules->Settings->at(1)), "1");
        }
    }

    TEST_F(ChipRoomOptionsWindowTest, FillRulesKeepsTheOtherDigitsAndALongerText)
    {
        Ref<ChipRoomOptionsWindow> w = Chip();
        Pick(w->VariantToggles, 1);
        Pick(w->RoundToggles, 0);
        Pick(w->StakeToggles, 0);
        Pick(w->OrderToggles, 1);
        Ref<game::RoomRule> rules = EntryRules("7777777777777777777777777777777777777777777777777777777777777");
        ASSERT_TRUE(w->FillRules(rules));
        // Only indices 52 and 53 change, to '0' for the first stakes and '3' for the second order;
        // the sevens before and after them stay, and the text is not cut to fifty-nine.
        EXPECT_EQ(Option(rules), "7777777777777777777777777777777777777777777777777777037777777");
    }

    TEST_F(ChipRoomOptionsWindowTest, ShowRoomShowsTheVariantRoundsAndBsDigits)
    {
        Ref<ChipRoomOptionsWindow> w = Chip();
        Ref<game::RoomRule> rules = EntryRules(kSmallFourCards.c_str());
        rules->GameId = kBankerEntry;
        // 12 / 4 - 1 = 2, so the third rounds toggle is expected on.
        rules->TotalRounds = 12;
        w->ShowRoom(Room(rules, true));
        EXPECT_TRUE(w->VariantToggles->at(1)->get_isOn());
        EXPECT_FALSE(w->VariantToggles->at(0)->get_isOn());
        EXPECT_TRUE(w->RoundToggles->at(2)->get_isOn());
        EXPECT_TRUE(w->StakeToggles->at(1)->get_isOn());
        EXPECT_TRUE(w->OrderToggles->at(1)->get_isOn());
        EXPECT_TRUE(w->BankerOptions->get_activeSelf());
        EXPECT_FALSE(w->FormGroup->get_blocksRaycasts()) << "a room the user is in is shown read-only";

        // A's room of a short text: A, B's options hidden, B's choices at their first.
        controller->PrefillGameId = kGame;
        rules = EntryRules("0000");
        // The window still holds the choices of the first room, so this second call also proves
        // that ShowRoom resets stakes and order when the text is too short to reach their digits.
        rules->TotalRounds = 4;
        w->ShowRoom(Room(rules, true));
        EXPECT_TRUE(w->VariantToggles->at(0)->get_isOn());
        EXPECT_TRUE(w->RoundToggles->at(0)->get_isOn());
        EXPECT_TRUE(w->StakeToggles->at(0)->get_isOn());
        EXPECT_TRUE(w->OrderToggles->at(0)->get_isOn());
        EXPECT_FALSE(w->BankerOptions->get_activeSelf());
    }

    TEST_F(ChipRoomOptionsWindowTest, BsOptionsShowWithBOnly)
    {
        Ref<ChipRoomOptionsWindow> w = Chip();
        Pick(w->VariantToggles, 1);
        // Called by hand after the pick, so the test does not depend on a toggle event reaching
        // the window. Going from B back to A checks hiding as well as showing.
        w->ShowVariantOptions();
        EXPECT_TRUE(w->BankerOptions->get_activeSelf());
        Pick(w->VariantToggles, 0);
        w->ShowVariantOptions();
        EXPECT_FALSE(w->BankerOptions->get_activeSelf());
    }
}

}
