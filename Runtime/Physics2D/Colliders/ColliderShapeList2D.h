#pragma once
// [SECTION] ColliderShapeList2D: the shapes a collider's build produces, before they become
// fixtures. A collider's BuildShapes appends body-space shapes here; Collider2D then hands
// each to the shape layer (Library/PhysicsShape2D.h), which makes the fixtures, or gives the
// polygons' points to a composite. Nothing here touches the world.
//   circle    points[0] the centre, radius the radius
//   capsule   points[0], points[1] the two centres, radius the radius
//   polygon   the library's convex hull of the points (3 to 8, checked when added), radius
//             the edge radius above the contact offset
//   chain     chainCount points from chainFirst of the shared chain points, open or closed,
//             radius the edge radius above the contact offset

#include <stdint.h>

#include <box2d/b2_math.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"

struct ColliderShape2D
{
    PhysicsShapeKind2D kind;
    int32_t pointCount;
    b2Vec2 points[8];
    float radius;
    uint32_t chainFirst;
    uint32_t chainCount;
    bool closed;
};

class ColliderShapeList2D
{
public:
    ColliderShapeList2D() : m_Shapes(kMemTempAlloc), m_ChainPoints(kMemTempAlloc) {}

    void AddCircle(const b2Vec2& center, float radius);
    void AddCapsule(const b2Vec2& first, const b2Vec2& second, float radius);
    // False (nothing added) when the points fail IsValidConvexPolygon at weldSquared.
    bool AddPolygon(const b2Vec2* points, int count, float weldSquared, float edgeRadius);
    void AddChain(const b2Vec2* points, int count, bool closed, float edgeRadius);

    size_t size() const { return m_Shapes.size(); }
    bool empty() const { return m_Shapes.empty(); }
    const ColliderShape2D& operator[](size_t index) const { return m_Shapes[index]; }
    const b2Vec2* GetChainPoints(const ColliderShape2D& shape) const { return m_ChainPoints.data() + shape.chainFirst; }
    void clear()
    {
        m_Shapes.clear();
        m_ChainPoints.clear();
    }

private:
    dynamic_array<ColliderShape2D> m_Shapes;
    dynamic_array<b2Vec2> m_ChainPoints;
};

// One shape of the list made on the body through the shape layer; null when the layer
// refuses it.
PhysicsShape2D* CreateShapeFromList2D(b2Body& body, const ColliderShapeList2D& list, size_t index,
                                      const PhysicsShapeDef2D& def);
