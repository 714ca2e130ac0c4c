/*
 * Converts a renderer's world box into the object's local space so that a component can be fitted
 * to it. The result is zeroed first, so a failing call leaves an empty box at the origin.
 */
#include "Runtime/NavMesh/Components/NavMeshComponentBounds.h"

#include <math.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"

bool CalculateNavMeshLocalAABB(GameObject& gameObject, AABB& bounds)
{
    bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (renderer == nullptr || transform == nullptr)
        return false;
    const AABB world = renderer->GetWorldAABB();
    const Vector3f& e = world.m_Extent;
    if (!(e.x > 0.0f || e.y > 0.0f || e.z > 0.0f))
        return false;
    const Matrix4x4f m = transform->GetWorldToLocalMatrix();
    const Vector3f& c = world.m_Center;
    Vector3f centre, extent;
    for (int i = 0; i < 3; ++i)
    {
        centre[i] = m.Get(i, 0) * c.x + m.Get(i, 1) * c.y + m.Get(i, 2) * c.z + m.Get(i, 3);
        // Absolute values keep the box enclosing under rotation: at unit scale, world extents (1,
        // 1, 1) and a 45 degree turn about y give 1.414 in x and z.
        extent[i] = fabsf(m.Get(i, 0)) * e.x + fabsf(m.Get(i, 1)) * e.y + fabsf(m.Get(i, 2)) * e.z;
    }
    bounds = AABB(centre, extent);
    return true;
}
