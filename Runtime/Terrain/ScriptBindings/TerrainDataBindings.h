#pragma once
// Internal calls of MorvaEngine.TerrainData: the fixed resolution limits and the alphamap
// resolution of an asset (as a float).
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace TerrainDataBindings
{
    int32_t Internal_GetMaximumResolution();
    int32_t Internal_GetMinimumDetailResolutionPerPatch();
    int32_t Internal_GetMaximumDetailResolutionPerPatch();
    int32_t Internal_GetMaximumDetailPatchCount();
    int32_t Internal_GetMinimumAlphamapResolution();
    int32_t Internal_GetMaximumAlphamapResolution();
    int32_t Internal_GetMinimumBaseMapResolution();
    int32_t Internal_GetMaximumBaseMapResolution();
    float GetAlphamapResolutionInternal(ScriptingObjectPtr self);
}
