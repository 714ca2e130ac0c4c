/*
 * Fills small constant and computed textures in memory, uploads them, and installs them as the
 * default textures per dimension and as the device's built-in shader textures.
 * CreateBuiltinTextures drives it all: the Make functions create an object, initialise its
 * storage, register it in a slot through Name, write its pixels and upload it. The slot table
 * s_Made holds instance IDs, not pointers, and is the one link between creation, the getters and
 * destruction. Defaults and device bindings copy texture IDs out of the slots, so they are set
 * only after the textures they name exist. Forget returns the shared state to its starting values,
 * which allows another creation.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Math/Random.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/LightShaderValues.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
    // Make2D textures get the first value unless their description overrides it, as the 2D dither
    // mask does; cubes, volumes and arrays get the second. The two differ in a single bit (64).
    constexpr int kHideFlagsBuiltin2D = 125;
    constexpr int kHideFlagsBuiltinOther = 61;
    constexpr float kTwoPi = 6.2831855f;

    // What CreateBuiltinTextures made, by instance ID (the objects may be destroyed at
    // shut-down before anyone asks again).
    enum BuiltinSlot
    {
        // The count must stay last because it sizes s_Made. The order of the others is free, since
        // they are used by name.
        kNormalMap, kWhite, kBlack, kRandomRotation, kRed, kGrey, kGrayscaleRamp, kHalo, kAttenuation, kBlackCube,
        kDefault2D, kDefault3D, kDefault2DArray, kDefaultCubeArray, kDefaultCube, kDitherMask2D, kDitherMask3D,
        kNHxRoughness, kBuiltinSlotCount
    };
    // Zero means the slot holds no texture: never made, failed to initialise, or forgotten.
    constinit int32_t s_Made[kBuiltinSlotCount] = {};
    constinit bool s_Created = false;

    // The generator state the random rotations start from; they step it once per pixel.
    constexpr RandomGenerator SeedZeroState()
    {
        RandomGenerator r;
        r.x = 0u;
        r.y = 1u;
        r.z = 1812433254u;
        r.w = 1901985599u;
        return r;
    }
    // Mutable state shared by all calls of RandomRotation, so the pixels depend on the order in
    // which Make2D visits them.
    constinit RandomGenerator s_Random = SeedZeroState();

    // Looks the object up again on every call, so a texture destroyed elsewhere is not reached
    // through a stale pointer. The cast is unchecked: T must be the type made for that slot or a
    // base of it, and callers must expect null.
    template<class T>
    T* Made(BuiltinSlot slot)
    {
        return static_cast<T*>(Object::IDToPointer(s_Made[slot]));
    }

    // The instance ID is assigned here because Name later records it in s_Made. The texture has no
    // pixels yet; the caller has to call InitTexture or CreateStorage, and to destroy the object
    // if that fails.
    template<class T>
    T* NewTextureOf(MemLabelIdentifier label, int awakeMode)
    {
        T* texture = MORVA_NEW(T, label)(label, kCreateObjectDefault);
        texture->AssignNewInstanceID();
        texture->Reset();
        texture->AwakeAfterLoad(awakeMode);
        return texture;
    }

    // Called only once the storage exists, so a texture that failed to initialise leaves its slot
    // at 0. It also runs before the upload, so that the colour space and anisotropy are in place
    // by then.
    void Name(Texture& texture, BuiltinSlot slot, const char* name, int hideFlags, int colorSpace)
    {
        texture.SetHideFlags(hideFlags);
        texture.SetStoredColorSpaceNoApply(colorSpace);
        texture.SetName(name);
        texture.GetSettingsForLoading().m_Aniso = 0;
        s_Made[slot] = texture.GetInstanceID();
    }

    // Rounds to nearest by adding a half before truncating: 0.5 gives 127.5 + 0.5 = 128. The input
    // must lie in 0 to 1, since converting an out-of-range float to an integer is undefined;
    // Unit16 has the same rule.
    uint8_t Unit8(float v) { return (uint8_t)(v * 255.0f + 0.5f); }
    uint16_t Unit16(float v) { return (uint16_t)(v * 65535.0f + 0.5f); }
    float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    // [SECTION] Pixel functions: (pixel, x, y, width, height, context) over level 0.
    typedef void (*PixelFunction)(uint8_t* pixel, int x, int y, int width, int height, const void* context);

    void SolidColor(uint8_t* pixel, int, int, int, int, const void* context)
    {
        memcpy(pixel, context, 4);
    }

    void RandomRotation(uint8_t* pixel, int, int, int, int, const void*)
    {
        // The low 23 bits convert to float exactly, and dividing by 2^23 gives a fraction in [0,
        // 1), so the angle stays below a full turn.
        const uint32_t w = s_Random.Get();
        const float angle = (float)(w & 0x7FFFFF) * (1.0f / 8388608.0f) * kTwoPi;
        const float c = cosf(angle), s = sinf(angle);
        // Maps -1..1 to a byte: -1 gives 0, 0 gives 128 and 1 gives 255. The clamp absorbs
        // rounding just outside the range. The four bytes are the rows of a 2 x 2 rotation matrix:
        // cos, -sin, sin, cos.
        auto enc = [](float v) { return (uint8_t)(Clamp01(v * 0.5f + 0.5f) * 255.0f + 0.5f); };
        pixel[0] = enc(c);
        pixel[1] = enc(-s);
        pixel[2] = enc(s);
        pixel[3] = enc(c);
    }

    void GrayscaleRamp(uint8_t* pixel, int x, int, int, int, const void*)
    {
        // Column x holds the value x in all four channels, which works because the ramp is exactly
        // 256 wide; a wider one would wrap round.
        memset(pixel, x, 4);
    }

    void Halo(uint8_t* pixel, int x, int y, int, int, const void*)
    {
        // The half moves the sample to the texel's centre, making the disc symmetric: columns 31
        // and 32 give -1/64 and +1/64.
        const float fx = ((float)x - 32.0f + 0.5f) / 32.0f;
        const float fy = ((float)y - 32.0f + 0.5f) / 32.0f;
        float d = fx * fx + fy * fy;
        // Corner texels lie outside the unit circle; without the cap, 1 - d would be negative and
        // its conversion to a byte undefined.
        d = d < 1.0f ? d : 1.0f;
        // Truncated: the disc's four centre texels hold 254, its rim 0.
        *pixel = (uint8_t)((1.0f - d) * 255.0f);
    }

    void AttenuationPixel(uint8_t* pixel, int x, int, int width, int, const void* context)
    {
        const bool wide = *static_cast<const bool*>(context);
        // Column x samples the curve at x / 1024, so column 512 takes its value at 0.5; the
        // divisor has to follow the texture's width. The last column is forced to 0, so clamped
        // lookups past the end return no light.
        const float a = x < width - 1 ? LightAttenuateNormalized((float)x / 1024.0f) : 0.0f;
        if (wide)
        {
            const uint16_t v = Unit16(a);
            // The pixel pointer addresses bytes, so memcpy stores the 16-bit value without
            // alignment or aliasing trouble.
            memcpy(pixel, &v, 2);
        }
        else
            *pixel = Unit8(a);
    }

    // The standard sRGB encoding: a straight segment near zero, then a power curve. For example
    // 0.5 becomes about 0.735, and inputs of 1 or more return 1.
    float LinearToSRGB(float v)
    {
        if (v <= 0.0031308f)
            return 12.92f * v;
        if (v < 1.0f)
            return 1.055f * powf(v, 1.0f / 2.4f) - 0.055f;
        return 1.0f;
    }

    void NHxRoughnessPixel(uint8_t* pixel, int x, int y, int width, int, const void* context)
    {
        const bool wide = *static_cast<const bool*>(context);
        // The fourth root gives most columns to values near 1, where high powers change fastest: n
        // reaches 0.5 already at about column 16 of 256.
        const float n = powf((float)x / 255.0f, 0.25f);
        // Dividing by 63.5 keeps r below 1 on the last of the 64 rows (63 / 63.5 = 0.992). The
        // logarithm's argument then runs from 0.998 down to about 0.038, so it is never 0 or 1 and
        // the division below stays finite.
        const float r = (float)y / 63.5f;
        const float l = 10.0f / log2f((1.0f - r) * 0.968f + 0.03f);
        // The exponent falls from about 3 million on row 0 to about 1.1 on row 63. The result can
        // far exceed 1 for n = 1, hence the Clamp01 around the product.
        const float p = l * l * 0.25f;
        float v = LinearToSRGB(Clamp01(powf(n, p) * (p + 2.0f) / kTwoPi / 445.72195f));
        // Fades the last column, where n is 1, on the first rows: row 0 becomes 0, row 3 (r =
        // 0.047) keeps about 94 percent, and row 4 onwards is untouched.
        if (x == width - 1 && r <= 0.05f)
            v *= r / 0.05f;
        if (wide)
        {
            const uint16_t w = Unit16(v);
            memcpy(pixel, &w, 2);
        }
        else
            *pixel = Unit8(v);
    }

    // 16 tiles of 4 x 4: tile k has k lit pixels below 8 and k + 1 from 8 on.
    void MakeDitherTiles(uint8_t (&bytes)[256])
    {
        static const uint8_t kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
        for (int k = 0; k < 16; ++k)
            for (int j = 0; j < 16; ++j)
            {
                // The table holds 0 to 7 once each and 9 eight times. Tile 7 lights the thresholds
                // 0 to 6, seven pixels; tile 8 lights those from 7 up, which are the 7 and the
                // eight 9s, nine pixels. Tile 0 is dark and tile 15 fully lit, and no tile has
                // exactly eight.
                const bool lit = k < 8 ? kThresholds[j] < k : kThresholds[j] >= 15 - k;
                bytes[k * 16 + j] = lit ? 255 : 0;
            }
    }

    // [SECTION] The procedures
    // One texture of the 2D procedure.
    struct Builtin2D
    {
        // The descriptions are written as positional brace lists, so reordering these fields would
        // silently change the meaning of the calls below.
        BuiltinSlot slot;
        const char* name;
        int width, height;
        TextureFormat format;
        PixelFunction function;
        const void* context;
        int colorSpace;
        bool mips;
        bool clamp;
        int hideFlags = kHideFlagsBuiltin2D;
        bool pointFilter = false;
    };

    // Runs the pixel function over the whole of level 0 before returning, so the context may point
    // at a caller's local variable. On failure the object is destroyed and the slot stays 0.
    void Make2D(const Builtin2D& d)
    {
        Texture2D* texture = NewTexture2D(kMemTexture, 0);
        if (!texture->InitTexture(d.width, d.height, d.format, d.mips ? (uint32_t)Texture2D::kMipChain : 0u, 1, -1, 0))
        {
            DestroyObjectImmediate(texture, true);
            return;
        }
        Name(*texture, d.slot, d.name, d.hideFlags, d.colorSpace);
        // Level 0's bytes directly: not every format here has an image view (R16).
        texture->MakeDataUnique();
        uint8_t* pixels = texture->GetPixelData()->GetImageData(0);
        const int bytes = GetBytesFromTextureFormat(d.format);
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                d.function(pixels + ((size_t)y * d.width + x) * bytes, x, y, d.width, d.height, d.context);
        // Set before the upload, because without clamp no ApplySettings call follows it; the
        // dither mask is such a case.
        if (d.pointFilter)
            texture->GetSettingsForLoading().m_FilterMode = 0;
        // The loop wrote level 0 only. A description with a mip chain, here only kRed, goes
        // through Apply instead of the call that leaves the mipmaps alone.
        if (d.mips)
            texture->Apply(true, false);
        else
            texture->UpdateImageDataKeepMipmaps();
        if (d.clamp)
        {
            texture->GetSettingsForLoading().m_WrapMode = 1;
            texture->ApplySettings();
        }
    }

    void MakeCube(BuiltinSlot slot, const char* name, const uint8_t (&color)[4])
    {
        Cubemap* cube = NewCubemap(kMemTexture, 0);
        if (!cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, -1, 0))
        {
            DestroyObjectImmediate(cube, true);
            return;
        }
        Name(*cube, slot, name, kHideFlagsBuiltinOther, 1);
        cube->MakeDataUnique();
        SharedTextureData* data = cube->GetPixelData();
        // Each face is its own image of one RGBA texel, hence 4 bytes per copy.
        for (int face = 0; face < 6; ++face)
            memcpy(data->GetImageData(face), color, 4);
        cube->UpdateImageDataKeepMipmaps();  // clamps and applies the sampler state
    }

    const uint8_t kDefaultGrey[4] = {128, 128, 128, 128};

    // A grey one-texel default of a layered kind (layers of 4 bytes), or nothing if its
    // storage could not be made.
    template<class T>
    void KeepGreyDefault(T* texture, bool made, BuiltinSlot slot, const char* name, int layers)
    {
        if (!made)
        {
            DestroyObjectImmediate(texture, true);
            return;
        }
        Name(*texture, slot, name, kHideFlagsBuiltinOther, 1);
        // Layers are one RGBA texel each, so they sit 4 bytes apart; the cube array's six faces
        // fill bytes 0 to 23.
        for (int layer = 0; layer < layers; ++layer)
            memcpy(texture->GetPixelsForWriting() + layer * 4, kDefaultGrey, 4);
        texture->Apply(false);
    }

    // A kind the device lacks is skipped and its slot stays 0, so its default texture ID becomes 0
    // as well.
    void MakeDefaultVolumes(const GraphicsCaps& caps)
    {
        if (caps.has3DTextures)
        {
            Texture3D* volume = NewTexture3D(kMemTexture, 0);
            KeepGreyDefault(volume, volume->InitTexture(1, 1, 1, kTexFormatRGBA32, false), kDefault3D, "MorvaDefault3D", 1);
        }
        if (caps.has2DArrayTextures)
        {
            Texture2DArray* array = NewTexture2DArray(kMemTexture, 0);
            KeepGreyDefault(array, array->InitTexture(1, 1, 1, kTexFormatRGBA32, false), kDefault2DArray,
                            "MorvaDefault2DArray", 1);
        }
        if (caps.hasCubeArrayTextures)
        {
            CubemapArray* array = NewCubemapArray(kMemTexture, 0);
            KeepGreyDefault(array, array->CreateStorage(1, 1, 1, kTexFormatRGBA32, false), kDefaultCubeArray,
                            "MorvaDefaultCubeArray", 6);
        }
    }

    void MakeDitherMasks(const GraphicsCaps& caps)
    {
        uint8_t tiles[256];
        MakeDitherTiles(tiles);
        // The 2D mask stacks the tiles: tile k is rows 4k to 4k + 3, 4 bytes a row.
        auto tileByte = [](uint8_t* pixel, int x, int y, int, int, const void* context) {
            *pixel = static_cast<const uint8_t*>(context)[y * 4 + x];
        };
        // The mask and the volume share the tiles array on this stack frame; both copy from it
        // before the function returns.
        Make2D({kDitherMask2D, "MorvaDitherMask2D", 4, 64, kTexFormatAlpha8, tileByte, tiles, 0, false, false,
                kHideFlagsBuiltinOther, true});
        if (!caps.has3DTextures)
            return;
        Texture3D* volume = NewTexture3D(kMemTexture, 0);
        if (!volume->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
        {
            DestroyObjectImmediate(volume, true);
            return;
        }
        Name(*volume, kDitherMask3D, "MorvaDitherMask3D", kHideFlagsBuiltinOther, 0);
        volume->GetSettingsForLoading().m_FilterMode = 0;
        // The same bytes read as 4 x 4 x 16 put tile k in depth slice k, so the size of tiles must
        // equal the volume's.
        memcpy(volume->GetPixelsForWriting(), tiles, sizeof(tiles));
        volume->Apply(false);
    }

    // The device's built-in texture names 0-20 and the texture each shows.
    struct Binding
    {
        int index;
        BuiltinSlot slot;
    };
    // Several indices share a texture. The assertion below checks the number of entries only; that
    // the indices 0 to 20 each occur once has to be kept by hand.
    constexpr Binding kBindings[] = {
        {0, kWhite}, {1, kBlack}, {2, kRed}, {3, kGrey}, {4, kGrey}, {5, kGrayscaleRamp}, {6, kGrayscaleRamp},
        {7, kNormalMap}, {8, kBlackCube}, {9, kBlack}, {10, kBlack}, {11, kBlack}, {12, kWhite}, {13, kBlack},
        {14, kBlack}, {15, kBlack}, {16, kDitherMask3D}, {17, kDitherMask2D}, {18, kRandomRotation},
        {19, kNHxRoughness}, {20, kBlackCube},
    };
    static_assert(sizeof(kBindings) / sizeof(kBindings[0]) == 21);

    // Copies IDs and dimensions by value, so it must run after the textures are made, and again if
    // any is replaced. A missing texture, such as the 3D dither mask without 3D support, is bound
    // as ID 0 and dimension 0.
    void BindToDevice()
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        if (device == nullptr)
            return;
        BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
        for (const Binding& binding : kBindings)
        {
            const Texture* texture = Made<Texture>(binding.slot);
            int32_t* fields = values.textures[binding.index].fields;
            fields[0] = texture != nullptr ? texture->GetTextureID() : 0;
            fields[1] = texture != nullptr ? texture->GetDimension() : 0;
            fields[3] = 0;
        }
    }

    int32_t TextureIDOf(BuiltinSlot slot)
    {
        const Texture* texture = Made<Texture>(slot);
        return texture != nullptr ? texture->GetTextureID() : 0;
    }

    // Forgets the textures (the object clean-up destroys them) so a restarted engine makes
    // them again.
    void Forget()
    {
        for (int32_t& id : s_Made)
            id = 0;
        ResetDefaultTextures();
        // Restarting the sequence makes a second creation produce the same rotation pixels as the
        // first.
        s_Random = SeedZeroState();
        s_Created = false;
    }

    // The render settings' class hooks make and destroy them; a restarted engine makes them
    // again.
    void CleanupBuiltinTexturesEntry(void*)
    {
        Forget();
    }
    InitializeAndCleanupRegistrar s_BuiltinTexturesRegistrar(nullptr, CleanupBuiltinTexturesEntry);
}

// [SECTION] Creation helpers
Texture2D* NewTexture2D(MemLabelIdentifier label, int awakeMode) { return NewTextureOf<Texture2D>(label, awakeMode); }
Texture3D* NewTexture3D(MemLabelIdentifier label, int awakeMode) { return NewTextureOf<Texture3D>(label, awakeMode); }
Cubemap* NewCubemap(MemLabelIdentifier label, int awakeMode) { return NewTextureOf<Cubemap>(label, awakeMode); }
Texture2DArray* NewTexture2DArray(MemLabelIdentifier label, int awakeMode)
{
    return NewTextureOf<Texture2DArray>(label, awakeMode);
}
CubemapArray* NewCubemapArray(MemLabelIdentifier label, int awakeMode)
{
    return NewTextureOf<CubemapArray>(label, awakeMode);
}

// [SECTION] Built-in textures
void CreateBuiltinTextures()
{
    // The flag is set before any work, so a texture that failed is not tried again by a later
    // call; only Forget clears the flag.
    if (s_Created)
        return;
    s_Created = true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // This flag and curveFormat must agree: the curve functions write two bytes per pixel when it
    // is true and one otherwise. They read it through a pointer to this local, which is valid
    // because Make2D finishes with it before returning.
    bool wide = caps.supportsTextureFormat[kTexFormatR16];
    const TextureFormat curveFormat = wide ? kTexFormatR16 : kTexFormatAlpha8;

    static const uint8_t kNormal[4] = {127, 127, 255, 127}, kWhiteBytes[4] = {255, 255, 255, 255},
                         kBlackBytes[4] = {0, 0, 0, 0}, kRedBytes[4] = {255, 0, 0, 0}, kGreyBytes[4] = {127, 127, 127, 127};
    Make2D({kNormalMap, "MorvaNormalMap", 4, 4, kTexFormatRGBA32, SolidColor, kNormal, 0, false, false});
    Make2D({kWhite, "MorvaWhite", 4, 4, kTexFormatRGBA32, SolidColor, kWhiteBytes, 1, false, false});
    Make2D({kBlack, "MorvaBlack", 4, 4, kTexFormatRGBA32, SolidColor, kBlackBytes, 1, false, false});
    Make2D({kRandomRotation, "MorvaRandomRotation", 16, 16, kTexFormatRGBA32, RandomRotation, nullptr, 0, false, false});
    Make2D({kRed, "MorvaRed", 4, 4, kTexFormatRGBA32, SolidColor, kRedBytes, 1, true, false});
    Make2D({kGrey, "MorvaGrey", 4, 4, kTexFormatRGBA32, SolidColor, kGreyBytes, 1, false, false});
    Make2D({kGrayscaleRamp, "MorvaGrayscaleRamp", 256, 2, kTexFormatRGBA32, GrayscaleRamp, nullptr, 0, false, true});
    Make2D({kHalo, "MorvaHalo", 64, 64, kTexFormatAlpha8, Halo, nullptr, 0, false, true});
    Make2D({kAttenuation, "MorvaAttenuation", 1024, 1, curveFormat, AttenuationPixel, &wide, 0, false, true});
    MakeCube(kBlackCube, "MorvaBlackCube", kBlackBytes);
    Make2D({kDefault2D, "MorvaDefault2D", 16, 16, kTexFormatRGBA32, SolidColor, kDefaultGrey, 1, false, false});
    MakeDefaultVolumes(caps);
    MakeCube(kDefaultCube, "MorvaDefaultCube", kDefaultGrey);

    // Needs the default textures made above. The loop after these calls reads the IDs back for the
    // texture environments, so they have to be set first.
    SetDefaultTextureIDForDimension(kTexDim2D, TextureIDOf(kDefault2D));
    SetDefaultTextureIDForDimension(kTexDim3D, TextureIDOf(kDefault3D));
    SetDefaultTextureIDForDimension(kTexDimCube, TextureIDOf(kDefaultCube));
    SetDefaultTextureIDForDimension(kTexDim2DArray, TextureIDOf(kDefault2DArray));
    SetDefaultTextureIDForDimension(kTexDimCubeArray, TextureIDOf(kDefaultCubeArray));
    // Entry 1 ("any") is assigned before its table entry is filled: it keeps texture 0.
    for (int dimension = 0; dimension < kDefaultTextureDimensionCount; ++dimension)
        SetDefaultTexEnv(dimension, GetDefaultTextureIDForDimension(dimension), dimension);

    MakeDitherMasks(caps);
    Make2D({kNHxRoughness, "MorvaNHxRoughness", 256, 64, curveFormat, NHxRoughnessPixel, &wide, 0, false, true});
    SetDefaultTextureIDForDimension(1, GetDefaultTextureIDForDimension(kTexDim2D));
    BindToDevice();
}

void DestroyBuiltinTextures()
{
    // Must run before Forget, which zeroes the IDs. Slots whose object no longer exists are passed
    // over.
    for (int32_t id : s_Made)
        if (Object* texture = Object::IDToPointer(id))
            DestroyObjectImmediate(texture, true);
    Forget();
}

// The getters return null, and the ID getters 0, before creation, after Forget, or when that
// texture could not be made.
Texture2D* GetBuiltinWhiteTexture() { return Made<Texture2D>(kWhite); }
Texture2D* GetBuiltinBlackTexture() { return Made<Texture2D>(kBlack); }
Texture2D* GetBuiltinAttenuationTexture() { return Made<Texture2D>(kAttenuation); }
Texture2D* GetBuiltinHaloTexture() { return Made<Texture2D>(kHalo); }
Cubemap* GetBuiltinBlackCubeTexture() { return Made<Cubemap>(kBlackCube); }
int32_t GetBuiltinBlackTextureID() { return TextureIDOf(kBlack); }
int32_t GetBuiltinBlackCubeTextureID() { return TextureIDOf(kBlackCube); }
