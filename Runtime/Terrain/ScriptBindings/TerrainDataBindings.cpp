/*
 * Answers script queries about terrain data: the limits are compile-time constants that need no
 * asset, while the alphamap resolution is read from the splat database of the asset behind the
 * script object.
 */
#include "Runtime/Terrain/ScriptBindings/TerrainDataBindings.h"

#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Terrain/Data/TerrainData.h"

namespace TerrainDataBindings
{
    int32_t Internal_GetMaximumResolution() { return kTerrainMaximumResolution; }
    int32_t Internal_GetMinimumDetailResolutionPerPatch() { return kTerrainMinimumDetailResolutionPerPatch; }
    int32_t Internal_GetMaximumDetailResolutionPerPatch() { return kTerrainMaximumDetailResolutionPerPatch; }
    int32_t Internal_GetMaximumDetailPatchCount() { return kTerrainMaximumDetailPatchCount; }
    int32_t Internal_GetMinimumAlphamapResolution() { return kTerrainMinimumAlphamapResolution; }
    int32_t Internal_GetMaximumAlphamapResolution() { return kTerrainMaximumAlphamapResolution; }
    int32_t Internal_GetMinimumBaseMapResolution() { return kTerrainMinimumBaseMapResolution; }
    int32_t Internal_GetMaximumBaseMapResolution() { return kTerrainMaximumBaseMapResolution; }

    float GetAlphamapResolutionInternal(ScriptingObjectPtr self)
    {
        // The cast keeps whole numbers exact up to 16777216, so a resolution of 512 arrives as
        // 512.0.
        return (float)ScriptingObjectToNative<TerrainData>(self)->GetSplatDatabase().GetAlphamapResolution();
    }
}
