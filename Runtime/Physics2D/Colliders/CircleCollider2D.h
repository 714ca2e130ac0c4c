#pragma once
// [SECTION] CircleCollider2D (class 58): one circle around m_Offset. Its radius scales by
// the larger of the transform's x and y scale (never an ellipse) and stays within
// 0.0001-1,000,000, so a circle always builds. Cannot join a composite.

#include "Runtime/Physics2D/Colliders/Collider2D.h"

class CircleCollider2D : public Collider2D
{
    MORVA_OBJECT_CLASS(CircleCollider2D, Collider2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 58 };
    CircleCollider2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;
    void ResetToContext() override;
    CompositeShapeKind2D GetCompositeShapeKind() const override { return kCompositeShapeNone; }
    bool BuildShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody) override;

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);

protected:
    ~CircleCollider2D() override;

private:
    float m_Radius;
};
