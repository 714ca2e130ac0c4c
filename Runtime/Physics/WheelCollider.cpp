/*
 * Connects a wheel component to the kit vehicle of the nearest Rigidbody and keeps the kit's wheel
 * records in step with the component's fields. CreateShape finds the body and either reuses a
 * disabled wheel slot or has AddWheel replace the vehicle with one that has a wheel more;
 * ReleaseShape disables the slot and frees the vehicle with its last enabled wheel. Setters store
 * a value first and write it to the kit when m_WheelIndex names a live wheel. Friction takes
 * another path: the kit holds a pointer to m_Friction and hands it to ComputeTireForce.
 */
#include "Runtime/Physics/WheelCollider.h"

#include <math.h>
#include <string.h>

#include "Platform/PhysicsKit/PhysicsKitVehicle.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/VehiclesModule.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(WheelCollider, 146, &WheelCollider::InitializeClass, nullptr, nullptr);

namespace
{
    const float kWheelMinimum = 1e-5f;
    const float kWheelMinimumDampingRate = 0.001f;
    const float kWheelWidth = 0.1f;
    const float kWheelMaxBrakeTorque = 1500.0f;
    const float kWheelSetUpDampingRate = 0.25f;
    const float kWheelMinLongSlipDenominator = 4.0f;
    const float kWheelSubStepThreshold = 5.0f;
    const uint32_t kWheelSubStepsBelow = 5;
    const uint32_t kWheelSubStepsAbove = 1;
    const int32_t kWheelNoShape = 255;
    const Vector3f kWheelTravelDirection(0.0f, -1.0f, 0.0f);
    const uint32_t kWheelHandleShift = 16;
    // Leaves out the scale and parent bits, so a changed centre moves the wheel without rewriting
    // radius and travel or looking for another body.
    const uint32_t kWheelTransformMask = kColliderPositionChanged | kColliderRotationChanged;

    const WheelFrictionCurve kForwardFrictionDefault = {0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    const WheelFrictionCurve kSidewaysFrictionDefault = {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

    bool WheelFinite(float v) { return __builtin_isfinite(v); }
    float WheelSign(float v) { return v < 0.0f ? -1.0f : 1.0f; }

    // Raw memory with the results constructed in place, so it must go back through
    // FreeWheelResults, which uses the same memory label. That function runs no destructors.
    physicskit::WheelQueryResult* AllocateWheelResults(uint32_t count)
    {
        void* block = MORVA_MALLOC(kMemPhysics, sizeof(physicskit::WheelQueryResult) * count);
        physicskit::WheelQueryResult* results = static_cast<physicskit::WheelQueryResult*>(block);
        for (uint32_t i = 0; i < count; ++i)
            new (&results[i]) physicskit::WheelQueryResult();
        return results;
    }
}

namespace
{
    void OnWheelLayersChanged(Object* receiver, int, MessageData&) { static_cast<WheelCollider*>(receiver)->UpdateWheelLayer(); }
}

void WheelCollider::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*TypeOf<WheelCollider>(), EngineMessages::OnLayersChanged, &OnWheelLayersChanged,
                                                nullptr);
}

// Replaces word0 alone: the other words hold the collider's address and the vehicle handle, which
// the ray pre-filter still needs.
void WheelCollider::UpdateWheelLayer()
{
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    GameObject* go = GetGameObjectPtr();
    if (vehicle == nullptr || m_WheelIndex == kNoWheel || go == nullptr)
        return;
    physicskit::FilterData data = vehicle->mWheelsSimData.getSceneQueryFilterData((uint32_t)m_WheelIndex);
    data.word0 = go->GetLayer();
    vehicle->mWheelsSimData.setSceneQueryFilterData((uint32_t)m_WheelIndex, data);
}

void FreeWheelResults(physicskit::WheelQueryResult* results)
{
    if (results != nullptr)
        MORVA_FREE(kMemPhysics, results);
}

float WheelFrictionCurve::Evaluate(float slip) const
{
    // For a peak slip of 0 this branch is not taken by a slip of zero or more, so the division
    // below it does not meet a zero.
    if (slip < m_ExtremumSlip)
    {
        const float t = slip / m_ExtremumSlip;
        return m_ExtremumValue * (t + t * t - t * t * t);
    }
    // Getting in here means the peak slip <= slip < the asymptote slip, so the divisor is positive
    // even when the two limits were given equal or swapped: then this branch is skipped.
    if (slip < m_AsymptoteSlip)
    {
        const float t = (slip - m_ExtremumSlip) / (m_AsymptoteSlip - m_ExtremumSlip);
        return m_ExtremumValue + (m_AsymptoteValue - m_ExtremumValue) * (3.0f * t * t - 2.0f * t * t * t);
    }
    return m_AsymptoteValue;
}

WheelCollider::WheelCollider(MemLabelIdentifier label, CreationMode mode)
    : Collider(label, mode),
      m_Center(0, 0, 0),
      m_Radius(0.5f),
      m_SuspensionDistance(0.3f),
      m_ForceAppPointDistance(0.0f),
      m_Mass(20.0f),
      m_WheelDampingRate(0.25f),
      m_Friction{kForwardFrictionDefault, kSidewaysFrictionDefault},
      m_AttachedRigidbody(nullptr),
      m_WheelIndex(kNoWheel)
{
    m_SuspensionSpring = JointSpring{0.0f, 0.0f, 0.0f};
}

WheelCollider::~WheelCollider() {}

// Differs from the constructor just in the spring, which starts there at zeros. The fields are
// written directly, so spring, radius and mass do not reach an existing kit wheel from here.
void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Radius = 0.5f;
    m_SuspensionSpring = JointSpring{35000.0f, 4500.0f, 0.5f};
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_Friction[0] = kForwardFrictionDefault;
    m_Friction[1] = kSidewaysFrictionDefault;
}

void WheelCollider::CheckConsistency()
{
    Super::CheckConsistency();
    const float t = m_SuspensionSpring.targetPosition;
    // The target must lie in 0..1, because the travel is split into distance * (1 - t) and
    // distance * t, and one part would turn negative outside it. 1.7 becomes 1, and a value that
    // is not finite becomes 0.
    m_SuspensionSpring.targetPosition = !WheelFinite(t) ? 0.0f : t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
}

void WheelCollider::CleanupBeforeDestroy()
{
    // The vehicle refers to this object in its user data and its filter words, so the wheel is let
    // go before the base class cleans up. After Deactivate this finds no wheel and returns at
    // once.
    ReleaseShape();
    Super::CleanupBeforeDestroy();
}

void WheelCollider::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReleaseShape();
}

void WheelCollider::AwakeAfterLoad(int mode)
{
    // Without a kit wheel there is nothing to update; CreateShape reads the loaded fields when it
    // sets one up.
    if (m_WheelIndex != kNoWheel)
    {
        // The stored values through the setters: into the kit.
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionSpring(m_SuspensionSpring);
        SetSuspensionDistance(m_SuspensionDistance);
        SetForceAppPointDistance(m_ForceAppPointDistance);
        SetMass(m_Mass);
        SetWheelDampingRate(m_WheelDampingRate);
        SetForwardFriction(m_Friction[0]);
        SetSidewaysFriction(m_Friction[1]);
    }
    Super::AwakeAfterLoad(mode);
}

// [SECTION] Scaled values
float WheelCollider::GetScaleY() const
{
    const GameObject* go = GetGameObjectPtr();
    const Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetLossyScale().y : 1.0f;
}

// The absolute value lets a mirrored object keep a positive size: radius 0.5 at scale -2 gives
// 1.0. The minimum keeps a zero radius or scale from reaching the kit as 0.
float WheelCollider::GetScaledRadius() const { return fmaxf(fabsf(m_Radius * GetScaleY()), kWheelMinimum); }

float WheelCollider::GetScaledSuspensionDistance() const
{
    return fmaxf(fabsf(m_SuspensionDistance * GetScaleY()), kWheelMinimum);
}

// [SECTION] Attaching and detaching
Rigidbody* WheelCollider::FindRigidbody(Rigidbody* ignored) const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    Rigidbody* own = go->QueryComponent<Rigidbody>();
    if (own != nullptr && own != ignored)
        return own;
    for (Transform* parent = go->QueryTransform()->GetParent(); parent != nullptr; parent = parent->GetParent())
        if (GameObject* owner = parent->GetGameObjectPtr())
            if (Rigidbody* body = owner->QueryComponent<Rigidbody>())
                if (body != ignored)
                    return body;
    return nullptr;
}

// Goes through the attached body, so the result is null as soon as ForgetWheel has run, and a
// vehicle replaced by AddWheel is seen by its other wheels without further work.
physicskit::VehicleNoDrive* WheelCollider::GetVehicle() const
{
    return m_AttachedRigidbody != nullptr ? m_AttachedRigidbody->GetVehicle() : nullptr;
}

// Called for the wheel colliders found when a scene is created. Those that already have a wheel,
// or are inactive or disabled, are left as they are.
void WheelCollider::CreateShapeIfNeeded()
{
    GameObject* go = GetGameObjectPtr();
    if (m_WheelIndex == kNoWheel && go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
        CreateShape(nullptr);
}

void WheelCollider::CreateShape(Rigidbody* ignoredRigidbody)
{
    // An existing wheel is given up first, since the search below may lead to another body and the
    // old slot would stay enabled on the former one.
    if (m_WheelIndex != kNoWheel)
        ReleaseShape();
    Rigidbody* rigidbody = FindRigidbody(ignoredRigidbody);
    if (rigidbody == nullptr)
    {
        WarningStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    // The body has to create its actor before GetActor is tested and before a vehicle can be set
    // up on it.
    rigidbody->Create(true);
    // Set before the wheel is built, because GetVehicle and UpdateWheelGeometry go through this
    // field.
    m_AttachedRigidbody = rigidbody;
    if (rigidbody->GetActor() == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                          GetInstanceID());
        return;
    }
    if (physicskit::VehicleNoDrive* vehicle = rigidbody->GetVehicle())
        for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
            if (vehicle->mWheelsSimData.getIsWheelDisabled(i))
            {
                SetUpWheel(*rigidbody, *vehicle, i);
                if (VehiclesModule* module = GetVehiclesModule())
                    module->MarkVehicleDirty(rigidbody->GetVehicleHandle());
                return;
            }
    AddWheel(*rigidbody);
}

// A kit vehicle has a fixed number of wheels, so a new one with n + 1 is allocated, the old wheels
// are copied over, and the old vehicle is removed and freed at the end. This wheel becomes index
// n, and the other wheels keep their indices.
void WheelCollider::AddWheel(Rigidbody& rigidbody)
{
    VehiclesModule* module = GetVehiclesModule();
    physicskit::VehicleNoDrive* old = rigidbody.GetVehicle();
    const uint32_t n = old != nullptr ? old->getNbWheels() : 0;
    if (n == kMaxWheelsPerActor)
    {
        ErrorStringObject("Could not create wheel collider.  Maximum number of wheels per actor is 20.", GetInstanceID());
        return;
    }
    if (module == nullptr)
        return;
    physicskit::VehicleNoDrive* vehicle = physicskit::VehicleNoDrive::allocate(n + 1);
    if (vehicle == nullptr)
        return;
    physicskit::WheelQueryResult* results = AllocateWheelResults(n + 1);
    physicskit::WheelQueryResult* oldResults = rigidbody.GetWheelResults();
    // The old wheels keep their last contacts, so they do not count as untouched until the next
    // rays are cast.
    for (uint32_t i = 0; i < n && oldResults != nullptr; ++i)
        results[i] = oldResults[i];
    FreeWheelResults(oldResults);
    const int oldHandle = rigidbody.GetVehicleHandle();
    // The body must refer to the new vehicle and handle before SetUpWheel runs: the geometry code
    // finds the vehicle through the body, and the filter word is made from the handle.
    rigidbody.SetVehicle(vehicle, results);
    rigidbody.SetVehicleHandle(module->AddVehicle(*vehicle, n + 1, results));
    m_WheelIndex = (int)n;

    physicskit::VehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    sim.setMinLongSlipDenominator(kWheelMinLongSlipDenominator);
    if (old != nullptr)
    {
        sim.setTireLoadFilterData(old->mWheelsSimData.getTireLoadFilterData());
        for (uint32_t i = 0; i < n; ++i)
        {
            sim.copy(old->mWheelsSimData, i, i);
            // The user data has to be copied before SetUpWheel, because spreading the mass there
            // refreshes the geometry of the other wheels through it.
            vehicle->mWheelsDynData.setUserData(i, old->mWheelsDynData.getUserData(i));
            physicskit::FilterData data = old->mWheelsSimData.getSceneQueryFilterData(i);
            // This handle is temporary when an old vehicle exists. With three vehicles and old
            // handle 1, the new one gets 3 and writes 4 here; RemoveVehicle then moves it to 1 and
            // queues it, and the next Update writes 2.
            data.word2 = (data.word2 & 0xFFFFu) | ((uint32_t)(rigidbody.GetVehicleHandle() + 1) << kWheelHandleShift);
            sim.setSceneQueryFilterData(i, data);
        }
    }
    SetUpWheel(rigidbody, *vehicle, n);
    vehicle->setup(GetPhysicsKitState().physics, rigidbody.GetActor(), sim);
    vehicle->setToRestState();
    // Done after setToRestState, so that bringing the new vehicle to rest cannot undo the spin of
    // wheels that were already turning.
    for (uint32_t i = 0; i < n; ++i)
    {
        vehicle->mWheelsDynData.setWheelRotationSpeed(i, old->mWheelsDynData.getWheelRotationSpeed(i));
        vehicle->mWheelsDynData.setWheelRotationAngle(i, old->mWheelsDynData.getWheelRotationAngle(i));
        vehicle->mWheelsDynData.setTireForceShaderData(i, old->mWheelsDynData.getTireForceShaderData(i));
    }
    // The kit gets the address of the component's two curves and not a copy, so later changes to
    // m_Friction apply without another call.
    vehicle->mWheelsDynData.setTireForceShaderData(n, m_Friction);
    vehicle->mWheelsDynData.setTireForceShaderFunction(&WheelCollider::ComputeTireForce);
    if (old != nullptr)
    {
        // Comes after setup, since RemoveVehicle moves the new vehicle into the old one's place
        // and finds the rigidbody through its actor. The old vehicle is freed last because the
        // loops above still read it.
        module->RemoveVehicle(*old, oldHandle);
        old->free();
    }
}

// Fills one wheel slot from the component's fields, for a new vehicle as well as for a reused
// slot. The order matters: m_WheelIndex is set before the geometry is computed, and the user data
// before the masses are spread.
void WheelCollider::SetUpWheel(Rigidbody& rigidbody, physicskit::VehicleNoDrive& vehicle, uint32_t wheel)
{
    physicskit::VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    sim.enableWheel(wheel);
    // Applies to the whole vehicle and not to this wheel: five sub-steps below the speed threshold
    // of 5, one above it.
    sim.setSubStepCount(kWheelSubStepThreshold, kWheelSubStepsBelow, kWheelSubStepsAbove);
    m_WheelIndex = (int)wheel;
    const float distance = GetScaledSuspensionDistance();
    physicskit::VehicleSuspensionData suspension;
    suspension.springStrength = m_SuspensionSpring.spring;
    suspension.springDamperRate = m_SuspensionSpring.damper;
    // The travel is divided at the target position: 0.3 with a target of 0.25 leaves 0.225 for
    // compression and 0.075 for droop.
    suspension.maxCompression = distance * (1.0f - m_SuspensionSpring.targetPosition);
    suspension.maxDroop = distance * m_SuspensionSpring.targetPosition;
    // The whole body's mass is a first value; UpdateSprungMasses below replaces it with this
    // wheel's share when the module exists.
    suspension.sprungMass = rigidbody.GetMass();
    sim.setSuspensionData(wheel, suspension);
    physicskit::VehicleWheelData data;
    data.radius = GetScaledRadius();
    data.width = kWheelWidth;
    data.mass = fmaxf(m_Mass, kWheelMinimum);
    // Moment of inertia of a solid cylinder about its axle: mass 20 and radius 0.5 give 0.5 * 20 *
    // 0.25 = 2.5.
    data.moi = 0.5f * data.mass * data.radius * data.radius;
    data.dampingRate = kWheelSetUpDampingRate;
    data.maxBrakeTorque = kWheelMaxBrakeTorque;
    data.maxHandBrakeTorque = 0.0f;
    data.maxSteer = 0.0f;
    data.toeAngle = 0.0f;
    sim.setWheelData(wheel, data);
    sim.setTireData(wheel, physicskit::VehicleTireData());
    sim.setSuspTravelDirection(wheel, kWheelTravelDirection);
    UpdateWheelGeometry();
    vehicle.mWheelsDynData.setUserData(wheel, this);
    sim.setWheelShapeMapping(wheel, kWheelNoShape);
    GameObject* go = GetGameObjectPtr();
    // The words the ray pre-filter reads: the layer, the low part of this collider's address, the
    // handle + 1 in the high half, and the high part of the address.
    sim.setSceneQueryFilterData(wheel, physicskit::FilterData(go != nullptr ? go->GetLayer() : 0, ColliderLowWord(this),
                                                             (uint32_t)(rigidbody.GetVehicleHandle() + 1) << kWheelHandleShift,
                                                             ColliderHighWord(this)));
    if (VehiclesModule* module = GetVehiclesModule())
        module->UpdateSprungMasses(vehicle, rigidbody.GetMass());
    vehicle.mWheelsDynData.setTireForceShaderData(wheel, m_Friction);
}

// Computes the wheel's place relative to the body's centre of mass, in the body's rotated axes,
// together with the points where forces act. It returns without a change when there is no live
// wheel, so callers need not check first.
void WheelCollider::UpdateWheelGeometry()
{
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr || m_WheelIndex == kNoWheel || m_AttachedRigidbody->GetGameObjectPtr() == nullptr)
        return;
    const Transform& bodyTransform = *m_AttachedRigidbody->GetGameObject().QueryTransform();
    const Transform& ownTransform = *GetGameObject().QueryTransform();
    Vector3f bodyPosition;
    Quaternionf bodyRotation;
    bodyTransform.GetPositionAndRotation(bodyPosition, bodyRotation);
    // The pose has position and rotation but no scale, so the offset stays in world-sized units,
    // the same as the scaled radius and travel.
    const physicskit::Pose bodyPose(bodyPosition, bodyRotation);
    const Vector3f centreOfMass = bodyPose.TransformPoint(m_AttachedRigidbody->GetCenterOfMass());
    const Vector3f wheelCentre = ownTransform.TransformPoint(m_Center);
    const Vector3f offset = bodyPose.RotateInverse(wheelCentre - centreOfMass);
    const float distance = GetScaledSuspensionDistance();
    // The rest position lies below m_Center by the compression travel. With distance 0.3 and
    // target 0.25 that is 0.225, so full compression brings the wheel back up to m_Center.
    const Vector3f centreOffset = offset + kWheelTravelDirection * (distance * (1.0f - m_SuspensionSpring.targetPosition));
    physicskit::VehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const uint32_t wheel = (uint32_t)m_WheelIndex;
    sim.setWheelCentreOffset(wheel, centreOffset);
    const float forcePointDistance = m_ForceAppPointDistance * fabsf(GetScaleY());
    // At distance 0 the forces act at the bottom of the wheel. With radius 0.5 and distance 0.2
    // they act 0.3 below its centre, so larger distances raise the point.
    const Vector3f forcePoint = centreOffset + kWheelTravelDirection * (GetScaledRadius() - forcePointDistance);
    sim.setSuspForceAppPointOffset(wheel, forcePoint);
    sim.setTireForceAppPointOffset(wheel, forcePoint);
}

// Empties this wheel's slot but keeps the vehicle while another wheel is enabled, because the
// other wheels' indices must not shift. The empty slot waits for CreateShape to reuse it.
void WheelCollider::ReleaseShape()
{
    if (m_WheelIndex == kNoWheel)
        return;
    Rigidbody* rigidbody = m_AttachedRigidbody;
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle != nullptr)
    {
        const uint32_t wheel = (uint32_t)m_WheelIndex;
        // From here on GetWheelCollider returns null for this slot, and the cleared filter record
        // below drops the address of this object.
        vehicle->mWheelsDynData.setUserData(wheel, nullptr);
        vehicle->mWheelsSimData.disableWheel(wheel);
        vehicle->mWheelsSimData.setSceneQueryFilterData(wheel, physicskit::FilterData());
        bool allDisabled = true;
        for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
            allDisabled &= vehicle->mWheelsSimData.getIsWheelDisabled(i);
        if (allDisabled)
        {
            // The module compares the pointer and asks the vehicle for its wheel count, so it is
            // told before the vehicle is freed and before the handle becomes -1.
            if (VehiclesModule* module = GetVehiclesModule())
                module->RemoveVehicle(*vehicle, rigidbody->GetVehicleHandle());
            vehicle->free();
            FreeWheelResults(rigidbody->GetWheelResults());
            rigidbody->SetVehicle(nullptr, nullptr);
            rigidbody->SetVehicleHandle(-1);
        }
    }
    ForgetWheel();
}

// Drops the component's side alone and touches no kit object, so SceneReleased can use it on
// wheels whose vehicle it frees itself.
void WheelCollider::ForgetWheel()
{
    m_WheelIndex = kNoWheel;
    m_AttachedRigidbody = nullptr;
}

void WheelCollider::TransformChanged(uint32_t changeMask)
{
    if (changeMask & kColliderParentChanged)
    {
        GameObject* go = GetGameObjectPtr();
        // A new parent matters when it leads to another body; CreateShape then gives up the old
        // wheel itself. Inactive or disabled components do not attach.
        if (m_AttachedRigidbody != FindRigidbody(nullptr) && go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
            CreateShape(nullptr);
        return;
    }
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr || m_WheelIndex == kNoWheel)
        return;
    UpdateWheelGeometry();
    // A wheel that has moved changes the mass share of the others too, so the split is redone for
    // the whole vehicle.
    if (VehiclesModule* module = GetVehiclesModule())
        module->UpdateSprungMasses(*vehicle, m_AttachedRigidbody->GetMass());
    // Radius, inertia and travel depend on the scale but not on position or rotation.
    if (changeMask & kColliderScaleChanged)
    {
        UpdateWheelData();
        UpdateSuspensionTravel();
    }
    WakeBody();
}

// [SECTION] Kit records of the setters
void WheelCollider::UpdateForcePoints() { UpdateWheelGeometry(); }

void WheelCollider::UpdateWheelData()
{
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr || m_WheelIndex == kNoWheel)
        return;
    // Reads the record, changes four values and writes it back, so width, brake and steering
    // limits keep what SetUpWheel gave them.
    physicskit::VehicleWheelData data = vehicle->mWheelsSimData.getWheelData((uint32_t)m_WheelIndex);
    data.radius = GetScaledRadius();
    data.mass = fmaxf(m_Mass, kWheelMinimum);
    data.moi = 0.5f * data.mass * data.radius * data.radius;
    data.dampingRate = m_WheelDampingRate;
    vehicle->mWheelsSimData.setWheelData((uint32_t)m_WheelIndex, data);
}

void WheelCollider::UpdateSuspensionTravel()
{
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr || m_WheelIndex == kNoWheel)
        return;
    // Starting from the existing record keeps the sprung mass that UpdateSprungMasses worked out.
    physicskit::VehicleSuspensionData suspension = vehicle->mWheelsSimData.getSuspensionData((uint32_t)m_WheelIndex);
    const float distance = GetScaledSuspensionDistance();
    suspension.springStrength = m_SuspensionSpring.spring;
    suspension.springDamperRate = m_SuspensionSpring.damper;
    suspension.maxCompression = distance * (1.0f - m_SuspensionSpring.targetPosition);
    suspension.maxDroop = distance * m_SuspensionSpring.targetPosition;
    vehicle->mWheelsSimData.setSuspensionData((uint32_t)m_WheelIndex, suspension);
}

// A sleeping body would not respond to changed wheel values until something else woke it. Actors
// that are not in a scene are left out.
void WheelCollider::WakeBody()
{
    if (m_AttachedRigidbody != nullptr && m_AttachedRigidbody->GetActor() != nullptr &&
        m_AttachedRigidbody->GetActor()->getScene() != nullptr)
        m_AttachedRigidbody->GetActor()->wakeUp();
}

// [SECTION] Setters
void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (GetVehicle() == nullptr || m_WheelIndex == kNoWheel)
        return;
    TransformChanged(kWheelTransformMask);
    WakeBody();
}

void WheelCollider::SetRadius(float radius)
{
    // An equal value skips the clamping but not the kit update below, and AwakeAfterLoad relies on
    // this when it passes the stored fields back in. Negative or non-finite radii become 0.
    if (radius != m_Radius)
        m_Radius = !WheelFinite(radius) || radius < 0.0f ? 0.0f : radius;
    if (GetVehicle() == nullptr || m_WheelIndex == kNoWheel)
        return;
    UpdateForcePoints();
    UpdateWheelData();
    WakeBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    // Compared bit by bit, so 0.0 and -0.0 count as different. Just the target position is
    // limited; spring and damper are stored as given.
    if (memcmp(&spring, &m_SuspensionSpring, sizeof(JointSpring)) != 0)
    {
        m_SuspensionSpring = spring;
        const float t = spring.targetPosition;
        m_SuspensionSpring.targetPosition = !WheelFinite(t) ? 0.0f : t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    }
    if (GetVehicle() == nullptr || m_WheelIndex == kNoWheel)
        return;
    UpdateWheelGeometry();
    UpdateSuspensionTravel();
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance != m_SuspensionDistance)
        m_SuspensionDistance = !WheelFinite(distance) || distance <= 0.0f ? 0.0f : distance;
    if (GetVehicle() == nullptr || m_WheelIndex == kNoWheel)
        return;
    // Both calls are needed: the travel sets the wheel's rest offset as well as the compression
    // and droop limits.
    UpdateWheelGeometry();
    UpdateSuspensionTravel();
    WakeBody();
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    m_ForceAppPointDistance = distance;
    if (GetVehicle() == nullptr || m_WheelIndex == kNoWheel)
        return;
    UpdateForcePoints();
    WakeBody();
}

void WheelCollider::SetMass(float mass)
{
    // fmaxf returns the other operand for a NaN, so the result is at least the minimum even then.
    if (mass != m_Mass)
        m_Mass = fmaxf(mass, kWheelMinimum);
    if (GetVehicle() == nullptr || m_WheelIndex == kNoWheel)
        return;
    UpdateWheelData();
    WakeBody();
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    if (rate != m_WheelDampingRate)
        m_WheelDampingRate = fmaxf(rate, kWheelMinimumDampingRate);
    if (GetVehicle() == nullptr || m_WheelIndex == kNoWheel)
        return;
    UpdateWheelData();
    WakeBody();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // No kit record is written, because the kit already points to this array; waking the body is
    // enough for the new curve to take effect.
    m_Friction[0] = curve;
    WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_Friction[1] = curve;
    WakeBody();
}

// [SECTION] The tire function
void WheelCollider::ComputeTireForce(const void* shaderData, float, float longSlip, float latSlip, float wheelRadius,
                                     float tireLoad, float& wheelTorque, float& tireLongForce, float& tireLatForce,
                                     float& tireAlignMoment)
{
    const WheelFrictionCurve* curves = static_cast<const WheelFrictionCurve*>(shaderData);
    const WheelFrictionCurve& forward = curves[0];
    const WheelFrictionCurve& sideways = curves[1];
    const float f = WheelSign(longSlip) * forward.Evaluate(fabsf(longSlip));
    // The curves take a size without a sign, so the sign is put back here. The minus makes the
    // lateral force oppose the sideways slip.
    const float s = -WheelSign(latSlip) * sideways.Evaluate(fabsf(latSlip));
    float longitudinal = f * tireLoad;
    float lateral = s * tireLoad;
    // Each part is measured against its own peak, which turns the limit into an ellipse. At both
    // peaks e = 1 + 1 = 2, so both forces are scaled by 1 / sqrt(2), and 4000 becomes about 2828.
    const float fx = f / forward.m_ExtremumValue, sx = s / sideways.m_ExtremumValue;
    const float e = fx * fx + sx * sx;
    if (e > 1.0f)
    {
        const float scale = 1.0f / sqrtf(e);
        longitudinal *= scale;
        lateral *= scale;
    }
    // Stiffness comes after the limit, so it raises or lowers the grip limit itself and does not
    // change when the limit takes hold.
    tireLongForce = longitudinal * forward.m_Stiffness;
    tireLatForce = lateral * sideways.m_Stiffness;
    // The ground's force acts back on the wheel at its radius, hence the opposite sign.
    wheelTorque = -(tireLongForce * wheelRadius);
    tireAlignMoment = 0.0f;
}

// [SECTION] Serialized form: the component's fields, not the collider's material and trigger.
template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    Morva::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring");
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance");
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance");
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate");
    // The two array entries are stored under separate names, index 0 forward and index 1 sideways,
    // the order ComputeTireForce expects. The names identify the data and must stay the same for
    // stored wheels to load.
    transfer.Transfer(m_Friction[0], "m_ForwardFriction");
    transfer.Transfer(m_Friction[1], "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask | kTreatIntegerValueAsBoolean);
    // Pads the stream after the enabled flag so that the data that follows starts on an aligned
    // position.
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(WheelCollider)
