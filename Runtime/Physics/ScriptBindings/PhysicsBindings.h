#pragma once
// Internal calls of MorvaEngine.Physics: the three ray casts. A direction of length 1e-5 or
// less queries nothing (false, or an empty array); otherwise it is normalised, so the
// maximum distance is never scaled. Hits reach managed code as 48-byte RaycastHit records
// with the collider's managed object.
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct RaycastHit;

namespace PhysicsBindings
{
    ScriptingArrayPtr INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float maxDistance,
                                               int32_t layerMask, int32_t queryTriggerInteraction);
    // hitInfo is the managed record: its collider field is cleared first and set on a hit.
    bool INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction, RaycastHit* hitInfo,
                                        float maxDistance, int32_t layerMask, int32_t queryTriggerInteraction);
    bool INTERNAL_CALL_Internal_RaycastTest(const Vector3f* origin, const Vector3f* direction, float maxDistance,
                                            int32_t layerMask, int32_t queryTriggerInteraction);
}
