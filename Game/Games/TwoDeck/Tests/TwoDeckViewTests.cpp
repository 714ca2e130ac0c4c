// The 108-card table view's own logic: the trick layout and the play clip's steps, the camera
// modes and the view's reset, the outcome effects and banners, the kitty points and their
// summary, the trick history browser, the bid and card buttons and the chat cooldown, the
// talk step, the table colour, the card counter, the records and the auto-play button.
#include "Game/Tests/GameTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include "Game/Common/CardItem.h"
#include "Game/UI/CardPicker.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Games/TwoDeck/CardCounter.h"
#include "Game/Requests/RecordRow.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/TextLabel.h"
#include "Game/Session/SeatView.h"
#include "Game/Session/SeatViewGroup.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace two_deck_view_tests
{
    using namespace game_test;
    using game::twodeck::Card;
    using game::twodeck::CardList;
    using game::twodeck::CardPile;
    using game::twodeck::TwoDeckRules;
    using game::twodeck::TwoDeckTableView;
    using MorvaEngine::Vector3;
    namespace texts = game::twodeck::texts;

    // The fake engine finds a call by its full managed signature, so this text must match the
    // engine's declaration exactly. A result set under it answers the random draw behind the card
    // jitter, which makes the slot positions exact numbers that a test can compare.
    constexpr const char* kViewRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    // Like the random call, this is a lookup key for the fake engine. ClipAt stores an animator
    // state under it, and the watch steps then read that state as the clip's present time.
    constexpr const char* kViewStateInfo = "MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)";

    // Rules that note the effect states and voice lines they are asked to play.
    class ViewTestRules : public TwoDeckRules
    {
        QUORAX_CLASS(ViewTestRules, "", "ViewTestRules", TwoDeckRules)

    public:
        ViewTestRules() {}
        // Writes the object's name and the state as one string, such as "B0 outcome_s10", and
        // drops the two integers. The outcome test compares these strings, so object names given
        // in the fixture are part of its expectations.
        void PlayAnimatorState(ObjectRef object, StringRef state, int32_t, int32_t) override
        {
            calls.push_back(quorax_test::Utf8(object->get_name()) + " " + quorax_test::Utf8(state));
        }
        // Voice lines are swallowed and not noted, so the call list holds just animator states,
        // hand results and sends. Noting them here would break the tests that compare the whole
        // list.
        void PlayLine(StringRef) override {}
        void OnHandResult() override { calls.push_back("hand result"); }
        // Stands in for the real send: the record stays in the rules, where a test can still read
        // its cards, and the list gains the record type as a number, for example "sent 4".
        void SendRecord() override { calls.push_back("sent " + std::to_string((int)record.recordType)); }
        // Static, so it is shared by all instances and outlives each test. The fixture empties it
        // in SetUp, and a test that compares the whole list empties it again just before the step
        // it looks at.
        static inline std::vector<std::string> calls;
    };

    class ViewTestView : public TwoDeckTableView
    {
        QUORAX_CLASS(ViewTestView, "", "ViewTestView", TwoDeckTableView)

    public:
        ViewTestView() {}
        // Replaces the view's own seat count with a plain number, so it stays at 4 even when a
        // test sets the rules to three players. A test of the real count has to create a
        // TwoDeckTableView instead.
        int32_t SeatCount() override { return seats; }
        int32_t seats = 4;
    };
}
// The registrations stand at global scope with qualified names, which is why the namespace is
// closed before them and opened again after. The fixture creates both classes by type through New
// and AddScript.
QUORAX_REGISTER(two_deck_view_tests::ViewTestRules, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(two_deck_view_tests::ViewTestView, "GameTests.dll") { QUORAX_CONSTRUCTOR(); }

namespace two_deck_view_tests
{
    class TwoDeckViewTest : public GameTest
    {
    protected:
        static constexpr int32_t kSlots = 12;
        static constexpr int32_t kHistorySlots = 18;

        // Builds a four-player table by hand: the request singleton with its players, the rules,
        // then the view with the scene objects it would otherwise get from a scene file. The base
        // set-up runs first because the objects below are created in the fake engine.
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
            ViewTestRules::calls.clear();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                // Places run from 0 to 3 here, while the rules count seats from 1. The user is
                // player 0 and sits at seat 1, so a turnSeat of 1 means the user's turn and index
                // 0 of a per-seat array is the user's entry.
                p->Place = i;
                p->Nickname = quorax_test::Str(("p" + std::to_string(i)).c_str());
                api->players->Add(p);
            }
            api->myPlayer = api->players->get_Item(0);
            rules = New<ViewTestRules>();
            rules->mySeatValue = 1;
            rules->SetTableKind(TwoDeckRules::kFourPlayerKind);
            rules->ResetDeal();
            // The current rules are a global setting. They are put in place before the view is
            // created and taken away again in TearDown, so that no later test meets the rules of
            // this one.
            TwoDeckRules::SetCurrent(rules);
            view = AddScript<ViewTestView>("Table");
            rules->AttachView(view);
            view->trickSlotRow1 = Pieces("trick1_", kSlots);
            view->trickSlotRow2 = Pieces("trick2_", kSlots);
            view->trickSlotRow3 = Pieces("trick3_", kSlots);
            view->trickSlotRow4 = Pieces("trick4_", kSlots);
            // The rules get the same four row arrays as the view, not copies, so a slot switched
            // on or moved through one is seen through the other.
            rules->trickSlots = { view->trickSlotRow1, view->trickSlotRow2, view->trickSlotRow3, view->trickSlotRow4 };
            view->cardLocalPositions = Array<Ref<Array<Vector3>>>::New(4);
            view->cardLocalAngles = Array<Ref<Array<Vector3>>>::New(4);
            view->playedSlots = Array<Ref<MorvaEngine::Animator>>::New(4);
            view->playAnimPositions = Array<Vector3>::New(4);
            view->playAnimAngles = Array<Vector3>::New(4);
            view->seatCardObjects = Array<TwoDeckRules::Components>::New(4);
            view->historyCardObjects = Array<TwoDeckRules::Components>::New(4);
            for (int32_t r = 0; r < 4; ++r)
            {
                view->cardLocalPositions->at(r) = Array<Vector3>::New(kSlots);
                view->cardLocalAngles->at(r) = Array<Vector3>::New(kSlots);
                // A slot's home position holds its own address: x is the slot and z the row. Slot
                // 3 of row 1 is at (3, 0, 1), so a test can read any shift as the difference from
                // these whole numbers.
                for (int32_t i = 0; i < kSlots; ++i)
                    view->cardLocalPositions->at(r)->at(i) = Vector3((float)i, 0.0f, (float)r);
                view->playedSlots->at(r) = As<MorvaEngine::Animator>(Engine().AddComponent(Part("holder"), ClassOf<MorvaEngine::Animator>()));
                // The holders' home positions lie 10 apart on x, at 0, 10, 20 and 30. An offset
                // added by a begin step is then easy to tell from the home position: 30.4 is
                // holder 3 moved by 0.4.
                view->playAnimPositions->at(r) = Vector3(10.0f * (float)r, 0.0f, 0.0f);
                view->seatCardObjects->at(r) = Pieces("seat", 10);
                view->historyCardObjects->at(r) = Pieces("history", kHistorySlots);
            }
            view->historyPanel = Part("history");
            view->historyExtra = Parts("extra", 3);
            view->outcomeGroupA = Parts("A", 3);
            view->outcomeGroupB = Parts("B", 2);
            view->extraObjects = Parts("marker", 2);
            view->pairRunEffect = Part("pairs");
            view->trumpPlayEffect = Part("trump");
            view->seatPopups = Parts("popup", 4);
            view->summaryPanel = Part("summary");
            view->summaryText = Part("summary text");
            view->declarerMarks = Pieces("mark", 4);
            view->topViewAnchors = Pieces("top", 4);
            view->tiltViewAnchors = Pieces("tilt", 4);
            for (int32_t i = 0; i < 4; ++i)
            {
                // The x value tells both the camera mode and the view position: 100 to 103 for the
                // top view, 200 to 203 for the tilted one. A mark that was not moved stays at 0,
                // which matches neither range.
                view->topViewAnchors->at(i)->get_transform()->set_position(Vector3(100.0f + (float)i, 0.0f, 0.0f));
                view->tiltViewAnchors->at(i)->get_transform()->set_position(Vector3(200.0f + (float)i, 0.0f, 0.0f));
            }
            view->seatNumberText = Part("seat number");
            // The panel starts at the origin and its home lies at (5, 6, 7), so a test can tell on
            // any axis whether the panel was put home or left where it was.
            view->tweenTarget = Part("tween", true);
            view->tweenHome = Part("home", true);
            view->tweenHome->get_transform()->set_position(Vector3(5.0f, 6.0f, 7.0f));
            view->chatInput = AddScriptTo<MorvaEngine::UI::InputField>(Part("chat input"));
            view->chatPanel = Part("chat");
            // The chat lines are static in the view class. Without a new list for each test, lines
            // added by an earlier one would be counted by the tests that expect exactly one line.
            TwoDeckTableView::chatLines = New<TwoDeckTableView::TextList>();
        }
        // The request singleton and the current rules outlive a test, so they are cleared here.
        // The two static references are dropped as well, and all of it comes before the base
        // tear-down.
        void TearDown() override
        {
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            api->players = nullptr;
            api->myPlayer = nullptr;
            TwoDeckRules::SetCurrent(nullptr);
            view = nullptr;
            rules = nullptr;
            GameTest::TearDown();
        }

        // Objects start inactive unless asked otherwise, so an active flag found later was set by
        // the code under test or by the test itself, not by creation.
        TwoDeckRules::ObjectRef Part(const std::string& name, bool active = false)
        {
            TwoDeckRules::ObjectRef object = Engine().CreateGameObject(name.c_str());
            object->SetActive(active);
            return object;
        }
        TwoDeckRules::Objects Parts(const std::string& name, int32_t n)
        {
            TwoDeckRules::Objects objects = Array<TwoDeckRules::ObjectRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                objects->at(i) = Part(name + std::to_string(i));
            return objects;
        }
        // Names each object with its index, as in "trick1_0", and returns the transforms. Parts
        // does the same but returns the objects themselves, which is why there are two versions of
        // Active.
        TwoDeckRules::Components Pieces(const std::string& name, int32_t n)
        {
            TwoDeckRules::Components parts = Array<TwoDeckRules::ComponentRef>::New(n);
            for (int32_t i = 0; i < n; ++i)
                parts->at(i) = Part(name + std::to_string(i))->get_transform();
            return parts;
        }
        // The name serves as both the object's name and the action name by which OnClick and
        // BindItem choose what to do. Without a state argument the state text stays null, not
        // empty.
        Ref<game::UiItem> Item(const char* name, const char* state = nullptr)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            item->actionName = quorax_test::Str(name);
            item->stateText = state != nullptr ? quorax_test::Str(state) : nullptr;
            return item;
        }
        // Makes n cards with rising faces: Cards(3) gives 2, 3 and 4, and Cards(2, 5) gives 5 and
        // 6. No two cards in a list are alike, so it holds no pair. The list's array must have
        // room for n cards, because it is filled by index and not grown.
        static CardList Cards(int32_t n, int32_t face = 2)
        {
            CardList list = CardList::Create();
            for (int32_t i = 0; i < n; ++i)
                list.cards->at(list.count++) = Card{ 1, (uint8_t)(face + i), 1, (int8_t)(face + i) };
            return list;
        }
        // Turns a row into text with one digit per object, so one comparison checks the whole row
        // and a failure shows which slot differs. It reads each object's own flag, so an inactive
        // parent does not turn a 1 into a 0.
        static std::string Active(const TwoDeckRules::Components& items)
        {
            std::string out;
            for (int32_t i = 0; i < items->get_Length(); ++i)
                out += items->at(i)->get_gameObject()->get_activeSelf() ? '1' : '0';
            return out;
        }
        static std::string Active(const TwoDeckRules::Objects& items)
        {
            std::string out;
            for (int32_t i = 0; i < items->get_Length(); ++i)
                out += items->at(i)->get_activeSelf() ? '1' : '0';
            return out;
        }
        // The clip of the shown seat's holder at this normalized time.
        static void ClipAt(float normalizedTime)
        {
            // The state is stored for the engine call and not for one animator, so every holder
            // reports the same time until the next ClipAt. For the first variant the times are
            // written as frame over 25, so 14/25 stands for frame 14.
            MorvaEngine::AnimatorStateInfo info{};
            info.m_NormalizedTime = normalizedTime;
            fake_engine::Recorder().SetResult(kViewStateInfo, info);
        }
        // Puts a play on the table without going through the rules. The position counts from 0, so
        // position 1 belongs to trickSlotRow2. The count is kept in its own field beside the list,
        // and both must be set to the same number.
        void Shown(int32_t position, int32_t count)
        {
            view->shownSeat = position;
            view->shownCards = Cards(count);
            view->shownCardsCount = count;
        }

        // The test framework makes a new fixture object for each test, but these two are static
        // and would keep the last table alive. SetUp assigns them and TearDown sets them to null.
        static inline Ref<ViewTestView> view;
        static inline Ref<ViewTestRules> rules;
    };

    // [SECTION] The trick layout and the play clip
    // A scene file holds no arrays of arrays: the seat card slots, the seat badges and the
    // history rows come from row parents' children, in child order; rows set already stay.
    TEST_F(TwoDeckViewTest, RowParentsChildrenBecomeTheSeatAndHistoryRowsAndRowsSetAlreadyStay)
    {
        // Makes a parent and hangs its children under it one after another. The order of the
        // SetParent calls becomes the child order, which is what the row arrays have to follow.
        auto parentOf = [&](const std::string& name, int32_t children) {
            Ref<MorvaEngine::Transform> parent = Part(name)->get_transform();
            for (int32_t i = 0; i < children; ++i)
                Part(name + "_" + std::to_string(i))->get_transform()->SetParent(parent);
            return parent;
        };
        // One parent is made per size, so { 3, 0 } gives a row with three children and an empty
        // one. The row index goes into the child names: "historyRow1_1" is the second child of the
        // second row.
        auto rows = [&](const std::string& name, std::initializer_list<int32_t> sizes) {
            TwoDeckTableView::TransformArray out = Array<Ref<MorvaEngine::Transform>>::New((int32_t)sizes.size());
            int32_t r = 0;
            for (int32_t n : sizes)
                out->at(r) = parentOf(name + std::to_string(r), n), ++r;
            return out;
        };
        // A plain view is needed here, because the fixture's view already has its seat rows and
        // would keep them.
        Ref<TwoDeckTableView> fresh = AddScript<TwoDeckTableView>("Fresh");
        fresh->seatCardRows = rows("seatRow", { 3, 0 });
        fresh->historyRows = rows("historyRow", { 2, 2, 1 });
        fresh->seatVariantRows = rows("badgeRow", { 2 });
        fresh->TakeSceneRows();
        ASSERT_EQ(fresh->seatCardObjects->get_Length(), 2);
        ASSERT_EQ(fresh->seatCardObjects->at(0)->get_Length(), 3);
        // A parent without children gives a row of length 0 and not a null row, so code that loops
        // over the rows needs no special case for it.
        EXPECT_EQ(fresh->seatCardObjects->at(1)->get_Length(), 0);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(fresh->seatCardObjects->at(0)->at(i).Get(), fresh->seatCardRows->at(0)->GetChild(i).Get()) << i;
        ASSERT_EQ(fresh->historyCards->get_Length(), 3);
        EXPECT_EQ(fresh->historyCards->at(2)->get_Length(), 1);
        EXPECT_EQ(quorax_test::Utf8(fresh->historyCards->at(1)->at(1)->get_gameObject()->get_name()), "historyRow1_1");
        // The badge rows become arrays of game objects, whose name can be read directly, while the
        // history rows become components and need the step through their game object.
        ASSERT_EQ(fresh->seatVariants->get_Length(), 1);
        EXPECT_EQ(quorax_test::Utf8(fresh->seatVariants->at(0)->at(1)->get_name()), "badgeRow0_1");

        // The fixture's view has its rows set: the parents change nothing.
        const auto given = view->seatCardObjects;
        view->seatCardRows = rows("otherRow", { 1 });
        view->TakeSceneRows();
        // Compares the array itself, not its contents: a new array with the same cards in it would
        // fail. One parent with one child is offered, and the ten-slot rows from SetUp must still
        // be in place.
        EXPECT_EQ(view->seatCardObjects.Get(), given.Get());
    }

    // No server table: the kind-12 attribute at 0 or less, unless the player sits at a table
    // seated from the hall (ready or playing), whose record never fills that attribute.
    TEST(TwoDeckStandaloneTest, OnlyAPlayerWithNeitherTheAttributeNorAHallSeatIsStandalone)
    {
        struct Case
        {
            int32_t attribute, state;
            bool standalone;
        };
        // The attribute decides first: at 1 or more the table has a server whatever the state is.
        // At 0 or less the state decides, and there waiting counts as not seated, while ready and
        // playing count as seated.
        const Case cases[] = {
            { 0, 0, true },
            { -1, TwoDeckTableView::kWaitingState, true },
            { 0, TwoDeckTableView::kReadyState, false },
            { 0, TwoDeckTableView::kPlayingState, false },
            { 1, 0, false },
            { 2, TwoDeckTableView::kPlayingState, false },
        };
        for (const Case& c : cases)
            EXPECT_EQ(TwoDeckTableView::IsStandalone(c.attribute, c.state), c.standalone) << c.attribute << " " << c.state;
    }

    // A table seated from the hall has no room record: its seats are the rules' player count.
    TEST_F(TwoDeckViewTest, AHallTablesSeatCountIsTheRulesPlayerCount)
    {
        // Uses the real view class, since ViewTestView overrides SeatCount with a fixed number and
        // would hide what is tested here.
        Ref<TwoDeckTableView> plain = AddScript<TwoDeckTableView>("Plain");
        EXPECT_EQ(plain->SeatCount(), TwoDeckRules::kFourPlayers);
        rules->SetTableKind(TwoDeckRules::kRoomRuleKind);  // not seated in a room: three players
        EXPECT_EQ(plain->SeatCount(), TwoDeckRules::kThreePlayers);
    }

    TEST_F(TwoDeckViewTest, ThreeCardsAtPositionTwoLandInSlotsTwoToFourRisingAndJittered)
    {
        // The random draw is fixed at 3 and each unit shifts a card by 0.02, so the jitter is
        // 0.06. Without the fixed draw the positions could be checked only against a range.
        fake_engine::Recorder().SetResult(kViewRandomInt, (int32_t)3);
        Shown(2, 3);
        view->LayOutShownCards();
        // Three cards start at slot 2, as FirstTrickSlot gives for that count, and fill slots 2, 3
        // and 4. The other nine slots of the row stay hidden.
        EXPECT_EQ("001110000000", Active(view->trickSlotRow3));
        for (int32_t j = 0; j < 3; ++j)
        {
            const Vector3 p = view->trickSlotRow3->at(2 + j)->get_transform()->get_localPosition();
            // Each further card lies 0.01 higher than the one before, at 3.70, 3.71 and 3.72, so
            // overlapping cards have a fixed order from bottom to top.
            EXPECT_FLOAT_EQ(p.y, 3.7f + 0.01f * (float)j);
            EXPECT_NEAR(p.z - 2.0f, 0.06f, 1e-5f);  // row 2 (view position 3) shifts along z by 0.02 x 3
            EXPECT_FLOAT_EQ(p.x, (float)(2 + j));
        }
        // A sideways row shifts along x instead.
        fake_engine::Recorder().SetResult(kViewRandomInt, (int32_t)-3);
        Shown(1, 1);
        view->LayOutShownCards();
        // One card starts at slot 3, whose home is x 3 and z 1 in this row. The draw of -3 moves x
        // by -0.06, and z must stay exactly at 1.
        const Vector3 p = view->trickSlotRow2->at(3)->get_transform()->get_localPosition();
        EXPECT_NEAR(p.x - 3.0f, -0.06f, 1e-5f);
        EXPECT_FLOAT_EQ(p.z, 1.0f);
    }

    TEST_F(TwoDeckViewTest, EachCountStartsAtItsSlot)
    {
        // Up to six cards, the start moves one slot to the left for every two cards, which keeps
        // the play near the same middle. From seven on it stays at 0. The values equal 4 - (count
        // + 1) / 2 in whole numbers, but not below 0, and twelve cards fill the row exactly.
        const int32_t first[] = { 3, 3, 2, 2, 1, 1, 0, 0, 0, 0, 0, 0 };  // counts 1..12
        for (int32_t count = 1; count <= 12; ++count)
            EXPECT_EQ(TwoDeckTableView::FirstTrickSlot(count), first[count - 1]) << count;
    }

    TEST_F(TwoDeckViewTest, NoShownCardsOnlyPutTheRowBack)
    {
        // Slot 5 is moved away and switched on by hand, so the two effects can be told apart: the
        // layout must bring back its position but leave its active flag alone when there are no
        // cards.
        view->trickSlotRow1->at(5)->get_transform()->set_localPosition(Vector3(9.0f, 9.0f, 9.0f));
        view->trickSlotRow1->at(5)->get_gameObject()->SetActive(true);
        Shown(0, 0);
        view->LayOutShownCards();
        EXPECT_EQ(view->trickSlotRow1->at(5)->get_transform()->get_localPosition().x, 5.0f);
        EXPECT_EQ("000001000000", Active(view->trickSlotRow1));
        // ... and the watch step does nothing at all.
        ClipAt(0.5f);
        // Half-way through the clip both the start and the settle could be due, so the empty play
        // is what keeps the two flags false here.
        view->WatchPlayAnim1();
        EXPECT_FALSE(view->playStartFired || view->playSettleFired);
    }

    TEST_F(TwoDeckViewTest, TheWatchStepFiresTheStartAndTheSettleOnceAndLaysOutPastTheEnd)
    {
        // Two cards at position 1: they should first appear as two of the ten seat cards and later
        // as slots 3 and 4 of the second trick row.
        Shown(1, 2);
        view->BeginPlayAnim1();
        ClipAt(0.0f);  // frame 0: the clip is not running yet
        view->WatchPlayAnim1();
        EXPECT_FALSE(view->playStartFired);
        EXPECT_EQ("0000000000", Active(view->seatCardObjects->at(1)));

        ClipAt(2.0f / 25.0f);  // frame 2: the cards appear on the seat
        view->WatchPlayAnim1();
        EXPECT_TRUE(view->playStartFired);
        EXPECT_EQ("1100000000", Active(view->seatCardObjects->at(1)));
        ClipAt(14.0f / 25.0f);  // frame 14: they land in the trick row
        view->WatchPlayAnim1();
        EXPECT_TRUE(view->playSettleFired);
        // The settle does two things in one step: it hides the cards on the seat and shows them in
        // the trick row. If either half were left out, the cards would be seen twice or not at
        // all.
        EXPECT_EQ("0000000000", Active(view->seatCardObjects->at(1)));
        EXPECT_EQ("000110000000", Active(view->trickSlotRow2));

        // A clip that jumps past its end without the settle window still lays the cards out.
        Shown(2, 1);
        // The holder is switched on by hand because Part creates it inactive. Otherwise the check
        // at the end, that the finished clip hides its holder, would hold without the view doing
        // anything.
        view->playedSlots->at(2)->get_gameObject()->SetActive(true);
        view->BeginPlayAnim2();
        ClipAt(1.0f);  // frame 28
        view->WatchPlayAnim2();
        EXPECT_EQ("000100000000", Active(view->trickSlotRow3));
        EXPECT_FALSE(view->playedSlots->at(2)->get_gameObject()->get_activeSelf());
    }

    TEST_F(TwoDeckViewTest, TheBeginStepOffsetsTheSeatsHolderAndTheEndStepTakesItOff)
    {
        Shown(1, 1);
        view->BeginPlayAnim1();
        Vector3 p = view->playedSlots->at(1)->get_transform()->get_localPosition();
        // Holder 1 has its home at x 10 and z 0, so this variant's offset for that seat is -1.21
        // on x and -3.15 on z. The end step must bring back both values.
        EXPECT_NEAR(p.x, 10.0f - 1.21f, 1e-4f);
        EXPECT_NEAR(p.z, -3.15f, 1e-4f);
        view->EndPlayAnim1();
        p = view->playedSlots->at(1)->get_transform()->get_localPosition();
        EXPECT_NEAR(p.x, 10.0f, 1e-4f);
        EXPECT_NEAR(p.z, 0.0f, 1e-4f);

        // Variant 3 moves no holder at index 3; variant 4 keeps its offset until the next begin.
        Shown(3, 1);
        view->BeginPlayAnim3();
        EXPECT_EQ(view->playedSlots->at(3)->get_transform()->get_localPosition().x, 30.0f);
        view->BeginPlayAnim4();
        view->EndPlayAnim4();
        EXPECT_NEAR(view->playedSlots->at(3)->get_transform()->get_localPosition().x, 30.4f, 1e-4f);
        view->BeginPlayAnim1();
        // The begin step starts from the home position and adds this variant's offset for seat 3:
        // 30 + 1.42 = 31.42. Had it started from the 30.4 that was left behind, the offsets would
        // pile up with each play.
        EXPECT_NEAR(view->playedSlots->at(3)->get_transform()->get_localPosition().x, 31.42f, 1e-4f);
    }

    // [SECTION] Camera modes and the view's reset
    TEST_F(TwoDeckViewTest, TheCameraModesMoveTheDeclarerMarksAndTheSeatNumberText)
    {
        // With three players the third view position is left out, so index 2 has no mark to move.
        // The test's view still reports four seats, so the mapping must come from the rules'
        // player count.
        rules->playerCount = 3;
        view->ToggleCameraMode();
        EXPECT_TRUE(view->topView);
        EXPECT_TRUE(view->seatNumberText->get_activeSelf());
        // At three players seats 1-3 sit at view positions 1, 2 and 4.
        EXPECT_EQ(view->declarerMarks->at(0)->get_transform()->get_position().x, 100.0f);
        EXPECT_EQ(view->declarerMarks->at(1)->get_transform()->get_position().x, 101.0f);
        // This mark has no player, so it keeps the origin where it was created. The fourth mark
        // moves in its place to anchor 103.
        EXPECT_EQ(view->declarerMarks->at(2)->get_transform()->get_position().x, 0.0f);
        EXPECT_EQ(view->declarerMarks->at(3)->get_transform()->get_position().x, 103.0f);
        view->ToggleCameraMode();
        EXPECT_FALSE(view->topView);
        EXPECT_FALSE(view->seatNumberText->get_activeSelf());
        EXPECT_EQ(view->declarerMarks->at(0)->get_transform()->get_position().x, 200.0f);
        // Outside the play phase the tweened panel stays.
        EXPECT_EQ(view->tweenTarget->get_transform()->get_position().x, 0.0f);
    }

    TEST_F(TwoDeckViewTest, TheResetClearsTheRecordTypeHidesThePopupsAndPutsThePanelHome)
    {
        // The values are set to the opposite of what the reset should leave, so the checks below
        // cannot pass on a fresh table's defaults.
        rules->record.recordType = TwoDeckRules::kPlay;
        rules->clearSeatMarks = true;
        rules->compactApplied = rules->wideApplied = true;
        for (int32_t i = 0; i < 4; ++i)
            view->seatPopups->at(i)->SetActive(true);
        view->ResetTableView();
        EXPECT_EQ(rules->record.recordType, TwoDeckRules::kSeatSync);
        EXPECT_FALSE(rules->clearSeatMarks || rules->compactApplied || rules->wideApplied);
        EXPECT_EQ("0000", Active(view->seatPopups));
        // Reads the y value of the home position, 6, while the panel started at 0.
        EXPECT_EQ(view->tweenTarget->get_transform()->get_position().y, 6.0f);
    }

    // [SECTION] Outcome effects and banners
    TEST_F(TwoDeckViewTest, OutcomeCodesPlayTheirKindsStatesAndMarker)
    {
        // Runs one outcome and returns everything visible as text: the two marker flags, then each
        // noted animator call after a bar. It clears the list and both markers first, so a code's
        // result does not depend on the one tried before it.
        auto effect = [&](int32_t code) {
            ViewTestRules::calls.clear();
            view->extraObjects->at(0)->SetActive(false);
            view->extraObjects->at(1)->SetActive(false);
            view->ShowOutcome(code);
            std::string out = Active(view->extraObjects);
            for (const std::string& call : ViewTestRules::calls)
                out += "|" + call;
            return out;
        };
        EXPECT_EQ(effect(TwoDeckRules::kFixedResult), effect(TwoDeckRules::kBrokenByLittle));
        // Reads as: first marker on, second off, then one state for each of the two objects in
        // group B. The next case lights the other marker and plays three states on group A.
        EXPECT_EQ(effect(TwoDeckRules::kBrokenByLittle), "10|B0 outcome_s10|B1 outcome_s11");
        EXPECT_EQ(effect(TwoDeckRules::kBrokenBy40), "01|A0 outcome_s10|A1 outcome_s7|A2 outcome_s8");
        EXPECT_EQ(effect(TwoDeckRules::kMadeUnder40), "10|B0 outcome_s1|B1 outcome_s2");
        // A code without an effect of its own must leave both markers hidden and add no animator
        // call, so the text ends after the two flags.
        EXPECT_EQ(effect(96), "00");
        // Kind 6 looks the same made or broken.
        ViewTestRules::calls.clear();
        view->ShowOutcomeEffect(1, 6);
        // This has to be a copy, since the static list is emptied and filled again for the second
        // call before the two are compared.
        const std::vector<std::string> broken = ViewTestRules::calls;
        ViewTestRules::calls.clear();
        view->ShowOutcomeEffect(0, 6);
        EXPECT_EQ(broken, ViewTestRules::calls);
    }

    TEST_F(TwoDeckViewTest, ARunOfPairsThatIsAlsoATrumpPlayShowsOnlyTheRunBanner)
    {
        // The first argument stands for a run of pairs and the second for a trump play. With both
        // set, the run is shown and the trump banner must stay off; the second call shows that the
        // trump banner does come up when there is no run.
        view->ShowPlayEffect(1, 1);
        EXPECT_TRUE(view->pairRunEffect->get_activeSelf());
        EXPECT_FALSE(view->trumpPlayEffect->get_activeSelf());
        view->ShowPlayEffect(0, 1);
        EXPECT_TRUE(view->trumpPlayEffect->get_activeSelf());
    }

    TEST_F(TwoDeckViewTest, ASeatItemShowsItsTrumpHintOnlyWhileTheSeatHoldsTrumps)
    {
        TwoDeckRules::ObjectRef item = Part("seat item");
        Ref<game::UiItem> ui = AddScriptTo<game::UiItem>(item);
        TwoDeckRules::ObjectRef hint = Part(texts::kSeatHintChild);
        hint->get_transform()->SetParent(item->get_transform());
        // The item's text "2" counts from 1 and leads to entry 1 of trumpCountByView, which counts
        // from 0. An error in that step would read another seat's trumps.
        ui->stateText = quorax_test::Str("2");
        // The fake engine gives this result for the Find call itself, whichever name is asked for.
        // The test therefore shows what is done with the hint found, not that the name is the
        // right one.
        fake_engine::Recorder().SetObjectResult("MorvaEngine.Transform::Find(System.String)", hint->get_transform().GetObject());
        rules->trumpCountByView->at(1) = 0;
        view->ShowSeatHint(item);
        EXPECT_FALSE(hint->get_activeSelf());
        rules->trumpCountByView->at(1) = 3;
        view->ShowSeatHint(item);
        EXPECT_TRUE(hint->get_activeSelf());
        view->HideSeatHint(item);
        EXPECT_FALSE(hint->get_activeSelf());
    }

    // [SECTION] Kitty points and the hand end
    TEST_F(TwoDeckViewTest, KittyPointsAndTheirFactor)
    {
        rules->record.kitty = CardList::Create();
        EXPECT_EQ(rules->KittyPoints(), 0);
        // A 5 counts 5 points, a 10 and a 13 count 10 each, and the 2 counts nothing, which makes
        // 5 + 10 + 10 + 0 = 25.
        for (int32_t face : { 5, 10, 13, 2 })
            rules->record.kitty.cards->at(rules->record.kitty.count++) = Card{ 1, (uint8_t)face, 1, (int8_t)face };
        EXPECT_EQ(rules->KittyPoints(), 25);
        rules->pointsGained = 50;
        rules->record.attackerPoints = 80;
        view->ComputeKittyPoints();
        // The numbers fit together: 25 kitty points times the factor 2 are the 50 points gained,
        // and the attackers' 80 less those 50 leaves a base of 30.
        EXPECT_EQ(view->kittyFactor, 2);
        EXPECT_EQ(view->basePoints, 30);
        // Nothing but this rule digit changes between the two calls, and the factor drops from 2
        // to 1. The factor therefore also depends on the table's rules, not just on the points.
        rules->ruleDigits.digit4 = 1;
        view->ComputeKittyPoints();
        EXPECT_EQ(view->kittyFactor, 1);
        // With no points gained the factor is 0, even though the rule digit that gave 1 is still
        // set, so this case comes before the digit.
        rules->pointsGained = 0;
        view->ComputeKittyPoints();
        EXPECT_EQ(view->kittyFactor, 0);
    }

    TEST_F(TwoDeckViewTest, TheKittySummaryShowsOnlyWithKittyPointsAndPointsGained)
    {
        struct Case
        {
            int32_t kittyPoints, pointsGained;
            bool shown;
        };
        for (const Case& c : { Case{ 25, 0, false }, Case{ 0, 50, false }, Case{ 25, 50, true } })
        {
            // The panel is hidden before each case, so that a panel left open by one case cannot
            // pass for the result of the next.
            view->summaryPanel->SetActive(false);
            view->kittyPoints = c.kittyPoints;
            view->kittyFactor = 2;
            rules->pointsGained = c.pointsGained;
            // Calls the action itself and not the coroutine around it, so no wait has to be
            // stepped through.
            view->RunDelayedAction(TwoDeckTableView::kKittySummary, 0);
            EXPECT_EQ(view->summaryPanel->get_activeSelf(), c.shown) << c.kittyPoints << " " << c.pointsGained;
        }
    }

    TEST_F(TwoDeckViewTest, ADisposedDelayedActionStaysSilent)
    {
        view->pairRunEffect->SetActive(true);
        Ref<System::Collections::IEnumerator> action = view->DelayedAction(TwoDeckTableView::kHidePairRun, 0, 2.0f);
        EXPECT_TRUE(action->MoveNext());  // the wait
        // Disposing stops the coroutine at its wait. The next step must report the end without
        // running the action, so the banner that was on stays on.
        As<System::IDisposable>(action)->Dispose();
        EXPECT_FALSE(action->MoveNext());
        EXPECT_TRUE(view->pairRunEffect->get_activeSelf());
        Ref<System::Collections::IEnumerator> second = view->DelayedAction(TwoDeckTableView::kHidePairRun, 0, 2.0f);
        // Stepping by hand goes over the yielded wait without any time passing, so the loop runs
        // the coroutine to its end and the action takes place.
        while (second->MoveNext())
        {
        }
        EXPECT_FALSE(view->pairRunEffect->get_activeSelf());
    }

    // [SECTION] The trick history
    TEST_F(TwoDeckViewTest, TheHistoryPagesBackFromTheLastTrickAndClosesAtEitherEnd)
    {
        view->PageHistory(true);  // no trick
        // Page -1 means the browser is closed. Open pages count from 0, so with two tricks the
        // valid pages are 0 and 1.
        EXPECT_EQ(rules->historyPage, -1);
        EXPECT_FALSE(view->historyPanel->get_activeSelf());
        rules->trickIndex = 2;
        for (int32_t t = 0; t < 2; ++t)
        {
            // The history is indexed by seat first and by trick second. The second seat gets one
            // card in trick 0 and two in trick 1, so the number of visible cards tells which page
            // is shown.
            Ref<CardPile> pile = rules->trickHistory->at(1)->at(t);
            pile->count = t + 1;
        }
        view->PageHistory(false);  // forward while closed
        EXPECT_EQ(rules->historyPage, -1);
        view->PageHistory(true);
        // Opening starts at the last trick, which is trickIndex - 1 = 1. Only paging back opens
        // the browser; the forward step just before left it closed.
        EXPECT_EQ(rules->historyPage, 1);
        EXPECT_TRUE(view->historyPanel->get_activeSelf());
        EXPECT_EQ(Active(view->historyCardObjects->at(1)).substr(0, 3), "110");
        view->PageHistory(true);
        EXPECT_EQ(rules->historyPage, 0);
        // The second card from the page before must be hidden again: going from two cards to one
        // means that a page also switches off the slots it does not use.
        EXPECT_EQ(Active(view->historyCardObjects->at(1)).substr(0, 3), "100");
        view->PageHistory(true);  // back from the first trick
        EXPECT_EQ(rules->historyPage, -1);
        EXPECT_FALSE(view->historyPanel->get_activeSelf());
        view->PageHistory(true);
        view->PageHistory(false);  // past the last
        EXPECT_EQ(rules->historyPage, -1);
    }

    TEST_F(TwoDeckViewTest, ThirtyOneTricksShowTheThirtiethAndThreePlayersHideTheFourthRow)
    {
        // Thirty-one tricks would open page 30, but the page is held at 29.
        rules->trickIndex = 31;
        // Twenty cards are offered to a row of 18 slots. All 18 light up and the other two are
        // left out, so the fill has to stop at the row's length and not at the pile's count.
        rules->trickHistory->at(0)->at(29)->count = 20;  // more than a row holds
        view->PageHistory(true);
        EXPECT_EQ(rules->historyPage, 29);
        EXPECT_EQ(Active(view->historyCardObjects->at(0)), std::string(kHistorySlots, '1'));

        view->CloseHistory();
        rules->playerCount = TwoDeckRules::kThreePlayers;
        rules->trickIndex = 1;
        // Each of the three seats gets one card. They appear at view indexes 0, 1 and 3, which
        // leaves index 2 dark, the same mapping that the declarer marks follow.
        for (int32_t s = 0; s < 3; ++s)
            rules->trickHistory->at(s)->at(0)->count = 1;
        // Switched on beforehand, because it is created inactive and the check that paging hides
        // it would otherwise prove nothing.
        view->historyExtra->at(2)->SetActive(true);
        view->PageHistory(true);
        EXPECT_FALSE(view->historyExtra->at(2)->get_activeSelf());
        EXPECT_EQ(Active(view->historyCardObjects->at(2)).substr(0, 1), "0");  // view position 3 stays empty
        EXPECT_EQ(Active(view->historyCardObjects->at(3)).substr(0, 1), "1");
    }

    // [SECTION] Buttons and chat
    TEST_F(TwoDeckViewTest, BidButtonsStopAtTheRulesLimits)
    {
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the label draws UI images
        view->bidValueText = AddScript<game::TextLabel>("bid value");
        view->bidTierImage = Item("bid tier");
        // The bid on the table is 20 and it is the user's turn. A new bid must be lower: 10 goes
        // up to 15, but one more step of 5 would only equal the 20, so it is refused.
        rules->record.bid = 20;
        rules->record.turnSeat = 1;
        view->selectedBid = 10;
        view->OnClick(Item("td_bid_up"), nullptr);
        EXPECT_EQ(view->selectedBid, 15);
        view->OnClick(Item("td_bid_up"), nullptr);  // 20 is the bid to beat
        EXPECT_EQ(view->selectedBid, 15);
        // At 5 the down button has no further step, so the lowest bid stays as it is and does not
        // reach 0.
        view->selectedBid = 5;
        view->OnClick(Item("td_bid_down"), nullptr);
        EXPECT_EQ(view->selectedBid, 5);
        // The transform class is a setting of the fake engine that applies to objects created from
        // then on, so it is put back once the labels have been made.
        Engine().transformClass = nullptr;
    }

    TEST_F(TwoDeckViewTest, TheCardToggleSkipsLockedCardsAndEveryCardUnderAnOldPickLock)
    {
        Ref<game::CardItem> card = AddScript<game::CardItem>("card#1");
        Ref<game::UiItem> item = AddScriptTo<game::UiItem>(card->get_gameObject());
        item->actionName = quorax_test::Str("card#1");
        view->OnClick(item, nullptr);
        // A click sets just a request on the card and does not raise it itself, so the test clears
        // the flag by hand before each new attempt.
        EXPECT_TRUE(card->RaiseRequested);
        card->RaiseRequested = false;
        card->Locked = true;
        view->OnClick(item, nullptr);
        EXPECT_FALSE(card->RaiseRequested);
        card->Locked = false;
        view->pickLock = true;
        // The pick lock flag alone does not block a click: with it still set, a time of 0.1
        // refuses the card and 0.05 lets it through. The limit lies between the two values.
        view->pickLockTime = 0.1f;
        view->OnClick(item, nullptr);
        EXPECT_FALSE(card->RaiseRequested);
        view->pickLockTime = 0.05f;
        view->OnClick(item, nullptr);
        EXPECT_TRUE(card->RaiseRequested);
    }

    TEST_F(TwoDeckViewTest, AnEmptyChatChangesNothingAndTheCooldownOnlyAddsItsLine)
    {
        rules->chatCooldown = 0;
        // Nothing has been typed yet. The return value tells the caller that no chat was handled,
        // and neither the panel nor the cooldown may change.
        EXPECT_FALSE(view->SendChatInput());
        EXPECT_FALSE(view->chatPanel->get_activeSelf());
        EXPECT_EQ(rules->chatCooldown, 0);

        rules->chatCooldown = 7;
        view->chatInput->set_text(quorax_test::Str("hello"));
        // During the cooldown the text still counts as handled: the input is emptied and the panel
        // opens, but the one line added is the notice and not "hello". The cooldown stays at 7, so
        // trying again does not make the wait longer.
        EXPECT_TRUE(view->SendChatInput());
        EXPECT_EQ(rules->chatCooldown, 7);
        EXPECT_TRUE(System::String::IsNullOrEmpty(view->chatInput->get_text()));
        EXPECT_TRUE(view->chatPanel->get_activeSelf());
        ASSERT_EQ(TwoDeckTableView::chatLines->get_Count(), 1);
        EXPECT_EQ(quorax_test::Utf8(TwoDeckTableView::chatLines->get_Item(0)), texts::kChatCooldownText);
    }

    // [SECTION] Item binding
    class TwoDeckBindingTest : public TwoDeckViewTest
    {
    protected:
        // Creates an item with a text component and one argument, and binds it. The component has
        // to be there before BindItem runs, since that call writes the text into it.
        Ref<game::UiItem> Bound(const char* key, const char* arg)
        {
            Ref<game::UiItem> item = Item(key);
            AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->parameters = Array<Ref<System::String>>::New(1);
            item->parameters->at(0) = quorax_test::Str(arg);
            view->BindItem(item);
            return item;
        }
        // Returns an empty string both for an item without a text component and for one whose text
        // was not written, which is how the tests see that nothing was bound. Its name hides the
        // fixture's Shown(position, count) inside this class and its tests.
        static std::string Shown(const Ref<game::UiItem>& item)
        {
            Ref<MorvaEngine::UI::Text> text = item->GetComponent<MorvaEngine::UI::Text>();
            return text.Get() != nullptr ? quorax_test::Utf8(text->get_text()) : std::string();
        }
    };

    TEST_F(TwoDeckBindingTest, ResultNamesFollowTheThreePlayerMapping)
    {
        rules->playerCount = TwoDeckRules::kThreePlayers;
        for (int32_t i = 0; i < 4; ++i)
            rules->resultNames->at(i) = quorax_test::Str(("name" + std::to_string(i)).c_str());
        // With three players, argument 2 leads to entry 3, as the third view position is left out,
        // while argument 1 keeps its own entry.
        EXPECT_EQ(Shown(Bound("td_result_name", "2")), "name3");
        EXPECT_EQ(Shown(Bound("td_result_name", "1")), "name1");
    }

    // The result panel fills its rows as it shows: each view position's name and its deal total
    // at the user's room rate (bid 80, the opponents at 125: the declarer at seat 1 -12, the
    // others +4, at a rate of 10).
    TEST_F(TwoDeckBindingTest, TheResultPanelShowsEachPositionsNameAndAmountAsItOpens)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::TableConfig> rooms = New<game::TableConfig>();
        rooms->levelRecords = Array<Ref<game::LevelRecord>>::New(1);
        rooms->levelRecords->at(0) = New<game::LevelRecord>();
        rooms->levelRecords->at(0)->rate = 10;
        // The request singleton is shared between tests, so its table settings are kept here and
        // put back at the end.
        Ref<game::TableConfig> kept = api->get_TableConfig();
        api->set_TableConfig(rooms);
        api->get_MyPlayer()->LevelIndex = 0;
        view->tableRoot = Part("result");
        view->tableRoot->SetActive(false);
        std::vector<Ref<game::UiItem>> names, amounts;
        for (int32_t k = 0; k < 4; ++k)
            for (const char* key : { "td_result_name", "td_deal_amount" })
            {
                Ref<game::UiItem> item = Item(key);
                AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
                item->parameters = Array<Ref<System::String>>::New(1);
                item->parameters->at(0) = quorax_test::Str(std::to_string(k).c_str());
                // The items hang under the result root and are not bound here. Their texts can
                // appear only if opening the panel finds its children and binds them.
                item->get_transform()->SetParent(view->tableRoot->get_transform());
                (std::string(key) == "td_result_name" ? names : amounts).push_back(item);
            }
        // The four totals add up to 0, as the declarer pays 4 to each of the three others. Times
        // the rate of 10 this gives -120 and +40, where a gain carries a plus sign.
        const int32_t totals[4] = { -12, 4, 4, 4 };
        for (int32_t k = 0; k < 4; ++k)
        {
            rules->dealTotals->at(k) = totals[k];
            rules->resultNames->at(k) = quorax_test::Str(("name" + std::to_string(k)).c_str());
        }
        view->ShowHandResult();
        EXPECT_TRUE(view->tableRoot->get_activeSelf());
        const char* shown[4] = { "-120", "+40", "+40", "+40" };
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(Shown(names[(size_t)k]), "name" + std::to_string(k)) << k;
            EXPECT_EQ(Shown(amounts[(size_t)k]), shown[k]) << k;
        }
        api->set_TableConfig(kept);
    }

    TEST_F(TwoDeckBindingTest, TheBonusNetIsSignedAndZeroPlain)
    {
        rules->bonusTotals->at(1) = 30;
        rules->dealPartC->at(1) = 10;
        rules->dealPartB->at(1) = 5;
        // The net is the bonus total less both parts: 30 - 10 - 5 = 15. With a total of 15 nothing
        // remains, and the 0 is written without a sign.
        EXPECT_EQ(Shown(Bound("td_bonus", "1")), "+15");
        rules->bonusTotals->at(1) = 15;
        EXPECT_EQ(Shown(Bound("td_bonus", "1")), "0");
        EXPECT_EQ(Shown(Bound("td_bonus", "x")), "");  // an argument that is not a number binds nothing
    }

    TEST_F(TwoDeckBindingTest, WinIconsPickTheirSpritesByTheSignOfTheDealTotal)
    {
        view->resultSpritesA = Array<Ref<MorvaEngine::Sprite>>::New(2);
        view->resultSpritesB = Array<Ref<MorvaEngine::Sprite>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            view->resultSpritesA->at(i) = New<MorvaEngine::Sprite>();
            view->resultSpritesB->at(i) = New<MorvaEngine::Sprite>();
        }
        rules->dealTotals->at(0) = 0;
        // Makes a new item for each call, so a sprite left from an earlier binding cannot be
        // mistaken for the new one. The image must be attached before BindItem, which puts the
        // sprite into it.
        auto icon = [&](const char* key) {
            Ref<game::UiItem> item = Item(key);
            item->image = AddScriptTo<MorvaEngine::UI::Image>(item->get_gameObject());
            item->parameters = Array<Ref<System::String>>::New(1);
            item->parameters->at(0) = quorax_test::Str("0");
            view->BindItem(item);
            return item->image->get_sprite().Get();
        };
        // A total of 0 counts with the gains. The two arrays are ordered the opposite way: for 0
        // and above the icon takes entry 1 of the first array or entry 0 of the second, and a loss
        // swaps both.
        EXPECT_EQ(icon("td_win_icon"), view->resultSpritesA->at(1).Get());
        EXPECT_EQ(icon("td_win_icon_b"), view->resultSpritesB->at(0).Get());
        rules->dealTotals->at(0) = -5;
        EXPECT_EQ(icon("td_win_icon"), view->resultSpritesA->at(0).Get());
        EXPECT_EQ(icon("td_win_icon_b"), view->resultSpritesB->at(1).Get());
    }

    TEST_F(TwoDeckBindingTest, AMissingSeatResultLeavesTheItem)
    {
        // A seat without a result is a normal state that must leave the text alone. Once a result
        // exists, its unset parts are written as zeros.
        rules->seatResults->at(2) = nullptr;
        Ref<game::UiItem> item = Bound("td_seat_bonus", "2");
        EXPECT_EQ(Shown(item), "");
        rules->seatResults->at(2) = New<game::twodeck::SeatResult>();
        rules->seatResults->at(2)->bonusA = 4;
        EXPECT_EQ(Shown(Bound("td_seat_bonus", "2")), "A 4 B 0 C 0 contract 0");
    }

    // [SECTION] Per frame
    class TwoDeckFrameTest : public TwoDeckViewTest
    {
    protected:
        // Index of the first mouse button in the fake engine's key sets. The other buttons follow
        // it, so a test adds the view's button number to reach the one it wants.
        static constexpr size_t kMouse0 = 323;
        void SetUp() override
        {
            TwoDeckViewTest::SetUp();
            view->readyMarkUnseated = Part("ready unseated");
            rules->handCardItems = Array<Ref<game::CardItem>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
            {
                Ref<game::CardItem> item = AddScript<game::CardItem>("card");
                // Both cards get the same suit and face and are already raised, so they form a
                // pair that can be submitted as one play.
                item->Suit = 2;
                item->Face = 5;
                item->IsRaised = true;
                rules->handCardItems->at(i) = item;
            }
            // Set after the base set-up, because ResetDeal runs in there and the frame tests need
            // to start in the play phase.
            rules->record.recordType = TwoDeckRules::kPlay;
        }
        void TearDown() override
        {
            // The key sets belong to the fake engine and not to this fixture, so a key left
            // pressed or released would reach the next test's first frame.
            Engine().keysDown.reset();
            Engine().keysUp.reset();
            TwoDeckViewTest::TearDown();
        }
        int Sends() const
        {
            int n = 0;
            // A search that may match just at position 0 is a test for a prefix, so the animator
            // states and hand results in the same list are not counted.
            for (const std::string& call : ViewTestRules::calls)
                n += call.rfind("sent", 0) == 0 ? 1 : 0;
            return n;
        }
    };

    TEST_F(TwoDeckFrameTest, ARightClickSubmitsTheRaisedCardsOnlyAtTheUsersTurn)
    {
        // The release stays set for the whole test, so each Update sees a new right click and the
        // three frames differ only in the rules' state.
        Engine().keysUp.set(kMouse0 + TwoDeckTableView::kRightButton);
        rules->record.turnSeat = 2;
        view->Update();
        EXPECT_EQ(Sends(), 0);
        rules->record.turnSeat = 1;
        view->Update();
        EXPECT_EQ(Sends(), 1);
        EXPECT_EQ(rules->record.actorCards.count, 2);
        // In the burial only all eight go: two raised cards send nothing.
        rules->record.recordType = TwoDeckRules::kBurial;
        view->Update();
        EXPECT_EQ(Sends(), 1);
    }

    // The eighth card's release reaches the view before the picker raises that card: the bury
    // button is looked at again on the next frame, so it is usable without another release.
    TEST_F(TwoDeckFrameTest, TheBuryButtonCountsTheCardRaisedOnTheReleaseItself)
    {
        Ref<MorvaEngine::UI::Selectable> bury = AddScript<MorvaEngine::UI::Selectable>("bury");
        view->buryButton = bury->get_transform();
        rules->record.recordType = TwoDeckRules::kBurial;
        rules->record.turnSeat = 1;
        rules->handCardItems = Array<Ref<game::CardItem>>::New(TwoDeckRules::kKittySize);
        for (int32_t i = 0; i < TwoDeckRules::kKittySize; ++i)
        {
            Ref<game::CardItem> item = AddScript<game::CardItem>("card");
            item->Suit = 2;
            item->Face = (uint8_t)(3 + i);
            // Raises the first seven cards and leaves the last one down, which is the state the
            // view sees when the eighth click is released.
            item->IsRaised = i + 1 < TwoDeckRules::kKittySize;  // the eighth is still down
            rules->handCardItems->at(i) = item;
        }
        Engine().keysUp.set(kMouse0 + TwoDeckTableView::kLeftButton);
        view->Update();
        EXPECT_FALSE(bury->get_interactable()) << "seven raised at the release";
        rules->handCardItems->at(TwoDeckRules::kKittySize - 1)->IsRaised = true;  // the picker's turn
        // With the release cleared, the next Update has no input of its own, so a change of the
        // button must come from the look that the frame before left pending.
        Engine().keysUp.reset();
        view->Update();
        EXPECT_TRUE(bury->get_interactable()) << "eight raised: the next frame looks again";
        // Without a release the frame after looks no more: a lowered card waits for its release.
        rules->handCardItems->at(0)->IsRaised = false;
        view->Update();
        EXPECT_TRUE(bury->get_interactable());
    }

    // The scene's hand cards are picked through the table's picker (its camera, its layer), not
    // through the root's UI camera: a release on one at the user's lead looks there, and the
    // play button follows the card the picker raises on that release (the frame after).
    namespace hand_ray
    {
        constexpr const char* kRaycast = "MorvaEngine.Physics::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector3&,MorvaEngine.Vector3&,"
                                         "MorvaEngine.RaycastHit&,System.Single,System.Int32,MorvaEngine.QueryTriggerInteraction)";
        // The replacement below is a plain function without captures, so the card it reports and
        // the masks it sees are kept in variables of this namespace. The handle holds the collider
        // alive and lets native code reach it.
        QuoraxGCHandle s_Card = 0;
        std::vector<int32_t> s_Masks;
        // The parameters follow the signature in kRaycast one by one, since the engine calls this
        // through a bare pointer. It reports a hit on the card for any ray and notes the layer
        // mask, so the test can check how often and on which layer the view looked.
        bool HitTheCard(Vector3*, Vector3*, MorvaEngine::RaycastHit* hit, float, int32_t mask, int32_t)
        {
            s_Masks.push_back(mask);
            hit->m_Collider = Ref<MorvaEngine::Collider>::FromObject(QuoraxGCHandleGetTarget(s_Card));
            return true;
        }
    }

    TEST_F(TwoDeckFrameTest, AReleaseOnAHandCardLooksThroughThePickersCameraAndLayerAndFollowsTheRaise)
    {
        constexpr int32_t kPickLayer = 3;
        Ref<game::CardPicker> picker = AddScript<game::CardPicker>("picker");
        picker->RayCamera = Cast<MorvaEngine::Camera>(Engine().AddComponent(Engine().CreateGameObject("camera"), ClassOf<MorvaEngine::Camera>()));
        picker->PickLayer = kPickLayer;
        picker->MakeCurrent();
        Ref<MorvaEngine::UI::Selectable> play = AddScript<MorvaEngine::UI::Selectable>("play");
        rules->playButtons[0] = play->get_transform();
        rules->record.playerCount = 4;
        rules->record.turnSeat = 1;
        rules->record.leadCount = 0;
        rules->record.seats = Array<game::twodeck::SeatCards>::New(4);
        // The record's hand and the card items below describe the same two cards, 5 and 6 of one
        // suit and group. Items that differed from the hand would show cards that the user does
        // not hold.
        rules->record.seats->at(0).hand = Cards(2, 5);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<game::CardItem> item = rules->handCardItems->at(i);
            item->Suit = 1;
            item->Face = 5 + i;
            item->Group = 1;
            item->Order = 5 + i;
            item->IsRaised = false;
        }
        Ref<game::CardItem> card = rules->handCardItems->at(0);
        hand_ray::s_Card = QuoraxGCHandleNew(Engine().AddComponent(card->get_gameObject(), ClassOf<MorvaEngine::Collider>()).GetObject(), false);
        QuoraxAddInternalCall(hand_ray::kRaycast, reinterpret_cast<const void*>(&hand_ray::HitTheCard));
        // Switched off first, so that finding it on later can only be the view's doing.
        play->set_interactable(false);
        Engine().keysUp.set(kMouse0 + TwoDeckTableView::kLeftButton);
        view->Update();
        // Layer 3 becomes the mask 1 << 3, which is 8. The comparison with a list of one entry
        // also shows that a single ray was cast for this release.
        EXPECT_EQ(hand_ray::s_Masks, std::vector<int32_t>{ 1 << kPickLayer }) << "the picker's layer, once";
        EXPECT_FALSE(play->get_interactable()) << "nothing raised yet at the release";
        card->IsRaised = true;  // the picker's own update of the same release
        Engine().keysUp.reset();
        view->Update();
        EXPECT_TRUE(play->get_interactable()) << "the raised card is a lead: the next frame enables the button";
        // The button then sends the picked card itself.
        view->OnClick(Item("td_play"), nullptr);
        EXPECT_EQ(rules->record.actorCards.count, 1);
        EXPECT_EQ(rules->record.actorCards.cards->at(0).face, 5);
        // With no frame pending and no release, the button is left as it is.
        card->IsRaised = false;
        view->Update();
        EXPECT_TRUE(play->get_interactable());
        // The replaced engine call, the handle, the noted masks and the current picker are all
        // global. They are put back here so that later tests cast their rays through the fake
        // engine's own call again.
        Engine().Reinstall(hand_ray::kRaycast);
        QuoraxGCHandleFree(hand_ray::s_Card);
        hand_ray::s_Masks.clear();
        game::CardPicker::Current = nullptr;
    }

    TEST_F(TwoDeckFrameTest, EnterWithAnEmptyChatSendsNothingAndWithTextRunsTheCooldown)
    {
        for (int32_t key : { TwoDeckTableView::kReturnKey, TwoDeckTableView::kKeypadEnterKey })
        {
            // The key of the round before is cleared, so each round shows that its own key is
            // enough. The key then stays down over both frames, and just the text differs between
            // them.
            Engine().keysDown.reset();
            Engine().keysDown.set((size_t)key);
            TwoDeckTableView::chatLines->Clear();
            view->chatInput->set_text(System::String::Empty());
            rules->chatCooldown = 3;
            view->Update();
            EXPECT_EQ(TwoDeckTableView::chatLines->get_Count(), 0) << key;
            view->chatInput->set_text(quorax_test::Str("hi"));
            view->Update();
            EXPECT_EQ(TwoDeckTableView::chatLines->get_Count(), 1) << key;  // the cooldown line
            EXPECT_TRUE(System::String::IsNullOrEmpty(view->chatInput->get_text())) << key;
        }
    }

    TEST_F(TwoDeckFrameTest, TheTableValueShowsOnlyInTheTiltedCameraAndWhenNotNegative)
    {
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the label draws UI images
        view->seatGroup = New<game::SeatViewGroup>();
        view->seatGroup->Views = Array<Ref<game::SeatView>>::New(1);
        view->seatGroup->Views->at(0) = AddScript<game::SeatView>("seat view");
        view->tableValueLabel = AddScript<game::TextLabel>("table value");
        Ref<game::PlayerInfo> me = game::RequestApi::get_Instance()->get_MyPlayer();
        struct Case
        {
            bool topView;
            int32_t value;
            bool shown;
        };
        // The top view hides the value even when it is positive. In the tilted view 0 is a real
        // value and is shown, and just a negative number counts as having none.
        for (const Case& c : { Case{ true, 5, false }, Case{ false, -1, false }, Case{ false, 0, true }, Case{ false, 5, true } })
        {
            view->topView = c.topView;
            me->TableValue = c.value;
            view->RefreshSeatDisplay();
            EXPECT_EQ(view->tableValueLabel->get_gameObject()->get_activeSelf(), c.shown) << c.topView << " " << c.value;
        }
        Engine().transformClass = nullptr;
    }

    // [SECTION] The talk step, the table colour, the card counter and the records
    TEST_F(TwoDeckViewTest, TheTalkStepShowsAFrameEveryTenthStepAndEndsOnFrameZeroAtSixty)
    {
        Ref<Array<Ref<MorvaEngine::Material>>> materials = view->get_TalkMaterials();
        ASSERT_EQ(materials->get_Length(), 4) << "one per player";
        // Only player 1 gets a material, so the same table also offers seats without one for the
        // last part of the test.
        materials->at(1) = New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>());
        Ref<Array<Ref<MorvaEngine::Texture>>> frames = view->get_TalkFrames()->at(1);
        ASSERT_EQ(frames->get_Length(), 4);
        for (int32_t f = 0; f < 4; ++f)
            frames->at(f) = Ref<MorvaEngine::Texture>::FromObject(
                fake_engine::NewEngineObject(ClassOf<MorvaEngine::Texture>(), ("frame" + std::to_string(f)).c_str()));
        // Finds the shown frame by comparing the texture objects themselves, and gives -1 when the
        // material holds none of the four.
        auto shown = [&]() -> int32_t {
            Ref<MorvaEngine::Texture> t = materials->at(1)->get_texture();
            for (int32_t f = 0; f < 4; ++f)
                if (t.Get() == frames->at(f).Get())
                    return f;
            return -1;
        };
        std::string changes;
        int32_t last = shown();
        for (int32_t step = 1; step <= 60; ++step)
        {
            view->SetVariantState(1, true);
            // Writes an entry at each tenth step and also whenever the frame changes. A change at
            // any other step would add an entry, so the one expected string also proves that
            // nothing moves in between.
            if (shown() != last || step % 10 == 0)
            {
                changes += std::to_string(step) + ":" + std::to_string(shown()) + " ";
                last = shown();
            }
            if (step < 60)
                ASSERT_TRUE(view->variantFlag) << step;
        }
        // The frame is the step divided by 10, taken modulo 3: step 20 gives 2, step 30 returns to
        // 0 and step 60 ends on 0. The fourth texture is not shown in this run.
        EXPECT_EQ(changes, "10:1 20:2 30:0 40:1 50:2 60:0 ");
        EXPECT_FALSE(view->variantFlag);
        EXPECT_EQ(view->variantCounter, 0);
        EXPECT_EQ(view->talkCounter, 0);
        // A seat without its material only keeps the flag and the seat; false stops at once.
        view->SetVariantState(2, true);
        EXPECT_TRUE(view->variantFlag);
        // The seat is kept counting from 1, so index 2 is stored as 3. The step counter stays at 0
        // because there is no material to animate.
        EXPECT_EQ(view->variantCounter, 3);
        EXPECT_EQ(view->talkCounter, 0);
        view->SetVariantState(1, false);
        EXPECT_FALSE(view->variantFlag);
        EXPECT_EQ(view->talkCounter, 0);
    }

    TEST_F(TwoDeckViewTest, TheColourClickShowsThePanelAndHandsThePickerTheTableRenderers)
    {
        const MorvaEngine::Color cloth(0.25f, 0.5f, 0.75f, 1.0f);
        view->colorPanel = Part("colour panel");
        view->tableRenderers = Array<Ref<MorvaEngine::Renderer>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<MorvaEngine::Renderer> r = Cast<MorvaEngine::Renderer>(Engine().AddComponent(Part("cloth"), ClassOf<MorvaEngine::Renderer>()));
            r->set_material(New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>()));
            // Each renderer gets a material of its own with a known colour, so the blue part of
            // 0.75 read later must come from the table and not from a default.
            r->get_material()->SetColor(quorax_test::Str(game::MaterialColorUtil::kColorProperty), cloth);
            view->tableRenderers->at(i) = r;
        }
        // Without a picker the panel still shows.
        view->OnClick(Item("td_colour"), nullptr);
        EXPECT_TRUE(view->colorPanel->get_activeSelf());
        view->HideColorPanel();
        EXPECT_FALSE(view->colorPanel->get_activeSelf());
        view->colorPicker = AddScript<game::MaterialColorUtil>("picker");
        view->colorPicker->Picker = AddScript<game::ColourPicker>("wheel");
        view->OnClick(Item("td_colour"), nullptr);
        EXPECT_TRUE(view->colorPanel->get_activeSelf());
        // The picker receives the view's own array and not a copy, so both name the same
        // renderers.
        EXPECT_EQ(view->colorPicker->Targets.Get(), view->tableRenderers.Get());
        EXPECT_FLOAT_EQ(view->colorPicker->CurrentColor.b, 0.75f) << "the first renderer's colour is read";
        // No renderers: nothing is handed over.
        Ref<game::MaterialColorUtil> idle = AddScript<game::MaterialColorUtil>("idle");
        view->colorPicker = idle;
        view->tableRenderers = Array<Ref<MorvaEngine::Renderer>>::New(0);
        view->OnClick(Item("td_colour"), nullptr);
        // With an empty array the new picker must stay untouched, which shows as targets that are
        // still null.
        EXPECT_EQ(idle->Targets.Get(), nullptr);
        // A saved colour reaches the table's renderers through the view's listener.
        view->tableRenderers = Array<Ref<MorvaEngine::Renderer>>::New(1);
        view->tableRenderers->at(0) = Cast<MorvaEngine::Renderer>(Engine().AddComponent(Part("cloth2"), ClassOf<MorvaEngine::Renderer>()));
        view->tableRenderers->at(0)->set_material(New<MorvaEngine::Material>(Ref<MorvaEngine::Shader>()));
        view->OnTableColourChanged(MorvaEngine::Color(0.0f, 1.0f, 0.0f, 1.0f));
        EXPECT_FLOAT_EQ(view->tableRenderers->at(0)->get_material()->GetColor(quorax_test::Str(game::MaterialColorUtil::kColorProperty)).g, 1.0f);
    }

    class TwoDeckCounterTest : public TwoDeckViewTest
    {
    protected:
        static constexpr const char* kCloneSingle = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
        static constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
        void SetUp() override
        {
            TwoDeckViewTest::SetUp();
            counter = AddScript<game::twodeck::CardCounter>("counter");
            // The counter and its titles start hidden, so a test can see that showing cards
            // switches on the counter itself and the one title that fits.
            counter->get_gameObject()->SetActive(false);
            counter->titles = Parts("title", 2);
            counter->cardTemplate = Part("card");
            counter->rowHeight = 30.0f;
            view->cardCountPanel = Part("count panel");
            view->cardCounter = counter;
        }
        // Lines up one prepared object for each clone the counter will ask for, handed out in
        // order. The number must match the cards that will be shown: 3 for a kitty of three, 4 for
        // two seats with two cards each.
        void QueueCards(int32_t n)
        {
            for (int32_t i = 0; i < n; ++i)
                fake_engine::Recorder().QueueObjectResult(kCloneSingle, Part("clone", true).GetObject());
        }
        Vector3 At(int32_t i) { return counter->shownCards->get_Item(i)->get_transform()->get_localPosition(); }

        Ref<game::twodeck::CardCounter> counter;
    };

    TEST_F(TwoDeckCounterTest, TheKittyIsOneRowUnderTheKittyTitleAndHideClearsIt)
    {
        rules->record.recordType = 4;  // not yet the play: nothing
        view->OnClick(Item("td_count_kitty"), nullptr);
        EXPECT_FALSE(view->cardCountPanel->get_activeSelf());
        rules->record.recordType = TwoDeckRules::kPlay;
        rules->record.kitty = Cards(3);
        QueueCards(3);
        view->OnClick(Item("td_count_kitty"), nullptr);
        EXPECT_TRUE(view->cardCountPanel->get_activeSelf());
        EXPECT_TRUE(counter->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Active(counter->titles), "10");
        EXPECT_EQ(counter->get_RowCount(), 1);
        ASSERT_EQ(counter->shownCards->get_Count(), 3);
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(At(i).x, 25.0f * (float)i) << i;
            EXPECT_EQ(At(i).y, 0.0f) << i;
            EXPECT_EQ(counter->shownCards->get_Item(i)->get_transform()->get_parent().Get(), counter->get_transform().Get()) << i;
        }
        // The recorder counts from the start of the test, so the number is noted first and the
        // check looks at the three calls added by hiding.
        const size_t destroyed = fake_engine::Recorder().Count(kDestroy);
        view->OnClick(Item("td_count_hide"), nullptr);
        EXPECT_FALSE(view->cardCountPanel->get_activeSelf());
        EXPECT_FALSE(counter->get_gameObject()->get_activeSelf());
        EXPECT_EQ(fake_engine::Recorder().Count(kDestroy), destroyed + 3);
        EXPECT_EQ(counter->get_RowCount(), 0);
    }

    TEST_F(TwoDeckCounterTest, TheRevealedCardsAreOneRowPerSeatThatHoldsCards)
    {
        rules->revealCounts = Array<int32_t>::New(4);
        rules->revealedCards = Array<CardList>::New(4);
        // All four seats get two cards, so the lists alone cannot explain the result: what decides
        // is revealCounts, which names seats 0 and 2.
        for (int32_t seat = 0; seat < 4; ++seat)
            rules->revealedCards->at(seat) = Cards(2);
        rules->revealCounts->at(0) = 2;
        rules->revealCounts->at(2) = 2;  // seats 1 and 3 count nothing: their lists are emptied
        QueueCards(4);
        view->OnClick(Item("td_count_reveal"), nullptr);
        EXPECT_TRUE(view->cardCountPanel->get_activeSelf());
        EXPECT_EQ(Active(counter->titles), "01");
        EXPECT_EQ(counter->get_RowCount(), 2);
        ASSERT_EQ(counter->shownCards->get_Count(), 4);
        // Index 3 is the second card of the second row: one step of 25 to the right and one row
        // height of 30 down. Rows are packed without gaps, so seat 2 takes the second row and not
        // the third.
        EXPECT_EQ(At(3).x, 25.0f);
        EXPECT_EQ(At(3).y, -30.0f) << "the second row one row height down";
        EXPECT_EQ(rules->revealedCards->at(1).count, 0);
        // Nobody counts: the notice, no counter.
        rules->revealCounts->at(0) = 0;
        rules->revealCounts->at(2) = 0;
        view->cardCountPanel->SetActive(false);
        view->OnClick(Item("td_count_reveal"), nullptr);
        EXPECT_FALSE(view->cardCountPanel->get_activeSelf());
        // A counter without its card template shows its title and logs.
        counter->cardTemplate = nullptr;
        // Catches the log message that the missing template causes. No clone is queued for this
        // call, since without a template there is nothing to copy.
        GameLogCapture log;
        Ref<Array<CardList>> one = Array<CardList>::New(1);
        one->at(0) = Cards(2);
        counter->Show(one, false, 25.0f);
        EXPECT_EQ(counter->get_RowCount(), 0);
        EXPECT_EQ(Active(counter->titles), "10");
    }

    TEST_F(TwoDeckViewTest, TheRecordsFillThePanelsListOrShowItsEmptyObject)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        view->recordList = AddScript<game::ListView>("records");
        view->recordEmpty = Part("no records", true);
        api->textA = nullptr;
        view->ShowRecords();
        EXPECT_TRUE(view->recordEmpty->get_activeSelf()) << "no text: nothing changes";
        EXPECT_FALSE(view->recordListFilled);
        struct Case { const char* text; bool empty; int32_t rows; };
        const Case cases[] = {
            { "not json", true, 0 },
            { "[]", true, 0 },
            { R"([{"name":"Spring cup","amount":125000,"count":3},{"name":"Daily","amount":40,"count":1}])", false, 2 },
        };
        for (const Case& c : cases)
        {
            // Sets the object to the opposite of what the case expects, so ShowRecords has to
            // change it each time. Text that is not JSON is treated like an empty list.
            view->recordEmpty->SetActive(!c.empty);
            api->textA = quorax_test::Str(c.text);
            view->ShowRecords();
            EXPECT_EQ(view->recordEmpty->get_activeSelf(), c.empty) << c.text;
            EXPECT_EQ(view->recordListFilled, !c.empty) << c.text;
        }
        ASSERT_EQ(view->recordList->items->get_Count(), 2);
        // Follows the path from the list to the data: an item of the list is an entry, and its
        // data is the row that was read from the text.
        Ref<game::RecordRow> first = As<game::RecordRow>(As<game::ListEntry>(view->recordList->items->get_Item(0))->data);
        ASSERT_NE(first.Get(), nullptr);
        EXPECT_EQ(quorax_test::Utf8(first->name), "Spring cup");
        EXPECT_EQ(first->amount, 125000);
        EXPECT_EQ(first->count, 3);
        api->textA = nullptr;
    }

    TEST_F(TwoDeckViewTest, TheAutoPlayButtonActsForTheUserAtOnceAtAnOpenTable)
    {
        rules->set_StateObject(Part("overlay"));
        // The rules and the view get the same overlay object, so switching auto-play shows or
        // hides one thing, whichever of the two does it.
        view->autoPlayMask = rules->get_StateObject();
        Ref<game::PlayerInfo> me = game::RequestApi::get_Instance()->get_MyPlayer();
        me->State = 4;  // playing
        rules->record.recordType = 4;
        rules->record.turnSeat = (uint8_t)rules->mySeatValue;
        rules->record.playerCount = 4;
        rules->record.seats = Array<game::twodeck::SeatCards>::New(4);
        // The user holds ten cards and the others none. That is more than the eight a burial
        // needs, so the automatic step has to choose which ones to send.
        for (int32_t i = 0; i < 4; ++i)
            rules->record.seats->at(i).hand = Cards(i == 0 ? 10 : 0);
        ViewTestRules::calls.clear();
        view->OnClick(Item("td_auto_on"), nullptr);
        EXPECT_TRUE(rules->autoPlay);
        EXPECT_TRUE(view->autoPlayMask->get_activeSelf());
        // The burial step ran at once: the last eight cards went out.
        EXPECT_EQ(ViewTestRules::calls, std::vector<std::string>{ "sent 4" });
        view->OnClick(Item("td_auto_off"), nullptr);
        EXPECT_FALSE(rules->autoPlay);
        EXPECT_FALSE(view->autoPlayMask->get_activeSelf());
    }

    TEST_F(TwoDeckBindingTest, TheUnitValueOfTheUsersRoomEntryAndTheDealAmount)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::TableConfig> rooms = New<game::TableConfig>();
        rooms->levelRecords = Array<Ref<game::LevelRecord>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
        {
            rooms->levelRecords->at(i) = New<game::LevelRecord>();
            rooms->levelRecords->at(i)->rate = 10 * (i + 1);
        }
        Ref<game::TableConfig> kept = api->get_TableConfig();
        api->set_TableConfig(rooms);
        api->get_MyPlayer()->LevelIndex = 1;
        rules->dealTotals->at(1) = 3;
        rules->dealTotals->at(2) = -2;
        // LevelIndex 1 picks the second entry, whose rate is 20. The deal amounts are then 3 x 20
        // = +60 and -2 x 20 = -40.
        EXPECT_EQ(Shown(Bound("td_unit", "0")), "20");
        EXPECT_EQ(Shown(Bound("td_deal_amount", "1")), "+60");
        EXPECT_EQ(Shown(Bound("td_deal_amount", "2")), "-40");
        EXPECT_EQ(Shown(Bound("td_deal_amount", "x")), "") << "key 19 needs a number";
        // A seat value outside the entries: logged with the count, nothing bound.
        api->get_MyPlayer()->LevelIndex = 2;
        {
            GameLogCapture log;
            EXPECT_EQ(Shown(Bound("td_unit", "0")), "");
            EXPECT_TRUE(log.Contains("entries: 2"));
        }
        // Without any table settings there is no rate, so the amount stays unwritten although the
        // deal total is still 3.
        api->set_TableConfig(nullptr);
        EXPECT_EQ(Shown(Bound("td_deal_amount", "1")), "");
        api->set_TableConfig(kept);
    }

    TEST_F(TwoDeckBindingTest, RecordRowsShowTheirNameShortAmountOrCountAndTheButtonItsText)
    {
        Ref<game::RecordRow> row = New<game::RecordRow>();
        row->name = quorax_test::Str("Spring cup");
        row->amount = 125000;
        row->count = 3;
        // Makes a record row's text item, with or without the holder that carries the row. The
        // holder must be filled before BindItem, which reads the row from it.
        auto rowItem = [&](const char* key, bool withData) {
            Ref<game::UiItem> item = Item(key);
            AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->parameters = Array<Ref<System::String>>::New(1);
            item->parameters->at(0) = quorax_test::Str("td_record_row");
            if (withData)
            {
                item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
                item->valueHolder->SetRootValue(row);
            }
            view->BindItem(item);
            return item;
        };
        EXPECT_EQ(Shown(rowItem("td_row_name", true)), "Spring cup");
        // The amount is shortened to units of ten thousand: 125000 becomes 12.5 followed by the
        // unit's text.
        EXPECT_EQ(Shown(rowItem("td_row_amount", true)), std::string("12.5") + game::AmountFormat::kTenThousands);
        EXPECT_EQ(Shown(rowItem("td_row_other", true)), "");
        // Without a data holder the record list is shown, once.
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // The object starts hidden and the stored text is an empty list, so finding it active
        // shows that binding the item ran the whole record display.
        view->recordEmpty = Part("no records");
        api->textA = quorax_test::Str("[]");
        rowItem("td_row_name", false);
        EXPECT_TRUE(view->recordEmpty->get_activeSelf());
        // The records button shows the second stored text after its prefix, when there is one.
        auto button = [&]() {
            Ref<game::UiItem> item = Item("td_records_label");
            AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->parameters = Array<Ref<System::String>>::New(1);
            item->parameters->at(0) = quorax_test::Str("td_records_button");
            view->BindItem(item);
            return Shown(item);
        };
        // With no stored text the label stays empty, and the prefix alone is not written either.
        api->textB = nullptr;
        EXPECT_EQ(button(), "");
        api->textB = quorax_test::Str("12 wins");
        EXPECT_EQ(button(), "Records 12 wins");
        // The stored texts live in the request singleton, which outlasts this test, so both are
        // cleared at the end.
        api->textA = nullptr;
        api->textB = nullptr;
    }
}
