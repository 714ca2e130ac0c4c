#pragma once
// Internal calls of MorvaEngine.AssetBundle: starting bundle loads and loading assets from a
// loaded bundle. The asset loads refuse a bundle of streamed scenes.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AssetBundleBindings
{
    // A new AssetBundleCreateRequest whose load has started.
    ScriptingObjectPtr LoadFromFileAsync(ScriptingStringPtr path, uint32_t crc, uint64_t offset);
    // Null for a null array.
    ScriptingObjectPtr LoadFromMemoryAsync(ScriptingArrayPtr binary, uint32_t crc);
    ScriptingObjectPtr LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type);
    ScriptingObjectPtr LoadAssetAsync_Internal(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr type);
    // MorvaEngine.Object[] of exactly the loaded assets.
    ScriptingArrayPtr LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                      ScriptingObjectPtr type);
    void Unload(ScriptingObjectPtr self, ScriptingBool unloadAllLoadedObjects);
}
