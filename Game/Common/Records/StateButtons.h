#pragma once
// [SECTION] Buttons with a press sound and a state event.
//   - SoundButton: a Button whose every visual state transition invokes stateEvent with
//     (state, instant) when it exists, and whose transition into Pressed (2) plays the press
//     sound on the effects channel at volume 1 while playSound holds and a sound player
//     exists (none: silent). Clearing the state instantly invokes stateEvent with
//     (Disabled (3), true).
//   - StateEventButton: a SoundButton that raises StateChanged (state) after that, when it
//     has subscribers; subscribing uses Event's compare-and-exchange loop.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Widgets/Button.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace game
{
    // (state) -> nothing.
    class StateChangedHandler final : public System::MulticastDelegate, public quorax::DelegateType<StateChangedHandler, void(int32_t)>
    {
        QUORAX_CLASS(StateChangedHandler, "", "StateChangedHandler", System::MulticastDelegate)
    };

    using IntPairEvent = MorvaEngine::Events::MorvaEvent<int32_t, int32_t>;

    // (state, instant).
    class ButtonStateEvent final : public IntPairEvent
    {
        QUORAX_CLASS(ButtonStateEvent, "", "ButtonStateEvent", IntPairEvent)

    public:
        ButtonStateEvent() {}
    };

    class SoundButton : public MorvaEngine::UI::Button
    {
        QUORAX_CLASS(SoundButton, "", "SoundButton", MorvaEngine::UI::Button)

    public:
        static constexpr const char* kPressClip = "btn_press";
        static constexpr int32_t kEffectsChannel = 1;
        static constexpr float kPressVolume = 1.0f;

        SoundButton();
        bool get_playSound() { return playSound; }
        void DoStateTransition(SelectionState state, bool instant) override;
        void InstantClearState() override;

        bool playSound;
        Ref<ButtonStateEvent> stateEvent;
    };

    class StateEventButton : public SoundButton
    {
        QUORAX_CLASS(StateEventButton, "", "StateEventButton", SoundButton)

    public:
        StateEventButton() {}
        void DoStateTransition(SelectionState state, bool instant) override;
        void add_StateChanged(Ref<StateChangedHandler> handler) { StateChanged.Add(handler); }
        void remove_StateChanged(Ref<StateChangedHandler> handler) { StateChanged.Remove(handler); }

        quorax::Event<StateChangedHandler> StateChanged;
    };
}
