// The shapes of a collider's build and their hand-over to the shape layer.

#include "Runtime/Physics2D/Colliders/ColliderShapeList2D.h"

// Collects shape records by value and later turns a record into the shape-layer call that fits its
// kind. Each record starts value-initialised, so fields its kind does not use stay zero. Chain
// points go into one array shared by the whole list, and the record keeps only where its run
// starts and how long it is.
void ColliderShapeList2D::AddCircle(const b2Vec2& center, float radius)
{
    ColliderShape2D shape{};
    shape.kind = kPhysicsShapeCircle;
    shape.pointCount = 1;
    shape.points[0] = center;
    shape.radius = radius;
    m_Shapes.push_back(shape);
}

void ColliderShapeList2D::AddCapsule(const b2Vec2& first, const b2Vec2& second, float radius)
{
    ColliderShape2D shape{};
    shape.kind = kPhysicsShapeCapsule;
    shape.pointCount = 2;
    shape.points[0] = first;
    shape.points[1] = second;
    shape.radius = radius;
    m_Shapes.push_back(shape);
}

bool ColliderShapeList2D::AddPolygon(const b2Vec2* points, int count, float weldSquared, float edgeRadius)
{
    ColliderShape2D shape{};
    int hullCount = 0;
    // The hull is written into the local record, so points that fail the check return before the
    // push and leave the list as it was.
    if (!ComputeValidConvexHull(points, count, weldSquared, shape.points, hullCount))
        return false;
    shape.kind = kPhysicsShapePolygon;
    shape.pointCount = hullCount;
    shape.radius = edgeRadius;
    m_Shapes.push_back(shape);
    return true;
}

void ColliderShapeList2D::AddChain(const b2Vec2* points, int count, bool closed, float edgeRadius)
{
    ColliderShape2D shape{};
    shape.kind = kPhysicsShapeChain;
    // Taken before the points are appended: a second chain after one of 5 points starts at 5. An
    // index stays valid when the array grows, where a pointer would not.
    shape.chainFirst = (uint32_t)m_ChainPoints.size();
    shape.chainCount = (uint32_t)count;
    shape.closed = closed;
    shape.radius = edgeRadius;
    for (int i = 0; i < count; ++i)
        m_ChainPoints.push_back(points[i]);
    m_Shapes.push_back(shape);
}

PhysicsShape2D* CreateShapeFromList2D(b2Body& body, const ColliderShapeList2D& list, size_t index,
                                      const PhysicsShapeDef2D& def)
{
    const ColliderShape2D& shape = list[index];
    switch (shape.kind)
    {
    case kPhysicsShapeCircle: return CreateCircleShape2D(body, shape.points[0], shape.radius, def);
    case kPhysicsShapeCapsule: return CreateCapsuleShape2D(body, shape.points[0], shape.points[1], shape.radius, def);
    case kPhysicsShapePolygon: return CreatePolygonShape2D(body, shape.points, shape.pointCount, shape.radius, def);
    case kPhysicsShapeChain:
        // The pointer leads into the list's shared array, so it holds only until the list changes.
        return CreateChainShape2D(body, list.GetChainPoints(shape), (int)shape.chainCount, shape.closed, shape.radius, def);
    default: return nullptr;
    }
}
