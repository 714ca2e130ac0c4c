#pragma once
// What the table games' player scenarios share:
//   - the animator's internal calls (the animation area's calls are not bound in the player
//     yet): StringToHash is FNV-1a over the name's UTF-8, an animator set to a non-zero integer
//     plays one unit of normalized time a second of game time from where it was set, and 0
//     stops it; install before the data folder's scene makes the views;
//   - frames of 1/30 s with the socket client's main-thread work until a condition holds
//     (thirty seconds of play for any one wait), scene objects made from code, and the error
//     lines of the run with those it makes on purpose left out.

#include <map>
#include <string>
#include <vector>

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Components/Components.h"
#include "Runtime/Core/Threads/Thread.h"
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

namespace table_scenario
{
    using GameObjectRef = quorax::Ref<MorvaEngine::GameObject>;
    inline constexpr double kFrame = 1.0 / 30.0;
    inline constexpr int kFrameBudget = 30 * 30;

    inline quorax::Ref<System::String> Text(const std::string& text) { return quorax::Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Frames until done; false past the frame budget.
    template<class F>
    bool Until(F done)
    {
        for (int frame = 0; !done(); ++frame)
        {
            if (frame > kFrameBudget)
                return false;
            scenario::Frame(kFrame);
            game::SocketClient::get_Instance()->DispatchReceived();
            ::Thread::Sleep(0.001);
        }
        return true;
    }
    inline void Frames(float seconds)
    {
        int left = (int)(seconds * 30.0f + 0.5f);
        Until([&] { return left-- <= 0; });
    }

    inline GameObjectRef Child(const std::string& name, const GameObjectRef& parent, bool active = false)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(Text(name));
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        go->SetActive(active);
        return go;
    }

    inline std::vector<std::string>& ErrorLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    // From now on every error, exception and assert line of the log goes to ErrorLines.
    inline void CaptureErrorLines()
    {
        MorvaEngine::Application::add_logMessageReceived(MorvaEngine::Application::LogCallback::Create(
            [](quorax::Ref<System::String> text, quorax::Ref<System::String>, MorvaEngine::LogType type) {
                if (type == MorvaEngine::LogType::Error || type == MorvaEngine::LogType::Exception || type == MorvaEngine::LogType::Assert)
                    ErrorLines().push_back(scenario::Utf8(text));
            }));
    }
    // The captured lines that hold none of the expected texts.
    template<size_t N>
    std::vector<std::string> Unexpected(const char* const (&expected)[N])
    {
        std::vector<std::string> out;
        for (const std::string& line : ErrorLines())
        {
            bool known = false;
            for (const char* text : expected)
                known = known || line.find(text) != std::string::npos;
            if (!known)
                out.push_back(line);
        }
        return out;
    }
}
