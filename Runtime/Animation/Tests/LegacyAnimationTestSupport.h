#pragma once
// Test support for the legacy Animation component: a game object with an Animation, legacy
// clips built from linear curves, all destroyed at the end of the test.

#include <vector>

#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Tests/AnimationObjectTestSupport.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"

namespace legacyanimationtest
{
    // Keys at each (time, value) joined by straight lines.
    template<class T>
    void MakeLinear(AnimationCurve<T>& curve, std::vector<std::pair<float, T>> keys)
    {
        for (size_t i = 0; i < keys.size(); ++i)
        {
            Keyframe<T> key(keys[i].first, keys[i].second);
            if (keys.size() > 1)
            {
                const size_t a = i + 1 < keys.size() ? i : i - 1;
                const T slope = (keys[a + 1].second - keys[a].second) * (1.0f / (keys[a + 1].first - keys[a].first));
                key.inSlope = slope;
                key.outSlope = slope;
            }
            curve.AddKey(key);
        }
    }

    class ClipOwner
    {
    public:
        ~ClipOwner()
        {
            for (AnimationClip* clip : m_Clips)
                DestroyObjectImmediate(clip);
        }
        AnimationClip* Make(const char* name, bool legacy = true)
        {
            AnimationClip* clip = CreateTestObject<AnimationClip>();
            clip->SetName(name);
            clip->m_Legacy = legacy;
            m_Clips.push_back(clip);
            return clip;
        }

    private:
        std::vector<AnimationClip*> m_Clips;
    };

    inline void AddPosition(AnimationClip& clip, const char* path, std::vector<std::pair<float, Vector3f>> keys)
    {
        Vector3Curve& curve = clip.m_PositionCurves.emplace_back();
        curve.path = path;
        MakeLinear(curve.curve, keys);
    }

    inline void AddFloat(AnimationClip& clip, const char* path, const TypeRecord* type, const char* attribute,
                         std::vector<std::pair<float, float>> keys)
    {
        FloatCurve& curve = clip.m_FloatCurves.emplace_back();
        curve.path = path;
        curve.classID = type;
        curve.attribute = attribute;
        MakeLinear(curve.curve, keys);
    }

    // A root game object "Root" with an Animation; clips join its list in order.
    class LegacyAnimationFixture
    {
    public:
        LegacyAnimationFixture()
        {
            root = hierarchy.Make("Root", nullptr, "Animation");
            animation = root->GetGameObject().QueryComponent<Animation>();
        }

        AnimationClip* AddClip(const char* name, bool legacy = true)
        {
            AnimationClip* clip = clips.Make(name, legacy);
            animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
            return clip;
        }
        AnimationState* State(const char* name) const
        {
            for (AnimationState* state : animation->GetStates())
                if (state->GetName() == name)
                    return state;
            return nullptr;
        }
        // Enabled at the weight, at the clip time.
        AnimationState& Enable(const char* name, float weight, double time = 0.0, int32_t layer = 0)
        {
            AnimationState& state = *State(name);
            state.SetEnabled(true);
            state.SetWeight(weight);
            state.SetLayer(layer);
            state.SetTime(time);
            return state;
        }

        static double EngineTime()
        {
            const TimeManager* time = GetTimeManagerIfExists();
            return time != nullptr ? time->GetTime() : 0.0;
        }
        // An update that moves no time: states are collected, sorted, bound and blended.
        void Apply() { animation->UpdateAnimation(EngineTime()); }

        ClipOwner clips;  // destroyed after the hierarchy
        animationtest::HierarchyBuilder hierarchy;
        Transform* root = nullptr;
        Animation* animation = nullptr;
    };
}
