#pragma once
// [SECTION] CapsuleCollider2D (class 70): a capsule filling m_Size around m_Offset, its
// length along the height (m_Direction 0) or the width (1). The matrix acts on the four
// end points before the radius and centres are taken; a capsule thinner than 0.005 builds
// nothing, and one no longer than it is thick becomes a near-circle whose centres lie
// 0.0001 apart. Cannot join a composite.

#include "Runtime/Physics2D/Colliders/Collider2D.h"

enum CapsuleDirection2D : int32_t
{
    kCapsuleVertical = 0,
    kCapsuleHorizontal = 1,
};

class CapsuleCollider2D : public Collider2D
{
    MORVA_OBJECT_CLASS(CapsuleCollider2D, Collider2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 70 };
    CapsuleCollider2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void ResetToContext() override;
    CompositeShapeKind2D GetCompositeShapeKind() const override { return kCompositeShapeNone; }
    bool BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;

    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    CapsuleDirection2D GetDirection() const { return (CapsuleDirection2D)m_Direction; }
    void SetDirection(CapsuleDirection2D direction);

protected:
    ~CapsuleCollider2D() override;

private:
    Vector2f m_Size;
    int32_t m_Direction;
};
