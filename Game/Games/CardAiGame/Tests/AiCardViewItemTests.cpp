// The AI card table view's bound items: scores, the multipliers, the card counter and an
// unknown key.
#include "Game/Common/UiItem.h"
#include "Game/Games/CardAiGame/Tests/AiCardTableRig.h"

namespace ai_card_view_item_tests
{
    using namespace ai_card_rig;
    namespace vt = game::aicard::view_texts;

    // Fixture for what the view draws for a bound key. It makes the rules current and resets their
    // state, then reads the recorded drawing call as short text.
    class AiCardItemTest : public AiCardTableTest
    {
    protected:
        void SetUp() override
        {
            AiCardTableTest::SetUp();
            AiCardGameRules::SetCurrent(rules);
            rules->ResetState();
        }
        void TearDown() override
        {
            AiCardGameRules::SetCurrent(nullptr);
            AiCardTableTest::TearDown();
        }
        // What key k shows: "sprite, text" ("-" for none), or "" when nothing is set.
        std::string Shows(int32_t key, const char* argument = nullptr)
        {
            // Each call gets a new item, so nothing drawn for an earlier key can affect the
            // result.
            Ref<game::UiItem> item = AddScriptTo<game::UiItem>(Part("item", true));
            item->actionName = S((std::string(vt::kItemKeyPrefix) + std::to_string(key)).c_str());
            if (argument != nullptr)
            {
                item->parameters = Array<Ref<System::String>>::New(1);
                item->parameters->at(0) = S(argument);
            }
            Calls().view.clear();
            view->RefreshItem(item);
            const std::vector<std::string>& calls = Calls().view;
            if (calls.empty())
                return "";
            const std::string& c = calls.back();
            // Strips the call's name and its closing bracket, so "ShowItemVisual(-, 0)" becomes
            // "-, 0". Just the last recorded call is looked at.
            return c.substr(std::string("ShowItemVisual(").size(), c.size() - std::string("ShowItemVisual(").size() - 1);
        }
    };

    TEST_F(AiCardItemTest, AScoreOfZeroIsPlainAndLost)
    {
        for (int32_t i = 0; i < 3; ++i)
            rules->roundScores->at(i) = 0;
        for (int32_t key : { 28, 23, 18 })
            EXPECT_EQ("-, 0", Shows(key)) << key;
        const std::string lose[] = { vt::kResultPairs[0][1], vt::kResultPairs[1][1], vt::kResultPairs[2][1] };
        // Keys 3, 4 and 5 each have their own pair of pictures, and a score of 0 takes the second
        // one, the losing side. It counts as a win only from 1 upwards.
        for (int32_t key : { 3, 4, 5 })
            EXPECT_EQ(lose[key - 3] + ", -", Shows(key)) << key;
        for (int32_t key : { 9, 11, 13 })
            EXPECT_EQ(std::string(vt::kSeatResultPair[1]) + ", -", Shows(key)) << key;
        for (int32_t key : { 15, 20, 25 })
            EXPECT_EQ(std::string(vt::kSecondResultPair[1]) + ", -", Shows(key)) << key;
        // The comma expression sets the score before the key is shown. Key 11 reads the score at
        // index 1 and turns to the first picture of its pair.
        EXPECT_EQ(std::string(vt::kSeatResultPair[0]) + ", -", (rules->roundScores->at(1) = 1, Shows(11)));
        // A positive score is written with a plus sign, while the 0 above has none.
        EXPECT_EQ("-, +1", Shows(23));
    }

    TEST_F(AiCardItemTest, MultipliersComeFromTheTwoRecordBytes)
    {
        rules->state.header.byte6 = 3;
        rules->state.header.byte7 = 4;
        // The two bytes are multiplied: 3 * 4 = 12.
        EXPECT_EQ("-, 12", Shows(40));
        EXPECT_EQ(std::string(vt::kDigitPrefix) + "2, -", Shows(41));
        EXPECT_EQ(std::string("-, ") + vt::kTotalPrefix + "12", Shows(32));
        // A special result doubles the total, from 12 to 24, without a change to either byte.
        rules->state.header.specialResult = 1;
        EXPECT_EQ(std::string("-, ") + vt::kTotalPrefix + "24", Shows(32));
    }

    TEST_F(AiCardItemTest, TheCardCounterNeedsAnIndexAndStoresNoNegativeCount)
    {
        // Without a parameter there is no index to count for, so nothing is drawn.
        EXPECT_EQ("", Shows(44));
        rules->cardCounter->at(2) = -1;
        EXPECT_EQ(std::string(vt::kDigitPrefix) + "0, -", Shows(44, "2"));
        // Drawing also corrects the stored count: the -1 is shown as 0 and written back as 0.
        EXPECT_EQ(0, rules->cardCounter->at(2));
    }

    TEST_F(AiCardItemTest, AnUnknownKeyLeavesTheItem)
    {
        Ref<game::UiItem> item = AddScriptTo<game::UiItem>(Part("other", true));
        // This name lacks the key prefix, while the last check has the prefix but a number out of
        // range. Both leave the item without a drawing call.
        item->actionName = S("not_a_key");
        item->stateText = S("5");
        view->RefreshItem(item);
        EXPECT_TRUE(ViewCalls().empty());
        EXPECT_EQ("5", quorax_test::Utf8(item->stateText));
        EXPECT_EQ("", Shows(55));  // past the 55 keys
    }
}
