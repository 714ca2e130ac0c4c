/*
 * Keeps a terrain's texture layers with their painted weights and blends them into two small
 * textures, a base map of layer colours and a companion of metallic or specular colours. AwakeStep
 * first fills gaps in the alphamap list, then generates the pair or, when an unregistered base map
 * already exists, just registers it. GenerateBaseMap samples the layer textures through 16.16
 * fixed-point positions and mixes them with the weights that ExtractWeights unpacks from the
 * alphamaps. With the threaded flag it resolves textures without loading them and leaves
 * registration to a later main-thread step. GetBaseMap regenerates when the active colour space
 * differs from the one last blended for.
 */
#include "Runtime/Terrain/Data/SplatDatabase.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

template<class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize", kTransferUsingFlowMappingStyle);
    transfer.Transfer(tileOffset, "tileOffset", kTransferUsingFlowMappingStyle);
    transfer.Transfer(specularMetallic, "specularMetallic", kTransferUsingFlowMappingStyle);
    transfer.Transfer(smoothness, "smoothness");
}

// The colour space starts at -1, meaning nothing has been blended yet; GenerateBaseMap replaces it
// with the active one when it succeeds.
SplatDatabase::SplatDatabase(TerrainData* owner)
    : m_BaseMap(nullptr), m_BaseMapCompanion(nullptr), m_Owner(owner), m_AlphamapResolution(512),
      m_BaseMapResolution(512), m_ColorSpace(-1), m_MaterialRequiresMetallic(true), m_MaterialRequiresSmoothness(true),
      m_BaseMapDirty(true), m_BaseMapsRegistered(false)
{
}

// Base map, companion, dirty flag and the list of made alphamaps are not stored, as they are
// derived at run time.
template<class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_MaterialRequiresMetallic, "m_MaterialRequiresMetallic");
    transfer.Transfer(m_MaterialRequiresSmoothness, "m_MaterialRequiresSmoothness");
    // The two bools before this leave the stream off a four-byte boundary, so whatever follows
    // needs the padding.
    transfer.Align();
}

MORVA_EXPORT_TRANSFER_TEMPLATE(SplatDatabase)

// [SECTION] Run time
namespace splat_database
{
    enum : int
    {
        kMinimumResolution = 16,
        kMaximumResolution = 2048,
        // One layer per colour channel: layer s lies in alphamap s / 4, channel s % 4, so layer 5
        // is the green of alphamap 1.
        kLayersPerAlphamap = 4,
        kWrapClamp = 1,
        kFilterBilinear = 1,
        kGeneratedHideFlags = 61,
        kLinearColorSpace = 1,
    };

    // The upper bound also serves the fixed-point steps: 2048 << 16 is 2^27, which still fits in
    // 32 bits.
    int ClampResolution(int resolution)
    {
        return resolution < kMinimumResolution ? kMinimumResolution : (resolution > kMaximumResolution ? kMaximumResolution : resolution);
    }

    // A 16.16 value, saturated into 32 bits (NaN gives 0); the masks wrap what comes out.
    uint32_t FixedPoint(double value)
    {
        // NaN is the one value unequal to itself. It has to go first, as it would pass both range
        // tests below and reach a cast that is undefined for it.
        if (!(value == value))
            return 0;
        // Rounding down and keeping two's complement lets negative offsets wrap: -65536.0 gives
        // 0xFFFF0000, and the mask 0x00FFFFFF of a 256-texel side turns that into texel 255.
        const double f = floor(value);
        if (f >= 2147483647.0)
            return 0x7FFFFFFFu;
        if (f <= -2147483648.0)
            return 0x80000000u;
        return (uint32_t)(int32_t)f;
    }

    // Tiles across a side; a tile count that is not finite and positive counts as one.
    double TileCount(float size, float tile)
    {
        // A zero tile size gives infinity, or NaN when the terrain size is zero too, and a
        // negative one a negative count; all of them fail the test and become 1.
        const double count = (double)size / (double)tile;
        return count > 0.0 && count <= DBL_MAX ? count : 1.0;
    }

    float SquareRoot(float s)
    {
        // Zero would make the reciprocal infinite and the final product NaN, so it leaves early.
        if (s <= 0.0f)
            return 0.0f;
        // s times a reciprocal square root refined by two Newton steps; the start is a correctly
        // rounded 1 / sqrt, as the hardware estimate differs between processor makers.
        float r = 1.0f / sqrtf(s);
        r = r * (1.5f - 0.5f * s * r * r);
        r = r * (1.5f - 0.5f * s * r * r);
        return s * r;
    }

    // Walks one layer's chosen mip, with x and y as 16.16 texel positions that the masks wrap at
    // the tile edge. The defaults matter: width 1 with zero masks and steps makes each read land
    // on pixel 0, which is how a missing texture works with a single pixel.
    struct LayerSampler
    {
        dynamic_array<ColorRGBA32> pixels{kMemTempAlloc};
        int width = 1;
        uint32_t xMask = 0, yMask = 0, xStep = 0, yStep = 0, xStart = 0, y = 0;
        uint32_t x = 0, rowOffset = 0;
        bool nonLinear = false;
    };

    uint32_t Word(const ColorRGBA32& c) { return c.AsUInt32(); }

    // One layer's share of a gamma-space pixel: each byte times the weight, over 256.
    uint32_t GammaShare(uint32_t t, uint32_t weight)
    {
        // Two bytes are multiplied at once, each with 16 bits of room. Dividing by 256 rather than
        // 255 means full weight turns 255 into 254 (65025 >> 8). While the weights of a pixel add
        // up to at most 255, summed shares cannot carry into the neighbouring byte.
        return ((((t & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu) | ((((t >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u);
    }

    // On the loading thread only a live texture or one already read: loading it from there
    // would integrate and wake it off the main thread, where its upload reaches no context.
    Texture2D* Resolve(const PPtr<Texture2D>& reference, bool threaded = false)
    {
        if (!threaded)
            return reference.Get();
        Object* object = ResolveFromLoadingThread(reference.GetInstanceID(), true);
        // The lookup returns a plain Object, so an object of another type counts as missing
        // instead of being cast.
        return object != nullptr && object->IsDerivedFrom(*::TypeOf<Texture2D>()) ? static_cast<Texture2D*>(object) : nullptr;
    }

    // B or S as R x R RGBA32 with mips, made or resized; false (with the error) on failure.
    bool PrepareTarget(Texture2D*& texture, int size, bool threaded)
    {
        // The reference is the caller's member. A failed creation leaves it null so that a later
        // call starts afresh; a failed resize keeps the existing object.
        if (texture == nullptr)
        {
            texture = static_cast<Texture2D*>(Object::CreateInstanceOfType(
                ::TypeOf<Texture2D>(), kInstanceIDNone, kMemTexture, threaded ? kCreateObjectFromNonMainThread : kCreateObjectDefault));
            if (texture != nullptr)
            {
                texture->Reset();
                if (!texture->InitTexture(size, size, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, 0))
                {
                    DeleteObjectInternal(texture);
                    texture = nullptr;
                }
            }
        }
        else if (texture->GetDataWidth() != size || texture->GetDataHeight() != size ||
                 texture->GetTextureFormat() != kTexFormatRGBA32 || texture->GetPixelData() == nullptr ||
                 texture->GetPixelData()->GetMipCount() <= 1)
        {
            // A target that already matches is reused with its old pixels, which the caller
            // overwrites in full. A single-level texture does not match, because the mips are
            // rebuilt after blending.
            if (!texture->InitTexture(size, size, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, 0))
                return ErrorString("Unable to create base map"), false;
        }
        if (texture == nullptr || texture->GetPixelData() == nullptr)
        {
            ErrorString("Unable to create base map");
            return false;
        }
        return true;
    }
}

void SplatDatabase::AwakeStep()
{
    // Must come before generation, which reads its weights from these textures.
    CreateMissingAlphamaps();
    // A base map that exists unregistered was blended by a threaded GenerateBaseMap, so its pixels
    // are kept and it is only registered. With no map, or one already registered, the blend runs
    // here.
    if (m_BaseMap == nullptr || m_BaseMapsRegistered)
        GenerateBaseMap(false);
    else
        RegisterBaseMaps();
}

void SplatDatabase::CreateMissingAlphamaps()
{
    using namespace splat_database;
    // Rounds up: 4 layers need one alphamap, 5 need two.
    const size_t needed = (m_Splats.size() + kLayersPerAlphamap - 1) / kLayersPerAlphamap;
    // A list too short for its layers grows; the new entries are missing ones.
    if (m_AlphaTextures.size() < needed)
        m_AlphaTextures.resize(needed);
    const int resolution = ClampResolution(m_AlphamapResolution);
    for (size_t i = 0; i < needed; ++i)
    {
        if (Resolve(m_AlphaTextures[i]) != nullptr)
            continue;
        Texture2D* texture = NewTexture2D(kMemTexture, 0);
        if (texture == nullptr)
            continue;
        texture->Resize(resolution, resolution, kTexFormatARGB32, true);
        texture->SetWrapMode(kWrapClamp);
        SharedTextureData* data = texture->GetPixelData();
        if (data == nullptr || !data->HasBuffer())
            ErrorString("Unable to retrieve image reference");
        else
        {
            // Stored a, r, g, b: the first alphamap gives layer 0 (its red) full weight.
            const ColorRGBA32 c = ColorRGBA32::FromFloatColor(i == 0 ? ColorRGBAf(1, 0, 0, 0) : ColorRGBAf(0, 0, 0, 0));
            const uint8_t argb[4] = {c.a, c.r, c.g, c.b};
            uint8_t* pixels = data->GetImageData(0);
            for (size_t p = 0; p < (size_t)resolution * (size_t)resolution; ++p)
                memcpy(pixels + 4 * p, argb, 4);
        }
        // The fill above wrote level 0 directly, so this has to follow it to work from the
        // finished pixels.
        texture->UpdateImageData();
        char name[32];
        snprintf(name, sizeof(name), "SplatAlpha %u", (unsigned)m_AlphaTextures.size());
        texture->SetName(name);
        m_AlphaTextures[i] = PPtr<Texture2D>(texture);
        // Remembered apart from m_AlphaTextures so that DestroyMadeAlphamaps deletes just the
        // textures created here and not those the asset refers to.
        m_MadeAlphamaps.push_back(PPtr<Texture2D>(texture));
        m_BaseMapDirty = true;
    }
}

void SplatDatabase::DestroyMadeAlphamaps()
{
    // Goes through instance IDs, so a texture that has already been destroyed is looked up as null
    // and skipped.
    for (const PPtr<Texture2D>& made : m_MadeAlphamaps)
        if (Object* texture = Object::IDToPointer(made.GetInstanceID()))
            DeleteObjectInternal(texture);
    m_MadeAlphamaps.clear();
}

// Fills out with one byte per layer and texel: the weight of layer s at texel p is out[p * n + s].
// It may change m_AlphamapResolution on the way, so callers must read the resolution after this
// call.
void SplatDatabase::ExtractWeights(dynamic_array<uint8_t>& out, bool threaded)
{
    using namespace splat_database;
    const InstanceID context = m_Owner != nullptr ? m_Owner->GetInstanceID() : 0;
    char message[192];
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = Resolve(m_AlphaTextures[i], threaded);
        if (texture == nullptr)
        {
            snprintf(message, sizeof(message), "splatdatabase alphamap %d is null", (int)i);
            ErrorStringObject(message, context);
            continue;
        }
        if (texture->GetDataWidth() == m_AlphamapResolution)
            continue;
        // The first alphamap decides: its width replaces a differing setting, and the later ones
        // are then measured against the new value.
        if (i == 0)
        {
            snprintf(message, sizeof(message),
                     "splatdatabase alphamap %d texture size doesn't match alphamap resolution setting: please resave the terrain asset.",
                     (int)i);
            WarningStringObject(message, context);
            m_AlphamapResolution = texture->GetDataWidth();
        }
        else
        {
            snprintf(message, sizeof(message), "splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", (int)i);
            ErrorStringObject(message, context);
        }
    }
    const size_t r = (size_t)ClampResolution(m_AlphamapResolution);
    const size_t n = m_Splats.size();
    // Zero-filled, so a layer that no alphamap covers weighs nothing.
    out.resize(r * r * n, 0, true);
    dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
    for (size_t i = 0; i < m_AlphaTextures.size(); ++i)
    {
        Texture2D* texture = Resolve(m_AlphaTextures[i], threaded);
        pixels.resize(r * r, ColorRGBA32(0, 0, 0, 0), true);
        const bool usable = texture != nullptr && (size_t)texture->GetDataWidth() == r && (size_t)texture->GetDataHeight() == r &&
                            texture->GetPixels32(0, pixels.data(), (int)(r * r));
        if (!usable)
        {
            snprintf(message, sizeof(message), "splatdatabase alphamap %d is invalid", (int)i);
            ErrorStringObject(message, context);
            // The buffer is shared by all passes of the loop, so without clearing it an unusable
            // alphamap would repeat the weights of the one before.
            for (ColorRGBA32& p : pixels)
                p = ColorRGBA32(0, 0, 0, 0);
        }
        // Surplus alphamaps are still checked and reported above, but have no layer to feed.
        const size_t first = kLayersPerAlphamap * i;
        if (first >= n)
            continue;
        // The last alphamap may be partly used: with 5 layers, alphamap 1 supplies its red channel
        // alone.
        const size_t channels = std::min<size_t>(kLayersPerAlphamap, n - first);
        for (size_t p = 0; p < r * r; ++p)
        {
            const uint8_t bytes[4] = {pixels[p].r, pixels[p].g, pixels[p].b, pixels[p].a};
            for (size_t c = 0; c < channels; ++c)
                out[p * n + first + c] = bytes[c];
        }
    }
}

void SplatDatabase::GenerateBaseMap(bool threaded)
{
    using namespace splat_database;
    if (threaded)
    {
        // Off the main thread one unresolved texture abandons the attempt before any target is
        // touched. If there is no base map by then, AwakeStep does the whole blend on the main
        // thread, where loading is allowed.
        for (const SplatPrototype& splat : m_Splats)
            if (Resolve(splat.texture, true) == nullptr)
                return;
        for (const PPtr<Texture2D>& alpha : m_AlphaTextures)
            if (Resolve(alpha, true) == nullptr)
                return;
    }
    const int R = ClampResolution(m_BaseMapResolution);
    if (!PrepareTarget(m_BaseMap, R, threaded))
        return;
    const int alphaResolution = ClampResolution(m_AlphamapResolution);
    // The companion holds no texture detail, only blended layer colours, so a quarter of the base
    // side is enough and more than the alphamap side is never used: 512 and 512 give 128.
    const int R2 = std::max(1, std::min(alphaResolution, R / 4));
    if (!PrepareTarget(m_BaseMapCompanion, R2, threaded))
        return;

    // Layer samplers.
    const Heightmap& map = m_Owner->GetHeightmap();
    // World extent of the terrain, as a grid of w samples has w - 1 cells. The owner must not be
    // null and its heightmap sizes must already be settled.
    const float X = map.GetScale().x * (float)(map.GetWidth() - 1), Z = map.GetScale().z * (float)(map.GetHeight() - 1);
    const size_t n = m_Splats.size();
    // Freed by hand after the base map loop; a return added in between would leak the samplers and
    // their pixel copies.
    LayerSampler* samplers = n != 0 ? new LayerSampler[n] : nullptr;
    bool nonLinear = false;
    for (size_t s = 0; s < n; ++s)
    {
        const SplatPrototype& splat = m_Splats[s];
        LayerSampler& sampler = samplers[s];
        Texture2D* texture = Resolve(splat.texture, threaded);
        if (texture == nullptr || texture->GetPixelData() == nullptr)
        {
            char message[96];
            snprintf(message, sizeof(message), "TerrainData is missing splat texture %d.", (int)s);
            ErrorStringObject(message, m_Owner->GetInstanceID());
            // One opaque white pixel stands in, and the sampler's default masks keep the reads on
            // it. The layer still takes its painted share.
            sampler.pixels.push_back(ColorRGBA32(255, 255, 255, 255));
            continue;
        }
        const double tx = TileCount(X, splat.tileSize.x), tz = TileCount(Z, splat.tileSize.y);
        // Base map texels covered by one tile, at least 1. The cap of 1e9 keeps the conversion
        // defined and the product px * pz within 64 bits.
        const int64_t px = std::max<int64_t>(1, (int64_t)std::min((double)R / tx, 1e9));
        const int64_t pz = std::max<int64_t>(1, (int64_t)std::min((double)R / tz, 1e9));
        const int W = texture->GetDataWidth(), H = texture->GetDataHeight();
        // Source texels per base texel; half its log2 is the mip with about one texel for each.
        // With 64 tiles over R = 512 a tile covers 8 x 8, so a 512 x 512 texture gives 262144 / 64
        // = 4096 and mip 6, which is 8 x 8. A ratio of 0 means magnification and takes mip 0,
        // avoiding the log of zero.
        const int64_t ratio = ((int64_t)W * (int64_t)H) / (px * pz);
        int mip = ratio > 0 ? (int)floor(0.5 * log2((double)ratio)) : 0;
        const int mipCount = texture->GetPixelData()->GetMipCount();
        mip = std::max(0, std::min(mip, mipCount - 1));
        const TextureFormat format = (TextureFormat)texture->GetTextureFormat();
        const int block = GetMinimumTextureMipSizeForFormat(format);
        // The size is held at the format's minimum, as the smallest mips of a block-compressed
        // format still occupy a whole block.
        const int w = std::max(W >> mip, block), h = std::max(H >> mip, block);
        sampler.width = w;
        sampler.pixels.resize((size_t)w * (size_t)h, ColorRGBA32(0, 0, 0, 0), true);
        if (!texture->GetPixels32(mip, sampler.pixels.data(), w * h))
        {
            for (ColorRGBA32& p : sampler.pixels)
                p = ColorRGBA32(0, 0, 0, 0);
            ErrorString("Failed to get pixels of splat texture");
        }
        // The alpha of the base map carries smoothness. A texture with its own alpha channel keeps
        // it; the others get the layer's value, truncated, so 0.5 becomes 127.
        if (m_MaterialRequiresSmoothness && !HasAlphaTextureFormat(format))
        {
            const float smoothness = std::max(0.0f, std::min(splat.smoothness, 1.0f));
            for (ColorRGBA32& p : sampler.pixels)
                p.a = (uint8_t)(smoothness * 255.0f);
        }
        // For a side that is a power of two the mask keeps a position inside one tile, fraction
        // included: 256 gives 0x00FFFFFF.
        sampler.xMask = ((uint32_t)w << 16) - 1u;
        sampler.yMask = ((uint32_t)h << 16) - 1u;
        // Layer texels per base texel: 64 tiles of an 8-texel mip over 512 give 1.0, stored as
        // 65536.
        sampler.xStep = FixedPoint(tx * w / R * 65536.0);
        sampler.yStep = FixedPoint(tz * h / R * 65536.0);
        // The offset in tiles times the mip width. On a 1000-unit side with 64 tiles, 7.8125 units
        // are half a tile, or 4 texels of an 8-texel mip.
        sampler.xStart = FixedPoint(tx * ((double)splat.tileOffset.x / X) * w * 65536.0);
        // Half a step is added so that samples fall at the centres of base texels. y runs on from
        // row to row, while x gets its half step anew at the start of each row.
        sampler.y = (FixedPoint(tz * ((double)splat.tileOffset.y / Z) * h * 65536.0) + (uint32_t)((int32_t)sampler.yStep / 2)) & sampler.yMask;
        sampler.nonLinear = texture->GetStoredColorSpace() != 0;
        nonLinear |= sampler.nonLinear;
    }

    const int active = GetActiveColorSpace();
    // The colour space is set before the texture is initialised again, and both happen before the
    // pixel pointer is fetched below, since initialising may replace the buffer.
    if (active == kLinearColorSpace && m_BaseMap->GetStoredColorSpace() != (nonLinear ? 1 : 0))
    {
        m_BaseMap->SetStoredColorSpaceNoApply(nonLinear ? 1 : 0);
        m_BaseMap->InitTexture(R, R, kTexFormatRGBA32, Texture2D::kMipChain, 1, -1, 0);
    }
    else
        m_BaseMap->SetStoredColorSpaceNoApply(nonLinear ? 1 : 0);
    // One non-linear layer is enough to switch the whole blend to the float path, but only while
    // the project renders in linear space.
    const bool linear = nonLinear && active == kLinearColorSpace;

    dynamic_array<uint8_t> weights(kMemTempAlloc);
    ExtractWeights(weights, threaded);
    // Read again here because ExtractWeights may have adopted the first alphamap's width; the
    // weight rows are laid out with this value.
    const uint32_t r = (uint32_t)ClampResolution(m_AlphamapResolution);

    uint32_t* base = reinterpret_cast<uint32_t*>(m_BaseMap->GetPixelData()->GetImageData(0));
    if (n == 0)
        memset(base, 0xFF, (size_t)R * (size_t)R * 4);
    else
    {
        // Alphamap texels per base texel in 16.16, truncated, so the last index stays below r.
        // With r = 512 and R = 1024 the step is 0.5 and two neighbouring texels share one weight.
        const uint32_t step = (r << 16) / (uint32_t)R;
        uint32_t row = 0;
        for (int pr = 0; pr < R; ++pr, row += step)
        {
            for (size_t s = 0; s < n; ++s)
            {
                LayerSampler& sampler = samplers[s];
                sampler.x = (sampler.xStart + (uint32_t)((int32_t)sampler.xStep / 2)) & sampler.xMask;
                sampler.rowOffset = (sampler.y >> 16) * (uint32_t)sampler.width;
            }
            uint32_t column = 0;
            const size_t alphaRow = (size_t)(row >> 16) * r;
            for (int pc = 0; pc < R; ++pc, column += step)
            {
                const uint8_t* wt = weights.data() + (alphaRow + (column >> 16)) * n;
                if (!linear)
                {
                    // Packed byte blend: the shares are added as whole words, relying on the
                    // weights of a texel not exceeding 255 in total.
                    uint32_t sum = 0;
                    for (size_t s = 0; s < n; ++s)
                    {
                        LayerSampler& sampler = samplers[s];
                        const uint32_t t = Word(sampler.pixels[sampler.rowOffset + (sampler.x >> 16)]);
                        sampler.x = (sampler.x + sampler.xStep) & sampler.xMask;
                        sum += GammaShare(t, wt[s]);
                    }
                    base[(size_t)pr * R + pc] = sum;
                    continue;
                }
                // Squaring approximates decoding to linear light and the root encodes the sum
                // again. A 255 texel at weight 128 beside a black one gives sqrt(0.502) * 255,
                // stored as 180, where the byte blend would give 127. Alpha goes through the same
                // curve.
                float channel[4] = {0, 0, 0, 0};
                for (size_t s = 0; s < n; ++s)
                {
                    LayerSampler& sampler = samplers[s];
                    const ColorRGBA32 t = sampler.pixels[sampler.rowOffset + (sampler.x >> 16)];
                    sampler.x = (sampler.x + sampler.xStep) & sampler.xMask;
                    const float weight = (float)wt[s] / 255.0f;
                    const float f[4] = {t.r / 255.0f, t.g / 255.0f, t.b / 255.0f, t.a / 255.0f};
                    for (int c = 0; c < 4; ++c)
                        channel[c] += weight * f[c] * f[c];
                }
                ColorRGBA32 out;
                // Indexing from r relies on r, g, b and a lying in this order as consecutive
                // bytes. The cap below catches weights that add up to more than 1, which would
                // overflow the byte.
                uint8_t* bytes = &out.r;
                for (int c = 0; c < 4; ++c)
                    bytes[c] = (uint8_t)std::min(255.0f, SquareRoot(channel[c]) * 255.0f);
                base[(size_t)pr * R + pc] = out.AsUInt32();
            }
            // Rows advance after the whole row is drawn, since each rowOffset was fixed from y at
            // its start.
            for (size_t s = 0; s < n; ++s)
                samplers[s].y = (samplers[s].y + samplers[s].yStep) & samplers[s].yMask;
        }
    }
    delete[] samplers;

    // The second texture: the layers' metallic or specular colours, blended.
    dynamic_array<uint32_t> colours(kMemTempAlloc);
    for (const SplatPrototype& splat : m_Splats)
    {
        // The metallic workflow spreads w over the three colour channels as grey; the specular one
        // takes x, y, z as the colour. Alpha is forced to 255 either way.
        const Vector4f& sm = splat.specularMetallic;
        ColorRGBA32 q = ColorRGBA32::FromFloatColor(m_MaterialRequiresMetallic ? ColorRGBAf(sm.w, sm.w, sm.w, 1)
                                                                              : ColorRGBAf(sm.x, sm.y, sm.z, sm.w));
        q.a = 255;
        colours.push_back(q.AsUInt32());
    }
    uint32_t* second = reinterpret_cast<uint32_t*>(m_BaseMapCompanion->GetPixelData()->GetImageData(0));
    const uint32_t step2 = (r << 16) / (uint32_t)R2;
    for (int pr = 0; pr < R2; ++pr)
        for (int pc = 0; pc < R2; ++pc)
        {
            // Picks the nearest weight texel without averaging: with r = 512 and R2 = 128, every
            // fourth one in both directions.
            const size_t alpha = (size_t)(((uint32_t)pr * step2) >> 16) * r + (((uint32_t)pc * step2) >> 16);
            uint32_t sum = 0;
            for (size_t s = 0; s < n; ++s)
                sum += GammaShare(colours[s], weights[alpha * n + s]);
            // Without layers the companion is plain white, like the base map.
            second[(size_t)pr * R2 + pc] = n == 0 ? 0xFFFFFFFFu : sum;
        }

    for (Texture2D* texture : {m_BaseMap, m_BaseMapCompanion})
    {
        texture->SetFilterMode(kFilterBilinear);
        texture->SetAnisoLevel(1);
        texture->SetMipMapBias(0.0f);
        texture->SetWrapMode(kWrapClamp);
        // The loops above wrote level 0 alone, so the smaller levels are rebuilt once the pixels
        // are final.
        texture->RebuildMipMap();
    }
    // After a threaded run the pair stays unregistered if it was so before, and GetBaseMap returns
    // null until AwakeStep registers it on the main thread.
    if (!threaded)
        RegisterBaseMaps();
    // Reached only when both targets were prepared; an early return leaves the old colour space
    // and dirty flag in place.
    m_ColorSpace = active;
    m_BaseMapDirty = false;
}

void SplatDatabase::RegisterBaseMaps()
{
    using namespace splat_database;
    if (m_BaseMap == nullptr || m_BaseMapCompanion == nullptr)
        return;
    // Hide flags are set once, but the awake calls below run on each registration so that
    // regenerated pixels are taken up as well.
    if (!m_BaseMapsRegistered)
    {
        m_BaseMap->SetHideFlags(kGeneratedHideFlags);
        m_BaseMapCompanion->SetHideFlags(kGeneratedHideFlags);
        m_BaseMapsRegistered = true;
    }
    m_BaseMap->AwakeAfterLoad(0);
    m_BaseMapCompanion->AwakeAfterLoad(0);
}

Texture2D* SplatDatabase::GetBaseMap()
{
    // The blend path depends on the active colour space, so a switch makes the existing pixels
    // wrong. If regeneration fails, a map registered earlier is still returned.
    if (m_ColorSpace != GetActiveColorSpace())
        GenerateBaseMap(false);
    return m_BaseMapsRegistered ? m_BaseMap : nullptr;
}
