// The AI card table view's clicks: after the match, auto-play, leaving, the hand-card toggle,
// the view-mode switch and the quick text within the cooldown.
#include "Game/Common/CardItem.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardAiGame/Tests/AiCardTableRig.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace ai_card_view_click_tests
{
    using namespace ai_card_rig;
    using game::aicard::texts::kSeparatorText;
    using MorvaEngine::Vector3;
    using ObjectRef = Ref<MorvaEngine::GameObject>;
    namespace vt = game::aicard::view_texts;

    // Fixture for clicks that go through the view. Tests send an item to OnClick and then read the
    // recorded view calls, the rules' state and the card's own flags, which together show how far
    // the click was carried out.
    class AiCardClickTest : public AiCardTableTest
    {
    protected:
        void SetUp() override
        {
            AiCardTableTest::SetUp();
            // The rules become the current ones before Bind, because the view finds them that way
            // when it handles a click.
            AiCardGameRules::SetCurrent(rules);
            Bind();
            view->autoPlayOverlay = Part("overlay");
        }
        void TearDown() override
        {
            // The current rules are held statically. They are cleared before the base class takes
            // the table down, so the reference does not last into the next test.
            AiCardGameRules::SetCurrent(nullptr);
            AiCardTableTest::TearDown();
        }
        // Makes an active item whose object and action share one name. The state text carries the
        // click's value, such as the number of a quick text.
        Ref<game::UiItem> Clickable(const char* name, const char* state = "0")
        {
            Ref<game::UiItem> item = AddScriptTo<game::UiItem>(Part(name, true));
            item->actionName = S(name);
            item->stateText = S(state);
            return item;
        }
        // A hand card that clicks under an action name.
        Ref<game::UiItem> HandCard(const char* action, Ref<game::CardItem>& card)
        {
            Ref<game::UiItem> item = Clickable(action);
            item->parameters = Array<Ref<System::String>>::New(1);
            // The tag in the first parameter marks the item as a hand card, and the CardItem sits
            // on the same object. Such an item can carry an action as well, so its Touched count
            // tells whether a click went on to the toggle after the action.
            item->parameters->at(0) = S(vt::kHandCardTag);
            card = AddScriptTo<game::CardItem>(item->get_gameObject());
            return item;
        }
        // The camera's last field of view (the fake camera records the call).
        static std::string FieldOfView()
        {
            // The recorder keeps the arguments as text, so the value is whatever follows the last
            // space. An empty result means the field of view was never set.
            auto fov = fake_engine::Recorder().Last("MorvaEngine.Camera::set_fieldOfView(System.Single)");
            return fov.has_value() ? fov->args.substr(fov->args.rfind(' ') + 1) : "";
        }
        Vector3 Where(const Ref<MorvaEngine::Component>& c) { return c->get_transform()->get_position(); }
    };

    TEST_F(AiCardClickTest, AfterTheMatchEveryClickOnlyContinues)
    {
        rules->matchOver = true;
        Ref<game::CardItem> card;
        // The item is both an action and a hand card. Once the match is over neither part runs:
        // the click continues the game and the card stays untouched.
        view->OnClick(HandCard(vt::kClickNames[(int32_t)game::aicard::AiCardClick::AutoPlayOff], card), nullptr);
        EXPECT_EQ((std::vector<std::string>{ "ContinueGame()" }), ViewCalls());
        EXPECT_EQ(0, card->Touched);
    }

    TEST_F(AiCardClickTest, AutoPlayBeforeTheBiddingEndsTheClick)
    {
        Ref<game::CardItem> card;
        Ref<game::UiItem> on = HandCard(vt::kClickNames[(int32_t)game::aicard::AiCardClick::AutoPlayOn], card);
        // In phases 0 and 1 the request is refused and the click stops there, so the card's toggle
        // does not run either.
        for (int32_t phase : { 0, 1 })
        {
            rules->state.header.phase = (uint8_t)phase;
            view->OnClick(on, nullptr);
            EXPECT_FALSE(rules->autoPlay);
            EXPECT_FALSE(view->autoPlayOverlay->get_activeSelf());
            EXPECT_EQ(0, card->Touched);  // the toggle did not run
        }
        // From phase 2 the same click turns auto-play on, shows the overlay and then goes on to
        // the toggle, which touches the card for the first time.
        rules->state.header.phase = 2;
        view->OnClick(on, nullptr);
        EXPECT_TRUE(rules->autoPlay);
        EXPECT_TRUE(view->autoPlayOverlay->get_activeSelf());
        EXPECT_EQ(1, card->Touched);
    }

    TEST_F(AiCardClickTest, LeavingIsRefusedWhileADealRuns)
    {
        Ref<game::UiItem> leave = Clickable(vt::kClickNames[(int32_t)game::aicard::AiCardClick::Leave]);
        // Phase 3 is a deal in play, so the view shows a refusal and does not leave. With the
        // phase back at 0 the same item leaves the room.
        rules->state.header.phase = 3;
        view->OnClick(leave, nullptr);
        EXPECT_EQ((std::vector<std::string>{ "ShowLeaveRefusal()" }), ViewCalls());
        Calls().view.clear();
        rules->state.header.phase = 0;
        view->OnClick(leave, nullptr);
        EXPECT_EQ((std::vector<std::string>{ "LeaveRoom()" }), ViewCalls());
    }

    TEST_F(AiCardClickTest, HandCardsToggleAndALockedCardIsOnlyTouched)
    {
        Ref<game::CardItem> card;
        Ref<game::UiItem> item = HandCard("hand/3", card);  // not an action: only the toggle
        view->OnClick(item, nullptr);
        EXPECT_EQ(1, card->Touched);
        EXPECT_TRUE(card->RaiseRequested);
        EXPECT_TRUE(card->Moved);

        Ref<game::CardItem> locked;
        Ref<game::UiItem> lockedItem = HandCard("hand/4", locked);
        // The lock is set before the click. The touch is still counted, but the card is neither
        // asked to rise nor moved.
        locked->Locked = true;
        view->OnClick(lockedItem, nullptr);
        EXPECT_EQ(1, locked->Touched);
        EXPECT_FALSE(locked->RaiseRequested);
        EXPECT_FALSE(locked->Moved);
    }

    // Clicks through the views four times: top, angled, top, angled. Returning to a view has to
    // give the same places again, so positions must be set outright and not shifted from where
    // things are.
    TEST_F(AiCardClickTest, TwoViewModeClicksPutEverythingBack)
    {
        view->tableCamera = AddScriptTo<MorvaEngine::Camera>(Part("camera"));
        view->bannerEffect = Part("banner");
        // The view works on the very objects the rules hold, so the places checked below are those
        // of the table's own phase objects and landlord marks.
        view->playPhaseObjects = rules->playPhaseObjects;
        view->landlordMarks = rules->landlordMarks;
        // Places n anchors at x, x + 1 and so on. A position then tells both which set was used
        // and which index: 22 is entry 2 of the set that starts at 20.
        auto anchors = [&](const std::string& name, int32_t n, float x) {
            Ref<Array<Ref<MorvaEngine::Transform>>> a = Array<Ref<MorvaEngine::Transform>>::New(n);
            for (int32_t i = 0; i < n; ++i)
            {
                a->at(i) = Part(name + std::to_string(i))->get_transform();
                a->at(i)->set_position(Vector3(x + (float)i, 1.0f, 2.0f));
            }
            return a;
        };
        view->topViewPhaseAnchors = anchors("tp", 2, 10.0f);
        view->topViewMarkAnchors = anchors("tm", 3, 20.0f);
        view->angledViewPhaseAnchors = anchors("ap", 2, 30.0f);
        view->angledViewMarkAnchors = anchors("am", 3, 40.0f);
        // A false flag stands for the angled view, which makes the first click go to the top view.
        view->stateFlag = false;
        Ref<game::UiItem> mode = Clickable(vt::kClickNames[(int32_t)game::aicard::AiCardClick::ViewMode]);

        view->OnClick(mode, nullptr);  // to the top view
        ASSERT_TRUE(view->stateFlag);
        Ref<MorvaEngine::Transform> camera = view->tableCamera->get_transform();
        EXPECT_NEAR(-1100.0f, camera->get_localPosition().y, 1e-3);
        EXPECT_NEAR(-206.7f, camera->get_localPosition().z, 1e-3);
        EXPECT_NEAR(89.9802f, camera->get_localEulerAngles().x, 1e-2);
        EXPECT_EQ("50", FieldOfView());
        EXPECT_NEAR(-20.8f, view->bannerEffect->get_transform()->get_position().z, 1e-4);
        // Phase object 1 takes the top anchor at 10 + 1 and mark 2 the one at 20 + 2. In the
        // angled view the same two go to 30 + 1 and 40 + 2.
        EXPECT_FLOAT_EQ(11.0f, Where(view->playPhaseObjects->at(1)).x);
        EXPECT_FLOAT_EQ(22.0f, Where(view->landlordMarks->at(2)).x);

        // Two more clicks come back to the top view. A shift that added up from click to click
        // would show here as a camera height other than -1100.
        view->OnClick(mode, nullptr);
        view->OnClick(mode, nullptr);  // angled, then top again: the same places
        EXPECT_NEAR(-1100.0f, camera->get_localPosition().y, 1e-3);
        EXPECT_FLOAT_EQ(22.0f, Where(view->landlordMarks->at(2)).x);
        view->OnClick(mode, nullptr);  // angled
        EXPECT_NEAR(-1056.9f, camera->get_localPosition().y, 1e-3);
        EXPECT_NEAR(59.8549f, camera->get_localEulerAngles().x, 1e-2);
        EXPECT_EQ("27", FieldOfView());
        EXPECT_NEAR(-19.9f, view->bannerEffect->get_transform()->get_position().z, 1e-4);
        EXPECT_FLOAT_EQ(31.0f, Where(view->playPhaseObjects->at(1)).x);
        EXPECT_FLOAT_EQ(42.0f, Where(view->landlordMarks->at(2)).x);
    }

    TEST_F(AiCardClickTest, QuickTextIsSentOnceAndWithinTheCooldownOnlyClosesThePanel)
    {
        view->quickChatPanel = Part("quick", true);
        // The nickname ends up in the request text next to the quick text's number 7, so both are
        // set to values that are easy to recognise.
        rules->get_SeatStates()->at(0).voiceKind = 1;
        rules->get_SeatStates()->at(0).nickname = S("ann");
        Ref<game::UiItem> phrase = Clickable(vt::kClickNames[(int32_t)game::aicard::AiCardClick::QuickText], "7");
        view->OnClick(phrase, nullptr);
        EXPECT_EQ((std::vector<std::string>{ "SendRequest(1,7,ann, 2)", "PlayQuickText(7)" }), ViewCalls());
        // The first send starts a cooldown of 15. No tick runs in this test, so it is still in
        // force at the second click.
        EXPECT_EQ(15, rules->chatCooldown);
        EXPECT_FALSE(view->quickChatPanel->get_activeSelf());

        Calls().view.clear();
        // The panel is opened again by hand. Otherwise the last check would hold simply because
        // the first click had closed it.
        view->quickChatPanel->SetActive(true);
        view->OnClick(phrase, nullptr);
        EXPECT_TRUE(ViewCalls().empty());
        EXPECT_FALSE(view->quickChatPanel->get_activeSelf());
    }
}
