// The wild-card chooser: seven hidden rows stacked under the panel, one row per reading with
// its option on the click item, a reading applied to the wild cards only, the wild notice and
// the weight names.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/UiItem.h"
#include "Game/Games/Landlord/CardImageRow.h"
#include "Game/Games/Landlord/WildComboPanel.h"
#include "Game/Common/Services/NoticeService.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace wild_combo_panel_tests
{
    using namespace game_test;
    using fake_engine::Recorder;
    using game::Card;
    using game::CardList;
    using game::landlord::CardImageRow;
    using game::landlord::Texts;
    using game::landlord::WildComboPanel;

    // The recorder hands queued results back by this exact text, parameter types included; it is
    // the instantiate call that takes a position and a rotation.
    constexpr const char* kComboCloneAt =
        "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";

    Ref<System::String> ComboText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    // A card; wild cards carry tag -1 and stand for their rank until read.
    Ref<Card> ComboCard(int16_t weight, int16_t suit, bool wild = false)
    {
        // Only the tag is replaced for a wild card. The suit given to the constructor still
        // counts: the row test expects the sprite of suit 2 for a wild card built with it.
        Ref<Card> c = New<Card>(weight, suit);
        if (wild)
            c->Suit = -1;
        return c;
    }

    // Each test gets a chooser whose rows are already built from queued clones, so it can go
    // straight to showing, reading or naming.
    class WildComboPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The list of shown notices is shared between tests; without this the notice test
            // could count an entry of an earlier one.
            game::NoticeService::get_ShownTexts()->Clear();
            panel = AddScript<WildComboPanel>("Chooser");
            panel->panelObject = Engine().CreateGameObject("Frame");
            panel->rowPrefab = Engine().CreateGameObject("RowPrefab");
            panel->cardImagePrefab = Engine().CreateGameObject("ImagePrefab");
            panel->wildLabel = AddScript<MorvaEngine::UI::Text>("WildLabel");
            panel->cardSprites = Array<Ref<MorvaEngine::Sprite>>::New(54);
            // Every sprite is an object of its own, so a test can tell by reference which index an
            // image was given.
            for (int32_t i = 0; i < 54; ++i)
                panel->cardSprites->at(i) = New<MorvaEngine::Sprite>();
            // Each row's clone, then its sixteen images, in the order Build makes them.
            for (int32_t k = 0; k < WildComboPanel::kRows; ++k)
            {
                Ref<MorvaEngine::GameObject> rowObject = Engine().CreateGameObject("Row#chooser#");
                Ref<CardImageRow> row = AddScriptTo<CardImageRow>(rowObject);
                row->imageParent = AddScript<MorvaEngine::UI::Image>("Images");
                // The click item sits on the row object itself, so its name is that object's
                // "Row#chooser#", to which the panel adds the option.
                row->chooserItem = AddScriptTo<game::UiItem>(rowObject);
                // Results leave in the order they were queued: a row, then its sixteen images, 7 *
                // 17 = 119 clones in all. Another order would give Build an image where it expects
                // a row.
                Recorder().QueueObjectResult(kComboCloneAt, rowObject.GetObject());
                for (int32_t i = 0; i < CardImageRow::kImages; ++i)
                {
                    Ref<MorvaEngine::GameObject> image = Engine().CreateGameObject("Card");
                    AddScriptTo<MorvaEngine::UI::Image>(image);
                    Recorder().QueueObjectResult(kComboCloneAt, image.GetObject());
                }
            }
            // Comes last, because it takes the clones queued above and hangs the rows under
            // panelObject.
            panel->Build();
        }

        static Ref<Texts> Options(std::initializer_list<const char*> texts)
        {
            Ref<Texts> list = New<Texts>();
            for (const char* t : texts)
                list->Add(ComboText(t));
            return list;
        }

        Ref<WildComboPanel> panel;
    };

    TEST_F(WildComboPanelTest, BuildStacksSevenHiddenRowsUnderThePanel)
    {
        ASSERT_EQ(panel->rows->get_Length(), 7);
        for (int32_t k = 0; k < 7; ++k)
        {
            Ref<CardImageRow> row = panel->rows->at(k);
            ASSERT_NE(row.Get(), nullptr);
            EXPECT_FALSE(row->get_gameObject()->get_activeSelf()) << k;
            EXPECT_EQ(row->get_transform()->get_parent().Get(), panel->panelObject->get_transform().Get()) << k;
            // Row 0 lies at y = 32 and each further row 52 higher, which puts row 6 at 32 + 52 * 6
            // = 344.
            EXPECT_FLOAT_EQ(row->get_transform()->get_localPosition().y, 32.0f + 52.0f * (float)k) << k;
            EXPECT_EQ(row->images->get_Count(), 16) << k;
        }
    }

    TEST_F(WildComboPanelTest, ThreeOptionsFillTheFirstThreeRowsAndHideTheRest)
    {
        Ref<CardList> selection = New<CardList>();
        selection->Add(ComboCard(5, 1));
        selection->Add(ComboCard(7, 2, true));
        panel->ShowOptions(selection, Options({ "5-", "6-", "20-" }));
        EXPECT_TRUE(panel->panelObject->get_activeSelf());
        const char* expected[] = { "Row#chooser#5-", "Row#chooser#6-", "Row#chooser#20-" };
        for (int32_t k = 0; k < 7; ++k)
        {
            Ref<CardImageRow> row = panel->rows->at(k);
            EXPECT_EQ(row->get_gameObject()->get_activeSelf(), k < 3) << k;
            if (k < 3)
            {
                EXPECT_EQ(Utf8(row->chooserItem->get_name()), expected[k]);
            }
        }
        // Row 2 reads the wild card as a two (rank 1 of suit 2), shown first.
        Ref<CardImageRow> third = panel->rows->at(2);
        // Two cards take the middle slots 7 and 8 of the sixteen. The sprite index is rank + 13 *
        // suit: 1 + 26 = 27 for the two and 5 + 13 = 18 for the natural card.
        EXPECT_TRUE(third->images->get_Item(7)->get_gameObject()->get_activeSelf());
        EXPECT_EQ(third->images->get_Item(7)->get_sprite().Get(), panel->cardSprites->at(1 + 13 * 2).Get());
        EXPECT_EQ(third->images->get_Item(8)->get_sprite().Get(), panel->cardSprites->at(5 + 13 * 1).Get());
    }

    TEST_F(WildComboPanelTest, AReadingChangesOnlyTheWildCardsOfACopy)
    {
        struct Case
        {
            const char* option;
            int16_t weight;
            int16_t rank;
        };
        // "5-5" has one value too many for a single wild card and only the first counts; "20"
        // lacks the closing dash; in "x-9" the part that is no number is passed over. Weight 20
        // must give rank 1 and weight 13 rank 0, while 5 and 9 are their own rank.
        for (const Case& c : { Case{ "5-5", 5, 5 }, Case{ "20", 20, 1 }, Case{ "13-", 13, 0 }, Case{ "x-9", 9, 9 } })
        {
            Ref<CardList> selection = New<CardList>();
            selection->Add(ComboCard(3, 1));
            selection->Add(ComboCard(4, 3, true));
            Ref<CardList> read = WildComboPanel::ReadOption(selection, ComboText(c.option));
            ASSERT_EQ(read->size, 2) << c.option;
            // The reading comes back sorted by weight, so the wild card is found by its tag and
            // not by its place.
            Ref<Card> wild = read->get_Item(0)->Suit == -1 ? read->get_Item(0) : read->get_Item(1);
            EXPECT_EQ(wild->Value, c.weight) << c.option;
            EXPECT_EQ(wild->OriginalValue, c.rank) << c.option;
            EXPECT_GE(read->get_Item(0)->Value, read->get_Item(1)->Value) << c.option;
            EXPECT_EQ(selection->get_Item(1)->Value, 4) << c.option;  // the selection itself is untouched
        }
        Ref<CardList> two = New<CardList>();
        two->Add(ComboCard(4, 3, true));
        two->Add(ComboCard(4, 4, true));
        Ref<CardList> short_ = WildComboPanel::ReadOption(two, ComboText("8-"));  // the second keeps its weight
        EXPECT_EQ(short_->get_Item(0)->Value, 8);
        EXPECT_EQ(short_->get_Item(1)->Value, 4);
    }

    TEST_F(WildComboPanelTest, TheWildWeightIsNamedOnTheLabelAndInANotice)
    {
        // Hidden first, so that the check below proves that ShowWild turns the label on.
        panel->wildLabel->get_gameObject()->SetActive(false);
        panel->ShowWild(9);
        EXPECT_TRUE(panel->wildLabel->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Utf8(panel->wildLabel->get_text()), "10");
        Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
        ASSERT_EQ(shown->get_Count(), 1);
        EXPECT_NE(Utf8(shown->get_Item(0)).find("10"), std::string::npos);

        struct Case
        {
            int32_t weight;
            const char* name;
        };
        // Up to the ten a weight is one below the number on the card, so 9 is "10"; the jack
        // starts the letters at 10, the ace is 13 and the two stands apart at 20.
        for (const Case& c : { Case{ 2, "3" }, Case{ 9, "10" }, Case{ 10, "J" }, Case{ 13, "A" }, Case{ 20, "2" } })
            EXPECT_EQ(Utf8(WildComboPanel::GetWeightName(c.weight)), c.name) << c.weight;
    }
}
