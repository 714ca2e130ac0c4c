#pragma once
// [SECTION] NavMeshBuildManager: the asynchronous navigation builds of loaded data.
// A build of some tiles of a NavMeshData runs elsewhere (a job) behind a
// NavMeshBuildOperation; the manager keeps the pending operations and, once per navigation
// frame, applies every finished one to its target on the main thread: the removed tiles
// leave every surface loaded from the data, the data's tile list is updated
// (NavMeshData::UpdateTiles), the build's settings and source bounds become the data's and
// the added tiles join the surfaces. Then the build's data is freed, its completion callback
// runs and the manager gives back its reference. The navigation manager owns the one
// instance.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/NavMesh/Data/NavMeshBuildSettings.h"
#include "Runtime/NavMesh/Data/NavMeshData.h"

class NavigationManager;

// What a finished build hands over.
struct NavMeshBuildResult
{
    dynamic_array<int32_t> removedTiles{kMemAI};  // indices into the data's tile list
    NavMeshTileList newTiles;                      // moved into the data when applied
    NavMeshBuildSettings buildSettings;
    AABB sourceBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
};

// One build of a data set's tiles. The target is held by instance ID: a build whose data
// was destroyed (or that was cancelled) completes without applying anything.
class NavMeshBuildOperation : public AsyncOperation
{
public:
    explicit NavMeshBuildOperation(const NavMeshData* target);

    InstanceID GetTargetInstanceID() const { return m_Target; }
    void ClearTarget() { m_Target = 0; }
    // The build stops early and its result is not applied.
    void MarkCancelled() { m_Cancelled = true; }
    bool IsCancelled() const { return m_Cancelled; }

    // Blocks until the build's job has finished (at once when it has).
    virtual void WaitForBuild() = 0;
    // The result, read after WaitForBuild.
    virtual NavMeshBuildResult& GetResult() = 0;
    // Frees what the build made (its result included).
    virtual void FreeBuildData() = 0;

private:
    InstanceID m_Target;
    bool m_Cancelled = false;
};

class NavMeshBuildManager
{
public:
    explicit NavMeshBuildManager(NavigationManager& owner);
    // Gives back the reference of every pending operation.
    virtual ~NavMeshBuildManager();
    NavMeshBuildManager(const NavMeshBuildManager&) = delete;
    NavMeshBuildManager& operator=(const NavMeshBuildManager&) = delete;

    // Takes over one reference of the operation.
    void AddOperation(NavMeshBuildOperation* operation);
    int32_t GetPendingCount() const { return (int32_t)m_Pending.size(); }

    // Completes every pending operation whose IsDone answers true, in order; the others keep
    // their order.
    void Update();
    // Every pending build of the data is cancelled, waited for and loses its target.
    void CancelForData(const NavMeshData& data);

private:
    void Apply(NavMeshBuildOperation& operation, NavMeshData& data);

    NavigationManager& m_Owner;
    dynamic_array<NavMeshBuildOperation*> m_Pending{kMemAI};
};
