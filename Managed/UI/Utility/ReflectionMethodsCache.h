#pragma once
// [SECTION] MorvaEngine.UI.ReflectionMethodsCache: the physics ray casts the UI uses, found once
// by reflection (public static methods with exactly the casts' parameter types, the 3D hit
// record by reference) so that an engine without a physics module still runs its UI: each
// found method gets a delegate of its exact type made by the delegate factory, a missing one
// leaves its delegate null and callers test for null. Main thread only.
//   Ref<ReflectionMethodsCache> cache = ReflectionMethodsCache::get_Singleton();
//   if (cache->raycast3D) hit = cache->raycast3D->Invoke(ray, info, distance, mask);

#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/UI/UICommon.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine::UI
{
    class ReflectionMethodsCache final : public System::Object
    {
        QUORAX_CLASS(ReflectionMethodsCache, "MorvaEngine.UI", "ReflectionMethodsCache", System::Object)
        QUORAX_CCTOR(ReflectionMethodsCache)

    public:
        class Raycast3DCallback final : public System::MulticastDelegate,
                                        public quorax::DelegateType<Raycast3DCallback, bool(Ray, RaycastHit&, float, int32_t)>
        {
            QUORAX_CLASS(Raycast3DCallback, "MorvaEngine.UI", "Raycast3DCallback", System::MulticastDelegate)
        };
        class Raycast2DCallback final : public System::MulticastDelegate,
                                        public quorax::DelegateType<Raycast2DCallback, RaycastHit2D(Vector2, Vector2, float, int32_t)>
        {
            QUORAX_CLASS(Raycast2DCallback, "MorvaEngine.UI", "Raycast2DCallback", System::MulticastDelegate)
        };
        class RaycastAllCallback final : public System::MulticastDelegate,
                                         public quorax::DelegateType<RaycastAllCallback, Ref<Array<RaycastHit>>(Ray, float, int32_t)>
        {
            QUORAX_CLASS(RaycastAllCallback, "MorvaEngine.UI", "RaycastAllCallback", System::MulticastDelegate)
        };
        class GetRayIntersectionAllCallback final : public System::MulticastDelegate,
                                                    public quorax::DelegateType<GetRayIntersectionAllCallback, Ref<Array<RaycastHit2D>>(Ray, float, int32_t)>
        {
            QUORAX_CLASS(GetRayIntersectionAllCallback, "MorvaEngine.UI", "GetRayIntersectionAllCallback", System::MulticastDelegate)
        };

        // Looks the four casts up on the two physics types; a null type (a module not in the
        // build) leaves its casts null.
        ReflectionMethodsCache(Ref<System::Type> physics, Ref<System::Type> physics2D);
        static Ref<ReflectionMethodsCache> get_Singleton();
        // Drops the singleton: the next request looks the casts up again (tests only).
        static void ResetForTests() { s_ReflectionMethodsCache = nullptr; }

        Ref<Raycast3DCallback> raycast3D;
        Ref<RaycastAllCallback> raycast3DAll;
        Ref<Raycast2DCallback> raycast2D;
        Ref<GetRayIntersectionAllCallback> getRayIntersectionAll;

    private:
        static inline Ref<ReflectionMethodsCache> s_ReflectionMethodsCache;
    };
}
