#include "Runtime/Physics/WheelCollider.h"

#include <math.h>
#include <string.h>

#include "Platform/PhysicsKit/PhysicsKitVehicles.h"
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
    const float kMinimumScaledLength = 1e-5f;
    const float kMinimumWheelMass = 1e-5f;
    const float kMinimumDampingRate = 0.001f;
    const float kWheelWidth = 0.1f;
    const float kMaxBrakeTorque = 1500.0f;
    const float kSubStepSpeedThreshold = 5.0f;
    const uint32_t kLowSpeedSubSteps = 5;
    const uint32_t kHighSpeedSubSteps = 1;
    const float kMinLongSlipDenominator = 4.0f;
    const Vector3f kTravelDirection(0.0f, -1.0f, 0.0f);
    const uint32_t kPositionAndRotation = kColliderPositionChanged | kColliderRotationChanged;
    const WheelFrictionCurve kDefaultForwardFriction = {0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    const WheelFrictionCurve kDefaultSidewaysFriction = {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

    bool IsFinite(float v) { return __builtin_isfinite(v); }
    float Clamp01(float v) { return !IsFinite(v) ? 0.0f : (v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v)); }

    void OnWheelLayersChanged(Object* receiver, int, MessageData&) { static_cast<WheelCollider*>(receiver)->OnWheelLayersChanged(); }

    Transform* TransformOf(const Morva::Component& component)
    {
        GameObject* go = component.GetGameObjectPtr();
        return go != nullptr ? go->QueryTransform() : nullptr;
    }
}

float WheelFrictionCurve::Evaluate(float s) const
{
    if (s < m_ExtremumSlip)
    {
        const float t = s / m_ExtremumSlip;
        return m_ExtremumValue * (t + t * t - t * t * t);
    }
    if (s < m_AsymptoteSlip)
    {
        const float t = (s - m_ExtremumSlip) / (m_AsymptoteSlip - m_ExtremumSlip);
        return m_ExtremumValue + (m_AsymptoteValue - m_ExtremumValue) * (3.0f * t * t - 2.0f * t * t * t);
    }
    return m_AsymptoteValue;
}

// [SECTION] Construction and class
WheelCollider::WheelCollider(MemLabelIdentifier label, CreationMode mode)
    : Collider(label, mode), m_Center(0, 0, 0), m_Radius(0.0f), m_SuspensionDistance(0.0f), m_ForceAppPointDistance(0.0f),
      m_Mass(0.0f), m_WheelDampingRate(0.0f), m_ForwardFriction(kDefaultForwardFriction),
      m_SidewaysFriction(kDefaultSidewaysFriction), m_AttachedRigidbody(nullptr), m_WheelIndex(kNoWheel)
{
}

void WheelCollider::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*TypeOf<WheelCollider>(), EngineMessages::OnLayersChanged, &::OnWheelLayersChanged,
                                                nullptr);
}

template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The collider's material and trigger fields are not part of a wheel.
    Morva::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring");
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance");
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance");
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate");
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", (TransferMetaFlags)(kHideInEditorMask | kTreatIntegerValueAsBoolean));
    transfer.Align();
}
MORVA_IMPLEMENT_TRANSFERS(WheelCollider)

// [SECTION] Life
void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Radius = 0.5f;
    m_SuspensionSpring.spring = 35000.0f;
    m_SuspensionSpring.damper = 4500.0f;
    m_SuspensionSpring.targetPosition = 0.5f;
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0.0f;
    m_Mass = 20.0f;
    m_WheelDampingRate = 0.25f;
    m_ForwardFriction = kDefaultForwardFriction;
    m_SidewaysFriction = kDefaultSidewaysFriction;
}

void WheelCollider::ResetToContext()
{
    JointSpring spring;
    spring.spring = 35000.0f;
    spring.damper = 4500.0f;
    spring.targetPosition = 0.5f;
    SetCenter(Vector3f(0, 0, 0));
    SetRadius(0.5f);
    SetSuspensionSpring(spring);
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0.0f);
    SetMass(20.0f);
    SetWheelDampingRate(0.25f);
    SetForwardFriction(kDefaultForwardFriction);
    SetSidewaysFriction(kDefaultSidewaysFriction);
}

void WheelCollider::CheckConsistency()
{
    Super::CheckConsistency();
    m_SuspensionSpring.targetPosition = Clamp01(m_SuspensionSpring.targetPosition);
}

void WheelCollider::AwakeAfterLoad(int mode)
{
    if (m_WheelIndex != kNoWheel)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionSpring(m_SuspensionSpring);
        SetSuspensionDistance(m_SuspensionDistance);
        SetForceAppPointDistance(m_ForceAppPointDistance);
        SetMass(m_Mass);
        SetWheelDampingRate(m_WheelDampingRate);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
    }
    Super::AwakeAfterLoad(mode);
}

void WheelCollider::CleanupBeforeDestroy()
{
    ReleaseShape();
    Super::CleanupBeforeDestroy();
}

void WheelCollider::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    ReleaseShape();
}

// [SECTION] Attaching and detaching
Rigidbody* WheelCollider::FindRigidbody(Rigidbody* ignoredRigidbody) const
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    Rigidbody* own = go->QueryComponent<Rigidbody>();
    if (own != nullptr && own != ignoredRigidbody)
        return own;
    const Transform* transform = go->QueryTransform();
    for (const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* parentObject = parent->GetGameObjectPtr();
        Rigidbody* body = parentObject != nullptr ? parentObject->QueryComponent<Rigidbody>() : nullptr;
        if (body != nullptr && body != ignoredRigidbody)
            return body;
    }
    return nullptr;
}

physicskit::VehicleNoDrive* WheelCollider::GetVehicle() const
{
    return m_WheelIndex != kNoWheel && m_AttachedRigidbody != nullptr ? m_AttachedRigidbody->GetVehicle() : nullptr;
}

void WheelCollider::CreateShapeIfNeeded()
{
    GameObject* go = GetGameObjectPtr();
    if (m_WheelIndex == kNoWheel && go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
        CreateShape(nullptr);
}

Rigidbody* WheelCollider::GetAttachedRigidbody() const
{
    return m_WheelIndex != kNoWheel ? m_AttachedRigidbody : m_RememberedRigidbody.Get();
}

void WheelCollider::CreateShape(Rigidbody* ignoredRigidbody)
{
    if (m_WheelIndex != kNoWheel)
        ReleaseShape();
    m_RememberedRigidbody = PPtr<Rigidbody>();
    Rigidbody* rigidbody = FindRigidbody(ignoredRigidbody);
    if (rigidbody == nullptr)
    {
        WarningStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    rigidbody->Create(true);
    m_RememberedRigidbody = PPtr<Rigidbody>(rigidbody);
    if (rigidbody->GetActor() == nullptr)
    {
        ErrorStringObject("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
                          GetInstanceID());
        return;
    }
    VehiclesModule* module = GetVehiclesModule();
    if (module == nullptr || !module->IsSceneReady())
        return;
    if (physicskit::VehicleNoDrive* vehicle = rigidbody->GetVehicle())
        for (uint32_t w = 0; w < vehicle->getNbWheels(); ++w)
            if (vehicle->mWheelsSimData.getIsWheelDisabled(w))
            {
                SetUpWheel(*rigidbody, *vehicle, (int)w);
                module->MarkVehicleDirty(rigidbody->GetVehicleHandle());
                return;
            }
    AddWheel(*rigidbody);
}

void WheelCollider::AddWheel(Rigidbody& rigidbody)
{
    using namespace physicskit;
    VehiclesModule& module = *GetVehiclesModule();
    VehicleNoDrive* old = rigidbody.GetVehicle();
    const uint32_t n = old != nullptr ? old->getNbWheels() : 0;
    if (n == kVehicleMaxWheels)
    {
        ErrorStringObject("Could not create wheel collider.  Maximum number of wheels per actor is 20.", GetInstanceID());
        return;
    }
    VehicleNoDrive* vehicle = VehicleNoDrive::allocate(n + 1);
    VehicleWheelsSimData* simData = VehicleWheelsSimData::allocate(n + 1);
    WheelQueryResult* results = static_cast<WheelQueryResult*>(MORVA_MALLOC(kMemPhysics, sizeof(WheelQueryResult) * (n + 1)));
    if (vehicle == nullptr || simData == nullptr || results == nullptr)
    {
        if (vehicle != nullptr)
            vehicle->free();
        if (simData != nullptr)
            simData->free();
        if (results != nullptr)
            MORVA_FREE(kMemPhysics, results);
        return;
    }
    for (uint32_t w = 0; w <= n; ++w)
    {
        memset(&results[w], 0, sizeof(WheelQueryResult));
        results[w].isInAir = true;
        results[w].tireSurfaceType = kVehicleNoSurfaceType;
        results[w].localPose = Pose::Identity();
    }
    WheelQueryResult* oldResults = rigidbody.GetWheelResults();
    for (uint32_t w = 0; w < n && oldResults != nullptr; ++w)
        results[w] = oldResults[w];
    if (oldResults != nullptr)
        MORVA_FREE(kMemPhysics, oldResults);

    const int oldHandle = rigidbody.GetVehicleHandle();
    rigidbody.SetVehicle(vehicle, results);
    const int handle = module.AddVehicle(vehicle, n + 1, results);
    rigidbody.SetVehicleHandle(handle);

    simData->setMinLongSlipDenominator(kMinLongSlipDenominator);
    if (old != nullptr)
    {
        simData->setTireLoadFilterData(old->mWheelsSimData.getTireLoadFilterData());
        for (uint32_t w = 0; w < n; ++w)
        {
            simData->copy(old->mWheelsSimData, w, w);
            vehicle->mWheelsDynData.setUserData(w, old->mWheelsDynData.getUserData(w));
            FilterData filter = old->mWheelsSimData.getSceneQueryFilterData(w);
            filter.word2 = VehicleFilterWord2(filter.word2, handle);
            simData->setSceneQueryFilterData(w, filter);
        }
    }
    vehicle->setup(GetPhysicsKitState().physics, rigidbody.GetActor(), *simData);
    simData->free();
    vehicle->setToRestState();
    SetUpWheel(rigidbody, *vehicle, (int)n);
    for (uint32_t w = 0; w < n; ++w)
    {
        vehicle->mWheelsDynData.setWheelRotationSpeed(w, old->mWheelsDynData.getWheelRotationSpeed(w));
        vehicle->mWheelsDynData.setWheelRotationAngle(w, old->mWheelsDynData.getWheelRotationAngle(w));
        vehicle->mWheelsDynData.setTireForceShaderData(w, old->mWheelsDynData.getTireForceShaderData(w));
    }
    vehicle->mWheelsDynData.setTireForceShaderData(n, &m_ForwardFriction);
    vehicle->mWheelsDynData.setTireForceShaderFunction(&WheelCollider::ComputeTireForce);
    if (old != nullptr)
    {
        module.RemoveVehicle(old, oldHandle);
        old->free();
    }
}

void WheelCollider::SetUpWheel(Rigidbody& rigidbody, physicskit::VehicleNoDrive& vehicle, int wheel)
{
    using namespace physicskit;
    VehicleWheelsSimData& sim = vehicle.mWheelsSimData;
    const uint32_t w = (uint32_t)wheel;
    sim.enableWheel(w);
    sim.setSubStepCount(kSubStepSpeedThreshold, kLowSpeedSubSteps, kHighSpeedSubSteps);
    m_WheelIndex = wheel;
    m_AttachedRigidbody = &rigidbody;
    m_RememberedRigidbody = PPtr<Rigidbody>(&rigidbody);

    const float distance = GetScaledSuspensionDistance();
    VehicleSuspensionData suspension;
    suspension.springStrength = m_SuspensionSpring.spring;
    suspension.springDamperRate = m_SuspensionSpring.damper;
    suspension.maxCompression = distance * (1.0f - m_SuspensionSpring.targetPosition);
    suspension.maxDroop = distance * m_SuspensionSpring.targetPosition;
    suspension.sprungMass = rigidbody.GetMass();
    sim.setSuspensionData(w, suspension);

    VehicleWheelData data;
    data.radius = GetScaledRadius();
    data.width = kWheelWidth;
    data.mass = m_Mass > kMinimumWheelMass ? m_Mass : kMinimumWheelMass;
    data.moi = 0.5f * data.mass * data.radius * data.radius;
    // The stored rate at once: a wheel attached after its load would otherwise keep 0.25.
    data.dampingRate = m_WheelDampingRate > kMinimumDampingRate ? m_WheelDampingRate : kMinimumDampingRate;
    data.maxBrakeTorque = kMaxBrakeTorque;
    data.maxHandBrakeTorque = 0.0f;
    data.maxSteer = 0.0f;
    data.toeAngle = 0.0f;
    sim.setWheelData(w, data);
    sim.setTireData(w, VehicleTireData());
    sim.setSuspTravelDirection(w, kTravelDirection);
    UpdateWheelGeometry();
    vehicle.mWheelsDynData.setUserData(w, this);
    sim.setWheelShapeMapping(w, (int32_t)kVehicleNoWheelShape);
    const uint32_t layer = GetGameObjectPtr() != nullptr ? (GetGameObject().GetLayer() & kFilterLayerMask) : 0;
    sim.setSceneQueryFilterData(w, FilterData(layer, ColliderLowWord(this), VehicleFilterWord2(0, rigidbody.GetVehicleHandle()),
                                              ColliderHighWord(this)));
    if (VehiclesModule* module = GetVehiclesModule())
        module->UpdateSprungMasses(vehicle, rigidbody.GetMass());
    vehicle.mWheelsDynData.setTireForceShaderData(w, &m_ForwardFriction);
}

void WheelCollider::ReleaseShape()
{
    if (m_WheelIndex == kNoWheel)
        return;
    if (physicskit::VehicleNoDrive* vehicle = GetVehicle())
    {
        const uint32_t w = (uint32_t)m_WheelIndex;
        vehicle->mWheelsDynData.setUserData(w, nullptr);
        vehicle->mWheelsSimData.disableWheel(w);
        vehicle->mWheelsSimData.setSceneQueryFilterData(w, physicskit::FilterData());
        bool anyEnabled = false;
        for (uint32_t i = 0; i < vehicle->getNbWheels() && !anyEnabled; ++i)
            anyEnabled = !vehicle->mWheelsSimData.getIsWheelDisabled(i);
        if (!anyEnabled)
        {
            if (VehiclesModule* module = GetVehiclesModule())
                module->RemoveVehicle(vehicle, m_AttachedRigidbody->GetVehicleHandle());
            vehicle->free();
            m_AttachedRigidbody->ClearVehicle();
        }
    }
    ForgetWheel();
}

void WheelCollider::ForgetWheel()
{
    m_WheelIndex = kNoWheel;
    m_AttachedRigidbody = nullptr;
    m_RememberedRigidbody = PPtr<Rigidbody>();
}

// [SECTION] Geometry
float WheelCollider::GetScaledRadius() const
{
    const Transform* transform = TransformOf(*this);
    const float sy = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    return fmaxf(fabsf(m_Radius * sy), kMinimumScaledLength);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    const Transform* transform = TransformOf(*this);
    const float sy = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    return fmaxf(fabsf(m_SuspensionDistance * sy), kMinimumScaledLength);
}

float WheelCollider::GetScaledForceAppPointDistance() const
{
    const Transform* transform = TransformOf(*this);
    const float sy = transform != nullptr ? transform->GetLossyScale().y : 1.0f;
    return m_ForceAppPointDistance * fabsf(sy);
}

void WheelCollider::UpdateWheelGeometry()
{
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    const Transform* bodyTransform = m_AttachedRigidbody != nullptr ? TransformOf(*m_AttachedRigidbody) : nullptr;
    const Transform* transform = TransformOf(*this);
    if (vehicle == nullptr || bodyTransform == nullptr || transform == nullptr)
        return;
    const physicskit::Pose bodyPose(bodyTransform->GetPosition(), bodyTransform->GetRotation());
    const Vector3f centreOfMass = bodyPose.TransformPoint(m_AttachedRigidbody->GetCenterOfMass());
    const Vector3f wheel = transform->TransformPoint(m_Center);
    const Vector3f offset = bodyPose.RotateInverse(wheel - centreOfMass);
    const float distance = GetScaledSuspensionDistance();
    const Vector3f centre = offset + kTravelDirection * (distance * (1.0f - m_SuspensionSpring.targetPosition));
    const Vector3f forcePoint = centre + kTravelDirection * (GetScaledRadius() - GetScaledForceAppPointDistance());
    physicskit::VehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    const uint32_t w = (uint32_t)m_WheelIndex;
    sim.setWheelCentreOffset(w, centre);
    sim.setSuspForceAppPointOffset(w, forcePoint);
    sim.setTireForceAppPointOffset(w, forcePoint);
}

void WheelCollider::ApplyWheelData()
{
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    const uint32_t w = (uint32_t)m_WheelIndex;
    physicskit::VehicleWheelData data = vehicle->mWheelsSimData.getWheelData(w);
    data.radius = GetScaledRadius();
    data.moi = 0.5f * data.mass * data.radius * data.radius;
    vehicle->mWheelsSimData.setWheelData(w, data);
}

void WheelCollider::ApplySuspensionTravel()
{
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    const uint32_t w = (uint32_t)m_WheelIndex;
    const float distance = GetScaledSuspensionDistance();
    physicskit::VehicleSuspensionData suspension = vehicle->mWheelsSimData.getSuspensionData(w);
    suspension.maxCompression = distance * (1.0f - m_SuspensionSpring.targetPosition);
    suspension.maxDroop = distance * m_SuspensionSpring.targetPosition;
    vehicle->mWheelsSimData.setSuspensionData(w, suspension);
}

void WheelCollider::WakeBody() const
{
    physicskit::RigidDynamic* actor = m_AttachedRigidbody != nullptr ? m_AttachedRigidbody->GetActor() : nullptr;
    if (actor != nullptr && actor->getScene() != nullptr && !(actor->getRigidBodyFlags() & physicskit::kRigidBodyKinematic))
        actor->wakeUp();
}

void WheelCollider::TransformChanged(uint32_t changeMask)
{
    if (changeMask & kColliderParentChanged)
    {
        GameObject* go = GetGameObjectPtr();
        if (GetAttachedRigidbody() != FindRigidbody(nullptr) && go != nullptr && go->IsActiveInHierarchy() && GetEnabled())
            CreateShape(nullptr);
        return;
    }
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    UpdateWheelGeometry();
    if (VehiclesModule* module = GetVehiclesModule())
        module->UpdateSprungMasses(*vehicle, m_AttachedRigidbody->GetMass());
    if (changeMask & kColliderScaleChanged)
    {
        ApplyWheelData();
        ApplySuspensionTravel();
    }
    WakeBody();
}

void WheelCollider::OnWheelLayersChanged()
{
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const uint32_t w = (uint32_t)m_WheelIndex;
    physicskit::FilterData data = vehicle->mWheelsSimData.getSceneQueryFilterData(w);
    data.word0 = GetGameObject().GetLayer() & kFilterLayerMask;
    vehicle->mWheelsSimData.setSceneQueryFilterData(w, data);
}

// [SECTION] Settings
void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (GetVehicle() == nullptr)
        return;
    TransformChanged(kPositionAndRotation);
    WakeBody();
}

void WheelCollider::SetRadius(float radius)
{
    if (!(radius == m_Radius))
        m_Radius = IsFinite(radius) && radius > 0.0f ? radius : 0.0f;
    if (GetVehicle() == nullptr)
        return;
    UpdateWheelGeometry();
    ApplyWheelData();
    WakeBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    if (!(spring.spring == m_SuspensionSpring.spring && spring.damper == m_SuspensionSpring.damper &&
          spring.targetPosition == m_SuspensionSpring.targetPosition))
    {
        m_SuspensionSpring = spring;
        m_SuspensionSpring.targetPosition = Clamp01(spring.targetPosition);
    }
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    UpdateWheelGeometry();
    const uint32_t w = (uint32_t)m_WheelIndex;
    physicskit::VehicleSuspensionData suspension = vehicle->mWheelsSimData.getSuspensionData(w);
    suspension.springStrength = m_SuspensionSpring.spring;
    suspension.springDamperRate = m_SuspensionSpring.damper;
    vehicle->mWheelsSimData.setSuspensionData(w, suspension);
    ApplySuspensionTravel();
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (!(distance == m_SuspensionDistance))
        m_SuspensionDistance = IsFinite(distance) && distance > 0.0f ? distance : 0.0f;
    if (GetVehicle() == nullptr)
        return;
    UpdateWheelGeometry();
    ApplySuspensionTravel();
    WakeBody();
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    m_ForceAppPointDistance = distance;
    if (GetVehicle() == nullptr)
        return;
    UpdateWheelGeometry();
    WakeBody();
}

void WheelCollider::SetMass(float mass)
{
    if (!(mass == m_Mass))
        m_Mass = mass > kMinimumWheelMass ? mass : kMinimumWheelMass;
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    const uint32_t w = (uint32_t)m_WheelIndex;
    physicskit::VehicleWheelData data = vehicle->mWheelsSimData.getWheelData(w);
    data.mass = m_Mass;
    data.moi = 0.5f * data.mass * data.radius * data.radius;
    vehicle->mWheelsSimData.setWheelData(w, data);
    WakeBody();
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    if (!(rate == m_WheelDampingRate))
        m_WheelDampingRate = rate > kMinimumDampingRate ? rate : kMinimumDampingRate;
    physicskit::VehicleNoDrive* vehicle = GetVehicle();
    if (vehicle == nullptr)
        return;
    const uint32_t w = (uint32_t)m_WheelIndex;
    physicskit::VehicleWheelData data = vehicle->mWheelsSimData.getWheelData(w);
    data.dampingRate = m_WheelDampingRate;
    vehicle->mWheelsSimData.setWheelData(w, data);
    WakeBody();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    m_ForwardFriction = curve;
    if (GetVehicle() != nullptr)
        WakeBody();
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    m_SidewaysFriction = curve;
    if (GetVehicle() != nullptr)
        WakeBody();
}

// [SECTION] The tire force function
void WheelCollider::ComputeTireForce(const physicskit::TireForceInput& input, physicskit::TireForceOutput& output)
{
    const WheelFrictionCurve* curves = static_cast<const WheelFrictionCurve*>(input.shaderData);
    output = physicskit::TireForceOutput();
    if (curves == nullptr)
        return;
    const WheelFrictionCurve& forward = curves[0];
    const WheelFrictionCurve& sideways = curves[1];
    const float forwardSign = input.longitudinalSlip >= 0.0f ? 1.0f : -1.0f;
    const float sidewaysSign = input.lateralSlip >= 0.0f ? 1.0f : -1.0f;
    float f = forwardSign * forward.Evaluate(fabsf(input.longitudinalSlip));
    float s = -sidewaysSign * sideways.Evaluate(fabsf(input.lateralSlip));
    float longitudinal = f * input.tireLoad;
    float lateral = s * input.tireLoad;
    // A curve without an extremum value adds nothing to the combined limit.
    const float fx = forward.m_ExtremumValue != 0.0f ? f / forward.m_ExtremumValue : 0.0f;
    const float sx = sideways.m_ExtremumValue != 0.0f ? s / sideways.m_ExtremumValue : 0.0f;
    const float e = fx * fx + sx * sx;
    if (e > 1.0f)
    {
        const float scale = 1.0f / sqrtf(e);
        longitudinal *= scale;
        lateral *= scale;
    }
    output.tireLongForceMag = longitudinal * forward.m_Stiffness;
    output.tireLatForceMag = lateral * sideways.m_Stiffness;
    output.wheelTorque = -(output.tireLongForceMag * input.wheelRadius);
    output.tireAlignMoment = 0.0f;
}
