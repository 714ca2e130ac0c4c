#include "Runtime/Textures/ScriptBindings/TextureBindings.h"

#include "Runtime/Textures/Texture.h"

namespace
{
    Texture& TextureOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<Texture>(self); }
}

namespace TextureBindings
{
    int32_t Internal_GetWidth(ScriptingObjectPtr t) { return TextureOf(t).GetDataWidth(); }
    int32_t Internal_GetHeight(ScriptingObjectPtr t) { return TextureOf(t).GetDataHeight(); }
    int32_t get_wrapMode(ScriptingObjectPtr self) { return TextureOf(self).GetWrapMode(); }
    void set_mipMapBias(ScriptingObjectPtr self, float value) { TextureOf(self).SetMipMapBias(value); }
    void INTERNAL_get_texelSize(ScriptingObjectPtr self, Vector2f* value) { *value = TextureOf(self).GetTexelSize(); }
}
