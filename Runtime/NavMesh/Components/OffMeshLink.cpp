/*
 * Keeps one navigation-mesh connection in step with two transforms by removing it and adding a new
 * one. Loading updates the connection at once, while registration only marks it dirty and leaves
 * the work to UpdatePositions. Both go through UpdateConnection, which ignores inactive or
 * disabled components. AddConnection records where the ends were, and EndPointsMoved measures
 * later movement against that record.
 */
#include "Runtime/NavMesh/Components/OffMeshLink.h"

#include <math.h>

#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

MORVA_ATTACH_CLASS(OffMeshLink, 191);

namespace off_mesh_link
{
    constexpr int kLinkVersion = 3;
    constexpr int kLayerNameVersion = 2;
    constexpr uint32_t kNotWalkableArea = 1;
    constexpr float kInitialMoveThreshold = 0.5f;
    constexpr float kNoPosition = __builtin_inff();
    constexpr uint32_t kAreaByteMask = 0xFFu;  // the area is the low byte of m_AreaIndex

    // Written so that an infinite cache or a NaN counts as moved.
    bool MovedBeyond(const Vector3f& now, const Vector3f& cached, float threshold)
    {
        return !(SqrMagnitude(now - cached) <= threshold * threshold);
    }
}

OffMeshLink::OffMeshLink(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_CostOverride(-1.0f), m_AreaIndex(0), m_AgentTypeID(0), m_AutoUpdatePositions(false),
      m_BiDirectional(true), m_Activated(true), m_ConnectionRef(0),
      m_CachedEnd(off_mesh_link::kNoPosition, off_mesh_link::kNoPosition, off_mesh_link::kNoPosition),
      m_CachedStart(off_mesh_link::kNoPosition, off_mesh_link::kNoPosition, off_mesh_link::kNoPosition),
      m_MoveThreshold(off_mesh_link::kInitialMoveThreshold), m_ManagerIndex(-1), m_Dirty(false)
{
}

// [SECTION] Object overrides
void OffMeshLink::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    UpdateConnection();
}

void OffMeshLink::AddToManager()
{
    // A repeated call leaves the registration and the dirty flag alone, so it does not cause the
    // connection to be rebuilt.
    if (m_ManagerIndex != -1)
        return;
    if (NavigationManager* manager = GetNavigationManager())
        manager->RegisterOffMeshLink(*this, m_ManagerIndex);
    m_Dirty = true;
}

void OffMeshLink::RemoveFromManager()
{
    // Done even while not registered, because AwakeAfterLoad can create a connection without a
    // manager index.
    RemoveConnection();
    if (NavigationManager* manager = GetNavigationManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterOffMeshLink(m_ManagerIndex);
}

// [SECTION] The connection
void OffMeshLink::RemoveConnection()
{
    if (m_ConnectionRef == 0)
        return;
    if (NavigationManager* manager = GetNavigationManager())
        manager->RemoveOffMeshLink(m_ConnectionRef);
    // Cleared even when the manager is already gone, so no stale reference remains and
    // AddConnectionIfMissing can act again.
    m_ConnectionRef = 0;
}

void OffMeshLink::UpdateConnection()
{
    const GameObject* gameObject = GetGameObjectPtr();
    // Returns before the dirty flag is cleared, so a pending update survives until the component
    // is active and enabled.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !GetEnabled())
        return;
    RemoveConnection();
    AddConnection();
    // Cleared even if no connection came about; otherwise a link without an end transform would be
    // tried again on every pass.
    m_Dirty = false;
}

void OffMeshLink::UpdatePositions()
{
    if (m_Dirty || (m_AutoUpdatePositions && EndPointsMoved()))
        UpdateConnection();
}

void OffMeshLink::AddConnectionIfMissing()
{
    if (m_ConnectionRef == 0)
        UpdateConnection();
}

bool OffMeshLink::EndPointsMoved() const
{
    using off_mesh_link::MovedBeyond;
    const Transform* end = m_End.Get();
    const Transform* start = m_Start.Get();
    // A link that has lost an end does not count as moved, so auto-update leaves its existing
    // connection alone until something else calls UpdateConnection.
    if (end == nullptr || start == nullptr)
        return false;
    return MovedBeyond(start->GetPosition(), m_CachedStart, m_MoveThreshold) || MovedBeyond(end->GetPosition(), m_CachedEnd, m_MoveThreshold);
}

void OffMeshLink::AddConnection()
{
    const Transform* end = m_End.Get();
    const Transform* start = m_Start.Get();
    NavigationManager* manager = GetNavigationManager();
    if (end == nullptr || start == nullptr || manager == nullptr)
        return;
    // 1 << area is never formed for an area the flags cannot name.
    const uint8_t area = uint8_t(m_AreaIndex & off_mesh_link::kAreaByteMask);
    if (m_AreaIndex == off_mesh_link::kNotWalkableArea || area >= kNavMeshAreaCount)
        return;
    const Vector3f startPosition = start->GetPosition();
    const Vector3f endPosition = end->GetPosition();
    m_ConnectionRef = manager->AddOffMeshLink(startPosition, endPosition, GetInstanceID(), m_BiDirectional ? 1 : 0, area, m_AgentTypeID);
    if (m_ConnectionRef == 0)
    {
        m_CachedStart = startPosition;
        m_CachedEnd = endPosition;
        return;
    }
    manager->SetOffMeshLinkCostOverride(m_ConnectionRef, m_CostOverride);
    manager->SetOffMeshLinkActivated(m_ConnectionRef, m_Activated);
    // From here on movement is measured from the end points the manager reports for the
    // connection, not from the transforms' own positions.
    manager->GetOffMeshLinkEndPoints(m_ConnectionRef, m_CachedStart, m_CachedEnd);
    const Vector3f size = manager->GetLinkPlacementSize(m_AgentTypeID);
    // With a radius of 0.5 and a climb of 0.4 the threshold is 0.4: an end 0.3 away keeps the
    // connection (0.09 <= 0.16), one 0.5 away rebuilds it (0.25 > 0.16). A failed creation returns
    // earlier and keeps the previous threshold.
    m_MoveThreshold = fminf(size.x, size.y);
}

// [SECTION] Serialized form
template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    using namespace off_mesh_link;
    Super::Transfer(transfer);
    transfer.SetVersion(kLinkVersion);
    const char* areaName = "m_AreaIndex";
    // Only a converting read can meet the old name; writing uses the current one.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersion(kLayerNameVersion))
            areaName = "m_NavMeshLayer";
    }
    transfer.Transfer(m_AreaIndex, areaName);
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}

MORVA_IMPLEMENT_TRANSFERS(OffMeshLink)
