// Card table game 2's table view over a headless scene: set-up and its card rows, the two
// repeating calls, binding the rules, the start, the seat refresh, teardown, the deck cards and
// badge, the bonus panels, the round reset and the leave check.
#include "Game/Games/CardGame2/Tests/Support/CardGame2Scene.h"

#include <string>
#include <vector>

#include "Game/Common/GameUtil.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Session/ResumeState.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/UI/Widgets/Text.h"

namespace card_game2_view_tests
{
using namespace card_game2_scene;
using MorvaEngine::Vector3;

namespace
{
    // The recorder finds calls by the engine method's full signature, so these strings must match
    // it character for character, parameter types included. A wrong key would find no calls at
    // all.
    constexpr const char* kInvokeRepeating = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";
    constexpr const char* kCancelInvoke = "MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)";

    // Each test gets a fresh fixture whose view has not been set up yet. The counting rules are
    // already the current ones, so a set-up keeps them and the tests can read their counters.
    class CardGame2ViewTest : public CardGame2Scene
    {
    protected:
        // Set-up and binding, as the engine runs them.
        void Bound()
        {
            // Set-up must run first: it makes the eight rows of card objects, and binding then
            // takes the hand cards from those same objects.
            view->SetUp();
            view->BindRules();
        }
        // Clears the static state that a set-up consults. While the counting rules are current, a
        // set-up keeps them, so a test that wants to see new rules made, or none, has to call this
        // first.
        static void NoCurrentRules()
        {
            CardGame2Rules::SetCurrent(nullptr);
            game::GameBase::registrationCount = 0;
            game::GameBase::current = nullptr;
        }
        static Vector3 Local(const ObjectRef& o) { return o->get_transform()->get_localPosition(); }
    };

    // [SECTION] Set-up
    TEST_F(CardGame2ViewTest, SetUpWithoutATableMakesNoRulesAndTheTimersAndStartSkipThem)
    {
        NoCurrentRules();
        // Both values matter: a table value of 0 alone still gives a table when the state is 2 or
        // 4, so the state is cleared too.
        api->myPlayer->TableValue = 0;
        api->myPlayer->State = 0;  // not seated either
        view->SetUp();
        EXPECT_TRUE(view->noTable);
        EXPECT_EQ(CardGame2Rules::get_Current().Get(), nullptr);
        // A rules object made elsewhere is still left alone by the timers and the start.
        CardGame2Rules::SetCurrent(counting);
        // Known starting values make the checks below meaningful: one tick or step that got
        // through would move a counter away from 0.
        counting->bottomRevealStep = 0;
        view->TickSecond();
        view->TickStep();
        view->InitPanels();
        EXPECT_EQ(counting->ticks, 0);
        EXPECT_EQ(counting->bottomRevealStep, 0);
        EXPECT_EQ(counting->entered, 0);
        EXPECT_EQ(counting->started, 0);
        EXPECT_EQ(api->tableView.Get(), nullptr);
        // The 5 is a marker. A round reset puts cardsLeft back to 0, so finding 5 afterwards shows
        // that the message was dropped.
        counting->state.cardsLeft->at(0) = 5;
        view->OnTableMessage(Str("AAAAAA=="));  // a 4-byte record would restart the round
        EXPECT_EQ(counting->state.cardsLeft->at(0), 5);
    }

    // A non-zero table value is enough by itself, as in 1/0. With a table value of 0 the state
    // decides: 2 and 4 give a table, while 0, 1 and 3 give none. The noTable flag and the making
    // of rules must agree in each case.
    TEST_F(CardGame2ViewTest, ASeatFromTheHallHasATableByItsStateAndARoomSeatByItsRoom)
    {
        struct Case
        {
            int32_t tableValue, state;
            bool table;
        };
        for (const Case& c : { Case{ 0, 0, false }, Case{ 0, 1, false }, Case{ 0, 3, false }, Case{ 0, 2, true }, Case{ 0, 4, true },
                               Case{ 1, 0, true } })
        {
            // Without this, the rules made by an earlier case would still be current and a later
            // case without a table would appear to have made some.
            NoCurrentRules();
            api->myPlayer->TableValue = c.tableValue;
            api->myPlayer->State = c.state;
            Ref<CardGame2View> v = AddScript<CardGame2View>("Case");
            // A view added by hand has no scene references, so it borrows the card prefab and the
            // parent from the fixture's view before its own set-up.
            v->cardPrefab = view->cardPrefab;
            v->prefabParent = view->prefabParent;
            QueueClones();
            v->SetUp();
            EXPECT_EQ(v->noTable, !c.table) << c.tableValue << "/" << c.state;
            EXPECT_EQ(CardGame2Rules::get_Current().Get() != nullptr, c.table) << c.tableValue << "/" << c.state;
        }
    }

    // The two halves differ only in whether rules are current. The first set-up leaves the
    // counting rules in place; after the clearing, the second view has to make its own, which the
    // pointer comparison tells apart from the counting ones.
    TEST_F(CardGame2ViewTest, SetUpMakesRulesWhenNoneIsCurrentAndKeepsACurrentOne)
    {
        view->SetUp();
        EXPECT_FALSE(view->noTable);
        EXPECT_EQ(CardGame2Rules::get_Current().Get(), counting.Get());
        NoCurrentRules();
        Ref<CardGame2View> second = AddScript<CardGame2View>("Second");
        second->cardPrefab = view->cardPrefab;
        second->prefabParent = view->prefabParent;
        QueueClones();
        second->SetUp();
        ASSERT_NE(CardGame2Rules::get_Current().Get(), nullptr);
        EXPECT_NE(CardGame2Rules::get_Current().Get(), counting.Get());
    }

    TEST_F(CardGame2ViewTest, SetUpLoadsTheTablePrefabUnderItsParent)
    {
        view->SetUp();
        ASSERT_NE(view->prefabComponent.Get(), nullptr);
        // Transforms are compared by identity, so a prefab placed at the right position but under
        // another parent would still fail.
        EXPECT_EQ(view->prefabComponent->get_transform()->get_parent().Get(), view->prefabParent->get_transform().Get());
    }

    // The missing prefab ends the set-up before any row is made or any repeating call is started,
    // so no timer can later run on a half-built view.
    TEST_F(CardGame2ViewTest, AMissingTablePrefabIsLoggedAndStopsTheSetUp)
    {
        s_Prefab = nullptr;
        // Drops whatever was recorded while the scene was built, so the count of zero below speaks
        // for this set-up alone.
        fake_engine::Recorder().Reset();
        view->SetUp();
        EXPECT_TRUE(log.Contains(game::cardgame2::texts::kNoTablePrefab));
        EXPECT_EQ(view->myHandObjects.Get(), nullptr);
        EXPECT_EQ(fake_engine::Recorder().Count(kInvokeRepeating), 0u);
    }

    TEST_F(CardGame2ViewTest, SetUpMakesTheEightRowsHiddenAtTheirPlacesAndDepths)
    {
        view->SetUp();
        // Each row is paired with the x distance between neighbouring cards. The hands come first
        // and the bonus rows after them, and both the length check and the depth sequence below
        // rely on this order.
        const std::vector<std::pair<CardGame2View::ObjectArray, float>> rows = {
            { view->myHandObjects, 50.0f },        { view->partnerHandObjects, 50.0f }, { view->prevSeatHandObjects, 25.0f },
            { view->nextSeatHandObjects, 25.0f },  { view->bonusCardObjects1, 25.0f },  { view->bonusCardObjects2, 25.0f },
            { view->bonusCardObjects3, 25.0f },    { view->bonusCardObjects4, 25.0f },
        };
        std::vector<float> depths;
        for (size_t r = 0; r < rows.size(); ++r)
        {
            const CardGame2View::ObjectArray& row = rows[r].first;
            // The four hand rows hold 40 cards and the four bonus rows 39, so the last card sits
            // at index 39 or 38.
            ASSERT_EQ(row->get_Length(), r < 4 ? 40 : 39) << "row " << r;
            for (int32_t i = 0; i < row->get_Length(); ++i)
            {
                ObjectRef card = row->at(i);
                EXPECT_FALSE(card->get_activeSelf());
                const Vector3 p = Local(card);
                EXPECT_FLOAT_EQ(p.x, i * rows[r].second);
                EXPECT_FLOAT_EQ(p.y, 0.0f);
                // Depths are gathered across the rows in one list because the sequence does not
                // restart with a new row: indices 74 to 76 already belong to the second row, cards
                // 34 to 36.
                depths.push_back(p.z);
                const Vector3 scale = card->get_transform()->get_localScale();
                EXPECT_FLOAT_EQ(scale.x, 38.0f);
                EXPECT_FLOAT_EQ(scale.y, 33.5f);
                EXPECT_FLOAT_EQ(scale.z, 1.0f);
                // The home position is kept in world space, not relative to the row, so it is
                // compared with the world position and not with the local one used above.
                const Vector3 home = card->GetComponent<HandCard>()->homePosition;
                const Vector3 world = card->get_transform()->get_position();
                EXPECT_EQ(home.x, world.x);
                EXPECT_EQ(home.z, world.z);
            }
        }
        // The last card's x is its index times the row's spacing: 39 * 50 = 1950, 39 * 25 = 975
        // and 38 * 25 = 950.
        EXPECT_FLOAT_EQ(Local(view->myHandObjects->at(39)).x, 1950.0f);
        EXPECT_FLOAT_EQ(Local(view->prevSeatHandObjects->at(39)).x, 975.0f);
        EXPECT_FLOAT_EQ(Local(view->bonusCardObjects4->at(38)).x, 950.0f);
        ASSERT_GE(depths.size(), 77u);
        // Depth starts at 5.4 and falls by 0.1 a card: after 74 steps it is 5.4 - 7.4, about -2.
        // The next card goes back to 5.5 and the one after it is at 5.4 again.
        EXPECT_FLOAT_EQ(depths[0], 5.4f);
        // This is an exact comparison on purpose. The value carries the rounding of many
        // single-precision steps, so working out the depth in another way could give a slightly
        // different number and fail here.
        EXPECT_EQ(depths[74], -1.9999973f);
        EXPECT_EQ(depths[75], 5.5f);
        EXPECT_FLOAT_EQ(depths[76], 5.4f);
    }

    TEST_F(CardGame2ViewTest, SetUpStartsTheSecondTickAndTheShortStep)
    {
        view->SetUp();
        // The calls come back in the order they were made. The arguments are the method name, the
        // first delay and the interval: 0.1 s then every 1 s, and 0.01 s then every 0.1 s. The
        // long digits are just those floats printed in full.
        std::vector<fake_engine::RecordedCall> calls = fake_engine::Recorder().Of(kInvokeRepeating);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].args, R"(<CardGame2View>, "TickSecond", 0.100000001, 1)");
        EXPECT_EQ(calls[1].args, R"(<CardGame2View>, "TickStep", 0.00999999978, 0.100000001)");
        counting->bottomRevealStep = 0;
        // The ticks are called by hand, so the counts are exact: one second tick adds one to
        // ticks, and two short steps move the reveal step from 0 to 2.
        view->TickSecond();
        view->TickStep();
        view->TickStep();
        EXPECT_EQ(counting->ticks, 1);
        EXPECT_EQ(counting->bottomRevealStep, 2);
    }

    // [SECTION] Binding and start
    TEST_F(CardGame2ViewTest, BindingHandsTheRowsSlotsAndReferencesToTheRules)
    {
        // These references are filled in before binding because binding is what passes them on.
        // The checks at the end compare pointers, so the rules must share the view's own objects
        // and arrays.
        view->playButtonRef = Shown("Play");
        view->countdownLabel = Shown("Countdown");
        view->dealCards = Array<Ref<MorvaEngine::Component>>::New(2);
        view->seatedObjects = Array<ObjectRef>::New(1);
        Bound();
        EXPECT_EQ(counting->get_TypedView().Get(), view.Get());
        const std::vector<std::pair<HandCards, CardGame2View::ObjectArray>> rows = {
            { counting->myHandCards, view->myHandObjects },     { counting->partnerHandCards, view->partnerHandObjects },
            { counting->prevSeatHandCards, view->prevSeatHandObjects }, { counting->nextSeatHandCards, view->nextSeatHandObjects },
            { counting->bonusCardsPos1, view->bonusCardObjects1 }, { counting->bonusCardsPos2, view->bonusCardObjects2 },
            { counting->bonusCardsPos3, view->bonusCardObjects3 }, { counting->bonusCardsPos4, view->bonusCardObjects4 },
        };
        for (const auto& [cards, objects] : rows)
        {
            ASSERT_EQ(cards->get_Length(), objects->get_Length());
            // Rules and view must agree card by card: entry i of a hand has to be the component on
            // object i of the matching row, otherwise the rules would change a different card from
            // the one on the table.
            for (int32_t i = 0; i < cards->get_Length(); ++i)
                EXPECT_EQ(cards->at(i)->get_gameObject().Get(), objects->at(i).Get());
        }
        ASSERT_EQ(counting->playedColumns, kSlots);
        // The four slot rows lie end to end in one flat array, with slot j of row r, counted from
        // 0, at r * kSlots + j. Index 3 * kSlots + 11 is therefore slot 11 of the fourth row.
        EXPECT_EQ(counting->playedCardGrid->at(0).Get(), view->playSlots1->at(0).Get());
        EXPECT_EQ(counting->playedCardGrid->at(3 * kSlots + 11).Get(), view->playSlots4->at(11).Get());
        for (int32_t j = 0; j < kSlots; ++j)
        {
            // Home positions use the same flat index. In the third row slot j rests at x = j and y
            // = 0.014 * j, so slot 5 is at (5, 0.07).
            EXPECT_FLOAT_EQ(view->playedHomePos->at(2 * kSlots + j).x, (float)j);
            EXPECT_FLOAT_EQ(view->playedHomePos->at(2 * kSlots + j).y, 0.014f * (float)j);
        }
        EXPECT_FLOAT_EQ(view->seatAnimHomePos->at(3).x, 3.0f);
        EXPECT_FLOAT_EQ(view->seatAnimHomePos->at(3).y, 2.0f);
        EXPECT_EQ(counting->playButton.Get(), view->playButtonRef.Get());
        EXPECT_EQ(counting->countdownLabel.Get(), view->countdownLabel.Get());
        EXPECT_EQ(counting->dealCards.Get(), view->dealCards.Get());
        EXPECT_EQ(counting->seatedObjects.Get(), view->seatedObjects.Get());
        EXPECT_EQ(counting->teamButtonC.Get(), view->teamButtonC.Get());
        EXPECT_EQ(counting->panelD.Get(), view->panelD.Get());
    }

    // The listener is a static field shared by all tables. Binding assigns it and does not add to
    // it, so a handler left by an earlier table no longer hears colour changes.
    TEST_F(CardGame2ViewTest, BindingTakesTheColourPickersClassWideListener)
    {
        int32_t heard = 0;
        game::MaterialColorUtil::colorChanged = System::Action<MorvaEngine::Color>::Create([&heard](MorvaEngine::Color) { ++heard; });
        Bound();
        Ref<System::Action<MorvaEngine::Color>> listener = game::MaterialColorUtil::colorChanged;
        ASSERT_NE(listener.Get(), nullptr);
        listener->Invoke(MorvaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(heard, 0) << "the earlier table's listener is replaced";
        // The static field outlives the test, so it is cleared to keep this table's handler from
        // being called later.
        game::MaterialColorUtil::colorChanged = nullptr;
    }

    // Each row owns exactly kSlots cells whatever its length. With five slots, cell kSlots + 4 is
    // the last one filled and kSlots + 5 stays null, so code reading the grid must expect nulls. A
    // longer row must not run over into the next row's cells.
    TEST_F(CardGame2ViewTest, AShorterSlotRowLeavesItsLastCellsEmptyAndALongerOneIsCut)
    {
        view->playSlots2 = Meshes("Short", 5);
        view->playSlots3 = Meshes("Long", kSlots + 3);
        Bound();
        EXPECT_NE(counting->playedCardGrid->at(kSlots + 4).Get(), nullptr);
        EXPECT_EQ(counting->playedCardGrid->at(kSlots + 5).Get(), nullptr);
        EXPECT_EQ(counting->playedCardGrid->at(2 * kSlots + 11).Get(), view->playSlots3->at(11).Get());
    }

    // The panel start needs bound rules. It marks the table dirty, enters and starts it once each,
    // and makes the rules the request API's current table.
    TEST_F(CardGame2ViewTest, StartBindsTheTableEntersItAndStartsItLast)
    {
        Bound();
        view->InitPanels();
        EXPECT_TRUE(counting->tableDirty);
        EXPECT_EQ(counting->entered, 1);
        EXPECT_EQ(counting->started, 1);
        EXPECT_EQ(game::RequestApi::get_Instance()->get_CurrentTable().Get(), counting.Get());
        EXPECT_EQ(view->animTargetHolder.Get(), view->get_transform().Get());
    }

    TEST_F(CardGame2ViewTest, StartShowsTheSeatValueOnlyWhenNotSeated)
    {
        view->seatValueLabel = AddScript<MorvaEngine::TextMesh>("SeatValue");
        view->readyButtonRef = Shown("Ready");
        Bound();
        // The unseated pass comes first and shows the label, so the seated pass proves that the
        // label is actively hidden again and was not simply never shown.
        for (bool seated : { false, true })
        {
            session->set_IsSeated(seated);
            api->myPlayer->State = 3;
            view->InitPanels();
            EXPECT_EQ(view->seatValueLabel->get_gameObject()->get_activeSelf(), !seated);
            if (seated)
                EXPECT_FALSE(Active(view->readyButtonRef));
            else
            {
                auto text = fake_engine::Recorder().Last("MorvaEngine.TextMesh::set_text(System.String)");
                ASSERT_TRUE(text.has_value());
                EXPECT_NE(text->args.find(game::cardgame2::texts::kSeatValuePrefix), std::string::npos);
            }
        }
    }

    // The base start replays what was queued before the table was bound.
    class ReplayingRules : public CardGame2Rules
    {
        QUORAX_CLASS(ReplayingRules, "CardGame2Tests", "ReplayingRules", CardGame2Rules)

    public:
        ReplayingRules() {}
        // Replaces the real handling with a count, so the test sees how often the base start calls
        // it without needing messages that can be read.
        void HandleQueuedMessage(Ref<game::ReceivedMessage>) override { ++replayed; }
        int32_t replayed = 0;
    };

    TEST_F(CardGame2ViewTest, TheBaseTableStartReplaysTheQueuedMessages)
    {
        Ref<ReplayingRules> replaying = New<ReplayingRules>();
        // The array holds three null entries. All three are still handed to the handler, so the
        // replay goes by the array's length and does not skip nulls.
        replaying->queuedMessages = Array<Ref<game::ReceivedMessage>>::New(3);
        replaying->StartTable();
        EXPECT_EQ(replaying->replayed, 3);
    }

    // [SECTION] Seats and teardown
    TEST_F(CardGame2ViewTest, TheSeatRefreshFollowsMyStateCode)
    {
        view->readyButtonRef = Shown("Ready");
        view->stateOneMark = Shown("One");
        view->stateTwoMark = Engine().CreateGameObject("Two");
        // The refresh needs a seat group. Without one it returns early, and none of the
        // expectations below would be tested.
        view->seatGroup = New<game::SeatViewGroup>();
        struct Case
        {
            bool seated;
            int32_t code;
            bool ready, one, two;
        };
        // The ready button needs both a seat and code 2. Unseated, each mark follows its own code:
        // 1 shows the first and 2 the second. The seated rows come first, while both marks are
        // still in the shown state they were created with.
        const Case cases[] = {
            { true, 2, true, true, true }, { true, 1, false, true, true }, { false, 1, false, true, false }, { false, 2, false, false, true },
        };
        for (const Case& c : cases)
        {
            session->set_IsSeated(c.seated);
            api->myPlayer->State = c.code;
            view->Update();
            EXPECT_EQ(Active(view->readyButtonRef), c.ready) << c.seated << c.code;
            EXPECT_EQ(Active(view->stateOneMark), c.one) << c.seated << c.code;
            EXPECT_EQ(view->stateTwoMark->get_activeSelf(), c.two) << c.seated << c.code;
        }
    }

    // No seat group is set here. The button staying visible for a seated player whose code is not
    // 2 shows that the refresh stopped before touching it.
    TEST_F(CardGame2ViewTest, TheSeatRefreshDoesNothingWithoutSeatViews)
    {
        view->readyButtonRef = Shown("Ready");
        session->set_IsSeated(true);
        api->myPlayer->State = 3;
        view->RefreshSeats();
        EXPECT_TRUE(Active(view->readyButtonRef));
    }

    TEST_F(CardGame2ViewTest, TheStartFillsTheQuickPhrasesWhileTheirPanelIsShown)
    {
        Bound();
        view->phrasePanel = Hidden("Phrases");
        view->phraseList = AddScript<game::ListView>("PhraseList");
        ObjectRef panel = view->phrasePanel;
        view->InitPanels();
        Ref<Array<Ref<System::String>>> names = game::GameUtil::get_Names();
        ASSERT_NE(names.Get(), nullptr);
        ASSERT_EQ(view->phraseList->items->get_Count(), names->get_Length());
        // Entries are compared by pointer, so each list entry must carry the very string from the
        // names array, in the same order.
        for (int32_t i = 0; i < names->get_Length(); ++i)
            EXPECT_EQ(Cast<game::ListEntry>(view->phraseList->items->get_Item(i))->data.Get(), names->at(i).Get()) << i;
        // The panel is only needed while the list is being filled and has to be hidden again once
        // the start is done.
        EXPECT_FALSE(panel->get_activeSelf());
        // Without a list the start goes on.
        view->phraseList = nullptr;
        view->InitPanels();
        // The count includes the first start, so 2 means the run without a list also got as far as
        // starting the table.
        EXPECT_EQ(counting->started, 2);
    }

    QuoraxObject* s_TimerOwner = nullptr;  // the behaviour that started the last coroutine
    // Stands in for the engine's coroutine start. It notes the owner and returns null, so the
    // timer's body does not run during the test.
    QuoraxObject* CatchTimer(QuoraxObject* owner, QuoraxObject*)
    {
        s_TimerOwner = owner;
        return nullptr;
    }

    // The session's room-state callback starts the room timer from set-up to teardown.
    TEST_F(CardGame2ViewTest, TheRoomStateCallbackRunsFromSetUpToTeardown)
    {
        int32_t others = 0;
        // A second handler is added before the view's own, so the test can tell whether the view
        // adds to and removes from the callback without disturbing other listeners.
        Ref<game::SessionController::Callback> other = game::SessionController::Callback::Create([&others]() { ++others; });
        session->add_Code5025Callback(other);
        Bound();
        view->InitPanels();
        Ref<game::SessionController::Callback> handlers = session->Code5025Callback.Get();
        ASSERT_NE(handlers.Get(), nullptr);
        EXPECT_NE(handlers.Get(), other.Get());
        session->Code5025Callback.Invoke();  // CheckRoomTimer: an unfinished room starts no timer
        EXPECT_EQ(others, 1);
        EXPECT_EQ(s_TimerOwner, nullptr);
        session->set_IsSeated(true);
        // Making the finished rounds equal to the total is what counts as the last round being
        // over. It is read from the room's rules, so the test does not depend on a fixed number.
        room->FinishedRounds = room->Rules->TotalRounds;
        // The hook is global, so it is set only around this one call and removed straight after.
        fake_engine::CoroutineHooks::SetStart(&CatchTimer);
        session->Code5025Callback.Invoke();  // the last round is over: the view runs the room's end timer
        fake_engine::CoroutineHooks::SetStart(nullptr);
        EXPECT_EQ(s_TimerOwner, static_cast<QuoraxObject*>(view.Get()));
        s_TimerOwner = nullptr;
        view->TearDown();
        EXPECT_EQ(session->Code5025Callback.Get().Get(), other.Get()) << "only the view's own handler goes";
        // The handler captures a local variable by reference, so it must be gone from the session
        // before the test returns.
        session->remove_Code5025Callback(other);
    }

    TEST_F(CardGame2ViewTest, TeardownCancelsBothCallsAndReleasesTheTable)
    {
        Bound();
        // Teardown is tested on a started table, because only then are the table view and the
        // current table set and their release can be seen.
        view->InitPanels();
        EXPECT_EQ(api->tableView.Get(), static_cast<game::TableViewBase*>(view.Get()));  // the router's table messages come here
        view->TearDown();
        EXPECT_EQ(api->tableView.Get(), nullptr);
        std::vector<fake_engine::RecordedCall> calls = fake_engine::Recorder().Of(kCancelInvoke);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].args, R"(<CardGame2View>, "TickSecond")");
        EXPECT_EQ(calls[1].args, R"(<CardGame2View>, "TickStep")");
        EXPECT_EQ(CardGame2Rules::get_Current().Get(), nullptr);
        EXPECT_EQ(game::RequestApi::get_Instance()->get_CurrentTable().Get(), nullptr);
    }

    // [SECTION] Deck cards, bonus panels and the round reset
    TEST_F(CardGame2ViewTest, DeckCardsAndTheirBadge)
    {
        // The badge follows both calls: hiding the deck cards hides it too, and a count of 0 hides
        // it even after a positive count has shown it.
        view->ShowDeckCountBadge(7);
        EXPECT_TRUE(view->deckCountBadge->get_activeSelf());
        view->SetDeckCardsVisible(true);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_TRUE(view->deckCards->at(i)->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(view->deckCountBadge->get_activeSelf());
        view->SetDeckCardsVisible(false);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FALSE(view->deckCards->at(i)->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(view->deckCountBadge->get_activeSelf());
        view->ShowDeckCountBadge(3);
        view->ShowDeckCountBadge(0);
        EXPECT_FALSE(view->deckCountBadge->get_activeSelf());
    }

    TEST_F(CardGame2ViewTest, ABonusPanelShowsOnlyASeatWithABonusText)
    {
        // Two different indices are in play. The item's text "3" selects panel index 2, while the
        // bonus text is looked up by real seat: from seat 2 the partner is seat 4, which is index
        // 3 in bonusTexts.
        SetMySeat(2);
        Ref<game::UiItem> item = AddScript<game::UiItem>("Seat");
        item->stateText = Str("3");  // my partner, seat 4
        view->ShowBonusPanel(item);
        // Seat 4 has no bonus text yet, so the request to show the panel leaves it hidden.
        EXPECT_FALSE(view->bonusPanels->at(2)->get_activeSelf());
        counting->bonusTexts->at(3) = Str("K x4");
        view->ShowBonusPanel(item);
        ASSERT_TRUE(view->bonusPanels->at(2)->get_activeSelf());
        EXPECT_EQ(Utf8(view->bonusPanels->at(2)->GetComponentInChildren<MorvaEngine::UI::Text>(true)->get_text()), "K x4");
        view->HideBonusPanel(item);
        EXPECT_FALSE(view->bonusPanels->at(2)->get_activeSelf());
        // A position beyond the four panels and a null item must both be ignored. There is nothing
        // to compare afterwards; the calls only have to return without an error.
        item->stateText = Str("9");
        view->ShowBonusPanel(item);
        view->ShowBonusPanel(nullptr);
        view->HideBonusPanel(item);
    }

    TEST_F(CardGame2ViewTest, TheRoundResetStartsAFreshStateAndHidesTheTeamPanels)
    {
        counting->state.phase = 3;
        counting->state.turnSeat = 2;
        counting->state.cardsLeft->at(1) = 12;
        // Two cells of the same seat row are filled to show that the reset is selective: column 3
        // goes back to 0 while column 2 keeps its 5.
        view->get_SeatGrid()->at(3)->at(3) = 8;
        view->get_SeatGrid()->at(3)->at(2) = 5;
        view->ResetRound();
        EXPECT_EQ(counting->state.phase, 0);
        EXPECT_EQ(counting->state.turnSeat, 0);
        EXPECT_EQ(counting->state.cardsLeft->at(1), 0);
        for (const auto& c : { view->teamButtonA, view->teamButtonB, view->teamButtonC, view->panelA, view->panelB, view->panelC, view->panelD })
            EXPECT_FALSE(Active(c));
        EXPECT_EQ(view->get_SeatGrid()->at(3)->at(3), 0);
        EXPECT_EQ(view->get_SeatGrid()->at(3)->at(2), 5);
    }

    TEST_F(CardGame2ViewTest, TheColourPanelHides)
    {
        view->HideColourPanel();
        EXPECT_FALSE(view->colourPanel->get_activeSelf());
    }

    TEST_F(CardGame2ViewTest, ADelayedActionWaitsOnceBeforeItActs)
    {
        Ref<System::Collections::IEnumerator> routine = view->MakeDelayedAction(4, 1, 0.5f);
        ASSERT_NE(routine.Get(), nullptr);
        // A coroutine runs up to its first yield on the first step. That yield must be the wait,
        // with the third argument as its seconds; the second step then does the rest and reports
        // the end.
        ASSERT_TRUE(routine->MoveNext());
        Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
        ASSERT_NE(wait.Get(), nullptr);
        EXPECT_EQ(wait->seconds, 0.5f);
        EXPECT_FALSE(routine->MoveNext());
    }

    // [SECTION] Leaving
    TEST_F(CardGame2ViewTest, AWatchedRecordingGoesBackToTheHall)
    {
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        resume->isPlayback = true;
        view->CheckLeave2();
        // The resume state is a shared instance, so the flag is put back at once and later code
        // does not take itself for a playback.
        resume->isPlayback = false;
        EXPECT_TRUE(log.Contains("Scene change to 1"));
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kLeaving), 0);
    }

    TEST_F(CardGame2ViewTest, OutsideARoomOrUnseatedInAnIdleTableTheRulesLeave)
    {
        view->CheckLeave();  // no current table: not in a room
        // The log is never cleared in this test, so the counts add up: 1, then 2 after the idle
        // table, and still 2 when leaving is refused in phase 2.
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kLeaving), 1);
        api->set_CurrentTable(counting);
        session->set_IsSeated(false);
        view->CheckLeave();
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kLeaving), 2);
        EXPECT_TRUE(game_test::ShownBoxes().empty());
        counting->state.phase = 2;
        view->CheckLeave();
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kLeaving), 2);
        ASSERT_EQ(game_test::ShownBoxes().size(), 1u);
        EXPECT_NE(game_test::ShownBoxes()[0].find(game::cardgame2::texts::kInProgressText), std::string::npos);
        // The current table is held by the shared API object, so it is released here and does not
        // stay set after the test.
        api->set_CurrentTable(nullptr);
    }

    TEST_F(CardGame2ViewTest, SeatedTheRoomDecidesWhichBoxShows)
    {
        api->set_CurrentTable(counting);
        session->set_IsSeated(true);
        struct Case
        {
            int32_t finished, lock, special, owner;
            const char* box;  // null: none
        };
        const int32_t me = api->get_UserId();
        // The owner sees the host text only while the third value is 0; with 1 even the owner gets
        // the guest text. A non-zero lock or some finished rounds give the running text, and a
        // room with 8 finished rounds shows no box.
        const Case cases[] = {
            { 0, 0, 0, me, game::cardgame2::texts::kHostLeaveText },
            { 0, 0, 0, me + 1, game::cardgame2::texts::kGuestLeaveText },
            { 0, 0, 1, me, game::cardgame2::texts::kGuestLeaveText },
            { 0, 1, 0, me, game::cardgame2::texts::kRoomRunningText },
            { 3, 0, 0, me, game::cardgame2::texts::kRoomRunningText },
            { 8, 0, 0, me, nullptr },
        };
        for (const Case& c : cases)
        {
            room->FinishedRounds = c.finished;
            room->RoomValueA = c.lock;
            room->RoomValueB = c.special;
            room->OwnerId = c.owner;
            // Boxes pile up over the rows, so each row is judged by how many it added: none, or
            // exactly one at the end of the list.
            const size_t before = game_test::ShownBoxes().size();
            view->CheckLeave();
            const std::vector<std::string> boxes = game_test::ShownBoxes();
            if (c.box == nullptr)
                EXPECT_EQ(boxes.size(), before);
            else
            {
                ASSERT_EQ(boxes.size(), before + 1) << c.finished << c.lock << c.special;
                EXPECT_NE(boxes.back().find(c.box), std::string::npos) << boxes.back();
                // Searching backwards from position 0 can only match at the very start, so this
                // checks that the box line begins with "2,".
                EXPECT_EQ(boxes.back().rfind("2,", 0), 0u) << boxes.back();
            }
        }
        // No row makes the rules leave by themselves, not even the finished room that shows no
        // box.
        EXPECT_EQ(LinesWith(game::cardgame2::texts::kLeaving), 0);
        api->set_CurrentTable(nullptr);
    }
}
}
