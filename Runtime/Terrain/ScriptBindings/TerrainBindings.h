#pragma once
// Internal calls of MorvaEngine.Terrain: its terrain data.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace TerrainBindings
{
    // Null for a terrain without data.
    ScriptingObjectPtr GetTerrainDataInternal(ScriptingObjectPtr self);
}
