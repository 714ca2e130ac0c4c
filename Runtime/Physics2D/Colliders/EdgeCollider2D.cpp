// EdgeCollider2D: the polyline's points, its checks and its open chain.

#include "Runtime/Physics2D/Colliders/EdgeCollider2D.h"

#include <math.h>

#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Colliders/ColliderShapeList2D.h"

// Keeps a polyline and turns it into one open chain of the physics shapes. SetPoints,
// SetEdgeRadius and CheckConsistency bring the values into range: points that are not finite
// become (0, 0), and a radius that is negative or not finite becomes 0. The two setters then call
// RecreateShapes. BuildShapes moves the points into body space and welds close neighbours in a
// temporary array, leaving m_Points as it was.
MORVA_ATTACH_CLASS(EdgeCollider2D, 68);

namespace
{
    // BuildShapes compares it with squared distances, so no root is taken.
    constexpr float kEdgeWeldSquared = 5.0249997e-5f;
    constexpr float kEdgeMaximumRadius = 1000000.0f;

    // Infinity gives 0 and not the maximum, because the finite test comes first; 2000000 gives
    // 1000000.
    float CheckedEdgeRadius(float radius)
    {
        if (!isfinite(radius) || radius < 0.0f)
            return 0.0f;
        return radius > kEdgeMaximumRadius ? kEdgeMaximumRadius : radius;
    }
}

EdgeCollider2D::EdgeCollider2D(MemLabelIdentifier label, CreationMode mode)
    : Collider2D(label, mode), m_EdgeRadius(0.0f), m_Points(kMemPhysics2D)
{
}

EdgeCollider2D::~EdgeCollider2D() {}

template<class TransferFunction>
void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
    transfer.Transfer(m_Points, "m_Points");
}
MORVA_IMPLEMENT_TRANSFERS(EdgeCollider2D)

void EdgeCollider2D::SetDefaultPoints()
{
    m_Points.clear();
    m_Points.push_back(Vector2f(-0.5f, 0.0f));
    m_Points.push_back(Vector2f(0.5f, 0.0f));
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_EdgeRadius = 0.0f;
    SetDefaultPoints();
}

void EdgeCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_EdgeRadius = CheckedEdgeRadius(m_EdgeRadius);
    for (Vector2f& p : m_Points)
        p = ZeroIfNotFinite(p);
}

void EdgeCollider2D::ResetToContext()
{
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return;
    const float cx = bounds.m_Center.x, cy = bounds.m_Center.y, ex = bounds.m_Extent.x;
    if (ex < kEdgeWeldSquared)
    {
        SetDefaultPoints();
        return;
    }
    const Vector2f points[2] = {Vector2f(cx - ex, cy), Vector2f(cx + ex, cy)};
    SetPoints(points, 2);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (points == nullptr || count < 2)
        return false;
    m_Points.resize_without_fill(count, true);
    for (size_t i = 0; i < count; ++i)
        m_Points[i] = ZeroIfNotFinite(points[i]);
    RecreateShapes(nullptr);
    return true;
}

void EdgeCollider2D::SetEdgeRadius(float radius)
{
    m_EdgeRadius = CheckedEdgeRadius(radius);
    RecreateShapes(nullptr);
}

void EdgeCollider2D::SetFromPolygon2D(const Polygon2D& polygon)
{
    if (polygon.GetPathCount() == 0)
    {
        SetPoints(nullptr, 0);
        return;
    }
    const Polygon2D::Path& path = polygon.GetPath(0);
    SetPoints(path.data(), path.size());
}

bool EdgeCollider2D::BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsGameObjectActive() || m_Points.size() < 2)
        return false;
    dynamic_array<b2Vec2> taken(kMemTempAlloc);
    taken.reserve(m_Points.size());
    for (const Vector2f& p : m_Points)
    {
        // The offset is added before the matrix, so it turns and scales with the collider.
        const Vector2f q = TransformPoint2D(colliderToBody, Vector2f(p.x + m_Offset.x, p.y + m_Offset.y));
        const b2Vec2 point(q.x, q.y);
        // Measured from the last point kept, not the last one read, so a dense line is thinned and
        // not lost: at x = 0, 0.005 and 0.01 the second is dropped and the third, 0.01 from the
        // first, is kept.
        if (taken.empty() || b2DistanceSquared(point, taken.back()) > kEdgeWeldSquared)
            taken.push_back(point);
    }
    // Points that all lie within the limit of the first leave one point, which makes no segment.
    if (taken.size() < 2)
        return false;
    shapes.AddChain(taken.data(), (int)taken.size(), false, m_EdgeRadius);
    return true;
}
