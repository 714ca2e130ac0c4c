#pragma once
// Internal calls of MorvaEngine.Sprite: making a sprite from a texture region, and reading its
// rectangles, scale, textures, packing and border.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Rectf;
struct Vector2f;
struct Vector4f;

namespace SpriteBindings
{
    // Null for a null or destroyed texture. A rect beyond the texture's data size, then
    // pixels per unit <= 0, raise System.ArgumentException.
    ScriptingObjectPtr INTERNAL_CALL_Create(ScriptingObjectPtr texture, const Rectf* rect, const Vector2f* pivot, float pixelsPerUnit,
                                            uint32_t extrude, int32_t meshType, const Vector4f* border);
    void INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value);
    float get_pixelsPerUnit(ScriptingObjectPtr self);
    ScriptingObjectPtr get_texture(ScriptingObjectPtr self);
    ScriptingObjectPtr get_associatedAlphaSplitTexture(ScriptingObjectPtr self);
    // A tightly packed sprite has no texture rect: MorvaEngine.MorvaException.
    void INTERNAL_get_textureRect(ScriptingObjectPtr self, Rectf* value);
    ScriptingBool get_packed(ScriptingObjectPtr self);
    void INTERNAL_get_border(ScriptingObjectPtr self, Vector4f* value);
}
