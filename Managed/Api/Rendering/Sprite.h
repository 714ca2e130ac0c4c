#pragma once
// [SECTION] 2D images: MorvaEngine.Sprite (a region of a texture with pivot, border and pixel
// density), MorvaEngine.SpriteRenderer, MorvaEngine.Sprites.DataUtility (texture coordinates,
// padding and minimum size, read by the UI's image graphics) and MorvaEngine.SortingLayer.
// Every member is one internal call; rectangles and vectors come back through a local filled
// by reference and go in as references to local copies.

#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Texture.h"

namespace MorvaEngine
{
    enum class SpriteMeshType : int32_t { FullRect = 0, Tight = 1 };
    QUORAX_ENUM(SpriteMeshType, "MorvaEngine", "SpriteMeshType")

    class Sprite final : public Object
    {
        QUORAX_CLASS(Sprite, "MorvaEngine", "Sprite", Object)

    public:
        // 100 pixels per unit, no extrusion, a tight mesh, no border.
        static Ref<Sprite> Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot);
        static Ref<Sprite> INTERNAL_CALL_Create(Ref<Texture2D> texture, Rect& rect, Vector2& pivot, float pixelsPerUnit, uint32_t extrude,
                                                SpriteMeshType meshType, Vector4& border);

        Rect get_rect();
        void INTERNAL_get_rect(Rect& value);
        float get_pixelsPerUnit();
        Ref<Texture2D> get_texture();
        Ref<Texture2D> get_associatedAlphaSplitTexture();
        Rect get_textureRect();
        void INTERNAL_get_textureRect(Rect& value);
        bool get_packed();
        Vector4 get_border();  // left, bottom, right, top
        void INTERNAL_get_border(Vector4& value);
    };

    class SpriteRenderer final : public Renderer
    {
        QUORAX_CLASS(SpriteRenderer, "MorvaEngine", "SpriteRenderer", Renderer)

    public:
        void set_sprite(Ref<Sprite> value) { SetSprite_INTERNAL(value); }
        void SetSprite_INTERNAL(Ref<Sprite> sprite);
        void set_color(Color value) { INTERNAL_set_color(value); }
        void INTERNAL_set_color(Color& value);
    };

    namespace Sprites
    {
        class DataUtility final : public System::Object
        {
            QUORAX_CLASS(DataUtility, "MorvaEngine.Sprites", "DataUtility", System::Object)

        public:
            QUORAX_CLASS_FLAGS(kStaticClassFlags)
            static Vector4 GetInnerUV(Ref<Sprite> sprite);
            static Vector4 GetOuterUV(Ref<Sprite> sprite);
            static Vector4 GetPadding(Ref<Sprite> sprite);
            static Vector2 GetMinSize(Ref<Sprite> sprite);
            static void INTERNAL_CALL_GetInnerUV(Ref<Sprite> sprite, Vector4& value);
            static void INTERNAL_CALL_GetOuterUV(Ref<Sprite> sprite, Vector4& value);
            static void INTERNAL_CALL_GetPadding(Ref<Sprite> sprite, Vector4& value);
            static void Internal_GetMinSize(Ref<Sprite> sprite, Vector2& output);
        };
    }

    class SortingLayer final : public System::Object
    {
        QUORAX_CLASS(SortingLayer, "MorvaEngine", "SortingLayer", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static int32_t GetLayerValueFromID(int32_t id);
    };
}
