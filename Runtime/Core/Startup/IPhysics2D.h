#pragma once
// [SECTION] IPhysics2D: what other modules ask of the 2D physics module.
// Reached through GetIPhysics2D() (ModuleInterfaces.h), null while the module is absent; the
// module grows this interface as its callers need more of it.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"

class Collider2D;
class GameObject;
struct Ray;

// A 2D collider a query met.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    Collider2D* collider;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}

    // The first 2D collider on the layers of layerMask that the 3D ray (unit direction) meets
    // within distance. True with the hit written to hit.
    virtual bool GetRayIntersectionFirst(const Ray& ray, uint32_t layerMask, RaycastHit2D& hit, float distance) = 0;
    // The game object a hit stands for: the collider's attached rigidbody's, else the
    // collider's; null for a hit without a collider.
    virtual GameObject* GetHitGameObject(const RaycastHit2D& hit) = 0;
};
