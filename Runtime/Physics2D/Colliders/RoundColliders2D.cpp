// CircleCollider2D and CapsuleCollider2D: their fields, checks and single shapes.

#include "Runtime/Physics2D/Colliders/CapsuleCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"

#include <math.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Colliders/ColliderShapeList2D.h"

MORVA_ATTACH_CLASS(CircleCollider2D, 58);
MORVA_ATTACH_CLASS(CapsuleCollider2D, 70);

namespace
{
    // Lower and upper limits for radii; the lower one also serves as the least capsule side and as
    // the gap left between the two ends of a stubby capsule.
    constexpr float kRoundMinimum = 0.0001f;
    constexpr float kRoundMaximum = 1000000.0f;
    constexpr float kRoundAxisEpsilon = 1.1920929e-7f;
    constexpr float kCapsuleThinSquared = 6.25e-6f;
    constexpr int kCircleVersion = 2;

    float ClampRadius(float radius)
    {
        // The comparison is negated so that NaN, which fails it, also gives the minimum. Radii of
        // 0, -2 and NaN all become 0.0001, while 5000000 becomes 1000000.
        if (!(radius >= kRoundMinimum))
            return kRoundMinimum;
        return radius > kRoundMaximum ? kRoundMaximum : radius;
    }

    // The axis and its length; a length below the epsilon counts as 0 and leaves the axis.
    Vector2f AxisOf(const Vector2f& from, const Vector2f& to, float& length)
    {
        Vector2f axis(to.x - from.x, to.y - from.y);
        length = sqrtf(axis.x * axis.x + axis.y * axis.y);
        // Tested before the division, so two points that coincide give a zero axis and not NaN.
        if (length < kRoundAxisEpsilon)
            length = 0.0f;
        else
            axis = Vector2f(axis.x / length, axis.y / length);
        return axis;
    }
}

// [SECTION] Circle
CircleCollider2D::CircleCollider2D(MemLabelIdentifier label, CreationMode mode) : Collider2D(label, mode), m_Radius(0.5f) {}
CircleCollider2D::~CircleCollider2D() {}

template<class TransferFunction>
void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kCircleVersion);
    transfer.Transfer(m_Radius, "m_Radius");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            // Data stored at version 1 or below has its offset under m_Center. The local starts
            // from the offset already read, and the offset is replaced only when the old field was
            // found.
            Vector2f center = m_Offset;
            transfer.Transfer(center, "m_Center");
            if (transfer.DidReadLastField())
                m_Offset = ZeroIfNotFinite(center);
        }
    }
}
MORVA_IMPLEMENT_TRANSFERS(CircleCollider2D)

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Radius < kRoundMinimum)
        m_Radius = kRoundMinimum;
    else if (m_Radius > kRoundMaximum)
        m_Radius = kRoundMaximum;
}

void CircleCollider2D::ResetToContext()
{
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return;
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    // The larger half side becomes the radius: extents (1, 2) give 2. Only the fields are set
    // here; unlike SetRadius, no shapes are rebuilt.
    m_Radius = ClampRadius(fmaxf(bounds.m_Extent.x, bounds.m_Extent.y));
}

void CircleCollider2D::SetRadius(float radius)
{
    m_Radius = ClampRadius(radius);
    RecreateShapes(nullptr);
}

bool CircleCollider2D::BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsGameObjectActive())
        return false;
    const Vector2f center = TransformPoint2D(colliderToBody, m_Offset);
    const Vector3f scale = GetGameObject().QueryTransform()->GetLossyScale();
    // A circle can't become an ellipse, so the larger absolute scale counts for both axes: radius
    // 0.5 under scale (2, -3) gives 1.5. Clamping comes after scaling, so a scale of 0 still
    // yields a circle of the minimum radius.
    const float radius = ClampRadius(m_Radius * fmaxf(fabsf(scale.x), fabsf(scale.y)));
    shapes.AddCircle(b2Vec2(center.x, center.y), radius);
    return true;
}

// [SECTION] Capsule
CapsuleCollider2D::CapsuleCollider2D(MemLabelIdentifier label, CreationMode mode)
    : Collider2D(label, mode), m_Size(0.5f, 1.0f), m_Direction(kCapsuleVertical)
{
}
CapsuleCollider2D::~CapsuleCollider2D() {}

template<class TransferFunction>
void CapsuleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Direction, "m_Direction");
}
MORVA_IMPLEMENT_TRANSFERS(CapsuleCollider2D)

void CapsuleCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(0.5f, 1.0f);
    m_Direction = kCapsuleVertical;
}

void CapsuleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One component that is not finite discards both, and the replacement is (1, 1), not the (0.5,
    // 1) of a fresh capsule.
    if (!isfinite(m_Size.x) || !isfinite(m_Size.y))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(m_Size.x > kRoundMinimum ? m_Size.x : kRoundMinimum, m_Size.y > kRoundMinimum ? m_Size.y : kRoundMinimum);
    // The unsigned comparison catches negative values too, so stored data can't leave a direction
    // outside the enum.
    if ((uint32_t)m_Direction > (uint32_t)kCapsuleHorizontal)
        m_Direction = kCapsuleVertical;
}

void CapsuleCollider2D::ResetToContext()
{
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !CalculateLocalAABB(GetGameObject(), bounds))
        return;
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
    // Extents are half sizes, hence the doubling: extents (0.5, 1) give size (1, 2).
    m_Size = Vector2f(bounds.m_Extent.x * 2.0f, bounds.m_Extent.y * 2.0f);
}

void CapsuleCollider2D::SetSize(const Vector2f& size)
{
    // Each side is limited by itself; zero, negative and NaN sides fail the comparison and become
    // the minimum.
    m_Size = Vector2f(size.x > kRoundMinimum ? size.x : kRoundMinimum, size.y > kRoundMinimum ? size.y : kRoundMinimum);
    RecreateShapes(nullptr);
}

void CapsuleCollider2D::SetDirection(CapsuleDirection2D direction)
{
    m_Direction = (uint32_t)direction > (uint32_t)kCapsuleHorizontal ? kCapsuleVertical : direction;
    RecreateShapes(nullptr);
}

bool CapsuleCollider2D::BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsGameObjectActive())
        return false;
    // The midpoints of the box's left, right, bottom and top edges are transformed first and
    // measured afterwards, so the matrix's scale and rotation are already in the width, height and
    // axes used below.
    const float ox = m_Offset.x, oy = m_Offset.y, hw = m_Size.x * 0.5f, hh = m_Size.y * 0.5f;
    const Vector2f a = TransformPoint2D(colliderToBody, Vector2f(ox - hw, oy));
    const Vector2f b = TransformPoint2D(colliderToBody, Vector2f(ox + hw, oy));
    const Vector2f c = TransformPoint2D(colliderToBody, Vector2f(ox, oy - hh));
    const Vector2f d = TransformPoint2D(colliderToBody, Vector2f(ox, oy + hh));
    float width, height;
    const Vector2f n = AxisOf(a, b, width);
    const Vector2f q = AxisOf(c, d, height);
    Vector2f first, second;
    float radius;
    if (m_Direction == kCapsuleVertical)
    {
        radius = width * 0.5f;
        // Each end centre is moved inwards from its edge by the radius. Size (0.5, 1) without
        // scaling gives radius 0.25 and centres at y -0.25 and 0.25. When the height doesn't
        // exceed the width, the centres are kept 0.0001 apart instead, so the segment keeps a
        // direction: width 2 and height 1 give almost a circle of radius 1, taller than the size
        // asked for.
        const float inset = (height > width ? width : height - kRoundMinimum) * 0.5f;
        first = Vector2f(c.x + q.x * inset, c.y + q.y * inset);
        second = Vector2f(d.x - q.x * inset, d.y - q.y * inset);
    }
    else
    {
        radius = height * 0.5f;
        // The same rule with the axes exchanged: the height sets the radius and the ends lie along
        // the left-right axis.
        const float inset = (width > height ? height : width - kRoundMinimum) * 0.5f;
        first = Vector2f(a.x + n.x * inset, a.y + n.y * inset);
        second = Vector2f(b.x - n.x * inset, b.y - n.y * inset);
    }
    // Compares squares: the limit corresponds to a radius of 0.0025. A side of 0.004 gives radius
    // 0.002, squared 0.000004, and no shape is made; a NaN radius is refused as well.
    if (!(radius * radius >= kCapsuleThinSquared))
        return false;
    shapes.AddCapsule(b2Vec2(first.x, first.y), b2Vec2(second.x, second.y), radius);
    return true;
}
