// The card group rows on the fake engine (a UI scene of rect transforms): card codes to card
// indexes, centred rows of card copies, empty groups, and the staggered clear.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <tuple>
#include <vector>

#include "Game/Common/CardGroupRows.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace card_group_rows_tests
{

using namespace game_test;
using game::CardGroupRows;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;

namespace
{
    // The recorder finds calls by their full signature, so these strings must match the engine's
    // names exactly for queued results and recorded calls to be found.
    constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    constexpr const char* kDestroyLater = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";

    // Packs a code as the rows read it, with the suit in the low byte and the number in the high
    // byte: (2, 5) becomes 0x0502. The masks keep a negative number from spilling into the other
    // byte.
    uint16_t Code(int32_t suit, int32_t number) { return (uint16_t)((suit & 0xff) | ((number & 0xff) << 8)); }

    // Builds the scene the rows expect: one background sprite, a container with three row objects,
    // and a card template.
    class CardGroupRowsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Must come before the first object is created, since the rows are cast to
            // RectTransform and read for their size. TearDown clears it again for tests that want
            // plain transforms.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
            rows = AddScript<CardGroupRows>("Rows");
            rows->backgrounds = New<System::Collections::Generic::List<Ref<MorvaEngine::Sprite>>>();
            rows->backgrounds->Add(New<MorvaEngine::Sprite>());
            rows->backgroundImage = AddScript<MorvaEngine::UI::Image>("Background");
            Ref<MorvaEngine::GameObject> container = Engine().CreateGameObject("Container");
            rows->rowsContainer = container->get_transform();
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<MorvaEngine::GameObject> row = Engine().CreateGameObject(("Row" + std::to_string(i)).c_str(), container);
                // The rows stand at heights 0, 30 and 60, so a test can tell whether Show keeps a
                // row's own height.
                row->get_transform()->set_localPosition(Vector3(0, 30.0f * (float)i, 0));
            }
            rows->cardTemplate = AddScript<MorvaEngine::UI::Image>("Template");
        }
        void TearDown() override
        {
            Engine().transformClass = nullptr;
            GameTest::TearDown();
        }
        // n card copies the template's Instantiate answers in turn.
        void QueueCards(int32_t n)
        {
            // Results are handed out in the order they are queued, so a test queues as many cards
            // as its groups hold together. The cards start switched off, which lets a test see
            // Show switch them on.
            for (int32_t i = 0; i < n; ++i)
            {
                Ref<MorvaEngine::GameObject> card = Engine().CreateGameObject("Card");
                AddScriptTo<MorvaEngine::UI::Image>(card);
                card->SetActive(false);
                fake_engine::Recorder().QueueObjectResult(kCloneSingle, card.GetObject());
            }
        }
        // Makes a group of suit 1 cards numbered from 1. The count is a field of its own beside
        // the array, so both have to be set.
        Ref<game::CardRowGroup> Group(int32_t count)
        {
            Ref<game::CardRowGroup> group = New<game::CardRowGroup>();
            group->codes = Array<uint16_t>::New(count);
            for (int32_t i = 0; i < count; ++i)
                group->codes->at(i) = Code(1, i + 1);
            group->count = count;
            return group;
        }
        Ref<MorvaEngine::Transform> Row(int32_t i) { return rows->rowsContainer->GetChild(i); }

        Ref<CardGroupRows> rows;
    };

    // The rule is (suit - 1) * 13 + number - 1, with 14 taken as 1, so (2, 14) gives 13. The last
    // case shows that the bytes are read as signed: 0xff comes back as -1 and gives -2.
    TEST_F(CardGroupRowsTest, CodeToIndex)
    {
        const std::tuple<int32_t, int32_t, int32_t> cases[] = {
            { 2, 1, 13 }, { 2, 14, 13 }, { 4, 13, 51 }, { 5, 92, 52 }, { 5, 93, 53 }, { 0, 0, 54 }, { 0, 3, 54 }, { 1, -1, -2 },
        };
        for (const auto& [suit, number, index] : cases)
            EXPECT_EQ(index, CardGroupRows::CodeToIndex(Code(suit, number))) << suit << " " << number;
    }

    // The row is as wide as its cards times the spacing, 5 * 40 = 200, and is moved left by half
    // of that, to -100. Inside it the cards stand at 0, 40, 80, 120 and 160.
    TEST_F(CardGroupRowsTest, ARowOfFiveIsCentredWithItsCardsSpaced)
    {
        QueueCards(5);
        Ref<Array<Ref<game::CardRowGroup>>> groups = Array<Ref<game::CardRowGroup>>::New(1);
        groups->at(0) = Group(5);
        // Switched off first, so the check after Show proves that Show brings the object back.
        rows->get_gameObject()->SetActive(false);
        rows->Show(groups, 3, 40.0f);  // a background past the list: the first
        EXPECT_TRUE(rows->get_gameObject()->get_activeSelf());
        EXPECT_EQ(rows->backgrounds->get_Item(0).GetObject(), rows->backgroundImage->get_sprite().GetObject());

        Ref<MorvaEngine::RectTransform> row = Cast<MorvaEngine::RectTransform>(Row(0));
        EXPECT_FLOAT_EQ(200.0f, row->get_sizeDelta().x);
        EXPECT_FLOAT_EQ(-100.0f, row->get_localPosition().x);
        ASSERT_EQ(5, row->get_childCount());
        for (int32_t k = 0; k < 5; ++k)
        {
            Ref<MorvaEngine::Transform> card = row->GetChild(k);
            EXPECT_FLOAT_EQ(40.0f * (float)k, card->get_localPosition().x) << k;
            EXPECT_TRUE(card->get_gameObject()->get_activeSelf());
        }
    }

    // Rows are handed out to groups that have cards, not by group number: the third group lands in
    // row 1, straight after the first, and row 2 keeps its place and stays empty.
    TEST_F(CardGroupRowsTest, AnEmptyGroupTakesNoRow)
    {
        // Three copies cover the groups of 2, 0 and 1.
        QueueCards(3);
        Ref<Array<Ref<game::CardRowGroup>>> groups = Array<Ref<game::CardRowGroup>>::New(3);
        groups->at(0) = Group(2);
        groups->at(1) = Group(0);
        groups->at(2) = Group(1);
        rows->Show(groups, 0, 10.0f);
        EXPECT_EQ(2, Row(0)->get_childCount());
        EXPECT_EQ(1, Row(1)->get_childCount());
        EXPECT_EQ(0, Row(2)->get_childCount());
        EXPECT_FLOAT_EQ(0.0f, Row(2)->get_localPosition().x);
        EXPECT_FLOAT_EQ(60.0f, Row(2)->get_localPosition().y);
        EXPECT_FLOAT_EQ(30.0f, Row(1)->get_localPosition().y);  // its own height kept
    }

    TEST_F(CardGroupRowsTest, ClearHidesAtOnceAndDestroysStaggered)
    {
        QueueCards(3);
        Ref<Array<Ref<game::CardRowGroup>>> groups = Array<Ref<game::CardRowGroup>>::New(1);
        groups->at(0) = Group(3);
        rows->Show(groups, 0, 10.0f);
        // The cards are collected before the clear, so the checks do not depend on what the row
        // still holds afterwards.
        std::vector<Ref<MorvaEngine::GameObject>> cards;
        for (int32_t k = 0; k < 3; ++k)
            cards.push_back(Row(0)->GetChild(k)->get_gameObject());
        // Empties the record, so that the destroy calls found below come from Clear alone.
        fake_engine::Recorder().Reset();
        rows->Clear();
        for (const auto& card : cards)
            EXPECT_FALSE(card->get_activeSelf());
        EXPECT_FALSE(rows->get_gameObject()->get_activeSelf());
        std::vector<std::string> destroyed;
        for (const auto& call : fake_engine::Recorder().Of(kDestroyLater))
            destroyed.push_back(call.args);
        // The delays fall in steps of 0.1, from 0.2 for the first call to 0 for the last; the odd
        // digits are the nearest floats written out. The delay is an argument of Destroy itself,
        // so the stagger needs no script running on the rows object, which is already off.
        EXPECT_EQ((std::vector<std::string> { "<GameObject>, 0.200000003", "<GameObject>, 0.100000001", "<GameObject>, 0" }), destroyed);
    }
}

}  // namespace card_group_rows_tests
