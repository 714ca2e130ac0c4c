/*
 * Passes a GUI texture's colour and texture between script and the native element, the colour
 * copied whole through a pointer.
 */
#include "Runtime/Camera/ScriptBindings/GUITextureBindings.h"

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Textures/Texture.h"

namespace GUITextureBindings
{
    void INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf* value)
    {
        *value = ScriptingObjectToNative<GUITexture>(self)->GetColor();
    }

    void INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* value)
    {
        ScriptingObjectToNative<GUITexture>(self)->SetColor(*value);
    }

    void set_texture(ScriptingObjectPtr self, ScriptingObjectPtr value)
    {
        GUITexture* element = ScriptingObjectToNative<GUITexture>(self);
        // The optional conversion accepts null, while self must yield an element to call.
        element->SetTexture(ScriptingOptionalObjectToNative<Texture>(value));
    }
}
