#pragma once
// [SECTION] EffectSequencer: the card tables' named frame animations, the transform player
// under the names the card views call.
//   - Register(name, start, end, events): the state of that name on layer 0, its frames
//     counted from start (end - start over a full play), reporting each event frame once per
//     play through the event callback OnStatePoint (name hash, frame); StateNames holds the
//     registered names by hash.
//   - PlayPath(name, keys, time): back to the rest pose, then after time seconds the keys
//     applied to the sequencer's own object (a key's kind and position as a keyframe's, its
//     flag set for local coordinates; its extra vector is not read) and the state played.

#include "Game/UI/AnimatorHelpers.h"

namespace game
{
    class PathKey;

    class EffectSequencer final : public AnimatorTransformPlayer
    {
        QUORAX_CLASS(EffectSequencer, "", "EffectSequencer", AnimatorTransformPlayer)

    public:
        static constexpr int32_t kSequenceLayer = 0;

        EffectSequencer() {}
        void Register(Ref<System::String> name, int32_t startFrame, int32_t endFrame, Ref<Array<int32_t>> eventFrames);
        void PlayPath(Ref<System::String> name, Ref<Array<Ref<PathKey>>> keys, float time);
        static TransformKeyframe ToKeyframe(const Ref<PathKey>& key);
    };
}
