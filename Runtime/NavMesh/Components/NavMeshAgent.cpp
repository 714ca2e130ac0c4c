/*
 * Ties a scene object to a member of the crowd simulation and carries data both ways. Settings go
 * out through BuildParameters, which scales the sizes by the transform, and transform edits go out
 * through OnTransformChanged; SyncTransform brings the simulated position and heading back.
 * m_AgentHandle is the shared state: 0 means there is no member, and the methods that read or
 * update one then leave the crowd alone. The manager and the crowd can be absent, so both are
 * looked up on use and tested rather than kept.
 */
#include "Runtime/NavMesh/Components/NavMeshAgent.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/NavMesh/Components/NavMeshComponentBounds.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Data/NavMeshProjectSettings.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(NavMeshAgent, 195, &NavMeshAgent::InitializeClass, nullptr, nullptr);

namespace nav_mesh_agent
{
constexpr float kMinimumSize = 1e-5f;
constexpr float kMaximumSpeed = 1e15f;
constexpr int32_t kMaxPriority = 99;
// Squared, so turning stops at a speed of about 0.032.
constexpr float kNoTurnSpeedSq = 0.001f;
constexpr float kPi = 3.1415927f;
constexpr int32_t kClassOrderGroup = 15;
constexpr int32_t kClassOrder = -100;
constexpr float kDefaultRadius = 0.5f;
constexpr float kDefaultHeight = 2.0f;

void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(data.GetData<int>());
}

// Kept when greater than the floor (NaN fails the test).
inline float AtLeast(float value, float floor) { return value > floor ? value : floor; }

// The larger of the two horizontal scales, ignoring mirroring: a scale of (2, 1, -3) gives 3, so a
// radius of 0.5 becomes 1.5 and the circle covers the wider side.
float HorizontalScale(const Vector3f& scale) { return fmaxf(fabsf(scale.x), fabsf(scale.z)); }
}  // namespace nav_mesh_agent


// [SECTION] Construction and class
NavMeshAgent::NavMeshAgent(MemLabelIdentifier label, CreationMode mode) : Behaviour(label, mode), m_UpdateFlags(0), m_AgentHandle(0), m_ManagerIndex(-1)
{
    SetDefaults();
    // SetDefaults leaves the update flags alone, so the constructor and Reset raise them
    // separately. Transfer does not store them either, which means a loaded agent starts with all
    // of them set.
    m_UpdateFlags |= kUpdateAll;
}

void NavMeshAgent::SetDefaults()
{
    m_AgentTypeID = 0;
    m_Radius = nav_mesh_agent::kDefaultRadius;
    m_Height = nav_mesh_agent::kDefaultHeight;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
}

void NavMeshAgent::InitializeClass()
{
    // The payload type registered here has to match the GetData<int>() in the callback, which
    // reads the change mask.
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<NavMeshAgent>(), EngineMessages::OnTransformChanged,
                                                &nav_mesh_agent::OnTransformChangedMessage, ::TypeOf<int>());
    SetTypeExecutionOrder(::TypeOf<NavMeshAgent>(), nav_mesh_agent::kClassOrderGroup, nav_mesh_agent::kClassOrder);
}

// [SECTION] Object overrides
void NavMeshAgent::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateParameters();
}

void NavMeshAgent::CheckConsistency()
{
    using namespace nav_mesh_agent;
    Super::CheckConsistency();
    // Clamped to 0 to 99, so 150 becomes 99 and -3 becomes 0. BuildParameters subtracts this from
    // 99 and casts to uint8_t, which would wrap for a value outside the range.
    m_AvoidancePriority = m_AvoidancePriority < 0 ? 0 : (m_AvoidancePriority > kMaxPriority ? kMaxPriority : m_AvoidancePriority);
    m_Speed = m_Speed < 0.0f ? 0.0f : fminf(m_Speed, kMaximumSpeed);
    if (isnan(m_Speed))
        m_Speed = 0.0f;
    m_StoppingDistance = AtLeast(m_StoppingDistance, 0.0f);
    m_Acceleration = AtLeast(m_Acceleration, 0.0f);
    m_AngularSpeed = AtLeast(m_AngularSpeed, 0.0f);
    // Sizes get a small positive floor instead of zero. BuildParameters applies the same floor
    // again after scaling, because a scale of zero would bring them back to zero.
    m_Height = AtLeast(m_Height, kMinimumSize);
    m_Radius = AtLeast(m_Radius, kMinimumSize);
}

// Restores the settings but keeps the crowd handle and manager index, so an existing member
// survives. It sees the new values at the next UpdateParameters.
void NavMeshAgent::Reset()
{
    Super::Reset();
    SetDefaults();
    m_UpdateFlags |= kUpdateAll;
}

// Estimates a size from the object's bounds, or from the defaults when there are none, and picks
// the agent type closest to it. The estimated radius and height serve only this choice; m_Radius
// and m_Height are not changed.
void NavMeshAgent::ResetToContext()
{
    using namespace nav_mesh_agent;
    float radius = kDefaultRadius, height = kDefaultHeight, offset = 0.0f;
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && CalculateNavMeshLocalAABB(GetGameObject(), bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        radius = fmaxf(c.x + e.x, c.z + e.z);
        height = 2.0f * (c.y + e.y);
        offset = c.y + e.y;
    }
    SetBaseOffset(offset);
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr)
    {
        const Vector3f scale = transform->GetLossyScale();
        radius *= HorizontalScale(scale);
        height *= fabsf(scale.y);
    }
    m_AgentTypeID = 0;
    // Without project settings the agent keeps type 0, set just above.
    const NavMeshProjectSettings* settings = GetNavMeshProjectSettings();
    if (settings == nullptr)
        return;
    float best = __builtin_inff();
    for (int32_t i = 0; i < settings->GetSettingsCount(); ++i)
    {
        const NavMeshBuildSettings& type = *settings->GetSettingsByIndex(i);
        const float dr = type.agentRadius - radius;
        // The radius difference is squared and the height difference is not. For a size of 0.5 by
        // 2.0, a type of 0.8 by 1.8 costs 0.09 + 0.2 = 0.29. The strict comparison below keeps the
        // earlier type on a tie.
        const float cost = dr * dr + fabsf(type.agentHeight - height);
        if (cost < best)
        {
            best = cost;
            m_AgentTypeID = type.agentTypeID;
        }
    }
}

void NavMeshAgent::AddToManager()
{
    if (NavigationManager* manager = GetNavigationManager())
        manager->RegisterAgent(*this, m_ManagerIndex);
    // Registration stands even when no crowd member can be made, for example before a NavMesh
    // exists. CreateCrowdMemberIfMissing can then try again later.
    CreateCrowdMember();
}

void NavMeshAgent::RemoveFromManager()
{
    // The crowd member is removed first, while the agent is still registered. This step does its
    // own checks, so it also works for an agent that never got a member.
    RemoveFromCrowd();
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterAgent(m_ManagerIndex);
}

// [SECTION] Crowd membership
CrowdMemberParams NavMeshAgent::BuildParameters() const
{
    using namespace nav_mesh_agent;
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (GetGameObjectPtr() != nullptr)
        if (const Transform* transform = GetGameObject().QueryComponent<Transform>())
            scale = transform->GetLossyScale();
    CrowdMemberParams params;
    params.radius = AtLeast(m_Radius * HorizontalScale(scale), kMinimumSize);
    params.height = AtLeast(m_Height * fabsf(scale.y), kMinimumSize);
    params.acceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    // The crowd's scale runs the other way: a component priority of 0 becomes 99, and 50 becomes
    // 49.
    params.priority = uint8_t(kMaxPriority - m_AvoidancePriority);
    // Avoidance type 0 means no avoidance, so it also leaves the avoidance flag unset.
    params.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? kCrowdObstacleAvoidance : 0) |
                                 (m_AutoTraverseOffMeshLink ? kCrowdAutoTraverseOffMeshLink : 0) |
                                 (m_AutoBraking ? kCrowdAutoBraking : 0) | (m_AutoRepath ? kCrowdAutoRepath : 0));
    params.avoidanceType = uint8_t(m_ObstacleAvoidanceType);
    return params;
}

// The inverse of the lift in SyncTransform: the foot lies m_BaseOffset below the pivot in local
// space, so scale and rotation apply. With an offset of 1 and a y scale of 2 it is 2 units below
// the pivot.
Vector3f NavMeshAgent::GetFootPosition() const
{
    const Transform* transform = GetGameObject().QueryComponent<Transform>();
    return transform != nullptr ? transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f)) : Vector3f(0.0f, 0.0f, 0.0f);
}

void NavMeshAgent::CreateCrowdMember()
{
    NavigationManager* manager = GetNavigationManager();
    // Outside play or before the agent is added, having no member is normal, so this returns
    // without the warnings given below.
    if (!IsWorldPlaying() || !IsAddedToManager() || manager == nullptr)
        return;
    if (manager->GetNavMesh() == nullptr || manager->GetCrowd() == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    CrowdSimulation& crowd = *manager->GetCrowd();
    m_AgentHandle = crowd.AddAgent(GetFootPosition(), m_WalkableMask, m_AgentTypeID, BuildParameters());
    // Handle 0 is the crowd's refusal and also this class's mark for no member, so the field can
    // stay as it is.
    if (m_AgentHandle == 0)
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    float costs[NavMeshProjectSettings::kAreaCount];
    const NavMeshProjectSettings* settings = GetNavMeshProjectSettings();
    // A new member gets its area costs right after it is added. Without project settings each area
    // costs 1.
    for (int i = 0; i < NavMeshProjectSettings::kAreaCount; ++i)
        costs[i] = settings != nullptr ? settings->GetAreaCost(i) : 1.0f;
    crowd.SetAgentAreaCosts(m_AgentHandle, costs, NavMeshProjectSettings::kAreaCount);
}

// The test is needed because CreateCrowdMember overwrites m_AgentHandle without removing a member
// it already names.
void NavMeshAgent::CreateCrowdMemberIfMissing()
{
    if (m_AgentHandle == 0)
        CreateCrowdMember();
}

void NavMeshAgent::RemoveFromCrowd()
{
    if (m_AgentHandle == 0)
        return;
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && manager->GetCrowd() != nullptr)
        manager->GetCrowd()->RemoveAgent(m_AgentHandle);
    // Cleared even if the manager or crowd has gone, so that a stale handle is not used with a
    // later crowd.
    m_AgentHandle = 0;
}

void NavMeshAgent::UpdateParameters()
{
    // Runs before the handle test so that the fields are brought into range even without a member,
    // and before BuildParameters reads them.
    CheckConsistency();
    NavigationManager* manager = GetNavigationManager();
    if (m_AgentHandle == 0 || manager == nullptr || manager->GetCrowd() == nullptr)
        return;
    manager->GetCrowd()->UpdateAgentParameters(m_AgentHandle, BuildParameters());
    manager->GetCrowd()->UpdateAgentFilter(m_AgentHandle, m_WalkableMask, m_AgentTypeID);
}

// [SECTION] Transform exchange
void NavMeshAgent::SetBaseOffset(float offset)
{
    m_BaseOffset = offset;
    NavigationManager* manager = GetNavigationManager();
    // Without position updates the transform is not driven by the crowd, so only the stored offset
    // changes.
    if (m_AgentHandle == 0 || (m_UpdateFlags & kUpdatePosition) == 0 || manager == nullptr || manager->GetCrowd() == nullptr)
        return;
    const CrowdMember* agent = manager->GetCrowd()->GetAgent(m_AgentHandle);
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    // Keeps the simulated foot where it is and moves the object around it: raising the offset
    // lifts the object, not the agent.
    if (agent != nullptr && transform != nullptr)
        transform->MoveLocalPointToWorldPosition(Vector3f(0.0f, -m_BaseOffset, 0.0f), agent->position);
}

void NavMeshAgent::OnTransformChanged(int mask)
{
    using namespace nav_mesh_agent;
    NavigationManager* manager = GetNavigationManager();
    if (m_AgentHandle == 0 || manager == nullptr || manager->GetCrowd() == nullptr)
        return;
    // When position updates are off, the object and the agent may drift apart on purpose, so
    // moving the object does not drag the agent along.
    if ((mask & kPositionChanged) != 0 && (m_UpdateFlags & kUpdatePosition) != 0)
        manager->GetCrowd()->MoveAgent(m_AgentHandle, GetFootPosition());
    // A scale change arrives with the position and rotation bits as well.
    if ((mask & kScaleChanged) != 0)
        UpdateParameters();
}

// Writes the simulated state to the transform with the silent setters and returns the bits of what
// was written, so the caller can tell what changed. A result of 0 with a null outTransform means
// there was nothing to sync; 0 with a transform means that all three update flags are off.
int NavMeshAgent::SyncTransform(float deltaTime, Transform*& outTransform)
{
    using namespace nav_mesh_agent;
    outTransform = nullptr;
    NavigationManager* manager = GetNavigationManager();
    if (m_AgentHandle == 0 || manager == nullptr || manager->GetCrowd() == nullptr)
        return 0;
    const CrowdSimulation& crowd = *manager->GetCrowd();
    const CrowdMember* agent = crowd.GetAgent(m_AgentHandle);
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (agent == nullptr || transform == nullptr)
        return 0;
    outTransform = transform;
    int mask = 0;
    const Vector3f up = crowd.GetAgentUpAxis(m_AgentHandle);
    if ((m_UpdateFlags & kUpdatePosition) != 0)
    {
        // The agent's position is its foot, so the pivot is raised along the agent's up axis by
        // the scaled offset: 1 with a y scale of 2 lifts it by 2.
        transform->SetPositionSilently(agent->position + up * (m_BaseOffset * transform->GetLossyScale().y));
        mask |= kPositionChanged;
    }
    // Comes before the turn towards the velocity, which is measured in the transform's local frame
    // and so needs the up axis to be aligned already.
    if ((m_UpdateFlags & kUpdateUpAxis) != 0)
    {
        const Vector3f current = transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f));
        // Multiplied from the left because both directions are in world space. The rotation only
        // tilts the current up onto the agent's and otherwise keeps the heading.
        transform->SetRotationSilently(FromToRotation(current, up) * transform->GetRotation());
        mask |= kRotationChanged;
    }
    if ((m_UpdateFlags & kUpdateRotation) != 0)
    {
        RotateTowardsVelocity(*transform, deltaTime);
        mask |= kRotationChanged;
    }
    return mask;
}

void NavMeshAgent::RotateTowardsVelocity(Transform& transform, float deltaTime)
{
    using namespace nav_mesh_agent;
    NavigationManager* manager = GetNavigationManager();
    const CrowdMember* agent = manager != nullptr && manager->GetCrowd() != nullptr ? manager->GetCrowd()->GetAgent(m_AgentHandle) : nullptr;
    if (agent == nullptr)
        return;
    const Vector3f v = transform.InverseTransformDirection(agent->velocity);
    const float s = v.x * v.x + v.z * v.z;
    // At almost no horizontal speed the direction is mostly noise, and the object would twitch.
    // Movement purely along the up axis ends here as well.
    if (s <= kNoTurnSpeedSq)
        return;
    // The signed angle from local forward (+z) to the velocity, positive towards +x. A velocity
    // straight to the right gives pi / 2.
    const float a = atan2f(v.x, v.z);
    // The rate is the smaller of the angular speed in radians and a term that shrinks with the
    // angle, so the turn eases out. At 120 degrees per second, a right angle and speed 3, the
    // choice is between 2.09 and 1.57 * 4 = 6.28; over 0.02 s that gives 0.042 radians. With 0.1
    // radians left the rate falls to 0.4.
    const float maxStep = fminf(m_AngularSpeed / 360.0f * 2.0f * kPi, fabsf(a) * (sqrtf(s) + 1.0f)) * deltaTime;
    // Capped at the remaining angle so that a long frame cannot turn past the velocity.
    const float step = (a < 0.0f ? -1.0f : 1.0f) * fminf(maxStep, fabsf(a));
    const Quaternionf turn(0.0f, sinf(step * 0.5f), 0.0f, cosf(step * 0.5f));
    // Multiplied from the right, since the turn is about the local y axis.
    transform.SetRotationSilently(transform.GetRotation() * turn);
}

PolygonRef NavMeshAgent::GetCurrentOffMeshLinkRef() const
{
    NavigationManager* manager = GetNavigationManager();
    if (m_AgentHandle == 0 || manager == nullptr || manager->GetCrowd() == nullptr)
        return 0;
    const CrowdLinkTraversal* link = manager->GetCrowd()->GetAgentLinkTraversal(m_AgentHandle);
    // 0 stands for not being on a link, the same value as for having no member.
    return link != nullptr ? link->linkRef : 0;
}

void NavMeshAgent::SetCurrentOffMeshLinkRef(PolygonRef ref)
{
    NavigationManager* manager = GetNavigationManager();
    if (m_AgentHandle != 0 && manager != nullptr && manager->GetCrowd() != nullptr)
        manager->GetCrowd()->SetAgentLinkReference(m_AgentHandle, ref);
}

// [SECTION] Serialized form (not the declaration order)
template<class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    // Order and names define the stored data, so moving or renaming an entry changes the format.
    // The priority's name has no m_ prefix, unlike the rest.
    Super::Transfer(transfer);
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // Pads after the run of bools so that the height starts on an aligned position.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

MORVA_IMPLEMENT_TRANSFERS(NavMeshAgent)
