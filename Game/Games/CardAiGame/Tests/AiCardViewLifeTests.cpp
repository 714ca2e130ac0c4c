// The AI card table view's life cycle: the rules object made once, the tick's schedule, the
// start on a table the user is not seated at, and the end of the tick.
#include "Game/Games/CardAiGame/Tests/AiCardTableRig.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Text/TextGenerator.h"

namespace ai_card_view_life_tests
{
    using namespace ai_card_rig;
    namespace vt = game::aicard::view_texts;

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
            AiCardGameRules::SetCurrent(nullptr);
            AiCardTableTest::TearDown();
        }
    };

    TEST_F(AiCardLifeTest, AwakeMakesTheRulesOnceAndTicksFromATenthOfASecond)
    {
        AiCardGameRules::SetCurrent(nullptr);
        view->Awake();
        Ref<AiCardGameRules> made = AiCardGameRules::get_Current();
        ASSERT_NE(nullptr, made.Get());
        auto tick = fake_engine::Recorder().Last("MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)");
        ASSERT_TRUE(tick.has_value());
        EXPECT_NE(std::string::npos, tick->args.find("\"Tick\", 0.100000001, 1")) << tick->args;

        Ref<RigView> second = AddScript<RigView>("Second");
        second->Awake();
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
        EXPECT_NE(std::string::npos, text->args.find("\"" + std::string(vt::kSeatLabelPrefix) + std::to_string(game::GameBase::GetMySeatValue()) + "\""))
            << text->args;
        EXPECT_TRUE(rules->objectsBound);
        EXPECT_FALSE(rules->matchOver);
    }

    TEST_F(AiCardLifeTest, SeatedAtTheTableHidesTheSeatLabelAndMarksStandby)
    {
        AiCardGameRules::SetCurrent(rules);
        Bind();
        view->seatNumberLabel = AddScriptTo<MorvaEngine::TextMesh>(Part("seatNumber", true));
        view->myStateMark = Part("myState")->get_transform();
        // A live controller (the rig's is a plain object, which the view takes for none).
        game::SessionController::Instance = AddScript<game::SessionController>("session");
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        for (int32_t state : { (int32_t)AiCardGameView::kStateStandby, (int32_t)AiCardGameView::kStateWaiting })
        {
            api->myPlayer->State = state;
            game::SessionController::Instance->set_IsSeated(true);  // the start's seat refresh clears it
            view->Start();
            EXPECT_FALSE(view->seatNumberLabel->get_gameObject()->get_activeSelf()) << state;
            EXPECT_EQ(state == AiCardGameView::kStateStandby, view->myStateMark->get_gameObject()->get_activeSelf()) << state;
        }
        api->myPlayer->State = 0;
    }
}
