/*
 * Gives scripts the managed wrapper of a terrain's data asset, making one where none exists yet.
 */
#include "Runtime/Terrain/ScriptBindings/TerrainBindings.h"

#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Terrain.h"

namespace TerrainBindings
{
    ScriptingObjectPtr GetTerrainDataInternal(ScriptingObjectPtr self)
    {
        return GetOrCreateManagedWrapper(ScriptingObjectToNative<Terrain>(self)->GetTerrainData());
    }
}
