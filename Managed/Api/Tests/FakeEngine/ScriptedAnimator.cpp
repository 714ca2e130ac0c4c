/*
 * Answers four of the animator's internal calls from scripts that tests fill in, one script per
 * animator, kept under its instance ID. Each of the four functions passes its call to the recorder
 * first and then looks the animator up; without a script the recorder's result is returned. The
 * test side creates a script on first use, while the internal calls merely search for one. Install
 * has to come before managed code relies on the scripted answers, and Reset drops the scripts but
 * leaves the functions registered.
 */
#include "Managed/Api/Tests/FakeEngine/ScriptedAnimator.h"

#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"

namespace fake_engine
{
    // Declared outside the unnamed namespace, so that it refers to the function defined elsewhere
    // in fake_engine; State uses it.
    int32_t NameHash(const char* utf8);

    namespace
    {
        using Q = QuoraxObject*;
        using MorvaEngine::AnimatorStateInfo;

        int32_t ScriptedLayerCount(Q self)
        {
            // The recorder is called even when a script will answer, so the call is kept in both
            // cases.
            const int32_t recorded = Recorder().Call<int32_t>("MorvaEngine.Animator::get_layerCount()", self);
            ScriptedAnimator::Script* s = ScriptedAnimator::Get().Find(self);
            return s != nullptr ? s->layerCount : recorded;
        }
        AnimatorStateInfo ScriptedCurrentState(Q self, int32_t layer)
        {
            const AnimatorStateInfo recorded =
                Recorder().Call<AnimatorStateInfo>("MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", self, layer);
            ScriptedAnimator::Script* s = ScriptedAnimator::Get().Find(self);
            // The bounds check keeps the read inside the eight entries: layer 7 answers from the
            // script, layers 8 and -1 get the recorder's result. The scripted layer count plays no
            // part here.
            return s != nullptr && layer >= 0 && layer < ScriptedAnimator::kLayers ? s->states[layer] : recorded;
        }
        bool ScriptedInTransition(Q self, int32_t layer)
        {
            const bool recorded = Recorder().Call<bool>("MorvaEngine.Animator::IsInTransition(System.Int32)", self, layer);
            ScriptedAnimator::Script* s = ScriptedAnimator::Get().Find(self);
            return s != nullptr && layer >= 0 && layer < ScriptedAnimator::kLayers ? s->inTransition[layer] : recorded;
        }
        void ScriptedPlay(Q self, int32_t hash, int32_t layer, float normalizedTime)
        {
            Recorder().Call<void>("MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)", self, hash, layer, normalizedTime);
            // Find creates nothing, so a Play on an animator without a script reaches the recorder
            // alone and is absent from a later Plays.
            if (ScriptedAnimator::Script* s = ScriptedAnimator::Get().Find(self))
                s->plays.push_back(ScriptedAnimator::Play{ hash, layer, normalizedTime });
        }

        struct ScriptedAnimatorRegistration
        {
            const char* name;
            const void* function;
        };
        // The cast to a plain pointer drops the function's type, so the parameters must be kept in
        // step with the signature in the name by hand.
        const ScriptedAnimatorRegistration kScriptedAnimatorRegistrations[] = {
            { "MorvaEngine.Animator::get_layerCount()", reinterpret_cast<const void*>(&ScriptedLayerCount) },
            { "MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", reinterpret_cast<const void*>(&ScriptedCurrentState) },
            { "MorvaEngine.Animator::IsInTransition(System.Int32)", reinterpret_cast<const void*>(&ScriptedInTransition) },
            { "MorvaEngine.Animator::Play(System.Int32,System.Int32,System.Single)", reinterpret_cast<const void*>(&ScriptedPlay) },
        };
    }

    ScriptedAnimator& ScriptedAnimator::Get()
    {
        static ScriptedAnimator animators;
        return animators;
    }

    void ScriptedAnimator::Install()
    {
        // Registration happens once per process; a second Install merely clears the scripts.
        if (!m_Installed)
        {
            for (const ScriptedAnimatorRegistration& r : kScriptedAnimatorRegistrations)
                QuoraxAddInternalCall(r.name, r.function);
            m_Installed = true;
        }
        Reset();
    }

    // Pointers from Find and references from Plays point into this map and must not be used after
    // it is cleared.
    void ScriptedAnimator::Reset() { m_Scripts.clear(); }

    ScriptedAnimator::Script* ScriptedAnimator::Find(QuoraxObject* animator)
    {
        NativeObject* native = FakeEngine::Get().NativeOf(Ref<MorvaEngine::Object>::FromObject(animator));
        if (native == nullptr)
            return nullptr;
        auto found = m_Scripts.find(native->instanceID);
        return found != m_Scripts.end() ? &found->second : nullptr;
    }

    // Creates the script when there is none, with one layer and value-initialised states. The
    // animator must have a native object, because its instance ID is read directly.
    ScriptedAnimator::Script& ScriptedAnimator::ScriptOf(Ref<MorvaEngine::Animator> animator)
    {
        return m_Scripts[FakeEngine::Get().NativeOf(Ref<MorvaEngine::Object>(animator))->instanceID];
    }

    void ScriptedAnimator::SetLayerCount(Ref<MorvaEngine::Animator> animator, int32_t count) { ScriptOf(animator).layerCount = count; }

    // The layer indexes the array directly and must be 0 to 7; the same holds for SetInTransition.
    void ScriptedAnimator::SetState(Ref<MorvaEngine::Animator> animator, int32_t layer, const AnimatorStateInfo& state)
    {
        ScriptOf(animator).states[layer] = state;
    }

    void ScriptedAnimator::SetInTransition(Ref<MorvaEngine::Animator> animator, int32_t layer, bool on) { ScriptOf(animator).inTransition[layer] = on; }

    // Asking for the plays also creates the script, so from then on the animator answers one layer
    // instead of the recorder's count.
    const std::vector<ScriptedAnimator::Play>& ScriptedAnimator::Plays(Ref<MorvaEngine::Animator> animator) { return ScriptOf(animator).plays; }

    AnimatorStateInfo ScriptedAnimator::State(const char* fullPath, float normalizedTime)
    {
        AnimatorStateInfo state{};
        state.m_Path = NameHash(fullPath);
        state.m_FullPath = NameHash(fullPath);
        state.m_NormalizedTime = normalizedTime;
        return state;
    }
}
