#pragma once
// Internal calls of MorvaEngine.SkinnedMeshRenderer: its shared mesh and its bone list.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace SkinnedMeshRendererBindings
{
    ScriptingObjectPtr get_sharedMesh(ScriptingObjectPtr self);
    // Null clears the mesh.
    void set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr value);
    // A Transform[] with one element per bone; null for a bone that is not there.
    ScriptingArrayPtr get_bones(ScriptingObjectPtr self);
    // Null elements become missing bones; a null array an empty list.
    void set_bones(ScriptingObjectPtr self, ScriptingArrayPtr value);
}
