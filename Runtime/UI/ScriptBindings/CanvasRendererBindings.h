#pragma once
// Internal calls of MorvaEngine.CanvasRenderer that a UI graphic's rebuild needs: the cull
// flag, the geometry hand-over (the renderer takes the mesh's data at once, so the caller may
// refill the same mesh for the next element), clearing it, and the drawing depth.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace CanvasRendererBindings
{
    bool get_cull(ScriptingObjectPtr self);
    void set_cull(ScriptingObjectPtr self, ScriptingBool value);
    // A null mesh releases the geometry.
    void SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
    void Clear(ScriptingObjectPtr self);
    int get_absoluteDepth(ScriptingObjectPtr self);
}
