// The climbing table view's clicks: the result shown, auto-play, the quick-chat panel, the chat
// cooldown, leaving, the settle confirmation and the names that do nothing.
#include "Game/Games/CardGame4/Tests/CardGame4TableRig.h"

#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Game/Tests/LaunchedTweens.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/UI/Widgets/InputField.h"

namespace card_game4_view_click_tests
{
    using namespace card_game4_rig;
    using MorvaEngine::Vector3;
    namespace vt = game::cardgame4::view_texts;

    // Stands in for the table view and records the outcome of each click. The overrides do not
    // call the base versions, so a click that sends, tips, refuses or goes back leaves a trace
    // here and has no further effect through those calls.
    class ClickView : public CardGame4View
    {
        QUORAX_CLASS(ClickView, "CardGame4Tests", "ClickView", CardGame4View)

    public:
        ClickView() {}
        void CountdownEnd() override { ++countdownEnds; }
        void ShowTip(StringRef text) override { tips.push_back(quorax_test::Utf8(text)); }
        // Text and mode are joined with a bar so that one comparison checks both: the text
        // "p3:hello" with mode 0 is kept as "p3:hello|0".
        void SendRequest(StringRef text, int32_t mode) override { sent.push_back(quorax_test::Utf8(text) + "|" + std::to_string(mode)); }
        void ShowLeaveRefusal() override { ++refusals; }
        void GoBackFromTable() override { ++goneBack; }
        void PlayQuickPhrase(int32_t code) override { phrases.push_back(code); }
        int32_t countdownEnds = 0, refusals = 0, goneBack = 0;
        std::vector<std::string> tips, sent;
        std::vector<int32_t> phrases;

    protected:
        // The three vectors go to EndMembers before the base finalizer runs. A container member
        // added to this class belongs in that list as well; the plain counters are not passed.
        void Finalize() override
        {
            game_test::EndMembers(tips, sent, phrases);
            CardGame4View::Finalize();
        }
    };

    // Puts a ClickView in charge of the rig's rules and gives it the objects that the click
    // handlers touch, so that each test can build an item, click it and read the recorded outcome.
    class CardGame4ViewClickTest : public CardGame4Test
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first because the lines below already use rules.
            CardGame4Test::SetUp();
            // Tests count the launched tweens and read them by index, so one left from an earlier
            // test would shift LaunchedTween(0).
            game_test::ForgetTweens();
            clicks = AddScript<ClickView>("ClickTable");
            rules->set_View(clicks);
            Bind();
            // The overlay is the very object the rules return as their state object, so a change
            // made through either reference shows in the Active checks.
            clicks->autoPlayOverlay = rules->get_StateObject();
            clicks->quickChatPanel = Part("quick panel");
            clicks->chatSentObject = Part("chat sent");
            clicks->chatInput = AddScriptTo<MorvaEngine::UI::InputField>(Part("chat input"));
            clicks->seatGroup = New<game::SeatViewGroup>();
            // One seat view for each seat index 0 to 4; the tests on ending the result read the
            // state of all five.
            clicks->seatGroup->Views = Array<Ref<game::SeatView>>::New(5);
            for (int32_t i = 0; i < 5; ++i)
                clicks->seatGroup->Views->at(i) = AddScript<game::SeatView>(("seat " + std::to_string(i)).c_str());
        }
        void TearDown() override
        {
            game_test::ForgetTweens();
            // The fixture's reference is dropped before the base takes the table down.
            clicks = nullptr;
            CardGame4Test::TearDown();
        }
        // Builds an item as the scene would hold it. The action indexes kClickNames, so it must be
        // one of the view's kClick values. The state text has two uses: a toggle keeps on or off
        // in it, while a quick phrase carries its code there, such as "7".
        Ref<game::UiItem> Item(int32_t action, const char* state = vt::kStateOff)
        {
            Ref<game::UiItem> item = AddScriptTo<game::UiItem>(Part(std::string("item ") + vt::kClickNames[action], true));
            item->actionName = S(vt::kClickNames[action]);
            item->stateText = S(state);
            return item;
        }
        void Click(const Ref<game::UiItem>& item) { clicks->OnClick(item, nullptr); }
        Ref<ClickView> clicks;
    };

    TEST_F(CardGame4ViewClickTest, WhileTheResultShowsAnyClickOnlyEndsIt)
    {
        rules->settlementShown = true;
        // Standing in the playing phase is a case in which the auto-play click would work, so the
        // unchanged flag and overlay below show that the result is dealt with before the item's
        // own action.
        rules->state.phase = CardGame4Rules::kPlaying;
        Ref<game::UiItem> autoOn = Item(CardGame4View::kClickAutoOn);
        Click(autoOn);
        EXPECT_EQ(1, clicks->countdownEnds);
        EXPECT_FALSE(rules->autoPlaying);
        EXPECT_FALSE(Active(clicks->autoPlayOverlay));
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(1, clicks->seatGroup->Views->at(i)->state) << i;  // not seated
    }

    // Auto-play needs both conditions, not seated and a phase of at least 2. The case (true, 2)
    // fails on the seat alone and (false, 1) on the phase alone, while (false, 2) and (false, 3)
    // pass.
    TEST_F(CardGame4ViewClickTest, AutoPlayGoesOnOnlyStandingInPlayAndTouchesWaitForItsEnd)
    {
        struct Case
        {
            bool seated;
            int32_t phase;
            bool on;
        };
        for (const Case& c : { Case{ true, 2, false }, Case{ false, 0, false }, Case{ false, 1, false }, Case{ false, 2, true }, Case{ false, 3, true } })
        {
            // Flag and overlay are cleared for each case; otherwise (false, 3) would pass on what
            // (false, 2) had left switched on.
            rules->autoPlaying = false;
            clicks->autoPlayOverlay->SetActive(false);
            SeatInRoom(c.seated);
            rules->state.phase = (uint8_t)c.phase;
            Click(Item(CardGame4View::kClickAutoOn));
            EXPECT_EQ(c.on, rules->autoPlaying) << c.seated << c.phase;
            EXPECT_EQ(c.on, Active(clicks->autoPlayOverlay)) << c.seated << c.phase;
        }
        // Auto-play on: a touched card stays where it is until auto-play is switched off.
        Ref<CardGame4HandCard> card = rules->handCards->at(0);
        // This part relies on the loop's last case, standing in phase 3, having left auto-play on.
        // A rejected case placed last would take that precondition away.
        card->cardId = 5;
        // The card has an id and is active, so that neither an empty nor a hidden card explains
        // why selected stays 0.
        card->get_gameObject()->SetActive(true);
        clicks->OnCardTouched(card);
        EXPECT_EQ(0, card->selected);
        Click(Item(CardGame4View::kClickAutoOff));
        EXPECT_FALSE(rules->autoPlaying);
        EXPECT_FALSE(Active(clicks->autoPlayOverlay));
    }

    // A client whose launch scene makes no session controller (the session's services are stored
    // disabled) is at a coin table: auto-play goes on in play, and a click on the result ends it.
    TEST_F(CardGame4ViewClickTest, WithoutASessionControllerTheTableCountsAsNotSeated)
    {
        // With no controller to ask about the seat, both the auto-play check and the end of the
        // result must treat null as not seated.
        game::SessionController::Instance = nullptr;
        rules->state.phase = CardGame4Rules::kPlaying;
        Click(Item(CardGame4View::kClickAutoOn));
        EXPECT_TRUE(rules->autoPlaying);
        EXPECT_TRUE(Active(clicks->autoPlayOverlay));
        // The item clicked next is the auto-play off button, but with the result showing the click
        // goes to ending it, as it does for the other items.
        rules->settlementShown = true;
        Click(Item(CardGame4View::kClickAutoOff));
        EXPECT_EQ(1, clicks->countdownEnds);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(1, clicks->seatGroup->Views->at(i)->state) << i;  // not seated
    }

    TEST_F(CardGame4ViewClickTest, TheQuickChatToggleOpensThenClosesAndAPhraseClosesItToo)
    {
        // The open or closed state lives in the item's own text, so the same item has to be
        // clicked each time: off to on, on to off, then on again.
        Ref<game::UiItem> toggle = Item(CardGame4View::kClickQuickToggle);
        Click(toggle);
        EXPECT_EQ(vt::kStateOn, quorax_test::Utf8(toggle->stateText));
        EXPECT_TRUE(Active(clicks->quickChatPanel));
        // The count is asserted first because the next line reads the tween at index 0.
        ASSERT_EQ(1, game_test::LaunchedTweens());
        EXPECT_FLOAT_EQ(-3.9f, Unbox<Vector3>(game_test::LaunchedTween(0)->arguments->get_Item(S(game::Tween::kPosition))).y);
        Click(toggle);
        EXPECT_EQ(vt::kStateOff, quorax_test::Utf8(toggle->stateText));
        // Closing launches a second tween, at index 1, with the lower target: y goes from -3.9
        // back to -49.7.
        EXPECT_FLOAT_EQ(-49.7f, Unbox<Vector3>(game_test::LaunchedTween(1)->arguments->get_Item(S(game::Tween::kPosition))).y);
        // Opened again, a quick phrase sends, closes the panel and turns the opener off.
        Click(toggle);
        Ref<game::UiItem> phrase = Item(CardGame4View::kClickQuickPhrase, "7");
        Click(phrase);
        EXPECT_FALSE(Active(clicks->quickChatPanel));
        // The clicked item was the phrase, not the toggle, so the view has to reach back to the
        // item that opened the panel. Were the toggle left on, its next click would try to close a
        // panel that is already closed.
        EXPECT_EQ(vt::kStateOff, quorax_test::Utf8(toggle->stateText));
        ASSERT_EQ(1u, clicks->sent.size());
        // The phrase code 7 from the item's state text stands between 102 and the player's name
        // p3, and the request goes out with mode 2, where a typed line uses mode 0.
        EXPECT_EQ("102:7:p3|2", clicks->sent[0]);
        EXPECT_EQ((std::vector<int32_t>{ 7 }), clicks->phrases);
        // A phrase starts the same cooldown as a typed line, so the two cannot be alternated to
        // get round the wait.
        EXPECT_EQ(CardGame4Rules::kChatCooldown, rules->chatCooldown);
    }

    TEST_F(CardGame4ViewClickTest, ASecondChatWithinTheCooldownShowsTheNoticeAndStillClears)
    {
        Ref<game::UiItem> send = Item(CardGame4View::kClickChat);
        clicks->chatInput->set_text(S("hello"));
        Click(send);
        clicks->chatInput->set_text(S("again"));
        // The first send set the cooldown to 15 and this tick takes it to 14. That is still above
        // zero, so the second send ends in the notice and not in a request.
        rules->Tick();  // one tick of the fifteen
        Click(send);
        ASSERT_EQ(1u, clicks->sent.size());
        EXPECT_EQ("p3:hello|0", clicks->sent[0]);
        EXPECT_EQ((std::vector<std::string>{ vt::kChatCooldownTip }), clicks->tips);
        EXPECT_EQ("", quorax_test::Utf8(clicks->chatInput->get_text()));
        EXPECT_TRUE(Active(clicks->chatSentObject));
        // An empty input sends nothing and shows nothing.
        Click(send);
        EXPECT_EQ(1u, clicks->tips.size());
    }

    TEST_F(CardGame4ViewClickTest, LeavingIsRefusedWhileAnyPlayerPlays)
    {
        // Index 4 is another player's entry, not mine, and one such player in the playing state is
        // enough to refuse.
        game::RequestApi::get_Instance()->players->get_Item(4)->State = CardGame4Rules::kPlayingState;
        clicks->Leave();
        EXPECT_EQ(1, clicks->refusals);
        EXPECT_EQ(0, clicks->goneBack);
        game::RequestApi::get_Instance()->players->get_Item(4)->State = 0;
        // The second try goes through OnBack where the first used Leave, which shows that both
        // ways out end in the same pair of outcomes.
        clicks->OnBack();
        EXPECT_EQ(1, clicks->refusals);
        EXPECT_EQ(1, clicks->goneBack);
    }

    TEST_F(CardGame4ViewClickTest, TheSettleBoxSendsOnlyWhenItsOwnBoxIsConfirmed)
    {
        Ref<game::MessageBoxArgs> box = New<game::MessageBoxArgs>();
        box->title = S("another box");
        // In the answer's first argument false stands for confirmed. Another title with false and
        // the settle title with true must both send nothing; the settle title with false sends one
        // record.
        clicks->OnMessageBoxAnswer(false, box);
        box->title = S(vt::kSettleBoxTitle);
        clicks->OnMessageBoxAnswer(true, box);
        EXPECT_TRUE(Calls().records.empty());
        clicks->OnMessageBoxAnswer(false, box);
        EXPECT_EQ(1u, Calls().records.size());
    }

    TEST_F(CardGame4ViewClickTest, TheEmptyActionAndUnknownNamesChangeNothing)
    {
        // One item starts on and the other off, so a toggle wrongly applied in either direction
        // would show in the texts.
        Ref<game::UiItem> nothing = Item(CardGame4View::kClickNothing, vt::kStateOn);
        Ref<game::UiItem> unknown = Item(CardGame4View::kClickSidePanel, vt::kStateOff);
        // Item takes just the known action indexes, so the item is made with a valid one and
        // renamed afterwards.
        unknown->actionName = S("climb_no_such_action");
        for (const Ref<game::UiItem>& item : { nothing, unknown })
            Click(item);
        EXPECT_EQ(vt::kStateOn, quorax_test::Utf8(nothing->stateText));
        EXPECT_EQ(vt::kStateOff, quorax_test::Utf8(unknown->stateText));
        EXPECT_EQ(0, game_test::LaunchedTweens());
        EXPECT_TRUE(clicks->sent.empty());
        // The side panel toggle, by its own name, does switch.
        clicks->sidePanel = Part("side panel");
        // This click is the counter-check: the item has the same kind and state as the unknown one
        // above, and the name alone makes the difference.
        Click(Item(CardGame4View::kClickSidePanel));
        EXPECT_TRUE(Active(clicks->sidePanel));
    }
}
