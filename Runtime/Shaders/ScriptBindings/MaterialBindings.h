#pragma once
// Internal calls of MorvaEngine.Material: the two constructors (a material of a shader, a
// copy of a material), its shader, properties by property ID, render queue and keywords.
// Properties are read from the runtime sheet: an absent float reads 0, an absent colour
// (0, 0, 0, 0), an absent texture null. Colours come as pointers to the managed struct.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;

namespace MaterialBindings
{
    // A null or destroyed shader (source) raises the empty System.NullReferenceException.
    void Internal_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader);
    void Internal_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source);
    // The error shader for a material without one.
    ScriptingObjectPtr get_shader(ScriptingObjectPtr self);
    void SetFloatImpl(ScriptingObjectPtr self, int32_t nameID, float value);
    // Materials keep no integers: stored as a float.
    void SetIntImpl(ScriptingObjectPtr self, int32_t nameID, int32_t value);
    void INTERNAL_CALL_SetColorImpl(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* value);
    // A null or destroyed texture clears the property.
    void SetTextureImpl(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr value);
    float GetFloatImpl(ScriptingObjectPtr self, int32_t nameID);
    void INTERNAL_CALL_GetColorImpl(ScriptingObjectPtr self, int32_t nameID, ColorRGBAf* value);
    ScriptingObjectPtr GetTextureImpl(ScriptingObjectPtr self, int32_t nameID);
    ScriptingBool HasProperty(ScriptingObjectPtr self, int32_t nameID);
    void set_renderQueue(ScriptingObjectPtr self, int32_t value);
    // The keyword state is rebuilt only when the keyword's bit changes.
    void EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword);
    void DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword);
}
