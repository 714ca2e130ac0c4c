/*
 * Entry points that turn a managed sprite's wrapper into the native Sprite and pass one value
 * back. Structs are copied out through a pointer, scalars returned, and textures handed over as
 * managed wrappers. Creation goes the other way: it resolves the texture, checks the arguments,
 * lets CreateSprite build the sprite and wraps the result.
 */
#include "Runtime/Mesh/ScriptBindings/SpriteBindings.h"

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Textures/Texture2D.h"

namespace SpriteBindings
{
    namespace
    {
        Sprite* SpriteOf(ScriptingObjectPtr self) { return ScriptingObjectToNative<Sprite>(self); }
    }

    ScriptingObjectPtr INTERNAL_CALL_Create(ScriptingObjectPtr texture, const Rectf* rect, const Vector2f* pivot, float pixelsPerUnit,
                                            uint32_t extrude, int32_t meshType, const Vector4f* border)
    {
        Texture2D* source = ScriptingOptionalObjectToNative<Texture2D>(texture);
        if (source == nullptr)
            return nullptr;
        {
            // Checked before CreateSprite, which makes the same check but only logs the text and
            // returns null; here the managed caller gets an exception instead.
            char text[kSpriteCreationErrorSize];
            if (DescribeSpriteCreationError(*source, *rect, pixelsPerUnit, text, sizeof(text)))
                RaiseArgumentException("%s", text);
        }
        return GetOrCreateManagedWrapper(CreateSprite(source, *rect, *pivot, pixelsPerUnit, extrude, meshType, *border));
    }

    void INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value) { *value = SpriteOf(self)->GetRect(); }
    float get_pixelsPerUnit(ScriptingObjectPtr self) { return SpriteOf(self)->GetPixelsToUnits(); }
    ScriptingObjectPtr get_texture(ScriptingObjectPtr self) { return GetOrCreateManagedWrapper(SpriteOf(self)->GetRenderData().texture.Get()); }
    ScriptingObjectPtr get_associatedAlphaSplitTexture(ScriptingObjectPtr self)
    {
        return GetOrCreateManagedWrapper(SpriteOf(self)->GetRenderData().alphaTexture.Get());
    }

    void INTERNAL_get_textureRect(ScriptingObjectPtr self, Rectf* value)
    {
        const SpriteRenderData& data = SpriteOf(self)->GetRenderData();
        // Both conditions are needed: an unpacked sprite has a valid rect and passes, and so does
        // one packed as a rectangle.
        if (data.IsPacked() && !data.IsRectanglePacked())
            RaiseMorvaException("Sprite is not rectangle-packed. TextureRect is invalid.");
        *value = data.textureRect;
    }

    ScriptingBool get_packed(ScriptingObjectPtr self) { return ScriptingBoolFromNative(SpriteOf(self)->GetRenderData().IsPacked()); }
    void INTERNAL_get_border(ScriptingObjectPtr self, Vector4f* value) { *value = SpriteOf(self)->GetBorder(); }
}
