#pragma once
// Internal calls of MorvaEngine.RenderTexture: creation from script, size, sRGB, depth and
// colour format settings (refused by the texture once its surfaces exist) and the active
// render target.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace RenderTextureBindings
{
    void Internal_CreateRenderTexture(ScriptingObjectPtr rt);
    int32_t Internal_GetWidth(ScriptingObjectPtr rt);
    int32_t Internal_GetHeight(ScriptingObjectPtr rt);
    void Internal_SetWidth(ScriptingObjectPtr rt, int32_t value);
    void Internal_SetHeight(ScriptingObjectPtr rt, int32_t value);
    void Internal_SetSRGBReadWrite(ScriptingObjectPtr rt, ScriptingBool sRGB);
    // Bits: 0 or less no depth, up to 16 a 16-bit buffer, more a 24-bit one with stencil.
    void set_depth(ScriptingObjectPtr self, int32_t value);
    void set_format(ScriptingObjectPtr self, int32_t value);
    // Null for the back buffer.
    ScriptingObjectPtr get_active();
    // Null or destroyed selects the back buffer.
    void set_active(ScriptingObjectPtr value);
}
