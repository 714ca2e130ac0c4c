/*
 * Wraps a capsule controller of the physics kit as a collider component that scripts and root
 * motion can move. The settings are turned into a description, from which CreateShape makes the
 * kit's controller and takes its shape. Move sweeps that controller, sends the hits the kit
 * reported as messages, and then writes the new position to the transform. Transform changes from
 * elsewhere travel the other way through TransformChanged, which Move mutes while it writes. The
 * hit list is shared by the controllers, so Move takes its contents before any message goes out.
 */
#include "Runtime/Physics/CharacterController.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStep.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(CharacterController, 143, &CharacterController::InitializeClass, nullptr, nullptr);

namespace
{
    // Lower bound for both the radius and the cylinder height, so a zero scale still gives a
    // capsule with some size.
    const float kMinimumCapsule = 1e-5f;
    const float kPi = 3.1415927f;
    const float kDescriptionDensity = 10.0f;
    const float kDescriptionScaleCoefficient = 0.8f;
    const float kDescriptionVolumeGrowth = 1.5f;
    const float kOlderSlopeLimitCeiling = 45.0f;
    // The prefilter bit goes with the m_ContactFilter callback that Move puts into the same filter
    // set.
    const uint16_t kControllerQueryFlags = physicskit::kQueryStatic | physicskit::kQueryDynamic | physicskit::kQueryPrefilter;

    // The cast holds because InitializeClass registers this function for CharacterController
    // receivers.
    void OnControllerAnimatorMove(Object* receiver, int, MessageData& data)
    {
        if (RootMotionData* motion = data.GetData<RootMotionData*>())
            static_cast<CharacterController*>(receiver)->OnAnimatorMoveBuiltin(*motion);
    }

    // Words 1 and 3 of the filter data carry the collider, while word 0 carries the layer under
    // kFilterLayerMask.
    Collider* ColliderOfFilter(const physicskit::FilterData& data) { return ColliderFromWords(data.word1, data.word3); }

    // Layers that do not collide, or two colliders that ignore each other.
    bool FilteredApart(const physicskit::FilterData& a, const physicskit::FilterData& b)
    {
        // With no manager the layer test is passed over and only the colliders' own ignore
        // relation decides.
        const PhysicsManager* manager = GetPhysicsManagerIfExists();
        if (manager != nullptr &&
            manager->GetIgnoreCollision((int)(a.word0 & kFilterLayerMask), (int)(b.word0 & kFilterLayerMask)))
            return true;
        const Collider* first = ColliderOfFilter(a);
        const Collider* second = ColliderOfFilter(b);
        return first != nullptr && second != nullptr && first->IsIgnoring(*second);
    }

    // FillDescription stores the component's this pointer as user data, and the cast here must
    // stay the reverse of that.
    CharacterController* OwnerOf(const physicskit::Controller& controller)
    {
        return static_cast<CharacterController*>(controller.userData);
    }

    // Runs inside the kit's move, so it only queues the hit; Move sends the messages once the
    // sweep has returned. Nothing is queued when no component on the object handles the message,
    // which spares the building of managed objects.
    void Record(const physicskit::ControllerHit& hit, Collider* collider)
    {
        CharacterController* self = hit.controller != nullptr ? OwnerOf(*hit.controller) : nullptr;
        if (self == nullptr || collider == nullptr || self->GetGameObjectPtr() == nullptr ||
            !self->GetGameObject().WillHandleMessage(EngineMessages::OnControllerColliderHit))
            return;
        ControllerHitRecord record;
        record.collider = collider;
        record.point = Vector3f((float)hit.worldPos.x, (float)hit.worldPos.y, (float)hit.worldPos.z);
        record.normal = hit.worldNormal;
        record.moveDirection = hit.dir;
        record.moveLength = hit.length;
        GetControllerHitReport().m_Records.push_back(record);
    }

    // Fields of the managed object are found by name and written through their address, so each
    // type written here must match the managed field. A field that is not found is left alone. The
    // result is null when the class is not known or the object could not be created.
    ScriptingObjectPtr BuildControllerColliderHit(CharacterController& controller, const ControllerHitRecord& record)
    {
        const PhysicsManagedClassLookup* lookup = GetPhysicsManagedClassLookup();
        if (lookup == nullptr || lookup->controllerColliderHit == nullptr)
            return nullptr;
        ScriptingObjectPtr hit = ScriptingObjectNew(lookup->controllerColliderHit);
        if (hit == nullptr)
            return nullptr;
        auto fieldAt = [&](const char* name) { return ManagedFieldAddress(lookup->controllerColliderHit, hit, name); };
        if (char* p = fieldAt("m_Controller"))
            *reinterpret_cast<ScriptingObjectPtr*>(p) = GetOrCreateManagedWrapper(&controller);
        if (char* p = fieldAt("m_Collider"))
            *reinterpret_cast<ScriptingObjectPtr*>(p) = GetOrCreateManagedWrapper(record.collider);
        if (char* p = fieldAt("m_Point"))
            *reinterpret_cast<Vector3f*>(p) = record.point;
        if (char* p = fieldAt("m_Normal"))
            *reinterpret_cast<Vector3f*>(p) = record.normal;
        if (char* p = fieldAt("m_MoveDirection"))
            *reinterpret_cast<Vector3f*>(p) = record.moveDirection;
        if (char* p = fieldAt("m_MoveLength"))
            *reinterpret_cast<float*>(p) = record.moveLength;
        if (char* p = fieldAt("m_Push"))
            *reinterpret_cast<int32_t*>(p) = 0;
        return hit;
    }

    // Prefers the manager's default material and falls back to the first one the kit lists. The
    // result stays null when neither exists.
    physicskit::Material* DefaultKitMaterial()
    {
        if (const PhysicsManager* manager = GetPhysicsManagerIfExists())
            if (const PhysicMaterial* material = manager->GetCachedDefaultMaterial())
                if (material->GetKitMaterial() != nullptr)
                    return material->GetKitMaterial();
        physicskit::Material* material = nullptr;
        if (physicskit::Physics* physics = GetPhysicsKitState().physics)
            physics->getMaterials(&material, 1);
        return material;
    }
}

// [SECTION] The kit callbacks
physicskit::QueryHitType ControllerContactFilter::preFilter(const physicskit::FilterData& filterData,
                                                            const physicskit::Shape* shape, const physicskit::RigidActor*,
                                                            uint16_t&)
{
    // The controller's own capsule is passed over by identity, before any of the lookups below.
    if (shape == m_Skip)
        return physicskit::kQueryHitNone;
    if (shape == nullptr)
        return physicskit::kQueryHitBlock;
    if (FilteredApart(filterData, shape->getQueryFilterData()))
        return physicskit::kQueryHitNone;
    const Collider* self = ColliderOfFilter(filterData);
    const Collider* other = static_cast<const Collider*>(shape->userData);
    // Colliders on the controller's object or anywhere beneath it do not block it. The walk climbs
    // from the other collider: for a hand under an arm under the controller it visits hand, arm,
    // controller and stops there. A collider on a parent of the controller still blocks, since its
    // walk never comes down to the controller.
    if (self != nullptr && other != nullptr && self->GetGameObjectPtr() != nullptr && other->GetGameObjectPtr() != nullptr)
    {
        const Transform* own = self->GetGameObject().QueryTransform();
        for (const Transform* t = other->GetGameObject().QueryTransform(); t != nullptr && own != nullptr; t = t->GetParent())
            if (t == own)
                return physicskit::kQueryHitNone;
    }
    return physicskit::kQueryHitBlock;
}

// False lets the two controllers pass through each other. The layer mask is tested first: a second
// controller on layer 8 needs bit 256 in the first one's mask. When either shape is missing the
// answer is true, because there is no filter data to compare.
bool ControllerFilterCallback::filter(const physicskit::Controller& a, const physicskit::Controller& b)
{
    const CharacterController* first = OwnerOf(a);
    const CharacterController* second = OwnerOf(b);
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    if (first != nullptr && second != nullptr && manager != nullptr && first->GetGameObjectPtr() != nullptr &&
        second->GetGameObjectPtr() != nullptr &&
        !(manager->GetLayerCollisionMask(first->GetGameObject().GetLayer()) & (1u << (second->GetGameObject().GetLayer() & 31))))
        return false;
    if (first == nullptr || second == nullptr || first->GetShape() == nullptr || second->GetShape() == nullptr)
        return true;
    return !FilteredApart(first->GetShape()->getQueryFilterData(), second->GetShape()->getQueryFilterData());
}

void ControllerHitReport::onShapeHit(const physicskit::ControllerShapeHit& hit)
{
    Record(hit, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
}

// The other controller is itself a Collider, so its component is recorded as the collider that was
// hit.
void ControllerHitReport::onControllerHit(const physicskit::ControllersHit& hit)
{
    Record(hit, hit.other != nullptr ? OwnerOf(*hit.other) : nullptr);
}

// One report serves every controller, and its address goes into each description. Being a function
// static, it keeps that address for the rest of the program.
ControllerHitReport& GetControllerHitReport()
{
    static ControllerHitReport report;
    return report;
}

ControllerFilterCallback& GetControllerFilterCallback()
{
    static ControllerFilterCallback callback;
    return callback;
}

// [SECTION] Construction and class
CharacterController::CharacterController(MemLabelIdentifier label, CreationMode mode)
    : Collider(label, mode), m_Controller(nullptr), m_MinMoveDistance(0.001f), m_SkinWidth(0.08f), m_SlopeLimit(45.0f),
      m_StepOffset(0.3f), m_Height(2.0f), m_Radius(0.3f), m_Center(0, 0, 0), m_DetectCollisions(true), m_VerticalSpeed(0.0f),
      m_Velocity(0, 0, 0), m_CollisionFlags(0), m_LastMoveTime(0.0)
{
}

CharacterController::~CharacterController() {}

void CharacterController::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*TypeOf<CharacterController>(), EngineMessages::OnAnimatorMoveBuiltin,
                                                &OnControllerAnimatorMove, TypeOf<RootMotionData>());
    // Creates the static callback object during class setup; the next line does the same for the
    // report and empties its list.
    GetControllerFilterCallback();
    GetControllerHitReport().m_Records.clear();
}

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Version 2 marks data whose slope limit needs no conversion. For older data the limit is
    // capped at the end: a stored 60 becomes 45, while 30 stays. The strings are the stored names,
    // so changing one loses the value in existing data.
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit");
    transfer.Transfer(m_StepOffset, "m_StepOffset");
    transfer.Transfer(m_SkinWidth, "m_SkinWidth");
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
    // Version 1 allowed slopes the controller no longer walks.
    if (TransferFunction::IsConvertingRead() && transfer.IsStoredVersionAtMost(1) && m_SlopeLimit > kOlderSlopeLimitCeiling)
        m_SlopeLimit = kOlderSlopeLimitCeiling;
}
MORVA_IMPLEMENT_TRANSFERS(CharacterController)

// [SECTION] Life
void CharacterController::AwakeAfterLoad(int mode)
{
    // Only an active object gets a controller. It is made before the base class awakes, so m_Shape
    // is already set when that code runs.
    GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
        CreateShape(nullptr);
    Super::AwakeAfterLoad(mode);
}

// The values repeat those of the constructor and have to change together with them.
void CharacterController::Reset()
{
    Super::Reset();
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0, 0, 0);
}

void CharacterController::ResetToContext()
{
    GameObject* go = GetGameObjectPtr();
    Renderer* renderer = go != nullptr ? go->QueryComponent<Renderer>() : nullptr;
    AABB bounds;
    // The bounds are read only when a renderer exists, and a zero extent counts as having none.
    const bool hasBounds = renderer != nullptr && !((bounds = renderer->GetLocalAABB()).m_Extent == Vector3f(0, 0, 0));
    if (hasBounds)
    {
        // Sizes are measured from the local origin, as m_Center is not changed here. Bounds
        // centred on the origin with extents 0.5, 1, 0.5 give radius 0.5 and height 2.
        SetRadius(fmaxf(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z));
        SetHeight(2.0f * (bounds.m_Center.y + bounds.m_Extent.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
}

Vector3f CharacterController::WorldCenter() const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

// Splits the scaled capsule into a radius and the cylinder between its caps. With radius 0.3,
// height 2 and scale (1, 2, 3) the radius is 0.9 and the cylinder 4 - 1.8 = 2.2. When the caps
// alone exceed the height, the cylinder shrinks to the minimum and the capsule is nearly a sphere.
// The sign of a mirrored scale is dropped.
void CharacterController::GetEffectiveCapsule(float& radius, float& cylinderHeight) const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
    const float r = m_Radius * fmaxf(fabsf(s.x), fabsf(s.z));
    const float h = fmaxf(fabsf(m_Height * s.y), kMinimumCapsule) - 2.0f * r;
    radius = r >= kMinimumCapsule ? r : kMinimumCapsule;
    cylinderHeight = h >= kMinimumCapsule ? h : kMinimumCapsule;
}

bool CharacterController::FillDescription(physicskit::CapsuleControllerDesc& desc) const
{
    const Vector3f centre = WorldCenter();
    desc.position = physicskit::ExtendedVec3(centre.x, centre.y, centre.z);
    // Up is the world's y axis whatever the object's rotation, so turning the object does not tilt
    // the capsule.
    desc.upDirection = Vector3f(0, 1, 0);
    // The kit takes the cosine of the limit: 45 degrees gives about 0.707 and 60 gives 0.5. Just
    // past 90 degrees the cosine turns negative and is raised to 0.
    desc.slopeLimit = fmaxf(cosf(m_SlopeLimit / 360.0f * 2.0f * kPi), 0.0f);
    desc.invisibleWallHeight = 0.0f;
    desc.maxJumpHeight = 0.0f;
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = kDescriptionDensity;
    desc.scaleCoeff = kDescriptionScaleCoefficient;
    desc.volumeGrowth = kDescriptionVolumeGrowth;
    desc.reportCallback = &GetControllerHitReport();
    desc.behaviorCallback = nullptr;
    desc.nonWalkableMode = physicskit::kNonWalkablePreventClimbing;
    desc.material = DefaultKitMaterial();
    desc.userData = const_cast<CharacterController*>(this);
    desc.type = physicskit::kControllerCapsule;
    // The height handed over is that of the cylinder without its caps, the same meaning
    // UpdateShapeGeometry uses.
    GetEffectiveCapsule(desc.radius, desc.height);
    desc.climbingMode = physicskit::kClimbingConstrained;
    return desc.isValid();
}

void CharacterController::ReportInvalidDescription() const
{
    float radius, height;
    GetEffectiveCapsule(radius, height);
    // Each entry is tested on its own, so one call can log several messages. The negated
    // comparisons also catch NaN. For the step offset, an unscaled default capsule allows up to
    // 1.4 + 2 * 0.3 = 2.
    const struct
    {
        bool applies;
        bool warning;
        const char* text;
    } reasons[] = {
        {m_SlopeLimit > 90.0f, false, "Slope Limit must be smaller than 90 degrees."},
        {m_SlopeLimit < 0.0f, true, "Slope Limit should be positive or zero, clamping to zero."},
        {!(m_SkinWidth > 0.0f), false, "Skin Width must be positive."},
        {!(m_StepOffset > 0.0f), false, "Step Offset must be positive."},
        {m_StepOffset > height + 2.0f * radius, false, "Step Offset must be less or equal to <scaled Height> + <scaled Radius> * 2"},
    };
    bool reported = false;
    for (const auto& reason : reasons)
    {
        if (!reason.applies)
            continue;
        if (reason.warning)
            WarningStringObject(reason.text, GetInstanceID());
        else
            ErrorStringObject(reason.text, GetInstanceID());
        reported = true;
    }
    // Logged when no entry of the table applied.
    if (!reported)
        ErrorStringObject("Uncaught error", GetInstanceID());
}

void CharacterController::CreateShape(Rigidbody*)
{
    PhysicsKitState& kit = GetPhysicsKitState();
    physicskit::CapsuleControllerDesc desc;
    const bool valid = FillDescription(desc);
    // The old controller goes even if the new description is invalid or the kit has no manager.
    // The component is then left without a controller, a state that Move, TransformChanged and
    // UpdateShapeGeometry test for.
    ReleaseShape();
    if (kit.controllerManager == nullptr)
        return;
    if (!valid)
    {
        ReportInvalidDescription();
        return;
    }
    m_Controller = kit.controllerManager->createController(desc);
    if (m_Controller == nullptr)
        return;
    physicskit::Shape* shape = nullptr;
    m_Controller->getActor()->getShapes(&shape, 1);
    m_Shape = shape;
    // The contact filter and the hit report get back from a kit shape to its collider through this
    // pointer.
    m_Shape->userData = this;
    OnLayersChanged();
    SetCollisionsDisabled(!m_DetectCollisions);
    // Has to name the current shape, so it is set with each new controller and cleared in
    // ReleaseShape.
    m_ContactFilter.m_Skip = m_Shape;
}

// Resizes the live controller in place. Without one there is nothing to do, as CreateShape
// computes the sizes afresh.
void CharacterController::UpdateShapeGeometry()
{
    if (m_Controller == nullptr)
        return;
    float radius, height;
    GetEffectiveCapsule(radius, height);
    m_Controller->setRadius(radius);
    m_Controller->setHeight(height);
}

// The shape came from the controller's actor, so it gets no release of its own; its pointers are
// cleared with the controller to keep them from dangling. Calling this again does nothing more.
void CharacterController::ReleaseShape()
{
    if (m_Controller != nullptr)
        m_Controller->release();
    m_Controller = nullptr;
    m_Shape = nullptr;
    m_ContactFilter.m_Skip = nullptr;
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    m_IsTrigger = false;
}

AABB CharacterController::GetBounds() const
{
    if (m_Shape == nullptr)
        return Super::GetBounds();
    float radius, height;
    GetEffectiveCapsule(radius, height);
    // Half the height is one cap plus half the cylinder: 0.3 + 0.5 * 1.4 = 1 for the unscaled
    // defaults, half of their height 2.
    return AABB(WorldCenter(), Vector3f(radius, radius + 0.5f * height, radius));
}

void CharacterController::TransformChanged(uint32_t changeMask)
{
    if (m_Controller == nullptr)
        return;
    if (changeMask & kColliderScaleChanged)
        UpdateShapeGeometry();
    if (changeMask & kColliderPositionChanged)
    {
        const Vector3f centre = WorldCenter();
        // Places the controller directly, with no sweep and no hits. The fall speed is dropped so
        // that a relocated character does not go on with its earlier fall.
        m_Controller->setPosition(physicskit::ExtendedVec3(centre.x, centre.y, centre.z));
        m_VerticalSpeed = 0.0f;
    }
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    UpdateShapeGeometry();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    UpdateShapeGeometry();
}

// [SECTION] Moves
uint8_t CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    const physicskit::ExtendedVec3 before = m_Controller->getPosition();

    physicskit::ControllerFilters filters;
    // The filter set only points at this local copy, which therefore has to outlive the move call
    // below.
    const physicskit::FilterData queryData = m_Shape->getQueryFilterData();
    filters.filterData = &queryData;
    filters.filterCallback = &m_ContactFilter;
    filters.cctFilterCallback = &GetControllerFilterCallback();
    filters.filterFlags = kControllerQueryFlags;

    const TimeManager* time = GetTimeManagerIfExists();
    const double now = time != nullptr ? time->GetTime() : 0.0;
    // The time since this controller's last move, not the frame's delta: moves at 10.00 and 10.02
    // give 0.02. A last time of 0 stands for no earlier move and gives 0.
    const float elapsed = m_LastMoveTime > 0.0 ? (float)(now - m_LastMoveTime) : 0.0f;
    m_LastMoveTime = now;
    const uint8_t flags = m_Controller->move(displacement, m_MinMoveDistance, elapsed, filters);

    // Scripts may move again from their callbacks: those moves collect their own hits.
    dynamic_array<ControllerHitRecord> records(kMemPhysics);
    records.swap(GetControllerHitReport().m_Records);
    const int previous = SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() | kCallbackRestrictionPhysicsAndAnimationEvents);
    // A message handler may destroy this component. The ID can still be looked up afterwards,
    // while the members could no longer be read.
    const InstanceID self = GetInstanceID();
    for (const ControllerHitRecord& record : records)
    {
        MessageData data;
        data.type = EngineMessages::OnControllerColliderHit.parameterType;
        data.managedObject = BuildControllerColliderHit(*this, record);
        SendMessageToGameObject(EngineMessages::OnControllerColliderHit, data);
        if (Object::IDToPointer(self) == nullptr)
        {
            // The restriction flags are restored on this early exit too; no member is touched
            // after the object is gone.
            SetCallbackRestrictionFlags(previous);
            return flags;
        }
    }
    SetCallbackRestrictionFlags(previous);
    // A handler can also leave the component alive but without its controller, and then there is
    // no position to read.
    if (m_Controller == nullptr)
        return flags;

    m_CollisionFlags = flags;
    // Landing ends the fall, while an upward speed is kept.
    if ((flags & physicskit::kControllerCollisionDown) && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    // Read after the messages, so the distance includes any moves that handlers made in between.
    // Moving 0.1 in a 0.02 s frame gives a velocity of 5.
    const physicskit::ExtendedVec3 after = m_Controller->getPosition();
    const Vector3f moved((float)(after.x - before.x), (float)(after.y - before.y), (float)(after.z - before.z));
    m_Velocity = moved * (time != nullptr ? time->GetInverseDeltaTime() : 0.0f);

    Transform* transform = GetGameObject().QueryTransform();
    MessageHandler& handler = GetMessageHandler();
    const int classIndex = TypeOf<CharacterController>()->runtimeTypeIndex;
    // SetPosition would otherwise come back through TransformChanged, which places the controller
    // again and zeroes m_VerticalSpeed. The switch works on the whole class, so it must be turned
    // on again right after the write.
    handler.SetMessageEnabled(classIndex, EngineMessages::OnTransformChanged, false);
    const Vector3f target((float)after.x, (float)after.y, (float)after.z);
    // The controller's position is the capsule's centre, so the transform is shifted by the
    // centre's offset from it. With the centre at y 1 and the target at y 1.5, the transform rises
    // by 0.5.
    transform->SetPosition(transform->GetPosition() + (target - transform->TransformPoint(m_Center)));
    handler.SetMessageEnabled(classIndex, EngineMessages::OnTransformChanged, true);
    return flags;
}

void CharacterController::OnAnimatorMoveBuiltin(RootMotionData& motion)
{
    if (!GetEnabled())
        return;
    const TimeManager* time = GetTimeManagerIfExists();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const PhysicsManager* manager = GetPhysicsManagerIfExists();
    // Gravity builds up over the calls, even at weight 0, until a move touches ground or the
    // transform is moved from elsewhere.
    m_VerticalSpeed += dt * (manager != nullptr ? manager->GetGravity().y : 0.0f);
    const float w = fminf(fmaxf(motion.gravityWeight, 0.0f), 1.0f);
    Vector3f displacement = motion.deltaPosition;
    // The weight blends fall and animation on y only. With dt 0.02, speed -5, weight 0.5 and an
    // animated 0.04, the step is -0.05 + 0.02 = -0.03.
    displacement.y = dt * m_VerticalSpeed * w + motion.deltaPosition.y * (1.0f - w);
    const InstanceID self = GetInstanceID();
    Move(displacement);
    // Move sends messages, so the component may be gone by now.
    if (Object::IDToPointer(self) == nullptr)
        return;
    if (GameObject* go = GetGameObjectPtr())
        if (Transform* transform = go->QueryTransform())
            transform->SetRotation(motion.targetRotation);
    // Stays as it was when the component is disabled or did not survive the move.
    motion.didApply = 1;
}
