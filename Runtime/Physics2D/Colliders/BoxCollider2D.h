#pragma once
// [SECTION] BoxCollider2D (class 61): a rectangle of m_Size around m_Offset, rounded and
// grown by m_EdgeRadius. With auto-tiling over a sliced or tiled sprite it is one convex
// piece per drawn cell. Gives polygons to a composite. Each piece must pass
// IsValidConvexPolygon (the shape layer) before it becomes a shape.

#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Colliders/ColliderTilingExtension.h"

class BoxCollider2D : public Collider2D, public ColliderTilingExtension
{
    MORVA_OBJECT_CLASS(BoxCollider2D, Collider2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 61 };
    BoxCollider2D(MemLabelIdentifier label, CreationMode mode);
    static void InitializeClass();

    void CheckConsistency() override;
    void Reset() override;
    void ResetTiling() override { Reset(); }
    void ResetToContext() override;

    CompositeShapeKind2D GetCompositeShapeKind() const override { return kCompositeShapePolygons; }
    bool BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;
    // The smallest box around every point; a polygon without points changes nothing.
    void SetFromPolygon2D(const Polygon2D& polygon) override;
    void OnTilingChanged() override { RecreateShapes(nullptr); }

    const Vector2f& GetSize() const { return m_Size; }
    // Nothing for a change of at most 0.00001; else each component at least 0.0001.
    void SetSize(const Vector2f& size);
    float GetEdgeRadius() const { return m_EdgeRadius; }
    void SetEdgeRadius(float radius);
    void SetAutoTiling(bool on);

    // The rectangle (one four-point path) or the tiled cells, in collider space.
    void BuildBoxPaths(Polygon2D& paths) const;

protected:
    ~BoxCollider2D() override;

private:
    Vector2f m_Size;
    float m_EdgeRadius;
};
