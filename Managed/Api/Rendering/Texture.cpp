/*
 * Implements the common texture members and the CPU side of 2D textures: creation, pixel writes,
 * image loading, atlas packing, screen reads and encoding. Short overloads fill in defaults and
 * forward to a full one, which makes the single engine call. Struct values pass by address through
 * INTERNAL_ functions. Pixel writes change the texture's readable copy, and Apply must follow
 * before they show on the graphics device. Making a texture non-readable therefore belongs last,
 * after all pixel access is finished.
 */
#include "Managed/Api/Rendering/Texture.h"

#include "Managed/Api/ApiTexts.h"

namespace MorvaEngine
{
    using Q = QuoraxObject*;

    // Works for a texture of any kind, as the object is an argument of the base type.
    int32_t Texture::Internal_GetWidth(Ref<Texture> t)
    {
        return QUORAX_ICALL("MorvaEngine.Texture::Internal_GetWidth(MorvaEngine.Texture)", int32_t (*)(Q))(t.GetObject());
    }

    int32_t Texture::Internal_GetHeight(Ref<Texture> t)
    {
        return QUORAX_ICALL("MorvaEngine.Texture::Internal_GetHeight(MorvaEngine.Texture)", int32_t (*)(Q))(t.GetObject());
    }

    // A plain texture's size cannot be assigned, so the base setters throw for every value, even
    // the current size. RenderTexture overrides both, which is why they are virtual rather than
    // absent.
    void Texture::set_width(int32_t) { Throw(New<System::Exception>(ApiTexts::TextureSizeReadOnly())); }
    void Texture::set_height(int32_t) { Throw(New<System::Exception>(ApiTexts::TextureSizeReadOnly())); }

    TextureWrapMode Texture::get_wrapMode()
    {
        return QUORAX_ICALL("MorvaEngine.Texture::get_wrapMode()", TextureWrapMode (*)(Q))(this);
    }

    void Texture::set_mipMapBias(float value)
    {
        QUORAX_ICALL("MorvaEngine.Texture::set_mipMapBias(System.Single)", void (*)(Q, float))(this, value);
    }

    // The engine fills the local through the by-reference partner. A texel is one over the size
    // per axis, so a 256 by 128 texture gives about 0.0039 and 0.0078.
    Vector2 Texture::get_texelSize()
    {
        Vector2 value;
        INTERNAL_get_texelSize(value);
        return value;
    }

    void Texture::INTERNAL_get_texelSize(Vector2& value)
    {
        QUORAX_ICALL("MorvaEngine.Texture::INTERNAL_get_texelSize(MorvaEngine.Vector2&)", void (*)(Q, Vector2*))(this, &value);
    }

    // The shortest form picks RGBA32 with mipmaps and sRGB colour data, the false being the linear
    // flag.
    Texture2D::Texture2D(int32_t width, int32_t height) { Internal_Create(Ref<Texture2D>(this), width, height, TextureFormat::RGBA32, true, false, nullptr); }

    // Leaves the data as sRGB colour; textures holding non-colour data, such as normals, need the
    // five-argument form with linear set.
    Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap)
    {
        Internal_Create(Ref<Texture2D>(this), width, height, format, mipmap, false, nullptr);
    }

    Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear)
    {
        Internal_Create(Ref<Texture2D>(this), width, height, format, mipmap, linear, nullptr);
    }

    // Each constructor ends here, passing the new managed object so the engine can attach its
    // native texture to it. They all give null for nativeTex, which asks for a new texture instead
    // of wrapping an existing one.
    void Texture2D::Internal_Create(Ref<Texture2D> mono, int32_t width, int32_t height, TextureFormat format, bool mipmap, bool linear,
                                    void* nativeTex)
    {
        QUORAX_ICALL("MorvaEngine.Texture2D::Internal_Create(MorvaEngine.Texture2D,System.Int32,System.Int32,MorvaEngine.TextureFormat,"
                     "System.Boolean,System.Boolean,System.IntPtr)",
                     void (*)(Q, int32_t, int32_t, TextureFormat, bool, bool, void*))(mono.GetObject(), width, height, format, mipmap, linear,
                                                                                      nativeTex);
    }

    // A texture shared by the whole engine, so callers should not write to it or destroy it.
    Ref<Texture2D> Texture2D::get_whiteTexture()
    {
        return Ref<Texture2D>::FromObject(QUORAX_ICALL("MorvaEngine.Texture2D::get_whiteTexture()", Q (*)())());
    }

    // Coordinates are fractions of the texture's size, not pixels: 0.5, 0.5 samples the middle and
    // blends the neighbouring texels.
    Color Texture2D::GetPixelBilinear(float u, float v)
    {
        Color value;
        INTERNAL_CALL_GetPixelBilinear(Ref<Texture2D>(this), u, v, value);
        return value;
    }

    void Texture2D::INTERNAL_CALL_GetPixelBilinear(Ref<Texture2D> self, float u, float v, Color& value)
    {
        QUORAX_ICALL("MorvaEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(MorvaEngine.Texture2D,System.Single,System.Single,MorvaEngine.Color&)",
                     void (*)(Q, float, float, Color*))(self.GetObject(), u, v, &value);
    }

    // Writes the full-size level, 0; smaller levels stay as they were until Apply rebuilds them.
    void Texture2D::SetPixels(Ref<Array<Color>> colors) { SetPixels(colors, 0); }

    // Computes the level's width and height, then writes the whole level as one block. For a 256
    // by 64 texture, level 3 gives 32 by 8. The array should hold width times height colours of
    // that level, row by row from the bottom.
    void Texture2D::SetPixels(Ref<Array<Color>> colors, int32_t miplevel)
    {
        // The level's size as a 32-bit shift takes its count: modulo 32.
        const int32_t shift = miplevel & 31;
        // Each level halves the size, so a right shift by the level gives it, rounded down. The
        // mask keeps the count within 0 to 31, because C++ leaves shifts of 32 or more undefined
        // for a 32-bit value.
        int32_t w = get_width() >> shift;
        // The shorter side reaches zero first on a non-square texture: 64 shifted by 7 is 0, yet
        // level 7 of 256 by 64 is 2 by 1. Each side is therefore held at 1 separately.
        if (w < 1)
            w = 1;
        int32_t h = get_height() >> shift;
        if (h < 1)
            h = 1;
        // The level is passed on unmasked, so the engine judges whether it exists. Level 32 would
        // compute the full size but still arrive as 32.
        SetPixels(0, 0, w, h, colors, miplevel);
    }

    // The block form that the shorter overloads reach in the end; x and y are its lower left
    // corner in pixels of the chosen level.
    void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Ref<Array<Color>> colors, int32_t miplevel)
    {
        QUORAX_ICALL("MorvaEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,MorvaEngine.Color[],System.Int32)",
                     void (*)(Q, int32_t, int32_t, int32_t, int32_t, Q, int32_t))(this, x, y, blockWidth, blockHeight, colors.GetObject(),
                                                                                  miplevel);
    }

    // Keeps the texture readable, so its pixels can still be read or encoded after loading.
    bool Texture2D::LoadImage(Ref<Array<uint8_t>> data) { return LoadImage(data, false); }

    // Replaces the texture's contents and size with those of the encoded image, so a size read
    // before the call is out of date.
    bool Texture2D::LoadImage(Ref<Array<uint8_t>> data, bool markNonReadable)
    {
        return QUORAX_ICALL("MorvaEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)", bool (*)(Q, Q, bool))(this, data.GetObject(),
                                                                                                                   markNonReadable);
    }

    // Rebuilds the mipmaps from level 0, which overwrites smaller levels written by hand. To keep
    // those, call the full form with updateMipmaps false.
    void Texture2D::Apply() { Apply(true, false); }

    void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
    {
        QUORAX_ICALL("MorvaEngine.Texture2D::Apply(System.Boolean,System.Boolean)", void (*)(Q, bool, bool))(this, updateMipmaps,
                                                                                                             makeNoLongerReadable);
    }

    // Limits the atlas to 2048 pixels a side and keeps it readable.
    Ref<Array<Rect>> Texture2D::PackTextures(Ref<Array<Ref<Texture2D>>> textures, int32_t padding)
    {
        return PackTextures(textures, padding, 2048, false);
    }

    // This texture becomes the atlas. The returned rects match the input array by index and are
    // fractions of the atlas: in one 1024 wide, 256 pixels span 0.25.
    Ref<Array<Rect>> Texture2D::PackTextures(Ref<Array<Ref<Texture2D>>> textures, int32_t padding, int32_t maximumAtlasSize,
                                             bool makeNoLongerReadable)
    {
        return Ref<Array<Rect>>::FromObject(
            QUORAX_ICALL("MorvaEngine.Texture2D::PackTextures(MorvaEngine.Texture2D[],System.Int32,System.Int32,System.Boolean)",
                         Q (*)(Q, Q, int32_t, int32_t, bool))(this, textures.GetObject(), padding, maximumAtlasSize, makeNoLongerReadable));
    }

    // Reads from the current render target, so RenderTexture::set_active has to come first when
    // the source is not the screen. The by-value rect supplies the address the engine needs, and
    // mipmaps are recalculated.
    void Texture2D::ReadPixels(Rect source, int32_t destX, int32_t destY)
    {
        INTERNAL_CALL_ReadPixels(Ref<Texture2D>(this), source, destX, destY, true);
    }

    void Texture2D::INTERNAL_CALL_ReadPixels(Ref<Texture2D> self, Rect& source, int32_t destX, int32_t destY, bool recalculateMipMaps)
    {
        QUORAX_ICALL("MorvaEngine.Texture2D::INTERNAL_CALL_ReadPixels(MorvaEngine.Texture2D,MorvaEngine.Rect&,System.Int32,System.Int32,"
                     "System.Boolean)",
                     void (*)(Q, Rect*, int32_t, int32_t, bool))(self.GetObject(), &source, destX, destY, recalculateMipMaps);
    }

    // Encodes the readable copy, so it has to run before the texture is made non-readable. PNG is
    // lossless and keeps alpha.
    Ref<Array<uint8_t>> Texture2D::EncodeToPNG()
    {
        return Ref<Array<uint8_t>>::FromObject(QUORAX_ICALL("MorvaEngine.Texture2D::EncodeToPNG()", Q (*)(Q))(this));
    }

    // The quality is handed on unchecked. JPG stores no alpha and loses detail, in exchange for
    // smaller output.
    Ref<Array<uint8_t>> Texture2D::EncodeToJPG(int32_t quality)
    {
        return Ref<Array<uint8_t>>::FromObject(QUORAX_ICALL("MorvaEngine.Texture2D::EncodeToJPG(System.Int32)", Q (*)(Q, int32_t))(this, quality));
    }
}

QUORAX_REGISTER(MorvaEngine::Texture, MorvaEngine::kImage)
{
    QUORAX_METHOD(Internal_GetWidth, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_GetHeight, QUORAX_PRIVATE);
    QUORAX_METHOD(get_width);
    QUORAX_METHOD(set_width);
    QUORAX_METHOD(get_height);
    QUORAX_METHOD(set_height);
    QUORAX_METHOD(get_wrapMode);
    QUORAX_METHOD(set_mipMapBias);
    QUORAX_METHOD(get_texelSize);
    QUORAX_METHOD(INTERNAL_get_texelSize, QUORAX_PRIVATE);
}

// Constructors are told apart by their parameter lists, so each list must match a declared
// constructor exactly.
QUORAX_REGISTER(MorvaEngine::Texture2D, MorvaEngine::kImage)
{
    QUORAX_CONSTRUCTOR(int32_t, int32_t);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, MorvaEngine::TextureFormat, bool);
    QUORAX_CONSTRUCTOR(int32_t, int32_t, MorvaEngine::TextureFormat, bool, bool);
    QUORAX_METHOD(Internal_Create, QUORAX_PRIVATE);
    QUORAX_METHOD(get_whiteTexture);
    QUORAX_METHOD(GetPixelBilinear);
    QUORAX_METHOD(INTERNAL_CALL_GetPixelBilinear, QUORAX_PRIVATE);
    // SetPixels alone would be ambiguous, so the full function type picks the overload; a changed
    // signature has to be changed here as well.
    QUORAX_OVERLOAD(SetPixels, void(quorax::Ref<quorax::Array<MorvaEngine::Color>>));
    QUORAX_OVERLOAD(SetPixels, void(quorax::Ref<quorax::Array<MorvaEngine::Color>>, int32_t));
    QUORAX_OVERLOAD(SetPixels, void(int32_t, int32_t, int32_t, int32_t, quorax::Ref<quorax::Array<MorvaEngine::Color>>, int32_t));
    QUORAX_OVERLOAD(LoadImage, bool(quorax::Ref<quorax::Array<uint8_t>>));
    QUORAX_OVERLOAD(LoadImage, bool(quorax::Ref<quorax::Array<uint8_t>>, bool));
    QUORAX_OVERLOAD(Apply, void());
    QUORAX_OVERLOAD(Apply, void(bool, bool));
    QUORAX_OVERLOAD(PackTextures, quorax::Ref<quorax::Array<MorvaEngine::Rect>>(quorax::Ref<quorax::Array<quorax::Ref<MorvaEngine::Texture2D>>>, int32_t));
    QUORAX_OVERLOAD(PackTextures, quorax::Ref<quorax::Array<MorvaEngine::Rect>>(quorax::Ref<quorax::Array<quorax::Ref<MorvaEngine::Texture2D>>>, int32_t,
                                                                               int32_t, bool));
    QUORAX_METHOD(ReadPixels);
    QUORAX_METHOD(INTERNAL_CALL_ReadPixels, QUORAX_PRIVATE);
    QUORAX_METHOD(EncodeToPNG);
    QUORAX_METHOD(EncodeToJPG);
}
