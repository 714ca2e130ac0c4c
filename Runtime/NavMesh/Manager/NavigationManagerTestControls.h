#pragma once
// Controls of the navigation manager for tests: the creation steps of the run-time state
// made to fail on demand (their real failures need memory to run out). Main thread.

enum NavMeshCreationStep : int
{
    kNavMeshCreateTileStore = 0,    // "Out of memory"
    kNavMeshCreateQuery = 1,        // "Query allocation"
    kNavMeshCreateHeightQuery = 2,  // "Height query allocation"
    kNavMeshCreateCrowd = 3,        // "Crowd initialization"
    kNavMeshCreationStepCount = 4,
};

// The step fails the next time InitializeNavMesh reaches it (once).
void NavigationManagerFailNextCreation(NavMeshCreationStep step);
void NavigationManagerResetTestControls();

namespace navigation_manager_detail
{
    // True once after NavigationManagerFailNextCreation(step).
    bool TakeCreationFailure(NavMeshCreationStep step);
}
