/*
 * Supplies script tests with a shared call trace, a set of script classes and a fixture that moves
 * time by hand. The scripts append "tag:what" entries to one trace, which tests read after
 * stepping frames. SetUp installs its own time and delayed-call managers and remembers the
 * previous ones for TearDown to put back, so the two must run as a pair. In between, Frame
 * advances a fake clock and updates the managers in a fixed order. Static hooks and tags on the
 * script classes carry a test's wishes into objects that the engine builds, so SetUp resets them.
 */
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace ScriptTest
{
    // Returned by reference so that callers can clear it. As a local static it is built on first
    // use and does not depend on the initialisation order of other files.
    std::vector<std::string>& Trace()
    {
        static std::vector<std::string> trace;
        return trace;
    }

    void Record(int32_t tag, const char* what)
    {
        // Record(1, "Awake") adds "1:Awake". TraceOf relies on this form.
        Trace().push_back(std::to_string(tag) + ":" + what);
    }

    void Life::Awake()
    {
        Record(m_Tag, "Awake");
        if (s_InAwake)
        {
            // The hook is moved out and the static emptied before the call, so it runs once. If
            // the hook adds another Life, that one's Awake does not enter it again.
            std::function<void(Life&)> hook = std::move(s_InAwake);
            s_InAwake = nullptr;
            hook(*this);
        }
        // Comes after the entry and the hook, so a failing Awake still shows in the trace. The
        // flag is not cleared here: every Awake throws until it is reset.
        if (s_ThrowInAwake)
            Throw(New<System::InvalidOperationException>(QUORAX_STR("no awake today")));
    }

    void Life::Update()
    {
        Record(m_Tag, "Update");
        if (s_InUpdate)
        {
            std::function<void(Life&)> hook = std::move(s_InUpdate);
            // A moved-from std::function is left in an unspecified state, so it is emptied
            // explicitly; otherwise the hook might run again in the next Update.
            s_InUpdate = nullptr;
            hook(*this);
        }
    }

    Enumerator Waiter::Yielding()
    {
        Record(0, "step 0");
        // The pointer is copied into the routine, so a later change to s_Yields does not affect a
        // running one. The list itself must stay alive until the routine ends or is stopped.
        quorax::KeptRefs<System::Object>* yields = s_Yields;
        // Without a list the routine ends after "step 0". With one entry it records "step 0",
        // yields, and records "step 1" once resumed.
        for (size_t i = 0; yields != nullptr && i < yields->size(); ++i)
        {
            co_yield (*yields)[i];
            Record(0, ("step " + std::to_string(i + 1)).c_str());
        }
    }

    Enumerator Waiter::EndsAtOnce()
    {
        Record(0, "ends");
        // Ends without ever yielding, but the co_return still makes this a routine and not a plain
        // function.
        co_return;
    }

    Enumerator Waiter::Nested()
    {
        Record(0, "outer");
        // Yields another routine, so "outer resumed" shows that the outer one went on after it.
        co_yield EndsAtOnce();
        Record(0, "outer resumed");
    }

    Enumerator Waiter::WaitFor(Ref<System::Object> value)
    {
        Record(0, "waiting");
        co_yield value;
        Record(0, "waited");
    }

    // std::to_string writes six decimals, so 1.5 is recorded as "TakesFloat 1.500000". The
    // temporary string lives until Record has copied it.
    void Waiter::TakesFloat(float value) { Record(0, ("TakesFloat " + std::to_string(value)).c_str()); }
    void Waiter::TakesInt(int32_t value) { Record(0, ("TakesInt " + std::to_string(value)).c_str()); }

    // An engine message written as a routine: "focus resumed" appears only if the caller runs the
    // returned enumerator as a coroutine.
    Enumerator Waiter::OnApplicationFocus(bool)
    {
        Record(0, "focus");
        co_yield nullptr;
        Record(0, "focus resumed");
    }
}

QUORAX_REGISTER(ScriptTest::Life, "Game.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(m_Tag);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(LateUpdate);
    QUORAX_METHOD(FixedUpdate);
    QUORAX_METHOD(OnDisable);
    QUORAX_METHOD(OnDestroy);
}
QUORAX_REGISTER(ScriptTest::Early, "Game.dll")
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::DefaultExecutionOrder, -100);
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(ScriptTest::StartOnly, "Game.dll") { QUORAX_METHOD(Start); }
QUORAX_REGISTER(ScriptTest::Drawer, "Game.dll")
{
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnGUI);
}
QUORAX_REGISTER(ScriptTest::Velocity, "Game.dll") { QUORAX_FIELD(m_Velocity); }
QUORAX_REGISTER(ScriptTest::Speed, "Game.dll") { QUORAX_FIELD(m_Speed); }
QUORAX_REGISTER(ScriptTest::Data, "Game.dll")
{
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(OnDisable);
    QUORAX_METHOD(OnDestroy);
}
QUORAX_REGISTER(ScriptTest::Waiter, "Game.dll")
{
    QUORAX_METHOD(Update);
    QUORAX_METHOD(Yielding);
    QUORAX_METHOD(Nested);
    QUORAX_METHOD(EndsAtOnce);
    QUORAX_METHOD(WaitFor);
    QUORAX_METHOD(Plain);
    QUORAX_METHOD(TakesFloat);
    QUORAX_METHOD(TakesInt);
    QUORAX_METHOD(TakesTwo);
    QUORAX_METHOD(OnTriggerEnter);
    QUORAX_METHOD(OnWillRenderObject);
    QUORAX_METHOD(OnApplicationPause);
    QUORAX_METHOD(OnApplicationFocus);
    QUORAX_METHOD(OnControllerColliderHit);
}

namespace scripting_test
{
    namespace
    {
        // Time stands still unless SetUp or Frame adds to it, so results do not depend on how fast
        // the machine is.
        double s_Now = 0.0;
        double TestClock() { return s_Now; }
    }

    void ScriptComponentTest::SetUp()
    {
        ScriptTest::Trace().clear();
        ScriptTest::Life::s_InAwake = nullptr;
        ScriptTest::Life::s_InUpdate = nullptr;
        ScriptTest::Life::s_ThrowInAwake = false;
        ScriptTest::Life::s_NextTag = 0;
        ScriptTest::Waiter::s_Yields = nullptr;
        m_Manager.Start();

        s_Now = 100.0;
        // Installed before the time manager is created and reset, so that its clocks start from
        // the fake time.
        TimeManager::SetRealTimeFunction(&TestClock);
        m_Time = CreateTestObject<TimeManager>();
        m_Time->Reset();
        m_Time->ResetClocks(true);
        // Read before the slot is overwritten, since TearDown needs the old manager, which may be
        // null.
        m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
        SetGameManager(kTimeManagerSlot, m_Time);
        m_Delayed = CreateTestObject<DelayedCallManager>();
        m_PreviousDelayed = GetGameManagerIfExists(kDelayedCallManagerSlot);
        SetGameManager(kDelayedCallManagerSlot, m_Delayed);
        // Past the two frames after a reset: from here on each frame lasts 0.02 s.
        s_Now += 0.02;
        m_Time->Update();
        s_Now += 0.02;
        m_Time->Update();
    }

    void ScriptComponentTest::TearDown()
    {
        // IDs of objects that a test destroyed, or that went with their parent, give null and are
        // skipped. This runs while both managers still exist, because destroying a script also
        // removes its delayed calls.
        for (InstanceID id : m_GameObjects)
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectImmediate(gameObject);
        ScriptTest::Life::s_InAwake = nullptr;
        ScriptTest::Life::s_InUpdate = nullptr;
        DeleteObjectInternal(m_Delayed);
        SetGameManager(kDelayedCallManagerSlot, m_PreviousDelayed);
        DeleteObjectInternal(m_Time);
        SetGameManager(kTimeManagerSlot, m_PreviousTime);
        TimeManager::SetRealTimeFunction(nullptr);
    }

    void ScriptComponentTest::Frame()
    {
        s_Now += 0.02;
        m_Time->Update();
        m_Delayed->Update(kDelayedCallEarlyFrame);
        // Runs zero or more times per frame, depending on how far the fixed clock lags behind.
        // Each step is followed by its own delayed calls.
        while (m_Time->AdvanceFixedClock())
        {
            GetFixedBehaviourManager()->Update();
            m_Delayed->Update(kDelayedCallFixedStep);
        }
        GetBehaviourManager()->Update();
        // Frame calls get one pass after Update and another after LateUpdate; end-of-frame calls
        // come last. Tests of ordering depend on this sequence.
        m_Delayed->Update(kDelayedCallFrame);
        GetLateBehaviourManager()->Update();
        m_Delayed->Update(kDelayedCallFrame);
        m_Delayed->Update(kDelayedCallEndOfFrame);
    }

    ManagedBehaviour* ScriptComponentTest::AddScript(ScriptingClassPtr klass, bool active, const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, active, 0, "Transform", nullptr);
        // Noted before the script is added, so TearDown removes the object even if adding fails.
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return AddScriptTo(*gameObject, klass);
    }

    ManagedBehaviour* ScriptComponentTest::AddScriptTo(GameObject& gameObject, ScriptingClassPtr klass)
    {
        Morva::Component* component = AddComponent(gameObject, ::TypeOf<ManagedBehaviour>(), klass);
        // Gives null when the component could not be added, which callers have to expect.
        return component != nullptr ? static_cast<ManagedBehaviour*>(component) : nullptr;
    }

    ManagedBehaviour* ScriptComponentTest::AddTagged(ScriptingClassPtr klass, int32_t tag, bool active)
    {
        // The tag is passed through the static while the script is being built, then set back to 0
        // for scripts added without one.
        ScriptTest::Life::s_NextTag = tag;
        ManagedBehaviour* behaviour = AddScript(klass, active);
        ScriptTest::Life::s_NextTag = 0;
        return behaviour;
    }

    void ScriptComponentTest::Destroy(Object* object)
    {
        // Deletes at once, so the pointer is invalid on return.
        DestroyObjectImmediate(object);
    }

    std::vector<std::string> ScriptComponentTest::TraceOf(int32_t tag) const
    {
        std::vector<std::string> out;
        // The colon is part of the prefix, so tag 1 does not pick up "12:Update". Entries come
        // back without it: "1:Awake" becomes "Awake".
        const std::string prefix = std::to_string(tag) + ":";
        for (const std::string& entry : ScriptTest::Trace())
            if (entry.compare(0, prefix.size(), prefix) == 0)
                out.push_back(entry.substr(prefix.size()));
        return out;
    }
}
