#pragma once
// [SECTION] Joint2D and AnchoredJoint2D: the abstract bases of the 2D joints.
// Joint2D (class 230, a behaviour) connects the body of the Rigidbody2D on its game object
// with the body of m_ConnectedRigidBody, or with the world's ground body when none is set.
// It owns one library joint, made while the object is active, the behaviour enabled, both
// bodies exist and differ; the concrete types fill the library definition (CreateJoint)
// and pass it to CreateFromDefinition. A joint on an object without a Rigidbody2D makes no
// library joint. A finite break force or torque puts the joint in the manager's joint
// list, tested after every step (Physics2DManager.cpp): a broken joint's game object gets
// "OnJointBreak2D" and the joint is destroyed.
//
// AnchoredJoint2D (class 229) pins a point of each body: m_Anchor on the own body, in its
// transform's local space, and m_ConnectedAnchor on the connected body (a world point
// without one); with auto-configuration the connected anchor is measured from the anchor
// at each creation.
//
// The library joint's user data is the component; a body's library joints lead back to
// their components (Rigidbody2D::RecreateAttachedJoints, ForgetLibraryJoints2D).
// Main thread only, outside the library's step.
//
// Sections: the saved reference angle, Joint2D, AnchoredJoint2D, helpers.

#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Physics2D/Physics2DLists.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

class b2Body;
class b2Joint;
class b2World;
struct b2JointDef;
struct b2Vec2;

// [SECTION] The saved reference angle (hinge, slider, fixed): the relative angle measured at
// the first creation survives disabling, deactivation and moves of the bodies.
struct SavedReferenceAngle2D
{
    float angle = 0.0f;
    bool saved = false;
};

// [SECTION] Joint2D
class Joint2D : public Behaviour
{
    MORVA_OBJECT_CLASS(Joint2D, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 230, kJointVersion = 4 };
    Joint2D(MemLabelIdentifier label, CreationMode mode);

    // Object and component overrides.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The type's own operations.
    virtual void CreateJoint() = 0;
    // The library joint destroyed; permanent forgets a saved reference angle.
    virtual void DestroyJoint(bool permanent);
    virtual bool ConnectedBodyIsBodyA() const { return false; }
    virtual bool UsesConnectedBody() const { return true; }

    // Destroyed, then made again when active and enabled.
    void Recreate(bool discardSavedAngle);
    // In the manager's joint list while either break value is finite.
    void UpdateBreakRegistration();
    // The world forgot the library joint (its body or world went first).
    void ForgetLibraryJoint() { m_Joint = nullptr; }

    b2Joint* GetJoint() const { return m_Joint; }
    // The own rigidbody's body, made first when missing; null without a Rigidbody2D.
    b2Body* GetOwnBody();
    // The connected rigidbody's body (made first when missing), else the ground body.
    b2Body* GetConnectedBody();
    Rigidbody2D* GetConnectedRigidbody() const;
    void SetConnectedRigidbody(Rigidbody2D* rigidbody) { m_ConnectedRigidBody = rigidbody; }
    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetEnableCollision(bool enable) { m_EnableCollision = enable; }
    float GetBreakForce() const { return m_BreakForce; }
    float GetBreakTorque() const { return m_BreakTorque; }
    void SetBreakForce(float force);
    void SetBreakTorque(float torque);
    Physics2DLink& GetBreakLink() { return m_BreakLink; }

protected:
    ~Joint2D() override;

    // The guard every creation passes: the game object active, and the connected
    // rigidbody's when one is set.
    bool CanCreateJoint() const;
    // Bodies, collide-connected and user data filled in, the joint made and stored.
    void CreateFromDefinition(b2JointDef& definition);
    // Hinge, slider and fixed: forget (permanent) or keep the live joint's reference angle.
    void SaveReferenceAngle(SavedReferenceAngle2D& saved, bool permanent, float (*read)(b2Joint&));
    // The saved angle, else the connected body's angle minus the own body's.
    float ReferenceAngle(const SavedReferenceAngle2D& saved, b2Body& own, b2Body& connected) const;
    static bool IsAnimated(int mode);

    bool m_EnableCollision;
    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    float m_BreakForce;
    float m_BreakTorque;

private:
    b2Joint* m_Joint;
    InstanceID m_LastConnectedBodyID;
    Physics2DLink m_BreakLink;
};

// [SECTION] AnchoredJoint2D
class AnchoredJoint2D : public Joint2D
{
    MORVA_OBJECT_CLASS(AnchoredJoint2D, Joint2D)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 229 };
    AnchoredJoint2D(MemLabelIdentifier label, CreationMode mode);

    void CheckConsistency() override;
    void Reset() override;

    const Vector2f& GetAnchor() const { return m_Anchor; }
    const Vector2f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool on) { m_AutoConfigureConnectedAnchor = on; }
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);

    // The library's local anchors on the own body (a) and the connected body (b); with
    // auto-configuration the connected anchor is measured and stored.
    void ComputeAnchors(b2Vec2& a, b2Vec2& b);
    // The distance between anchor a on the own body and b on the connected body.
    float GetAnchorDistance(const b2Vec2& a, const b2Vec2& b);

protected:
    ~AnchoredJoint2D() override {}

    // The component-wise lossy scale (x, y) of the own and of the connected transform.
    Vector2f OwnScale() const;
    Vector2f ConnectedScale() const;

    bool m_AutoConfigureConnectedAnchor;
    Vector2f m_Anchor;
    Vector2f m_ConnectedAnchor;
};

// [SECTION] Helpers
// The largest value a joint field holds, and the angle conversions of the fields.
constexpr float kJointMaximumValue = 1000000.0f;
constexpr float kJointDegreesToRadians = 0.017453292f;
constexpr float kJointRadiansToDegrees = 57.29578f;

// Every library joint of the world whose user data is a Joint2D let go by its component
// (the world is about to go).
void ForgetLibraryJoints2D(b2World& world);
// The library joints on a body that belong to Joint2D components, destroyed by them.
void DestroyJointsOnBody2D(b2Body& body, bool permanent);
// The same joints made again.
void RecreateJointsOnBody2D(b2Body& body, bool discardSavedAngle);
// Clamps to [low, high]; a value at no number becomes low.
float ClampJointValue(float value, float low, float high);
// A vector with a component at no number becomes (0, 0).
Vector2f FiniteJointVector(const Vector2f& v);
