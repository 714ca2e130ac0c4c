/*
 * Forwards a managed renderer's sprite and colour to the native SpriteRenderer.
 */
#include "Runtime/Mesh/ScriptBindings/SpriteRendererBindings.h"

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Mesh/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace SpriteRendererBindings
{
    void SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
    {
        // The renderer takes an instance ID, not a pointer, so the sprite is not resolved here.
        ScriptingObjectToNative<SpriteRenderer>(self)->SetSprite(ScriptingWrapperGetInstanceID(sprite));
    }

    void INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* color)
    {
        ScriptingObjectToNative<SpriteRenderer>(self)->SetColor(*color);
    }
}
