// PolygonCollider2D: its paths, the decomposition into checked convex pieces, the tiled
// layout and the composite's outline paths.

#include "Runtime/Physics2D/Colliders/PolygonCollider2D.h"

#include <math.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Mesh/SpriteTilingOutline.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Colliders/ColliderShapeList2D.h"
#include "Runtime/Physics2D/Colliders/CompositeCollider2D.h"
#include "Runtime/Physics2D/Colliders/ConvexDecomposition2D.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"

// Turns closed paths into convex polygon shapes, or into integer outlines for a composite.
// BuildShapes and BuildCompositePaths both start from m_Points; when tiling, they work on a
// repeated outline whose tiles are united first. For shapes, DecomposePaths then moves the paths
// into body space, cuts them into convex pieces and adds those that pass the validity check. The
// setters for paths remove points that are not finite and then call RecreateShapes, so the
// building code only reads m_Points.
MORVA_ATTACH_CLASS_WITH_HOOKS(PolygonCollider2D, 60, &PolygonCollider2D::InitializeClass, nullptr, nullptr);

namespace
{
    constexpr float kPolygonWeldDistance = 0.0025f;
    constexpr float kPolygonTinyCoordinate = 1.1920929e-6f;
    // The square of 1,000,000, compared with a squared length.
    constexpr float kPolygonFarSquared = 1e12f;
    constexpr int kPolygonTilingMode = 3;
    constexpr int kPolygonMinimumPathPoints = 3;
    constexpr float kPolygonPentagonRadius = 1.0f;
    constexpr int kPolygonPentagonPoints = 5;
    // The outline generator's settings for a sprite without a stored physics shape.
    constexpr uint8_t kPolygonOutlineAlphaTolerance = 200;
    constexpr bool kPolygonOutlineHoleDetection = true;
    constexpr float kPolygonOutlineDetail = 0.25f;

    // Casts down to the collider and lets the return convert to its tiling base, which adjusts the
    // address where that base is not at the object's start. The object must be a
    // PolygonCollider2D, as a static cast does not check.
    ColliderTilingExtension* PolygonTilingOf(Object* object) { return static_cast<PolygonCollider2D*>(object); }

    void CopyPolygon(const Polygon2D& source, Polygon2D& target)
    {
        target.Clear();
        target.SetPathCount(source.GetPathCount());
        for (size_t i = 0; i < source.GetPathCount(); ++i)
            target.SetPath((int)i, source.GetPath(i));
    }

    // Gates both builders on path 0 alone: with 2 points there, nothing is built even if path 1
    // has 4. Later short paths are merely skipped by DecomposePaths.
    bool FirstPathIsUsable(const Polygon2D& paths)
    {
        return paths.GetPathCount() != 0 && paths.GetPath(0).size() >= (size_t)kPolygonMinimumPathPoints;
    }
}

PolygonCollider2D::PolygonCollider2D(MemLabelIdentifier label, CreationMode mode)
    : Collider2D(label, mode), m_Points(kMemPhysics2D)
{
}

PolygonCollider2D::~PolygonCollider2D() {}

void PolygonCollider2D::InitializeClass()
{
    RegisterRenamedField("PolygonCollider2D", "m_Poly", "m_Points");
    RegisterSpriteTilingMessage(*TypeOf<PolygonCollider2D>(), &PolygonTilingOf);
}

template<class TransferFunction>
void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferTiling(transfer);
    transfer.Transfer(m_Points, "m_Points");
}
MORVA_IMPLEMENT_TRANSFERS(PolygonCollider2D)

void PolygonCollider2D::Reset()
{
    Super::Reset();
    m_AutoTiling = false;
    // Without paths FirstPathIsUsable fails, so nothing is built until new paths are supplied.
    m_Points.Clear();
}

void PolygonCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Points.RemoveNonFinitePoints();
}

void PolygonCollider2D::ResetToContext()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    SpriteRenderer* renderer = go->QueryComponent<SpriteRenderer>();
    if (const Sprite* sprite = renderer != nullptr ? renderer->GetCachedSprite() : nullptr)
    {
        m_Points.GenerateFromSprite(*sprite, Vector2f(0.0f, 0.0f), kPolygonOutlineAlphaTolerance,
                                    kPolygonOutlineHoleDetection, kPolygonOutlineDetail);
        // A sprite whose outline came out empty falls through to the pentagon.
        if (m_Points.GetPathCount() != 0)
        {
            UpdateFromRenderer(go);
            return;
        }
    }
    AABB bounds;
    float radius = kPolygonPentagonRadius;
    Vector2f centre(0.0f, 0.0f);
    if (CalculateLocalAABB(*go, bounds))
    {
        // The larger half-size serves as the radius on both axes: extents (2, 1) give a pentagon
        // of radius 2, and a box of no size gives 1.
        const float extent = fmaxf(bounds.m_Extent.x, bounds.m_Extent.y);
        radius = extent > 0.0f ? extent : kPolygonPentagonRadius;
        centre = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    }
    m_Points.MakeRegularPolygon(kPolygonPentagonPoints, Vector2f(radius, radius), centre);
    UpdateFromRenderer(go);
}

void PolygonCollider2D::SetFromPolygon2D(const Polygon2D& polygon)
{
    if (polygon.GetPathCount() == 0)
        return;
    m_Points.SetPath(0, polygon.GetPath(0));
    m_Points.RemoveNonFinitePoints();
    RecreateShapes(nullptr);
}

void PolygonCollider2D::SetPaths(const Polygon2D& paths)
{
    CopyPolygon(paths, m_Points);
    m_Points.RemoveNonFinitePoints();
    RecreateShapes(nullptr);
}

void PolygonCollider2D::SetAutoTiling(bool on)
{
    if (on == m_AutoTiling)
        return;
    m_AutoTiling = on;
    RecreateShapes(nullptr);
}

// Writes the transformed path to output, which needs room for every point of the path, and returns
// how many were kept. One point that is not finite or too far rejects the whole path with 0, since
// an outline missing a corner would be another shape.
int PolygonCollider2D::TransformPathPoints(const Polygon2D::Path& path, const Matrix4x4f& m, const Vector2f& offset,
                                           float weldSquared, b2Vec2* output)
{
    int count = 0;
    for (const Vector2f& p : path)
    {
        const float qx = p.x + offset.x, qy = p.y + offset.y;
        float x = m.Get(0, 0) * qx + m.Get(0, 1) * qy + m.Get(0, 3);
        float y = m.Get(1, 0) * qx + m.Get(1, 1) * qy + m.Get(1, 3);
        const float z = m.Get(2, 0) * qx + m.Get(2, 1) * qy + m.Get(2, 3);
        // The distance counts, not each axis: (800000, 700000) gives 1.13e12 and is rejected.
        if (!isfinite(x) || !isfinite(y) || !isfinite(z) || x * x + y * y + z * z > kPolygonFarSquared)
            return 0;
        if (fabsf(x) < kPolygonTinyCoordinate)
            x = 0.0f;
        if (fabsf(y) < kPolygonTinyCoordinate)
            y = 0.0f;
        const b2Vec2 point(x, y);
        if (count == 0 || b2DistanceSquared(point, output[count - 1]) > weldSquared)
            output[count++] = point;
    }
    return count;
}

bool PolygonCollider2D::DecomposePaths(ColliderShapeList2D& shapes, const Polygon2D& paths, const Matrix4x4f& matrix,
                                       const Vector2f& offset, float weldDistance)
{
    const float weld = weldDistance * weldDistance;
    ConvexDecomposition2D decomposition;
    dynamic_array<b2Vec2> points(kMemTempAlloc);
    for (size_t i = 0; i < paths.GetPathCount(); ++i)
    {
        const Polygon2D::Path& path = paths.GetPath(i);
        if (path.size() < (size_t)kPolygonMinimumPathPoints)
            continue;
        points.resize_without_fill(path.size());
        const int count = TransformPathPoints(path, matrix, offset, weld, points.data());
        // Welding can leave fewer than 3 points and a rejected path leaves 0; either is skipped
        // without stopping the others.
        if (count >= kPolygonMinimumPathPoints)
            decomposition.AddContour(points.data(), count);
    }
    if (decomposition.GetContourCount() == 0 || !decomposition.Decompose())
        return false;
    // The list may hold shapes already, so success is measured by its growth.
    const size_t before = shapes.size();
    for (int piece = 0; piece < decomposition.GetPieceCount(); ++piece)
    {
        const b2Vec2* vertices = decomposition.GetPieceVertices(piece);
        b2Vec2 taken[ConvexDecomposition2D::kMaxPieceVertices];
        int count = 0;
        // Welds again, since the tessellator can make new vertices and join ones that were not
        // neighbours in their path, and these may lie closer than the weld distance.
        for (int k = 0; k < decomposition.GetPieceVertexCount(piece); ++k)
            if (count == 0 || b2DistanceSquared(vertices[k], taken[count - 1]) > weld)
                taken[count++] = vertices[k];
        // A piece that fails is left out and the others are still added.
        if (count >= 3 && IsValidConvexPolygon(taken, count, weld))
            shapes.AddPolygon(taken, count, weld, 0.0f);
    }
    return shapes.size() > before;
}

// Makes the tiled outline in collider space; DecomposePaths applies offset and matrix later, hence
// the zero offset and the identity matrix here.
bool PolygonCollider2D::BuildTiledPaths(Polygon2D& united) const
{
    Polygon2D tiled(kMemTempAlloc);
    JobFence fence;
    SpriteTilingOutline::GeneratePolygon(fence, m_Tiling, kPolygonTilingMode, m_Points, tiled, kPolygonWeldDistance);
    // The generator's work may still be running, so tiled must not be read before this wait.
    SyncFence(fence);
    CompositeIntegerPaths2D integer, cleaned;
    CompositeCollider2D::PathsToIntegerPaths(tiled, Vector2f(0.0f, 0.0f), Matrix4x4f::identity, integer);
    // Without the union, overlapping tiles would cancel each other under the tessellator's odd
    // winding rule.
    CompositeCollider2D::UnionAndCleanPaths(integer, cleaned);
    if (cleaned.paths.empty())
        return false;
    // Undoes the integer scale: 0.5 became 5000000 and returns as 0.5.
    CompositeCollider2D::IntegerPathsToPolygon2D(cleaned, united, kCompositeIntegerToFloat);
    return true;
}

bool PolygonCollider2D::BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsGameObjectActive() || !FirstPathIsUsable(m_Points))
        return false;
    if (!IsTiling())
        return DecomposePaths(shapes, m_Points, colliderToBody, m_Offset, kPolygonWeldDistance);
    Polygon2D united(kMemTempAlloc);
    if (!BuildTiledPaths(united))
        return false;
    return DecomposePaths(shapes, united, colliderToBody, m_Offset, kPolygonWeldDistance);
}

bool PolygonCollider2D::BuildCompositePaths(CompositeIntegerPaths2D& paths, const Matrix4x4f& colliderToBody)
{
    if (!IsGameObjectActive() || !FirstPathIsUsable(m_Points))
        return false;
    if (!IsTiling())
        CompositeCollider2D::PathsToIntegerPaths(m_Points, m_Offset, colliderToBody, paths);
    else
    {
        Polygon2D tiled(kMemTempAlloc);
        JobFence fence;
        SpriteTilingOutline::GeneratePolygon(fence, m_Tiling, kPolygonTilingMode, m_Points, tiled, kPolygonWeldDistance);
        SyncFence(fence);
        CompositeIntegerPaths2D integer;
        // Unlike in BuildTiledPaths, offset and matrix are applied before the union, because the
        // composite takes its members' paths in body space.
        CompositeCollider2D::PathsToIntegerPaths(tiled, m_Offset, colliderToBody, integer);
        CompositeCollider2D::UnionAndCleanPaths(integer, paths);
    }
    return !paths.paths.empty();
}
