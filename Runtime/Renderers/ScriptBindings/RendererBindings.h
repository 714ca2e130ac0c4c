#pragma once
// Internal calls of MorvaEngine.Renderer: so far the material list's setter.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace RendererBindings
{
    // One slot per element, null elements empty slots; a null array empties the list.
    void set_materials(ScriptingObjectPtr self, ScriptingArrayPtr value);
}
