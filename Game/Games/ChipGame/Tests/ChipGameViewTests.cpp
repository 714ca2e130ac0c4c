// The chip-betting table view on the fake engine: set-up (rules made or kept, the [5, 2]
// grids, the two timers), chat and phrases against a loopback game server, the clicks, the
// delayed actions, the avatar value and the leave flow.
#include "Game/Games/ChipGame/Tests/Support/ChipTableFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Session/SeatView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace chip_game_view_tests
{
using namespace chip_table_fixture;
namespace texts = game::chipgame::texts;

namespace
{
    // Full signatures under which the recorder is asked for engine calls. A changed spelling would
    // find no calls, which a test expecting zero calls would not notice.
    constexpr const char* kInvokeRepeating = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";
    constexpr const char* kRandomInt = "MorvaEngine.Random::RandomRangeInt(System.Int32,System.Int32)";
    constexpr const char* kSetInteger = "MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)";

    // The view whose table-view services are counted.
    class CountingChipView : public ChipGameView
    {
        // Stands in where a test needs to know which services were asked for: the three overrides
        // note their arguments and do not run the base versions.
        QUORAX_CLASS(CountingChipView, "ChipGameTests", "CountingChipView", ChipGameView)

    public:
        CountingChipView() {}
        void ShowPhrase(int32_t number) override { phrases.push_back(number); }
        void ShowLevel(int32_t value) override { levels.push_back(value); }
        // The flag is folded into the number: index 2 is noted as 2 with the flag set and as -3
        // without it, so one list checks both arguments.
        void OpenDeferredPage(int32_t index, bool flag) override { pages.push_back(flag ? index : -1 - index); }
        std::vector<int32_t> phrases, levels, pages;

    protected:
        // The vectors are plain C++ members of a managed object, so they are ended here, before
        // the base finalizer runs.
        void Finalize() override
        {
            game_test::EndMembers(phrases, levels, pages);
            ChipGameView::Finalize();
        }
    };

    class ChipGameViewTest : public ChipTableFixture
    {
    protected:
        void SetUp() override
        {
            // Both tables are static and would otherwise carry over between tests.
            ChipTableFixture::SetUp();
            ChipGameView::clickTable = nullptr;
            ChipGameView::bindTable = nullptr;
        }

        // Gives a view that has its rows but has not been set up. The length applies to the item
        // rows only; the digit rows have two images each, so a length of 1 leaves just the item
        // grid short.
        Ref<ChipGameView> ViewWithRows(int32_t rowLength)
        {
            Ref<ChipGameView> v = AddScript<ChipGameView>("SecondTable");
            v->seatItemRows = Array<ObjectArray>::New(kSeats);
            v->countdownDigitRows = Array<ChipGameView::ImageArray>::New(kSeats);
            for (int32_t p = 0; p < kSeats; ++p)
            {
                v->seatItemRows->at(p) = Objects("Tag", rowLength);
                v->countdownDigitRows->at(p) = Array<Ref<MorvaEngine::UI::Image>>::New(kSeats == 0 ? 0 : 2);
                for (int32_t j = 0; j < 2; ++j)
                    v->countdownDigitRows->at(p)->at(j) = AddScript<MorvaEngine::UI::Image>("Digit");
            }
            return v;
        }

        // The default state text is the "off" one, so a click on a toggle made this way turns it
        // on.
        Ref<game::UiItem> Item(int32_t action, const char* state = game::TableViewBase::kStateText0)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
            item->actionName = Str(texts::kClickNames[action]);
            item->stateText = Str(state);
            return item;
        }
        Ref<game::UiItem> ItemWith(int32_t action, const char* arg)
        {
            Ref<game::UiItem> item = Item(action);
            item->parameters = Array<Ref<System::String>>::New(1);
            item->parameters->at(0) = Str(arg);
            return item;
        }
        // Stricter than the view's own reading: just the exact "on" text counts, so it also checks
        // that a click has rewritten an odd text such as "yes".
        static bool On(const Ref<game::UiItem>& item) { return Utf8(item->stateText) == game::TableViewBase::kStateText1; }
        // Runs a made delayed action to its end; the wait it yields first.
        static float RunDelayed(Ref<System::Collections::IEnumerator> routine)
        {
            // The first step must stop at the wait and the second must run the effect and end. The
            // result is the wait's length, or -1 if something other than a wait was yielded.
            EXPECT_TRUE(routine->MoveNext());
            Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
            EXPECT_NE(wait.Get(), nullptr);
            EXPECT_FALSE(routine->MoveNext());
            return wait.Get() != nullptr ? wait->seconds : -1.0f;
        }
    };

    // [SECTION] Set-up
    TEST_F(ChipGameViewTest, ASecondViewKeepsTheCurrentRulesAndANewTableMakesAndMarksItsOwn)
    {
        // The count shows whether a set-up registered rules. With rules already current, the
        // second view must leave both them and the count alone.
        const int32_t registrations = game::GameBase::registrationCount;
        Ref<ChipGameView> second = ViewWithRows(2);
        second->SetUp();
        EXPECT_EQ(ChipGameRules::get_Instance().Get(), rules.Get());
        EXPECT_EQ(game::GameBase::registrationCount, registrations);
        EXPECT_FALSE(rules->needsRestore);

        // Clearing goes through Register as well, so the baseline is read after it and the new
        // table's own registration is the one step counted.
        ChipGameRules::Register(nullptr);
        const int32_t cleared = game::GameBase::registrationCount;
        Ref<ChipGameView> third = ViewWithRows(2);
        third->SetUp();
        Ref<ChipGameRules> made = ChipGameRules::get_Instance();
        ASSERT_NE(made.Get(), nullptr);
        EXPECT_NE(made.Get(), rules.Get());
        EXPECT_EQ(game::GameBase::registrationCount, cleared + 1);
        EXPECT_NE(made->chipPool.Get(), nullptr) << "Resume ran";
    }

    TEST_F(ChipGameViewTest, SetUpBuildsTheGridsRowByRowAndStartsBothTimers)
    {
        Ref<ChipGameView> v = ViewWithRows(2);
        // Drops the calls made while building the view, so the recorder holds only what SetUp
        // does.
        ResetCalls();
        v->SetUp();
        for (int32_t p = 0; p < kSeats; ++p)
            for (int32_t j = 0; j < 2; ++j)
            {
                // The [5, 2] grid is flat, row after row: position index 3, item 1 lands at 3 * 2
                // + 1 = 7.
                EXPECT_EQ(v->seatItemGrid->at(p * 2 + j).Get(), v->seatItemRows->at(p)->at(j).Get()) << p << j;
                EXPECT_EQ(v->seatCountdownDigits->at(p * 2 + j).Get(), v->countdownDigitRows->at(p)->at(j).Get()) << p << j;
            }
        const std::vector<fake_engine::RecordedCall> calls = fake_engine::Recorder().Of(kInvokeRepeating);
        ASSERT_EQ(calls.size(), 2u);
        // The arguments are floats printed in full, so 0.1 reads as 0.100000001. TickSecond starts
        // after 0.1 s and repeats every second; TickDeal starts after 0.01 s and repeats every 0.2
        // s. The order of the two calls is checked too.
        EXPECT_EQ(calls[0].args, R"(<ChipGameView>, "TickSecond", 0.100000001, 1)");
        EXPECT_EQ(calls[1].args, R"(<ChipGameView>, "TickDeal", 0.00999999978, 0.200000003)");
    }

    // A scene file gives the flat grids without rows: set-up keeps them; neither rows nor
    // grids is the null-reference error.
    TEST_F(ChipGameViewTest, SetUpKeepsTheFlatGridsASceneGivesWithoutRows)
    {
        Ref<ChipGameView> v = AddScript<ChipGameView>("SceneTable");
        const ObjectArray items = Objects("Item", kSeats * 2);
        Ref<Array<Ref<MorvaEngine::UI::Image>>> digits = Array<Ref<MorvaEngine::UI::Image>>::New(kSeats * 2);
        for (int32_t i = 0; i < kSeats * 2; ++i)
            digits->at(i) = AddScript<MorvaEngine::UI::Image>("Digit");
        v->seatItemGrid = items;
        v->seatCountdownDigits = digits;
        v->SetUp();
        // The pointers are compared, so a set-up that copied the grids into new arrays would fail
        // even with equal contents.
        EXPECT_EQ(v->seatItemGrid.Get(), items.Get());
        EXPECT_EQ(v->seatCountdownDigits.Get(), digits.Get());

        // With neither source there is nothing to build from, and the set-up must raise instead of
        // leaving empty grids.
        Ref<ChipGameView> bare = AddScript<ChipGameView>("BareTable");
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { bare->SetUp(); }));
    }

    // The table's records that came while the scene loaded wait in the binding's queue (the
    // set-up's first seat refresh came before it): the start plays them to a player at the
    // table, and leaves them to one still waiting.
    TEST_F(ChipGameViewTest, TheStartPlaysTheTableRecordsQueuedWhileTheSceneLoaded)
    {
        // State 4 is the player at the table and state 1 the one still waiting. Each round puts
        // back the phase and queues a fresh record.
        for (const int32_t state : { 4, 1 })
        {
            SetMySeat(1);
            SetState(1, state);
            // The local table says waiting and the queued record says staking, so the phase alone
            // tells whether the record was played.
            rules->table.state.phase = ChipGameRules::kPhaseWaiting;
            game::ChipTableRecord t = Table();
            t.state.phase = ChipGameRules::kPhaseStaking;
            t.state.turnSeat = 2;
            api->pendingMessages->Clear();
            api->pendingMessages->Add(New<game::ReceivedMessage>(nullptr, Message(t)));
            view->InitPanels();
            if (state == 4)
            {
                EXPECT_EQ(rules->table.state.phase, ChipGameRules::kPhaseStaking);
                EXPECT_EQ(rules->table.state.turnSeat, 2);
            }
            else
                EXPECT_EQ(rules->table.state.phase, ChipGameRules::kPhaseWaiting) << "a waiting player's table waits";
            // The queue ends empty in both rounds, so an empty queue does not mean that the record
            // was applied.
            EXPECT_EQ(api->pendingMessages->get_Count(), 0) << state;
            view->TearDown();
            // The teardown drops the current rules, and the next round needs them registered
            // again.
            ChipGameRules::Register(rules);
        }
    }

    // The players the router seated while the scene loaded came before the view was the
    // router's table view: its start shows them on the seat plates, own seat in slot 0.
    TEST_F(ChipGameViewTest, TheStartShowsThePlayersSeatedBeforeItOnTheSeatPlates)
    {
        // The group has to be in place before InitPanels, since it is the start that fills the
        // plates.
        view->seatGroup = New<game::SeatViewGroup>();
        view->seatGroup->Views = Array<Ref<game::SeatView>>::New(kSeats);
        for (int32_t i = 0; i < kSeats; ++i)
            view->seatGroup->Views->at(i) = AddScript<game::SeatView>("SeatView");
        SetMySeat(2);
        view->InitPanels();
        EXPECT_EQ(api->tableView.Get(), static_cast<game::TableViewBase*>(view.Get()));
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            // Seat 2 gives slot 0 and seat 1 gives (1 - 2 + 5) % 5 = 4. Adding kSeats first
            // matters, because in C++ -1 % 5 is -1 and not 4. The player list is indexed by seat -
            // 1, without the turn.
            const int32_t slot = (seat - 2 + kSeats) % kSeats;
            EXPECT_EQ(view->seatGroup->Views->at(slot)->shownRecord.Get(), api->players->get_Item(seat - 1).Get()) << seat;
        }
        view->TearDown();
        ChipGameRules::Register(rules);
    }

    // A scene's button as the engine delivers its click: the item's channel-1 event reaches
    // the game's event hub, which the view listens to from its start; only the view's own
    // items act, and a torn-down view hears nothing more.
    TEST_F(ChipGameViewTest, TheScenesButtonsReachTheViewThroughTheEventHubAndOtherItemsDoNot)
    {
        SetMySeat(2);
        view->InitPanels();
        Ref<game::GameEventHub> hub = As<game::GameEventHub>(game::UiEventHub::Current);
        ASSERT_NE(hub.Get(), nullptr);
        // Carries the same action as the view's own item below, so the place in the scene is the
        // only difference between the two. The look record's seat is the sign that the action ran.
        Ref<game::UiItem> elsewhere = Item(3);
        hub->OnChannel1(elsewhere, nullptr);
        EXPECT_EQ(rules->lookRecord.seat, 0) << "an item outside the view";
        // Being a child of the view's game object is what makes the item the view's own.
        Ref<game::UiItem> own = AddScriptTo<game::UiItem>(Engine().CreateGameObject("Look", view->get_gameObject()));
        own->actionName = Str(texts::kClickNames[3]);
        hub->OnChannel1(own, nullptr);
        EXPECT_EQ(rules->lookRecord.seat, 2);
        // Cleared so that the 2 left by the first click cannot pass for a new one after the
        // teardown.
        rules->lookRecord.seat = 0;
        view->TearDown();
        ChipGameRules::Register(rules);  // the teardown let the rules go; the hub must not reach them
        hub->OnChannel1(own, nullptr);
        EXPECT_EQ(rules->lookRecord.seat, 0);
    }

    TEST_F(ChipGameViewTest, AOneElementRowStopsTheSetUpWithTheIndexError)
    {
        // Set-up reads two items per row, so index 1 of a one-element row raises. The grids are
        // built before the timers start, hence no InvokeRepeating call is left behind by the
        // failed set-up.
        Ref<ChipGameView> v = ViewWithRows(1);
        ResetCalls();
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { v->SetUp(); }));
        EXPECT_EQ(fake_engine::Recorder().Count(kInvokeRepeating), 0u);
    }

    TEST_F(ChipGameViewTest, BindingHandsOverTheReferencesAndNamesTheView)
    {
        // New rules hold none of the view's references, so whatever is found in them afterwards
        // came from BindRules.
        Ref<ChipGameRules> fresh = New<ChipGameRules>();
        ChipGameRules::Register(fresh);
        view->BindRules();
        EXPECT_EQ(fresh->get_ChipView().Get(), view.Get());
        EXPECT_EQ(fresh->cardsAtPos3.Get(), view->cardsAtPos3.Get());
        // The view keeps a component here while the rules keep its game object, so the two differ
        // by one step.
        EXPECT_EQ(fresh->readyButton.Get(), view->readyButtonRef->get_gameObject().Get());
        EXPECT_EQ(fresh->roundLabel.Get(), view->roundLabel.Get());
        EXPECT_NE(game::MaterialColorUtil::colorChanged.Get(), nullptr);
        // Static, so it is cleared to keep the view's binding out of later tests.
        game::MaterialColorUtil::colorChanged = nullptr;
    }

    TEST_F(ChipGameViewTest, TheTicksReachTheRulesAndTheDeferredPageIsAskedEveryFrame)
    {
        Ref<CountingChipView> v = AddScript<CountingChipView>("Counting");
        // The first Update has no page pending and the second has index 0; neither asks for a
        // page. Index 3 is passed on as page 2 with the flag set, since the pending index counts
        // from 1. It is noted twice because asking does not clear the request.
        v->Update();
        v->pendingPage = true;
        v->Update();  // index 0: nothing
        v->pendingPageIndex = 3;
        v->Update();
        v->Update();
        EXPECT_EQ(v->pages, (std::vector<int32_t>{ 2, 2 }));
        // The chat cooldown is counted in these ticks, one less per call.
        rules->viewCountdown = 2;
        view->TickSecond();
        EXPECT_EQ(rules->viewCountdown, 1);
    }

    // [SECTION] Chat and phrases against the loopback game server
    class ChipGameChatTest : public ChipGameViewTest
    {
    protected:
        // A root has to exist before the connection is built on it: a live one is reused,
        // otherwise one is made and installed. The counting view then takes the place of the
        // fixture's view in the rules, so phrases are noted on it.
        void SetUp() override
        {
            ChipGameViewTest::SetUp();
            root = game::GameRoot::get_Instance();
            if (!MorvaEngine::Object::op_Implicit(root))
            {
                root = AddScript<game::GameRoot>("Root");
                game::GameRoot::SetInstanceForTests(root);
            }
            connection = std::make_unique<game_test::LoopbackConnection>(root);
            api->gameId = 12;
            chat = AddScript<CountingChipView>("ChatTable");
            rules->set_ChipView(chat);
            // Seat state 0 is view position 1, the own seat, whose name goes into what is sent.
            rules->get_SeatStates()->at(0).nickname = Str("ann");
            chat->chatInput = Engine().CreateGameObject("ChatInput");
            field = AddScriptTo<MorvaEngine::UI::InputField>(chat->chatInput);
            chat->chatPanel = Hidden("ChatPanel");
            chat->chatButton = Engine().CreateGameObject("ChatButton");
            AddScriptTo<game::UiItem>(chat->chatButton)->stateText = Str(game::TableViewBase::kStateText0);
        }
        void TearDown() override
        {
            // The connection was built on the root, so it goes first, before the base fixture is
            // torn down.
            connection.reset();
            api->gameId = 0;
            chat = nullptr;
            ChipGameViewTest::TearDown();
        }
        // One frame with the key held. The key is released afterwards, or a later Update would
        // count as another Enter.
        void Enter(const char* typed, int32_t key = ChipGameView::kReturnKey)
        {
            field->set_text(Str(typed));
            Engine().keysDown.set(key);
            chat->Update();
            Engine().keysDown.reset();
        }
        // Gives the kind and text of the requests that reached the server. Asking for one more
        // than expected is how the tests show that nothing else was sent: Requests(2) with size 1
        // means no second message.
        std::vector<std::pair<int32_t, std::string>> Requests(size_t count)
        {
            std::vector<std::pair<int32_t, std::string>> out;
            for (const loopback::Frame& f : connection->FramesOf(125030, count, count == 0 ? 300 : 3000))
            {
                Ref<game::ReqG5030> body = game::PackUtil::FromJson<game::ReqG5030>(Str(f.body.c_str()));
                out.emplace_back(body->Int1, Utf8(As<System::String>(body->Ref1)));
            }
            return out;
        }
        bool ChatButtonOn() { return On(chat->chatButton->GetComponent<game::UiItem>()); }

        Ref<game::GameRoot> root;
        std::unique_ptr<game_test::LoopbackConnection> connection;
        Ref<MorvaEngine::UI::InputField> field;
        Ref<CountingChipView> chat;
    };

    TEST_F(ChipGameChatTest, EnterSendsKindZeroOnceAndTheCooldownEmptiesTheFieldAndSendsNothing)
    {
        ASSERT_TRUE(connection->Connect());
        // An empty field must not open the panel, turn the button on or start the cooldown,
        // otherwise a stray Enter would block the next real message.
        Enter("");
        EXPECT_FALSE(chat->chatPanel->get_activeSelf());
        EXPECT_FALSE(ChatButtonOn());
        EXPECT_EQ(rules->viewCountdown, 0);

        // Sent with the keypad key, while the other entries use Return, so both keys are covered.
        Enter("hi: there\n", ChipGameView::kKeypadEnterKey);
        EXPECT_EQ(rules->viewCountdown, ChipGameView::kChatCooldown);
        EXPECT_EQ(Utf8(field->get_text()), "");
        EXPECT_TRUE(chat->chatPanel->get_activeSelf());
        EXPECT_TRUE(ChatButtonOn());

        // No tick has run since the first message, so the cooldown still stands. The panel is
        // hidden by hand to show that a refused Enter opens it again as well as emptying the
        // field.
        chat->chatPanel->SetActive(false);
        Enter("again");
        EXPECT_EQ(Utf8(field->get_text()), "");
        EXPECT_TRUE(chat->chatPanel->get_activeSelf());

        // The separator and the closing text are taken out of what was typed.
        const auto sent = Requests(1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], std::make_pair(0, std::string("ann") + texts::kChatSeparator + "hithere" + texts::kChatClosing));
        // Still one request when two are asked for, so "again" was held back and not merely late.
        EXPECT_EQ(Requests(2).size(), 1u);
    }

    TEST_F(ChipGameChatTest, TypingOnlyTheSeparatorSendsNothingAndStartsNoCooldown)
    {
        ASSERT_TRUE(connection->Connect());
        // The text is not empty when typed but is once the separator is taken out, so the
        // emptiness check has to come after the stripping. The field is cleared all the same.
        Enter(texts::kChatSeparator);
        EXPECT_EQ(rules->viewCountdown, 0);
        EXPECT_EQ(Utf8(field->get_text()), "");
        EXPECT_TRUE(Requests(0).empty());
    }

    TEST_F(ChipGameChatTest, APhraseSendsKindTwoWithTheSeatNumberAndNameAndClosesThePanel)
    {
        ASSERT_TRUE(connection->Connect());
        // The seat number is part of the message, so the rules must take over seat 3 before the
        // phrase is sent.
        SetMySeat(3);
        rules->RefreshMySeat();
        chat->phrasePanel = Engine().CreateGameObject("Phrases");
        chat->phraseButton = Engine().CreateGameObject("PhraseButton");
        // The button starts as "on", so the "off" found later can only come from the phrase
        // closing its panel.
        AddScriptTo<game::UiItem>(chat->phraseButton)->stateText = Str(game::TableViewBase::kStateText1);
        // The phrase number travels in the item's state text, not in its parameters.
        chat->OnClick(Item(15, "7"), nullptr);
        EXPECT_EQ(chat->phrases, (std::vector<int32_t>{ 7 }));
        EXPECT_EQ(rules->viewCountdown, ChipGameView::kChatCooldown);
        EXPECT_FALSE(chat->phrasePanel->get_activeSelf());
        EXPECT_FALSE(On(chat->phraseButton->GetComponent<game::UiItem>()));
        // A refused phrase is not shown locally either, so the player never sees one that the
        // others did not get.
        chat->OnClick(Item(15, "8"), nullptr);  // within the cooldown
        EXPECT_EQ(chat->phrases.size(), 1u);
        const auto sent = Requests(1);
        ASSERT_EQ(sent.size(), 1u);
        // Kind 2 joins the seat number, the phrase number and the name with underscores; typed
        // chat is kind 0.
        EXPECT_EQ(sent[0], std::make_pair(2, std::string("3_7_ann")));
        EXPECT_EQ(Requests(2).size(), 1u);
    }

    // [SECTION] Clicks
    TEST_F(ChipGameViewTest, TogglesReadAnyTextButTheFalseTextAsOn)
    {
        view->chatPanel = Hidden("ChatPanel");
        view->rulesPanel = Hidden("RulesPanel");
        struct Case
        {
            int32_t action;
            const char* before;
            bool shownAfter;
        };
        // The item's text decides, not the panel's visibility. "x" is read as on, so that click
        // hides a panel which the case before has already hidden, and the item ends with the exact
        // "off" text.
        const Case cases[] = { { 9, "0", true }, { 9, "1", false }, { 9, "x", false }, { 19, "0", true }, { 19, "yes", false } };
        for (const Case& c : cases)
        {
            Ref<game::UiItem> item = Item(c.action, c.before);
            view->OnClick(item, nullptr);
            const ObjectRef panel = c.action == 9 ? view->chatPanel : view->rulesPanel;
            EXPECT_EQ(panel->get_activeSelf(), c.shownAfter) << c.action << c.before;
            EXPECT_EQ(On(item), c.shownAfter) << c.action << c.before;
        }
        // The chat slide places the panel by the same reading.
        Ref<game::UiItem> slide = Item(17, "z");
        // "z" counts as on, which gives y = -21.4. That click rewrites the state to off, so the
        // second one gives y = -24.9.
        view->OnClick(slide, nullptr);
        EXPECT_EQ(view->chatPanel->get_transform()->get_position(), MorvaEngine::Vector3(34.2f, -21.4f, 0.0f));
        view->OnClick(slide, nullptr);
        EXPECT_EQ(view->chatPanel->get_transform()->get_position(), MorvaEngine::Vector3(34.2f, -24.9f, 0.0f));
    }

    TEST_F(ChipGameViewTest, RedealHidesAsManyCardsPerPositionAsThePositionOneRowHas)
    {
        // Position 1's row is cut to three cards while the other rows keep five, so the two
        // possible loop bounds give different results: cards 0 to 2 are hidden and cards 3 and 4
        // stay shown.
        view->cardsAtPos1 = Array<Ref<CardMesh>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            view->cardsAtPos1->at(i) = rules->cardsAtPos1->at(i);
        const ChipGameView::MeshRow rows[] = { view->cardsAtPos2, view->cardsAtPos3, view->cardsAtPos4, view->cardsAtPos5 };
        // All cards are shown first, so a hidden one can only be the redeal's work.
        for (const auto& row : rows)
            for (int32_t i = 0; i < 5; ++i)
                row->at(i)->get_gameObject()->SetActive(true);
        view->OnClick(Item(0), nullptr);
        for (const auto& row : rows)
            for (int32_t i = 0; i < 5; ++i)
                EXPECT_EQ(Shown(row->at(i)->get_gameObject()), i >= 3) << i;
    }

    TEST_F(ChipGameViewTest, UnknownAndEmptyNamesDoNothingAndArgumentsMustBeDecimal)
    {
        Ref<game::UiItem> unknown = Item(0);
        // The click name is the part before the slash. In "/chip_redeal" that part is empty, so
        // the text after it must not start a redeal, and dealRounds stays 0.
        unknown->actionName = Str("no_such_click/1");
        view->OnClick(unknown, nullptr);
        unknown->actionName = Str("/chip_redeal");
        view->OnClick(unknown, nullptr);
        EXPECT_EQ(rules->dealRounds, 0);
        view->OnClick(Item(2), nullptr);  // no args: no compare
        // A missing parameters array is simply skipped, but an argument that is present has to
        // parse: both "two" and the empty string raise the format error.
        EXPECT_TRUE(Raises<System::FormatException>([&] { view->OnClick(ItemWith(7, "two"), nullptr); }));
        EXPECT_TRUE(Raises<System::FormatException>([&] { view->OnClick(ItemWith(2, ""), nullptr); }));
    }

    TEST_F(ChipGameViewTest, TheRuleCloseAndLevelActionsAndTheNewHand)
    {
        Ref<CountingChipView> v = AddScript<CountingChipView>("Counting");
        v->rulesPanel = Engine().CreateGameObject("RulesPanel");
        v->ruleTabButton = Engine().CreateGameObject("RuleTab");
        // Starts as on, so closing the rules must switch the tab button off and not just hide the
        // panel.
        AddScriptTo<game::UiItem>(v->ruleTabButton)->stateText = Str("1");
        v->OnClick(Item(22), nullptr);
        EXPECT_FALSE(v->rulesPanel->get_activeSelf());
        EXPECT_FALSE(On(v->ruleTabButton->GetComponent<game::UiItem>()));
        // The action carries no number of its own; the level shown is the one held by the rules.
        rules->viewLevel = 4;
        v->OnClick(Item(16), nullptr);
        EXPECT_EQ(v->levels, (std::vector<int32_t>{ 4 }));

        // readyAllowed decides only whether the ready button appears. The round-over panel and the
        // settle marks are cleared either way, so both are switched on again in each round.
        for (const bool allowed : { true, false })
        {
            rules->readyAllowed = allowed;
            rules->roundOverPanel->SetActive(true);
            rules->seatSettleMarks->at(2)->SetActive(true);
            view->OnClick(Item(11), nullptr);
            EXPECT_EQ(Shown(rules->readyButton), allowed);
            EXPECT_FALSE(Shown(rules->roundOverPanel));
            EXPECT_FALSE(Shown(rules->seatSettleMarks->at(2))) << "the table went back to waiting";
        }
    }

    TEST_F(ChipGameViewTest, ThePhrasePanelSlidesOpenFromBelowAndClosesFromAbove)
    {
        view->phrasePanel = Hidden("Phrases");
        // A hidden panel is about to open, so the click places it low, at y = -38.1, to slide up
        // from there.
        view->OnClick(Item(13), nullptr);
        EXPECT_EQ(view->phrasePanel->get_transform()->get_position(), MorvaEngine::Vector3(11.0f, -38.1f, 0.0f));
        // Shown by hand so that the same action takes its closing branch, which starts from y =
        // -3.
        view->phrasePanel->SetActive(true);
        view->OnClick(Item(13), nullptr);
        EXPECT_EQ(view->phrasePanel->get_transform()->get_position(), MorvaEngine::Vector3(11.0f, -3.0f, 0.0f));
        // Both actions put the panel at its resting place, y = -10, between the two starting
        // points.
        for (const int32_t action : { 12, 14 })
        {
            view->OnClick(Item(action), nullptr);
            EXPECT_EQ(view->phrasePanel->get_transform()->get_position(), MorvaEngine::Vector3(11.0f, -10.0f, 0.0f)) << action;
        }
    }

    // [SECTION] Delayed actions and the avatar
    TEST_F(ChipGameViewTest, DelayedActionsWaitOnceThenAct)
    {
        view->delayedHideObject = Engine().CreateGameObject("Delayed");
        view->pulseObjects = Objects("Pulse", 2);
        // The wait must be exactly the delay passed in, and the object is hidden only after it.
        EXPECT_FLOAT_EQ(RunDelayed(view->MakeDelayedAction(ChipGameView::kHideDelayed, 0.25f)), 0.25f);
        EXPECT_FALSE(view->delayedHideObject->get_activeSelf());
        // Codes 25 to 28 are the steps of one pulse, growing to twice the size and back: code 27
        // reads scales[2], 1.5. The second of the two objects is checked, so a step that scales
        // only the first one fails.
        const float scales[] = { 1.5f, 2.0f, 1.5f, 1.0f };
        for (int32_t code = 25; code <= 28; ++code)
        {
            RunDelayed(view->MakeDelayedAction(code, 0.5f));
            EXPECT_EQ(view->pulseObjects->at(1)->get_transform()->get_localScale(), MorvaEngine::Vector3(scales[code - 25], scales[code - 25], scales[code - 25]))
                << code;
        }
        // The flags are set one at a time, with a check in between, so two swapped codes would be
        // caught.
        RunDelayed(view->MakeDelayedAction(ChipGameView::kSetFlag1, 0.5f));
        EXPECT_EQ(rules->delayedFlag1, 1);
        EXPECT_EQ(rules->delayedFlag2, 0);
        RunDelayed(view->MakeDelayedAction(ChipGameView::kSetFlag2, 0.5f));
        EXPECT_EQ(rules->delayedFlag2, 1);
        // Even a code without effect must wait once and then end, which RunDelayed checks.
        RunDelayed(view->MakeDelayedAction(3, 0.5f));  // no effect in this variant
        rules->tickCounter = 9;
        view->ResetTickCounter();
        EXPECT_EQ(rules->tickCounter, 0);
        // Index 3 is the last tab text. An index past the end or below zero gives an empty string,
        // not an error.
        EXPECT_EQ(Utf8(view->GetTabText(3)), texts::kTabTexts[3]);
        EXPECT_EQ(Utf8(view->GetTabText(4)), "");
        EXPECT_EQ(Utf8(view->GetTabText(-1)), "");
    }

    TEST_F(ChipGameViewTest, TheAvatarValueIsFiveOrSixCalmAndSevenOrEightExcited)
    {
        // One seat view is enough, since the animation plays on slot 0, the own seat.
        Ref<game::SeatViewGroup> seats = New<game::SeatViewGroup>();
        seats->Views = Array<Ref<game::SeatView>>::New(1);
        seats->Views->at(0) = AddScript<game::SeatView>("own");
        seats->Views->at(0)->animator = AddScript<MorvaEngine::Animator>("OwnAnimator");
        view->seatGroup = seats;
        struct Case
        {
            bool excited;
            const char* range;
            int32_t value;
        };
        // The upper bound is exclusive, so "5, 7" draws 5 or 6 and "7, 9" draws 7 or 8. The fake
        // draw returns the highest value of each range, and that value must reach the animator.
        for (const Case& c : { Case{ false, "5, 7", 6 }, Case{ true, "7, 9", 8 } })
        {
            ResetCalls();
            fake_engine::Recorder().SetResult(kRandomInt, c.value);
            view->PlayAvatarAnim(c.excited);
            ASSERT_EQ(fake_engine::Recorder().Count(kRandomInt), 1u);
            EXPECT_EQ(fake_engine::Recorder().Of(kRandomInt)[0].args, c.range);
            const auto set = fake_engine::Recorder().Last(kSetInteger);
            ASSERT_TRUE(set.has_value());
            // The value is searched for with its leading comma, so the test does not depend on the
            // parameter id that stands before it.
            EXPECT_NE(set->args.find(", " + std::to_string(c.value)), std::string::npos) << set->args;
        }
        // A group whose Views were never assigned must be passed over, without an error and
        // without an animator call.
        view->seatGroup = New<game::SeatViewGroup>();  // no seat views: nothing to set
        ResetCalls();
        view->PlayAvatarAnim(false);
        EXPECT_EQ(fake_engine::Recorder().Count(kSetInteger), 0u);
    }

    TEST_F(ChipGameViewTest, TheSeatPanelResetPlaysTheSeatVariantOnEveryPosition)
    {
        Ref<game::SeatViewGroup> seats = New<game::SeatViewGroup>();
        seats->Views = Array<Ref<game::SeatView>>::New(kSeats);
        for (int32_t i = 0; i < kSeats; ++i)
        {
            seats->Views->at(i) = AddScript<game::SeatView>("seat");
            seats->Views->at(i)->animator = AddScript<MorvaEngine::Animator>("SeatAnimator");
        }
        view->seatGroup = seats;
        ResetCalls();
        // Called on the rules, yet the animators belong to the view's seat group, so this also
        // covers the way from the rules to the view.
        rules->ResetSeatPanels();
        // Five integer sets and five draws: a single draw shared by all the seats would fail the
        // second count.
        EXPECT_EQ(fake_engine::Recorder().Count(kSetInteger), (size_t)kSeats);
        EXPECT_EQ(fake_engine::Recorder().Count(kRandomInt), (size_t)kSeats) << "one variant picked per seat";
    }

    // [SECTION] Leaving
    TEST_F(ChipGameViewTest, TheLeaveFlowTakesItsFourBranches)
    {
        // The resume state is a shared instance, so playback is switched off again right after the
        // one call that needs it. Playback changes the scene and must not go on to the exit.
        Ref<game::ResumeState> resume = game::ResumeState::get_Instance();
        resume->isPlayback = true;
        view->OnBack();
        resume->isPlayback = false;
        EXPECT_TRUE(log.Contains("Scene change to 1"));
        EXPECT_FALSE(log.Contains("Exit code"));

        // Room mode 0 exits at once. The log is cleared after each exit because Contains searches
        // everything logged so far.
        api->roomMode = 0;
        view->OnBack();
        EXPECT_TRUE(log.Contains("Exit code 1"));
        log.Clear();

        api->roomMode = 1;
        // Without a seat the table's phase decides: the exit is immediate until staking starts,
        // and after that a message box takes its place.
        session->set_IsSeated(false);
        view->OnBack();
        EXPECT_TRUE(log.Contains("Exit code 1"));
        EXPECT_TRUE(game_test::ShownBoxes().empty());
        log.Clear();
        rules->table.state.phase = ChipGameRules::kPhaseStaking;
        view->OnBack();
        EXPECT_FALSE(log.Contains("Exit code"));
        ASSERT_EQ(game_test::ShownBoxes().size(), 1u);
        EXPECT_NE(game_test::ShownBoxes()[0].find(texts::kInProgressText), std::string::npos);

        // From here on the room decides. The phase is still staking from the step above, yet a
        // seated player gets the room's texts and not the in-progress one.
        session->set_IsSeated(true);
        Ref<game::RoomInfo> room = New<game::RoomInfo>();
        room->Rules = New<game::RoomRule>();
        room->Rules->TotalRounds = 8;
        game::RoomSession::get_Instance()->CurrentRoom = room;
        // With no round finished and RoomValueA at 0 the player gets a leave text: the host's for
        // the owner, the guest's for others or when RoomValueB is 1. RoomValueA at 1, or 3 of 8
        // rounds finished, gives the running text. With 8 of 8 finished no box appears.
        struct Case
        {
            int32_t finished, lock, special, owner;
            const char* box;  // null: none
        };
        const int32_t me = api->get_UserId();
        const Case cases[] = {
            { 0, 0, 0, me, texts::kHostLeaveText },          { 0, 0, 0, me + 1, texts::kGuestLeaveText },
            { 0, 0, 1, me, texts::kGuestLeaveText },         { 0, 1, 0, me, texts::kRoomRunningText },
            { 3, 0, 0, me, texts::kRoomRunningText },        { 8, 0, 0, me, nullptr },
        };
        for (const Case& c : cases)
        {
            room->FinishedRounds = c.finished;
            room->RoomValueA = c.lock;
            room->RoomValueB = c.special;
            room->OwnerId = c.owner;
            // Boxes pile up over the cases, so each one is judged by how many it adds and by the
            // newest box.
            const size_t before = game_test::ShownBoxes().size();
            view->OnBack();
            const std::vector<std::string> boxes = game_test::ShownBoxes();
            if (c.box == nullptr)
                EXPECT_EQ(boxes.size(), before);
            else
            {
                ASSERT_EQ(boxes.size(), before + 1) << c.finished << c.lock << c.special;
                EXPECT_NE(boxes.back().find(c.box), std::string::npos) << boxes.back();
            }
        }
        // None of the seated cases may exit directly, not even the finished room that shows no
        // box.
        EXPECT_FALSE(log.Contains("Exit code"));
        // The room session and the binding outlive the test, so the room and the mode are put
        // back.
        game::RoomSession::get_Instance()->CurrentRoom = nullptr;
        api->roomMode = 0;
    }
}
}
