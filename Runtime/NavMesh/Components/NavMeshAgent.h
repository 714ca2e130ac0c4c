#pragma once
// [SECTION] NavMeshAgent (class 195): a scene component that walks over the navigation mesh.
// While enabled on an active game object it is registered with the navigation manager
// (managerIndex, -1 while not registered) and owns one crowd agent (agentHandle, 0 while it
// has none: no mesh loaded, or too far from it). The component holds the serialized
// description; the crowd holds the simulation state. Each frame the manager steps the
// crowd and calls SyncTransform from job threads to write position and heading back; a
// move of the transform by anything else reaches the crowd through OnTransformChanged.
//
// Rules:
// - Every parameter update clamps first (CheckConsistency): priority 0-99, speed 0-1e15,
//   acceleration, angular speed and stopping distance not below 0, radius and height at
//   least 1e-5 (NaN included).
// - The crowd sees radius x max(|scale.x|, |scale.z|), height x |scale.y| of the lossy scale
//   and priority 99 - avoidancePriority (larger is more important there).
// - SyncTransform allocates nothing and writes only its own transform, silently; the
//   manager marks the transforms changed afterwards with this class's message switched off.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Crowd/CrowdTypes.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"

class GameObject;
class Transform;

class NavMeshAgent : public Behaviour
{
    MORVA_OBJECT_CLASS(NavMeshAgent, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 195 };
    // The runtime-only update flags.
    enum UpdateFlags : uint8_t
    {
        kUpdatePosition = 1u << 0,
        kUpdateRotation = 1u << 1,
        kUpdateUpAxis = 1u << 2,
        kUpdateAll = kUpdatePosition | kUpdateRotation | kUpdateUpAxis,
    };

    NavMeshAgent(MemLabelIdentifier label, CreationMode mode);

    static void InitializeClass();

    // [SECTION] Object overrides
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Base offset and agent type fitted to the object's renderer bounds and scale.
    void ResetToContext() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] Crowd membership
    void CreateCrowdMember();
    void CreateCrowdMemberIfMissing();
    void RemoveFromCrowd();
    void UpdateParameters();
    CrowdMemberParams BuildParameters() const;

    // [SECTION] Transform exchange
    void SetBaseOffset(float offset);
    void OnTransformChanged(int mask);
    // The change mask of the transform written back (0: nothing written); job threads.
    int SyncTransform(float deltaTime, Transform*& outTransform);
    void RotateTowardsVelocity(Transform& transform, float deltaTime);
    PolygonRef GetCurrentOffMeshLinkRef() const;
    void SetCurrentOffMeshLinkRef(PolygonRef ref);

    // [SECTION] Fields
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    CrowdHandle GetAgentHandle() const { return m_AgentHandle; }
    int32_t m_AgentTypeID;
    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Acceleration;
    float m_StoppingDistance;
    int32_t m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int32_t m_AvoidancePriority;  // serialized as "avoidancePriority"
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_UpdateFlags;  // UpdateFlags

protected:
    ~NavMeshAgent() override {}

private:
    friend class NavigationManager;
    void SetDefaults();
    Vector3f GetFootPosition() const;

    CrowdHandle m_AgentHandle;
    int32_t m_ManagerIndex;
};
