#pragma once
// Helpers of the card tables' player scenarios: stand-ins for the animator's internal calls
// (not bound in the player yet), the quad mesh of a card and its atlas, and frames of the
// virtual clock with the socket client's main-thread work until a condition holds.
//   - The stand-ins: StringToHash hashes the name; an animator set to a non-zero integer plays
//     one unit of normalized time a second of game time from then (0 stops it), and its current
//     state reports that time. Install them before the data folder's build makes a view.

#include <map>
#include <string>

#include "Game/Common/MeshUVGrid.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

namespace table_scenario
{
    using quorax::Ref;

    inline std::map<int32_t, float>& AnimationStarts()
    {
        static std::map<int32_t, float> starts;  // by the animator's instance id
        return starts;
    }
    inline int32_t StringToHash(QuoraxObject* name)
    {
        uint32_t hash = 2166136261u;
        for (char c : name != nullptr ? scenario::Utf8(Ref<System::String>::FromObject(name)) : std::string())
            hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
        return static_cast<int32_t>(hash);
    }
    inline int32_t InstanceId(QuoraxObject* animator) { return Ref<MorvaEngine::Object>::FromObject(animator)->GetInstanceID(); }
    inline void SetInteger(QuoraxObject* animator, int32_t, int32_t value)
    {
        if (value != 0)
            AnimationStarts()[InstanceId(animator)] = MorvaEngine::Time::get_time();
        else
            AnimationStarts().erase(InstanceId(animator));
    }
    inline MorvaEngine::AnimatorStateInfo StateInfo(QuoraxObject* animator, int32_t)
    {
        MorvaEngine::AnimatorStateInfo info{};
        auto found = AnimationStarts().find(InstanceId(animator));
        if (found != AnimationStarts().end())
            info.m_NormalizedTime = MorvaEngine::Time::get_time() - found->second;
        return info;
    }
    inline void InstallAnimatorStandIns()
    {
        QuoraxAddInternalCall("MorvaEngine.Animator::StringToHash(System.String)", reinterpret_cast<const void*>(&StringToHash));
        QuoraxAddInternalCall("MorvaEngine.Animator::SetIntegerID(System.Int32,System.Int32)", reinterpret_cast<const void*>(&SetInteger));
        QuoraxAddInternalCall("MorvaEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)", reinterpret_cast<const void*>(&StateInfo));
    }

    // A unit quad; with atlasUvs its corners carry the UVs 0..1 (the atlas's source mesh).
    inline Ref<MorvaEngine::Mesh> Quad(bool atlasUvs)
    {
        Ref<MorvaEngine::Mesh> mesh = quorax::New<MorvaEngine::Mesh>();
        auto vertices = quorax::New<System::Collections::Generic::List<MorvaEngine::Vector3>>();
        auto uvs = quorax::New<game::MeshUVGrid::UVList>();
        const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
        for (const auto& c : corners)
        {
            vertices->Add(MorvaEngine::Vector3(c[0], c[1], 0));
            uvs->Add(MorvaEngine::Vector2(atlasUvs ? c[0] : 0.0f, atlasUvs ? c[1] : 0.0f));
        }
        mesh->SetVertices(vertices);
        mesh->SetUVs(0, uvs);
        return mesh;
    }

    // Frames of that length with the socket client's main-thread work until done; false past
    // the frame budget.
    template<class F>
    bool FramesUntil(double frameSeconds, int budget, F done)
    {
        for (int frame = 0; !done(); ++frame)
        {
            if (frame > budget)
                return false;
            scenario::Frame(frameSeconds);
            game::SocketClient::get_Instance()->DispatchReceived();
            ::Thread::Sleep(0.001);
        }
        return true;
    }
}
