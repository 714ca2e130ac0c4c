#pragma once
// Internal calls of MorvaEngine.Physics2D. The managed RaycastHit2D is laid out like the
// engine's hit, its last field the collider's managed wrapper.
#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ContactFilter2D;
struct Ray;
struct RaycastHit2D;

namespace Physics2DBindings
{
    // The settings' m_QueriesHitTriggers; true, the settings' default, while none are loaded.
    bool get_queriesHitTriggers();
    // The nearest hit into hit (its collider null when there is none).
    void INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance,
                                        const ContactFilter2D* filter, RaycastHit2D* hit);
    // At most the array's length of the nearest hits, written in place; their number.
    int32_t INTERNAL_CALL_Internal_RaycastNonAlloc(const Vector2f* origin, const Vector2f* direction, float distance,
                                                   const ContactFilter2D* filter, ScriptingArrayPtr results);
    // A new RaycastHit2D array of every hit (empty when none).
    ScriptingArrayPtr INTERNAL_CALL_GetRayIntersectionAll(const Ray* ray, float distance, int32_t layerMask);
    // The live or loadable object of the ID as a wrapper; null for 0, a missing object or one of
    // another class.
    ScriptingObjectPtr GetRigidbodyFromInstanceID(int32_t instanceID);
    ScriptingObjectPtr GetColliderFromInstanceID(int32_t instanceID);
}
