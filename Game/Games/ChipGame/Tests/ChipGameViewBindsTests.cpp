// The chip-betting table view's bound items: each key's row from the rules' state, the empty
// seat and non-positive totals leaving the element's text, the phrase index and the score
// changes drawn through the label setter.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixture.h"

#include <string>
#include <vector>

#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Common/TextLabel.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"

namespace chip_game_view_binds_tests
{
using namespace chip_table_fixture;
namespace texts = game::chipgame::texts;

namespace
{
    // An item's label starts as "old", so a label that still reads "old" after a bind shows that
    // the view wrote nothing to it. The seats are filled with values that differ by field and by
    // index, so a wrong source or a wrong seat shows up in the text.
    class ChipGameViewBindsTest : public ChipTableFixture
    {
    protected:
        void SetUp() override
        {
            ChipTableFixture::SetUp();
            // The table is a static member and would carry over from one test to the next.
            ChipGameView::bindTable = nullptr;
            SetMySeat(2);
            rules->RefreshMySeat();
            Ref<Array<game::SeatState>> states = rules->get_SeatStates();
            for (int32_t i = 0; i < kSeats; ++i)
            {
                // The seat states are indexed by view position, from 0: position 2 reads index 1,
                // which holds "p1", "x1" and 101.
                states->at(i).nickname = Str(("p" + std::to_string(i)).c_str());
                states->at(i).extraText = Str(("x" + std::to_string(i)).c_str());
                states->at(i).score = 100 + i;
                states->at(i).level = 7;
                states->at(i).numberC = 42;
                // This second score source differs from the states' scores by 800, so the text
                // tells which of the two was read.
                rules->seatScores->at(i) = 900 + i;
                rules->seatTexts->at(i) = Str(("t" + std::to_string(i + 1)).c_str());
            }
        }

        // Makes the item without binding it, so a test can still change it. Without an argument
        // the parameters array stays unset, not empty.
        Ref<game::UiItem> Bound(int32_t key, const char* arg = nullptr)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Bound");
            item->actionName = Str(texts::kBindKeys[key]);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->label->set_text(Str("old"));
            if (arg != nullptr)
            {
                item->parameters = Array<Ref<System::String>>::New(1);
                item->parameters->at(0) = Str(arg);
            }
            return item;
        }
        std::string Bind(int32_t key, const char* arg = nullptr)
        {
            Ref<game::UiItem> item = Bound(key, arg);
            view->BindItem(item);
            return Utf8(item->label->get_text());
        }
        // For keys that take their input from a ParamNode on the item's own object instead of from
        // the parameters.
        Ref<game::UiItem> WithData(int32_t key, const char* data)
        {
            Ref<game::UiItem> item = Bound(key);
            item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
            item->valueHolder->value = Str(data);
            return item;
        }
    };

    TEST_F(ChipGameViewBindsTest, EachSeatRowShowsItsStateAndAnEmptySeatKeepsTheText)
    {
        // Own seat 2: view position k is seat state k - 1.
        struct Case
        {
            int32_t key;
            const char* shown;
        };
        const Case cases[] = {
            { 9, "p0" },  { 10, "x0" }, { 11, "100" }, { 12, "Lv.7" }, { 13, "42" }, { 14, "p1" }, { 15, "x1" }, { 16, "101" },
            { 17, "p2" }, { 18, "x2" }, { 19, "102" }, { 20, "p3" }, { 21, "x3" }, { 22, "103" }, { 23, "p4" }, { 24, "x4" },
            { 25, "104" }, { 0, nullptr } /* key 0 without args */, { 26, nullptr }, { 29, "0" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(Bind(c.key), c.shown == nullptr ? "old" : c.shown) << c.key;
        // The flag moves the score's source: position 3 shows 102 from its seat state, and 902
        // from seatScores once the options are loaded.
        rules->optionsLoaded = true;
        EXPECT_EQ(Bind(19), "902");
        rules->optionsLoaded = false;

        // Only the name is removed. Scores and levels stay filled, so "old" on the score keys
        // shows that the missing name alone blanks the whole row.
        Ref<Array<game::SeatState>> states = rules->get_SeatStates();
        for (int32_t i = 0; i < kSeats; ++i)
            states->at(i).nickname = nullptr;
        for (int32_t key = 9; key <= 25; ++key)
            EXPECT_EQ(Bind(key), "old") << key;
    }

    TEST_F(ChipGameViewBindsTest, SeatTextsTotalsAndStakersFollowTheServerSeatOfThePosition)
    {
        // Texts and totals are kept by server seat, so the position is turned by the own seat.
        // With own seat 2 of 5, position 1 is seat 2 and position 5 wraps round to seat 1.
        EXPECT_EQ(Bind(0, "1"), "t2");
        EXPECT_EQ(Bind(0, "5"), "t1");
        Seat(2).total = 0;
        Seat(4).total = -5;
        EXPECT_EQ(Bind(27), "old") << "a zero own total";
        EXPECT_EQ(Bind(28, "3"), "old") << "position 3 is seat 4, negative";
        Seat(2).total = 250;
        Seat(4).total = 30;
        EXPECT_EQ(Bind(27), "250");
        EXPECT_EQ(Bind(28, "3"), "30");
        rules->table.state.step = 6;
        EXPECT_EQ(Bind(29), "6");

        // Name keys 30 and 31 depend on a stake. Seat 3 sits at position 2, whose state is index
        // 1, hence "p1". boundPos is stored even when no text is written, as the last check shows.
        Seat(3).lastStake = 1;  // position 2
        EXPECT_EQ(Bind(31), "p1");
        EXPECT_EQ(view->boundPos, 2);
        EXPECT_EQ(Bind(30), "old") << "seat 2 has staked nothing";
        EXPECT_EQ(view->boundPos, 1);
    }

    TEST_F(ChipGameViewBindsTest, PhraseKeysStoreTheIndexAndScoreChangesUseTheLabelSetter)
    {
        // A phrase outside the list is stored as index -1, but key 2 still shows its text.
        Ref<game::UiItem> unknown = WithData(2, "no such phrase");
        view->BindItem(unknown);
        EXPECT_EQ(Utf8(unknown->stateText), "-1");
        EXPECT_EQ(Utf8(unknown->label->get_text()), "no such phrase");
        EXPECT_EQ(Utf8(view->boundText), "no such phrase");
        // Key 6 only looks the phrase up: entry 3 gives the state text "3" and the label is left
        // alone.
        Ref<game::UiItem> indexOnly = WithData(6, Utf8(game::GameUtil::get_Names()->at(3)).c_str());
        view->BindItem(indexOnly);
        EXPECT_EQ(Utf8(indexOnly->stateText), "3");
        EXPECT_EQ(Utf8(indexOnly->label->get_text()), "old");
        Ref<game::UiItem> none = Bound(4);  // no data: nothing
        view->BindItem(none);
        EXPECT_EQ(none->stateText.Get(), nullptr);

        Seat(4).scoreChange = -40;  // view position 3
        fake_engine::FakeEngine::Get().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the label draws on a UI object
        Ref<game::UiItem> change = Bound(37);
        Ref<game::TextLabel> label = AddScriptTo<game::TextLabel>(change->get_gameObject());
        // A score change goes to the TextLabel alone. The plain text and the view's boundText must
        // both keep their old values.
        view->boundText = Str("kept");
        view->BindItem(change);
        EXPECT_EQ(Utf8(label->get_Tag()), "-40");
        EXPECT_EQ(Utf8(change->label->get_text()), "old");
        EXPECT_EQ(Utf8(view->boundText), "kept");
        EXPECT_EQ(view->boundPos, 3);

        rules->compareNameA = Str("ann");
        EXPECT_EQ(Bind(7), "ann");
        // Key 1 is bound for its side effect, hiding the round-over panel, so its text is not
        // checked.
        rules->roundOverPanel->SetActive(true);
        Bind(1);
        EXPECT_FALSE(Shown(rules->roundOverPanel));
    }

    TEST_F(ChipGameViewBindsTest, AnUnknownOrMissingKeyDoesNothing)
    {
        // Key 9 would write "p0" here, so "old" at the end proves that neither the unknown name
        // nor the null one was matched.
        Ref<game::UiItem> item = Bound(9);
        item->actionName = Str("no_such_key");
        view->BindItem(item);
        item->actionName = nullptr;
        view->BindItem(item);
        EXPECT_EQ(Utf8(item->label->get_text()), "old");
    }
}
}
