/*
 * Creates sprites and reads their geometry back from the engine, sets a sprite renderer's image
 * and colour, and looks up sorting layer values. Structs cross by address: a public getter
 * declares a local, an INTERNAL_ partner lets the engine fill it, and the getter returns it by
 * value. Plain numbers, flags and object references are returned directly and need no such
 * partner. No result is stored on this side, so a repeated read is a repeated engine call.
 */
#include "Managed/Api/Rendering/Sprite.h"

namespace MorvaEngine
{
    using Q = QuoraxObject*;

    // Fixes the settings that callers of this short form cannot choose. At 100 pixels per unit, a
    // rect of 200 by 50 pixels gives a sprite 2 units wide and 0.5 high.
    Ref<Sprite> Sprite::Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot)
    {
        // A named local is needed because the call takes the border by non-const reference, which
        // a temporary cannot bind to.
        Vector4 border = Vector4::get_zero();
        return INTERNAL_CALL_Create(texture, rect, pivot, 100.0f, 0, SpriteMeshType::Tight, border);
    }

    // The three references become plain pointers to the caller's variables. Create passes its own
    // parameters and local, which live until the call returns.
    Ref<Sprite> Sprite::INTERNAL_CALL_Create(Ref<Texture2D> texture, Rect& rect, Vector2& pivot, float pixelsPerUnit, uint32_t extrude,
                                             SpriteMeshType meshType, Vector4& border)
    {
        return Ref<Sprite>::FromObject(
            QUORAX_ICALL("MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,System.Single,"
                         "System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)",
                         Q (*)(Q, Rect*, Vector2*, float, uint32_t, SpriteMeshType, Vector4*))(texture.GetObject(), &rect, &pivot, pixelsPerUnit,
                                                                                                extrude, meshType, &border));
    }

    // The fill pattern used for struct results throughout this code: the engine writes through the
    // reference before the local is returned.
    Rect Sprite::get_rect()
    {
        Rect value;
        INTERNAL_get_rect(value);
        return value;
    }

    // The address passed must point to a complete Rect, since the managed signature marks the
    // parameter as by reference.
    void Sprite::INTERNAL_get_rect(Rect& value)
    {
        QUORAX_ICALL("MorvaEngine.Sprite::INTERNAL_get_rect(MorvaEngine.Rect&)", void (*)(Q, Rect*))(this, &value);
    }

    float Sprite::get_pixelsPerUnit() { return QUORAX_ICALL("MorvaEngine.Sprite::get_pixelsPerUnit()", float (*)(Q))(this); }

    Ref<Texture2D> Sprite::get_texture()
    {
        return Ref<Texture2D>::FromObject(QUORAX_ICALL("MorvaEngine.Sprite::get_texture()", Q (*)(Q))(this));
    }

    // A separate texture from the one get_texture returns: it carries the alpha channel when
    // colour and alpha are stored apart.
    Ref<Texture2D> Sprite::get_associatedAlphaSplitTexture()
    {
        return Ref<Texture2D>::FromObject(QUORAX_ICALL("MorvaEngine.Sprite::get_associatedAlphaSplitTexture()", Q (*)(Q))(this));
    }

    // Differs from get_rect in what it measures: this is the area used in the texture that holds
    // the sprite, which can be an atlas.
    Rect Sprite::get_textureRect()
    {
        Rect value;
        INTERNAL_get_textureRect(value);
        return value;
    }

    void Sprite::INTERNAL_get_textureRect(Rect& value)
    {
        QUORAX_ICALL("MorvaEngine.Sprite::INTERNAL_get_textureRect(MorvaEngine.Rect&)", void (*)(Q, Rect*))(this, &value);
    }

    bool Sprite::get_packed() { return QUORAX_ICALL("MorvaEngine.Sprite::get_packed()", bool (*)(Q))(this); }

    // All four edges come back in one Vector4, in the order Create's border argument also uses.
    Vector4 Sprite::get_border()
    {
        Vector4 value;
        INTERNAL_get_border(value);
        return value;
    }

    void Sprite::INTERNAL_get_border(Vector4& value)
    {
        QUORAX_ICALL("MorvaEngine.Sprite::INTERNAL_get_border(MorvaEngine.Vector4&)", void (*)(Q, Vector4*))(this, &value);
    }

    // set_sprite forwards here. A null reference is passed on as a null object, with no check on
    // this side.
    void SpriteRenderer::SetSprite_INTERNAL(Ref<Sprite> sprite)
    {
        QUORAX_ICALL("MorvaEngine.SpriteRenderer::SetSprite_INTERNAL(MorvaEngine.Sprite)", void (*)(Q, Q))(this, sprite.GetObject());
    }

    // Takes an address, so set_color hands over its by-value parameter; the caller's colour is
    // never exposed to the engine.
    void SpriteRenderer::INTERNAL_set_color(Color& value)
    {
        QUORAX_ICALL("MorvaEngine.SpriteRenderer::INTERNAL_set_color(MorvaEngine.Color&)", void (*)(Q, Color*))(this, &value);
    }

    namespace Sprites
    {
        // These helpers are static, so the sprite is an explicit first argument and the result is
        // the by-reference second one.
        Vector4 DataUtility::GetInnerUV(Ref<Sprite> sprite)
        {
            Vector4 value;
            INTERNAL_CALL_GetInnerUV(sprite, value);
            return value;
        }

        Vector4 DataUtility::GetOuterUV(Ref<Sprite> sprite)
        {
            Vector4 value;
            INTERNAL_CALL_GetOuterUV(sprite, value);
            return value;
        }

        Vector4 DataUtility::GetPadding(Ref<Sprite> sprite)
        {
            Vector4 value;
            INTERNAL_CALL_GetPadding(sprite, value);
            return value;
        }

        // Same pattern with a two-component result; the local has to be a Vector2 to match the
        // size the engine writes.
        Vector2 DataUtility::GetMinSize(Ref<Sprite> sprite)
        {
            Vector2 value;
            Internal_GetMinSize(sprite, value);
            return value;
        }

        void DataUtility::INTERNAL_CALL_GetInnerUV(Ref<Sprite> sprite, Vector4& value)
        {
            QUORAX_ICALL("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)",
                         void (*)(Q, Vector4*))(sprite.GetObject(), &value);
        }

        void DataUtility::INTERNAL_CALL_GetOuterUV(Ref<Sprite> sprite, Vector4& value)
        {
            QUORAX_ICALL("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV(MorvaEngine.Sprite,MorvaEngine.Vector4&)",
                         void (*)(Q, Vector4*))(sprite.GetObject(), &value);
        }

        void DataUtility::INTERNAL_CALL_GetPadding(Ref<Sprite> sprite, Vector4& value)
        {
            QUORAX_ICALL("MorvaEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding(MorvaEngine.Sprite,MorvaEngine.Vector4&)",
                         void (*)(Q, Vector4*))(sprite.GetObject(), &value);
        }

        void DataUtility::Internal_GetMinSize(Ref<Sprite> sprite, Vector2& output)
        {
            QUORAX_ICALL("MorvaEngine.Sprites.DataUtility::Internal_GetMinSize(MorvaEngine.Sprite,MorvaEngine.Vector2&)",
                         void (*)(Q, Vector2*))(sprite.GetObject(), &output);
        }
    }

    // Turns a layer's ID into its value in the sorting order. IDs only identify layers, so
    // comparing draw order needs this value.
    int32_t SortingLayer::GetLayerValueFromID(int32_t id)
    {
        return QUORAX_ICALL("MorvaEngine.SortingLayer::GetLayerValueFromID(System.Int32)", int32_t (*)(int32_t))(id);
    }
}

// Public members and their by-reference partners are both registered; the partners are marked
// private so that scripts use the value-returning forms.
QUORAX_REGISTER(MorvaEngine::Sprite, MorvaEngine::kImage)
{
    QUORAX_METHOD(Create);
    QUORAX_METHOD(INTERNAL_CALL_Create, QUORAX_PRIVATE);
    QUORAX_METHOD(get_rect);
    QUORAX_METHOD(INTERNAL_get_rect, QUORAX_PRIVATE);
    QUORAX_METHOD(get_pixelsPerUnit);
    QUORAX_METHOD(get_texture);
    QUORAX_METHOD(get_associatedAlphaSplitTexture);
    QUORAX_METHOD(get_textureRect);
    QUORAX_METHOD(INTERNAL_get_textureRect, QUORAX_PRIVATE);
    QUORAX_METHOD(get_packed);
    QUORAX_METHOD(get_border);
    QUORAX_METHOD(INTERNAL_get_border, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::SpriteRenderer, MorvaEngine::kImage)
{
    QUORAX_METHOD(set_sprite);
    QUORAX_METHOD(SetSprite_INTERNAL, QUORAX_PRIVATE);
    QUORAX_METHOD(set_color);
    QUORAX_METHOD(INTERNAL_set_color, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::Sprites::DataUtility, MorvaEngine::kImage)
{
    QUORAX_METHOD(GetInnerUV);
    QUORAX_METHOD(GetOuterUV);
    QUORAX_METHOD(GetPadding);
    QUORAX_METHOD(GetMinSize);
    QUORAX_METHOD(INTERNAL_CALL_GetInnerUV, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_GetOuterUV, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_GetPadding, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetMinSize, QUORAX_PRIVATE);
}

// The one registered method takes and returns plain integers, so it needs no by-reference partner.
QUORAX_REGISTER(MorvaEngine::SortingLayer, MorvaEngine::kImage)
{
    QUORAX_METHOD(GetLayerValueFromID);
}
