/*
 * Plays the engine's frame loop for managed scripts in tests: it sends them their messages, steps
 * their coroutines and carries out queued destructions. Added records a script and wakes it; each
 * Frame call then advances the clock and runs the phases in a fixed order: Start, FixedUpdate,
 * Update, coroutines, LateUpdate, destructions. Coroutines come in through the hooks set by
 * Install, through StartByName or from a Start that returns an enumerator, and all share one list,
 * where being listed means still running. Install must come first, since the lists are null
 * without it; the entry points then do nothing beyond recording their call where they record one.
 * Messages may start, stop or destroy things while a phase runs, so phases work on copies of the
 * lists or restart their scan after a change.
 */
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"

#include <string>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace fake_engine
{
    using namespace quorax;
    using MorvaEngine::ManagedBehaviour;

    namespace
    {
        // One script the runner sends messages to.
        class RunnerScript final : public System::Object
        {
            QUORAX_CLASS(RunnerScript, "FakeEngine", "RunnerScript", System::Object)

        public:
            // Sets no field, and RunnerStartPhase reads started before anything assigns it, so New
            // has to hand out zeroed objects. The same holds for done and waitingFor in
            // RunnerRoutine.
            RunnerScript() {}
            Ref<ManagedBehaviour> script;
            bool started;
        };

        // One running coroutine.
        class RunnerRoutine final : public System::Object
        {
            QUORAX_CLASS(RunnerRoutine, "FakeEngine", "RunnerRoutine", System::Object)

        public:
            RunnerRoutine() {}
            Ref<ManagedBehaviour> owner;
            Ref<System::String> name;  // started by this method name, or none
            Ref<System::Collections::IEnumerator> routine;
            // What the script gets back and may yield later; RunnerStep finds the awaited routine
            // by the identity of this object. Null during the first step, and for good when the
            // routine ends within it.
            Ref<MorvaEngine::Coroutine> handle;
            // While this is set the routine is never due, whatever its time and frame say; only
            // RunnerFinish of the awaited routine clears it.
            Ref<RunnerRoutine> waitingFor;
            // Meaningful only while byTime is set; otherwise it keeps the value of an earlier
            // wait.
            float resumeAt;          // game time, for a WaitForSeconds
            int32_t resumeFrame;     // the first frame it may go on in
            bool byTime;
            bool done;
        };

        // One queued Destroy call, held until the end of the first frame whose game time has
        // reached dueTime.
        class RunnerDestruction final : public System::Object
        {
            QUORAX_CLASS(RunnerDestruction, "FakeEngine", "RunnerDestruction", System::Object)

        public:
            RunnerDestruction() {}
            Ref<MorvaEngine::Object> object;
            float dueTime;
        };

        // The records live in managed lists, so the static references below keep them alive, and
        // through them the scripts and enumerators they point to.
        template<class T>
        using RunnerList = System::Collections::Generic::List<Ref<T>>;

        // True exactly while the three lists exist, so each public entry point tests it before
        // touching them.
        bool s_Installed = false;
        int32_t s_Frame = 0;
        // s_FixedTime is the game time up to which FixedUpdate has been sent; it trails the
        // engine's time by less than one step after a frame's fixed loop.
        float s_FixedTime = 0.0f, s_FixedStep = 0.02f;
        Ref<RunnerList<RunnerScript>> s_Scripts;  // static storage: roots
        Ref<RunnerList<RunnerRoutine>> s_RunnerRoutines;
        Ref<RunnerList<RunnerDestruction>> s_Destructions;

        FakeEngine& RunnerEngine() { return FakeEngine::Get(); }

        // Uses the object's own conversion to bool instead of a null test, because the lists still
        // hold managed objects after their destruction.
        bool RunnerLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        const MethodInfo* RunnerFindMethod(const QuoraxClass* klass, const char* name, int32_t parameters)
        {
            // Starts at the script's own class, so a message redeclared in a derived class wins
            // over the one in its base.
            for (const QuoraxClass* k = klass; k != nullptr; k = QuoraxClassGetParent(k))
                if (const MethodInfo* m = QuoraxClassGetMethodFromName(k, name, parameters))
                    return m;
            return nullptr;
        }

        void RunnerLogException(QuoraxObject* exception)
        {
            MorvaEngine::Debug::LogException(Ref<System::Exception>::FromObject(exception));
        }

        // Calls the script's message of that name when it has one; its result (an enumerator
        // of a coroutine message), or null.
        QuoraxObject* RunnerSend(const Ref<ManagedBehaviour>& script, const char* name)
        {
            const MethodInfo* method = RunnerFindMethod(QuoraxObjectGetClass(script.GetObject()), name, 0);
            if (method == nullptr)
                return nullptr;
            // An exception is logged and swallowed here, so one failing script does not keep the
            // others from getting the phase's message.
            QuoraxObject* exception = nullptr;
            QuoraxObject* result = QuoraxRuntimeInvoke(method, script.GetObject(), nullptr, &exception);
            if (exception != nullptr)
            {
                RunnerLogException(exception);
                return nullptr;
            }
            return result;
        }

        // Null for a script that was made while the runner was off; such a script gets no messages
        // from the runner.
        Ref<RunnerScript> RunnerRecordOf(QuoraxObject* script)
        {
            for (int32_t i = 0; i < s_Scripts->get_Count(); ++i)
                if (s_Scripts->get_Item(i)->script.GetObject() == script)
                    return s_Scripts->get_Item(i);
            return nullptr;
        }

        // RunnerFinish and RunnerDrop take a routine out of the list as they mark it done, so this
        // tells whether it was stopped during a call.
        bool RunnerListed(const Ref<RunnerRoutine>& r) { return s_RunnerRoutines->Contains(r); }

        void RunnerStep(Ref<RunnerRoutine> r);

        // The routine is over: it leaves the list and what waited for it goes on at once.
        void RunnerFinish(const Ref<RunnerRoutine>& r)
        {
            r->done = true;
            // Removed before the waiters are woken: a waiter that yields the same handle again
            // finds no match and goes on in the next frame.
            s_RunnerRoutines->Remove(r);
            for (int32_t i = 0; i < s_RunnerRoutines->get_Count();)
            {
                Ref<RunnerRoutine> waiter = s_RunnerRoutines->get_Item(i);
                if (waiter->waitingFor.Get() == r.Get())
                {
                    // Cleared before the step, since RunnerStep does not clear it and the scan
                    // from 0 would otherwise find the same waiter again.
                    waiter->waitingFor = nullptr;
                    RunnerStep(waiter);
                    i = 0;  // the list may have changed under the step
                    continue;
                }
                ++i;
            }
        }

        // The routine and everything that waits for it, never continued.
        void RunnerDrop(const Ref<RunnerRoutine>& r)
        {
            r->done = true;
            s_RunnerRoutines->Remove(r);
            for (int32_t i = 0; i < s_RunnerRoutines->get_Count();)
            {
                Ref<RunnerRoutine> waiter = s_RunnerRoutines->get_Item(i);
                if (waiter->waitingFor.Get() == r.Get())
                {
                    // Follows the whole chain: if A waits for B and B waits for C, dropping C
                    // drops B, which drops A. Each drop can remove several entries, hence the new
                    // scan from 0.
                    RunnerDrop(waiter);
                    i = 0;
                    continue;
                }
                ++i;
            }
        }

        // Runs the routine up to its first yield before returning, so the caller already sees the
        // effects of that part. Callers must check done or handle, as the routine may have ended.
        Ref<RunnerRoutine> RunnerStart(const Ref<ManagedBehaviour>& owner, const Ref<System::String>& name,
                                       const Ref<System::Collections::IEnumerator>& routine)
        {
            Ref<RunnerRoutine> r = New<RunnerRoutine>();
            r->owner = owner;
            r->name = name;
            r->routine = routine;
            // Must come before the step: RunnerStep takes an unlisted routine for a stopped one
            // and would ignore what it yielded. Owner and name are set by then too, so the routine
            // can be stopped from inside its first step.
            s_RunnerRoutines->Add(r);
            RunnerStep(r);
            if (!r->done)
                r->handle = Ref<MorvaEngine::Coroutine>::FromObject(QuoraxObjectNew(ClassOf<MorvaEngine::Coroutine>()));
            return r;
        }

        // Advances the routine by one MoveNext and turns what it yielded into the condition for
        // the next step. The reference is taken by value, so the record outlives its removal from
        // the list during the step.
        void RunnerStep(Ref<RunnerRoutine> r)
        {
            bool more = false;
            try
            {
                more = r->routine->MoveNext();
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                // After an exception more is still false, so the routine ends like a finished one
                // and its waiters go on.
                RunnerLogException(w.Exception().GetObject());
            }
            if (!RunnerListed(r))
                return;  // stopped from inside its own step
            if (!more)
            {
                RunnerFinish(r);
                return;
            }
            Ref<System::Object> current = r->routine->get_Current();
            r->byTime = false;
            // The default for any yielded object that matches none of the cases below: go on in
            // the next frame's coroutine phase.
            r->resumeFrame = s_Frame + 1;
            if (Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(current); wait.Get() != nullptr)
            {
                r->byTime = true;
                // Counts in scaled game time from now: a wait of 0.5 yielded at time 1.0 is due in
                // the first later frame with time at or past 1.5. A wait of 0 still takes one
                // frame because of resumeFrame.
                r->resumeAt = RunnerEngine().time + wait->seconds;
            }
            else if (Ref<MorvaEngine::Coroutine> awaited = As<MorvaEngine::Coroutine>(current); awaited.Get() != nullptr)
            {
                // A handle whose routine has already ended matches nothing, so waitingFor stays
                // null and the routine goes on in the next frame.
                for (int32_t i = 0; i < s_RunnerRoutines->get_Count(); ++i)
                    if (s_RunnerRoutines->get_Item(i)->handle.Get() == awaited.Get())
                        r->waitingFor = s_RunnerRoutines->get_Item(i);
            }
            else if (Ref<System::Collections::IEnumerator> nested = As<System::Collections::IEnumerator>(current); nested.Get() != nullptr)
            {
                // The inner routine takes its first step right here, inside the outer one's step.
                // It shares the owner, so StopAll and the owner's destruction reach it as well.
                Ref<RunnerRoutine> inner = RunnerStart(r->owner, nullptr, nested);
                // An inner routine that ended in its first step has already been through
                // RunnerFinish; waiting for it would never end.
                if (!inner->done)
                    r->waitingFor = inner;
            }
        }

        bool RunnerDue(const Ref<RunnerRoutine>& r)
        {
            // The frame test keeps a routine started in Update of frame 5 from being stepped again
            // by the coroutine phase of frame 5; its second step comes in frame 6.
            return !r->done && r->waitingFor.Get() == nullptr && s_Frame >= r->resumeFrame && (!r->byTime || RunnerEngine().time >= r->resumeAt);
        }

        void RunnerCoroutinePhase()
        {
            // Collected first, then stepped, because a step can add or remove routines. Those
            // started during the phase are not in the copy.
            Ref<RunnerList<RunnerRoutine>> due = New<RunnerList<RunnerRoutine>>();
            for (int32_t i = 0; i < s_RunnerRoutines->get_Count(); ++i)
                if (RunnerDue(s_RunnerRoutines->get_Item(i)))
                    due->Add(s_RunnerRoutines->get_Item(i));
            for (int32_t i = 0; i < due->get_Count(); ++i)
            {
                Ref<RunnerRoutine> r = due->get_Item(i);
                // Tested again, since an earlier step in this phase may have stopped this routine.
                if (RunnerListed(r) && RunnerDue(r))
                    RunnerStep(r);
            }
        }

        // The scripts that take part in this phase (live, enabled, object active), as they are now.
        Ref<RunnerList<RunnerScript>> RunnerActive(bool startedOnly)
        {
            // A copy, so scripts added by a message wait for a later phase. Destroyed scripts stay
            // in s_Scripts and are filtered out here.
            Ref<RunnerList<RunnerScript>> active = New<RunnerList<RunnerScript>>();
            for (int32_t i = 0; i < s_Scripts->get_Count(); ++i)
            {
                Ref<RunnerScript> s = s_Scripts->get_Item(i);
                if (RunnerLive(s->script) && s->script->get_isActiveAndEnabled() && (!startedOnly || s->started))
                    active->Add(s);
            }
            return active;
        }

        void RunnerMessagePhase(const char* message)
        {
            // Only started scripts: one added during Update gets neither Update nor LateUpdate
            // until the next frame's Start phase has reached it.
            Ref<RunnerList<RunnerScript>> active = RunnerActive(true);
            // Checked again for each script, as a message sent just before may have destroyed or
            // disabled it.
            for (int32_t i = 0; i < active->get_Count(); ++i)
                if (RunnerLive(active->get_Item(i)->script) && active->get_Item(i)->script->get_isActiveAndEnabled())
                    RunnerSend(active->get_Item(i)->script, message);
        }

        void RunnerStartPhase()
        {
            Ref<RunnerList<RunnerScript>> active = RunnerActive(false);
            for (int32_t i = 0; i < active->get_Count(); ++i)
            {
                Ref<RunnerScript> s = active->get_Item(i);
                if (s->started || !RunnerLive(s->script))
                    continue;
                // Set before the send, so a Start that throws is not sent again in the next frame.
                s->started = true;
                QuoraxObject* result = RunnerSend(s->script, "Start");
                // A Start that returns an enumerator becomes a coroutine of the script, with its
                // first part run before the next script's Start.
                if (Ref<System::Collections::IEnumerator> routine = As<System::Collections::IEnumerator>(Ref<System::Object>::FromObject(result));
                    routine.Get() != nullptr)
                    RunnerStart(s->script, nullptr, routine);
            }
        }

        // Destroys at once and depth first: children, then components, then the object. A second
        // request for the same object ends at the first test.
        void RunnerDestroyNow(const Ref<MorvaEngine::Object>& object)
        {
            if (!RunnerLive(object))
                return;
            if (Ref<MorvaEngine::GameObject> go = As<MorvaEngine::GameObject>(object); go.Get() != nullptr)
            {
                NativeGameObject* native = RunnerEngine().NativeOf(go);
                // The loop ends only because destroying a child takes it off this list; the same
                // goes for the components below.
                while (!native->children.empty())
                    RunnerDestroyNow(Ref<MorvaEngine::Object>::FromObject(FakeEngine::WrapperOf(native->children.back())));
                // Works from the back and stops at one entry, so the transform has to be the first
                // component.
                while (native->components.size() > 1)  // the transform goes with the object
                    RunnerDestroyNow(Ref<MorvaEngine::Object>::FromObject(FakeEngine::WrapperOf(native->components.back())));
                RunnerEngine().Destroy(object);
                return;
            }
            if (Ref<ManagedBehaviour> script = As<ManagedBehaviour>(object); script.Get() != nullptr)
            {
                // The messages go out before the engine's Destroy, while the script still counts
                // as live, and only to scripts the runner has recorded.
                if (RunnerRecordOf(script.GetObject()).Get() != nullptr)
                {
                    if (script->get_isActiveAndEnabled())
                        RunnerSend(script, "OnDisable");
                    RunnerSend(script, "OnDestroy");
                }
                // Comes after OnDisable and OnDestroy, so coroutines started by those messages are
                // dropped too.
                for (int32_t i = 0; i < s_RunnerRoutines->get_Count();)
                {
                    if (s_RunnerRoutines->get_Item(i)->owner.Get() == script.Get())
                    {
                        RunnerDrop(s_RunnerRoutines->get_Item(i));
                        i = 0;
                        continue;
                    }
                    ++i;
                }
            }
            RunnerEngine().Destroy(object);
        }

        void RunnerDestructionPhase()
        {
            for (int32_t i = 0; i < s_Destructions->get_Count();)
            {
                Ref<RunnerDestruction> d = s_Destructions->get_Item(i);
                if (d->dueTime > RunnerEngine().time)
                {
                    ++i;
                    continue;
                }
                // Taken off the queue before it is carried out. A Destroy without delay called
                // from OnDestroy is appended with the current time as its due time, so this same
                // loop still handles it.
                s_Destructions->RemoveAt(i);
                RunnerDestroyNow(d->object);
            }
        }

        // The coroutine hooks while the runner is on.
        QuoraxObject* RunnerStartEnumerator(QuoraxObject* self, QuoraxObject* routine)
        {
            Ref<RunnerRoutine> r = RunnerStart(Ref<ManagedBehaviour>::FromObject(self), nullptr,
                                               Ref<System::Collections::IEnumerator>::FromObject(routine));
            // Null when the routine ended within its first step.
            return r->handle.GetObject();
        }

        void RunnerStopEnumerator(QuoraxObject*, QuoraxObject* routine)
        {
            // Matches the enumerator object itself, so the caller has to pass the same instance it
            // started; one that has ended is not found and nothing happens.
            for (int32_t i = 0; i < s_RunnerRoutines->get_Count(); ++i)
                if (s_RunnerRoutines->get_Item(i)->routine.GetObject() == routine)
                {
                    RunnerDrop(s_RunnerRoutines->get_Item(i));
                    return;
                }
        }
    }

    void ScriptRunner::Install()
    {
        // Makes a second Install start from nothing, and puts the fixed step back to 0.02, so
        // SetFixedDeltaTime has to be called after Install.
        Reset();
        ModuleFakes::Get().Install();  // the Coroutine handles' releases
        s_Scripts = New<RunnerList<RunnerScript>>();
        s_RunnerRoutines = New<RunnerList<RunnerRoutine>>();
        s_Destructions = New<RunnerList<RunnerDestruction>>();
        // Set only once the lists exist, because the hooks use them without testing s_Installed.
        CoroutineHooks::SetStart(&RunnerStartEnumerator);
        CoroutineHooks::SetStop(&RunnerStopEnumerator);
        s_Installed = true;
    }

    bool ScriptRunner::Installed() { return s_Installed; }

    void ScriptRunner::Reset()
    {
        // Leaves the hooks alone when the runner did not set them, so a Reset without an Install
        // does not remove another user's hooks.
        if (s_Installed)
            CoroutineHooks::Reset();
        s_Installed = false;
        s_Frame = 0;
        s_FixedTime = 0.0f;
        s_FixedStep = 0.02f;
        s_Scripts = nullptr;
        s_RunnerRoutines = nullptr;
        s_Destructions = nullptr;
    }

    void ScriptRunner::SetFixedDeltaTime(float seconds) { s_FixedStep = seconds; }
    int32_t ScriptRunner::Frames() { return s_Frame; }
    int32_t ScriptRunner::RunningCoroutines() { return s_Installed ? s_RunnerRoutines->get_Count() : 0; }

    void ScriptRunner::Frame(float deltaTime)
    {
        if (!s_Installed)
            return;
        FakeEngine& e = RunnerEngine();
        ++s_Frame;
        // With a timeScale of 0 the game time stands still: no new fixed steps fall due and
        // WaitForSeconds does not progress, while Update and plain yields go on.
        const float scaled = deltaTime * e.timeScale;
        e.time += scaled;
        e.unscaledTime += deltaTime;
        e.realtimeSinceStartup += deltaTime;
        e.deltaTime = scaled;
        e.unscaledDeltaTime = deltaTime;
        RunnerStartPhase();
        // Catches up in whole steps and carries the rest over: from 0, a first frame of 0.05 with
        // a step of 0.02 sends FixedUpdate at 0.02 and 0.04 and leaves 0.01. A step of 0 or less
        // sends none, where the loop could otherwise never end.
        while (s_FixedStep > 0.0f && s_FixedTime + s_FixedStep <= e.time)
        {
            s_FixedTime += s_FixedStep;
            e.deltaTime = s_FixedStep;
            RunnerMessagePhase("FixedUpdate");
        }
        // The fixed steps replaced deltaTime with their own length; Update and what follows must
        // see the frame's again.
        e.deltaTime = scaled;
        RunnerMessagePhase("Update");
        RunnerCoroutinePhase();
        RunnerMessagePhase("LateUpdate");
        RunnerDestructionPhase();
    }

    void ScriptRunner::Added(QuoraxObject* script)
    {
        if (!s_Installed)
            return;
        Ref<ManagedBehaviour> behaviour = Ref<ManagedBehaviour>::FromObject(script);
        Ref<RunnerScript> record = New<RunnerScript>();
        record->script = behaviour;
        // Listed before Awake, so a Destroy or a change of enabled made from within Awake finds
        // the record.
        s_Scripts->Add(record);
        RunnerSend(behaviour, "Awake");
        // Awake may have destroyed or disabled the script, so its state is read only now. Start is
        // left to the next Start phase.
        if (RunnerLive(behaviour) && behaviour->get_isActiveAndEnabled())
            RunnerSend(behaviour, "OnEnable");
    }

    // Does not compare with the earlier state: a call without a real change sends the message
    // again.
    void ScriptRunner::EnabledChanged(QuoraxObject* script, bool enabled)
    {
        if (!s_Installed || RunnerRecordOf(script).Get() == nullptr)
            return;
        Ref<ManagedBehaviour> behaviour = Ref<ManagedBehaviour>::FromObject(script);
        if (!behaviour->get_gameObject()->get_activeInHierarchy())
            return;
        RunnerSend(behaviour, enabled ? "OnEnable" : "OnDisable");
    }

    void ScriptRunner::Destroy(QuoraxObject* object, float delay)
    {
        Recorder().Call<void, QuoraxObject*, float>("MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)", object, delay);
        if (!s_Installed || object == nullptr)
            return;
        Ref<RunnerDestruction> d = New<RunnerDestruction>();
        d->object = Ref<MorvaEngine::Object>::FromObject(object);
        // A negative delay counts as 0. Destroy(x, 0.5) at time 2.0 is due at 2.5 and carried out
        // at the end of the first frame that reaches it.
        d->dueTime = RunnerEngine().time + (delay > 0.0f ? delay : 0.0f);
        s_Destructions->Add(d);
    }

    QuoraxObject* ScriptRunner::StartByName(QuoraxObject* script, QuoraxObject* methodName, QuoraxObject* value)
    {
        constexpr const char* kCall = "MorvaEngine.ManagedBehaviour::StartCoroutine(System.String,System.Object)";
        // The call is recorded in either case, but the recorder's scripted answer is returned only
        // while the runner is off.
        QuoraxObject* recorded = Recorder().Call<QuoraxObject*, QuoraxObject*, QuoraxObject*, QuoraxObject*>(kCall, script, methodName, value);
        if (!s_Installed)
            return recorded;
        Ref<ManagedBehaviour> behaviour = Ref<ManagedBehaviour>::FromObject(script);
        Ref<System::String> name = Ref<System::String>::FromObject(methodName);
        if (name.Get() == nullptr)
            quorax::detail::ThrowNullReference();
        // The first conversion writes nothing and gives the length in bytes, the second fills the
        // string; the UTF-16 length would be too short for names outside ASCII.
        std::string utf8(QuoraxUTF16ToUTF8(name->Chars(), (size_t)name->get_Length(), nullptr), '\0');
        QuoraxUTF16ToUTF8(name->Chars(), (size_t)name->get_Length(), utf8.data());
        // Passes -1 because the name alone does not tell whether the method takes the value; its
        // parameter count is read before the call instead.
        const MethodInfo* method = RunnerFindMethod(QuoraxObjectGetClass(script), utf8.c_str(), -1);
        if (method == nullptr || !behaviour->get_gameObject()->get_activeInHierarchy())
        {
            ErrorString("Coroutine couldn't be started");
            return nullptr;
        }
        void* arguments[] = { value };
        QuoraxObject* exception = nullptr;
        QuoraxObject* result =
            QuoraxRuntimeInvoke(method, script, QuoraxMethodGetParameterCount(method) > 0 ? arguments : nullptr, &exception);
        if (exception != nullptr)
        {
            RunnerLogException(exception);
            return nullptr;
        }
        Ref<System::Collections::IEnumerator> routine = As<System::Collections::IEnumerator>(Ref<System::Object>::FromObject(result));
        // A method that returns no enumerator has run in full by now; there is just nothing to
        // continue, so no handle.
        if (routine.Get() == nullptr)
            return nullptr;
        return RunnerStart(behaviour, name, routine)->handle.GetObject();
    }

    void ScriptRunner::StopByName(QuoraxObject* script, QuoraxObject* methodName)
    {
        Recorder().Call<void, QuoraxObject*, QuoraxObject*>("MorvaEngine.ManagedBehaviour::StopCoroutine(System.String)", script, methodName);
        if (!s_Installed)
            return;
        Ref<System::String> name = Ref<System::String>::FromObject(methodName);
        for (int32_t i = 0; i < s_RunnerRoutines->get_Count(); ++i)
        {
            Ref<RunnerRoutine> r = s_RunnerRoutines->get_Item(i);
            // Stops one routine, the one started first under this name, and leaves later ones
            // running. Routines started from an enumerator have no name and never match.
            if (r->owner.GetObject() == script && r->name.Get() != nullptr && System::String::op_Equality(r->name, name))
            {
                RunnerDrop(r);
                return;
            }
        }
    }

    void ScriptRunner::StopAll(QuoraxObject* script)
    {
        Recorder().Call<void, QuoraxObject*>("MorvaEngine.ManagedBehaviour::StopAllCoroutines()", script);
        if (!s_Installed)
            return;
        // One drop can remove several entries, so the index is put back to the last entry when it
        // falls past the end. With three entries, dropping index 1 together with its waiter at 2
        // leaves one, and the scan goes on at 0. Unvisited entries only move down, so none is
        // skipped.
        for (int32_t i = s_RunnerRoutines->get_Count() - 1; i >= 0; i = i < s_RunnerRoutines->get_Count() ? i - 1 : s_RunnerRoutines->get_Count() - 1)
        {
            Ref<RunnerRoutine> r = s_RunnerRoutines->get_Item(i);
            if (r->owner.GetObject() == script)
                RunnerDrop(r);
        }
    }
}
