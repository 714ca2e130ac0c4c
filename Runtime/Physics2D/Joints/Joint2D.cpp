// Joint2D and AnchoredJoint2D: connection, creation and destruction of the library joint,
// the break registration and the anchors.

#include "Runtime/Physics2D/Joints/Joint2D.h"

#include <math.h>

#include <box2d/b2_body.h>
#include <box2d/b2_contact_manager.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

// Each creation runs from Recreate or AddToManager through the concrete type's CreateJoint to
// CreateFromDefinition, which asks for the two bodies, makes the library joint and stores this
// component in its user data. That pointer is the way back: the body and world helpers at the end
// walk library joints and reach the components through it. DestroyJoint and ForgetLibraryJoint
// both clear m_Joint, the first by destroying the library joint, the second when the world is
// about to go. The setters for break values only store, while the anchor setters rebuild a live
// joint. The break link is independent of m_Joint and stays in the manager's list across a
// rebuild.
MORVA_ATTACH_CLASS(Joint2D, 230);
MORVA_ATTACH_CLASS(AnchoredJoint2D, 229);

namespace
{
    enum Joint2DAwakeBits : int
    {
        kJointAwakeCreatedByCode = 4,
        kJointAwakeAnimated = 16,
    };
    constexpr int kJointHiddenMetaFlag = kHideInEditorMask;
    constexpr int kAnchoredJointLastVersionWithoutAutoConfigure = 3;

    // Null when there is no physics state, so callers test it before they touch the library.
    b2World* JointWorld()
    {
        Physics2DState* state = Physics2DState::Get();
        return state != nullptr ? state->GetWorld() : nullptr;
    }

    // Reads back what CreateFromDefinition stored. Zero user data gives null, which the callers
    // take as a joint without a component.
    Joint2D* JointOf(b2Joint& joint)
    {
        return reinterpret_cast<Joint2D*>(joint.GetUserData().pointer);
    }

    bool IsActiveObject(const GameObject* gameObject)
    {
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }

    // The joints on the body that belong to components, collected first: each call may
    // change the body's joint list.
    template<class F>
    void ForEachComponentJoint(b2Body& body, F&& f)
    {
        // IDs are copied before the first call because destroying a joint unlinks its edge, and
        // edge->next would then be read from freed memory.
        dynamic_array<InstanceID> joints(kMemTempAlloc);
        for (b2JointEdge* edge = body.GetJointList(); edge != nullptr; edge = edge->next)
            if (Joint2D* joint = JointOf(*edge->joint))
                joints.push_back(joint->GetInstanceID());
        // By ID: one joint's work may destroy another component.
        for (InstanceID id : joints)
        {
            // The ID is resolved again just before use, so a component destroyed by an earlier
            // call in this loop is skipped.
            Object* object = Object::IDToPointer(id);
            if (object != nullptr && object->Is<Joint2D>())
                f(*static_cast<Joint2D*>(object));
        }
    }
}

float ClampJointValue(float value, float low, float high)
{
    // The negated test also catches NaN, since every comparison with it is false. With limits 0
    // and 10, NaN and -3 give 0, and 12 gives 10.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

Vector2f FiniteJointVector(const Vector2f& v)
{
    // One bad component discards both: (infinity, 3) becomes (0, 0), not (0, 3).
    return isfinite(v.x) && isfinite(v.y) ? v : Vector2f(0.0f, 0.0f);
}

// [SECTION] Joint2D
Joint2D::Joint2D(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_EnableCollision(false), m_ConnectedRigidBody(nullptr), m_BreakForce(INFINITY),
      m_BreakTorque(INFINITY), m_Joint(nullptr), m_LastConnectedBodyID(kInstanceIDNone), m_BreakLink(this)
{
}

Joint2D::~Joint2D()
{
    // The link is a member of this object, so it must leave the list before its memory goes.
    Physics2DList::Remove(m_BreakLink);
}

void Joint2D::Reset()
{
    // Only fields change here. A live library joint keeps its old settings until it is made again.
    Super::Reset();
    m_EnableCollision = false;
    m_ConnectedRigidBody = nullptr;
    m_BreakForce = m_BreakTorque = INFINITY;
    m_LastConnectedBodyID = kInstanceIDNone;
}

void Joint2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated test so that NaN becomes 0 along with negative values; INFINITY passes
    // and means unbreakable.
    if (!(m_BreakForce > 0.0f))
        m_BreakForce = 0.0f;
    if (!(m_BreakTorque > 0.0f))
        m_BreakTorque = 0.0f;
}

// Stored only: the joint list follows at the next creation.
void Joint2D::SetBreakForce(float force)
{
    // The same rule as in CheckConsistency: -5 and NaN are stored as 0.
    m_BreakForce = force > 0.0f ? force : 0.0f;
}

void Joint2D::SetBreakTorque(float torque)
{
    m_BreakTorque = torque > 0.0f ? torque : 0.0f;
}

void Joint2D::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    const InstanceID connected = m_ConnectedRigidBody.GetInstanceID();
    // Mode 0 and modes with the created-by-code bit go on to build the joint. Others, such as 16,
    // only note the connected body and leave creation to AddToManager.
    if (mode != 0 && (mode & kJointAwakeCreatedByCode) == 0)
    {
        m_LastConnectedBodyID = connected;
        return;
    }
    // A saved reference angle was measured against the previous connected body, so it is dropped
    // when that body has changed and kept otherwise.
    Recreate(connected != m_LastConnectedBodyID);
    m_LastConnectedBodyID = connected;
    if (mode != 0)
        return;
    // A change of m_EnableCollision filters the bodies' contacts again.
    GameObject* gameObject = GetGameObjectPtr();
    if (Rigidbody2D* own = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody2D>() : nullptr)
        own->RefreshColliders();
    // Both sides are refreshed because the collision setting concerns the pair, and either body
    // may hold the colliders in contact.
    if (Rigidbody2D* other = GetConnectedRigidbody())
        other->RefreshColliders();
}

bool Joint2D::IsAnimated(int mode)
{
    return (mode & kJointAwakeAnimated) != 0;
}

void Joint2D::Deactivate(DeactivateOperation operation)
{
    // Only the two destroying operations are permanent. A plain deactivation lets the concrete
    // type keep its reference angle for the next activation.
    DestroyJoint(operation == kDeactivateWillDestroyComponent || operation == kDeactivateWillDestroyGameObject);
    Super::Deactivate(operation);
}

void Joint2D::CleanupBeforeDestroy()
{
    // Passing true forgets the angle as well. If Deactivate already destroyed the joint, the base
    // version returns at its null test.
    DestroyJoint(true);
    Physics2DList::Remove(m_BreakLink);
    Super::CleanupBeforeDestroy();
}

void Joint2D::AddToManager()
{
    Recreate(false);
}

void Joint2D::RemoveFromManager()
{
    // Not permanent: disabling and enabling again must bring the joint back with the same
    // reference angle.
    DestroyJoint(false);
}

Rigidbody2D* Joint2D::GetConnectedRigidbody() const
{
    return m_ConnectedRigidBody;
}

b2Body* Joint2D::GetOwnBody()
{
    GameObject* gameObject = GetGameObjectPtr();
    Rigidbody2D* rigidbody = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody2D>() : nullptr;
    if (rigidbody == nullptr)
        return nullptr;
    // The joint may be made before its rigidbody has built a body, so the body is asked for here.
    // The result can still be null, and callers test for it.
    if (rigidbody->GetBody() == nullptr)
        rigidbody->CreateBody();
    return rigidbody->GetBody();
}

b2Body* Joint2D::GetConnectedBody()
{
    if (Rigidbody2D* rigidbody = GetConnectedRigidbody())
    {
        if (rigidbody->GetBody() == nullptr)
            rigidbody->CreateBody();
        return rigidbody->GetBody();
    }
    // Without a connected rigidbody the joint is held by the world's ground body, or gets null
    // when there is no physics state.
    Physics2DState* state = Physics2DState::Get();
    return state != nullptr ? state->GetGroundBody() : nullptr;
}

bool Joint2D::CanCreateJoint() const
{
    if (!IsActiveObject(GetGameObjectPtr()))
        return false;
    const Rigidbody2D* connected = GetConnectedRigidbody();
    return connected == nullptr || IsActiveObject(connected->GetGameObjectPtr());
}

void Joint2D::CreateFromDefinition(b2JointDef& definition)
{
    GameObject* gameObject = GetGameObjectPtr();
    b2World* world = JointWorld();
    // A locked world is in the middle of a step, and the library accepts no new joints then.
    if (!IsActiveObject(gameObject) || world == nullptr || world->IsLocked())
        return;
    b2Body* own = GetOwnBody();
    b2Body* other = GetConnectedBody();
    if (own == nullptr || other == nullptr)
        return;
    // The library requires two different bodies. This case arises when the connected rigidbody is
    // the component's own.
    if (own == other)
    {
        WarningStringObject(Format("Cannot create 2D joint on '%s' as it connects to itself.\n", gameObject->GetName()).c_str(),
                            GetInstanceID());
        return;
    }
    // Concrete types may swap the order, so code that reads the library joint must ask
    // ConnectedBodyIsBodyA before treating body A as the own body.
    definition.bodyA = ConnectedBodyIsBodyA() ? other : own;
    definition.bodyB = ConnectedBodyIsBodyA() ? own : other;
    definition.collideConnected = m_EnableCollision;
    // Set before CreateJoint, which copies it into the joint; JointOf depends on it.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = world->CreateJoint(&definition);
    // The library leaves a static body asleep.
    own->SetAwake(true);
    other->SetAwake(true);
    // Break values set while no joint existed take effect here.
    UpdateBreakRegistration();
}

void Joint2D::DestroyJoint(bool)
{
    if (m_Joint == nullptr)
        return;
    b2World* world = JointWorld();
    if (world != nullptr)
    {
        // The library unlinks the joint from both bodies and frees it, so m_Joint is cleared below
        // and must not be read in between.
        world->DestroyJoint(m_Joint);
        // Outside play no regular step can be counted on to look for new pairs, so bodies the
        // joint kept apart get their contacts at once.
        if (!IsWorldPlaying())
            const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts();
    }
    m_Joint = nullptr;
}

void Joint2D::Recreate(bool discardSavedAngle)
{
    // Destruction comes first and without conditions, so an inactive or disabled joint ends up
    // with no library joint.
    DestroyJoint(discardSavedAngle);
    if (IsActiveObject(GetGameObjectPtr()) && GetEnabled())
        CreateJoint();
}

void Joint2D::UpdateBreakRegistration()
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager == nullptr)
        return;
    // One finite value is enough: force 50 with torque INFINITY is listed, both at INFINITY is
    // not.
    if (m_BreakForce != INFINITY || m_BreakTorque != INFINITY)
    {
        // A rebuild comes through here again with the link still in the list, and it must not be
        // added twice.
        if (!m_BreakLink.IsLinked())
            manager->AddBreakableJoint(m_BreakLink);
    }
    else
        manager->RemoveBreakableJoint(m_BreakLink);
}

void Joint2D::SaveReferenceAngle(SavedReferenceAngle2D& saved, bool permanent, float (*read)(b2Joint&))
{
    // Must run before the base DestroyJoint clears m_Joint. When there is no live joint and the
    // call is not permanent, an angle saved earlier stays as it is.
    if (permanent)
        saved.saved = false;
    else if (m_Joint != nullptr)
    {
        saved.angle = read(*m_Joint);
        saved.saved = true;
    }
}

float Joint2D::ReferenceAngle(const SavedReferenceAngle2D& saved, b2Body& own, b2Body& connected) const
{
    // In radians. With the connected body at 1.5 and the own body at 0.5 a first creation uses
    // 1.0; later ones use the saved value even if the bodies have turned.
    return saved.saved ? saved.angle : connected.GetAngle() - own.GetAngle();
}

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kJointVersion);
    // Types that do not use a connected body still store these fields but hide them in the editor.
    const int connectionFlags = UsesConnectedBody() ? static_cast<int>(kNoMetaFlags) : kJointHiddenMetaFlag;
    transfer.Transfer(m_EnableCollision, "m_EnableCollision", connectionFlags);
    // Pads after the single bool so the next field starts aligned; the order of these calls is the
    // stored layout.
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody", connectionFlags);
    transfer.Transfer(m_BreakForce, "m_BreakForce", kJointHiddenMetaFlag);
    transfer.Transfer(m_BreakTorque, "m_BreakTorque", kJointHiddenMetaFlag);
}
MORVA_IMPLEMENT_TRANSFERS(Joint2D)
MORVA_EXPORT_TRANSFER_TEMPLATE(Joint2D)

// [SECTION] AnchoredJoint2D
AnchoredJoint2D::AnchoredJoint2D(MemLabelIdentifier label, CreationMode mode)
    : Joint2D(label, mode), m_AutoConfigureConnectedAnchor(true), m_Anchor(0.0f, 0.0f), m_ConnectedAnchor(0.0f, 0.0f)
{
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_AutoConfigureConnectedAnchor = true;
    m_Anchor = m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Anchor = FiniteJointVector(m_Anchor);
    m_ConnectedAnchor = FiniteJointVector(m_ConnectedAnchor);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    // Without a live joint the value simply waits for the next creation. The rebuild passes false,
    // so a saved reference angle survives a moved anchor.
    if (GetJoint() != nullptr)
        Recreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (GetJoint() != nullptr)
        Recreate(false);
}

Vector2f AnchoredJoint2D::OwnScale() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return Vector2f(1.0f, 1.0f);
    // Body transforms hold only position and rotation, so scale has to be multiplied into the
    // anchors separately.
    const Vector3f s = transform->GetLossyScale();
    return Vector2f(s.x, s.y);
}

Vector2f AnchoredJoint2D::ConnectedScale() const
{
    const Rigidbody2D* connected = GetConnectedRigidbody();
    const Transform* transform = connected != nullptr ? connected->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return Vector2f(1.0f, 1.0f);
    const Vector3f s = transform->GetLossyScale();
    return Vector2f(s.x, s.y);
}

void AnchoredJoint2D::ComputeAnchors(b2Vec2& a, b2Vec2& b)
{
    const Vector2f s = OwnScale();
    // With anchor (1, 0) and scale (2, 1), a is (2, 0).
    a = b2Vec2(m_Anchor.x * s.x, m_Anchor.y * s.y);
    const Vector2f c = ConnectedScale();
    if (!m_AutoConfigureConnectedAnchor)
    {
        b = b2Vec2(m_ConnectedAnchor.x * c.x, m_ConnectedAnchor.y * c.y);
        return;
    }
    b2Body* own = GetOwnBody();
    // The anchor in world space: with a at (2, 0) and an unrotated own body at (3, 0), w is (5,
    // 0).
    const b2Vec2 w = own != nullptr ? b2Mul(own->GetTransform(), a) : a;
    Rigidbody2D* connected = GetConnectedRigidbody();
    b2Body* other = connected != nullptr ? GetConnectedBody() : nullptr;
    if (other != nullptr)
    {
        // For an unrotated connected body at (1, 0) with scale (2, 2), b is (4, 0) and the stored
        // anchor is (2, 0). Dividing by the scale makes the stored value give the same b if
        // auto-configuration is later turned off.
        b = b2MulT(other->GetTransform(), w);
        m_ConnectedAnchor = Vector2f(b.x / c.x, b.y / c.y);
    }
    else
    {
        b = w;
        m_ConnectedAnchor = Vector2f(w.x, w.y);
    }
}

float AnchoredJoint2D::GetAnchorDistance(const b2Vec2& a, const b2Vec2& b)
{
    b2Body* own = GetOwnBody();
    b2Body* other = GetConnectedBody();
    // Both anchors are local to their bodies and are brought to world space first; a missing body
    // leaves its anchor as a world point.
    const b2Vec2 wa = own != nullptr ? b2Mul(own->GetTransform(), a) : a;
    const b2Vec2 wb = other != nullptr ? b2Mul(other->GetTransform(), b) : b;
    return b2Distance(wa, wb);
}

template<class TransferFunction>
void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor");
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", kTransferUsingFlowMappingStyle);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Data of version 3 or lower does not carry the switch. Turning it off keeps the connected
        // anchor that was stored instead of measuring a new one.
        if (transfer.IsStoredVersionAtMost(kAnchoredJointLastVersionWithoutAutoConfigure))
            m_AutoConfigureConnectedAnchor = false;
    }
}
MORVA_IMPLEMENT_TRANSFERS(AnchoredJoint2D)
MORVA_EXPORT_TRANSFER_TEMPLATE(AnchoredJoint2D)

// [SECTION] Helpers
void ForgetLibraryJoints2D(b2World& world)
{
    // Only the components' pointers are cleared and no library joint is destroyed, so the list can
    // be walked directly.
    for (b2Joint* joint = world.GetJointList(); joint != nullptr; joint = joint->GetNext())
        if (Joint2D* component = JointOf(*joint))
            component->ForgetLibraryJoint();
}

void DestroyJointsOnBody2D(b2Body& body, bool permanent)
{
    // A joint is in the lists of both its bodies, so this also reaches joints whose component sits
    // on another game object.
    ForEachComponentJoint(body, [permanent](Joint2D& joint) { joint.DestroyJoint(permanent); });
}

void RecreateJointsOnBody2D(b2Body& body, bool discardSavedAngle)
{
    ForEachComponentJoint(body, [discardSavedAngle](Joint2D& joint) { joint.Recreate(discardSavedAngle); });
}
