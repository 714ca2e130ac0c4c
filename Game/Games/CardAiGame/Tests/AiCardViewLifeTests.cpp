// The AI card table view's life cycle: the rules object made once, the tick's schedule, the
// scene bound as the view wakes (its own picker made current), the start on a table the user
// is not seated at, the scene's clicks through the hub while started, and the end of the tick.
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardAiGame/Tests/AiCardTableRig.h"
#include "Game/Session/SeatView.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Text/TextGenerator.h"

namespace ai_card_view_life_tests
{
    using namespace ai_card_rig;
    namespace vt = game::aicard::view_texts;

    // Drives the table view by hand through Awake, Start and OnDestroy and checks what each step
    // leaves in the rules, the card picker, the scene objects and the fake engine's call log. The
    // view, the rules and a first picker come from the rig; most tests make the rig's rules
    // current before waking or starting the view, while the first clears them so that Awake has to
    // create its own. The current rules and the current picker are static state shared by all
    // views, so the order of these calls matters, and the teardown clears the rules before the rig
    // goes.
    class AiCardLifeTest : public AiCardTableTest
    {
    protected:
        void SetUp() override
        {
            AiCardTableTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();
        }
        void TearDown() override
        {
            // The current rules are static and would outlive this test, so they are dropped while
            // the rig still stands.
            AiCardGameRules::SetCurrent(nullptr);
            AiCardTableTest::TearDown();
        }
    };

    TEST_F(AiCardLifeTest, AwakeMakesTheRulesOnceAndTicksFromATenthOfASecond)
    {
        // With the rig's rules still current, Awake would have nothing to make and the test could
        // not tell who created the object.
        AiCardGameRules::SetCurrent(nullptr);
        view->Awake();
        Ref<AiCardGameRules> made = AiCardGameRules::get_Current();
        ASSERT_NE(nullptr, made.Get());
        auto tick = fake_engine::Recorder().Last("MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)");
        ASSERT_TRUE(tick.has_value());
        // 0.100000001 is the float nearest to 0.1 written with nine digits: the first tick comes
        // after a tenth of a second, then one per second.
        EXPECT_NE(std::string::npos, tick->args.find("\"Tick\", 0.100000001, 1")) << tick->args;

        Ref<RigView> second = AddScript<RigView>("Second");
        second->Awake();
        // A second view that wakes finds rules already current and keeps them, so two views share
        // one rules object.
        EXPECT_EQ(made.Get(), AiCardGameRules::get_Current().Get());

        made->Tick();  // the tick reaches the current rules
        view->OnDestroy();
        auto cancel = fake_engine::Recorder().Last("MorvaEngine.ManagedBehaviour::CancelInvoke(System.String)");
        ASSERT_TRUE(cancel.has_value());
        EXPECT_NE(std::string::npos, cancel->args.find("\"Tick\"")) << cancel->args;
        EXPECT_EQ(nullptr, AiCardGameRules::get_Current().Get());  // torn down with the view
    }


    TEST_F(AiCardLifeTest, StandingAtTheTableShowsTheSeatLabel)
    {
        AiCardGameRules::SetCurrent(rules);
        Bind();
        view->seatNumberLabel = AddScriptTo<MorvaEngine::TextMesh>(Part("seatNumber"));
        game::SessionController::Instance->set_IsSeated(false);
        view->Start();
        EXPECT_TRUE(view->seatNumberLabel->get_gameObject()->get_activeSelf());
        auto text = fake_engine::Recorder().Last("MorvaEngine.TextMesh::set_text(System.String)");
        ASSERT_TRUE(text.has_value());
        // The quotes on both sides make this a match of the whole argument: a label for seat 1
        // would not pass as one for seat 12.
        EXPECT_NE(std::string::npos, text->args.find("\"" + std::string(vt::kSeatLabelPrefix) + std::to_string(game::GameBase::GetMySeatValue()) + "\""))
            << text->args;
        // Start also binds the scene objects to the rules and leaves the match marked as not over.
        EXPECT_TRUE(rules->objectsBound);
        EXPECT_FALSE(rules->matchOver);
    }

    TEST_F(AiCardLifeTest, SeatedAtTheTableHidesTheSeatLabelAndMarksStandby)
    {
        AiCardGameRules::SetCurrent(rules);
        Bind();
        // Created shown, so the check below sees Start hide it rather than a label that was never
        // on.
        view->seatNumberLabel = AddScriptTo<MorvaEngine::TextMesh>(Part("seatNumber", true));
        view->myStateMark = Part("myState")->get_transform();
        // A live controller (the rig's is a plain object, which the view takes for none).
        game::SessionController::Instance = AddScript<game::SessionController>("session");
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // Standby comes first on purpose: it leaves the mark shown, so the waiting pass has to
        // switch it off again.
        for (int32_t state : { (int32_t)AiCardGameView::kStateStandby, (int32_t)AiCardGameView::kStateWaiting })
        {
            api->myPlayer->State = state;
            game::SessionController::Instance->set_IsSeated(true);  // the start's seat refresh clears it
            view->Start();
            EXPECT_FALSE(view->seatNumberLabel->get_gameObject()->get_activeSelf()) << state;
            EXPECT_EQ(state == AiCardGameView::kStateStandby, view->myStateMark->get_gameObject()->get_activeSelf()) << state;
        }
        // The player record is reached through a shared instance, so its state is put back.
        api->myPlayer->State = 0;
    }

    TEST_F(AiCardLifeTest, AwakeMakesThePickerUnderTheViewCurrentAndBindsTheHand)
    {
        AiCardGameRules::SetCurrent(rules);
        Ref<game::CardPicker> own = AddScript<game::CardPicker>("ownPicker");
        // The picker has to sit under the view before Awake, which looks there for the one to make
        // current.
        Engine().SetParent(own->get_gameObject(), view->get_gameObject());
        // Three hand slots: two cards and a slot the scene left empty between them.
        view->handCardObjects = Array<Ref<MorvaEngine::GameObject>>::New(3);
        view->handCardObjects->at(0) = Item("h0", 0)->get_gameObject();
        view->handCardObjects->at(2) = Item("h2", 0)->get_gameObject();
        view->Awake();
        EXPECT_EQ(own.Get(), game::CardPicker::Current.Get());
        EXPECT_EQ(0, picker->All->get_Count());  // the rig's picker let go of its hand
        // The bound hand keeps the scene's length, empty slot included, so slot numbers agree on
        // both sides.
        ASSERT_EQ(3, rules->handItems->get_Length());
        EXPECT_EQ(view->handCardObjects->at(0).Get(), rules->handItems->at(0)->get_gameObject().Get());
        EXPECT_EQ(nullptr, rules->handItems->at(1).Get());
        // Index is the slot's position and not a count of the cards before it: the card in the
        // third slot gets 2 although slot 1 is empty.
        EXPECT_EQ(2, rules->handItems->at(2)->Index);
        // The picker's list leaves the empty slot out, so the card of slot 2 is its entry 1.
        ASSERT_EQ(2, own->All->get_Count());
        EXPECT_EQ(rules->handItems->at(2).Get(), own->All->get_Item(1).Get());
        EXPECT_EQ(view.Get(), rules->get_View().Get());
        view->OnDestroy();
    }

    TEST_F(AiCardLifeTest, TheScenesItemsClickThroughTheHubFromStartToDestroy)
    {
        AiCardGameRules::SetCurrent(rules);
        Bind();
        view->autoPlayOverlay = Part("overlay", true);
        Ref<game::UiItem> inScene = AddScriptTo<game::UiItem>(Part("ai_auto_off"));
        // Both items carry the same action name; being a child of the view is what sets this one
        // apart.
        Engine().SetParent(inScene->get_gameObject(), view->get_gameObject());
        Ref<game::UiItem> elsewhere = AddScriptTo<game::UiItem>(Part("ai_auto_off_elsewhere"));
        for (const Ref<game::UiItem>& item : { inScene, elsewhere })
            item->actionName = S(game::aicard::view_texts::kClickNames[(int32_t)game::aicard::AiCardClick::AutoPlayOff]);
        Ref<game::GameEventHub> hub = game::GameEventHub::GetOrInstall();
        // A click that is handled turns auto play off, so an expected true means that the click
        // was ignored.
        const struct
        {
            const char* step;
            bool started, destroyed;
            Ref<game::UiItem> item;
            bool autoPlayAfter;
        } cases[] = {
            { "before Start", false, false, inScene, true },
            { "an item outside the table", true, false, elsewhere, true },
            { "the table's item", true, false, inScene, false },
            { "after OnDestroy", true, true, inScene, true },
        };
        // The steps build on each other: Start runs once, at the second row, and OnDestroy once,
        // at the last.
        bool started = false, destroyed = false;
        for (const auto& c : cases)
        {
            if (c.started && !started)
                view->Start(), started = true;
            if (c.destroyed && !destroyed)
                view->OnDestroy(), destroyed = true;
            // Set again for each row; otherwise the false left by the table's item would carry
            // over into the row after OnDestroy.
            rules->autoPlay = true;
            hub->OnChannel1(c.item, nullptr);
            EXPECT_EQ(c.autoPlayAfter, rules->autoPlay) << c.step;
        }
    }

    TEST_F(AiCardLifeTest, TheSeatViewsShowThePlayersAroundMyPlace)
    {
        AiCardGameRules::SetCurrent(rules);
        Bind();
        view->standbyMark = Part("standby")->get_transform();
        Ref<game::SeatViewGroup> group = New<game::SeatViewGroup>();
        group->Views = Array<Ref<game::SeatView>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            group->Views->at(i) = AddScript<game::SeatView>("SeatView");
        view->seatGroup = group;
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // Place equals list index here, so a place number can be used to fetch its player.
        for (int32_t i = 0; i < 3; ++i)
            api->players->get_Item(i)->Place = i;
        // Slot 0 is mine; the others follow in seat order: slot = (place - mine) mod 3.
        const struct
        {
            int32_t myPlace;
            // For my place 1, place 2 gives (2 - 1) mod 3 = slot 1 and place 0 gives (0 - 1) mod 3
            // = slot 2, hence 1, 2, 0.
            int32_t placeInSlot[3];
        } cases[] = { { 0, { 0, 1, 2 } }, { 1, { 1, 2, 0 } }, { 2, { 2, 0, 1 } } };
        for (const auto& c : cases)
        {
            api->myPlayer = api->players->get_Item(c.myPlace);
            view->RefreshSeatUi();
            for (int32_t slot = 0; slot < 3; ++slot)
                EXPECT_EQ(api->players->get_Item(c.placeInSlot[slot]).Get(), group->Views->at(slot)->shownRecord.Get())
                    << "my place " << c.myPlace << ", slot " << slot;
        }
    }
}
