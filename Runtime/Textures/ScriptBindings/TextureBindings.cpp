#include "Runtime/Textures/ScriptBindings/TextureBindings.h"

#include "Runtime/Textures/Texture.h"

namespace
{
    Texture& Self(ScriptingObjectPtr self) { return *ScriptingObjectToNative<Texture>(self); }
}

namespace TextureBindings
{
    int32_t Internal_GetWidth(ScriptingObjectPtr t) { return Self(t).GetDataWidth(); }
    int32_t Internal_GetHeight(ScriptingObjectPtr t) { return Self(t).GetDataHeight(); }
    int32_t get_wrapMode(ScriptingObjectPtr self) { return Self(self).GetWrapMode(); }
    void set_mipMapBias(ScriptingObjectPtr self, float value) { Self(self).SetMipMapBias(value); }
    void INTERNAL_get_texelSize(ScriptingObjectPtr self, Vector2f* value) { *value = Self(self).GetTexelSize(); }
}
