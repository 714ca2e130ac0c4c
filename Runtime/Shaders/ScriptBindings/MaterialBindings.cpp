/*
 * Forwards script calls to the native Material behind a managed wrapper. The two constructors
 * create a native material and tie it to the wrapper passed as self; the other calls resolve self
 * to its Material first, then pass on a property ID, a queue value or a keyword. Shaders and
 * textures go back to script as managed wrappers.
 */
#include "Runtime/Shaders/ScriptBindings/MaterialBindings.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

namespace
{
    // The pointer is dereferenced at once, so self must have a native material behind it.
    Material& MaterialOf(ScriptingObjectPtr self) { return *ScriptingObjectToNative<Material>(self); }

    // Materials made by script carry no hide flags.
    void Complete(ScriptingObjectPtr self, Material* material)
    {
        // Without a material, self is left as it came, with no native object tied to it here.
        if (material != nullptr)
            CompleteObjectCreatedFromScript(self, *material);
    }
}

namespace MaterialBindings
{
    void Internal_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
    {
        Complete(self, Material::CreateMaterial(ScriptingObjectToNative<Shader>(shader), 0));
    }

    void Internal_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
    {
        Complete(self, Material::CreateMaterialCopy(*ScriptingObjectToNative<Material>(source), 0));
    }

    ScriptingObjectPtr get_shader(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(MaterialOf(self).GetShader()); }

    void SetFloatImpl(ScriptingObjectPtr self, int32_t nameID, float value) { MaterialOf(self).SetFloat(nameID, value); }
    // A float holds consecutive whole numbers exactly only up to 16777216, so 16777217 is stored
    // as 16777216.
    void SetIntImpl(ScriptingObjectPtr self, int32_t nameID, int32_t value) { MaterialOf(self).SetFloat(nameID, (float)value); }
    void INTERNAL_CALL_SetColorImpl(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* value)
    {
        MaterialOf(self).SetColor(nameID, *value);
    }
    void SetTextureImpl(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr value)
    {
        // The optional conversion is used because null is a valid value here, unlike for self.
        MaterialOf(self).SetTexture(nameID, ScriptingOptionalObjectToNative<Texture>(value));
    }

    float GetFloatImpl(ScriptingObjectPtr self, int32_t nameID) { return MaterialOf(self).GetFloat(nameID); }
    void INTERNAL_CALL_GetColorImpl(ScriptingObjectPtr self, int32_t nameID, ColorRGBAf* value)
    {
        *value = MaterialOf(self).GetColor(nameID);
    }
    ScriptingObjectPtr GetTextureImpl(ScriptingObjectPtr self, int32_t nameID)
    {
        return GetOrCreateManagedWrapper(MaterialOf(self).GetTexture(nameID));
    }
    ScriptingBool HasProperty(ScriptingObjectPtr self, int32_t nameID) { return ScriptingBoolFromNative(MaterialOf(self).HasProperty(nameID)); }

    void set_renderQueue(ScriptingObjectPtr self, int32_t value) { MaterialOf(self).SetCustomRenderQueue(value); }

    void EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
    {
        Material& material = MaterialOf(self);
        // A named local keeps the characters behind c_str() alive until EnableKeyword returns.
        ScriptingStringArgument text(keyword);
        material.EnableKeyword(text.c_str());
    }

    void DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
    {
        Material& material = MaterialOf(self);
        ScriptingStringArgument text(keyword);
        material.DisableKeyword(text.c_str());
    }
}
