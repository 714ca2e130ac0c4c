// Script timers end to end: a data folder whose "level0" holds two script components of this
// program's test script ("TestScripts.dll"), the player started on it as the shell starts it,
// and frames of 20 ms on the host's virtual clock. The script uses the managed API over the
// engine's own bindings, delayed-call and time managers, and reads the clocks through them:
//   - a coroutine waiting WaitForSeconds(1) resumes after one second of game time;
//   - a real-time wait ends one real second later while the time scale is 0, when a game-time
//     wait started beside it has not ended;
//   - InvokeRepeating("Tick", 0, 0.5) calls the method by name every half second until
//     CancelInvoke("Tick");
//   - the repeat-rate check; a routine without a yield runs at once;
//   - a destroyed script's pending calls never run, and its handle then equals null;
//   - a clone is named after its source, a clone of nothing under no parent is the engine's
//     null error, and a routine started on an inactive game object gives null.
#include <math.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/MorvaException.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;
using Enumerator = Ref<System::Collections::IEnumerator>;
using MorvaEngine::Time;

// [SECTION] The test script
// Times are the engine's, read through the managed API: game time (Time.time) and real time
// (Time.realtimeSinceStartup). Plain values only: no managed reference is kept in statics.
class TimerScript : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(TimerScript, "", "TimerScript", MorvaEngine::ManagedBehaviour)

public:
    Enumerator WaitGameSecond()
    {
        co_yield quorax::New<MorvaEngine::WaitForSeconds>(1.0f);
        s_GameResumedAt = Time::get_time();
    }
    Enumerator WaitRealSecond()
    {
        co_yield quorax::New<MorvaEngine::WaitForRealtimeSeconds>(1.0f);
        s_RealResumedAt = Time::get_realtimeSinceStartup();
    }
    Enumerator EndsAtOnce()
    {
        ++s_Ran;
        co_return;
    }
    void Tick() { s_Ticks.push_back(Time::get_time()); }

    static inline float s_GameResumedAt = -1.0f;
    static inline float s_RealResumedAt = -1.0f;
    static inline int s_Ran = 0;
    static inline std::vector<float> s_Ticks;
};

QUORAX_REGISTER(TimerScript, "TestScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(WaitGameSecond);
    QUORAX_METHOD(WaitRealSecond);
    QUORAX_METHOD(EndsAtOnce);
    QUORAX_METHOD(Tick);
}

namespace
{
    using scenario::Frame;

    constexpr double kFrame = 0.02;  // scenario::Frame's step
    constexpr float kSlack = 1e-4f;  // float clocks

    // [SECTION] The data folder: the script on the roots "Table" and "Spare".
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"TimerScript", "", "TestScripts.dll", 0});
        for (const char* name : {"Table", "Spare"})
        {
            DataFolderScriptComponent entry;
            entry.gameObject = name;
            entry.script = 0;
            options.m_ScriptComponents.push_back(entry);
        }
        return options;
    }

    // The script instance on the named game object; null when there is none.
    Ref<TimerScript> ScriptOn(const char* name)
    {
        GameObject* gameObject = scenario::FindGameObject(name);
        if (gameObject == nullptr)
            return Ref<TimerScript>();
        ManagedBehaviour* behaviour = gameObject->QueryComponent<ManagedBehaviour>();
        if (behaviour == nullptr)
            return Ref<TimerScript>();
        return quorax::As<TimerScript>(Ref<System::Object>::FromObject(reinterpret_cast<QuoraxObject*>(behaviour->GetInstance())));
    }

    // Frames covering seconds of the virtual clock.
    void FramesFor(double seconds)
    {
        for (long i = lround(seconds / kFrame); i > 0; --i)
            Frame();
    }

    bool Within(float value, float low, float high) { return value >= low - kSlack && value <= high + kSlack; }

    // The message of the MorvaException body raises, "" when it raises none.
    template<class Body>
    std::string MorvaExceptionText(Body&& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            if (Ref<MorvaEngine::MorvaException> e = quorax::As<MorvaEngine::MorvaException>(w.Exception()))
                return scenario::Utf8(e->get_Message());
            return "another exception";
        }
        return "";
    }

    template<class Body>
    bool RaisesNullReference(Body&& body)
    {
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            return quorax::As<System::NullReferenceException>(w.Exception()).Get() != nullptr;
        }
        return false;
    }

    // [SECTION] The checks
    void CheckGameSecond(Ref<TimerScript> script)
    {
        const float start = Time::get_time();
        CHECK(script->StartCoroutine(script->WaitGameSecond()).Get() != nullptr);
        FramesFor(0.9);
        CHECK(TimerScript::s_GameResumedAt < 0.0f);
        FramesFor(0.3);
        printf("game-time wait: started at %.3f, resumed at %.3f\n", start, TimerScript::s_GameResumedAt);
        CHECK(Within(TimerScript::s_GameResumedAt - start, 1.0f, 1.0f + (float)kFrame));
    }

    void CheckRealSecondAtTimeScaleZero(Ref<TimerScript> script)
    {
        TimerScript::s_GameResumedAt = TimerScript::s_RealResumedAt = -1.0f;
        Time::set_timeScale(0.0f);
        Frame();
        const float game = Time::get_time(), real = Time::get_realtimeSinceStartup();
        CHECK(script->StartCoroutine(script->WaitRealSecond()).Get() != nullptr);
        CHECK(script->StartCoroutine(script->WaitGameSecond()).Get() != nullptr);
        FramesFor(1.2);
        printf("real-time wait at time scale 0: started at %.3f, resumed at %.3f; game time %.3f -> %.3f\n", real,
               TimerScript::s_RealResumedAt, game, Time::get_time());
        // The wait ends in the first frame a second after it began; the routine waiting on it
        // goes on in the frame after.
        CHECK(Within(TimerScript::s_RealResumedAt - real, 1.0f, 1.0f + 2.0f * (float)kFrame));
        CHECK(Time::get_time() == game);
        CHECK(TimerScript::s_GameResumedAt < 0.0f);
        // Game time going on again ends the game-time wait.
        Time::set_timeScale(1.0f);
        FramesFor(1.2);
        CHECK(TimerScript::s_GameResumedAt > game);
    }

    void CheckRepeatedTicks(Ref<TimerScript> script)
    {
        TimerScript::s_Ticks.clear();
        const float start = Time::get_time();
        script->InvokeRepeating(QUORAX_STR("Tick"), 0.0f, 0.5f);
        CHECK(script->IsInvoking(QUORAX_STR("Tick")));
        FramesFor(1.7);
        script->CancelInvoke(QUORAX_STR("Tick"));
        CHECK(!script->IsInvoking(QUORAX_STR("Tick")));
        const std::vector<float> ticks = TimerScript::s_Ticks;
        FramesFor(1.5);
        printf("ticks:");
        for (float t : ticks)
            printf(" %.3f", t - start);
        printf("\n");
        CHECK(ticks.size() == 4u);
        if (!ticks.empty())
            CHECK(Within(ticks[0] - start, 0.0f, (float)kFrame));
        for (size_t i = 1; i < ticks.size(); ++i)
            CHECK(Within(ticks[i] - ticks[i - 1], 0.5f - (float)kFrame, 0.5f + (float)kFrame));
        CHECK(TimerScript::s_Ticks == ticks);
    }

    void CheckRepeatRates(Ref<TimerScript> script)
    {
        CHECK(MorvaExceptionText([&] { script->InvokeRepeating(QUORAX_STR("Tick"), 10.0f, 0.000001f); }) ==
              "Invoke repeat rate has to be larger than 0.00001F)");
        CHECK(!script->IsInvoking());
        CHECK(MorvaExceptionText([&] { script->InvokeRepeating(QUORAX_STR("Tick"), 10.0f, 0.00002f); }).empty());
        CHECK(MorvaExceptionText([&] { script->InvokeRepeating(QUORAX_STR("Tick"), 10.0f, 0.0f); }).empty());
        CHECK(script->IsInvoking(QUORAX_STR("Tick")));
        script->CancelInvoke();
        CHECK(!script->IsInvoking());
        script->CancelInvoke();  // nothing pending
        CHECK(!script->IsInvoking());

        TimerScript::s_Ran = 0;
        CHECK(script->StartCoroutine(script->EndsAtOnce()).Get() == nullptr);
        CHECK(TimerScript::s_Ran == 1);
    }

    void CheckDestroyedScript(Ref<TimerScript> spare)
    {
        TimerScript::s_Ticks.clear();
        spare->Invoke(QUORAX_STR("Tick"), 0.3f);
        spare->InvokeRepeating(QUORAX_STR("Tick"), 0.1f, 0.1f);
        MorvaEngine::Object::Destroy(spare);
        FramesFor(1.0);
        CHECK(TimerScript::s_Ticks.empty());
        CHECK(!MorvaEngine::Object::op_Implicit(spare));
        CHECK(spare->GetInstanceID() == 0);
    }

    void CheckClonesAndAnInactiveObject(Ref<TimerScript> script)
    {
        Ref<MorvaEngine::GameObject> table = script->get_gameObject();
        Ref<MorvaEngine::GameObject> clone = MorvaEngine::Object::Instantiate<MorvaEngine::GameObject>(table);
        CHECK(MorvaEngine::Object::op_Implicit(clone));
        if (MorvaEngine::Object::op_Implicit(clone))
        {
            CHECK(scenario::Utf8(clone->get_name()) == "Table(Clone)");
            CHECK(clone->GetInstanceID() != table->GetInstanceID());
            MorvaEngine::Object::DestroyImmediate(clone);
            CHECK(clone->GetNativePtr() == nullptr);
            CHECK(!MorvaEngine::Object::op_Implicit(clone));
        }
        CHECK(RaisesNullReference(
            [] { MorvaEngine::Object::Instantiate(Ref<MorvaEngine::Object>(), Ref<MorvaEngine::Transform>(), false); }));

        TimerScript::s_Ran = 0;
        table->SetActive(false);
        CHECK(script->StartCoroutine(script->EndsAtOnce()).Get() == nullptr);
        CHECK(TimerScript::s_Ran == 0);
        table->SetActive(true);
    }

    void CheckScriptTimers(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        Ref<TimerScript> script = ScriptOn("Table");
        Ref<TimerScript> spare = ScriptOn("Spare");
        CHECK(script.Get() != nullptr && spare.Get() != nullptr);
        if (script.Get() != nullptr && spare.Get() != nullptr)
        {
            FramesFor(3 * kFrame);  // Start, and past the first frames of the clocks
            CheckGameSecond(script);
            CheckRealSecondAtTimeScaleZero(script);
            CheckRepeatedTicks(script);
            CheckRepeatRates(script);
            CheckDestroyedScript(spare);
            CheckClonesAndAnInactiveObject(script);
        }
        script = nullptr;
        spare = nullptr;
        GetInputManager().RequestQuit();
        Frame();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_script_timers", &ScenarioOptions, &CheckScriptTimers, "script timers scenario passed"});
}
