#pragma once
// [SECTION] Rigidbody: the component that makes a game object a simulated body (class ID 54).
// It owns one kit dynamic actor (from AwakeAfterLoad on, in or out of the scene), to which
// the colliders of its game object and of descendants without a body of their own attach
// their shapes. It keeps the body's settings, applies them to the kit body, moves the body
// when its transform moves, applies forces, and registers with the physics manager for
// the write-back (by hierarchy depth) and for interpolation. Main thread only.

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Physics/PhysicsManager.h"

class Collider;
namespace physicskit
{
class VehicleNoDrive;
struct WheelQueryResult;
}

// m_Constraints bits.
enum RigidbodyConstraints : int
{
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,  // 14
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,  // 112
};

enum RigidbodyInterpolation : uint8_t
{
    kInterpolateNone = 0,
    kInterpolate = 1,
    kExtrapolate = 2,
};

enum CollisionDetectionMode : int
{
    kCollisionDetectionDiscrete = 0,
    kCollisionDetectionContinuous = 1,
    kCollisionDetectionContinuousDynamic = 2,
};

// The transform-changed bit with which the sender asks a kinematic body for a new target
// only.
enum : int { kRigidbodyTargetOnly = 64 };

class Rigidbody : public Morva::Component
{
    MORVA_OBJECT_CLASS(Rigidbody, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 54 };

    Rigidbody(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();

    // [SECTION] Object and component overrides
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesChanged(uint32_t mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // [SECTION] Settings
    // Kept within 1e-7..1e9.
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetIsKinematic(bool value);
    bool IsKinematic() const { return m_IsKinematic; }
    // Its non-convex mesh colliders: rebuilt around a change of the kinematic state.
    List<RigidbodyColliderNode>& GetNonConvexMeshColliders() { return m_NonConvexMeshColliders; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool value);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetInterpolation(int mode);
    int GetInterpolation() const { return m_Interpolate; }

    // [SECTION] Motion
    // Frozen axes are zeroed; set with wake-up.
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& centre);
    // "Inertia tensor must be larger then zero in all coordinates." unless every component
    // exceeds the single-precision epsilon.
    void SetInertiaTensor(const Vector3f& tensor);
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    // Force modes 0 force, 1 impulse, 2 velocity change, 5 acceleration (others: force);
    // nothing outside the scene, for zero forces or kinematic bodies.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void MovePosition(const Vector3f& position);
    // "Rotation quaternions must be unit length." for a rotation that is not.
    void MoveRotation(const Quaternionf& rotation);
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void WakeUp();
    bool IsSleeping() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetState(PhysicsBodyState& state) const;
    void SetState(const PhysicsBodyState& state);

    // [SECTION] The kit body
    void Create(bool inScene);
    void ReleaseActor(bool recreateShapes);
    void UpdateMassDistribution();
    void ApplyConstraints();
    // The transform-changed message with its change bits.
    void TransformChanged(int changeMask);
    // "OnAnimatorMoveBuiltin": the animator's root motion, unless another receiver applied it.
    void AnimatorMove(struct RootMotionData& motion);
    physicskit::RigidDynamic* GetActor() const { return m_Actor; }

    // [SECTION] Vehicle: built on this body by its wheel colliders; its handle is its
    // position in the vehicles module's list (-1: none). The wheel results are the
    // vehicle's, one per wheel.
    physicskit::VehicleNoDrive* GetVehicle() const { return m_Vehicle; }
    physicskit::WheelQueryResult* GetWheelResults() const { return m_WheelResults; }
    int GetVehicleHandle() const { return m_VehicleHandle; }
    void SetVehicle(physicskit::VehicleNoDrive* vehicle, physicskit::WheelQueryResult* results)
    {
        m_Vehicle = vehicle;
        m_WheelResults = results;
    }
    void SetVehicleHandle(int handle) { m_VehicleHandle = handle; }
    // The vehicles module is told of a changed mass or centre of mass.
    void UpdateVehicleSprungMasses();
    // The kit body takes the transform's pose (a kinematic body also as its target).
    void PlaceActorAtTransform();
    bool IsInScene() const { return m_InScene; }
    // Set while the transform was moved directly since the last step.
    bool IsPoseSetDirectly() const { return (m_PoseSetDirectly & 1) != 0; }
    RigidbodyInterpolationInfo* GetInterpolationInfo() const { return m_InterpolationInfo; }
    void UpdateInterpolationRegistration();
    void UpdateDepthRegistration();
    RigidbodyDepthNode& GetDepthNode() { return m_DepthNode; }
    // The colliders whose shapes sit on this body.
    int CollectColliders(Collider** out, int capacity) const;

protected:
    ~Rigidbody() override;

private:
    void ApplyReportBits(uint32_t mask);

    RigidbodyDepthNode m_DepthNode;
    physicskit::RigidDynamic* m_Actor;
    physicskit::VehicleNoDrive* m_Vehicle = nullptr;
    physicskit::WheelQueryResult* m_WheelResults = nullptr;
    int m_VehicleHandle = -1;
    float m_Mass;
    float m_Drag;
    float m_AngularDrag;
    bool m_InScene;
    bool m_InertiaTensorAutomatic;
    bool m_CenterOfMassAutomatic;
    bool m_UseGravity;
    bool m_IsKinematic;
    List<RigidbodyColliderNode> m_NonConvexMeshColliders;
    int m_Constraints;
    int m_CollisionDetection;
    int m_AppliedCollisionDetection;
    bool m_DetectCollisions;
    bool m_AppliedDetectCollisions;
    uint8_t m_Interpolate;
    uint8_t m_PoseSetDirectly;
    RigidbodyInterpolationInfo* m_InterpolationInfo;
};
