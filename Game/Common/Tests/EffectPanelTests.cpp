// The card tables' effect panel: the call pictures (every call but 0 and 6 beside the frame,
// call 1 included; a call without a picture the frame alone), effect 5 on and effects 0 and 1
// off for every call, and the flash and banner it shares with the outcome indicator.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/GameSound.h"
#include "Game/Common/Panels/EffectPanel.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"

namespace effect_panel_tests
{
    using namespace game_test;
    using game::EffectPanel;
    using MorvaEngine::GameObject;
    using MorvaEngine::Sprite;
    using MorvaEngine::SpriteRenderer;

    // The name under which the recorder counts sprite changes on either renderer; the main and the
    // sub renderer are not told apart.
    constexpr const char* kEffectPanelSetSprite = "MorvaEngine.SpriteRenderer::SetSprite_INTERNAL(MorvaEngine.Sprite)";

    class EffectPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::CoroutineDriver::Install();
            panel = AddScript<EffectPanel>("Effects");
            panel->effects = Array<Ref<GameObject>>::New(7);
            for (int i = 0; i < 7; ++i)
                panel->effects->at(i) = Engine().CreateGameObject(("Effect" + std::to_string(i)).c_str());
            // Pictures exist for indexes 0 to 7, so calls 9 and -2 in the cases below fall outside
            // the array on either side.
            panel->sprites = Array<Ref<Sprite>>::New(8);
            for (int i = 0; i < 8; ++i)
                panel->sprites->at(i) = NewSprite(("call" + std::to_string(i)).c_str());
            panel->mainRenderer = Cast<SpriteRenderer>(Engine().AddComponent(Engine().CreateGameObject("Main"), ClassOf<SpriteRenderer>()));
            panel->subRenderer = Cast<SpriteRenderer>(Engine().AddComponent(Engine().CreateGameObject("Sub"), ClassOf<SpriteRenderer>()));
            panel->subObject = Engine().CreateGameObject("SubObject");
            panel->frameObject = Engine().CreateGameObject("Frame");
            panel->choiceImage = AddScript<MorvaEngine::UI::Image>("Banner");
            panel->choiceSpriteYes = NewSprite("banner1");
            panel->choiceSpriteNo = NewSprite("banner0");
        }
        void TearDown() override
        {
            // Timers started by Flash may still be running, so they are stopped before the panel
            // is let go. The sound state is static and would carry over to the next test.
            fake_engine::CoroutineDriver::StopAll();
            game::GameSound::ResetForTests();
            panel = nullptr;
            GameTest::TearDown();
        }
        Ref<Sprite> NewSprite(const char* name) { return Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), name)); }
        static bool Active(Ref<GameObject> o) { return o->get_activeSelf(); }

        Ref<EffectPanel> panel;
    };

    TEST_F(EffectPanelTest, EachCallShowsItsPictures)
    {
        struct Case
        {
            int32_t call;
            bool frame, sub;
            size_t spriteSets;
        };
        const Case cases[] = {
            { 0, false, false, 1 },  // no call: its own picture alone
            { 6, false, false, 1 },  // pass
            { 1, true, true, 2 },    // a value call, 1 too: the frame with the value beside it
            { 3, true, true, 2 },
            { 9, true, false, 1 },   // a value without a picture: the frame alone
            { -2, true, false, 1 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.call);
            // Both objects start in the opposite of the expected state, so a call that leaves one
            // of them untouched fails.
            panel->frameObject->SetActive(!c.frame);
            panel->subObject->SetActive(!c.sub);
            // The recorder keeps counting across the cases, so only the difference made by this
            // call is compared.
            const size_t before = fake_engine::Recorder().Count(kEffectPanelSetSprite);
            // Switched on first, so that finding them off afterwards shows that ShowCall did it.
            panel->effects->at(0)->SetActive(true);
            panel->effects->at(1)->SetActive(true);
            panel->ShowCall(c.call);
            EXPECT_EQ(Active(panel->frameObject), c.frame);
            EXPECT_EQ(Active(panel->subObject), c.sub);
            EXPECT_EQ(fake_engine::Recorder().Count(kEffectPanelSetSprite) - before, c.spriteSets);
            EXPECT_FALSE(Active(panel->effects->at(0)));
            EXPECT_FALSE(Active(panel->effects->at(1)));
            EXPECT_TRUE(Active(panel->effects->at(5)));
            EXPECT_FALSE(panel->popping);
        }
    }

    TEST_F(EffectPanelTest, FlashAndTheBannerAreTheIndicatorsEffects)
    {
        panel->Flash(2, 1.5f);
        EXPECT_TRUE(Active(panel->effects->at(2)));
        // Effect 2 stays for one second longer than asked: 1.5 becomes 2.5.
        EXPECT_FLOAT_EQ(EffectPanel::EffectSeconds(2, 1.5f), 2.5f);
        // Only one timer may run at a time. Stopping the first one also means that nothing
        // switches effect 2 off any more, which is why it is still active at the end.
        panel->Flash(0, 1.5f);  // stops the first timer
        EXPECT_EQ(fake_engine::CoroutineDriver::Running(), 1);
        // Three frames of 0.1 s are expected to be enough for effect 0 to be off, well short of
        // the 1.5 passed in.
        for (int i = 0; i < 3; ++i)
            fake_engine::CoroutineDriver::Frame(0.1f);
        EXPECT_FALSE(Active(panel->effects->at(0)));
        EXPECT_TRUE(Active(panel->effects->at(2)));

        // A result of 1 picks the yes banner and 0 the no banner. Showing them one after the other
        // on the same image proves that the second call replaces the first sprite.
        panel->ShowResult(1);
        EXPECT_TRUE(Active(panel->effects->at(EffectPanel::kResultEffect)));
        EXPECT_EQ(panel->choiceImage->get_sprite().Get(), panel->choiceSpriteYes.Get());
        panel->ShowResult(0);
        EXPECT_EQ(panel->choiceImage->get_sprite().Get(), panel->choiceSpriteNo.Get());
    }
}
