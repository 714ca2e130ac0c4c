/*
 * Keeps one flag per creation step that a test sets to make that step fail; taking a flag clears
 * it, so the failure happens once.
 */
#include "Runtime/NavMesh/Manager/NavigationManagerTestControls.h"

namespace
{
    bool s_FailNext[kNavMeshCreationStepCount] = {};
}

void NavigationManagerFailNextCreation(NavMeshCreationStep step) { s_FailNext[step] = true; }

void NavigationManagerResetTestControls()
{
    for (bool& fail : s_FailNext)
        fail = false;
}

bool navigation_manager_detail::TakeCreationFailure(NavMeshCreationStep step)
{
    const bool fail = s_FailNext[step];
    s_FailNext[step] = false;
    return fail;
}
