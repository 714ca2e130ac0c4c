#pragma once
// Internal calls of MorvaEngine.Renderer: the enabled flag, the shadow and probe settings
// (written straight into the renderer's packed settings, only the shadow mode reaching the
// scene record), the material slots and the sorting values.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace RendererBindings
{
    ScriptingBool get_enabled(ScriptingObjectPtr self);
    void set_enabled(ScriptingObjectPtr self, ScriptingBool value);
    // value & 3; a renderer in the scene updates its scene record.
    void set_shadowCastingMode(ScriptingObjectPtr self, int32_t value);
    void set_receiveShadows(ScriptingObjectPtr self, ScriptingBool value);
    // value & 3.
    void set_lightProbeUsage(ScriptingObjectPtr self, int32_t value);
    void set_reflectionProbeUsage(ScriptingObjectPtr self, int32_t value);
    // The renderer's own copy of slot 0, made on first access.
    ScriptingObjectPtr get_material(ScriptingObjectPtr self);
    // Slot 0 (made when there is none); null or destroyed empties it.
    void set_material(ScriptingObjectPtr self, ScriptingObjectPtr value);
    // A new Material[] with the renderer's own copy of every slot.
    ScriptingArrayPtr get_materials(ScriptingObjectPtr self);
    // One slot per element; null raises System.NullReferenceException "material array is null".
    void set_materials(ScriptingObjectPtr self, ScriptingArrayPtr value);
    int32_t get_sortingLayerID(ScriptingObjectPtr self);
    int32_t get_sortingOrder(ScriptingObjectPtr self);
}
