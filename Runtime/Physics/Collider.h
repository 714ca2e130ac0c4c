#pragma once
// [SECTION] Collider: the abstract base of every 3D collision shape (class ID 56).
// A collider owns at most one kit shape: on the dynamic actor of the Rigidbody of its own
// game object or of the nearest ancestor (active in the hierarchy), else on a static
// actor of its own that lives exactly as long as the shape. It keeps the shape's pose,
// flags, material and filter data in step with the component and its transform. The
// shape's user data is the collider; a dynamic actor's is its Rigidbody, a static one's
// null. Main thread only.
//
// States: no shape -> shape (CreateShapeIfNeeded, when active and enabled) -> no shape
// (ReleaseShape: disabled, deactivated, the start of every CreateShape). A concrete
// collider provides CreateShape and UpdateShapeGeometry and calls CreateShapeWithGeometry.

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class PhysicMaterial;
class Rigidbody;
class Transform;

// Shape flags of the kit, by name.
enum ColliderShapeFlags : uint8_t
{
    kColliderNewShapeFlags = physicskit::kShapeSimulation | physicskit::kShapeSceneQuery | physicskit::kShapeVisualization,  // 11
    kColliderTriggerShapeFlags = physicskit::kShapeTrigger | physicskit::kShapeSceneQuery | physicskit::kShapeVisualization,  // 14
};

// Bits of the change mask TransformChanged receives.
enum ColliderChangeBits : uint32_t
{
    kColliderPositionChanged = 1u << 0,
    kColliderRotationChanged = 1u << 1,
    kColliderScaleChanged = 1u << 3,
    kColliderParentChanged = 1u << 7,
    kColliderExplicitChange = 1u << 31,
};

class Collider : public Morva::Component
{
    MORVA_OBJECT_CLASS(Collider, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    Collider(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();

    // [SECTION] Component and object overrides
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void SupportedMessagesChanged(uint32_t mask) override;
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    // [SECTION] Collider operations, in slot order
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsIsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    // The shape's actor's body; null without a shape or on a static actor.
    virtual Rigidbody* GetAttachedRigidbody() const;
    virtual AABB GetBounds() const;
    virtual void CreateShape(Rigidbody* ignoredRigidbody) = 0;
    virtual void UpdateShapeGeometry() = 0;
    virtual void ReleaseShape();
    virtual void RecreateShape();
    virtual void CreateShapeIfNeeded();
    virtual void GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const;
    virtual void TransformChanged(uint32_t changeMask);
    virtual void UpdateStaticActorPose();

    // [SECTION] Shared operations
    // Attaches a new shape of the geometry to the right actor; on failure logs and leaves
    // the collider without a shape.
    void CreateShapeWithGeometry(const physicskit::Geometry& geometry, Rigidbody* ignoredRigidbody);
    void CreateShapeOnActor(const physicskit::Geometry& geometry, physicskit::RigidActor& actor, int collisionDetection,
                            bool collisionsDisabled);
    Rigidbody* FindAttachedRigidbody(Rigidbody* ignoredRigidbody) const;
    void UpdateAttachedRigidbodyMass();
    // The shape's pose relative to the body's transform; false with "Infinity or NaN ..."
    // logged when the matrix is not finite.
    bool ComputeLocalPose(const Transform& rigidbodyTransform, physicskit::Pose& pose) const;
    // Sets the local pose and wakes a non-kinematic dynamic actor in a scene.
    void ApplyLocalPose(const physicskit::Pose& pose);
    void SetMaterial(const PPtr<PhysicMaterial>& material);
    const PPtr<PhysicMaterial>& GetMaterial() const { return m_Material; }
    InstanceID GetMaterialReference() const { return m_Material.GetInstanceID(); }
    // The resolved material's kit material, or null.
    physicskit::Material* GetKitMaterial() const;
    void IgnoreCollision(Collider& other, bool ignore);
    bool IsIgnoring(const Collider& other) const;
    void SetCollisionDetectionMode(int mode);
    void SetCollisionsDisabled(bool disabled);
    void RecreateShapeIgnoring(Rigidbody* rigidbody);
    AABB ComputeShapeWorldBounds() const;
    // The contact report bits of word 0 for a supported-message mask.
    static uint32_t ContactReportBitsFor(uint32_t supportedMessages);
    // "OnLayersChanged": the layer byte of both filter records, and the address words.
    void OnLayersChanged();

    physicskit::Shape* GetShape() const { return m_Shape; }
    float GetContactOffset() const { return m_ContactOffset; }
    const dynamic_array<Collider*>& GetIgnoreSet() const { return m_IgnoreSet; }

protected:
    ~Collider() override;
    // The flags a shape on actor gets with the trigger setting.
    uint8_t ComputeShapeFlags(uint8_t current, const physicskit::RigidActor& actor) const;
    // What a concrete collider's TransformChanged does after the base: the geometry on a
    // scale change, then the static actor's pose or the local pose on the body.
    void ApplyTransformChangeToShape(uint32_t changeMask);

    PPtr<PhysicMaterial> m_Material;
    physicskit::Shape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
    dynamic_array<Collider*> m_IgnoreSet;  // ascending by address, no duplicates
    float m_ContactOffset;
};
