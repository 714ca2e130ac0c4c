#pragma once
// [SECTION] IRaycast: the scene queries other modules ask of the 3D physics module.
// Reached through GetIRaycast() (ModuleInterfaces.h), null while the module is absent; the
// module grows this interface as its callers need more of it.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"

class Component;
class GameObject;
struct Ray;

// The nearest collider a ray met.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    float distance;
    Component* collider;
};

class IRaycast
{
public:
    virtual ~IRaycast() {}

    // Casts the ray (unit direction) up to maxDistance against the colliders on the layers of
    // layerMask; trigger interaction 0 leaves triggers to the physics settings. True with the
    // nearest hit written to hit.
    virtual bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, int triggerInteraction,
                         RaycastHit& hit) = 0;
    // The game object a hit stands for: the collider's attached rigidbody's, else the
    // collider's; null for a hit without a collider.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};
