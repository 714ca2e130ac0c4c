/*
 * Answers engine internal calls from plain fields on one ModuleFakes object that tests write to
 * and read back. Install ties each call name in the table to a static function of ModuleNatives,
 * which reaches the object through F(). Display, collider, physics and cursor answers are read and
 * written directly, without a lock. Releases can come from the finalizer thread, so their counters
 * and lists sit behind m_Mutex, and the release itself is recorded later, when the main thread
 * runs the posted callback. Reset has to run between tests, because it also frees the GC handles
 * that keep registered objects alive.
 */
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace fake_engine
{
    namespace
    {
        // Returns a reference to the pointer stored 16 bytes into the managed object, so callers
        // can both read the native handle and clear it in place. The offset has to match the
        // layout of the wrapper classes passed in.
        void*& HandleSlot(QuoraxObject* wrapper)
        {
            return *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + 16);
        }

        int32_t InstanceIDOf(QuoraxObject* object)
        {
            return Ref<MorvaEngine::Object>::FromObject(object)->GetInstanceID();
        }
    }

    // Declared a friend by ModuleFakes, which is how these free-standing static functions get at
    // its private lists, flags and mutex.
    struct ModuleNatives
    {
        static ModuleFakes& F() { return ModuleFakes::Get(); }

        static void RenderingSize(void* display, int32_t* w, int32_t* h)
        {
            // The count check comes first because operator[] on a map inserts missing keys; an
            // unknown display thus answers 0 x 0 without adding an entry to the test's table.
            const ModuleFakes::DisplaySize size = F().displays.count(display) != 0 ? F().displays[display] : ModuleFakes::DisplaySize{};
            *w = size.renderingWidth;
            *h = size.renderingHeight;
        }

        static void SystemSize(void* display, int32_t* w, int32_t* h)
        {
            const ModuleFakes::DisplaySize size = F().displays.count(display) != 0 ? F().displays[display] : ModuleFakes::DisplaySize{};
            *w = size.systemWidth;
            *h = size.systemHeight;
        }

        // This platform has one pointer on one display.
        static int32_t RelativeMouseAt(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
        {
            // Records the queried point before answering, so a test can check which coordinates
            // were passed although the answer is the same for each of them.
            F().relativeMouseQueries.push_back({ x, y });
            *rx = 0;
            *ry = 0;
            return 0;
        }

        static void ColliderSetEnabled(QuoraxObject* self, bool value)
        {
            F().colliderEnabledCalls.push_back({ InstanceIDOf(self), value });
        }

        static QuoraxObject* AttachedRigidbody(QuoraxObject* self)
        {
            const int32_t id = InstanceIDOf(self);
            // Scans in the order of attachment and stops at the first match, so if one collider is
            // attached twice, the earlier body is answered.
            for (const auto& [collider, body] : F().m_AttachedBodies)
                if (collider == id)
                    return QuoraxGCHandleGetTarget(body);
            return nullptr;
        }

        static QuoraxObject* FindColliderFromInstanceID(int32_t instanceID)
        {
            // The recorder is used here just to log the call; the answer comes from the Findable
            // list, which colliders and rigid bodies share.
            Recorder().Call<void>("MorvaEngine.Physics2D::GetColliderFromInstanceID(System.Int32)", instanceID);
            return ModuleFakes::FindByInstanceID(F().m_Findable, instanceID);
        }
        static QuoraxObject* FindRigidbodyFromInstanceID(int32_t instanceID)
        {
            Recorder().Call<void>("MorvaEngine.Physics2D::GetRigidbodyFromInstanceID(System.Int32)", instanceID);
            return ModuleFakes::FindByInstanceID(F().m_Findable, instanceID);
        }
        static bool QueriesHitTriggers()
        {
            Recorder().Call<void>("MorvaEngine.Physics2D::get_queriesHitTriggers()");
            return F().queriesHitTriggers;
        }
        static int32_t CursorLockState() { return F().cursorLockState; }

        // [SECTION] Releases
        static void CoroutineReleased(void* handle)
        {
            // Runs when the main thread drains its release queue, not when ReleaseCoroutine is
            // called, so a test has to drain before it looks for the handle.
            std::lock_guard<std::mutex> lock(F().m_Mutex);
            F().m_ReleasedCoroutines.push_back(handle);
        }

        static void ReleaseCoroutine(QuoraxObject* self)
        {
            bool fail;
            {
                // The failure flag is copied under the lock and acted on afterwards, so neither
                // the post nor the throw happens while the mutex is held.
                std::lock_guard<std::mutex> lock(F().m_Mutex);
                ++F().m_ReleaseCoroutineCalls;
                fail = F().m_FailReleases;
            }
            void* handle = HandleSlot(self);
            // The slot is cleared before posting, so a second call on the same wrapper finds null
            // and posts nothing, though it still raises the call counter.
            HandleSlot(self) = nullptr;
            if (handle != nullptr)
                QuoraxPostMainThreadRelease(CoroutineReleased, handle);
            // Throwing comes last: a release told to fail has still cleared the slot and posted
            // its handle, which lets a test see that the handle is not lost.
            if (fail)
                Throw(New<System::InvalidOperationException>(QUORAX_STR("release failed")));
        }

        static void DisposeCullingGroup(QuoraxObject* self)
        {
            // Recorded at once on the calling thread, with no post and no lock. Clearing the slot
            // leaves a later read of it with null instead of the old handle.
            F().disposedCullingGroups.push_back(HandleSlot(self));
            HandleSlot(self) = nullptr;
        }

        static void CullingGroupReleased(void* handle)
        {
            ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash.");
            std::lock_guard<std::mutex> lock(F().m_Mutex);
            F().m_ReleasedCullingGroups.push_back(handle);
        }

        // Counts the call right away but leaves the logged error and the recorded handle to
        // CullingGroupReleased. Unlike ReleaseCoroutine it posts a null handle too.
        static void FinalizerFailure(QuoraxObject* self)
        {
            {
                std::lock_guard<std::mutex> lock(F().m_Mutex);
                ++F().m_FinalizerFailureCalls;
            }
            void* handle = HandleSlot(self);
            HandleSlot(self) = nullptr;
            QuoraxPostMainThreadRelease(CullingGroupReleased, handle);
        }
    };

    namespace
    {
        struct ModuleFakesRegistration
        {
            const char* name;
            const void* function;
        };
// The cast to a plain pointer drops the function's type, so the compiler can't compare it with the
// name. Parameters have to be matched by hand: System.Int32& is an int32_t*, and an instance
// method takes its object first.
#define FAKE(name, function) { name, reinterpret_cast<const void*>(&ModuleNatives::function) }
        const ModuleFakesRegistration kModuleFakesRegistrations[] = {
            FAKE("MorvaEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)", RenderingSize),
            FAKE("MorvaEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)", SystemSize),
            FAKE("MorvaEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)", RelativeMouseAt),
            FAKE("MorvaEngine.Collider::set_enabled(System.Boolean)", ColliderSetEnabled),
            FAKE("MorvaEngine.Collider::get_attachedRigidbody()", AttachedRigidbody),
            FAKE("MorvaEngine.Physics2D::GetColliderFromInstanceID(System.Int32)", FindColliderFromInstanceID),
            FAKE("MorvaEngine.Physics2D::GetRigidbodyFromInstanceID(System.Int32)", FindRigidbodyFromInstanceID),
            FAKE("MorvaEngine.Physics2D::get_queriesHitTriggers()", QueriesHitTriggers),
            FAKE("MorvaEngine.Cursor::get_lockState()", CursorLockState),
            FAKE("MorvaEngine.Coroutine::ReleaseCoroutine()", ReleaseCoroutine),
            FAKE("MorvaEngine.CullingGroup::Dispose()", DisposeCullingGroup),
            FAKE("MorvaEngine.CullingGroup::FinalizerFailure()", FinalizerFailure),
        };
#undef FAKE
    }

    ModuleFakes& ModuleFakes::Get()
    {
        static ModuleFakes s_Fakes;
        return s_Fakes;
    }

    void ModuleFakes::Install()
    {
        // Registration happens on the first Install; later calls skip the table and just reset the
        // state.
        if (!m_Installed)
        {
            for (const ModuleFakesRegistration& r : kModuleFakesRegistrations)
                QuoraxAddInternalCall(r.name, r.function);
            m_Installed = true;
        }
        Reset();
    }

    void ModuleFakes::Reset()
    {
        displays.clear();
        relativeMouseQueries.clear();
        colliderEnabledCalls.clear();
        // The handles are freed before the lists are cleared, since the lists hold the sole
        // copies; dropping one unfreed would keep its object alive for the rest of the process.
        for (const auto& [collider, body] : m_AttachedBodies)
            QuoraxGCHandleFree(body);
        m_AttachedBodies.clear();
        for (QuoraxGCHandle handle : m_Findable)
            QuoraxGCHandleFree(handle);
        m_Findable.clear();
        queriesHitTriggers = false;
        cursorLockState = 0;
        disposedCullingGroups.clear();
        // Taken just for the fields below, which the release functions touch from other threads.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ReleasedCoroutines.clear();
        m_ReleasedCullingGroups.clear();
        m_ReleaseCoroutineCalls = 0;
        m_FinalizerFailureCalls = 0;
        m_FailReleases = false;
    }

    void ModuleFakes::AttachRigidbody(Ref<MorvaEngine::Object> collider, Ref<MorvaEngine::Object> body)
    {
        // The collider is kept as an instance ID and nothing holds it alive; the body gets a
        // strong handle, which Reset frees.
        m_AttachedBodies.push_back({ collider->GetInstanceID(), QuoraxGCHandleNew(body.GetObject(), false) });
    }

    void ModuleFakes::Findable(Ref<MorvaEngine::Object> object)
    {
        m_Findable.push_back(QuoraxGCHandleNew(object.GetObject(), false));
    }

    QuoraxObject* ModuleFakes::FindByInstanceID(const std::vector<QuoraxGCHandle>& handles, int32_t instanceID)
    {
        for (QuoraxGCHandle handle : handles)
        {
            Ref<MorvaEngine::Object> object = Ref<MorvaEngine::Object>::FromObject(QuoraxGCHandleGetTarget(handle));
            // Compares through the Object class's own operator before asking for the ID, so an
            // entry that equals null by its rules is passed over.
            if (MorvaEngine::Object::op_Inequality(object, nullptr) && object->GetInstanceID() == instanceID)
                return object.GetObject();
        }
        return nullptr;
    }

    std::vector<void*> ModuleFakes::ReleasedCoroutines()
    {
        // The list is copied while the lock is held, so the caller can walk its copy while further
        // releases are being recorded.
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ReleasedCoroutines;
    }

    std::vector<void*> ModuleFakes::ReleasedCullingGroups()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ReleasedCullingGroups;
    }

    int32_t ModuleFakes::ReleaseCoroutineCalls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ReleaseCoroutineCalls;
    }

    int32_t ModuleFakes::FinalizerFailureCalls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_FinalizerFailureCalls;
    }

    // The setting lasts until it is changed or Reset clears it; it is not used up by one release.
    void ModuleFakes::FailReleases(bool fail)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_FailReleases = fail;
    }
}
