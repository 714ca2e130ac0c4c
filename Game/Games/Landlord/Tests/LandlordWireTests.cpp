// The landlord table's wire records: the action the client sends and the seat and card
// records the server's messages carry, under their wire names.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/CardAction.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/TableMessage.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace landlord_wire_tests
{
    using namespace game_test;
    using game::Card;
    using game::CardAction;
    using game::PackUtil;
    using game::landlord::LandlordHand;

    Ref<System::String> WireText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    TEST(LandlordWireTest, AnActionWritesItsCardsUnderTheCardNames)
    {
        Ref<CardAction> action = New<CardAction>();
        action->seat = 2;
        action->code = 1002;
        action->cards = Array<Ref<Card>>::New(2);
        action->cards->at(0) = New<Card>((int16_t)4, (int16_t)3);
        action->cards->at(0)->Value = 4;
        action->cards->at(1) = New<Card>((int16_t)5, (int16_t)-1);  // a wild card standing for 9
        action->cards->at(1)->Value = 9;
        // The constructor received -1 as the suit, which is written as the tag. The printed suit
        // comes from OriginalSuit, so it has to be set separately: this card goes out with suit 2
        // and tag -1, while the first card has 3 for both.
        action->cards->at(1)->OriginalSuit = 2;
        action->value = -1;
        // The comparison covers the whole text, so the order of the keys is checked along with
        // their names and values.
        EXPECT_EQ(Utf8(PackUtil::ToJson(action)),
                  "{\"seat\":2,\"code\":1002,\"cards\":[{\"rank\":4,\"suit\":3,\"weight\":4,\"tag\":3},"
                  "{\"rank\":5,\"suit\":2,\"weight\":9,\"tag\":-1}],\"value\":-1}");

        Ref<CardAction> pass = New<CardAction>();
        pass->code = 1003;
        // Fields at their default are left out of the text. That is why the value -1 above is
        // written while a value of 0 disappears.
        EXPECT_EQ(Utf8(PackUtil::ToJson(pass)), "{\"code\":1003}");  // seat 0, no cards, value 0
    }

    TEST(LandlordWireTest, SeatRecordsReadFromTheirWireNames)
    {
        using Seats = System::Collections::Generic::List<Ref<LandlordHand>>;
        Ref<Seats> seats = PackUtil::FromJson<Seats>(WireText(
            "[{\"seat\":1,\"isLandlord\":true,\"hand\":[{\"rank\":0,\"suit\":4,\"weight\":13,\"tag\":4}],"
            "\"played\":[],\"comboType\":1,\"nameText\":\"east\"},{\"seat\":2}]"));
        // Fatal checks guard the dereferences below: a failed parse or a short list ends the test
        // here instead of crashing it.
        ASSERT_NE(seats.Get(), nullptr);
        ASSERT_EQ(seats->get_Count(), 2);
        Ref<LandlordHand> first = seats->get_Item(0);
        EXPECT_EQ(first->Seat, 1);
        EXPECT_TRUE(first->IsLandlord);
        ASSERT_EQ(first->Cards->size, 1);
        EXPECT_EQ(first->Cards->get_Item(0)->OriginalValue, 0);
        EXPECT_EQ(first->Cards->get_Item(0)->OriginalSuit, 4);
        EXPECT_EQ(first->Cards->get_Item(0)->Value, 13);
        EXPECT_EQ(first->Cards->get_Item(0)->Suit, 4);
        // The empty array in the text becomes a list of size 0, not a null reference.
        EXPECT_EQ(first->PlayedCards->size, 0);
        EXPECT_EQ(first->ComboType, 1);
        EXPECT_EQ(Utf8(first->NameText), "east");
        // The second record carries only its seat, so this flag shows what a missing key reads as.
        EXPECT_FALSE(seats->get_Item(1)->IsLandlord);
    }

    TEST(LandlordWireTest, ATableMessageKeepsItsJsonValuesForTheView)
    {
        // The players value is an array and the text value a string, and both stay JSON values in
        // the message. ToString gives the array back as JSON but the string without its quotes.
        Ref<game::landlord::TableMessage> m = PackUtil::FromJson<game::landlord::TableMessage>(
            WireText("{\"seat\":1,\"type\":1001,\"players\":[{\"seat\":0}],\"text\":\"1-3\",\"extra\":[],\"next\":21,\"result\":2,"
                     "\"wild\":7,\"level\":3}"));
        ASSERT_NE(m.Get(), nullptr);
        EXPECT_EQ(m->type, 1001);
        EXPECT_EQ(m->next, 21);
        EXPECT_EQ(m->wild, 7);
        EXPECT_EQ(m->level, 3);
        EXPECT_EQ(Utf8(m->players->ToString()), "[{\"seat\":0}]");
        EXPECT_EQ(Utf8(m->text->ToString()), "1-3");
    }
}
