#pragma once
// Internal calls of MorvaEngine.Resources: assets of the build's resource folders by path,
// built-in resources, and unloading what nothing references.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ResourcesBindings
{
    // "\\" counts as "/", ASCII capitals as lower case. Of the assets on the path the first
    // whose class is the type (or derives from it), or the first game object with such a
    // component (that component), wins; null when none. A null type raises.
    ScriptingObjectPtr Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance);
    ScriptingObjectPtr GetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path);
    ScriptingObjectPtr UnloadUnusedAssets();
}
