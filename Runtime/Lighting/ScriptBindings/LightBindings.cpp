/*
 * Both calls resolve the script object to its native Light and pass the colour through the
 * caller's pointer, with no conversion here.
 */
#include "Runtime/Lighting/ScriptBindings/LightBindings.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Lighting/Light.h"

namespace LightBindings
{
    void INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value)
    {
        *value = ScriptingObjectToNative<Light>(self)->GetColor();
    }

    void INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
    {
        ScriptingObjectToNative<Light>(self)->SetColor(*value);
    }
}
