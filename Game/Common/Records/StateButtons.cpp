#include "Game/Common/Records/StateButtons.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/GameText.h"

namespace game
{
    SoundButton::SoundButton() : playSound(true) { stateEvent = New<ButtonStateEvent>(); }

    void SoundButton::DoStateTransition(SelectionState state, bool instant)
    {
        MorvaEngine::UI::Button::DoStateTransition(state, instant);
        if (stateEvent.Get() != nullptr)
            stateEvent->Invoke((int32_t)state, instant ? 1 : 0);
        if (state == SelectionState::Pressed && playSound && GameSound::Instance.Get() != nullptr)
            GameSound::Instance->Play(Text(kPressClip), kEffectsChannel, kPressVolume);
    }

    void SoundButton::InstantClearState()
    {
        MorvaEngine::UI::Button::InstantClearState();
        if (stateEvent.Get() != nullptr)
            stateEvent->Invoke((int32_t)SelectionState::Disabled, 1);
    }

    void StateEventButton::DoStateTransition(SelectionState state, bool instant)
    {
        SoundButton::DoStateTransition(state, instant);
        if (StateChanged)
            StateChanged.Invoke((int32_t)state);
    }
}

QUORAX_REGISTER(game::StateChangedHandler, game::kGameImage) {}

QUORAX_REGISTER(game::ButtonStateEvent, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::SoundButton, game::kGameImage)
{
    QUORAX_FIELD(playSound);
    QUORAX_FIELD(stateEvent);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_playSound);
    QUORAX_METHOD(DoStateTransition, QUORAX_PROTECTED);
    QUORAX_METHOD(InstantClearState, QUORAX_PROTECTED);
}

QUORAX_REGISTER(game::StateEventButton, game::kGameImage)
{
    QUORAX_FIELD(StateChanged, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(DoStateTransition, QUORAX_PROTECTED);
    QUORAX_METHOD(add_StateChanged);
    QUORAX_METHOD(remove_StateChanged);
}
