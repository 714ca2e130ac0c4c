// The buttons with a press sound and a state event: one press sound per transition into the
// pressed state, the state event's arguments, and the order of the state-changed subscribers.
#include <memory>
#include <string>
#include <vector>

#include "Game/Common/Records/StateButtons.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Events/MorvaAction.h"

namespace state_buttons_tests
{
using namespace game_test;

namespace
{
    using State = MorvaEngine::UI::Selectable::SelectionState;

    // One log shared by the listener and the state-changed lambda, so the relative order of their
    // calls shows up as the order of entries. It outlives a single test, which is why SetUp
    // empties it.
    std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }

    // Listens to a button's state event (a runtime listener needs a target object).
    class StateListener final : public System::Object
    {
        QUORAX_CLASS(StateListener, "", "StateListener", System::Object)

    public:
        StateListener() {}
        void OnState(int32_t state, int32_t instant)
        {
            // State 2 with a non-zero instant is logged as "event:2:instant", state 0 with instant
            // 0 as "event:0".
            Heard().push_back("event:" + std::to_string(state) + (instant ? ":instant" : ""));
        }
    };

    class StateButtonsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            Heard().clear();
        }
        void TearDown() override
        {
            rig.reset();
            SoundRig::Forget();
            GameTest::TearDown();
        }
        // Reading the count also uses it up: a second call with no new press in between returns 0.
        // It dereferences rig, so MakeSound must have run first.
        int32_t Presses() { return rig->TakeEffectPlays(clip); }
        // Called by the tests that need sound rather than from SetUp, because one test has to run
        // with no sound player at all.
        void MakeSound()
        {
            rig = std::make_unique<SoundRig>();
            clip = SoundRig::ServeClip(game::SoundButton::kPressClip);
        }

        std::unique_ptr<SoundRig> rig;
        Ref<MorvaEngine::AudioClip> clip;
    };

    TEST_F(StateButtonsTest, OnePressSoundPerTransitionIntoPressed)
    {
        MakeSound();
        Ref<game::SoundButton> button = AddScript<game::SoundButton>("Button");
        EXPECT_TRUE(button->get_playSound());
        struct Step
        {
            State state;
            int32_t sounds;
        };
        // Pressed comes twice with other states in between. The count is drained after each step,
        // so the second press is expected as 1 and not as a running total of 2.
        const Step steps[] = { { State::Highlighted, 0 }, { State::Pressed, 1 }, { State::Normal, 0 }, { State::Disabled, 0 }, { State::Pressed, 1 } };
        for (const Step& step : steps)
        {
            button->DoStateTransition(step.state, false);
            EXPECT_EQ(Presses(), step.sounds) << (int)step.state;
        }
        button->playSound = false;
        button->DoStateTransition(State::Pressed, false);
        EXPECT_EQ(Presses(), 0);
    }

    TEST_F(StateButtonsTest, NoSoundPlayerNoEventStillTransitions)
    {
        game::GameSound::ResetForTests();
        Ref<game::SoundButton> button = AddScript<game::SoundButton>("Button");
        // With the event removed and no sound rig made, the transition has neither of its outputs
        // and must still complete.
        button->stateEvent = nullptr;
        button->DoStateTransition(State::Pressed, true);
        EXPECT_EQ(game::GameSound::Instance.Get(), nullptr);  // none was made for the press
    }

    TEST_F(StateButtonsTest, StateChangedHearsTheStateAfterTheEventAndTheSound)
    {
        MakeSound();
        Ref<game::StateEventButton> button = AddScript<game::StateEventButton>("Button");
        Ref<StateListener> listener = New<StateListener>();
        button->stateEvent->AddListener(MorvaEngine::Events::MorvaAction<int32_t, int32_t>::Bind<&StateListener::OnState>(listener));
        // The handler takes the press count while it runs, so its entry tells whether the sound
        // had already played by then.
        Ref<game::StateChangedHandler> changed = game::StateChangedHandler::Create([this](int32_t state) {
            Heard().push_back("changed:" + std::to_string(state) + " sounds:" + std::to_string(Presses()));
        });
        button->add_StateChanged(changed);
        // The same handler is subscribed a second time on purpose: duplicates are kept, and each
        // subscription is called.
        button->add_StateChanged(changed);
        button->DoStateTransition(State::Pressed, true);
        // The event entry comes first, so the event fires before the subscribers. The first
        // subscriber finds 1 sound, so the sound also precedes it; the second finds 0 because the
        // first took the count.
        EXPECT_EQ(Heard(), (std::vector<std::string>{ "event:2:instant", "changed:2 sounds:1", "changed:2 sounds:0" }));

        Heard().clear();
        // Removing takes away one of the two subscriptions, so the next transition logs a single
        // "changed" entry.
        button->remove_StateChanged(changed);
        button->DoStateTransition(State::Normal, false);
        EXPECT_EQ(Heard(), (std::vector<std::string>{ "event:0", "changed:0 sounds:0" }));
    }
}

}

QUORAX_REGISTER(state_buttons_tests::StateListener, "GameRecordsTests.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnState);
}
