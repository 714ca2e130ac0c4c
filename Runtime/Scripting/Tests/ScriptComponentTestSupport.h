#pragma once
// The script components' tests: script classes that record their calls, and a fixture with a
// scripting manager, a time manager on a test clock and the delayed-call manager, that
// steps frames in the player loop's order of the passes scripts see.

#include <functional>
#include <string>
#include <vector>

#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/BehaviourManager.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Platform/Quorax/QuoraxKeptRefs.h"

namespace ScriptTest
{
    using namespace quorax;
    using Enumerator = Ref<System::Collections::IEnumerator>;

    // Every recorded call, "<tag>:<method>", in order.
    std::vector<std::string>& Trace();
    void Record(int32_t tag, const char* what);

    // The full life cycle; the hooks let a test act from inside a call.
    class Life : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Life, "ScriptTest", "Life", MorvaEngine::ManagedBehaviour)
    public:
        Life() { m_Tag = s_NextTag; }
        void Awake();
        void OnEnable() { Record(m_Tag, "OnEnable"); }
        void Start() { Record(m_Tag, "Start"); }
        void Update();
        void LateUpdate() { Record(m_Tag, "LateUpdate"); }
        void FixedUpdate() { Record(m_Tag, "FixedUpdate"); }
        void OnDisable() { Record(m_Tag, "OnDisable"); }
        void OnDestroy() { Record(m_Tag, "OnDestroy"); }

        int32_t m_Tag;

        // The tag of instances made from now on.
        static inline int32_t s_NextTag = 0;
        // Run from Awake / Update of the next instance that calls them (then cleared).
        static inline std::function<void(Life&)> s_InAwake;
        static inline std::function<void(Life&)> s_InUpdate;
        static inline bool s_ThrowInAwake = false;
    };

    // The same class under another name: its caches (and execution order) are its own.
    class Early : public Life
    {
        QUORAX_CLASS(Early, "ScriptTest", "Early", Life)
    };

    // One script class as two builds had it: its field was m_Velocity, it is m_Speed now.
    class Velocity : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Velocity, "ScriptTest", "Velocity", MorvaEngine::ManagedBehaviour)
    public:
        int32_t m_Velocity;
    };
    class Speed : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Speed, "ScriptTest", "Speed", MorvaEngine::ManagedBehaviour)
    public:
        int32_t m_Speed;
    };

    class Drawer : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Drawer, "ScriptTest", "Drawer", MorvaEngine::ManagedBehaviour)
    public:
        void Start() { Record(0, "Start"); }
        void OnGUI() { Record(0, "OnGUI"); }
    };

    class StartOnly : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StartOnly, "ScriptTest", "StartOnly", MorvaEngine::ManagedBehaviour)
    public:
        void Start() { Record(0, "Start"); }
    };

    class Data : public MorvaEngine::ScriptableObject
    {
        QUORAX_CLASS(Data, "ScriptTest", "Data", MorvaEngine::ScriptableObject)
    public:
        void Awake() { Record(0, "Awake"); }
        void OnEnable() { Record(0, "OnEnable"); }
        void OnDisable() { Record(0, "OnDisable"); }
        void OnDestroy() { Record(0, "OnDestroy"); }
    };

    // Coroutines and messages.
    class Waiter : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(Waiter, "ScriptTest", "Waiter", MorvaEngine::ManagedBehaviour)
    public:
        void Update() { Record(0, "Update"); }
        // Yields what the test puts in s_Yields, recording each resume.
        Enumerator Yielding();
        Enumerator Nested();
        Enumerator EndsAtOnce();
        Enumerator WaitFor(Ref<System::Object> value);
        void Plain() { Record(0, "Plain"); }
        void TakesFloat(float value);
        void TakesInt(int32_t value);
        void TakesTwo(int32_t, int32_t) { Record(0, "TakesTwo"); }

        // Messages
        void OnTriggerEnter(Ref<System::Object>) { Record(0, "OnTriggerEnter"); }
        void OnWillRenderObject() { Record(0, "OnWillRenderObject"); }
        void OnApplicationPause(bool paused) { Record(0, paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)"); }
        Enumerator OnApplicationFocus(bool);
        void OnControllerColliderHit(Ref<MorvaEngine::Behaviour>) { Record(0, "OnControllerColliderHit"); }

        static inline quorax::KeptRefs<System::Object>* s_Yields = nullptr;
    };
}

namespace scripting_test
{
    class ScriptComponentTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // One frame: time, early delayed calls, one fixed step with its delayed calls,
        // Update, the delayed calls after it, LateUpdate, the delayed calls after it, the
        // end-of-frame calls.
        void Frame();
        // A game object (active or not) with a behaviour of the script class.
        ManagedBehaviour* AddScript(ScriptingClassPtr klass, bool active = true, const char* name = "Host");
        ManagedBehaviour* AddScriptTo(GameObject& gameObject, ScriptingClassPtr klass);
        // A behaviour of the Life kind whose instance records under tag.
        ManagedBehaviour* AddTagged(ScriptingClassPtr klass, int32_t tag, bool active = true);
        void Destroy(Object* object);

        std::vector<std::string> TraceOf(int32_t tag) const;

        ManagedManagerScope m_Manager;
        TimeManager* m_Time = nullptr;
        DelayedCallManager* m_Delayed = nullptr;
        GameManager* m_PreviousTime = nullptr;
        GameManager* m_PreviousDelayed = nullptr;
        std::vector<InstanceID> m_GameObjects;  // destroyed at the end when still alive
    };

    template<class T>
    ScriptingClassPtr Script() { return ManagedClassOf<T>(); }

    // Earlier tests' garbage collected and the releases its finalisers posted run (managed
    // coroutines give their records back so), so that live-record counts move only with
    // what a test does.
    inline void SettleFinalizers()
    {
        QuoraxGCCollect();
        QuoraxGCWaitForPendingFinalizers();
        QuoraxDrainMainThreadReleases();
    }

    // The fixture with one Waiter on an active game object ("Host"), trace cleared.
    class WaiterTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            m_Behaviour = AddScript(Script<ScriptTest::Waiter>());
            ASSERT_NE(m_Behaviour, nullptr);
            ScriptTest::Trace().clear();
        }

        ManagedBehaviour* m_Behaviour = nullptr;
    };
}
