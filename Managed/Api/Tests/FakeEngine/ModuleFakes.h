#pragma once
// [SECTION] Fakes of the engine modules behind the API's small handles and records: the
// display manager's sizes and pointer position, the collider calls, the 2D physics lookups
// and trigger setting, the cursor lock state, and the releases of coroutines and culling
// groups. Like FakeEngine they are registered under the internal calls' names; their state
// lives here and Reset clears it.
//
//   ModuleFakes& fakes = ModuleFakes::Get();
//   fakes.Install();                                   // once per process; Reset() between tests
//   fakes.displays[handle] = { 1136, 640, 2272, 1280 };
//   fakes.AttachRigidbody(collider, body);
//
// Releases follow the engine: ReleaseCoroutine and FinalizerFailure run on the finalizer
// thread and post the release to the main thread (QuoraxPostMainThreadRelease); draining that
// queue records the released handle (FinalizerFailure also logs its report then).

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Quorax/Quorax.h"

namespace MorvaEngine
{
    class Object;
    class Collider;
    class Rigidbody;
}

namespace fake_engine
{
    using namespace quorax;

    class ModuleFakes
    {
    public:
        static ModuleFakes& Get();

        void Install();
        void Reset();

        // [SECTION] Display manager
        struct DisplaySize
        {
            int32_t renderingWidth = 0, renderingHeight = 0, systemWidth = 0, systemHeight = 0;
        };
        std::map<void*, DisplaySize> displays;  // by native handle; unknown handles answer 0 x 0
        struct MouseQuery
        {
            int32_t x = 0, y = 0;
        };
        std::vector<MouseQuery> relativeMouseQueries;

        // [SECTION] Colliders and 2D lookups (wrappers kept through strong GC handles)
        struct EnabledCall
        {
            int32_t colliderInstanceID = 0;
            bool value = false;
        };
        std::vector<EnabledCall> colliderEnabledCalls;
        void AttachRigidbody(Ref<MorvaEngine::Object> collider, Ref<MorvaEngine::Object> body);
        // Makes GetColliderFromInstanceID / GetRigidbodyFromInstanceID find the object.
        void Findable(Ref<MorvaEngine::Object> object);
        bool queriesHitTriggers = false;

        // [SECTION] Cursor
        int32_t cursorLockState = 0;

        // [SECTION] Releases: what the main thread released, in order (guarded: the finalizer
        // thread posts).
        std::vector<void*> ReleasedCoroutines();
        std::vector<void*> ReleasedCullingGroups();
        int32_t ReleaseCoroutineCalls();
        int32_t FinalizerFailureCalls();
        std::vector<void*> disposedCullingGroups;  // Dispose, on the calling thread
        // The next ReleaseCoroutine calls raise InvalidOperationException after posting.
        void FailReleases(bool fail);

    private:
        friend struct ModuleNatives;
        static QuoraxObject* FindByInstanceID(const std::vector<QuoraxGCHandle>& handles, int32_t instanceID);

        std::vector<std::pair<int32_t, QuoraxGCHandle>> m_AttachedBodies;  // collider instance ID, body
        std::vector<QuoraxGCHandle> m_Findable;
        std::mutex m_Mutex;
        std::vector<void*> m_ReleasedCoroutines;
        std::vector<void*> m_ReleasedCullingGroups;
        int32_t m_ReleaseCoroutineCalls = 0;
        int32_t m_FinalizerFailureCalls = 0;
        bool m_FailReleases = false;
        bool m_Installed = false;
    };
}
