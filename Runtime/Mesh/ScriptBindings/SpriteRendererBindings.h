#pragma once
// Internal calls of MorvaEngine.SpriteRenderer: its sprite and its colour.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;

namespace SpriteRendererBindings
{
    // Null or destroyed clears the sprite.
    void SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite);
    // Stored as it is: nothing is told of the change.
    void INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf* color);
}
