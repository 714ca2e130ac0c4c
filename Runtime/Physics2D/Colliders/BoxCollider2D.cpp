// BoxCollider2D: the rectangle or its tiled cells, checked and built as polygons.

#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"

#include <math.h>

#include "Runtime/Core/Geometry/Polygon2D.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Mesh/SpriteTilingOutline.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Physics2D/Colliders/ColliderShapeList2D.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"

// Turns a size, an offset and an edge radius into four-corner polygons for the physics shape list.
// Setters store a bounded value and then call RecreateShapes, while loading and resetting write
// the fields directly. BuildShapes asks BuildBoxPaths for outlines in collider space, moves them
// into body space and appends them to the caller's list. The tiling state inherited from
// ColliderTilingExtension decides whether those outlines are one rectangle or generated cells.
MORVA_ATTACH_CLASS_WITH_HOOKS(BoxCollider2D, 61, &BoxCollider2D::InitializeClass, nullptr, nullptr);

namespace
{
    constexpr float kBoxMinimumSize = 0.0001f;
    constexpr float kBoxMaximumValue = 1000000.0f;
    // Compared with a squared distance, so it stands for a change of 0.00001 in length.
    constexpr float kBoxSizeTolerance = 1e-10f;
    constexpr float kBoxTilingTolerance = 0.0025f;
    constexpr int kBoxVersion = 2;

    // The cast goes through BoxCollider2D because ColliderTilingExtension is its second base: the
    // implicit conversion on return adjusts the pointer, which a direct reinterpretation of the
    // Object pointer would not do.
    ColliderTilingExtension* BoxTilingOf(Object* object) { return static_cast<BoxCollider2D*>(object); }

    // A NaN fails the comparison and so yields the minimum, as do zero and negative values.
    float AtLeastMinimumSize(float v) { return v > kBoxMinimumSize ? v : kBoxMinimumSize; }
}

BoxCollider2D::BoxCollider2D(MemLabelIdentifier label, CreationMode mode)
    : Collider2D(label, mode), m_Size(1.0f, 1.0f), m_EdgeRadius(0.0f)
{
}

BoxCollider2D::~BoxCollider2D() {}

void BoxCollider2D::InitializeClass()
{
    RegisterSpriteTilingMessage(*TypeOf<BoxCollider2D>(), &BoxTilingOf);
}

template<class TransferFunction>
void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kBoxVersion);
    TransferTiling(transfer);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Data stored at version 1 or lower keeps the offset under "m_Center". The current offset
        // is replaced only if that field was actually read.
        if (transfer.IsStoredVersionAtMost(1))
        {
            Vector2f center = m_Offset;
            transfer.Transfer(center, "m_Center");
            if (transfer.DidReadLastField())
                m_Offset = ZeroIfNotFinite(center);
        }
    }
}
MORVA_IMPLEMENT_TRANSFERS(BoxCollider2D)

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_AutoTiling = false;
    m_Size = Vector2f(1.0f, 1.0f);
    m_EdgeRadius = 0.0f;
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One non-finite component resets both to 1, whereas a finite one is only raised to the
    // minimum: (-3, 2) becomes (0.0001, 2).
    if (!isfinite(m_Size.x) || !isfinite(m_Size.y))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(AtLeastMinimumSize(m_Size.x), AtLeastMinimumSize(m_Size.y));
    if (!isfinite(m_EdgeRadius) || m_EdgeRadius < 0.0f)
        m_EdgeRadius = 0.0f;
    else if (m_EdgeRadius > kBoxMaximumValue)
        m_EdgeRadius = kBoxMaximumValue;
}

void BoxCollider2D::ResetToContext()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    UpdateFromRenderer(go);
    AABB bounds;
    bool found = false;
    if (SpriteRenderer* renderer = go->QueryComponent<SpriteRenderer>())
    {
        bounds = renderer->GetLocalBounds(kSpriteDrawModeSimple);
        found = true;
    }
    else
        found = CalculateLocalAABB(*go, bounds);
    if (!found)
        return;
    // Extents are half sizes, hence the doubling.
    m_Size = Vector2f(bounds.m_Extent.x * 2.0f, bounds.m_Extent.y * 2.0f);
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    const float dx = size.x - m_Size.x, dy = size.y - m_Size.y;
    if (dx * dx + dy * dy <= kBoxSizeTolerance)
        return;
    m_Size = Vector2f(AtLeastMinimumSize(size.x), AtLeastMinimumSize(size.y));
    RecreateShapes(nullptr);
}

void BoxCollider2D::SetEdgeRadius(float radius)
{
    // NaN, infinite and negative radii become 0, and 2000000 becomes 1000000.
    m_EdgeRadius = isfinite(radius) && radius > 0.0f ? (radius > kBoxMaximumValue ? kBoxMaximumValue : radius) : 0.0f;
    RecreateShapes(nullptr);
}

void BoxCollider2D::SetAutoTiling(bool on)
{
    if (on == m_AutoTiling)
        return;
    m_AutoTiling = on;
    RecreateShapes(nullptr);
}

void BoxCollider2D::SetFromPolygon2D(const Polygon2D& polygon)
{
    // The inverted infinite bounds let the first point set both corners. They must not reach the
    // setters, so a polygon without points returns early.
    Vector2f lower(INFINITY, INFINITY), upper(-INFINITY, -INFINITY);
    bool any = false;
    for (size_t i = 0; i < polygon.GetPathCount(); ++i)
        for (const Vector2f& p : polygon.GetPath(i))
        {
            lower = Vector2f(fminf(lower.x, p.x), fminf(lower.y, p.y));
            upper = Vector2f(fmaxf(upper.x, p.x), fmaxf(upper.y, p.y));
            any = true;
        }
    if (!any)
        return;
    SetOffset(Vector2f((lower.x + upper.x) * 0.5f, (lower.y + upper.y) * 0.5f));
    // Points (0, 0) and (4, 2) give offset (2, 1) and size (4, 2). Points on a horizontal line
    // give height 0, which SetSize raises to 0.0001.
    SetSize(Vector2f(upper.x - lower.x, upper.y - lower.y));
}

void BoxCollider2D::BuildBoxPaths(Polygon2D& paths) const
{
    const float hw = m_Size.x * 0.5f, hh = m_Size.y * 0.5f;
    const Vector2f minimum(m_Offset.x - hw, m_Offset.y - hh), maximum(m_Offset.x + hw, m_Offset.y + hh);
    if (IsTiling())
    {
        JobFence fence;
        SpriteTilingOutline::GenerateBox(fence, m_Tiling, minimum, maximum, paths, kBoxTilingTolerance);
        // The outline must be complete before returning, since the caller reads paths at once and
        // the fence is local.
        SyncFence(fence);
        return;
    }
    Polygon2D::Path corners(kMemTempAlloc);
    // Corners run counter-clockwise from the lower left. Size (2, 1) at offset (3, 0) gives (2,
    // -0.5), (4, -0.5), (4, 0.5), (2, 0.5).
    corners.push_back(minimum);
    corners.push_back(Vector2f(maximum.x, minimum.y));
    corners.push_back(maximum);
    corners.push_back(Vector2f(minimum.x, maximum.y));
    paths.Clear();
    paths.SetPath(0, corners);
}

bool BoxCollider2D::BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsGameObjectActive())
        return false;
    Polygon2D paths(kMemTempAlloc);
    BuildBoxPaths(paths);
    // The list may already hold shapes, so success is judged by growth rather than by being
    // non-empty.
    const size_t before = shapes.size();
    for (size_t i = 0; i < paths.GetPathCount(); ++i)
    {
        const Polygon2D::Path& path = paths.GetPath(i);
        // Exactly four points are read below, so a shorter path would be indexed past its end.
        if (path.size() < 4)
            continue;
        b2Vec2 corners[4];
        for (int k = 0; k < 4; ++k)
        {
            const Vector2f p = TransformPoint2D(colliderToBody, path[k]);
            corners[k] = b2Vec2(p.x, p.y);
        }
        shapes.AddPolygon(corners, 4, kPhysicsPolygonWeldSquared, m_EdgeRadius);
    }
    return shapes.size() > before;
}
