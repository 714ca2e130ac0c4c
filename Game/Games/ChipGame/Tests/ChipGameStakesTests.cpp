// The chip-betting rules' stakes: the stake buttons before and after looking, the own action
// buttons' looks through a staking turn, the labels, the breakdown of an amount into chips
// and the pool of chip objects.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixture.h"

#include "Managed/UI/Core/Shadow.h"

namespace chip_game_stakes_tests
{
using namespace chip_table_fixture;

namespace
{
    // Helpers for reading what a stake call left behind. ButtonText and Clicks look at a button's
    // components, while Clones and LabelTexts read the engine's recorder. The recorder keeps calls
    // until it is reset, so a case that counts copies or reads labels by index calls ResetCalls
    // just before the step it measures.
    class ChipStakesTest : public ChipTableFixture
    {
    protected:
        Ref<MorvaEngine::UI::Text> ButtonText(int32_t j)
        {
            return view->stakeButtons->at(j)->GetComponentInChildren<MorvaEngine::UI::Text>(true);
        }
        // Reads the Button component's enabled flag. This is a different switch from
        // get_interactable, which the compare and look buttons are checked by below.
        bool Clicks(int32_t j) { return view->stakeButtons->at(j)->GetComponent<MorvaEngine::UI::Button>()->get_enabled(); }
        size_t Clones() { return fake_engine::Recorder().Count(kCloneCall); }
        // The texts the labels were given, in order (the engine keeps them).
        static std::vector<std::string> LabelTexts()
        {
            std::vector<std::string> out;
            // The recorded arguments are the label, a comma and a space, then the text. Cutting at
            // the first separator keeps commas inside the text. The recorder's quotes stay too,
            // which is why the expected values carry escaped quotes.
            for (const fake_engine::RecordedCall& call : fake_engine::Recorder().Of("MorvaEngine.TextMesh::set_text(System.String)"))
                out.push_back(call.args.substr(call.args.find(", ") + 2));
            return out;
        }
    };

    TEST_F(ChipStakesTest, AfterLookingTheButtonsStandForDoubleLevelsAndTheLowerOnesArePassed)
    {
        // Stake level 3 counts double after looking, so the lowest stake still open is 6.
        rules->table.state.stakeLevel = 3;
        rules->ShowStakeButtons(true);
        for (int32_t j = 0; j < view->stakeButtons->get_Length(); ++j)
        {
            const int32_t v = 2 * (j + 1);
            EXPECT_TRUE(Shown(view->stakeButtons->at(j))) << v;
            // Buttons 0 and 1 stand for 2 and 4 and are passed. Button 2 stands for 6, equal to
            // the doubled level, and still takes clicks.
            const bool passed = v < 6;
            EXPECT_EQ(Clicks(j), !passed) << v;
            // A passed button keeps only its number as plain text. On a button that can be clicked
            // this text component is off.
            EXPECT_EQ(ButtonText(j)->get_enabled(), passed) << v;
            if (passed)
                EXPECT_EQ(Utf8(ButtonText(j)->get_text()), std::to_string(v));
        }
    }

    TEST_F(ChipStakesTest, BeforeLookingTheButtonsWaitForTheRoomOptions)
    {
        // Before looking, button j stands for j + 1, so level 2 passes button 0 and leaves button
        // 1 open.
        rules->table.state.stakeLevel = 2;
        rules->ShowStakeButtons(false);
        EXPECT_FALSE(Shown(view->stakeButtons->at(0))) << "no options: the buttons are left as they are";
        rules->optionsLoaded = true;
        rules->ShowStakeButtons(false);
        EXPECT_FALSE(Clicks(0)) << "level 1 is below level 2";
        EXPECT_TRUE(Clicks(1));
        EXPECT_TRUE(Shown(view->stakeButtons->at(9)));
    }

    TEST_F(ChipStakesTest, AStakeButtonGrowsTheChosenLevelAndSendsIt)
    {
        s_Lines.clear();
        rules->OnStakeButton(2);
        EXPECT_EQ(rules->selectedStake, 2);
        // OnStakeButton takes a level counted from 1 while the button array counts from 0, so
        // level 2 enlarges index 1 and the other checked buttons stay at scale 1.
        for (int32_t j = 0; j < 5; ++j)
            EXPECT_FLOAT_EQ(view->stakeButtons->at(j)->get_transform()->get_localScale().x, j == 1 ? 1.3f : 1.0f) << j;
        EXPECT_EQ(rules->stakeRecord.amount, 2);
    }

    TEST_F(ChipStakesTest, TheCompareButtonWaitsOnTheOwnTurnForAFirstStake)
    {
        // The own seat is seat 1 here. The options are set as loaded because, before looking, the
        // stake buttons are not shown without them.
        rules->table.state.phase = ChipGameRules::kPhaseStaking;
        rules->table.state.turnSeat = 1;
        rules->optionsLoaded = true;
        rules->ShowStakingTurn();
        EXPECT_TRUE(Shown(view->compareButton));
        EXPECT_FALSE(view->compareButton->get_interactable());
        EXPECT_TRUE(view->lookButton->get_interactable()) << "not looked yet";
        EXPECT_TRUE(Shown(view->stakeButtons->at(0)));
        // One stake and one look swap the two buttons: comparing opens because there is a last
        // stake, and looking closes because it has been done.
        Seat(1).lastStake = 1;
        Seat(1).looked = 1;
        rules->ShowStakingTurn();
        EXPECT_TRUE(view->compareButton->get_interactable());
        EXPECT_FALSE(view->lookButton->get_interactable());
        rules->compareRecord.mode = 1;  // a choice is open
        rules->ShowStakingTurn();
        EXPECT_FALSE(view->compareButton->get_interactable());
        EXPECT_FALSE(Shown(view->stakeButtons->at(0)));
    }

    TEST_F(ChipStakesTest, OffTurnAndOutOfTheRoundTheActionsAreHidden)
    {
        // It is another seat's turn, so the compare button must be both hidden and not
        // interactable.
        rules->table.state.turnSeat = 2;
        Seat(2).total = 30;
        rules->ShowStakingTurn();
        EXPECT_FALSE(Shown(view->compareButton));
        EXPECT_FALSE(view->compareButton->get_interactable());
        // The labels are indexed by seat minus one: seat 2 with its total of 30 is index 1, and
        // seat 3, which has staked nothing, is index 2.
        EXPECT_TRUE(Shown(view->seatStakeLabels->at(1)));
        EXPECT_EQ(Utf8(view->seatStakeLabels->at(1)->label->get_text()), "30");
        EXPECT_FALSE(Shown(view->seatStakeLabels->at(2))) << "nothing staked";
        rules->table.state.turnSeat = 1;
        Seat(1).folded = 1;
        rules->ShowStakingTurn();
        EXPECT_TRUE(Shown(view->foldedMarks->at(0)));
        // The fold is taken back and the turn stays with seat 1, so only the finishing flag can
        // hide the look button. The card cover is switched on first so that hiding it is a visible
        // change.
        rules->table.state.finishing = 1;
        Seat(1).folded = 0;
        view->seatCardCovers->at(3)->SetActive(true);
        rules->ShowStakingTurn();
        EXPECT_FALSE(Shown(view->lookButton)) << "a finishing round hides the actions";
        EXPECT_FALSE(Shown(view->seatCardCovers->at(3)));
    }

    TEST_F(ChipStakesTest, TheThreeButtonLooksUseTheirColours)
    {
        Ref<MorvaEngine::UI::Shadow> shadow = AddScriptTo<MorvaEngine::UI::Shadow>(
            view->foldButton->GetComponentInChildren<MorvaEngine::UI::Text>(true)->get_gameObject());
        // Text and shadow are fetched once and read after both calls, because StyleButton changes
        // the colours of the existing components.
        Ref<MorvaEngine::UI::Text> text = view->foldButton->GetComponentInChildren<MorvaEngine::UI::Text>(true);
        rules->StyleButton(view->foldButton, Str("button_enabled"), false);
        EXPECT_FLOAT_EQ(text->get_color().g, 0.968f);
        EXPECT_FLOAT_EQ(text->get_color().b, 0.713f);
        EXPECT_FLOAT_EQ(shadow->get_effectColor().r, 0.219f);
        EXPECT_FLOAT_EQ(shadow->get_effectColor().a, 0.509f);
        // The second look must fully replace the first on the same button: blue goes from 0.713 to
        // 1, the shadow's red from 0.219 to 0 and its alpha from 0.509 to 0.317.
        rules->StyleButton(view->foldButton, Str("button_disabled"), true);
        EXPECT_FLOAT_EQ(text->get_color().b, 1.0f);
        EXPECT_FLOAT_EQ(shadow->get_effectColor().r, 0.0f);
        EXPECT_FLOAT_EQ(shadow->get_effectColor().a, 0.317f);
    }

    TEST_F(ChipStakesTest, TheToggledLooksTakeClicksOnlyForTheirValue)
    {
        Ref<game::UiItem> item = AddScript<game::UiItem>("Toggle");
        Ref<MorvaEngine::UI::Button> click = AddScriptTo<MorvaEngine::UI::Button>(item->get_gameObject());
        Ref<MorvaEngine::UI::Text> text = AddScript<MorvaEngine::UI::Text>("ToggleText");
        // The text sits on a child object and the Button on the item itself, so both have to be
        // reached from the item that is passed in.
        Engine().SetParent(text->get_gameObject(), item->get_gameObject());
        struct Case
        {
            bool on;
            int32_t value;
            bool clicks;
            float textRed;
        };
        // Only -2 takes clicks, and only then do the on and off looks differ in colour (0.035
        // against 0.313). With 4 or 0 both end at 0.18. The cases share one item, so the third
        // also proves that clicks left on by the second are switched off.
        const Case cases[] = { { true, -2, true, 0.035f }, { false, -2, true, 0.313f }, { true, 4, false, 0.18f }, { false, 0, false, 0.18f } };
        for (const Case& c : cases)
        {
            if (c.on)
                rules->SetShadowOn(item, Str("toggle"), c.value);
            else
                rules->SetShadowOff(item, Str("toggle"), c.value);
            // The value is stored in the item whether or not it allows clicks.
            EXPECT_EQ(item->index, c.value);
            EXPECT_EQ(click->get_enabled(), c.clicks) << c.on << " " << c.value;
            EXPECT_FLOAT_EQ(text->get_color().r, c.textRed) << c.on << " " << c.value;
        }
        EXPECT_EQ(Utf8(ChipGameRules::GetCodeText(255)), "code_255");
        EXPECT_EQ(Utf8(ChipGameRules::GetCodeText(5)), "");
    }

    TEST_F(ChipStakesTest, TheLabelsShowTheAnteTheLimitAndTheRound)
    {
        rules->table.state.anteAmount = 5;
        rules->table.state.round = 3;
        rules->baseScore = 4;
        ResetCalls();
        rules->UpdateLabels();
        // The order is the order of the set_text calls: ante, limit, round. Without the room
        // options the limit reads 40.
        EXPECT_EQ(LabelTexts(), (std::vector<std::string>{ "\"5\"", "\"40\"", "\"3\"" }));
        rules->optionsLoaded = true;
        // Without this second reset, index 1 would still be the 40 of the first update instead of
        // the new 10.
        ResetCalls();
        rules->UpdateLabels();
        EXPECT_EQ(LabelTexts().at(1), "\"10\"");
    }

    TEST_F(ChipStakesTest, TheAnteChargesEverySeatAndFliesItsChips)
    {
        rules->table.state.anteAmount = 2;
        // One player leaves, so four seats pay. Each adds one chip and one chip sound, while the
        // ante sound plays once for the whole table.
        RemovePlayer(4);
        ResetCalls();
        rules->ShowAnte();
        EXPECT_EQ(rules->chipCount, 4) << "one chip of kind 2 for each of four seats";
        EXPECT_EQ(ClipCount("snd_chip"), 4);
        EXPECT_EQ(ClipCount("snd_ante"), 1);
        EXPECT_EQ(LabelTexts().at(0), "\"2\"");
    }

    // [SECTION] The breakdown
    TEST_F(ChipStakesTest, SmallAndLargeAmountsBreakIntoTheirKinds)
    {
        // Index 0 holds the total number of chips and index k the number of kind k. So 7 becomes
        // one chip of kind 5 and one of kind 2, with a total of 2.
        Ref<Array<int32_t>> c = rules->AmountToChips(7);
        EXPECT_EQ(c->at(5), 1);
        EXPECT_EQ(c->at(2), 1);
        EXPECT_EQ(c->at(0), 2);
        int32_t others = 0;
        // Starts at 1 because index 0 is the total and would spoil the sum.
        for (int32_t k = 1; k <= 12; ++k)
            others += k == 5 || k == 2 ? 0 : c->at(k);
        EXPECT_EQ(others, 0);
        c = rules->AmountToChips(1234567);
        // Two chips of kind 12 take 1,000,000 together, and the two of kind 11 come out of the
        // 234,567 that is left.
        EXPECT_EQ(c->at(12), 2);
        EXPECT_EQ(c->at(11), 2) << "the remaining 234,567 goes on with the six-digit rows";
        // Zero and negative amounts give an array with a total of 0, so callers can read it
        // without a null check.
        EXPECT_EQ(rules->AmountToChips(0)->at(0), 0);
        EXPECT_EQ(rules->AmountToChips(-5)->at(0), 0);
    }

    TEST_F(ChipStakesTest, EveryAmountUpToAMillionIsCoveredExactly)
    {
        for (int32_t amount = 1; amount <= 1000000; ++amount)
        {
            // Repeats the breakdown one step at a time: take as many of the offered unit as fit,
            // then go on with the rest. For 7 that is one unit of 5, then one of 2, and nothing is
            // left.
            int32_t a = amount, covered = 0;
            while (a > 0)
            {
                int32_t kind = 0, unit = 0;
                // The step has to set unit for every positive amount, because it starts at 0 and
                // the next line divides by it.
                ChipGameRules::ChipBreakdownStep(a, rules->chipThresholds, kind, unit);
                const int32_t n = a / unit;
                // A unit larger than the rest would give n = 0 and leave a unchanged, so the loop
                // would never end. The ASSERT stops the test at once.
                ASSERT_GT(n, 0) << amount << " at " << a;
                ASSERT_GE(kind, 1);
                ASSERT_LE(kind, 12);
                covered += n * unit;
                a -= n * unit;
            }
            ASSERT_EQ(covered, amount);
        }
    }

    TEST(ChipTopKindTest, TheTopKindFollowsTheAmountsDigits)
    {
        // Pairs of amount and expected kind, placed on both sides of the borders, such as 49 and
        // 50 or 99 and 100. The kind does not grow steadily with the amount: 99 gives 9 but 100
        // gives 5. Ten digits give 0, as zero and negative amounts do.
        const int32_t cases[][2] = { { 0, 0 },      { -3, 0 },     { 1, 1 },        { 4, 4 },        { 5, 5 },         { 9, 5 },
                                     { 10, 8 },     { 49, 8 },     { 50, 9 },       { 99, 9 },       { 100, 5 },       { 499, 5 },
                                     { 500, 6 },    { 1000, 7 },   { 4999, 7 },     { 5000, 8 },     { 10000, 9 },     { 49999, 9 },
                                     { 50000, 10 }, { 100000, 11 }, { 499999, 11 }, { 500000, 12 }, { 999999999, 12 }, { 1000000000, 0 } };
        for (const auto& c : cases)
            EXPECT_EQ(ChipGameRules::TopChipKind(c[0]), c[1]) << c[0];
        // Thirteen entries hold the unused index 0 and kinds 1 to 12. The search runs down from
        // the given top kind and counts kinds, not chips, so the two chips of kind 4 are one find.
        Ref<Array<int32_t>> counts = Array<int32_t>::New(13);
        counts->at(9) = 1;
        counts->at(4) = 2;
        EXPECT_EQ(ChipGameRules::FindNthKind(counts, 1, 12), 9);
        EXPECT_EQ(ChipGameRules::FindNthKind(counts, 2, 12), 4);
        EXPECT_EQ(ChipGameRules::FindNthKind(counts, 3, 12), 4) << "fewer: the last one found";
        // Starting at kind 3 leaves both filled kinds above the search, so nothing is found and
        // the result is 0.
        EXPECT_EQ(ChipGameRules::FindNthKind(counts, 1, 3), 0);
    }

    // [SECTION] The chip pool
    TEST_F(ChipStakesTest, ChipsTakeTheirKindsCellAndSourcePosition)
    {
        // The first argument is the source position and the second the amount. 7 makes two chips,
        // kind 5 and then kind 2.
        rules->FlyChips(3, 7);
        EXPECT_EQ(rules->chipCount, 2);
        EXPECT_EQ(clonedChip->get_Column(), 1) << "the last chip placed is of kind 2: cell 1";
        EXPECT_EQ(clonedChip->GetComponent<game::chipgame::ChipToken>()->sourcePosition, 3);
        EXPECT_FLOAT_EQ(clonedChip->get_transform()->get_localScale().x, 20.0f);
    }

    TEST_F(ChipStakesTest, TheFiveHundredAndFirstChipIsNotMadeAndTheStakeStillSounds)
    {
        // An amount of 7 needs two chips but only one place is free, so the first is made and the
        // second is dropped.
        rules->chipCount = 499;
        ResetCalls();
        rules->FlyChips(1, 7);
        EXPECT_EQ(rules->chipCount, 500);
        EXPECT_EQ(Clones(), 1u);
        // With the pool full nothing is copied, yet the sound plays again, so the count of sounds
        // is 2 for two calls.
        rules->FlyChips(1, 7);
        EXPECT_EQ(rules->chipCount, 500);
        EXPECT_EQ(Clones(), 1u);
        EXPECT_EQ(ClipCount("snd_chip"), 2);
    }

    TEST_F(ChipStakesTest, AResetHidesTheChipsAndTheNextStakesReuseThem)
    {
        ResetCalls();
        rules->FlyChips(1, 9);  // kinds 5 and 4
        // The copy count is kept because the recorder is not reset again: after the second stake
        // the same total proves that no new object was made.
        const size_t made = Clones();
        EXPECT_EQ(made, 2u);
        rules->ResetTable();
        EXPECT_EQ(rules->chipCount, 0);
        EXPECT_FALSE(Shown(clonedChip->get_gameObject()));
        rules->FlyChips(2, 9);
        EXPECT_EQ(Clones(), made) << "no new copies";
        EXPECT_TRUE(Shown(clonedChip->get_gameObject()));
        EXPECT_TRUE(clonedChip->GetComponent<game::chipgame::ChipToken>()->moving) << "a reused chip moves again";
        // The flag is cleared by hand so that only CollectChips can have set it again.
        clonedChip->GetComponent<game::chipgame::ChipToken>()->moving = false;
        rules->CollectChips();
        EXPECT_TRUE(clonedChip->GetComponent<game::chipgame::ChipToken>()->moving);
    }
}
}
