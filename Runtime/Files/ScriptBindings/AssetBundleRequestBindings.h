#pragma once
// Internal calls of MorvaEngine.AssetBundleRequest, the managed side of an asset request
// (a pointer wrapper holding one reference to the operation). Both wait for the request.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace AssetBundleRequestBindings
{
    ScriptingObjectPtr get_asset(ScriptingObjectPtr self);
    // Never null: an empty array when nothing was loaded.
    ScriptingArrayPtr get_allAssets(ScriptingObjectPtr self);
}
