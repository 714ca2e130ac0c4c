#pragma once
// Internal calls of MorvaEngine.AssetBundleManifest.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AssetBundleManifestBindings
{
    // The bundle names sorted by their bytes, repeats kept.
    ScriptingArrayPtr GetAllAssetBundles(ScriptingObjectPtr self);
}
