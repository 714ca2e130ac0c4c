#pragma once
// [SECTION] CharacterController (class ID 143): the collider that moves a character as a
// kinematic capsule through the kit's character controllers instead of letting the
// simulation push it. Its shape is the single shape of a kit capsule controller made by the
// controller manager of the kit record (created and released with the scene). Move sweeps
// the capsule by a displacement, slides, climbs steps and slopes up to its limits, places
// the transform at the result and sends "OnControllerColliderHit" with a managed
// ControllerColliderHit for every collider or controller touched. Root motion
// ("OnAnimatorMoveBuiltin") ends in Move. Main thread only; the hit list and the two
// filter callbacks are global.
//
// States: no controller -> controller (CreateShape: AwakeAfterLoad, CreateShapeIfNeeded,
// "ForceRecreateCollider") -> none (ReleaseShape: disabled, deactivated, recreated; or a
// description the kit refuses, with the reasons logged).

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Physics/Collider.h"

class CharacterController;
struct RootMotionData;

// One collider or controller touched during a move.
struct ControllerHitRecord
{
    Collider* collider;  // the collider, or the other CharacterController
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// The per-controller filter of its sweeps: its own shape, layers that do not collide,
// colliders that ignore each other and colliders on its own object or below it are passed.
class ControllerContactFilter final : public physicskit::QueryFilterCallback
{
public:
    physicskit::QueryHitType preFilter(const physicskit::FilterData& filterData, const physicskit::Shape* shape,
                                       const physicskit::RigidActor* actor, uint16_t& queryFlags) override;
    physicskit::QueryHitType postFilter(const physicskit::FilterData&, const physicskit::QueryHit&) override
    {
        return physicskit::kQueryHitBlock;
    }

    const physicskit::Shape* m_Skip = nullptr;  // the controller's own shape
};

// Whether two controllers collide: their layers and their ignore sets.
class ControllerFilterCallback final : public physicskit::ControllerFilterCallback
{
public:
    bool filter(const physicskit::Controller& a, const physicskit::Controller& b) override;
};

// Records the shapes and controllers a move touched, for a controller whose game object
// has a receiver of "OnControllerColliderHit".
class ControllerHitReport final : public physicskit::UserControllerHitReport
{
public:
    void onShapeHit(const physicskit::ControllerShapeHit& hit) override;
    void onControllerHit(const physicskit::ControllersHit& hit) override;

    dynamic_array<ControllerHitRecord> m_Records{kMemPhysics};
};

ControllerHitReport& GetControllerHitReport();
ControllerFilterCallback& GetControllerFilterCallback();

class CharacterController : public Collider
{
    MORVA_OBJECT_CLASS(CharacterController, Collider)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 143 };

    CharacterController(MemLabelIdentifier label, CreationMode mode);
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void ResetToContext() override;
    void CreateShape(Rigidbody* ignoredRigidbody) override;
    void UpdateShapeGeometry() override;
    void ReleaseShape() override;
    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() const override;
    void TransformChanged(uint32_t changeMask) override;

    // The collision flags of the move (1 sides, 2 above, 4 below); 0 without a controller.
    uint8_t Move(const Vector3f& displacement);
    void OnAnimatorMoveBuiltin(RootMotionData& motion);

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    // Radius and cylinder height under the lossy scale, each at least 1e-5.
    void GetEffectiveCapsule(float& radius, float& cylinderHeight) const;

    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetStepOffset() const { return m_StepOffset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    const Vector3f& GetCenter() const { return m_Center; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint8_t GetCollisionFlags() const { return m_CollisionFlags; }
    double GetLastMoveTime() const { return m_LastMoveTime; }
    physicskit::Controller* GetController() const { return m_Controller; }

protected:
    ~CharacterController() override;

private:
    Vector3f WorldCenter() const;
    // The description of the kit controller; false when the kit would refuse it.
    bool FillDescription(physicskit::CapsuleControllerDesc& desc) const;
    void ReportInvalidDescription() const;

    physicskit::Controller* m_Controller;
    ControllerContactFilter m_ContactFilter;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    uint8_t m_CollisionFlags;
    double m_LastMoveTime;
};
