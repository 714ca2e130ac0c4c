/*
 * Turns a collider component into one kit shape, held in m_Shape, and keeps it in step with
 * transform, settings, layer and messages. The shape sits on the actor of the nearest active
 * Rigidbody at or above the object, or on a static actor made for this collider alone; the actor's
 * userData, body or null, tells the two apart. CreateShapeWithGeometry picks the actor,
 * CreateShapeOnActor fills in the shape, and ReleaseShape undoes either case. The trigger flag and
 * material are stored even without a shape and applied at creation.
 */
#include "Runtime/Physics/Collider.h"

#include "Runtime/Core/Startup/IVehicles.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Core/Objects/ObjectQueries.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Collider, 56, &Collider::InitializeClass, nullptr, nullptr);

namespace
{
    // Both bits are cleared together before a mode is applied, so none is left over from the
    // previous mode.
    const uint32_t kCCDBits = kFilterWord2CCDStatic | kFilterWord2CCDDynamic;

    void OnColliderLayersChanged(Object* receiver, int, MessageData&) { static_cast<Collider*>(receiver)->OnLayersChanged(); }

    void OnColliderForceRecreate(Object* receiver, int, MessageData&)
    {
        Collider* collider = static_cast<Collider*>(receiver);
        GameObject* go = collider->GetGameObjectPtr();
        if (go != nullptr && go->IsActiveInHierarchy() && collider->GetEnabled())
            collider->CreateShape(nullptr);
    }

    void OnColliderTransformChanged(Object* receiver, int, MessageData& data)
    {
        static_cast<Collider*>(receiver)->TransformChanged((uint32_t)data.GetData<int>());
    }

    bool IsFiniteFloat(float v) { return __builtin_isfinite(v); }

    // Gives the bit of a message in a supported-messages mask: index 5 gives 1 << 5 = 32. An index
    // outside 0 to 31 gives 0, which matches no mask, and also keeps the shift within the word.
    uint32_t ColliderMessageBit(const EngineMessage& message)
    {
        return message.index >= 0 && message.index < 32 ? 1u << message.index : 0u;
    }

    // The fallback for a collider without a usable material of its own. The result stays null when
    // there is no physics object or it lists no material, so callers must test it.
    physicskit::Material* FirstKitMaterial()
    {
        physicskit::Physics* physics = GetPhysicsKitState().physics;
        physicskit::Material* material = nullptr;
        if (physics != nullptr)
            physics->getMaterials(&material, 1);
        return material;
    }
}

// [SECTION] Construction and class
Collider::Collider(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_Shape(nullptr), m_IsTrigger(false), m_Enabled(true), m_IgnoreSet(kMemPhysics),
      m_ContactOffset(0.0f)
{
    // Without a manager the offset stays 0. CreateShapeOnActor hands the value to each new shape.
    if (const PhysicsManager* manager = GetPhysicsManagerIfExists())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider() {}

void Collider::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(*TypeOf<Collider>(), EngineMessages::OnLayersChanged, &OnColliderLayersChanged, nullptr);
    handler.RegisterMessageCallback(*TypeOf<Collider>(), EngineMessages::ForceRecreateCollider, &OnColliderForceRecreate,
                                    nullptr);
    // The message is registered with an int payload because the handler reads the change mask with
    // GetData<int>.
    handler.RegisterMessageCallback(*TypeOf<Collider>(), EngineMessages::OnTransformChanged, &OnColliderTransformChanged,
                                    TypeOf<int>());
}

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material");
    if (SupportsIsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
    transfer.Transfer(m_Enabled, "m_Enabled");
    // The bools above take a byte each, so the stream is realigned for whatever follows.
    transfer.Align();
}
MORVA_IMPLEMENT_TRANSFERS(Collider)
MORVA_EXPORT_TRANSFER_TEMPLATE(Collider)

// [SECTION] Life
void Collider::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    GameObject* go = GetGameObjectPtr();
    // A collider that is inactive or disabled after loading must not keep a shape from before.
    if (go == nullptr || !go->IsActiveInHierarchy() || !GetEnabled())
    {
        ReleaseShape();
        return;
    }
    // Loading writes the fields directly, past the setters, so a shape that already exists gets
    // them applied here. The material is guarded because SetMaterial logs an error for types that
    // don't support one.
    if (m_Shape != nullptr)
    {
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
    }
    CreateShapeIfNeeded();
    UpdateAttachedRigidbodyMass();
}

void Collider::CleanupBeforeDestroy()
{
    // Both sides stop ignoring each other.
    dynamic_array<Collider*> ignored(m_IgnoreSet);
    // The walk goes over a copy because each IgnoreCollision call erases an entry from
    // m_IgnoreSet. As the lists are mutual, this reaches every collider that still holds a pointer
    // to this one.
    for (Collider* other : ignored)
        other->IgnoreCollision(*this, false);
    m_IgnoreSet.clear();
    ReleaseShape();
    Super::CleanupBeforeDestroy();
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Set before the shape is rebuilt, since CreateShapeIfNeeded checks the enabled state: after a
    // disable it makes nothing, after an enable it still needs an active object.
    m_Enabled = enabled;
    if (!enabled)
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->MarkTriggerPairsRemoved(*this);
    ReleaseShape();
    CreateShapeIfNeeded();
}

void Collider::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (PhysicsManager* manager = GetPhysicsManagerIfExists())
        manager->MarkTriggerPairsRemoved(*this);
    ReleaseShape();
}

// [SECTION] Shapes and actors
Rigidbody* Collider::FindAttachedRigidbody(Rigidbody* ignoredRigidbody) const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    // A body on the collider's own object wins over those above it, unless it is inactive or the
    // one to ignore.
    Rigidbody* own = go->QueryComponent<Rigidbody>();
    if (own != nullptr && own->GetGameObject().IsActiveInHierarchy() && own != ignoredRigidbody)
        return own;
    const Transform* transform = go->QueryTransform();
    // Walks towards the root and stops at the first body that qualifies. With the collider under
    // body A and A under body B, the answer is A; with A ignored, or its object inactive, the
    // search goes on and gives B.
    for (const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* parentObject = parent->GetGameObjectPtr();
        if (parentObject == nullptr)
            continue;
        Rigidbody* body = parentObject->QueryComponent<Rigidbody>();
        if (body != nullptr && parentObject->IsActiveInHierarchy() && body != ignoredRigidbody)
            return body;
    }
    return nullptr;
}

// Tells which body the shape sits on now, while FindAttachedRigidbody tells which one it should
// sit on. Null means either no shape or a static actor, whose userData CreateShapeWithGeometry
// sets to null.
Rigidbody* Collider::GetAttachedRigidbody() const
{
    if (m_Shape == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->getActor()->userData);
}

// Stay takes precedence: an object that handles both enter and stay gets kContactReportStay alone,
// not a union of the two values. Enter or exit on its own is enough for kContactReportEnterExit.
uint32_t Collider::ContactReportBitsFor(uint32_t supportedMessages)
{
    if (supportedMessages & ColliderMessageBit(EngineMessages::OnCollisionStay))
        return kContactReportStay;
    if (supportedMessages & (ColliderMessageBit(EngineMessages::OnCollisionEnter) | ColliderMessageBit(EngineMessages::OnCollisionExit)))
        return kContactReportEnterExit;
    return 0;
}

// Works out the trigger, query and simulation bits and passes the other bits of current through.
// It reads the geometry type from m_Shape, so the shape must be assigned before the call;
// otherwise the mesh rule below does not apply.
uint8_t Collider::ComputeShapeFlags(uint8_t current, const physicskit::RigidActor& actor) const
{
    // A trigger can still be found by scene queries but takes no part in the simulation.
    if (m_IsTrigger)
        return (uint8_t)((current & ~(physicskit::kShapeSimulation | physicskit::kShapeSceneQuery | physicskit::kShapeTrigger)) |
                         physicskit::kShapeSceneQuery | physicskit::kShapeTrigger);
    uint8_t flags = current;
    bool meshOnMovingBody = false;
    if (actor.getType() == physicskit::kActorRigidDynamic && m_Shape != nullptr)
    {
        const physicskit::GeometryType type = m_Shape->getGeometryType();
        const bool kinematic = (static_cast<const physicskit::RigidDynamic&>(actor).getRigidBodyFlags() &
                                physicskit::kRigidBodyKinematic) != 0;
        // A triangle mesh or height field simulates only on a static or kinematic actor. On a
        // moving body it loses the simulation bit and remains visible to scene queries.
        meshOnMovingBody = (type == physicskit::kGeometryTriangleMesh || type == physicskit::kGeometryHeightField) && !kinematic;
    }
    flags = meshOnMovingBody ? (uint8_t)(flags & ~physicskit::kShapeSimulation) : (uint8_t)(flags | physicskit::kShapeSimulation);
    flags = (uint8_t)((flags | physicskit::kShapeSceneQuery) & ~physicskit::kShapeTrigger);
    return flags;
}

void Collider::CreateShapeWithGeometry(const physicskit::Geometry& geometry, Rigidbody* ignoredRigidbody)
{
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.physics == nullptr || kit.scene == nullptr)
        return;
    Rigidbody* rigidbody = FindAttachedRigidbody(ignoredRigidbody);
    if (rigidbody != nullptr)
    {
        // The body is asked to create its actor first, as the shape can only be made on an
        // existing one.
        rigidbody->Create(true);
        physicskit::RigidDynamic* actor = rigidbody->GetActor();
        if (actor == nullptr)
        {
            ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                              GetInstanceID());
            return;
        }
        CreateShapeOnActor(geometry, *actor, rigidbody->GetCollisionDetectionMode(), !rigidbody->GetDetectCollisions());
        // CreateShapeOnActor reports failure by leaving m_Shape null.
        if (m_Shape == nullptr)
            return;
        physicskit::Pose pose;
        // If the pose isn't finite, the shape stays and keeps the local pose it was created with.
        if (ComputeLocalPose(*rigidbody->GetGameObject().QueryTransform(), pose))
            m_Shape->setLocalPose(pose);
        // Runs last, once the shape is in place, because the mass distribution depends on the
        // shapes of the body.
        rigidbody->UpdateMassDistribution();
        return;
    }
    physicskit::RigidStatic* actor = kit.physics->createRigidStatic(physicskit::Pose::Identity());
    if (actor == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                          GetInstanceID());
        return;
    }
    // Null marks the actor as the collider's own. ReleaseShape, GetAttachedRigidbody and
    // SupportedMessagesChanged all rely on this.
    actor->userData = nullptr;
    CreateShapeOnActor(geometry, *actor, kCollisionDetectionDiscrete, false);
    if (m_Shape == nullptr)
    {
        // Nothing else refers to the new actor yet, so it has to be released here or it would
        // leak.
        actor->release();
        return;
    }
    // The actor was made at identity, so it is moved to its real place before it enters the scene;
    // otherwise it would first appear at the origin.
    UpdateStaticActorPose();
    kit.scene->addActor(*actor);
    // CreateShapeOnActor has already set the report bits, but this call also reaches the
    // OnTriggerStay handling, which creation leaves out.
    if (GameObject* go = GetGameObjectPtr())
        SupportedMessagesChanged(go->GetSupportedMessages());
}

// Makes the shape and gives it its flags, filter data and offsets. On failure m_Shape is null and
// the actor is left to the caller, which releases it if it made it.
void Collider::CreateShapeOnActor(const physicskit::Geometry& geometry, physicskit::RigidActor& actor, int collisionDetection,
                                  bool collisionsDisabled)
{
    physicskit::Material* material = GetKitMaterial();
    if (material == nullptr)
        material = FirstKitMaterial();
    if (material == nullptr)
        return;
    m_Shape = actor.createShape(geometry, *material, kColliderNewShapeFlags);
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;
    // The flags come in a second step because ComputeShapeFlags needs the geometry type of the
    // finished shape.
    m_Shape->setFlags(ComputeShapeFlags(m_Shape->getFlags(), actor));

    GameObject* go = GetGameObjectPtr();
    uint32_t messages = go != nullptr ? go->GetSupportedMessages() : 0;
    Rigidbody* body = static_cast<Rigidbody*>(actor.userData);
    // Contacts of a shape on a body also concern the body's object, so the messages of both are
    // joined. With OnCollisionEnter handled by the collider's object and OnCollisionStay by the
    // body's, the shape reports stay. A static actor has no body here and uses its own object's
    // messages alone.
    if (body != nullptr && body->GetGameObjectPtr() != nullptr)
        messages |= body->GetGameObjectPtr()->GetSupportedMessages();
    const uint32_t layer = go != nullptr ? (go->GetLayer() & kFilterLayerMask) : 0;
    const uint32_t word0 = layer | ContactReportBitsFor(messages);
    const bool dynamicActor = actor.getType() == physicskit::kActorRigidDynamic;
    // word0 holds the layer and the report bits, word1 and word3 are derived from this collider's
    // pointer, and word2 holds the actor kind and the detection and collisions-off bits. The query
    // data below has the same words except for a word2 of 0.
    m_Shape->setSimulationFilterData(physicskit::FilterData(word0, ColliderLowWord(this),
                                                            dynamicActor ? kFilterWord2Dynamic : kFilterWord2Static,
                                                            ColliderHighWord(this)));
    m_Shape->setQueryFilterData(physicskit::FilterData(word0, ColliderLowWord(this), 0, ColliderHighWord(this)));
    m_Shape->setRestOffset(0.0f);
    m_Shape->setContactOffset(m_ContactOffset);
    // These two read the filter data back and edit word2, so they must follow
    // setSimulationFilterData, which would overwrite their bits.
    SetCollisionsDisabled(collisionsDisabled);
    SetCollisionDetectionMode(collisionDetection);
    // The body's vehicle marks its own shapes in word2: the new one is refreshed too.
    if (body != nullptr && body->GetVehicleHandle() != -1)
        if (IVehicles* vehicles = GetIVehicles())
            vehicles->MarkVehicleDirty(body->GetVehicleHandle());
}

void Collider::ReleaseShape()
{
    if (m_Shape == nullptr)
        return;
    // Called while m_Shape is still set, so the vehicles can still look at the shape.
    if (IVehicles* vehicles = GetIVehicles())
        vehicles->ShapeReleased(*this);
    physicskit::RigidActor* actor = m_Shape->getActor();
    // An actor with userData belongs to a Rigidbody and may carry the shapes of other colliders,
    // so only this shape is taken off it.
    if (actor->userData != nullptr)
        actor->detachShape(*m_Shape, true);
    else
        actor->release();  // the collider's own static actor, with its shape
    m_Shape = nullptr;
}

// Does nothing without a shape, so an inactive or disabled collider doesn't gain one through a
// change of settings.
void Collider::RecreateShape()
{
    if (m_Shape == nullptr)
        return;
    ReleaseShape();
    CreateShape(nullptr);
}

void Collider::CreateShapeIfNeeded()
{
    GameObject* go = GetGameObjectPtr();
    if (m_Shape == nullptr && go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
        CreateShape(nullptr);
}

void Collider::RecreateShapeIgnoring(Rigidbody* rigidbody)
{
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
        CreateShape(rigidbody);
}

// Does nothing for a collider without a shape or on its own static actor, as neither has an
// attached body.
void Collider::UpdateAttachedRigidbodyMass()
{
    if (Rigidbody* body = GetAttachedRigidbody())
        body->UpdateMassDistribution();
}

// [SECTION] Poses
void Collider::GetShapeWorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation) const
{
    // Scale is not part of the pose; a scale change goes into the geometry through
    // UpdateShapeGeometry.
    transform.GetPositionAndRotation(position, rotation);
}

// Moves the whole actor, not the shape within it, so it suits only a collider on its own static
// actor. On a body's actor it would move the body.
void Collider::UpdateStaticActorPose()
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    GetShapeWorldPose(*GetGameObject().QueryTransform(), position, rotation);
    m_Shape->getActor()->setGlobalPose(physicskit::Pose(position, rotation), true);
}

bool Collider::ComputeLocalPose(const Transform& rigidbodyTransform, physicskit::Pose& pose) const
{
    Vector3f position;
    Quaternionf rotation;
    GetShapeWorldPose(*GetGameObject().QueryTransform(), position, rotation);
    Matrix4x4f shapeWorld;
    shapeWorld.SetTR(position, rotation);
    // The body's inverse matrix times the shape's world matrix gives the shape's place relative to
    // the body: with an unrotated body at (1, 0, 0) and a shape at (1, 2, 0), the result is (0, 2,
    // 0). The body's scale is left out because a pose holds only a position and a rotation.
    Matrix4x4f local = rigidbodyTransform.GetWorldToLocalMatrixNoScale();
    local *= shapeWorld;
    // A single infinite or NaN element rejects the whole pose. The callers then leave the shape's
    // current pose alone, so bad numbers never reach the kit.
    for (int i = 0; i < 16; ++i)
        if (!IsFiniteFloat(local.m_Data[i]))
        {
            core::string text("Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. ");
            text += GetHierarchyPathText(const_cast<Collider*>(this));
            ErrorStringObject(text.c_str(), GetInstanceID());
            return false;
        }
    MatrixToQuaternion(local, pose.q);
    // The translation is in the fourth column, rows 0 to 2.
    pose.p = Vector3f(local.Get(0, 3), local.Get(1, 3), local.Get(2, 3));
    return true;
}

void Collider::ApplyLocalPose(const physicskit::Pose& pose)
{
    if (m_Shape == nullptr)
        return;
    m_Shape->setLocalPose(pose);
    physicskit::RigidActor* actor = m_Shape->getActor();
    // Only a non-kinematic dynamic body that is already in a scene is woken. Left asleep, it would
    // not react to its shape having moved.
    if (actor->getType() != physicskit::kActorRigidDynamic || actor->getScene() == nullptr)
        return;
    physicskit::RigidDynamic* body = static_cast<physicskit::RigidDynamic*>(actor);
    if (!(body->getRigidBodyFlags() & physicskit::kRigidBodyKinematic))
        body->wakeUp();
}

void Collider::TransformChanged(uint32_t changeMask)
{
    if (!(changeMask & kColliderParentChanged) || m_Shape == nullptr)
        return;
    // Only a new parent can change which body is the nearest. A collider moved from under body A
    // to under body B still has its shape on A while the search gives B, so the shape is rebuilt
    // on B. If both agree, the existing shape is kept.
    if (GetAttachedRigidbody() != FindAttachedRigidbody(nullptr))
        RecreateShape();
}

void Collider::ApplyTransformChangeToShape(uint32_t changeMask)
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    // The geometry takes the new scale before the pose and the mass are worked out from it.
    if (changeMask & kColliderScaleChanged)
        UpdateShapeGeometry();
    Rigidbody* body = GetAttachedRigidbody();
    if (body == nullptr)
    {
        UpdateStaticActorPose();
        return;
    }
    physicskit::Pose pose;
    if (ComputeLocalPose(*body->GetGameObject().QueryTransform(), pose))
        ApplyLocalPose(pose);
    // When the collider sits on the body's own object the two move together, so a plain move
    // leaves the mass distribution as it was. It is recomputed only if the scale changed, the
    // change was flagged as explicit, or the collider is on another object and so moved relative
    // to the body.
    if ((changeMask & (kColliderScaleChanged | kColliderExplicitChange)) || body->GetGameObjectPtr() != GetGameObjectPtr())
        UpdateAttachedRigidbodyMass();
}

// [SECTION] Settings
void Collider::SetIsTrigger(bool trigger)
{
    // Stored even without a shape: CreateShapeOnActor reads it through ComputeShapeFlags.
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->setFlags(ComputeShapeFlags(m_Shape->getFlags(), *m_Shape->getActor()));
    UpdateAttachedRigidbodyMass();
}

// Null covers both an unassigned material and one without a kit material; CreateShapeOnActor and
// SetMaterial then turn to FirstKitMaterial.
physicskit::Material* Collider::GetKitMaterial() const
{
    const PhysicMaterial* material = m_Material.Get();
    return material != nullptr ? material->GetKitMaterial() : nullptr;
}

void Collider::SetMaterial(const PPtr<PhysicMaterial>& material)
{
    if (!SupportsMaterial())
        ErrorStringObject(Format("Setting the Material property is not supported for Colliders of type %s.", GetClassName()).c_str(),
                          GetInstanceID());
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    physicskit::Material* kitMaterial = GetKitMaterial();
    if (kitMaterial == nullptr)
        kitMaterial = FirstKitMaterial();
    // With no kit material to be had, the shape keeps the one it has.
    if (kitMaterial != nullptr)
        m_Shape->setMaterials(&kitMaterial, 1);
}

// Continuous sets the static bit, ContinuousDynamic both bits, and every other mode neither. The
// rest of the filter data is read and written back unchanged.
void Collider::SetCollisionDetectionMode(int mode)
{
    if (m_Shape == nullptr)
        return;
    physicskit::FilterData data = m_Shape->getSimulationFilterData();
    data.word2 &= ~kCCDBits;
    if (mode == kCollisionDetectionContinuous)
        data.word2 |= kFilterWord2CCDStatic;
    else if (mode == kCollisionDetectionContinuousDynamic)
        data.word2 |= kCCDBits;
    m_Shape->setSimulationFilterData(data);
}

void Collider::SetCollisionsDisabled(bool disabled)
{
    if (m_Shape == nullptr)
        return;
    physicskit::FilterData data = m_Shape->getSimulationFilterData();
    // Only the collisions-off bit changes, so the actor kind and detection bits in word2 survive
    // switching off and on.
    data.word2 = disabled ? (data.word2 | kFilterWord2CollisionsOff) : (data.word2 & ~kFilterWord2CollisionsOff);
    m_Shape->setSimulationFilterData(data);
}

// [SECTION] Ignore lists (kept mutual)
namespace
{
    // Binary search in a list kept sorted by address. Returns the first position whose address is
    // not below the collider's, or the size if there is none. For 0x30 in {0x10, 0x20, 0x40}, mid
    // 1 is below, so low becomes 2; mid 2 is not, so high becomes 2, and the answer is 2.
    size_t LowerBoundCollider(const dynamic_array<Collider*>& set, const Collider* collider)
    {
        size_t low = 0, high = set.size();
        while (low < high)
        {
            const size_t mid = (low + high) / 2;
            if ((uintptr_t)set[mid] < (uintptr_t)collider)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    // Inserts at the search position, which keeps the list sorted and free of duplicates. Ignoring
    // twice, or removing an absent collider, changes nothing.
    void SetIgnored(dynamic_array<Collider*>& set, Collider* other, bool ignore)
    {
        const size_t at = LowerBoundCollider(set, other);
        const bool present = at < set.size() && set[at] == other;
        if (ignore && !present)
            set.insert(set.begin() + at, other);
        else if (!ignore && present)
            set.erase(set.begin() + at);
    }
}

// Updates both lists in one call, so either collider can answer IsIgnoring. CleanupBeforeDestroy
// depends on this: it finds the colliders that point back here through its own list alone.
void Collider::IgnoreCollision(Collider& other, bool ignore)
{
    if (&other == this)
        return;
    SetIgnored(m_IgnoreSet, &other, ignore);
    SetIgnored(other.m_IgnoreSet, this, ignore);
    // Writing the filter data back makes the kit filter the pairs again.
    if (m_Shape != nullptr)
        m_Shape->setSimulationFilterData(m_Shape->getSimulationFilterData());
    if (other.m_Shape != nullptr)
        other.m_Shape->setSimulationFilterData(other.m_Shape->getSimulationFilterData());
}

bool Collider::IsIgnoring(const Collider& other) const
{
    const size_t at = LowerBoundCollider(m_IgnoreSet, &other);
    return at < m_IgnoreSet.size() && m_IgnoreSet[at] == &other;
}

// [SECTION] Messages
void Collider::SupportedMessagesChanged(uint32_t mask)
{
    Super::SupportedMessagesChanged(mask);
    // A shape on a body is left out, since its report bits also include the messages of the body's
    // object, which mask does not cover.
    if (m_Shape == nullptr || m_Shape->getActor()->userData != nullptr)
        return;
    const uint32_t bits = ContactReportBitsFor(mask);
    if (mask & ColliderMessageBit(EngineMessages::OnTriggerStay))
        if (PhysicsManager* manager = GetPhysicsManagerIfExists())
            manager->CopyTrackedPairsToStay(*this);
    physicskit::FilterData data = m_Shape->getSimulationFilterData();
    // The old report bits are dropped, not added to: when the last collision handler goes, bits is
    // 0 and word0 is left with the layer alone.
    data.word0 = bits | (data.word0 & kFilterLayerMask);
    m_Shape->setSimulationFilterData(data);
}

void Collider::OnLayersChanged()
{
    if (m_Shape == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const uint32_t layer = GetGameObject().GetLayer() & kFilterLayerMask;
    physicskit::FilterData simulation = m_Shape->getSimulationFilterData();
    // Only the layer part of word0 is replaced, so the report bits stay. The query data below gets
    // the same layer, which keeps simulation and scene queries in agreement.
    simulation.word0 = (simulation.word0 & ~kFilterLayerMask) | layer;
    simulation.word1 = ColliderLowWord(this);
    simulation.word3 = ColliderHighWord(this);
    m_Shape->setSimulationFilterData(simulation);
    physicskit::FilterData query = m_Shape->getQueryFilterData();
    query.word0 = (query.word0 & ~kFilterLayerMask) | layer;
    query.word1 = ColliderLowWord(this);
    query.word3 = ColliderHighWord(this);
    m_Shape->setQueryFilterData(query);
}

// [SECTION] Bounds
AABB Collider::ComputeShapeWorldBounds() const
{
    // Needs a shape; GetBounds tests for one before it calls this.
    const physicskit::Bounds3 bounds = physicskit::ShapeExt::getWorldBounds(*m_Shape, *m_Shape->getActor(), 1.0f);
    // Turns the corners into a centre and half sizes: (1, 0, 0) to (3, 4, 6) gives centre (2, 2,
    // 3) and extent (1, 2, 3).
    return AABB((bounds.minimum + bounds.maximum) * 0.5f, (bounds.maximum - bounds.minimum) * 0.5f);
}

AABB Collider::GetBounds() const
{
    if (m_Shape != nullptr)
        return ComputeShapeWorldBounds();
    // Without a shape the result is a box of zero size at the object's position, or at the origin
    // if there is no transform.
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}
