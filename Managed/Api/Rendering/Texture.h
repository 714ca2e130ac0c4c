#pragma once
// [SECTION] MorvaEngine.Texture, the managed base of the engine's textures, and
// MorvaEngine.Texture2D, the 2D texture scripts create, fill, read back and encode. Every
// member forwards to one internal call; the managed side adds the default arguments, the size
// rule of the mip-level SetPixels, and the refusal to set a texture's size (an exception, the
// size unchanged).

#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine
{
    enum class TextureFormat : int32_t { RGBA32 = 4 };  // other codes pass through unchanged
    QUORAX_ENUM(TextureFormat, "MorvaEngine", "TextureFormat")
    enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1 };
    QUORAX_ENUM(TextureWrapMode, "MorvaEngine", "TextureWrapMode")

    class Texture : public Object
    {
        QUORAX_CLASS(Texture, "MorvaEngine", "Texture", Object)

    public:
        static int32_t Internal_GetWidth(Ref<Texture> t);
        static int32_t Internal_GetHeight(Ref<Texture> t);

        virtual int32_t get_width() { return Internal_GetWidth(Ref<Texture>(this)); }
        virtual void set_width(int32_t value);    // always raises; the size never changes
        virtual int32_t get_height() { return Internal_GetHeight(Ref<Texture>(this)); }
        virtual void set_height(int32_t value);   // always raises
        TextureWrapMode get_wrapMode();
        void set_mipMapBias(float value);
        Vector2 get_texelSize();
        void INTERNAL_get_texelSize(Vector2& value);
    };

    class Texture2D final : public Texture
    {
        QUORAX_CLASS(Texture2D, "MorvaEngine", "Texture2D", Texture)

    public:
        Texture2D(int32_t width, int32_t height);  // RGBA32, mipmaps, not linear
        Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap);
        Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear);
        static void Internal_Create(Ref<Texture2D> mono, int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear,
                                    void* nativeTex);

        static Ref<Texture2D> get_whiteTexture();
        Color GetPixelBilinear(float u, float v);
        static void INTERNAL_CALL_GetPixelBilinear(Ref<Texture2D> self, float u, float v, Color& value);

        void SetPixels(Ref<Array<Color>> colors);                    // level 0
        void SetPixels(Ref<Array<Color>> colors, int32_t miplevel);  // the whole level
        void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Ref<Array<Color>> colors, int32_t miplevel);

        bool LoadImage(Ref<Array<uint8_t>> data);
        bool LoadImage(Ref<Array<uint8_t>> data, bool markNonReadable);
        void Apply();
        void Apply(bool updateMipmaps, bool makeNoLongerReadable);
        Ref<Array<Rect>> PackTextures(Ref<Array<Ref<Texture2D>>> textures, int32_t padding);
        Ref<Array<Rect>> PackTextures(Ref<Array<Ref<Texture2D>>> textures, int32_t padding, int32_t maximumAtlasSize,
                                      bool makeNoLongerReadable);
        void ReadPixels(Rect source, int32_t destX, int32_t destY);  // mipmaps recalculated
        static void INTERNAL_CALL_ReadPixels(Ref<Texture2D> self, Rect& source, int32_t destX, int32_t destY, bool recalculateMipMaps);
        Ref<Array<uint8_t>> EncodeToPNG();
        Ref<Array<uint8_t>> EncodeToJPG(int32_t quality);
    };
}
