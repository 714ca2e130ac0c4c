#pragma once
// [SECTION] Rigidbody2D: the component that makes its game object a body of the 2D world.
// Class 50, a component (no enabled flag, in no update manager). It owns one library body
// (created when its game object is active, or on demand by a joint) and the two wheel
// joints that hold its frozen X or Y, keeps the body in step with its serialized fields,
// moves the body when the transform moves, and offers forces, torque and MoveRotation.
// After each fixed step the manager writes the body's pose back; per frame it interpolates
// or extrapolates it from the pose state kept here (Physics2DManager.h).
//
// Mass: the library never weighs a fixture (the shape layer gives them density 0). The
// body's mass data is set here from the shapes' own mass data after every change of
// fixtures (RecalculateMass), of type and of fixed rotation: with auto mass the shapes'
// total mass, else m_Mass with the shapes deciding only the centre and the inertia's shape.
//
// Sections: enums, the pose state, the class (object and component overrides, fields,
// operations, message handlers, for the manager).

#include <stdint.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Physics2D/Physics2DLists.h"

class b2Body;
class Collider2D;
class RootMotionData;
class b2Joint;
class PhysicsMaterial2D;
class Rigidbody2D;
class Transform;

// [SECTION] Enums (serialized as int32)
enum RigidbodyType2D : int32_t
{
    kRigidbodyDynamic = 0,
    kRigidbodyKinematic = 1,
    kRigidbodyStatic = 2,
    kRigidbodyTypeCount = 3,
};

enum RigidbodyInterpolation2D : int32_t
{
    kRigidbodyInterpolateNone = 0,
    kRigidbodyInterpolate = 1,
    kRigidbodyExtrapolate = 2,
    kRigidbodyInterpolationCount = 3,
};

enum RigidbodySleepMode2D : int32_t
{
    kRigidbodyNeverSleep = 0,
    kRigidbodyStartAwake = 1,
    kRigidbodyStartAsleep = 2,
    kRigidbodySleepModeCount = 3,
};

enum CollisionDetectionMode2D : int32_t
{
    kCollisionDetectionDiscrete = 0,
    kCollisionDetectionContinuous = 1,
    kCollisionDetectionModeCount = 2,
};

enum RigidbodyConstraints2D : int32_t
{
    kRigidbodyFreezePositionX = 1,
    kRigidbodyFreezePositionY = 2,
    kRigidbodyFreezeRotation = 4,
};

enum ForceMode2D : int
{
    kForceMode2DForce = 0,
    kForceMode2DImpulse = 1,
};

// [SECTION] The pose state
struct Pose2D
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Quaternionf rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

struct Rigidbody2DPoseState
{
    explicit Rigidbody2DPoseState(Rigidbody2D* owner) : interpolationLink(owner) {}

    Physics2DLink interpolationLink;
    Pose2D previous;
    Pose2D written;    // last written to the transform by this area (or read from it)
    Pose2D simulated;  // the body's after the last step
    float savedAngularVelocity = 0.0f;  // what MoveRotation replaced for one step
    uint8_t writingTransform = 0;
    uint8_t hasPreviousPose = 0;
    uint8_t angularVelocitySaved = 0;

    // Interpolation starts again from the written pose.
    void ResetPoses()
    {
        hasPreviousPose = 0;
        previous = simulated = written;
    }
    // Ends a pending MoveRotation: the saved angular velocity back (not on a static body
    // nor with fixed rotation) and the angular drag back.
    void RestoreAngularVelocity(Rigidbody2D& rigidbody);
};

// [SECTION] The class
class Rigidbody2D : public Morva::Component
{
    MORVA_OBJECT_CLASS(Rigidbody2D, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 50 };
    Rigidbody2D(MemLabelIdentifier label, CreationMode mode);

    // Its three message handlers.
    static void InitializeClass();

    // [SECTION] Object and component overrides
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    // Destroys the body when it is still there.
    void CleanupBeforeDestroy() override;

    // [SECTION] Fields
    RigidbodyType2D GetBodyType() const { return (RigidbodyType2D)m_BodyType; }
    bool GetSimulated() const { return m_Simulated; }
    void SetSimulatedField(bool simulated) { m_Simulated = simulated; }
    bool GetUseFullKinematicContacts() const { return m_UseFullKinematicContacts; }
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool autoMass) { m_UseAutoMass = autoMass; }
    float GetMass() const { return m_Mass; }
    float GetLinearDrag() const { return m_LinearDrag; }
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetDragFields(float linearDrag, float angularDrag) { m_LinearDrag = linearDrag; m_AngularDrag = angularDrag; }
    float GetGravityScale() const { return m_GravityScale; }
    RigidbodyInterpolation2D GetInterpolation() const { return (RigidbodyInterpolation2D)m_Interpolate; }
    // Stored only; the manager's lists follow at the next fixed step.
    void SetInterpolation(RigidbodyInterpolation2D mode) { m_Interpolate = mode; }
    RigidbodySleepMode2D GetSleepMode() const { return (RigidbodySleepMode2D)m_SleepingMode; }
    CollisionDetectionMode2D GetCollisionDetection() const { return (CollisionDetectionMode2D)m_CollisionDetection; }
    void SetCollisionDetectionField(CollisionDetectionMode2D mode) { m_CollisionDetection = mode; }
    int32_t GetConstraints() const { return m_Constraints; }
    // Stores the bits and rebuilds the constraints.
    void SetConstraints(int32_t constraints);
    PhysicsMaterial2D* GetMaterial() const;

    // [SECTION] Operations
    b2Body* GetBody() const { return m_Body; }
    void CreateBody();
    void SetBodyType(RigidbodyType2D type, bool force = false);
    // Warns and does nothing with auto mass on; else clamps, stores and recomputes.
    void SetMass(float mass);
    void SetGravityScale(float scale);
    void SetSleepMode(RigidbodySleepMode2D mode);
    void SetSleeping(bool asleep);
    void SetMaterial(PhysicsMaterial2D* material);
    // The body's mass data from its shapes (after fixtures were added or removed), then the
    // constraints.
    void RecalculateMass();
    // The colliders whose shapes hang on the body, each once, by address; the count added.
    size_t GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const;
    // The attached colliders' shapes filtered again (a static body also wakes what they
    // touch), then the body woken.
    void RefreshColliders();
    void UpdateConstraints(bool removeOnly);
    void RecreateAttachedJoints();
    void AddForce(const Vector2f& force, ForceMode2D mode);
    void AddRelativeForce(const Vector2f& force, ForceMode2D mode);
    void AddTorque(ForceMode2D mode, float torque);
    void MoveRotation(float degrees);
    // Wakes the body (a static one is put to rest instead).
    void WakeUp();
    // The rigidbody on the game object (when it is not excluded and is active), else the
    // first up the transform's parents; null without one.
    static Rigidbody2D* FindAttachedRigidbody(GameObject* gameObject, const Rigidbody2D* excluded);

    // [SECTION] Message handlers
    void OnTransformChanged(int flags);
    // "OnAnimatorMoveBuiltin".
    void ApplyRootMotion(RootMotionData& motion);

    // [SECTION] For the manager
    Physics2DLink& GetDepthLink() { return m_DepthLink; }
    Rigidbody2DPoseState& GetPoseState() { return m_PoseState; }
    Transform* GetTransformPtr() const;
    // The body's library type is not static, has no fixed rotation.
    bool CanRotate() const;

protected:
    ~Rigidbody2D() override;

private:
    friend struct Rigidbody2DPoseState;

    void ApplyMassData();
    void DestroyBody();
    // The colliders of the game object and its active children, in hierarchy order.
    static void CollectColliders(GameObject& gameObject, dynamic_array<Collider2D*>& colliders);
    void PutToSleep();
    // The plane angle of a rotation (radians).
    static float PlaneAngle(const Quaternionf& rotation);

    int32_t m_BodyType;
    bool m_Simulated;
    bool m_UseFullKinematicContacts;
    bool m_UseAutoMass;
    float m_Mass;
    float m_LinearDrag;
    float m_AngularDrag;
    float m_GravityScale;
    PPtr<PhysicsMaterial2D> m_Material;
    int32_t m_Interpolate;
    int32_t m_SleepingMode;
    int32_t m_CollisionDetection;
    int32_t m_Constraints;

    b2Body* m_Body;
    b2Joint* m_ConstraintJoints[2];  // X, Y
    Physics2DLink m_DepthLink;
    Rigidbody2DPoseState m_PoseState;
};

// The plane angle of a transform's world rotation (x, y, z, w): z and w negated when w < 0,
// then 2·atan2(z, w).
float RotationToPlaneAngle(const Quaternionf& rotation);
// q's tilt about x and y kept, its turn about z made angle (radians).
Quaternionf TwistRotationToAngle(const Quaternionf& rotation, float angle);
