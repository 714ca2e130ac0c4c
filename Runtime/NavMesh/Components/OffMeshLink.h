#pragma once
// [SECTION] OffMeshLink (class 191): a scene component that joins two points of the
// navigation mesh by an off-mesh connection between the world positions of its start and
// end transforms. While enabled on an active game object it is registered with the
// navigation manager (managerIndex, -1 while not registered; the first link brings up the
// manager's run-time state) and keeps one connection (connectionRef, 0 for none) whose user
// id is its instance ID, so that agents crossing it follow a re-created connection.
//
// Rules:
// - A missing end transform, area 1 ("Not Walkable") or an area the flags cannot name (32
//   and above) gives no connection, silently.
// - Every creation applies m_CostOverride and m_Activated (flags 0 while not activated).
// - After a creation the move threshold is min(agentRadius, agentClimb) of the agent type;
//   with m_AutoUpdatePositions the connection is made anew once an end moves farther than
//   that from where it was made (0.5 before the first success). A link that could not be
//   placed remembers the transforms' positions, so it is retried only after such a move.
//
// Serialized form, version 3, after Behaviour's: m_AreaIndex (unsigned int), m_AgentTypeID,
// m_Start, m_End, m_CostOverride, align, m_BiDirectional, m_Activated,
// m_AutoUpdatePositions. Version 2 named the area "m_NavMeshLayer". Main thread only.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Transform;

class OffMeshLink : public Behaviour
{
    MORVA_OBJECT_CLASS(OffMeshLink, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 191 };
    OffMeshLink(MemLabelIdentifier label, CreationMode mode);

    // [SECTION] Object overrides
    void AwakeAfterLoad(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] The connection
    // Per frame while the world plays: made anew when dirty or (auto-update) when an end moved.
    void UpdatePositions();
    // Made anew, only on an enabled component of an active game object.
    void UpdateConnection();
    void AddConnectionIfMissing();
    void RemoveConnection();
    bool EndPointsMoved() const;
    PolygonRef GetConnectionRef() const { return m_ConnectionRef; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    float GetMoveThreshold() const { return m_MoveThreshold; }
    bool IsDirty() const { return m_Dirty; }

    // [SECTION] Fields
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    float m_CostOverride;  // negative: the area's cost
    uint32_t m_AreaIndex;
    int32_t m_AgentTypeID;
    bool m_AutoUpdatePositions;
    bool m_BiDirectional;
    bool m_Activated;

protected:
    ~OffMeshLink() override {}

private:
    friend class NavigationManager;
    void AddConnection();

    PolygonRef m_ConnectionRef;
    Vector3f m_CachedEnd;
    Vector3f m_CachedStart;
    float m_MoveThreshold;
    int32_t m_ManagerIndex;
    bool m_Dirty;
};
