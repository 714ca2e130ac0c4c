#pragma once
// [SECTION] EdgeCollider2D (class 68): an open polyline, one two-sided chain of the shape
// layer. A point within 0.00709 of the last one taken (after the matrix) is dropped; fewer
// than two left build nothing. m_EdgeRadius thickens the segments into capsules for
// queries. Cannot join a composite.

#include "Runtime/Physics2D/Colliders/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    MORVA_OBJECT_CLASS(EdgeCollider2D, Collider2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 68 };
    EdgeCollider2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void ResetToContext() override;
    CompositeShapeKind2D GetCompositeShapeKind() const override { return kCompositeShapeNone; }
    bool BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;
    // The first path's points; a polygon without paths changes nothing.
    void SetFromPolygon2D(const Polygon2D& polygon) override;

    // Fewer than 2 points: false, nothing changes. Points at no number are stored as (0, 0).
    bool SetPoints(const Vector2f* points, size_t count);
    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }
    float GetEdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);

protected:
    ~EdgeCollider2D() override;

private:
    void SetDefaultPoints();

    float m_EdgeRadius;
    dynamic_array<Vector2f> m_Points;  // collider space, before m_Offset
};
