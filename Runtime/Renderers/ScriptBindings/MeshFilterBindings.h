#pragma once
// Internal calls of MorvaEngine.MeshFilter: the filter's own mesh (made on first use, kept
// by the filter afterwards) and the shared mesh it hands its renderer.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace MeshFilterBindings
{
    ScriptingObjectPtr get_mesh(ScriptingObjectPtr self);
    // Null clears the filter's mesh.
    void set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr value);
}
