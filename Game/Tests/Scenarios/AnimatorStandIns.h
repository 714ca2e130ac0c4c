#pragma once
// The animator's internal calls as the table scenarios need them (the animation area's calls
// are not bound in the player yet): StringToHash is FNV-1a over the name's UTF-8, an animator
// set to a non-zero integer plays one unit of normalized time a second of game time from where
// it was set, and 0 stops it. Install before the data folder's scene makes the views.

#include <map>
#include <string>

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

namespace scenario_animator
{
    inline std::map<int32_t, float>& Starts()
    {
        static std::map<int32_t, float> starts;  // by the animator's instance id
        return starts;
    }
    inline int32_t StringToHash(QuoraxObject* name)
    {
        uint32_t hash = 2166136261u;
        for (char c : name != nullptr ? scenario::Utf8(quorax::Ref<System::String>::FromObject(name)) : std::string())
            hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        return static_cast<int32_t>(hash);
    }
    inline int32_t InstanceId(QuoraxObject* animator) { return quorax::Ref<MorvaEngine::Object>::FromObject(animator)->GetInstanceID(); }
    inline void SetInteger(QuoraxObject* animator, int32_t, int32_t value)
    {
        if (value != 0)
            Starts()[InstanceId(animator)] = MorvaEngine::Time::get_time();
        else
            Starts().erase(InstanceId(animator));
    }
    inline MorvaEngine::AnimatorStateInfo StateInfo(QuoraxObject* animator, int32_t)
    {
        MorvaEngine::AnimatorStateInfo info{};
        auto found = Starts().find(InstanceId(animator));
        if (found != Starts().end())
            info.m_NormalizedTime = MorvaEngine::Time::get_time() - found->second;
        return info;
    }
    inline void Install()
    {
        QuoraxAddInternalCall("MorvaEngine.Animator::StringToHash(System.String)", reinterpret_cast<const void*>(&StringToHash));
        QuoraxAddInternalCall("MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)", reinterpret_cast<const void*>(&SetInteger));
        QuoraxAddInternalCall("MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", reinterpret_cast<const void*>(&StateInfo));
    }
}
