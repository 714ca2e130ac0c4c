/*
 * Carries 2D physics queries from script to the physics manager and brings the results back in the
 * layout script expects. The raycasts let the manager fill native hits first; each hit then goes
 * through Collider2D::ToScriptHit, which turns its collider field into a managed reference, and is
 * copied to managed memory after that. Without a manager a query reports no hits instead of
 * failing. The instance ID lookups share one template, which resolves the ID and hands out the
 * object's wrapper.
 */
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

#include <limits.h>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Queries/Physics2DQueries.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    template<class T>
    ScriptingObjectPtr WrapperOfInstanceID(int32_t instanceID)
    {
        // The none ID returns here, before PPtr is asked to resolve anything.
        if (instanceID == kInstanceIDNone)
            return nullptr;
        T* object = PPtr<T>::FromInstanceID(instanceID).Get();
        return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr;
    }
}

namespace Physics2DBindings
{
    bool get_queriesHitTriggers()
    {
        const Physics2DSettings* settings = GetPhysics2DSettings();
        return settings == nullptr || settings->GetQueriesHitTriggers();
    }

    void INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance,
                                        const ContactFilter2D* filter, RaycastHit2D* hit)
    {
        // Managed memory: the collider field is a managed reference until converted.
        hit->collider = nullptr;
        Physics2DManager* manager = GetPhysics2DManager();
        if (manager == nullptr)
            return;
        RaycastHit2D found;
        // With room for one hit, a return of 1 means found was filled. On a miss found is never
        // read, and the caller's hit keeps its null collider while its other fields stay as they
        // were passed in.
        if (manager->Raycast(*origin, *direction, distance, *filter, &found, 1) == 1)
        {
            Collider2D::ToScriptHit(found);
            *hit = found;
        }
    }

    int32_t INTERNAL_CALL_Internal_RaycastNonAlloc(const Vector2f* origin, const Vector2f* direction, float distance,
                                                   const ContactFilter2D* filter, ScriptingArrayPtr results)
    {
        const int32_t room = ScriptingArrayClampCount(results, INT_MAX, sizeof(RaycastHit2D));
        Physics2DManager* manager = GetPhysics2DManager();
        if (room == 0 || manager == nullptr)
            return 0;
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        // The elements start uninitialised, so the loop below must stop at count and not at room:
        // with room 8 and 3 hits, elements 3 to 7 hold garbage and the script's array keeps its
        // old values there.
        hits.resize_without_fill(room);
        const int32_t count = manager->Raycast(*origin, *direction, distance, *filter, hits.data(), room);
        for (int32_t i = 0; i < count; ++i)
        {
            Collider2D::ToScriptHit(hits[i]);
            *static_cast<RaycastHit2D*>(ScriptingArrayElementAddress(results, sizeof(RaycastHit2D), i)) = hits[i];
        }
        return count;
    }

    ScriptingArrayPtr INTERNAL_CALL_GetRayIntersectionAll(const Ray* ray, float distance, int32_t layerMask)
    {
        // The element class is needed to create the result array, so without it the call gives
        // null before any query runs. That differs from a query without hits, which gives an array
        // of length 0.
        const Physics2DManagedClassLookup* lookup = GetPhysics2DManagedClassLookup();
        if (lookup == nullptr || lookup->raycastHit2D == nullptr)
            return nullptr;
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        // When there is no manager, hits stays empty and the code below still returns a valid
        // array.
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->GetRayIntersection(*ray, distance, (uint32_t)layerMask, hits);
        ScriptingArrayPtr array = ScriptingArrayNew(lookup->raycastHit2D, sizeof(RaycastHit2D), (int32_t)hits.size());
        for (size_t i = 0; i < hits.size(); ++i)
        {
            Collider2D::ToScriptHit(hits[i]);
            *static_cast<RaycastHit2D*>(ScriptingArrayElementAddress(array, sizeof(RaycastHit2D), (int32_t)i)) = hits[i];
        }
        return array;
    }

    ScriptingObjectPtr GetRigidbodyFromInstanceID(int32_t instanceID)
    {
        return WrapperOfInstanceID<Rigidbody2D>(instanceID);
    }

    ScriptingObjectPtr GetColliderFromInstanceID(int32_t instanceID)
    {
        return WrapperOfInstanceID<Collider2D>(instanceID);
    }
}
