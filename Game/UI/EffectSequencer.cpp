/*
 * Turns the card views' named animation calls into calls on the inherited transform player: one
 * registers a state, the other converts path keys into keyframes and starts them.
 */
#include "Game/UI/EffectSequencer.h"

#include "Game/Common/PathKey.h"

namespace game
{
    void EffectSequencer::Register(Ref<System::String> name, int32_t startFrame, int32_t endFrame, Ref<Array<int32_t>> eventFrames)
    {
        // The player takes a length, not an end frame: frames 10 to 40 give 30.
        AddStateEvents(name, kSequenceLayer, endFrame - startFrame, eventFrames);
    }

    TransformKeyframe EffectSequencer::ToKeyframe(const Ref<PathKey>& key)
    {
        return TransformKeyframe{ key->kind, key->position.x, key->position.y, key->position.z, key->flag != 0, false };
    }

    void EffectSequencer::PlayPath(Ref<System::String> name, Ref<Array<Ref<PathKey>>> keys, float time)
    {
        Ref<Array<TransformKeyframe>> keyframes;
        // With null keys, keyframes stays null and Play still runs.
        if (keys.Get() != nullptr)
        {
            keyframes = Array<TransformKeyframe>::New(keys->get_Length());
            for (int32_t i = 0; i < keys->get_Length(); ++i)
                keyframes->at(i) = ToKeyframe(keys->at(i));
        }
        Play(name, keyframes, time);
    }
}

QUORAX_REGISTER(game::EffectSequencer, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Register);
    QUORAX_METHOD(PlayPath);
}
