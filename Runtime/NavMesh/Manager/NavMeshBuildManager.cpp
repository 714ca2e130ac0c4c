/*
 * Queues asynchronous builds and lands the finished ones on their data and on the surfaces loaded
 * from it. Update first splits the finished operations from the pending list, then applies and
 * completes them one by one. CancelForData only takes away the target: the operation stays queued
 * until an Update finds it done, and still gets its callback there.
 */
#include "Runtime/NavMesh/Manager/NavMeshBuildManager.h"

#include "Runtime/NavMesh/Manager/NavigationManager.h"

NavMeshBuildOperation::NavMeshBuildOperation(const NavMeshData* target) : m_Target(target != nullptr ? target->GetInstanceID() : 0) {}

NavMeshBuildManager::NavMeshBuildManager(NavigationManager& owner) : m_Owner(owner) {}

NavMeshBuildManager::~NavMeshBuildManager()
{
    for (NavMeshBuildOperation* operation : m_Pending)
        operation->Release();
    m_Pending.free_memory();
}

void NavMeshBuildManager::AddOperation(NavMeshBuildOperation* operation)
{
    if (operation != nullptr)
        m_Pending.push_back(operation);
}

void NavMeshBuildManager::Update()
{
    if (m_Pending.empty())
        return;
    dynamic_array<NavMeshBuildOperation*> finished(kMemTempAlloc);
    size_t kept = 0;
    for (NavMeshBuildOperation* operation : m_Pending)
    {
        if (operation->IsDone())
            finished.push_back(operation);
        else
            m_Pending[kept++] = operation;
    }
    // The pending list is whole again before the first callback runs, so a callback may add an
    // operation without disturbing a walk over the list.
    m_Pending.resize_without_fill(kept);
    for (NavMeshBuildOperation* operation : finished)
    {
        Object* target = Object::IDToPointer(operation->GetTargetInstanceID());
        // The data may have been destroyed while the job ran; the operation is still completed and
        // released below.
        if (target != nullptr && target->Is<NavMeshData>())
        {
            operation->WaitForBuild();
            Apply(*operation, *static_cast<NavMeshData*>(target));
        }
        operation->FreeBuildData();
        operation->InvokeCompletionCallback();
        operation->Release();
    }
}

void NavMeshBuildManager::Apply(NavMeshBuildOperation& operation, NavMeshData& data)
{
    NavMeshBuildResult& result = operation.GetResult();
    if (result.removedTiles.empty() && result.newTiles.empty())
        return;
    dynamic_array<int32_t> surfaces(kMemTempAlloc);
    m_Owner.GetSurfaceIDsOfData(data, surfaces);
    // Must come before UpdateTiles, because the removed indices refer to the data's tile list as
    // it was. The added indices are filled in by UpdateTiles, so the surfaces take those
    // afterwards.
    for (int32_t surfaceID : surfaces)
        m_Owner.RemoveSurfaceTiles(surfaceID, result.removedTiles);
    dynamic_array<int32_t> added(kMemTempAlloc);
    data.UpdateTiles(result.removedTiles, result.newTiles, added);
    data.GetNavMeshBuildSettings() = result.buildSettings;
    data.SetSourceBounds(result.sourceBounds);
    for (int32_t surfaceID : surfaces)
        m_Owner.ReplaceSurfaceTiles(surfaceID, result.buildSettings, added);
}

void NavMeshBuildManager::CancelForData(const NavMeshData& data)
{
    const InstanceID target = data.GetInstanceID();
    for (NavMeshBuildOperation* operation : m_Pending)
    {
        if (operation->GetTargetInstanceID() != target)
            continue;
        operation->MarkCancelled();
        // The caller gets control back only after the job has ended, so nothing is still building
        // for this data.
        operation->WaitForBuild();
        operation->ClearTarget();
    }
}
