#pragma once
// Internal calls of MorvaEngine.AssetBundleCreateRequest, the managed side of a bundle load
// (a pointer wrapper holding one reference to the load operation).
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AssetBundleCreateRequestBindings
{
    // Drives the preload manager on the calling thread until the load is done; the bundle's
    // wrapper, or null when the load failed.
    ScriptingObjectPtr get_assetBundle(ScriptingObjectPtr self);
    void DisableCompatibilityChecks(ScriptingObjectPtr self);
}
