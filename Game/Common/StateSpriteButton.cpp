/*
 * Adds a click sound and one sprite per state to the state-publishing selectable, all inside the
 * single transition override.
 */
#include "Game/Common/StateSpriteButton.h"

#include "Game/Common/GameSound.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"

namespace game
{
    void StateSpriteButton::DoStateTransition(SelectionState state, bool instant)
    {
        // The base call comes first, so stateValue is set and listeners have run before the sound
        // and the sprite change.
        StateSelectable::DoStateTransition(state, instant);
        if (state == SelectionState::Pressed && !instant)
            if (Ref<GameSound> sound = GameSound::get_Instance(); MorvaEngine::Object::op_Implicit(sound))
                sound->Play(Ref<System::String>(QuoraxStringNew(kClickSound)), GameSound::kEffectsChannel, 1.0f);
        Ref<MorvaEngine::UI::Image> target = get_image();
        const int32_t index = (int32_t)state;
        // With two sprites, state 2 still plays its sound above but fails the length test here, so
        // the image keeps its sprite.
        if (!MorvaEngine::Object::op_Implicit(target) || stateSprites.Get() == nullptr || index < 0 || index >= stateSprites->get_Length())
            return;
        Ref<MorvaEngine::Sprite> sprite = stateSprites->at(index);
        if (MorvaEngine::Object::op_Implicit(sprite))
            target->set_sprite(sprite);
    }
}

QUORAX_REGISTER(game::StateSpriteButton, game::kGameImage)
{
    QUORAX_FIELD(stateSprites);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(DoStateTransition, QUORAX_PROTECTED);
}
