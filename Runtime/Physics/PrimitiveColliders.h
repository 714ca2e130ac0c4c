#pragma once
// [SECTION] The primitive colliders: BoxCollider (65), SphereCollider (135), CapsuleCollider (136).
// Each turns its serialized size, its centre and the transform's lossy scale into one kit
// geometry placed at its centre, and keeps it current when size, centre or scale change.
// The effective sizes are public: the physics module's collider description and the cloth
// and terrain colliders use them. The kit's capsule lies along its local X axis; the
// collider's direction turns it onto X, Y or Z.

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

class BoxCollider : public Collider
{
    MORVA_OBJECT_CLASS(BoxCollider, Collider)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 65 };

    BoxCollider(MemLabelIdentifier label, CreationMode mode);

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void ResetToContext() override;
    void CreateShape(Rigidbody* ignoredRigidbody) override;
    void UpdateShapeGeometry() override;
    void ReleaseShape() override;
    void GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const override;
    void TransformChanged(uint32_t changeMask) override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // Half of size times the lossy scale (times extraScale), made positive (queueing the
    // negative-size warning when a shape exists), at least 1.1920929e-7.
    Vector3f GetEffectiveHalfExtents(const Vector3f& extraScale = Vector3f(1, 1, 1));
    Vector3f GetWorldCenter() const;

protected:
    ~BoxCollider() override;

private:
    Vector3f m_Center;
    Vector3f m_Size;
    ColliderWarningEntry m_NegativeSizeWarning;
    ColliderWarningEntry m_StaticBatchWarning;
};

class SphereCollider : public Collider
{
    MORVA_OBJECT_CLASS(SphereCollider, Collider)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 135 };

    SphereCollider(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void ResetToContext() override;
    void CreateShape(Rigidbody* ignoredRigidbody) override;
    void UpdateShapeGeometry() override;
    void GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const override;
    void TransformChanged(uint32_t changeMask) override;
    AABB GetBounds() const override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // |radius x the largest absolute scale component|, at least 1e-5.
    float GetEffectiveRadius(const Vector3f& extraScale = Vector3f(1, 1, 1)) const;
    Vector3f GetWorldCenter() const;

protected:
    ~SphereCollider() override {}

private:
    float m_Radius;
    Vector3f m_Center;
};

class CapsuleCollider : public Collider
{
    MORVA_OBJECT_CLASS(CapsuleCollider, Collider)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 136 };
    enum Direction : int
    {
        kDirectionX = 0,
        kDirectionY = 1,
        kDirectionZ = 2,
    };

    CapsuleCollider(MemLabelIdentifier label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void ResetToContext() override;
    void CreateShape(Rigidbody* ignoredRigidbody) override;
    void UpdateShapeGeometry() override;
    void GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const override;
    void TransformChanged(uint32_t changeMask) override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetDirection(int direction);
    int GetDirection() const { return m_Direction; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // Radius and cylinder height from the scale, each at least 1e-5.
    void GetEffectiveCapsule(float& radius, float& cylinderHeight, const Vector3f& extraScale = Vector3f(1, 1, 1)) const;
    Vector3f GetWorldCenter() const;
    // The turn that lays the kit's X axis on the direction.
    static Quaternionf GetAxisRotation(int direction);

protected:
    ~CapsuleCollider() override {}

private:
    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};
