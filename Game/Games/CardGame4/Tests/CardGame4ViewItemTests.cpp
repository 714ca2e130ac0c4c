// The climbing table view's bound items: the signed texts, the room lines' short form, the
// change memories, the seat names and marks, the seat argument's bound and unknown keys.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"

namespace card_game4_view_item_tests
{
    using namespace card_game4_rig;
    namespace vt = game::cardgame4::view_texts;
    using StringRef = Ref<System::String>;

    // Records what a refresh would display, as one string for each call, and leaves the item's own
    // visuals alone.
    class ItemView : public CardGame4View
    {
        QUORAX_CLASS(ItemView, "CardGame4Tests", "ItemView", CardGame4View)

    public:
        ItemView() {}
        void ShowItemVisual(Ref<game::UiItem>, StringRef sprite, StringRef text) override { shown.push_back(Part(sprite) + ", " + Part(text)); }
        void ShowItemLabel(Ref<game::UiItem>, StringRef text) override { shown.push_back("label " + Part(text)); }
        // A null string becomes "-" and an empty one stays empty, so the two can be told apart:
        // "-, p4" had no sprite string at all, while ", dora" was given an empty one.
        static std::string Part(const StringRef& text) { return text.Get() != nullptr ? quorax_test::Utf8(text) : "-"; }
        std::vector<std::string> shown;

    protected:
        void Finalize() override
        {
            game_test::EndMembers(shown);
            CardGame4View::Finalize();
        }
    };

    // Refreshes single items against values that the tests write straight into the rules, and
    // compares the text that ItemView recorded.
    class CardGame4ViewItemTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            items = AddScript<ItemView>("ItemTable");
            rules->set_View(items);
            items->seatStateMarks = Parts("state mark", 5);
            // The marks start active so that an inactive one can be put down to the refresh under
            // test.
            for (int32_t i = 0; i < 5; ++i)
                items->seatStateMarks->at(i)->SetActive(true);
        }
        void TearDown() override
        {
            items = nullptr;
            CardGame4Test::TearDown();
        }
        // What key shows ("sprite, text", "label text", "" for nothing); the item itself in made.
        std::string Shows(int32_t key, const char* argument = nullptr)
        {
            // Each call makes a new item, so one hidden by an earlier key cannot influence the
            // next check. It stays in made for tests that look at its active state.
            made = AddScriptTo<game::UiItem>(Part("item", true));
            made->actionName = S((std::string(vt::kItemKeyPrefix) + std::to_string(key)).c_str());
            // The parameters are set just for keys that take an argument; otherwise they stay as
            // the new item has them.
            if (argument != nullptr)
            {
                made->parameters = Array<StringRef>::New(1);
                made->parameters->at(0) = S(argument);
            }
            // Without this a key that shows nothing would return the previous key's text. An empty
            // result is unambiguous, because a recorded visual contains ", " and a recorded label
            // begins with "label ".
            items->shown.clear();
            items->RefreshItem(made);
            return items->shown.empty() ? "" : items->shown.back();
        }
        // The order of the arguments is total, points, place, tally, which differs from the order
        // of the room line's text: points, tally, place.
        static Ref<game::cardgame4::CardGame4Result> Line(int32_t total, int32_t points, int32_t place, int32_t tally)
        {
            Ref<game::cardgame4::CardGame4Result> line = New<game::cardgame4::CardGame4Result>();
            line->total = total;
            line->points = points;
            line->place = place;
            line->tally = tally;
            return line;
        }
        Ref<ItemView> items;
        Ref<game::UiItem> made;
    };

    TEST_F(CardGame4ViewItemTest, SignedTextPrefixesZeroAndPositivesOnly)
    {
        // Zero counts as positive and gets the prefix; a negative number brings its own minus, so
        // -5 stays "-5".
        EXPECT_EQ(std::string(vt::kSignPrefix) + "0", quorax_test::Utf8(CardGame4View::SignedText(0)));
        EXPECT_EQ(std::string(vt::kSignPrefix) + "12", quorax_test::Utf8(CardGame4View::SignedText(12)));
        EXPECT_EQ("-5", quorax_test::Utf8(CardGame4View::SignedText(-5)));
    }

    TEST_F(CardGame4ViewItemTest, RoomLinesShowTheirPartsAndTheShortFormWithoutAPlace)
    {
        const std::string c1 = vt::kRoomLineCaptions[0], c2 = vt::kRoomLineCaptions[1], c3 = vt::kRoomLineCaptions[2];
        // The four values of this line differ, so a mixed-up field would show. Each room seat
        // takes two keys, the total at twice its index and the parts one above: index 1 has keys 2
        // and 3, index 4 has 8 and 9.
        rules->roomResults->at(0) = Line(40, 10, 30, 2);
        rules->roomResults->at(1) = Line(-7, 5, 0, 3);
        rules->roomResults->at(2) = Line(1, 6, 0, 4);
        EXPECT_EQ("label 40", Shows(0));
        EXPECT_EQ("label -7", Shows(2));
        EXPECT_EQ("-, " + c1 + "10" + c2 + "2" + c3 + "30", Shows(1));
        // The place is 0 here, so the third caption and its number are left out and the text ends
        // after the tally.
        EXPECT_EQ("-, " + std::string(vt::kRoomLineSeat1Caption) + "5" + c2 + "3", Shows(3));  // seat index 1's own caption
        EXPECT_EQ("-, " + c1 + "6" + c2 + "4", Shows(5));
        // A seat without a result must show nothing under either of its keys, and the refresh must
        // cope with the null line.
        rules->roomResults->at(4) = nullptr;
        EXPECT_EQ("", Shows(8));
        EXPECT_EQ("", Shows(9));
    }

    TEST_F(CardGame4ViewItemTest, CoinLinesRunFromSeatFourDownAndAZeroTotalHidesItsItem)
    {
        // The values tell which seat and field a key reads. The totals are 0, -30, 20, 30 and 40,
        // the points k, the places -k and the tallies 100 + k; a text with 104 can therefore come
        // from nothing but seat 4's tally.
        for (int32_t k = 0; k < 5; ++k)
            rules->coinResults->at(k) = Line(k == 1 ? -30 : 10 * k, k, -k, 100 + k);
        // A total of exactly 0 takes the win sprite; the lose sprite needs a negative one, such as
        // seat 1's -30.
        EXPECT_EQ(std::string(vt::kWinSprite) + ", -", Shows(21));   // seat 0, total 0
        EXPECT_EQ(std::string(vt::kLoseSprite) + ", -", Shows(22));  // seat 1
        EXPECT_EQ("-, +104", Shows(31));                             // seat 4's tally
        EXPECT_EQ("-, +100", Shows(35));                             // seat 0's
        EXPECT_EQ("-, " + std::string(vt::kPlaceCaption) + "-3", Shows(37));
        EXPECT_EQ("-, " + std::string(vt::kPointsCaption) + "+2", Shows(43));
        EXPECT_EQ("-, -30", Shows(50));
        rules->coinResults->at(2)->total = 0;
        // Both keys depend on seat 2's total, which has just been set to 0, and hide the whole
        // item instead of showing a zero.
        for (int32_t key : { 14, 18 })
        {
            EXPECT_EQ("", Shows(key)) << key;
            EXPECT_FALSE(Active(made->get_gameObject())) << key;
        }
        // No text is recorded for this key either, but its item stays active, so an empty result
        // alone does not mean hidden.
        EXPECT_EQ("", Shows(13));
        EXPECT_TRUE(Active(made->get_gameObject()));
    }

    TEST_F(CardGame4ViewItemTest, PlacesBelowThreeShowTheNoneTextAndMemoriesShowTheirPrefix)
    {
        for (int32_t v = 0; v < 5; ++v)
        {
            rules->prevPlace->at(4) = v;
            // Values 0 to 2 give the none text; from 3 on the number shown is the value less 2, so
            // 3 reads "+1" and 4 reads "+2".
            EXPECT_EQ(v < 3 ? std::string("-, ") + vt::kNoPlaceText : "-, +" + std::to_string(v - 2), Shows(53)) << v;
        }
        rules->prevTally->at(3) = -4;
        rules->prevPoints->at(0) = 25;
        // This differs from SignedText, which would have given "-4" without the prefix.
        EXPECT_EQ("-, +-4", Shows(57));  // the prefix stands before any count
        EXPECT_EQ("-, +25", Shows(67));
    }

    TEST_F(CardGame4ViewItemTest, AnEmptyViewPositionHidesItsMarkAndShowsNoName)
    {
        EXPECT_EQ("-, p4", Shows(29));  // view position 1, the seat after mine
        game::RequestApi::get_Instance()->players->set_Item(3, nullptr);
        EXPECT_EQ("", Shows(29));
        EXPECT_FALSE(Active(items->seatStateMarks->at(1)));
        // The neighbouring mark stays on, so just the empty position is hidden.
        EXPECT_TRUE(Active(items->seatStateMarks->at(2)));
        // The coin table's names by argument: empty hides the mark, 5 is past the seats.
        rules->seatNames->at(2) = S("");
        rules->seatNames->at(3) = S("dora");
        EXPECT_EQ(", dora", Shows(76, "3"));
        EXPECT_EQ("", Shows(76, "2"));
        EXPECT_FALSE(Active(items->seatStateMarks->at(2)));
        // Mark 4 is switched on explicitly before the argument 5 is tried. If 5 were clamped to
        // the last seat, index 4, this mark could be hidden; it has to stay as it was.
        items->seatStateMarks->at(4)->SetActive(true);
        EXPECT_EQ("", Shows(76, "5"));
        EXPECT_TRUE(Active(items->seatStateMarks->at(4)));
    }

    TEST_F(CardGame4ViewItemTest, SingleKeysReadTheStateAndUnknownKeysLeaveTheItem)
    {
        // Each source gets its own number, so a key that read the wrong field would show a
        // different text.
        rules->state.playerCount = 4;
        rules->state.tableInfo1 = 11;
        rules->state.tableInfo2 = 22;
        rules->displayValue = 33;
        rules->myUserValue = 44;
        rules->roomTotals->at(0) = 55;
        EXPECT_EQ("-, 4", Shows(73));
        EXPECT_EQ("-, 11", Shows(74));
        EXPECT_EQ("-, 22", Shows(52));
        EXPECT_EQ("-, 33", Shows(71));
        EXPECT_EQ("-, p3", Shows(30));
        EXPECT_EQ("-, 44", Shows(70));  // standing: my value
        EXPECT_EQ("-, 3000", Shows(69));
        // Seated, keys 69 and 70 change their source and both show the room total 55, where they
        // showed 3000 and 44 while standing.
        SeatInRoom(true);
        EXPECT_EQ("-, 55", Shows(70));
        EXPECT_EQ("-, 55", Shows(69));
        // This item is built by hand because Shows sets no state text; "kept" would reveal a
        // refresh that wrote to an item with an unknown key.
        made = AddScriptTo<game::UiItem>(Part("unknown", true));
        made->actionName = S("climb_item_77");
        made->stateText = S("kept");
        items->shown.clear();
        items->RefreshItem(made);
        EXPECT_TRUE(items->shown.empty());
        EXPECT_EQ("kept", quorax_test::Utf8(made->stateText));
    }
}
