// Variant B's table view on the fake engine: set-up and its timers, the seat effects (prefab
// and effect value by kind, an existing effect kept), the chat log (the wait text, the last
// 200 lines), the animators' progress, the table choices, the delayed actions, the bindings
// and the leave flow's difference.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixtureB.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Common/ItemPanelBase.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/Tests/Support/ChipSentRecords.h"
#include "Game/Common/TextLabel.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"
#include "Managed/UI/Widgets/InputField.h"

namespace chip_game_view_b_tests
{
using namespace chip_table_fixture_b;
namespace texts = game::chipgame::texts;

namespace
{
    // These names are the recorder's keys and must match the engine's signatures exactly. A
    // misspelt key finds no calls, and a check that expects zero calls would then pass without
    // testing anything.
    constexpr const char* kInvokeRepeatingB = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";
    constexpr const char* kSetIntegerB = "MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)";
    constexpr const char* kCloneCallB = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";

    class ChipGameViewBTest : public ChipTableFixtureB
    {
    protected:
        void SetUp() override
        {
            ChipTableFixtureB::SetUp();
            fake_engine::ScriptedAnimator::Get().Install();
            // Drops the animator states set by an earlier test, since the scripted animator is one
            // shared object.
            fake_engine::ScriptedAnimator::Get().Reset();
            // Both tables are static and outlive the view. Clearing them makes each test start
            // without what an earlier one left there.
            ChipGameViewB::clickTable = nullptr;
            ChipGameViewB::bindTable = nullptr;
        }
        // The object every copy of a prefab is, with its animator and its hand-type child.
        ObjectRef CloneResult()
        {
            Ref<MorvaEngine::Animator> animator = AddScript<MorvaEngine::Animator>("EffectCopy");
            ObjectRef child = Engine().CreateGameObject(ChipGameViewB::kEffectChildPath);
            Engine().SetParent(child, animator->get_gameObject());
            // Every clone call now returns this one object, so a test can compare by identity. It
            // has to be set before the view makes a copy.
            fake_engine::Recorder().SetObjectResult(kCloneCallB, animator->get_gameObject().GetObject());
            return animator->get_gameObject();
        }
        Ref<game::UiItem> Click(int32_t action, const char* arg = nullptr)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
            // The action is an index into the click names, so a test depends on the order of that
            // table and not on the strings in it.
            item->actionName = Str(texts::kClickNamesB[action]);
            item->stateText = Str(game::TableViewBase::kStateText0);
            // Without an argument the parameters are left unset, as for a button that carries no
            // value.
            if (arg != nullptr)
            {
                item->parameters = Array<Ref<System::String>>::New(1);
                item->parameters->at(0) = Str(arg);
            }
            return item;
        }
        Ref<game::UiItem> Bind(int32_t key, const char* arg = nullptr)
        {
            Ref<game::UiItem> item = Click(0, arg);
            // The item is built as a click first, and its name is then replaced by the binding
            // key.
            item->actionName = Str(texts::kBindKeysB[key]);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            // Cleared before each binding, so a null afterwards means that this binding gave no
            // text and not that an old one was left.
            view->boundText = nullptr;
            view->BindItem(item);
            return item;
        }
        // The records the clicks sent to the table, as the server received them.
        std::unique_ptr<chip_sent_records::SentRecords> Sending()
        {
            Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
            // The root must be the current instance before the records object is built on it.
            // TearDown takes it away again.
            game::GameRoot::SetInstanceForTests(root);
            auto sent = std::make_unique<chip_sent_records::SentRecords>(root);
            // Without a connection no record could arrive, and the counts in the tests would fail
            // for the wrong reason.
            EXPECT_TRUE(sent->connected);
            return sent;
        }
        void TearDown() override
        {
            // The instance is static, so it is cleared before the base fixture goes down and the
            // next test does not find this test's root.
            game::GameRoot::SetInstanceForTests(nullptr);
            ChipTableFixtureB::TearDown();
        }
    };

    TEST_F(ChipGameViewBTest, SetUpKeepsTheCurrentRulesEmptiesTheChatLogAndStartsBothTimers)
    {
        view->AddChatLine(Str("old"));
        // Two items for each seat, given as rows. SetUp is expected to lay them out as one flat
        // grid.
        view->seatItemRows = Array<ObjectArray>::New(kSeats);
        for (int32_t p = 0; p < kSeats; ++p)
            view->seatItemRows->at(p) = Objects("Tag", 2);
        // Forgets the calls made while the fixture was built, so just the two timers of SetUp are
        // counted.
        fake_engine::Recorder().Reset();
        view->SetUp();
        // A rules object that is already current is kept, and its restore flag is cleared.
        EXPECT_EQ(ChipGameRulesB::get_Current().Get(), rules.Get());
        EXPECT_FALSE(rules->needsRestore);
        EXPECT_EQ(ChipGameViewB::chatLines->get_Count(), 0);
        // With two items in a row, row 3 and column 1 land at 3 * 2 + 1 = 7.
        EXPECT_EQ(view->seatItemGrid->at(7).Get(), view->seatItemRows->at(3)->at(1).Get());
        const std::vector<fake_engine::RecordedCall> calls = fake_engine::Recorder().Of(kInvokeRepeatingB);
        ASSERT_EQ(calls.size(), 2u);
        // The numbers are floats printed with nine digits: 0.1 and 1 for the first timer, 0.01 and
        // 0.4 for the second.
        EXPECT_EQ(calls[0].args, R"(<CountingChipViewB>, "TickSecond", 0.100000001, 1)");
        EXPECT_EQ(calls[1].args, R"(<CountingChipViewB>, "TickDeal", 0.00999999978, 0.400000006)");

        // With no current rules SetUp must make new ones. The fixture's object still exists, so
        // the second check makes sure it was not simply picked up again.
        ChipGameRulesB::SetCurrent(nullptr);
        view->SetUp();
        ASSERT_NE(ChipGameRulesB::get_Current().Get(), nullptr);
        EXPECT_NE(ChipGameRulesB::get_Current().Get(), rules.Get());
    }

    // [SECTION] Seat effects
    TEST_F(ChipGameViewBTest, TheKindChoosesThePrefabAndTheEffectValue)
    {
        struct Case
        {
            int32_t kind;
            int32_t prefab;
            int32_t first, second;
        };
        // Kinds up to 7 use prefab 0, 8 and 9 use prefab 1, and 10 and above use prefab 2. The
        // effect values follow as prefab * 2 + 1 and prefab * 2 + 2, so kind 9 gives 3 and 4. Each
        // row pair holds the lowest and highest kind tested for one prefab.
        const Case cases[] = { { 0, 0, 1, 2 }, { 7, 0, 1, 2 }, { 8, 1, 3, 4 }, { 9, 1, 3, 4 }, { 10, 2, 5, 6 }, { 13, 2, 5, 6 } };
        for (const Case& c : cases)
        {
            // An effect that is already there would be kept whatever the kind, so it is removed
            // first to force a new copy for each case.
            view->DestroySeatEffects();
            view->seatEffects = nullptr;
            ObjectRef copy = CloneResult();
            fake_engine::Recorder().Reset();
            // The copy is registered again after the reset, so the clone call has its result
            // whatever the reset cleared.
            fake_engine::Recorder().SetObjectResult(kCloneCallB, copy.GetObject());
            view->CreateSeatEffect(3, c.kind);
            EXPECT_EQ(fake_engine::Recorder().Count(kCloneCallB), 1u) << c.kind;
            EXPECT_EQ(ChipGameViewB::EffectPrefabIndex(c.kind), c.prefab) << c.kind;
            // Positions count from 1 and the arrays from 0, so position 3 is index 2 for the
            // effect, its anchor and its animator.
            EXPECT_EQ(view->seatEffects->at(2).Get(), copy.Get());
            EXPECT_EQ(copy->get_transform()->get_parent().Get(), view->effectAnchors->at(2).Get());
            for (const bool second : { false, true })
            {
                fake_engine::Recorder().Reset();
                view->ShowSeatEffect(3, c.kind, second);
                const std::vector<fake_engine::RecordedCall> sets = fake_engine::Recorder().Of(kSetIntegerB);
                ASSERT_EQ(sets.size(), 1u) << c.kind;
                // The value is the last argument, so it is cut out after the last separator. The
                // property id before it is not checked.
                EXPECT_EQ(sets[0].args.substr(sets[0].args.rfind(", ") + 2), std::to_string(second ? c.second : c.first)) << c.kind;
            }
            EXPECT_TRUE(Shown(copy));
            // Showing an effect also makes its animator the target for later animation calls.
            EXPECT_EQ(view->animTarget.Get(), view->seatEffectAnimators->at(2).Get());
        }
    }

    TEST_F(ChipGameViewBTest, AnExistingEffectIsKeptWhateverTheKindAndOutsidePositionsDoNothing)
    {
        ObjectRef copy = CloneResult();
        view->CreateSeatEffect(1, 7);
        // Clears the first copy from the record. Kind 12 would choose prefab 2, so a zero count
        // shows that the existing effect wins over the new kind.
        fake_engine::Recorder().Reset();
        view->CreateSeatEffect(1, 12);
        EXPECT_EQ(fake_engine::Recorder().Count(kCloneCallB), 0u);
        EXPECT_EQ(view->seatEffects->at(0).Get(), copy.Get());
        // Positions 0 and 6 lie just outside the valid range on either side. Both must return
        // before an animator is touched.
        view->ShowSeatEffect(0, 7, false);
        view->ShowSeatEffect(6, 7, false);
        EXPECT_EQ(fake_engine::Recorder().Count(kSetIntegerB), 0u);
    }

    // [SECTION] The chat log
    TEST_F(ChipGameViewBTest, TheChatLogShowsTheWaitTextDuringTheCooldownAndKeepsItsLast200Lines)
    {
        Ref<MorvaEngine::UI::InputField> field = AddScript<MorvaEngine::UI::InputField>("ChatInput");
        view->chatInput = field->get_gameObject();
        view->chatPanel = Hidden("ChatPanel");
        // A countdown above zero means that chatting is still on its cooldown when the send button
        // is clicked.
        rules->viewCountdown = 3;
        field->set_text(Str("hi"));
        view->OnClick(Click(5), nullptr);
        ASSERT_NE(ChipGameViewB::chatLines.Get(), nullptr);
        ASSERT_EQ(ChipGameViewB::chatLines->get_Count(), 1);
        // The typed text never reaches the log: the wait text takes its place, the field is
        // emptied and the panel opens. The countdown stays at 3, so an early click does not make
        // the wait longer.
        EXPECT_EQ(Utf8(ChipGameViewB::chatLines->get_Item(0)), texts::kChatWaitText);
        EXPECT_EQ(Utf8(field->get_text()), "");
        EXPECT_TRUE(Shown(view->chatPanel));
        EXPECT_EQ(rules->viewCountdown, 3);

        // With the wait line, 251 lines go in and 200 stay. The 51 oldest drop out, namely the
        // wait line and 0 to 49, so the log runs from 50 to 249.
        for (int32_t i = 0; i < 250; ++i)
            view->AddChatLine(Str(std::to_string(i).c_str()));
        ASSERT_EQ(ChipGameViewB::chatLines->get_Count(), ChipGameViewB::kChatLogLines);
        EXPECT_EQ(Utf8(ChipGameViewB::chatLines->get_Item(0)), "50") << "the wait line and the first 50 are gone";
        EXPECT_EQ(Utf8(ChipGameViewB::chatLines->get_Item(199)), "249");
    }

    TEST_F(ChipGameViewBTest, TheAnimatorsProgressIsLayerZerosNormalizedTime)
    {
        for (int32_t i = 0; i < ChipGameViewB::kSeatAnimators; ++i)
        {
            view->seatAnimators->at(i) = AddScript<MorvaEngine::Animator>("SeatAnimator");
            fake_engine::ScriptedAnimator::Get().SetState(view->seatAnimators->at(i), 0, fake_engine::ScriptedAnimator::State("s", 0.25f * (i + 1)));
            // Layer 1 gets 0.9 on every animator, a value none of the four getters may return. A
            // read from the wrong layer would show at once.
            fake_engine::ScriptedAnimator::Get().SetState(view->seatAnimators->at(i), 1, fake_engine::ScriptedAnimator::State("s", 0.9f));
        }
        EXPECT_FLOAT_EQ(view->GetAnimProgress0(), 0.25f);
        EXPECT_FLOAT_EQ(view->GetAnimProgress1(), 0.5f);
        EXPECT_FLOAT_EQ(view->GetAnimProgress2(), 0.75f);
        EXPECT_FLOAT_EQ(view->GetAnimProgress3(), 1.0f);
        // The argument counts from 1, so 2 selects the animator at index 1.
        view->SetAnimTarget(2);
        EXPECT_EQ(view->animTarget.Get(), view->seatAnimators->at(1).Get());
    }

    // [SECTION] Clicks and delayed actions
    TEST_F(ChipGameViewBTest, ATableChoiceSendsTheTableOnlyWithAGroupIndex)
    {
        std::unique_ptr<chip_sent_records::SentRecords> sent = Sending();
        Ref<game::UiItem> item = Click(10);
        // An index of -1 means no group was chosen, and nothing is sent. Index 0 is a real choice,
        // so the check must be for negative values and not for zero.
        item->index = -1;
        view->OnClick(item, nullptr);
        item = Click(18);
        item->index = 0;
        view->OnClick(item, nullptr);
        const std::vector<chip_sent_records::Bytes> records = sent->Records(2);
        // One record for two clicks: the one that arrived belongs to the second.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].size(), 268u);  // the whole table
    }

    // The scene's own buttons reach the view through the game's event hub from its start;
    // an item outside it does not, and a torn-down view hears nothing more. A scene file's
    // flat item grid stands without rows.
    TEST_F(ChipGameViewBTest, TheScenesButtonsReachTheViewThroughTheEventHubAndAFlatGridStands)
    {
        rules->table.state.phase = ChipGameRulesB::kFiveStaking;
        // InitPanels connects the view to the hub. From here on the view hears clicks it is not
        // handed directly.
        view->InitPanels();
        Ref<game::GameEventHub> hub = As<game::GameEventHub>(game::UiEventHub::Current);
        ASSERT_NE(hub.Get(), nullptr);
        hub->OnChannel1(Click(1, "3"), nullptr);
        EXPECT_EQ(rules->bidRecord.bid, 0) << "an item outside the view";
        // Created as a child of the view's object. That is the one difference that matters from
        // the item above, whose equal click with the value 3 was ignored.
        Ref<game::UiItem> own = AddScriptTo<game::UiItem>(Engine().CreateGameObject("Bid", view->get_gameObject()));
        own->actionName = Str(texts::kClickNamesB[1]);
        own->parameters = Array<Ref<System::String>>::New(1);
        own->parameters->at(0) = Str("3");
        hub->OnChannel1(own, nullptr);
        EXPECT_EQ(rules->bidRecord.bid, 3);
        // Set back to 0 so that a click still heard after TearDown would show up as 3.
        rules->bidRecord.bid = 0;
        view->TearDown();
        hub->OnChannel1(own, nullptr);
        EXPECT_EQ(rules->bidRecord.bid, 0);

        // This view gets a flat grid but no rows. SetUp must then leave the grid alone, and the
        // identity check would catch a rebuilt array with the same items.
        Ref<ChipGameViewB> scened = AddScript<ChipGameViewB>("SceneTable");
        const ObjectArray items = Objects("Item", ChipGameRulesB::kSeats * 2);
        scened->seatItemGrid = items;
        scened->SetUp();
        EXPECT_EQ(scened->seatItemGrid.Get(), items.Get());
    }

    // As variant A's: the players seated while the scene loaded show on the plates at its start.
    TEST_F(ChipGameViewBTest, TheStartShowsThePlayersSeatedBeforeItOnTheSeatPlates)
    {
        // The plates have to exist before InitPanels, because that call is what fills them.
        view->seatGroup->Views = Array<Ref<game::SeatView>>::New(ChipGameRulesB::kSeats);
        for (int32_t i = 0; i < ChipGameRulesB::kSeats; ++i)
            view->seatGroup->Views->at(i) = AddScript<game::SeatView>("SeatView");
        SetMySeat(4);
        view->InitPanels();
        for (int32_t seat = 1; seat <= ChipGameRulesB::kSeats; ++seat)
        {
            // The own seat always takes slot 0 and the others follow in order. Adding kSeats keeps
            // the value from going negative before the remainder: with five seats and own seat 4,
            // seat 1 goes to (1 - 4 + 5) % 5 = 2 and seat 5 to slot 1.
            const int32_t slot = (seat - 4 + ChipGameRulesB::kSeats) % ChipGameRulesB::kSeats;
            EXPECT_EQ(view->seatGroup->Views->at(slot)->shownRecord.Get(), api->players->get_Item(seat - 1).Get()) << seat;
        }
        view->TearDown();
    }

    TEST_F(ChipGameViewBTest, BidStakeAndOpenClicksHideTheirControlsOutsideTheirPhaseAndSend)
    {
        std::unique_ptr<chip_sent_records::SentRecords> sent = Sending();
        view->bidPanelB3->SetActive(true);
        // The phase is staking, not bidding, so the bid click has to hide the bid panel while the
        // stake panel stays open.
        rules->table.state.phase = ChipGameRulesB::kFiveStaking;
        view->OnClick(Click(1, "3"), nullptr);
        EXPECT_FALSE(Shown(view->bidPanelB3));
        EXPECT_EQ(rules->bidRecord.bid, 3);
        view->stakePanel->SetActive(true);
        view->OnClick(Click(4, "2"), nullptr);
        EXPECT_TRUE(Shown(view->stakePanel)) << "the staking phase keeps its panel";
        // The stake argument is a place in the threshold list counted from 1, not an amount: "2"
        // sends the entry at index 1.
        EXPECT_EQ(rules->stakeRecord.amount, rules->chipThresholds->at(1));
        view->OnClick(Click(3), nullptr);
        // This action carries no argument and always bids 1, replacing the 3 from before.
        EXPECT_EQ(rules->bidRecord.bid, 1);
        view->OnClick(Click(2), nullptr);
        EXPECT_EQ(rules->showRecord.opened, 1);
        // Each of the four clicks sent its own record, the two bids, the stake and the opening
        // alike.
        EXPECT_EQ(sent->Records(5).size(), 4u);
    }

    TEST_F(ChipGameViewBTest, TheEffectTestPulsesAfterHidingThePanels)
    {
        view->OnClick(Click(0, "8"), nullptr);
        // The value 8 starts four delayed actions. Their ids must follow each other from kPulse1,
        // since the loop finds each one by adding i.
        ASSERT_EQ(view->started.size(), 4u);
        for (int32_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(view->started[i].first, ChipGameViewB::kPulse1 + i);
            EXPECT_FLOAT_EQ(view->started[i].second, ChipGameViewB::kTestPulseDelays[i]);
        }
        // The list only grows, so it is emptied before showing that 9 starts nothing.
        view->started.clear();
        view->OnClick(Click(0, "9"), nullptr);
        EXPECT_TRUE(view->started.empty());
    }

    TEST_F(ChipGameViewBTest, DelayedActionsShowTheListedObjectThePendingControlsAndTheResults)
    {
        view->delayedShowList = Objects("Listed", 3);
        // The fixture's table is still waiting, and the action must look at the phase when it
        // runs, not when it was started.
        view->PerformDelayedAction(ChipGameViewB::kShowListed, 1);
        EXPECT_FALSE(Shown(view->delayedShowList->at(1))) << "not while waiting";
        rules->table.state.phase = 3;
        view->PerformDelayedAction(ChipGameViewB::kShowListed, 1);
        EXPECT_TRUE(Shown(view->delayedShowList->at(1)));
        // The list has three entries, so index 7 must be ignored without reading past its end.
        view->PerformDelayedAction(ChipGameViewB::kShowListed, 7);  // no such entry
        view->PerformDelayedAction(ChipGameViewB::kShowOpen, 0);
        // The pending flag and the button go together: the flag is set in the same action that
        // shows the button.
        EXPECT_EQ(rules->showPending, 1);
        EXPECT_TRUE(Shown(view->showButton));
        // A score change other than zero gives seat 2 a result to show, and its mark is at index
        // 1.
        Seat(2).numbers->at(ChipBSeatEntry::kScoreChange) = 4;
        view->pulseObjects = Objects("Pulse", 1);
        view->PerformDelayedAction(ChipGameViewB::kPulse2, 0);
        EXPECT_TRUE(Shown(view->seatResultMarks->at(1)));
        // The same pulse action that shows the results also doubles the size of the pulse object.
        EXPECT_FLOAT_EQ(view->pulseObjects->at(0)->get_transform()->get_localScale().x, 2.0f);
    }

    // [SECTION] Bindings
    TEST_F(ChipGameViewBTest, BindingsShowTheSeatsStakesNamesAndChanges)
    {
        rules->get_SeatStates()->at(1).nickname = Str("bob");
        rules->get_SeatStates()->at(1).score = 42;
        Seat(2).numbers->at(ChipBSeatEntry::kStake) = 6;
        Seat(2).numbers->at(ChipBSeatEntry::kScoreChange) = -9;
        // The argument "2" counts from 1 and reads this entry at index 1.
        rules->seatTexts->at(1) = Str("line two");
        Bind(0, "2");
        EXPECT_EQ(Utf8(view->boundText), "line two");
        Bind(11);
        EXPECT_EQ(Utf8(view->boundText), "bob");
        Bind(13);
        EXPECT_EQ(Utf8(view->boundText), "42");
        Bind(25, "2");
        EXPECT_EQ(Utf8(view->boundText), "6");
        Bind(25, "3");
        EXPECT_EQ(view->boundText.Get(), nullptr) << "no stake: nothing shown";
        Bind(28);
        EXPECT_EQ(Utf8(view->boundText), "bob");
        // This key gives the same name as key 11 and also records the position it was read from.
        EXPECT_EQ(view->boundPos, 1);
        Bind(29);
        EXPECT_EQ(view->boundText.Get(), nullptr) << "no seat state 2";
        fake_engine::FakeEngine::Get().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the label draws on a UI object
        // Built without the Bind helper, because that one adds a plain Text and this binding
        // writes to a TextLabel.
        Ref<game::UiItem> change = Click(0);
        change->actionName = Str(texts::kBindKeysB[33]);
        Ref<game::TextLabel> label = AddScriptTo<game::TextLabel>(change->get_gameObject());
        view->BindItem(change);
        // The change goes to the label's tag with its minus sign.
        EXPECT_EQ(Utf8(label->get_Tag()), "-9");
        EXPECT_EQ(view->boundPos, 1);
        Bind(6);
        EXPECT_EQ(view->boundText.Get(), nullptr) << "the own seat state has no player yet";
    }

    // [SECTION] The leave flow
    TEST_F(ChipGameViewBTest, AFinishedRoundLeavesWithoutTheGameInProgressBox)
    {
        api->roomMode = 1;
        session->IsSeated = false;
        rules->table.state.phase = ChipGameRulesB::kFiveSettlement;
        // The phase stays at settlement in both halves, so roundOver alone decides whether leaving
        // goes straight through.
        rules->roundOver = true;
        view->OnBack();
        EXPECT_TRUE(log.Contains("Exit code"));
        // The log keeps the first exit line, so it must be emptied or the second check would find
        // that one.
        log.Clear();
        rules->roundOver = false;
        view->OnBack();
        EXPECT_FALSE(log.Contains("Exit code")) << "a round in progress shows the box instead";
    }
}
}
