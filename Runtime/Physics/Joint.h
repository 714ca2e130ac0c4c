#pragma once
// [SECTION] Joints: the shared base of the 3D joints (Morva::Joint, class ID 57, abstract)
// and the fixed joint (Morva::FixedJoint, 138). A joint lives on a game object with a
// Rigidbody and ties it to m_ConnectedBody or, without one, to the world through one kit
// joint it owns. The base keeps the joint space (anchor, axis and normal in the own
// Transform's space), computes the automatic connected anchor, writes the two kit frames
// (x the axis, y the normal), and runs the finishing step after every creation (break
// thresholds, constraint flags, actors). Degrees live in the components, radians only at
// the kit. A joint on a game object without a Rigidbody makes no kit joint until one is
// added. Broken kit joints are left alone by every setter until the physics manager
// destroys the component after the step.
//
// Serialized: the component, then "m_ConnectedBody", "m_Anchor", "m_Axis",
// "m_AutoConfigureConnectedAnchor" (aligned), "m_ConnectedAnchor", the subclass's fields,
// then "m_BreakForce", "m_BreakTorque", "m_EnableCollision", "m_EnablePreprocessing".
// Subclasses choose which first-half fields they write (TransferFirstHalf).

#include <stdint.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Rigidbody;

namespace Morva
{
// Frame parts WriteLocalFrames rewrites.
enum JointFrameMask : int
{
    kJointFrameRotations = 1,
    kJointFramePositions = 2,
    kJointFrameBoth = 3,
};

// The first-half fields a joint kind stores.
enum JointFirstHalf : int
{
    kJointFirstHalfAll = 0,
    kJointFirstHalfWithoutAxis = 1,
    kJointFirstHalfBodyOnly = 2,
};

class Joint : public Component
{
    MORVA_OBJECT_CLASS(Joint, Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 57 };
    Joint(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Component and object overrides
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;

    // [SECTION] The joint family's operations
    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool value);
    virtual void SetEnableCollision(bool value);
    // World anchor, axis and normal (axis crossed with the anchor).
    virtual void ComputeWorldJointSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Creates the kit joint or updates the existing one, then FinishKitJoint.
    virtual void CreateKitJoint() = 0;
    virtual void RefreshFrames(int mask) = 0;

    void ReleaseKitJoint();
    // s: the kit actor index of the own body (0, or 1 for swapped bodies). True when it
    // wrote the frames.
    bool FinishKitJoint(int ownIndex);
    void WriteLocalFrames(int mask);
    Vector3f ComputeWorldConnectedAnchor(bool autoConfigure);
    void SetEnablePreprocessing(bool value);
    void GetCurrentForces(Vector3f& force, Vector3f& torque) const;
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);
    void SetConnectedBody(Rigidbody* body);

    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    bool GetEnablePreprocessing() const { return m_EnablePreprocessing; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    Rigidbody* GetConnectedBody() const;
    physicskit::Joint* GetKitJoint() const { return m_KitJoint; }
    bool IsKitJointBroken() const;

protected:
    ~Joint() override;
    // The joint space with the given secondary axis as the normal; worldAxes keeps the
    // orthonormalised axes as world directions.
    void ComputeJointSpaceWithNormal(const Vector3f& secondary, bool worldAxes, Vector3f& anchor, Vector3f& axis,
                                     Vector3f& normal) const;
    // Every kind's RefreshFrames: only for an active, unbroken kit joint.
    void RefreshFramesIfLive(int mask);
    // The kit actors a new kit joint starts with: the own body's and the connected one's.
    physicskit::RigidActor* OwnKitActor() const;
    physicskit::RigidActor* ConnectedKitActor() const;
    // Releases a broken kit joint; true when a kit joint may be created or updated (the
    // kit is up and the own Rigidbody exists).
    bool PrepareKitJoint();
    void WakeBodies();
    template<class TransferFunction>
    void TransferFirstHalf(TransferFunction& transfer, int fields);
    template<class TransferFunction>
    void TransferSecondHalf(TransferFunction& transfer);

    physicskit::Joint* m_KitJoint;
    bool m_AutoConfigureConnectedAnchor;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    bool m_FramesOutOfDate;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision;
    bool m_EnablePreprocessing;
    PPtr<Rigidbody> m_ConnectedBody;
};

// Holds the two bodies in the relative pose they have when the joint is created.
class FixedJoint : public Joint
{
    MORVA_OBJECT_CLASS(FixedJoint, Joint)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 138 };
    FixedJoint(MemLabelIdentifier label, CreationMode mode);
    void Reset() override;
    void CreateKitJoint() override;
    void RefreshFrames(int mask) override { RefreshFramesIfLive(mask); }

protected:
    ~FixedJoint() override {}
};

template<class TransferFunction>
inline void Joint::TransferFirstHalf(TransferFunction& transfer, int fields)
{
    transfer.Transfer(m_ConnectedBody, "m_ConnectedBody");
    if (fields == kJointFirstHalfBodyOnly)
        return;
    transfer.Transfer(m_Anchor, "m_Anchor");
    if (fields == kJointFirstHalfAll)
        transfer.Transfer(m_Axis, "m_Axis");
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor");
}

template<class TransferFunction>
inline void Joint::TransferSecondHalf(TransferFunction& transfer)
{
    transfer.Transfer(m_BreakForce, "m_BreakForce");
    transfer.Transfer(m_BreakTorque, "m_BreakTorque");
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Transfer(m_EnablePreprocessing, "m_EnablePreprocessing");
}

// The base's own transfer is the component's: the kinds write the two halves around
// their fields.
template<class TransferFunction>
inline void Joint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// The frame rotation whose columns are x, y and x × y.
Quaternionf JointFrameRotation(const Vector3f& x, const Vector3f& y);
// a normalised ((1, 0, 0) when shorter than 1e-5); n made perpendicular to it and
// normalised, or the perpendicular of OrthoNormalVector when too little of it remains.
void OrthoNormalize(Vector3f& a, Vector3f& n);
Vector3f OrthoNormalVector(const Vector3f& a);
// The float just below the largest: the ceiling of validated settings.
const float kJointBelowLargest = 3.4028233e38f;
inline float JointClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Degrees to the kit's radians.
inline float JointRadians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }
}  // namespace Morva
