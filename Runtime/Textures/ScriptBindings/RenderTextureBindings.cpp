#include "Runtime/Textures/ScriptBindings/RenderTextureBindings.h"

#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    RenderTexture& RenderTextureOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<RenderTexture>(self); }
}

namespace RenderTextureBindings
{
    void Internal_CreateRenderTexture(ScriptingObjectPtr rt)
    {
        Object* object = Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return;
        RenderTexture* texture = static_cast<RenderTexture*>(object);
        texture->SetFlags(texture->GetFlags() | RenderTexture::kFlagCreatedFromScript);
        texture->Reset();
        CompleteObjectCreatedFromScript(rt, *texture);
    }

    int32_t Internal_GetWidth(ScriptingObjectPtr rt) { return RenderTextureOf(rt).GetWidth(); }
    int32_t Internal_GetHeight(ScriptingObjectPtr rt) { return RenderTextureOf(rt).GetHeight(); }
    void Internal_SetWidth(ScriptingObjectPtr rt, int32_t value) { RenderTextureOf(rt).SetWidth(value); }
    void Internal_SetHeight(ScriptingObjectPtr rt, int32_t value) { RenderTextureOf(rt).SetHeight(value); }
    void Internal_SetSRGBReadWrite(ScriptingObjectPtr rt, ScriptingBool sRGB) { RenderTextureOf(rt).SetSRGBReadWrite(ScriptingBoolToNative(sRGB)); }
    void set_depth(ScriptingObjectPtr self, int32_t value) { RenderTextureOf(self).SetDepthFormat(DepthBitsToDepthFormat(value)); }
    void set_format(ScriptingObjectPtr self, int32_t value) { RenderTextureOf(self).SetColorFormat(value); }
    ScriptingObjectPtr get_active() { return GetOrCreateManagedWrapper(RenderTexture::GetActive(0)); }
    void set_active(ScriptingObjectPtr value)
    {
        RenderTexture::SetActive(ScriptingOptionalObjectToNative<RenderTexture>(value), 0, -1, 0, 0);
    }
}
