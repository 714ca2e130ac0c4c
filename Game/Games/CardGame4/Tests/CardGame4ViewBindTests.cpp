// The climbing table view's binding to the rules (the played-card grid and its refusals, the
// throw homes, the hand cards, the handed-over scene objects) and the displays the rules call.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include "Game/Session/ItemList.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Text/TextGenerator.h"

namespace card_game4_view_bind_tests
{
    using namespace card_game4_rig;
    using MorvaEngine::Vector3;
    using MeshRow = CardGame4View::MeshRow;

    // Adds a plain CardGame4View, bound, beside the rig's noting view and fills the scene fields
    // its binding reads. The tests call bound directly, so the view's own displays run instead of
    // the overrides in RigView.
    class CardGame4ViewBindTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            CardGame4Test::SetUp();
            bound = AddScript<CardGame4View>("BindTable");
            // Takes the noting view off the rules, so a view found there after BindRules was put
            // there by the binding.
            rules->set_View(nullptr);
            // The five rows are separate fields; pointers to them let one loop fill them all.
            MeshRow* rows[] = { &bound->playSlotsSeat0, &bound->playSlotsSeat1, &bound->playSlotsSeat2, &bound->playSlotsSeat3, &bound->playSlotsSeat4 };
            for (int32_t r = 0; r < 5; ++r)
                *rows[r] = Row(r, kRowSlots);
            bound->throwAnimators = Array<Ref<MorvaEngine::Animator>>::New(5);
            bound->seatEffectObjects = Parts("seat effect", 5);
            for (int32_t j = 0; j < 5; ++j)
            {
                bound->throwAnimators->at(j) = AddScriptTo<MorvaEngine::Animator>(Part("throw" + std::to_string(j)));
                // Each throw object gets its own place and tilt, so a home saved under the wrong
                // index shows up: index 3 has x 3 and an angle of 30.
                bound->throwAnimators->at(j)->get_transform()->set_localPosition(Vector3((float)j, 2.0f, 3.0f));
                bound->throwAnimators->at(j)->get_transform()->set_localEulerAngles(Vector3(0.0f, 0.0f, 10.0f * (float)j));
                AddScriptTo<MorvaEngine::Animator>(bound->seatEffectObjects->at(j));
            }
            bound->cardPool = Parts("pooled", 3);
            // Objects 0 and 2 carry a hand card and object 1 doesn't, which leaves a gap the
            // binding has to keep in its place.
            AddScriptTo<CardGame4HandCard>(bound->cardPool->at(0));
            AddScriptTo<CardGame4HandCard>(bound->cardPool->at(2));
            bound->readyPanel = Part("ready panel");
            bound->autoPlayOverlay = Part("auto overlay");
            bound->myStateMark = Part("my state")->get_transform();
            bound->seatNumberLabel = Cast<MorvaEngine::TextMesh>(Engine().AddComponent(Part("seat label"), ClassOf<MorvaEngine::TextMesh>()));
            bound->resultPanel = Part("result panel");
            bound->rankBadges = Parts("rank", 5);
            bound->passMarks = Parts("passes", 5);
        }
        void TearDown() override
        {
            // BindRules sets this static hook, which would otherwise stay set for the next test.
            game::MaterialColorUtil::colorChanged = nullptr;
            bound = nullptr;
            CardGame4Test::TearDown();
        }
        // Column k goes into x and row r into the z angle, so a saved place tells which slot it
        // came from. The height is 1 throughout, the base the binding raises from. n may differ
        // from kRowSlots, to build a grid that gets refused.
        MeshRow Row(int32_t r, int32_t n)
        {
            MeshRow row = Array<Ref<game::CardMesh>>::New(n);
            for (int32_t k = 0; k < n; ++k)
            {
                row->at(k) = Slot("grid" + std::to_string(r) + "_" + std::to_string(k));
                row->at(k)->get_transform()->set_localPosition(Vector3((float)k, 1.0f, 0.0f));
                row->at(k)->get_transform()->set_localEulerAngles(Vector3(0.0f, 0.0f, (float)r));
            }
            return row;
        }
        // Matches part of a line, so a test needn't repeat the full message. Only errors recorded
        // since the last SetUp are searched, not warnings.
        bool Logged(const std::string& part)
        {
            for (const std::string& line : Calls().errors)
                if (line.find(part) != std::string::npos)
                    return true;
            return false;
        }
        Ref<CardGame4View> bound;
    };

    TEST_F(CardGame4ViewBindTest, BindingHandsTheSceneToTheRulesAndRaisesEachLaterSlot)
    {
        // BindRules returns the rules it found, which are the ones the rig made current.
        ASSERT_EQ(rules.Get(), bound->BindRules().Get());
        EXPECT_EQ(bound.Get(), rules->get_View().Get());
        EXPECT_EQ(bound->autoPlayOverlay.Get(), rules->get_StateObject().Get());
        EXPECT_EQ(bound->readyPanel.Get(), rules->waitingObject.Get());
        EXPECT_EQ(bound->myStateMark->get_gameObject().Get(), rules->autoPlayMark.Get());
        EXPECT_EQ(bound->seatNumberLabel.Get(), rules->seatLabel.Get());
        EXPECT_EQ(bound->resultPanel.Get(), rules->resultPanel.Get());
        EXPECT_EQ(bound->passMarks.Get(), rules->passMarks.Get());
        // One hand card slot per pooled object, empty where the object has no card.
        ASSERT_EQ(3, rules->handCards->get_Length());
        EXPECT_NE(nullptr, rules->handCards->at(0).Get());
        EXPECT_EQ(nullptr, rules->handCards->at(1).Get());
        EXPECT_EQ(bound->cardPool->at(2)->GetComponent<CardGame4HandCard>().Get(), rules->handCards->at(2).Get());
        for (int32_t j = 0; j < 5; ++j)
        {
            // The saved homes equal the local place and tilt given in SetUp.
            EXPECT_FLOAT_EQ((float)j, bound->throwHomePos->at(j).x);
            EXPECT_NEAR(10.0f * (float)j, bound->throwHomeEuler->at(j).z, 1e-3f);
            EXPECT_EQ(bound->seatEffectObjects->at(j)->GetComponent<MorvaEngine::Animator>().Get(), bound->seatEffectAnimators->at(j).Get());
        }
        ASSERT_EQ(5, rules->playedCardSlots->get_Length());
        // Samples the first and last rows at slots 0, 1 and 14, where the raise is nothing, one
        // step and fourteen steps.
        for (int32_t r : { 0, 4 })
            for (int32_t k : { 0, 1, 14 })
            {
                EXPECT_EQ(r == 0 ? bound->playSlotsSeat0->at(k).Get() : bound->playSlotsSeat4->at(k).Get(), rules->playedCardSlots->at(r)->at(k).Get());
                // Each slot lies 0.014 above the one before: slot 0 stays at 1, slot 1 is at 1.014
                // and slot 14 at 1.196. x and the angle keep the values from Row.
                EXPECT_NEAR(1.0f + (float)k * 0.014f, bound->playSlotPos->at(r)->at(k).y, 1e-5f);
                EXPECT_FLOAT_EQ((float)k, bound->playSlotPos->at(r)->at(k).x);
                EXPECT_NEAR((float)r, bound->playSlotEuler->at(r)->at(k).z, 1e-3f);
            }
        EXPECT_NE(nullptr, game::MaterialColorUtil::colorChanged.Get());
    }

    TEST_F(CardGame4ViewBindTest, ABadSlotGridIsRefusedAndTheOldGridStays)
    {
        struct Case
        {
            const char* name;
            int32_t row, length;
            const char* log;
        };
        const Case cases[] = {
            { "row 3 longer", 3, kRowSlots + 1, "differs in length" },
            { "row 1 shorter", 1, kRowSlots - 1, "differs in length" },
            { "row 0 under 15", 0, kRowSlots - 1, "need 15 slots" },
        };
        for (const Case& c : cases)
        {
            // Builds the rig anew for the case, so errors logged and fields bound by the previous
            // one can't satisfy the checks.
            SetUp();
            MeshRow* rows[] = { &bound->playSlotsSeat0, &bound->playSlotsSeat1, &bound->playSlotsSeat2, &bound->playSlotsSeat3, &bound->playSlotsSeat4 };
            // All five rows are cut to 14 slots here, so their lengths agree and only the minimum
            // of 15 can refuse them. Shortening row 0 alone would make the rows differ in length
            // instead.
            if (c.row == 0)
                for (MeshRow* row : rows)
                    *row = Row(9, c.length);
            else
                *rows[c.row] = Row(c.row, c.length);
            // Five empty entries stand in as the grid already in use. The check below compares the
            // array itself, so even an equal copy would count as replaced; playSlotPos still being
            // null shows that no slot places were saved.
            Ref<Array<CardGame4Rules::MeshRow>> old = rules->playedCardSlots = Array<CardGame4Rules::MeshRow>::New(5);
            bound->BindRules();
            EXPECT_EQ(old.Get(), rules->playedCardSlots.Get()) << c.name;
            EXPECT_EQ(nullptr, bound->playSlotPos.Get()) << c.name;
            EXPECT_TRUE(Logged(c.log)) << c.name;
            EXPECT_EQ(bound->readyPanel.Get(), rules->waitingObject.Get()) << c.name;  // the rest is bound
            TearDown();
        }
        // The loop ends with the rig torn down, so it is built once more for the TearDown that the
        // test framework runs after the body.
        SetUp();
    }

    TEST_F(CardGame4ViewBindTest, TheRulesDisplaysReachTheSeatsTheResultsAndTheButtons)
    {
        // These displays run without BindRules, on fields filled by hand: five seat views in the
        // group, and two list items with one result object each.
        bound->seatGroup = New<game::SeatViewGroup>();
        bound->seatGroup->Views = Array<Ref<game::SeatView>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            bound->seatGroup->Views->at(i) = AddScript<game::SeatView>(("seat view " + std::to_string(i)).c_str());
        bound->seatList = AddScript<game::ItemList>("seat list");
        bound->seatList->items = Array<Ref<game::SeatView>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            bound->seatList->items->at(i) = AddScript<game::SeatView>(("list item " + std::to_string(i)).c_str());
            bound->seatList->items->at(i)->objects = Parts("result object" + std::to_string(i), 1);
            // Gives the item an explicit state, so the idle check further down doesn't rest on a
            // new seat view's default.
            bound->seatList->items->at(i)->SetState(7);
        }
        bound->settleButton = Part("settle")->get_transform();
        bound->ShowFinished();
        EXPECT_TRUE(Active(bound->settleButton->get_gameObject()));
        // Indexes count from 0; true gives the seat view the highlight state and false the idle
        // one.
        bound->ShowSettleHighlight(2, true);
        bound->ShowSettleHighlight(3, false);
        EXPECT_EQ(CardGame4View::kHighlightSeatState, bound->seatGroup->Views->at(2)->state);
        EXPECT_EQ(CardGame4View::kIdleSeatState, bound->seatGroup->Views->at(3)->state);
        // Only item 1 changes; the object of item 0 was made hidden by Parts and stays so.
        bound->ShowResultObject(1, true);
        EXPECT_TRUE(Active(bound->seatList->items->at(1)->objects->at(0)));
        EXPECT_FALSE(Active(bound->seatList->items->at(0)->objects->at(0)));
        bound->HideResultObjects();
        EXPECT_FALSE(Active(bound->seatList->items->at(1)->objects->at(0)));
        bound->SetIdle();
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(CardGame4View::kIdleSeatState, bound->seatGroup->Views->at(i)->state);
        EXPECT_EQ(CardGame4View::kIdleSeatState, bound->seatList->items->at(1)->state);
        // The reset hides the deal's own marks, the draw card, the settle button and the face-up rows.
        bound->winMark = Part("win", true);
        bound->shownCardsSeat1 = Array<Ref<game::CardMesh>>::New(2);
        for (int32_t k = 0; k < 2; ++k)
        {
            // Slot makes its card hidden, so it is switched on next to give the reset something to
            // hide.
            bound->shownCardsSeat1->at(k) = Slot("shown" + std::to_string(k));
            bound->shownCardsSeat1->at(k)->get_gameObject()->SetActive(true);
        }
        // The settle button is still on from ShowFinished above, so its check shows that the reset
        // turned it off.
        bound->ResetTable();
        EXPECT_FALSE(Active(bound->winMark));
        EXPECT_FALSE(Active(bound->settleButton->get_gameObject()));
        EXPECT_FALSE(Active(bound->shownCardsSeat1->at(1)->get_gameObject()));
    }

    TEST_F(CardGame4ViewBindTest, TheCountdownEndClosesTheResultAndGoesBackToWaiting)
    {
        // The binding goes first because it hands the view's own objects to the rules, and Bind
        // then replaces many of them with the rig's full set. The other way round the rules would
        // end up with the three pooled hand card entries instead of 40.
        bound->BindRules();
        Bind();
        bound->seatList = AddScript<game::ItemList>("seat list");
        bound->settlePanel = Part("settle panel", true);
        bound->loseMark = Part("lose", true);
        // The flag and the phase start away from their expected end values, so the checks prove
        // that CountdownEnd changed both. It has to be called on bound, as RigView's override
        // would just note the call.
        rules->settlementShown = true;
        rules->state.phase = CardGame4Rules::kSettlement;
        bound->CountdownEnd();
        EXPECT_FALSE(Active(bound->settlePanel));
        EXPECT_FALSE(Active(bound->loseMark));
        EXPECT_FALSE(rules->settlementShown);
        EXPECT_EQ(CardGame4Rules::kWaiting, rules->state.phase);
    }
}
