#pragma once
// Internal calls of MorvaEngine.Texture: the data size, wrap mode, mip-map bias and texel size
// every texture kind shares.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Vector2f;

namespace TextureBindings
{
    int32_t Internal_GetWidth(ScriptingObjectPtr t);
    int32_t Internal_GetHeight(ScriptingObjectPtr t);
    int32_t get_wrapMode(ScriptingObjectPtr self);
    void set_mipMapBias(ScriptingObjectPtr self, float value);
    void INTERNAL_get_texelSize(ScriptingObjectPtr self, Vector2f* value);
}
