/*
 * Turns managed ray-cast calls into native queries. Each entry point first builds a unit ray, and
 * a refused direction ends the call before any query runs; then the layer mask is reinterpreted as
 * unsigned bits and the query's result is converted for managed code. The all-hits call also needs
 * an existing physics manager, and answers with an empty array when there is none.
 */
#include "Runtime/Physics/ScriptBindings/PhysicsBindings.h"

#include <math.h>

#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"

namespace
{
    const float kDegenerateDirection = 1e-5f;

    // The unit ray of a managed origin and direction; false for a degenerate direction.
    bool MakeUnitRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
    {
        // A direction of (0, 0, 5) has length 5 and becomes (0, 0, 1), so a maximum distance of 10
        // still reaches 10 units, not 50.
        const float length = sqrtf(Dot(direction, direction));
        // Written as a negated greater-than so that a NaN length is refused too; ray stays
        // unassigned on this path.
        if (!(length > kDegenerateDirection))
            return false;
        ray = Ray(origin, direction / length);
        return true;
    }
}

namespace PhysicsBindings
{
    ScriptingArrayPtr INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float maxDistance,
                                               int32_t layerMask, int32_t queryTriggerInteraction)
    {
        Ray ray;
        PhysicsManager* manager = GetPhysicsManagerIfExists();
        if (!MakeUnitRay(*origin, *direction, ray) || manager == nullptr)
            return RaycastHitsToManaged(nullptr, 0);
        const dynamic_array<RaycastHit>& hits =
            RaycastAllInto(*manager, ray, (uint32_t)layerMask, queryTriggerInteraction, maxDistance);
        return RaycastHitsToManaged(hits.data(), hits.size());
    }

    bool INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, RaycastHit* hitInfo, float maxDistance,
                                        int32_t layerMask, int32_t queryTriggerInteraction)
    {
        // The record is managed memory: its last field is the managed collider reference.
        hitInfo->collider = nullptr;
        Ray ray;
        if (!MakeUnitRay(*origin, *direction, ray))
            return false;
        // The query fills a local record, and the managed one is written only on a hit. After a
        // miss its collider is null and its other fields keep what the caller had in them.
        RaycastHit hit;
        if (!RaycastSingle(ray, (uint32_t)layerMask, queryTriggerInteraction, hit, maxDistance))
            return false;
        RaycastHitToManaged(hit, *hitInfo);
        return true;
    }

    bool INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float maxDistance,
                                            int32_t layerMask, int32_t queryTriggerInteraction)
    {
        Ray ray;
        if (!MakeUnitRay(*origin, *direction, ray))
            return false;
        return RaycastAny(ray, (uint32_t)layerMask, queryTriggerInteraction, maxDistance);
    }
}
