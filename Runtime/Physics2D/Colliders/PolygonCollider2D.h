#pragma once
// [SECTION] PolygonCollider2D (class 60): any number of closed outlines (m_Points), concave,
// overlapping or with holes, cut into convex pieces of at most 8 vertices
// (ConvexDecomposition2D, odd winding: an area covered twice is empty). A first path of
// two points or fewer builds nothing at all. With auto-tiling the outlines are first laid
// over the sliced or tiled sprite and united. Gives outline paths to a composite.

#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Physics2D/Colliders/Collider2D.h"
#include "Runtime/Physics2D/Colliders/ColliderTilingExtension.h"

struct b2Vec2;

class PolygonCollider2D : public Collider2D, public ColliderTilingExtension
{
    MORVA_OBJECT_CLASS(PolygonCollider2D, Collider2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 60 };
    PolygonCollider2D(MemLabelIdentifier label, CreationMode mode);
    // The old field name m_Poly and the tiling message.
    static void InitializeClass();

    void CheckConsistency() override;
    void Reset() override;
    void ResetTiling() override { Reset(); }
    // The sprite's physics outline, else a pentagon over the bounds; no rebuild.
    void ResetToContext() override;

    CompositeShapeKind2D GetCompositeShapeKind() const override { return kCompositeShapePaths; }
    bool BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;
    bool BuildCompositePaths(CompositeIntegerPaths2D& paths, const Matrix4x4f& colliderToBody) override;
    // Path 0 replaced by the polygon's first; a polygon without paths changes nothing.
    void SetFromPolygon2D(const Polygon2D& polygon) override;
    void OnTilingChanged() override { RecreateShapes(nullptr); }

    const Polygon2D& GetPoints() const { return m_Points; }
    // Replaces every path, then rebuilds.
    void SetPaths(const Polygon2D& paths);
    void SetAutoTiling(bool on);

    // The convex pieces of the paths (each by the matrix after the offset) as polygons of
    // the contact offset's radius; weld distance d. True when any piece was made.
    static bool DecomposePaths(ColliderShapeList2D& shapes, const Polygon2D& paths, const Matrix4x4f& matrix,
                               const Vector2f& offset, float weldDistance);
    // A path's points in body space, neighbours nearer than the weld dropped; 0 for the whole
    // path when a point is not finite or lies beyond 1,000,000 of the body origin.
    static int TransformPathPoints(const Polygon2D::Path& path, const Matrix4x4f& matrix, const Vector2f& offset,
                                   float weldSquared, b2Vec2* output);

protected:
    ~PolygonCollider2D() override;

private:
    // The tiled layout of m_Points, united and cleaned, in collider space; false when empty.
    bool BuildTiledPaths(Polygon2D& united) const;

    Polygon2D m_Points;
};
