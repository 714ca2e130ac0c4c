// The outcome indicator: which pictures and objects each outcome shows, the pop-in (scale 50
// x the pop time, ending after 0.3) that outcome 1 skips, one effect timer at a time with the
// long effects' 2.5 s, and the choice pictures.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/Panels/OutcomeIndicator.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace outcome_indicator_tests
{
    using namespace game_test;
    using game::OutcomeIndicator;
    using MorvaEngine::GameObject;
    using MorvaEngine::Sprite;
    using MorvaEngine::SpriteRenderer;

    // Recorded each time a renderer is given a sprite, so the count tells whether one or both
    // renderers were set.
    constexpr const char* kSetSprite = "MorvaEngine.SpriteRenderer::SetSprite_INTERNAL(MorvaEngine.Sprite)";

    class OutcomeIndicatorTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Installed before the indicator exists, so that every routine it starts goes through
            // the driver.
            fake_engine::CoroutineDriver::Install();
            indicator = AddScript<OutcomeIndicator>("Indicator");
            // Seven effects and eight sprites: valid indices are 0 to 6 for effects and 0 to 7 for
            // outcome pictures.
            indicator->effects = Array<Ref<GameObject>>::New(7);
            for (int i = 0; i < 7; ++i)
                indicator->effects->at(i) = Engine().CreateGameObject(("Effect" + std::to_string(i)).c_str());
            indicator->sprites = Array<Ref<Sprite>>::New(8);
            for (int i = 0; i < 8; ++i)
                indicator->sprites->at(i) = NewSprite(("outcome" + std::to_string(i)).c_str());
            indicator->mainRenderer = Cast<SpriteRenderer>(Engine().AddComponent(Engine().CreateGameObject("Main"), ClassOf<SpriteRenderer>()));
            indicator->subRenderer = Cast<SpriteRenderer>(Engine().AddComponent(Engine().CreateGameObject("Sub"), ClassOf<SpriteRenderer>()));
            indicator->subObject = Engine().CreateGameObject("SubObject");
            indicator->frameObject = Engine().CreateGameObject("Frame");
            indicator->choiceImage = AddScript<MorvaEngine::UI::Image>("Choice");
            indicator->choiceSpriteYes = NewSprite("yes");
            indicator->choiceSpriteNo = NewSprite("no");
        }
        void TearDown() override
        {
            // Timers still running are stopped while the indicator and its effects are there.
            fake_engine::CoroutineDriver::StopAll();
            game::GameSound::ResetForTests();
            indicator = nullptr;
            GameTest::TearDown();
        }
        Ref<Sprite> NewSprite(const char* name) { return Ref<Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<Sprite>(), name)); }
        bool Active(Ref<GameObject> o) { return o->get_activeSelf(); }

        Ref<OutcomeIndicator> indicator;
    };

    TEST_F(OutcomeIndicatorTest, EachOutcomeShowsItsPictures)
    {
        // One row per outcome: whether the frame and the second picture show, whether the pop-in
        // starts, and how many sprites get set.
        struct Case
        {
            int32_t outcome;
            bool frame, sub, pops;
            size_t spriteSets;
        };
        const Case cases[] = {
            { 1, true, false, false, 1 },  // the frame alone, no pop-in
            { 4, true, true, true, 2 },    // the frame with picture 4 beside it
            { 0, false, false, true, 1 },  // its own picture alone
            { 6, false, false, true, 1 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.outcome);
            // The frame starts in the opposite state to the expected one, so ShowOutcome has to
            // switch it in every row. The same indicator serves all rows, and without these resets
            // one row's result could satisfy the next.
            indicator->frameObject->SetActive(!c.frame);
            indicator->subObject->SetActive(false);
            // Switched on so that the pop-in can be seen to turn it off; for outcome 1, which has
            // no pop-in, it must stay on.
            indicator->effects->at(0)->SetActive(true);
            indicator->popping = false;
            // The recorder keeps counting across rows, so each row compares only its own increase.
            const size_t before = fake_engine::Recorder().Count(kSetSprite);
            indicator->ShowOutcome(c.outcome);
            EXPECT_EQ(Active(indicator->frameObject), c.frame);
            EXPECT_EQ(Active(indicator->subObject), c.sub);
            EXPECT_EQ(indicator->popping, c.pops);
            EXPECT_EQ(Active(indicator->effects->at(0)), !c.pops);  // effects 0 and 1 go with the pop-in
            EXPECT_TRUE(Active(indicator->effects->at(OutcomeIndicator::kOutcomeEffect)));
            EXPECT_EQ(fake_engine::Recorder().Count(kSetSprite) - before, c.spriteSets);
        }
    }

    TEST_F(OutcomeIndicatorTest, ThePopInScalesWithItsTimeAndStopsAfterPointThree)
    {
        indicator->ShowOutcome(0);
        // Each Update adds twice deltaTime to the pop time: 0.05 gives 0.1, and 50 * 0.1 is a
        // scale of 5.
        Engine().deltaTime = 0.05f;
        std::vector<float> scales;
        for (int i = 0; i < 5; ++i)
        {
            indicator->Update();
            scales.push_back(indicator->mainRenderer->get_transform()->get_localScale().x);
        }
        // popTime 0.1, 0.2, 0.3, 0.4 (ends), then no more steps.
        ASSERT_EQ(scales.size(), 5u);
        EXPECT_NEAR(scales[0], 5.0f, 1e-4f);
        EXPECT_NEAR(scales[1], 10.0f, 1e-4f);
        EXPECT_NEAR(scales[2], 15.0f, 1e-3f);
        // The frame that passes 0.3 still writes its scale before the pop-in ends, so the picture
        // comes to rest at 20 and not at 15.
        EXPECT_NEAR(scales[3], 20.0f, 1e-3f);
        // The fifth Update finds the pop-in over and leaves the scale alone.
        EXPECT_FLOAT_EQ(scales[4], scales[3]);
        EXPECT_FALSE(indicator->popping);
    }

    TEST_F(OutcomeIndicatorTest, OneEffectTimerAtATimeAndTheLongEffectsWaitTwoAndAHalfSeconds)
    {
        indicator->PlayEffect(1, 0.7f);
        // Starting a second effect stops the first one's timer, and that timer was what would have
        // switched effect 1 off, so effect 1 stays on to the end of this test.
        indicator->PlayEffect(3, 0.7f);
        EXPECT_EQ(fake_engine::CoroutineDriver::Running(), 1);  // the first timer stopped
        EXPECT_TRUE(Active(indicator->effects->at(1)));       // and its effect left as it was
        EXPECT_TRUE(Active(indicator->effects->at(3)));
        // Effects 2, 3 and 4 ignore the 0.7 they are given and take 2.5; 1 and 5 keep the caller's
        // time.
        const std::pair<int32_t, float> waits[] = { { 1, 0.7f }, { 2, 2.5f }, { 3, 2.5f }, { 4, 2.5f }, { 5, 0.7f } };
        for (const auto& [index, waited] : waits)
            EXPECT_FLOAT_EQ(OutcomeIndicator::EffectSeconds(index, 0.7f), waited) << index;

        // The timer waits, then switches its effect off.
        Ref<System::Collections::IEnumerator> timer = indicator->EffectTimer(4, 2.5f);
        // Stepped by hand because the driver ignores waits: the first MoveNext stops at the wait,
        // where its length can be read.
        ASSERT_TRUE(timer->MoveNext());
        EXPECT_FLOAT_EQ(Cast<MorvaEngine::WaitForSeconds>(timer->get_Current())->seconds, 2.5f);
        // Switched on between the two steps, so that the second has something to turn off.
        indicator->effects->at(4)->SetActive(true);
        // After the wait the routine switches off its own effect and ends, with no second wait.
        EXPECT_FALSE(timer->MoveNext());
        EXPECT_FALSE(Active(indicator->effects->at(4)));
        // The running one (the driver keeps no waits) does the same.
        for (int i = 0; i < 3; ++i)
            fake_engine::CoroutineDriver::Frame(0.1f);
        // Three frames are only 0.3 s, yet the 2.5 s timer is done, since the driver resumes a
        // routine without regard to its wait.
        EXPECT_FALSE(Active(indicator->effects->at(3)));
        EXPECT_TRUE(Active(indicator->effects->at(1)));
    }

    TEST_F(OutcomeIndicatorTest, TheChoiceShowsItsPicture)
    {
        // Of the three values tried, only 1 gives the yes picture; 0 and 2 both give the no
        // picture.
        indicator->ShowChoice(1);
        EXPECT_EQ(indicator->choiceImage->get_sprite().Get(), indicator->choiceSpriteYes.Get());
        indicator->ShowChoice(0);
        EXPECT_EQ(indicator->choiceImage->get_sprite().Get(), indicator->choiceSpriteNo.Get());
        indicator->ShowChoice(2);
        EXPECT_EQ(indicator->choiceImage->get_sprite().Get(), indicator->choiceSpriteNo.Get());
        // The choice has an effect index of its own, which ShowChoice switches on along with the
        // picture.
        EXPECT_TRUE(Active(indicator->effects->at(OutcomeIndicator::kChoiceEffect)));
    }
}
