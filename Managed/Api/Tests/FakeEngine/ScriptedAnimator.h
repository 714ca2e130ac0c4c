#pragma once
// [SECTION] A scripted animator for tests of code that follows an animator's states: the
// layer count, each layer's current state record and transition flag answer what the test
// scripted for that animator, and Play records (hash, layer, normalised time) in order. The
// calls are recorded as well (CallRecorder.h); an animator nobody scripted answers what the
// recorder holds, as before.
//
//   ScriptedAnimator& animators = ScriptedAnimator::Get();
//   animators.Install();                                 // once per process; Reset() between tests
//   animators.SetLayerCount(animator, 2);
//   animators.SetState(animator, 0, AnimatorStateInfo{ ... });
//   animators.SetInTransition(animator, 0, true);
//   animators.Plays(animator)                            // [{hash, layer, time}, ...]

#include <map>
#include <vector>

#include "Managed/Api/Animation/Animator.h"

namespace fake_engine
{
    class ScriptedAnimator
    {
    public:
        struct Play
        {
            int32_t hash, layer;
            float normalizedTime;
        };
        static constexpr int32_t kLayers = 8;

        static ScriptedAnimator& Get();
        void Install();
        void Reset();
        void SetLayerCount(quorax::Ref<MorvaEngine::Animator> animator, int32_t count);
        void SetState(quorax::Ref<MorvaEngine::Animator> animator, int32_t layer, const MorvaEngine::AnimatorStateInfo& state);
        void SetInTransition(quorax::Ref<MorvaEngine::Animator> animator, int32_t layer, bool on);
        const std::vector<Play>& Plays(quorax::Ref<MorvaEngine::Animator> animator);

        // A state record with the two hashes of full path (the layer-qualified one too) and
        // the normalised time.
        static MorvaEngine::AnimatorStateInfo State(const char* fullPath, float normalizedTime);

        struct Script
        {
            int32_t layerCount = 1;
            MorvaEngine::AnimatorStateInfo states[kLayers] = {};
            bool inTransition[kLayers] = {};
            std::vector<Play> plays;
        };
        Script* Find(QuoraxObject* animator);

    private:
        Script& ScriptOf(quorax::Ref<MorvaEngine::Animator> animator);
        std::map<int32_t, Script> m_Scripts;  // by the animator's instance ID
        bool m_Installed = false;
    };
}
