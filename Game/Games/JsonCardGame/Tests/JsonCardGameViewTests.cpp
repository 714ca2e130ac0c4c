/*
 * Builds the card table's screen by hand on the fake engine, feeds it JSON states and checks the
 * slots, labels, marks, buttons and sent commands. SetUp fills the controller and queues the
 * clones that CreateCardSlots takes, without running Awake, so the view is not yet listening to a
 * game. Show therefore feeds the text to the fixture's game and passes the resulting state to the
 * view itself. The tests of Awake and Start use the real handler path instead, and the send tests
 * read the frames that clicks put on a loopback connection. The card selection is static and
 * shared, so it is cleared around each test.
 */
#include "Game/Games/JsonCardGame/Tests/JsonCardTestSupport.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/CardMesh.h"
#include "Game/Common/GameRoot.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/Tests/Support/ServedAssets.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Games/JsonCardGame/JsonCardGameController.h"
#include "Game/Games/JsonCardGame/JsonCardGameView.h"
#include "Game/Common/TextLabel.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Text.h"

namespace json_card_game_view_tests
{
    using namespace json_card_test;
    using quorax_test::Str;
    using quorax_test::Utf8;
    using game::CardMesh;
    using game::CardSelection;
    using game::jsoncard::JsonCardGame;
    using game::jsoncard::JsonCardGameController;
    using game::jsoncard::JsonCardGameView;
    using game::jsoncard::JsonCardState;
    using MorvaEngine::Vector3;
    using ObjectRef = Ref<MorvaEngine::GameObject>;
    namespace t = game::jsoncard::texts;

    // The call name under which the recorder queues clone results. Every clone the view makes
    // needs an object queued here beforehand, in the order the clones are made.
    constexpr const char* kJsonViewClone = "MorvaEngine.Object::Internal_CloneSingle(MorvaEngine.Object)";
    // The hand is 600 wide, which gives round spread steps: 37.5 for 16 cards and 24 for 25.
    constexpr float kStartX = -300.0f;
    constexpr float kEndX = 300.0f;
    constexpr float kStartY = -200.0f;
    constexpr float kStartZ = 5.0f;

    class JsonCardViewTest : public JsonCardTest
    {
    protected:
        void SetUp() override
        {
            JsonCardTest::SetUp();
            // The selection is static, so one left by an earlier test would raise a slot here.
            CardSelection::Selected = nullptr;
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the labels draw UI images
            atlas = MakeAtlas(CardMesh::kThirteenColumns, CardMesh::kSuitColumns, 5);
            // This local is the scene object and hides the fixture's game of the same name until
            // SetUp ends.
            ObjectRef table = Engine().CreateGameObject("Table");
            controller = AddScriptTo<JsonCardGameController>(table);
            view = AddScriptTo<JsonCardGameView>(table);
            view->view = controller;
            controller->slotParent = Engine().CreateGameObject("Slots")->get_transform();
            controller->slotTemplate = MakeCard(atlas, "slot")->get_gameObject();
            controller->seatParent = Engine().CreateGameObject("Seats")->get_transform();
            controller->handStart = Vector3(kStartX, kStartY, kStartZ);
            // Y and z differ from those of handStart, so a slot that took either from the wrong
            // end would fail the layout test.
            controller->handEnd = Vector3(kEndX, 0.0f, 0.0f);
            controller->seatLabels = Array<Ref<game::TextLabel>>::New(kPlayers);
            controller->seatMarkers = Array<ObjectRef>::New(kPlayers);
            controller->shownCards = Array<Ref<CardMesh>>::New(kPlayers);
            for (int32_t i = 0; i < kPlayers; ++i)
            {
                controller->seatLabels->at(i) = AddScript<game::TextLabel>("label");
                controller->seatMarkers->at(i) = Engine().CreateGameObject("marker");
                controller->shownCards->at(i) = MakeCard(atlas, "shown");
            }
            controller->turnButton1 = Engine().CreateGameObject("turn1")->get_transform();
            controller->turnButton2 = Engine().CreateGameObject("turn2")->get_transform();
            controller->doneMarker = Engine().CreateGameObject("done");
            // One separate object per slot, queued before CreateCardSlots runs; a shared one would
            // make all slots move and hide together.
            for (int32_t i = 0; i < JsonCardGameView::kSlotCount; ++i)
                fake_engine::Recorder().QueueObjectResult(kJsonViewClone, MakeCard(atlas, "slotClone")->get_gameObject().GetObject());
            view->CreateCardSlots();
        }
        void TearDown() override
        {
            CardSelection::Selected = nullptr;
            Engine().transformClass = nullptr;
            JsonCardTest::TearDown();
        }

        // Hands the state over by hand, since no handler is registered without Awake. A text that
        // does not read leaves table->state null, so this is also how a null state reaches the
        // view. A managed exception becomes a test failure that carries its text, and the test
        // goes on after it.
        void Show(const std::string& json)
        {
            Feed(json);
            try
            {
                view->OnStateChanged(table->state);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                ADD_FAILURE() << Utf8(w.Exception()->ToString());
            }
        }
        // Slots are numbered from the left in hand order, 0 to 24; slot i shows the hand's card at
        // index i.
        Ref<CardMesh> Slot(int32_t i) { return view->cardSlots->get_Item(i); }
        static bool Active(const ObjectRef& object) { return object->get_activeSelf(); }
        static bool Active(const Ref<MorvaEngine::Component>& c) { return c->get_gameObject()->get_activeSelf(); }
        int32_t ActiveSlots()
        {
            int32_t n = 0;
            for (int32_t i = 0; i < view->cardSlots->get_Count(); ++i)
                n += Active(Slot(i)->get_gameObject()) ? 1 : 0;
            return n;
        }
        // Works the card number back from the atlas cell the mesh draws, so the tests check the
        // picture and not a stored number. Cell (7, 0) is card 7, and each step of the second part
        // adds kSuitColumns.
        int32_t CardOf(const Ref<CardMesh>& card)
        {
            const std::pair<int32_t, int32_t> cell = CellOf(card, atlas);
            return cell.second * CardMesh::kSuitColumns + cell.first;
        }
        // Cards 1 to n, so that slot i must show card i + 1; Cards(3) is 1, 2, 3.
        static std::vector<int32_t> Cards(int32_t n)
        {
            std::vector<int32_t> cards;
            for (int32_t i = 0; i < n; ++i)
                cards.push_back(i + 1);
            return cards;
        }
        // The user at seat 0 with a hand of n cards, the own turn.
        std::string MyHandState(int32_t n, int32_t phase = JsonCardState::kPlayPhase, bool done = false)
        {
            // The last seat is -1 because a state that names the user's own seat there clears the
            // selection.
            return StateJson(phase, 0, -1, { Valued(1, Cards(n), done), Valued(2), Valued(3), Valued(4) });
        }
        // The name is split at '#': the first part chooses the action, and a later part can carry
        // an argument such as a view position.
        Ref<game::UiItem> Item(const char* name) { return AddScript<game::UiItem>(name); }

        // Shared by all cards of the fixture, so CardOf can look up any mesh's cell in the one
        // grid.
        Ref<game::MeshUVGrid> atlas;
        Ref<JsonCardGameController> controller;
        Ref<JsonCardGameView> view;
    };

    // [SECTION] The hand
    struct HandLayoutCase
    {
        int32_t cards;
        // Smaller than cards once the hand is longer than the 25 slots.
        int32_t shown;
        float step;
    };

    class JsonCardHandLayoutTest : public JsonCardViewTest, public ::testing::WithParamInterface<HandLayoutCase> {};

    // Each slot's place is counted from handStart: with 16 cards, slot 2 is at x = -300 + 2 * 37.5
    // = -225 and z = 5 - 0.2 = 4.8.
    TEST_P(JsonCardHandLayoutTest, SlotsStepAlongXAndComeForwardInZ)
    {
        const HandLayoutCase c = GetParam();
        Show(MyHandState(c.cards));
        // Stops the test here on a wrong count, since the loop below relies on these slots being
        // shown.
        ASSERT_EQ(ActiveSlots(), c.shown);
        for (int32_t i = 0; i < c.shown; ++i)
        {
            const Vector3 p = Slot(i)->get_transform()->get_localPosition();
            EXPECT_FLOAT_EQ(p.x, kStartX + c.step * (float)i) << i;
            EXPECT_FLOAT_EQ(p.y, kStartY) << i;
            EXPECT_FLOAT_EQ(p.z, kStartZ - 0.1f * (float)i) << i;
            EXPECT_EQ(CardOf(Slot(i)), i + 1) << i;
        }
    }

    // 15 and 16 stand on both sides of the change to spreading. With 15 cards the last slot is at
    // -300 + 14 * 46.62 = 352.68, beyond handEnd; with 16 it is at 262.5, one step short of it,
    // because the width is divided by n and not n - 1. A hand of 30 is cut to 25 first, so its
    // step is 24 and not 20.
    INSTANTIATE_TEST_SUITE_P(Hands, JsonCardHandLayoutTest,
                             ::testing::Values(HandLayoutCase{ 1, 1, 46.62f }, HandLayoutCase{ 15, 15, 46.62f },
                                               HandLayoutCase{ 16, 16, (kEndX - kStartX) / 16.0f }, HandLayoutCase{ 25, 25, (kEndX - kStartX) / 25.0f },
                                               HandLayoutCase{ 30, 25, (kEndX - kStartX) / 25.0f }));

    TEST_F(JsonCardViewTest, TheSelectedCardIsRaisedAndCardsOutsideTheDeckHideTheirSlot)
    {
        // Set before the state is shown, because the redraw reads the selection; slot 2 then
        // stands at y = -180 and its neighbours at -200.
        CardSelection::Selected = Slot(2);
        game_test::GameLogCapture log;
        // 54 and -1 lie just outside the range and 53 is its last card. The hidden slots 3 and 4
        // leave a gap: card 53 stays in slot 5 and does not move up.
        Show(StateJson(JsonCardState::kPlayPhase, 1, -1, { Valued(1, { 4, 5, 6, 54, -1, 53 }), Valued(2), Valued(3), Valued(4) }));
        EXPECT_FLOAT_EQ(Slot(2)->get_transform()->get_localPosition().y, kStartY + 20.0f);
        EXPECT_FLOAT_EQ(Slot(1)->get_transform()->get_localPosition().y, kStartY);
        EXPECT_FALSE(Active(Slot(3)->get_gameObject()));
        EXPECT_FALSE(Active(Slot(4)->get_gameObject()));
        EXPECT_TRUE(Active(Slot(5)->get_gameObject()));
        EXPECT_EQ(CardOf(Slot(5)), 53);
        EXPECT_TRUE(log.Contains(std::string(t::kBadCardLog) + "54"));
        EXPECT_TRUE(log.Contains(std::string(t::kBadCardLog) + "-1"));
        // The own play comes back as the last seat: the selection is cleared.
        Show(StateJson(JsonCardState::kPlayPhase, 1, 0, { Valued(1, { 4, 5, 6 }), Valued(2), Valued(3), Valued(4) }));
        // The slot is down again after the same state, so the selection has to be cleared before
        // the hand is redrawn.
        EXPECT_EQ(CardSelection::Selected.Get(), nullptr);
        EXPECT_FLOAT_EQ(Slot(2)->get_transform()->get_localPosition().y, kStartY);
    }

    TEST_F(JsonCardViewTest, AFinishedGameEmptiesTheHandAndHidesTheDoneMarker)
    {
        Show(MyHandState(5, JsonCardState::kPlayPhase, true));
        EXPECT_EQ(ActiveSlots(), 5);
        EXPECT_TRUE(Active(controller->doneMarker));
        // The state still carries five cards and the done flag; the phase alone empties the hand
        // and hides the marker.
        Show(MyHandState(5, JsonCardState::kFinishedPhase, true));
        EXPECT_EQ(ActiveSlots(), 0);
        EXPECT_FALSE(Active(controller->doneMarker));
        EXPECT_FALSE(Active(controller->turnButton1));
    }

    // [SECTION] Seats and the turn
    TEST_F(JsonCardViewTest, LabelsAndShownCardsFollowTheUsersSeat)
    {
        // Must come before the state, because the view positions are worked out from this seat.
        SetMySeat(2);
        game_test::GameLogCapture log;
        Show(StateJson(JsonCardState::kPlayPhase, 0, -1, { Valued(10, {}, false, 7), Valued(11, {}, false, 0), Valued(12, {}, false, 60), Valued(13, {}, false, 53) }));
        // Position p shows seat (p + 2) mod 4, that is seats 2, 3, 0, 1, whose values are 12, 13,
        // 10, 11.
        const char* expected[] = { "12", "13", "10", "11" };
        for (int32_t i = 0; i < kPlayers; ++i)
            EXPECT_EQ(Utf8(controller->seatLabels->at(i)->get_Tag()), expected[i]) << i;
        // View 0 is seat 2 (60: no card), 1 seat 3 (53), 2 seat 0 (7), 3 seat 1 (0: hidden).
        EXPECT_FALSE(Active(controller->shownCards->at(0)->get_gameObject()));
        EXPECT_TRUE(Active(controller->shownCards->at(1)->get_gameObject()));
        EXPECT_EQ(CardOf(controller->shownCards->at(1)), 53);
        EXPECT_TRUE(Active(controller->shownCards->at(2)->get_gameObject()));
        EXPECT_EQ(CardOf(controller->shownCards->at(2)), 7);
        EXPECT_FALSE(Active(controller->shownCards->at(3)->get_gameObject()));
        EXPECT_TRUE(log.Contains(std::string(t::kBadCardLog) + "60"));
    }

    struct TurnCase
    {
        const char* name;
        int32_t mySeat;
        int32_t turnSeat;
        // Set on the user's own entry, whoever has the turn.
        bool done;
        // Expected for both turn buttons, which show and hide together.
        bool buttons;
        int32_t marked;  // the player marked and given the countdown; -1 none
    };

    class JsonCardTurnTest : public JsonCardViewTest, public ::testing::WithParamInterface<TurnCase> {};

    TEST_P(JsonCardTurnTest, TheTurnMarksItsPlayerAndShowsTheButtonsOnTheOwnTurn)
    {
        const TurnCase c = GetParam();
        SetMySeat(c.mySeat);
        // A value the view does not write itself, so that a countdown left alone (99) can be told
        // from one that was reset (-1).
        for (int32_t i = 0; i < kPlayers; ++i)
            api->players->get_Item(i)->Countdown = 99;
        std::vector<SeatJson> seats = { Valued(0), Valued(0), Valued(0), Valued(0) };
        seats[(size_t)c.mySeat].done = c.done;
        Show(StateJson(JsonCardState::kPlayPhase, c.turnSeat, -1, seats));
        EXPECT_EQ(Active(controller->turnButton1), c.buttons);
        EXPECT_EQ(Active(controller->turnButton2), c.buttons);
        for (int32_t i = 0; i < kPlayers; ++i)
        {
            Ref<game::PlayerInfo> p = api->players->get_Item(i);
            EXPECT_EQ(p->IsCurrentSeat, i == c.marked) << i;
            // A turn seat outside 0 to 3 leaves all countdowns untouched; a valid one writes all
            // four, 15 for the marked player and -1 for the others.
            EXPECT_EQ(p->Countdown, c.marked < 0 ? 99 : (i == c.marked ? 15 : -1)) << i;
        }
        // Any other phase hides the buttons and clears the marks.
        Show(StateJson(2, c.turnSeat, -1, seats));
        EXPECT_FALSE(Active(controller->turnButton1));
        for (int32_t i = 0; i < kPlayers; ++i)
            EXPECT_FALSE(api->players->get_Item(i)->IsCurrentSeat) << i;
    }

    // OwnDone keeps the mark and the countdown and loses just the buttons. OtherFromSeat1 shows
    // that players are indexed by server seat: seat 0 marks player 0, although seen from seat 1 it
    // sits at view position 3. 4 and -2 fall outside the seats on either side.
    INSTANTIATE_TEST_SUITE_P(Turns, JsonCardTurnTest,
                             ::testing::Values(TurnCase{ "Own", 2, 2, false, true, 2 }, TurnCase{ "OwnDone", 2, 2, true, false, 2 },
                                               TurnCase{ "Other", 2, 3, false, false, 3 }, TurnCase{ "OtherFromSeat1", 1, 0, false, false, 0 },
                                               TurnCase{ "NoSeat", 0, 4, false, false, -1 }, TurnCase{ "Negative", 0, -2, false, false, -1 }),
                             [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

    // A null state leaves the last display as it is; it does not clear the three cards already
    // shown.
    TEST_F(JsonCardViewTest, ANullStateShowsNothing)
    {
        Show(MyHandState(3));
        Show("not json");
        EXPECT_EQ(ActiveSlots(), 3);
    }

    // [SECTION] Items
    TEST_F(JsonCardViewTest, TheCardCountItemShowsTheSeatsCardsAndOneNamePartIsAnIndexError)
    {
        SetMySeat(1);
        Show(StateJson(JsonCardState::kPlayPhase, 0, -1, { Valued(0, Cards(3)), Valued(0, Cards(1)), Valued(0, Cards(9)), EmptySeat() }));
        Ref<game::UiItem> item = Item((std::string(t::kCountKey) + "#1").c_str());
        item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
        view->ShowSeatCardCount(item);
        EXPECT_EQ(Utf8(item->label->get_text()), std::string(t::kCountPrefix) + "9");  // view 1 of seat 1: seat 2
        // View position 2 of seat 1 is seat (2 + 1) mod 4 = 3, whose entry is null; the label must
        // not claim a count of 0 for it.
        Ref<game::UiItem> empty = Item((std::string(t::kCountKey) + "#2").c_str());  // seat 3 is empty
        empty->label = AddScriptTo<MorvaEngine::UI::Text>(empty->get_gameObject());
        view->ShowSeatCardCount(empty);
        EXPECT_NE(Utf8(empty->label->get_text()), std::string(t::kCountPrefix) + "0");
        // A name without '#' has a single part, so reading the position from the second one
        // raises.
        quorax_test::Raised<System::IndexOutOfRangeException>([&] { view->ShowSeatCardCount(Item(t::kCountKey)); });
    }

    TEST_F(JsonCardViewTest, SeatGroupsThatDoNotLoadOrHaveNoSeatViewsAreLogged)
    {
        // The load mode is static and is put back at the end of the test.
        game::BundleManager::loadMode = 1;
        game_test::GameLogCapture log;
        view->LoadSeatGroup(4);
        EXPECT_TRUE(log.Contains(t::kNoSeatGroupLog));
        // The seat count is part of the asset's path, so the prefab served here answers
        // LoadSeatGroup(4) and no other count.
        const std::string path = Utf8(game::AssetLoader::get_KindTwoPrefix()) + t::kSeatGroupPrefix + "4" + t::kSeatGroupSuffix;
        game_test::ServeAsset(path, Engine().CreateGameObject("prefab"));
        ObjectRef bare = Engine().CreateGameObject("bare");
        // This clone has no SeatView in it, so the group is refused and seatGroup stays null. The
        // clones queued by SetUp were used up by the slots, which makes this one next.
        fake_engine::Recorder().QueueObjectResult(kJsonViewClone, bare.GetObject());
        view->LoadSeatGroup(4);
        EXPECT_TRUE(log.Contains(t::kNoSeatViewsLog));
        EXPECT_EQ(view->seatGroup.Get(), nullptr);
        ObjectRef seats = Engine().CreateGameObject("seats");
        // The seat views sit on children of the cloned object, one for each player, and the group
        // must find all four.
        for (int32_t i = 0; i < kPlayers; ++i)
        {
            ObjectRef seat = Engine().CreateGameObject("seat");
            AddScriptTo<game::SeatView>(seat);
            Engine().SetParent(seat, seats);
        }
        fake_engine::Recorder().QueueObjectResult(kJsonViewClone, seats.GetObject());
        view->LoadSeatGroup(4);
        ASSERT_NE(view->seatGroup.Get(), nullptr);
        EXPECT_EQ(view->seatGroup->get_Count(), kPlayers);
        // The loaded group must hang under the controller's seat parent and not stay loose in the
        // scene.
        EXPECT_EQ(seats->get_transform()->get_parent().Get(), controller->seatParent.Get());
        game::BundleManager::loadMode = 0;
        // Bundles and loader state are static too; left in place, they could serve the seat group
        // to a later test that counts on its absence.
        game::BundleManager::LoadedBundles()->Clear();
        game::AssetLoader::ResetForTests();
    }

    TEST_F(JsonCardViewTest, AwakeRegistersAGameWhoseStatesReachTheViewUntilItIsDestroyed)
    {
        view->Awake();
        Ref<JsonCardGame> game = JsonCardGame::get_Current();
        ASSERT_NE(game.Get(), nullptr);
        // Awake makes a game of its own and puts it in place of the fixture's as the current one.
        EXPECT_NE(game.Get(), static_cast<JsonCardGame*>(table.Get()));
        // Sent to the new game without Show, so the four cards can only arrive through the handler
        // Awake added.
        game->OnTableMessage(Str(MyHandState(4).c_str()));
        EXPECT_EQ(ActiveSlots(), 4);
        fake_engine::SettingsFakes::Get().Install();  // the table's release unloads unused assets
        view->OnDestroy();
        // The local reference keeps the game usable after the view is gone. Its six cards must not
        // show, which proves that OnDestroy took the handler off.
        game->OnTableMessage(Str(MyHandState(6).c_str()));
        EXPECT_EQ(ActiveSlots(), 4);
    }

    // A deal the server sent with the seat list, before the scene loaded, waits in the request
    // queue; the view's start hands it to the table in order (the later state wins).
    TEST_F(JsonCardViewTest, StatesQueuedBeforeTheSceneReachTheTableAtItsStart)
    {
        // Awake comes first, because the queued messages need a current game to be handed to at
        // Start.
        view->Awake();
        game_test::GameLogCapture log;  // the seat group is not served here
        // Queued as 6 and then 3 cards: ending with three slots shows that the order was kept,
        // since the reverse order would leave six.
        for (int32_t cards : { 6, 3 })
            api->pendingMessages->Add(New<game::ReceivedMessage>(nullptr, Str(MyHandState(cards).c_str())));
        for (int32_t i = 0; i < JsonCardGameView::kSlotCount; ++i)  // the start lays its slots out again
            fake_engine::Recorder().QueueObjectResult(kJsonViewClone, MakeCard(atlas, "slotClone")->get_gameObject().GetObject());
        view->Start();
        EXPECT_EQ(ActiveSlots(), 3);
        // The queue must be empty afterwards, or the same states would be handed over again.
        EXPECT_EQ(api->pendingMessages->get_Count(), 0);
        fake_engine::SettingsFakes::Get().Install();
        view->OnDestroy();
    }

    // [SECTION] Commands, over the loopback game server
    class JsonCardSendTest : public JsonCardViewTest
    {
    protected:
        static constexpr int32_t kGameId = 31;
        // The game id takes the places above the last four digits: 31 gives 310000 plus the table
        // message's code.
        static constexpr int32_t kTableMessage = kGameId * 10000 + JsonCardGame::kTableMessageCode;
        void TearDown() override
        {
            api->gameId = 0;
            JsonCardViewTest::TearDown();
        }
        Ref<game::GameRoot> Root()
        {
            // Takes the existing instance if there is one and makes a new root only when there is
            // none, so a second root never replaces the first.
            Ref<game::GameRoot> root = game::GameRoot::get_Instance();
            if (root.Get() == nullptr)
            {
                root = AddScript<game::GameRoot>("Root");
                game::GameRoot::SetInstanceForTests(root);
            }
            return root;
        }
    };

    TEST_F(JsonCardSendTest, PassCommandTwoAndPlaySendTheirArraysAndPlayWithoutASelectionNothing)
    {
        game_test::LoopbackConnection connection(Root());
        // Set before any command goes out, since the frames are looked up below under a message
        // number built from this id.
        api->gameId = kGameId;
        ASSERT_TRUE(connection.Connect());
        Show(MyHandState(5));
        view->OnClick(Item(t::kPlayAction), nullptr);  // nothing selected
        view->OnClick(Item(t::kPassAction), nullptr);
        view->OnClick(Item(t::kCommand2Action), nullptr);
        // Slot 3 of the hand 1 to 5 holds card 4, so the play sends [1,4]. The extra name part
        // "#x" must not change the action.
        CardSelection::Selected = Slot(3);
        view->OnClick(Item((std::string(t::kPlayAction) + "#x").c_str()), nullptr);
        // A selected card that is not one of the hand's slots counts as no selection, so this play
        // sends nothing either.
        CardSelection::Selected = controller->shownCards->at(0);  // no hand slot
        view->OnClick(Item(t::kPlayAction), nullptr);
        // Asks for four frames though three are expected, so that a frame wrongly sent by one of
        // the two empty plays would show up in the count.
        std::vector<loopback::Frame> frames = connection.FramesOf(kTableMessage, 4, 3000);
        ASSERT_EQ(frames.size(), 3u);
        // The frames come in click order, and the first is already the pass: the play without a
        // selection left no frame before it.
        EXPECT_EQ(frames[0].body, "[1,0]");
        EXPECT_EQ(frames[1].body, "[2]");
        EXPECT_EQ(frames[2].body, "[1,4]");
    }
}
