/*
 * Owns the kit joint that ties a Rigidbody to another one or to the world, and keeps it in step
 * with the component's settings. A CreateKitJoint such as FixedJoint's runs PrepareKitJoint, makes
 * or reuses the kit joint and ends in FinishKitJoint, which applies thresholds and flags, corrects
 * the actors and writes the frames when needed. m_FramesOutOfDate carries the need for new frames
 * from a release to the next finish. Flag and threshold setters store first and touch the kit
 * joint only while it exists unbroken, so earlier values are picked up at creation.
 */
#include "Runtime/Physics/Joint.h"

#include <math.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Renderers/Renderer.h"

MORVA_ATTACH_CLASS(Morva::Joint, 57);
MORVA_ATTACH_CLASS(Morva::FixedJoint, 138);

namespace Morva
{
namespace
{
    const float kLargestFloat = 3.4028235e38f;
    const float kNoResponseThreshold = 0.0f;
    const float kUnprocessedResponseThreshold = 1e-8f;
    const float kShortAxis = 1e-5f;
    const float kDiagonal = 0.70710677f;

    // Positive infinity, the default for both break thresholds, becomes the largest finite float;
    // other values pass through unchanged.
    float KitThreshold(float value) { return __builtin_isinf(value) && value > 0.0f ? kLargestFloat : value; }

    Transform* TransformOf(const Component& component)
    {
        GameObject* go = component.GetGameObjectPtr();
        return go != nullptr ? go->QueryTransform() : nullptr;
    }

    Rigidbody* OwnBody(const Component& component)
    {
        GameObject* go = component.GetGameObjectPtr();
        return go != nullptr ? go->QueryComponent<Rigidbody>() : nullptr;
    }
}  // namespace

// [SECTION] Vector helpers
Vector3f OrthoNormalVector(const Vector3f& a)
{
    // Expects a unit vector. The branch picks two components that cannot both be near zero: either
    // |z| is above 0.707, or x² + y² is at least about 0.5. Swapping them with one sign changed
    // gives a zero dot product. For example, (0, 0, 1) yields (0, -1, 0) and (1, 0, 0) yields (0,
    // 1, 0).
    if (fabsf(a.z) > kDiagonal)
        return Normalize(Vector3f(0.0f, -a.z, a.y));
    return Normalize(Vector3f(-a.y, a.x, 0.0f));
}

// The axis keeps its direction and only the normal is bent to fit. With a = (2, 0, 0) and n = (3,
// 4, 0), a becomes (1, 0, 0), the part of n along it is removed, leaving (0, 4, 0), and n ends as
// (0, 1, 0). A zero or parallel n takes the fallback.
void OrthoNormalize(Vector3f& a, Vector3f& n)
{
    const float length = Magnitude(a);
    a = length > kShortAxis ? a / length : Vector3f(1, 0, 0);
    n = n - a * Dot(a, n);
    const float rest = Magnitude(n);
    n = rest > kShortAxis ? n / rest : OrthoNormalVector(a);
}

// Both inputs must be perpendicular unit vectors, or the matrix is not a pure rotation. Callers
// get such a pair from OrthoNormalize.
Quaternionf JointFrameRotation(const Vector3f& x, const Vector3f& y)
{
    const Vector3f z = Cross(x, y);
    Matrix3x3f m(x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return Normalize(q);
}

// [SECTION] Construction
Joint::Joint(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_KitJoint(nullptr), m_AutoConfigureConnectedAnchor(true), m_Anchor(0, 0, 0),
      m_ConnectedAnchor(0, 0, 0), m_Axis(1, 0, 0), m_FramesOutOfDate(true), m_BreakForce(INFINITY),
      m_BreakTorque(INFINITY), m_EnableCollision(false), m_EnablePreprocessing(true)
{
}

Joint::~Joint() {}

MORVA_IMPLEMENT_TRANSFERS(Joint)

// [SECTION] Lifecycle
void Joint::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    GameObject* go = GetGameObjectPtr();
    // An inactive object must not hold a kit joint, so the other branch releases one left from
    // before.
    if (go != nullptr && go->IsActiveInHierarchy())
        CreateKitJoint();
    else
        ReleaseKitJoint();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    // The kit joint goes before the base class does its part, and the bodies it held are woken.
    ReleaseKitJoint();
    Super::Deactivate(operation);
}

void Joint::CleanupBeforeDestroy()
{
    ReleaseKitJoint();
    Super::CleanupBeforeDestroy();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    Rigidbody* connected = m_ConnectedBody;
    // A body cannot be tied to itself. Clearing the reference leaves the joint tied to the world.
    if (connected != nullptr && connected == OwnBody(*this))
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0, 0, 0);
    GameObject* go = GetGameObjectPtr();
    if (Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr)
    {
        const AABB& bounds = renderer->GetLocalAABB();
        // The default anchor is at the top of the renderer's local bounds: centre y 0.5 and extent
        // y 1 give (0, 1.5, 0). Bounds without any extent leave the anchor at the origin.
        if (!(bounds.GetExtent() == Vector3f(0, 0, 0)))
            m_Anchor = Vector3f(0, bounds.GetCenter().y + bounds.GetExtent().y, 0);
    }
    m_ConnectedAnchor = Vector3f(0, 0, 0);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
}

// [SECTION] Setters
void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    RefreshFrames(kJointFrameRotations);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    RefreshFrames(kJointFramePositions);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    // With automatic configuration on, this value lasts only until the next WriteLocalFrames,
    // which computes the connected anchor again and stores it over this one.
    m_ConnectedAnchor = anchor;
    RefreshFrames(kJointFramePositions);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    // For a live joint, switching to automatic replaces m_ConnectedAnchor at once; switching it
    // off keeps the last computed value as the manual one.
    RefreshFrames(kJointFrameBoth);
}

void Joint::SetEnableCollision(bool value)
{
    m_EnableCollision = value;
    if (m_KitJoint != nullptr && !IsKitJointBroken())
        m_KitJoint->setConstraintFlag(physicskit::kConstraintCollisionEnabled, value);
}

void Joint::SetEnablePreprocessing(bool value)
{
    m_EnablePreprocessing = value;
    if (m_KitJoint == nullptr || IsKitJointBroken())
        return;
    // The kit's flag has the opposite sense, hence the negation. The response threshold goes with
    // it: zero with preprocessing, 1e-8 without. FinishKitJoint calls this method again to apply
    // the stored value to the kit joint.
    m_KitJoint->setConstraintFlag(physicskit::kConstraintDisablePreprocessing, !value);
    m_KitJoint->getConstraint()->setMinResponseThreshold(value ? kNoResponseThreshold : kUnprocessedResponseThreshold);
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes both thresholds in one call, so the stored torque has to be sent along with
    // the new force.
    if (m_KitJoint != nullptr && !IsKitJointBroken())
        m_KitJoint->setBreakForce(KitThreshold(m_BreakForce), KitThreshold(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_KitJoint != nullptr && !IsKitJointBroken())
        m_KitJoint->setBreakForce(KitThreshold(m_BreakForce), KitThreshold(m_BreakTorque));
}

void Joint::SetConnectedBody(Rigidbody* body)
{
    m_ConnectedBody = body;
    GameObject* go = GetGameObjectPtr();
    // CreateKitJoint does the whole update: it ends in FinishKitJoint, which puts the new body's
    // actor in place and writes matching frames.
    if (go != nullptr && go->IsActiveInHierarchy())
        CreateKitJoint();
}

Rigidbody* Joint::GetConnectedBody() const { return m_ConnectedBody; }

bool Joint::IsKitJointBroken() const
{
    // Without a kit joint the answer is false, so callers that go on to use the joint test for
    // null as well.
    return m_KitJoint != nullptr && (m_KitJoint->getConstraintFlags() & physicskit::kConstraintBroken) != 0;
}

void Joint::RefreshFramesIfLive(int mask)
{
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy() && m_KitJoint != nullptr && !IsKitJointBroken())
        WriteLocalFrames(mask);
}

// [SECTION] The joint space and the frames
void Joint::ComputeWorldJointSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Transform* t = TransformOf(*this);
    // The test is on the squared length, so axes shorter than about 0.003 already count as missing
    // and become x.
    Vector3f a = SqrMagnitude(m_Axis) < kShortAxis ? Vector3f(1, 0, 0) : m_Axis;
    // A zero anchor, or one lying along the axis, gives a zero cross product, and OrthoNormalize
    // then picks a perpendicular. The defaults, axis (1, 0, 0) and anchor (0, 0, 0), end with
    // normal (0, 1, 0); anchor (0, 0.5, 0) gives (0, 0, 1).
    Vector3f n = Cross(a, m_Anchor);
    OrthoNormalize(a, n);
    anchor = t != nullptr ? t->TransformPoint(m_Anchor) : m_Anchor;
    axis = t != nullptr ? t->TransformDirection(a) : a;
    normal = t != nullptr ? t->TransformDirection(n) : n;
}

void Joint::ComputeJointSpaceWithNormal(const Vector3f& secondary, bool worldAxes, Vector3f& anchor, Vector3f& axis,
                                        Vector3f& normal) const
{
    Transform* t = TransformOf(*this);
    Vector3f a = SqrMagnitude(m_Axis) < kShortAxis ? Vector3f(1, 0, 0) : m_Axis;
    Vector3f n = secondary;
    OrthoNormalize(a, n);
    anchor = t != nullptr ? t->TransformPoint(m_Anchor) : m_Anchor;
    // worldAxes affects only the two directions; the anchor still goes through the Transform.
    const bool turn = t != nullptr && !worldAxes;
    axis = turn ? t->TransformDirection(a) : a;
    normal = turn ? t->TransformDirection(n) : n;
}

Vector3f Joint::ComputeWorldConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = m_ConnectedBody;
    Transform* c = connected != nullptr ? TransformOf(*connected) : nullptr;
    // Automatic mode has a side effect: it overwrites m_ConnectedAnchor with the own anchor's
    // world point, expressed in the connected body's space. With that point at (0, 2, 0) and an
    // unrotated, unscaled body at (0, 5, 0), the stored value is (0, -3, 0). Without a connected
    // body the stored anchor is a world position.
    if (autoConfigure)
    {
        Transform* t = TransformOf(*this);
        const Vector3f w = t != nullptr ? t->TransformPoint(m_Anchor) : m_Anchor;
        m_ConnectedAnchor = c != nullptr ? c->InverseTransformPoint(w) : w;
    }
    return c != nullptr ? c->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

void Joint::WriteLocalFrames(int mask)
{
    if (m_KitJoint == nullptr)
        return;
    Vector3f anchor, axis, normal;
    ComputeWorldJointSpace(anchor, axis, normal);
    const Vector3f connectedAnchor = ComputeWorldConnectedAnchor(m_AutoConfigureConnectedAnchor);
    Transform* t = TransformOf(*this);
    Rigidbody* connected = m_ConnectedBody;
    Transform* c = connected != nullptr ? TransformOf(*connected) : nullptr;
    if (t == nullptr)
        return;

    // The current pose is read first so that the half not named in the mask keeps its value.
    physicskit::Pose own = m_KitJoint->getLocalPose(0);
    if (mask & kJointFramePositions)
        own.p = t->InverseTransformDirection(anchor - t->GetPosition());
    if (mask & kJointFrameRotations)
        own.q = JointFrameRotation(t->InverseTransformDirection(axis), t->InverseTransformDirection(normal));
    m_KitJoint->setLocalPose(0, own);

    physicskit::Pose other = m_KitJoint->getLocalPose(1);
    // Without a connected transform the second frame is relative to the world, so world values are
    // used as they are. Both rotations come from the same world axis and normal, which makes the
    // present relative pose the joint's zero.
    if (mask & kJointFramePositions)
        other.p = c != nullptr ? c->InverseTransformDirection(connectedAnchor - c->GetPosition()) : connectedAnchor;
    if (mask & kJointFrameRotations)
        other.q = c != nullptr ? JointFrameRotation(c->InverseTransformDirection(axis), c->InverseTransformDirection(normal))
                               : JointFrameRotation(axis, normal);
    m_KitJoint->setLocalPose(1, other);
}

// [SECTION] The kit joint
physicskit::RigidActor* Joint::OwnKitActor() const
{
    Rigidbody* body = OwnBody(*this);
    return body != nullptr ? body->GetActor() : nullptr;
}

physicskit::RigidActor* Joint::ConnectedKitActor() const
{
    Rigidbody* connected = m_ConnectedBody;
    return connected != nullptr ? connected->GetActor() : nullptr;
}

bool Joint::PrepareKitJoint()
{
    // A broken kit joint cannot be reused. Releasing it clears the pointer and marks the frames
    // out of date, so the caller builds a fresh one.
    if (IsKitJointBroken())
        ReleaseKitJoint();
    Rigidbody* body = OwnBody(*this);
    if (body == nullptr || GetPhysicsKitState().physics == nullptr)
        return false;
    // The body may have no actor yet, so it is asked to create one before the actor is tested.
    body->Create(true);
    return body->GetActor() != nullptr;
}

void Joint::WakeBodies()
{
    Rigidbody* connected = m_ConnectedBody;
    if (connected != nullptr)
        connected->WakeUp();
    if (Rigidbody* body = OwnBody(*this))
        body->WakeUp();
}

void Joint::ReleaseKitJoint()
{
    if (m_KitJoint == nullptr)
        return;
    m_KitJoint->release();
    m_KitJoint = nullptr;
    // The next kit joint starts with identity frames, and this flag makes FinishKitJoint write
    // real ones. The bodies are woken because a sleeping one would not react to losing its
    // constraint.
    m_FramesOutOfDate = true;
    WakeBodies();
}

bool Joint::FinishKitJoint(int ownIndex)
{
    if (m_KitJoint == nullptr || IsKitJointBroken())
        return false;
    m_KitJoint->setBreakForce(KitThreshold(m_BreakForce), KitThreshold(m_BreakTorque));
    // The back pointer lets code that receives the kit joint find this component.
    m_KitJoint->userData = this;
    SetEnablePreprocessing(m_EnablePreprocessing);
    m_KitJoint->setConstraintFlag(physicskit::kConstraintCollisionEnabled, m_EnableCollision);
    m_KitJoint->setConstraintFlag(physicskit::kConstraintVisualization, true);

    Rigidbody* own = OwnBody(*this);
    if (own == nullptr)
        return false;
    own->Create(true);
    // The actor has to stand at the Transform before any frames are written, because they are
    // computed from the Transforms.
    own->PlaceActorAtTransform();
    physicskit::RigidActor* actors[2];
    m_KitJoint->getActors(actors[0], actors[1]);
    bool changed = false;
    // Any ownIndex other than 1 counts as 0, and 1 - s is then the connected side's slot.
    const int s = ownIndex == 1 ? 1 : 0;
    physicskit::RigidActor* ownActor = own->GetActor();
    if (actors[s] != ownActor)
    {
        actors[s] = ownActor;
        changed = true;
    }
    Rigidbody* connected = m_ConnectedBody;
    GameObject* connectedObject = connected != nullptr ? connected->GetGameObjectPtr() : nullptr;
    // The connected slot stays null, meaning the world, when there is no connected body or its
    // object is inactive.
    physicskit::RigidActor* wanted = nullptr;
    if (connectedObject != nullptr && connectedObject->IsActiveInHierarchy())
    {
        connected->Create(true);
        connected->PlaceActorAtTransform();
        wanted = connected->GetActor();
    }
    if (actors[1 - s] != wanted)
    {
        actors[1 - s] = wanted;
        changed = true;
    }
    bool wrote = false;
    // Frames are relative to their actors, so replacing an actor makes both frames stale even when
    // m_FramesOutOfDate is clear.
    if (changed)
    {
        m_KitJoint->setActors(actors[0], actors[1]);
        WriteLocalFrames(kJointFrameBoth);
        wrote = true;
    }
    // With the same actors and the flag clear, existing frames stay untouched. That keeps the
    // relative pose captured earlier when a setting is applied to a live joint.
    if (m_FramesOutOfDate)
    {
        WriteLocalFrames(kJointFrameBoth);
        m_FramesOutOfDate = false;
        wrote = true;
    }
    return wrote;
}

void Joint::GetCurrentForces(Vector3f& force, Vector3f& torque) const
{
    // Both outputs are zeroed first, so a joint without a kit joint reports zero forces.
    force = Vector3f(0, 0, 0);
    torque = Vector3f(0, 0, 0);
    if (m_KitJoint != nullptr)
        m_KitJoint->getConstraint()->getForce(force, torque);
}

// [SECTION] FixedJoint
FixedJoint::FixedJoint(MemLabelIdentifier label, CreationMode mode) : Joint(label, mode) {}

void FixedJoint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0, 0, 0);
}

void FixedJoint::CreateKitJoint()
{
    if (!PrepareKitJoint())
        return;
    // An existing kit joint is reused, and FinishKitJoint brings its actors and settings up to
    // date. The held pose is therefore not captured again unless an actor changed or the frames
    // were marked out of date.
    if (m_KitJoint == nullptr)
        m_KitJoint = physicskit::FixedJointCreate(*GetPhysicsKitState().physics, OwnKitActor(),
                                                  physicskit::Pose::Identity(), ConnectedKitActor(),
                                                  physicskit::Pose::Identity());
    FinishKitJoint(0);
}

template<class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the connected body is stored from the first half; anchors, axis and the automatic
    // setting are not written for this kind.
    TransferFirstHalf(transfer, kJointFirstHalfBodyOnly);
    TransferSecondHalf(transfer);
}
MORVA_IMPLEMENT_TRANSFERS(FixedJoint)
}  // namespace Morva
