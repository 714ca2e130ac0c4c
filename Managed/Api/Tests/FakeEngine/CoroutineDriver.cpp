/*
 * Runs managed coroutines in tests without the engine's scheduler. Start and stop requests go to
 * the installed hooks or, with none set, to the call recorder. Install points the hooks at a
 * shared list of unfinished enumerators, and each Frame sets the fake clock and moves them on.
 * Hooks, list and wait flag are static state that outlives a test, and only StopAll empties the
 * list; Install and the hooks' Reset leave it alone.
 */
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"

#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace fake_engine
{
    namespace
    {
        using RoutineList = System::Collections::Generic::List<quorax::Ref<System::Collections::IEnumerator>>;
        quorax::Ref<RoutineList> s_Routines;  // static storage: a root
        bool s_WaitForOperations = false;

        // Looks at the value the routine last yielded. Only an unfinished AsyncOperation or WWW
        // holds it back, and only with the flag on; after any other value it moves on in the next
        // Frame.
        bool Waiting(const quorax::Ref<System::Collections::IEnumerator>& routine)
        {
            if (!s_WaitForOperations)
                return false;
            quorax::Ref<MorvaEngine::AsyncOperation> operation = quorax::As<MorvaEngine::AsyncOperation>(routine->get_Current());
            if (operation.Get() != nullptr)
                return !operation->get_isDone();
            quorax::Ref<MorvaEngine::WWW> download = quorax::As<MorvaEngine::WWW>(routine->get_Current());
            return download.Get() != nullptr && !download->get_isDone();
        }

        quorax::Ref<RoutineList> Routines()
        {
            if (s_Routines.Get() == nullptr)
                s_Routines = quorax::New<RoutineList>();
            return s_Routines;
        }

        QuoraxObject* StartRoutine(QuoraxObject*, QuoraxObject* routine)
        {
            quorax::Ref<System::Collections::IEnumerator> r = quorax::Ref<System::Collections::IEnumerator>::FromObject(routine);
            // The routine runs to its first yield inside the start call. One that ends there never
            // enters the list.
            if (r->MoveNext())
                Routines()->Add(r);
            return nullptr;
        }
        void StopRoutine(QuoraxObject*, QuoraxObject* routine)
        {
            Routines()->Remove(quorax::Ref<System::Collections::IEnumerator>::FromObject(routine));
        }
    }

    namespace
    {
        CoroutineStartHook s_StartHook = nullptr;
        CoroutineStopHook s_StopHook = nullptr;
    }

    void CoroutineHooks::SetStart(CoroutineStartHook hook) { s_StartHook = hook; }
    void CoroutineHooks::SetStop(CoroutineStopHook hook) { s_StopHook = hook; }
    void CoroutineHooks::Reset()
    {
        s_StartHook = nullptr;
        s_StopHook = nullptr;
    }

    QuoraxObject* CoroutineHooks::Start(QuoraxObject* self, QuoraxObject* routine)
    {
        if (s_StartHook != nullptr)
            return s_StartHook(self, routine);
        return Recorded<"MorvaEngine.ManagedBehaviour::StartCoroutine_Auto_Internal(System.Collections.IEnumerator)", QuoraxObject*,
                        QuoraxObject*, QuoraxObject*>(self, routine);
    }

    void CoroutineHooks::Stop(QuoraxObject* self, QuoraxObject* routine)
    {
        if (s_StopHook != nullptr)
            return s_StopHook(self, routine);
        Recorded<"MorvaEngine.ManagedBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)", void, QuoraxObject*,
                 QuoraxObject*>(self, routine);
    }

    void CoroutineDriver::Install()
    {
        CoroutineHooks::SetStart(&StartRoutine);
        CoroutineHooks::SetStop(&StopRoutine);
        s_WaitForOperations = false;
    }

    void CoroutineDriver::WaitForOperations(bool wait) { s_WaitForOperations = wait; }

    void CoroutineDriver::Frame(float deltaTime)
    {
        // Set before any routine moves, so code they run reads this frame's time.
        FakeEngine::Get().deltaTime = deltaTime;
        FakeEngine::Get().unscaledDeltaTime = deltaTime;
        quorax::Ref<RoutineList> routines = Routines();
        // The count is read again each round, so a routine started by another during this Frame is
        // appended and gets a further step in the same Frame.
        for (int32_t i = 0; i < routines->get_Count();)
        {
            quorax::Ref<System::Collections::IEnumerator> routine = routines->get_Item(i);
            // A waiting routine is kept without calling MoveNext. The index grows only when the
            // routine stays, since removal shifts the next one into its place: with [a, b] and a
            // finished, b is at index 0 next.
            if (Waiting(routine) || routine->MoveNext())
                ++i;
            else
                routines->RemoveAt(i);
        }
    }

    void CoroutineDriver::StopAll() { Routines()->Clear(); }
    int32_t CoroutineDriver::Running() { return Routines()->get_Count(); }
}
