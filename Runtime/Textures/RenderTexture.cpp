/*
 * Runs the life of textures the GPU can draw into: settings are gathered while no surfaces exist,
 * creation checks them against the device and makes colour, resolve and depth surfaces, and
 * release gives those back. Shared state consists of a list of awakened textures, a map from
 * surface to owning texture, a running memory total and a set of hooks. The map is what lets
 * target switching start from bare surfaces and still find the owner's mips, size and flip flag.
 * Surfaces are made lazily on first activation, and most setters refuse a change once they exist.
 */
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Core/Math/PowerOfTwo.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Base/QuadAndTargetHelpers.h"
#include "Runtime/Textures/RenderTarget.h"
#include "Runtime/Textures/TextureFormat.h"

MORVA_ATTACH_CLASS(RenderTexture, 84);

namespace
{
    constexpr int kFormatBytes[26] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4, 4, 4, 8, 2};
    constexpr int kDepthBytes[3] = {0, 2, 4};

    // Textures enter this list in AwakeAfterLoad and leave it in CleanupBeforeDestroy, so
    // ReleaseAll reaches only textures that have been awakened.
    std::vector<RenderTexture*>& AllRenderTextures()
    {
        static std::vector<RenderTexture*> list;
        return list;
    }
    // Holds a texture's colour, depth and resolve surfaces from a successful creation until
    // DestroySurfaces. Back-buffer surfaces are not entered here, which is why looking them up
    // gives null.
    std::unordered_map<const RenderSurfaceBase*, RenderTexture*>& SurfaceMap()
    {
        static std::unordered_map<const RenderSurfaceBase*, RenderTexture*> map;
        return map;
    }
    // Sum of the m_MemorySize values of textures that currently have surfaces.
    uint64_t s_MemoryTotal = 0;
    // Each hook pointer may be null and is tested before it is called.
    RenderTexture::CameraHooks s_Hooks;

    bool IsLinearProject()
    {
        const PlayerSettings* settings = GetPlayerSettingsIfExists();
        return settings != nullptr && settings->GetColorSpace() == 1;
    }
    // Formats 7 and 9 are placeholders for whatever the device prefers. Without a device they come
    // back unchanged, as does any other format.
    int ResolveFormat(int format, const GfxDevice* device)
    {
        if (device == nullptr)
            return format;
        if (format == 9)
            return device->GetDefaultHDRRenderTextureFormat();
        if (format == 7)
            return device->GetDefaultRenderTextureFormat();
        return format;
    }
    int ColorBytes(int format)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // These two formats keep their data in the depth surface when the device supports that, so
        // the colour part costs nothing. The condition must match depthOnly in
        // CreateWithSharedSurfaces.
        if ((format == 1 && caps.hasDepthTextures) || (format == 3 && caps.hasNativeShadowMaps))
            return 0;
        return GetRenderTextureFormatBytes(format);
    }
}

bool IsDepthRTFormat(int format) { return format == 1 || format == 3; }

bool IsHDRRTFormat(int format)
{
    switch (format)
    {
        case 1: case 2: case 3: case 11: case 12: case 13: case 14: case 15: case 22:
            return true;
        default:
            return false;
    }
}

// The unsigned cast turns a negative format into a huge number, so one comparison rejects both
// ends of the range and yields 0 bytes.
int GetRenderTextureFormatBytes(int format) { return (unsigned)format < 26 ? kFormatBytes[format] : 0; }

// For example 0 bits give 0, 16 bits give 1 and 24 bits give 2; the result indexes kDepthBytes.
int DepthBitsToDepthFormat(int bits) { return bits <= 0 ? 0 : bits <= 16 ? 1 : 2; }

uint64_t GetRenderTextureMemorySize(const RenderTextureDesc& desc)
{
    // The factors are widened to 64 bits before multiplying, since large sizes would overflow
    // 32-bit arithmetic. A 256 x 256 texture with 4 colour bytes and 4 depth bytes at one sample
    // comes to 524288 bytes.
    uint64_t color = (uint64_t)desc.width * (uint64_t)desc.height * (uint64_t)ColorBytes(desc.colorFormat);
    if (desc.dimension == kTexDim3D || desc.dimension == kTexDim2DArray || desc.dimension == kTexDimCubeArray)
        color *= (uint64_t)desc.volumeDepth;
    // Slices and cube faces multiply the colour part alone; depth is counted as a single layer.
    if (desc.dimension == kTexDimCube)
        color *= 6;
    const uint64_t depth = (uint64_t)desc.width * (uint64_t)desc.height *
                           (uint64_t)((unsigned)desc.depthFormat < 3 ? kDepthBytes[desc.depthFormat] : 0);
    uint64_t total = (uint64_t)desc.antiAliasing * (color + depth);
    // A full mip chain adds about a third, rounded down: 524288 becomes 524288 + 174762 = 699050.
    if ((desc.flags & RenderTexture::kFlagMipMap) != 0 && GetGraphicsCaps().hasMipmappedRenderTextures)
        total += total / 3;
    return total;
}

// [SECTION] RenderTexture
RenderTexture::RenderTexture(MemLabelIdentifier label, CreationMode mode) : Texture(label, mode)
{
    // The second texture ID is reserved for the depth surface, so that depth can be sampled beside
    // colour. It is taken at construction and kept across release and re-creation of the surfaces.
    if (GfxDevice* real = GetUncheckedRealGraphicsDevice())
        m_SecondaryTexID = (uint32_t)real->CreateTextureID();
    m_TextureSettings.m_WrapMode = 1;
}

// Frees just the second ID. The surfaces have to be gone by now, which CleanupBeforeDestroy sees
// to through Release.
RenderTexture::~RenderTexture()
{
    if (m_SecondaryTexID != 0)
        if (GfxDevice* real = GetUncheckedRealGraphicsDevice())
            real->FreeTextureID((int32_t)m_SecondaryTexID);
}

RenderTextureDesc RenderTexture::GetRenderTextureDesc() const
{
    RenderTextureDesc d;
    d.width = m_Width;
    d.height = m_Height;
    d.antiAliasing = m_AntiAliasing;
    d.volumeDepth = m_VolumeDepth;
    d.colorFormat = m_ColorFormat;
    d.depthFormat = m_DepthFormat;
    d.dimension = m_Dimension;
    d.samplingMode = m_SamplingMode;
    d.vrUsage = m_VRUsage;
    d.flags = m_Flags;
    return d;
}

// Counts the layers: 6 faces for a cube, m_VolumeDepth for 3D and array textures, otherwise 1. A
// volume depth left on a plain 2D texture is therefore ignored.
int RenderTexture::GetDataDepth() const
{
    if (m_Dimension == kTexDimCube)
        return 6;
    return m_Dimension == kTexDim3D || m_Dimension == kTexDim2DArray || m_Dimension == kTexDimCubeArray ? m_VolumeDepth
                                                                                                      : 1;
}

int64_t RenderTexture::GetRuntimeMemorySize() const
{
    return (int64_t)GetRenderTextureMemorySize(GetRenderTextureDesc());
}

bool RenderTexture::SupportsNPOTSize() const
{
    // The support level has three steps in creation: 0 refuses sizes that are not powers of two, 1
    // accepts them without mips, and 2 or more accepts them with mips.
    return GetGraphicsCaps().npotRenderTextureSupport >= 2;
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool mips)
{
    // The count is set to 1 before the size test so that a texture with a zero side still has a
    // valid count. The early return also avoids dividing by zero and leaves the old texel size in
    // place.
    SetMipCount(1);
    if (m_Width == 0 || m_Height == 0)
        return;
    SetTexelSize(1.0f / (float)m_Width, 1.0f / (float)m_Height);
    if (mips)
        SetMipCount(CalculateMipMapCount(m_Width, m_Height));
}

void RenderTexture::SetTexelSizeFlip(bool flipped)
{
    if (GetGraphicsCaps().renderTexturesNeedNoFlip)
        return;
    // Starts from the absolute value, so calling this twice with the same argument does not flip
    // the sign back.
    const float y = m_TexelSize.y < 0.0f ? -m_TexelSize.y : m_TexelSize.y;
    m_TexelSize.y = flipped ? -y : y;
}

// [SECTION] Settings
bool RenderTexture::RefuseWhenCreated(const char* message, bool changed)
{
    if (!changed || !IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!", true))
        return;
    // The size is not checked here; zero or negative values are refused later, at creation. The
    // mip count and texel size depend on it and are refreshed at once.
    m_Width = width;
    UpdateTexelSizeAndMipCount(HasMipMap());
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!", true))
        return;
    m_Height = height;
    UpdateTexelSizeAndMipCount(HasMipMap());
}

void RenderTexture::SetAntiAliasing(int samples)
{
    // The value is checked before the creation guard, so an invalid count is reported as invalid
    // even when the texture already exists.
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!",
                          samples != m_AntiAliasing))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetVolumeDepth(int depth)
{
    if (RefuseWhenCreated("Setting volume depth of already created render texture is not supported!",
                          depth != m_VolumeDepth))
        return;
    m_VolumeDepth = depth;
}

void RenderTexture::SetColorFormat(int format)
{
    // Format 7 is replaced by the device's default right away if there is a device. Format 9 is
    // stored as it is and resolved only when the surfaces are made.
    if (format == 7)
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            format = device->GetDefaultRenderTextureFormat();
    if ((unsigned)format > 25)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!", true))
        return;
    m_ColorFormat = format;
    // Depth formats and eye textures do not use anisotropic filtering; ApplySettings enforces the
    // same rule again at creation.
    if (IsDepthRTFormat(format) || (m_Flags & kFlagEyeTexture) != 0)
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDepthFormat(int format)
{
    if ((unsigned)format > 2)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting depth format of already created render texture is not supported!",
                          format != m_DepthFormat))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetDimension(int dimension)
{
    // Relies on the supported dimensions lying next to each other between kTexDim2D and
    // kTexDimCubeArray, so a new enumerator placed in between would be accepted here.
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
    {
        ErrorStringObject(Format("Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray "
                                 "are supported)", dimension).c_str(),
                          GetInstanceID());
        return;
    }
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!",
                          dimension != m_Dimension))
        return;
    m_Dimension = dimension;
}

bool RenderTexture::MipMapsAllowed(bool requested) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!requested || !caps.hasMipmappedRenderTextures)
        return false;
    // The answer depends on m_ColorFormat, so the format has to be set before mips are requested.
    return !(m_ColorFormat == 3 && caps.noMipmappedShadowMaps);
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!", true))
        return;
    // A request the device cannot meet clears the flag without an error, and the mip count below
    // then follows the outcome rather than the request.
    m_Flags = MipMapsAllowed(mipMap) ? m_Flags | kFlagMipMap : m_Flags & ~kFlagMipMap;
    UpdateTexelSizeAndMipCount(HasMipMap());
}

// Generates a setter for one flag bit. Comparing with the current bit lets a created texture
// accept the value it already has.
#define RENDER_TEXTURE_FLAG_SETTER(Name, bit, what)                                                              \
    void RenderTexture::Name(bool value)                                                                       \
    {                                                                                                          \
        if (RefuseWhenCreated("Setting " what " of already created render texture is not supported!",         \
                              value != ((m_Flags & (bit)) != 0)))                                              \
            return;                                                                                            \
        m_Flags = value ? m_Flags | (bit) : m_Flags & ~(uint32_t)(bit);                                        \
    }
RENDER_TEXTURE_FLAG_SETTER(SetGenerateMips, kFlagGenerateMips, "mipmap generation")
RENDER_TEXTURE_FLAG_SETTER(SetEyeTexture, kFlagEyeTexture, "eye texture")
#undef RENDER_TEXTURE_FLAG_SETTER

void RenderTexture::SetSRGBReadWrite(bool srgb)
{
    const GfxDevice* device = GetUncheckedGraphicsDevice();
    // With no device to ask, format 2 is taken as the default HDR format.
    const int defaultHDR = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : 2;
    // sRGB conversion takes effect only in a linear project and not for the default HDR format.
    // The guard compares this effective value, so requesting sRGB in a gamma project on a created
    // texture with the flag clear changes nothing and reports nothing.
    const bool effective = srgb && IsLinearProject() && m_ColorFormat != defaultHDR;
    if (RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!",
                          effective != ((m_Flags & kFlagSRGB) != 0)))
        return;
    m_Flags = effective ? m_Flags | kFlagSRGB : m_Flags & ~(uint32_t)kFlagSRGB;
}

void RenderTexture::SetVRUsage(int usage)
{
    if (RefuseWhenCreated("Setting VR usage of already created render texture is not supported!", usage != m_VRUsage))
        return;
    m_VRUsage = usage;
}

void RenderTexture::SetAllocateWithVRDevice(bool allocate)
{
    if (RefuseWhenCreated("Setting allocate with VR device of already created render texture is not supported!",
                          allocate != m_AllocateWithVRDevice))
        return;
    m_AllocateWithVRDevice = allocate;
}

void RenderTexture::SetSamplingMode(int mode)
{
    // Unlike the other settings, this one may change while surfaces exist, because it concerns
    // sampling and not storage. It applies to format 3 alone, and ApplySettings passes it on to
    // the device immediately.
    if (m_ColorFormat != 3 || mode == m_SamplingMode)
        return;
    m_SamplingMode = mode;
    ApplySettings();
}

void RenderTexture::SetRenderTextureDesc(const RenderTextureDesc& desc)
{
    // One check up front covers the whole description, so a created texture is either left fully
    // unchanged or not touched by any of the setters below.
    if (RefuseWhenCreated("Setting render texture desc of already created render texture is not supported!", true))
        return;
    m_Width = desc.width;
    m_Height = desc.height;
    m_AntiAliasing = desc.antiAliasing;
    m_VolumeDepth = desc.volumeDepth;
    m_ColorFormat = desc.colorFormat;
    m_DepthFormat = desc.depthFormat;
    m_Dimension = desc.dimension;
    m_SamplingMode = desc.samplingMode;
    m_VRUsage = desc.vrUsage;
    m_Flags = desc.flags;
    SetWidth(desc.width);
    SetHeight(desc.height);
    // The format goes in before mips and sRGB, since SetMipMap and SetSRGBReadWrite both read
    // m_ColorFormat. They may clear bits that the copied flags asked for, when the device or
    // project does not allow them.
    SetColorFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap((desc.flags & kFlagMipMap) != 0);
    SetSRGBReadWrite((desc.flags & kFlagSRGB) != 0);
    m_Flags = (m_Flags & ~(uint32_t)kFlagBindMultisampledDepth) | (desc.flags & kFlagBindMultisampledDepth);
    SetAntiAliasing(desc.antiAliasing);
    if (m_ColorFormat == 3)
        m_SamplingMode = desc.samplingMode;
    SetDimension(desc.dimension);
}

// [SECTION] Surfaces
bool RenderTexture::CreateWithSharedSurfaces(RenderSurfaceBase* sharedColor, RenderSurfaceBase* sharedDepth)
{
    if (IsCreated())
        return true;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int id = GetInstanceID();
    // Logs the message and returns false, so each check can report and leave in a single
    // statement.
    auto fail = [&](const core::string& message) {
        ErrorStringObject(message.c_str(), id);
        return false;
    };
    if (m_Width <= 0 || m_Height <= 0)
        return fail("RenderTexture.Create failed: width & height must be larger than 0");
    if (m_Dimension == kTexDimCube && (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
        return fail("RenderTexture.Create failed: cube maps must be power of two and width must match height");
    if (device == nullptr)
        return fail("RenderTexture.Create failed");
    if (!device->IsRenderTextureSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
    {
        // Only sizes that are powers of two are shrunk to fit; any other size fails at once. The
        // search below never goes under 4, so a limit of 3 or less could not be met either.
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
            return fail("RenderTexture.Create failed: requested size is too large.");
        if (caps.maxRenderbufferSize <= 3)
            return fail(Format("RenderTexture.Create failed: maxRenderTextureSize(%d) is too small", caps.maxRenderbufferSize));
        // Halve until accepted; a device that refuses even 4 x 4 ends the search.
        while (!device->IsRenderTextureSizeSupported(m_Width, m_Height, m_ColorFormat, m_DepthFormat))
        {
            if (m_Width == 4 && m_Height == 4)
                return fail("RenderTexture.Create failed: requested size is too large.");
            // Each side stops at 4 by itself: 8192 x 16 goes to 4096 x 8, then 2048 x 4, then 1024
            // x 4. A square cube map stays square because both sides shrink alike. The reduced
            // size is stored in the texture.
            m_Width = m_Width / 2 < 4 ? 4 : m_Width / 2;
            m_Height = m_Height / 2 < 4 ? 4 : m_Height / 2;
        }
    }
    // The range test has to come first, as the format indexes the capability tables here and in
    // the random-write check that follows.
    if ((unsigned)m_ColorFormat >= 26 || !caps.supportsRenderTextureFormat[m_ColorFormat])
        return fail(Format("RenderTexture.Create failed: format unsupported - %d.", m_ColorFormat));
    if ((m_Flags & kFlagRandomWrite) != 0 && !caps.supportsRandomWriteFormat[m_ColorFormat])
        return fail(Format("RenderTexture.Create failed: format unsupported for random writes - %d.", m_ColorFormat));
    // Evaluated after the size search, so it describes the size that will really be created.
    const bool pot = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!pot && caps.npotRenderTextureSupport == 0)
        return fail("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    if (m_Dimension == kTexDimCube && (!caps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
        return fail("RenderTexture.Create failed: cubemap not supported.");
    // A volume texture is acceptable either as a render target or, where the device cannot render
    // to 3D, through random write access.
    if (m_Dimension == kTexDim3D && !(caps.has3DTextures && (caps.hasRenderTo3D || (m_Flags & kFlagRandomWrite) != 0)))
        return fail("RenderTexture.Create failed: volume texture not supported.");
    if (m_Dimension == kTexDim2DArray && !caps.has2DArrayTextures)
        return fail("RenderTexture.Create failed: 2DArray textures are not supported.");
    if (m_Dimension == kTexDimCubeArray && !caps.hasCubeArrayTextures)
        return fail("RenderTexture.Create failed: CubeArray textures are not supported.");

    const bool depthOnly = (m_ColorFormat == 1 && caps.hasDepthTextures) || (m_ColorFormat == 3 && caps.hasNativeShadowMaps);
    // With no colour storage, the depth surface is the only place for the data, so a missing depth
    // format is raised to 1 and a warning given instead of failing.
    if (depthOnly && m_DepthFormat == 0)
    {
        WarningStringObject(Format("RenderTexture.Create: %s RenderTexture requested without a depth buffer. Changing to "
                                   "a 16 bit depth buffer.", m_ColorFormat == 1 ? "Depth" : "ShadowMap").c_str(),
                            id);
        m_DepthFormat = 1;
    }
    // Asked again here because the flag can also arrive through loading, which does not pass
    // through SetMipMap.
    bool mips = MipMapsAllowed(HasMipMap());
    if (!pot && caps.npotRenderTextureSupport < 2)
        mips = false;
    // The resolved format stays local: m_ColorFormat keeps 7 or 9, so a later creation asks the
    // device again.
    const int format = ResolveFormat(m_ColorFormat, device);
    const bool srgb = (m_Flags & kFlagSRGB) != 0;

    int samples = 1;
    // Other dimensions, such as cubes and volumes, stay at one sample whatever m_AntiAliasing
    // says.
    if (caps.hasMultiSampleRenderTargets &&
        (m_Dimension == kTexDim2D || (m_Dimension == kTexDim2DArray && caps.hasMultisampled2DArrays)))
    {
        int s = m_AntiAliasing < 1 ? 1 : m_AntiAliasing > 8 ? 8 : m_AntiAliasing;
        if (s >= 2)
        {
            const int colorMask = (unsigned)format < 26 ? (srgb ? caps.renderTextureSampleCounts2 : caps.renderTextureSampleCounts)[format] : 0;
            const int depthMask = caps.depthSampleCounts[(unsigned)m_DepthFormat < 3 ? m_DepthFormat : 0];
            // Bit s of a mask stands for s samples, and both colour and depth must offer the
            // count. If 8 is asked for and both masks have just bits 2 and 4, then 8 fails, is
            // halved to 4 and is accepted. If neither 8, 4 nor 2 fits, s drops to 1 and the loop
            // ends.
            while (!((colorMask & (1 << s)) != 0 && (depthMask & (1 << s)) != 0))
            {
                const bool last = s <= 3;
                s /= 2;
                if (last || s < 2)
                    break;
            }
            if (s < 1)
                s = 1;
        }
        samples = s;
    }
    const bool msaa = samples >= 2;
    // Multisampled surfaces are made without mips, which overrides an earlier yes.
    if (msaa)
        mips = false;
    const bool sampledMSAA = m_Dimension == kTexDim2DArray ? caps.hasSampledMultisampled2DArray : caps.hasSampledMultisampled2D;
    // When the device cannot sample a multisampled surface directly, a second surface with one
    // sample is needed for shaders to read.
    const bool separateResolve = msaa && !sampledMSAA;

    // An ID of 0 means that the surface is not readable as a texture. m_TexID must go to the
    // surface that shaders will sample: depth for depth-only formats, the resolve surface when
    // resolving separately, otherwise colour. With 4 samples on a device that needs a resolve,
    // colorID stays 0 and resolveID becomes m_TexID.
    int32_t colorID = 0, resolveID = 0, depthID = 0;
    m_DepthIsTexture = false;
    if (depthOnly)
        depthID = msaa && (m_Flags & kFlagBindMultisampledDepth) == 0 ? 0 : m_TexID;
    else
    {
        (separateResolve ? resolveID : colorID) = m_TexID;
        // Depth can be sampled beside colour for plain 2D textures without multisampling and for
        // 2D arrays; a multisampled array additionally needs device support and a VR usage.
        const bool dimensionOk = (m_Dimension == kTexDim2D && !msaa) ||
                                 (m_Dimension == kTexDim2DArray && (!msaa || (caps.hasSampledMultisampled2DArray && m_VRUsage != 0)));
        if (m_DepthFormat != 0 && caps.hasSampledDepth && dimensionOk)
        {
            depthID = (int32_t)m_SecondaryTexID;
            m_DepthIsTexture = true;
        }
    }

    uint32_t colorOptions = 0;
    if (mips)
        colorOptions |= 0x2;
    if (srgb)
        colorOptions |= 0x4;
    if ((m_Flags & kFlagRandomWrite) != 0)
        colorOptions |= 0x10;
    if ((m_Flags & kFlagGenerateMips) != 0)
        colorOptions |= 0x80;
    if (depthOnly || (!msaa && colorID == 0))
        colorOptions |= 0x40;
    if (m_AllocateWithVRDevice)
        colorOptions |= kSurfaceAllocateWithVRDevice;
    if (m_VRUsage != 0)
        colorOptions |= kSurfaceVREyeTexture;
    // A shared surface is wrapped: this texture's record over the same buffers, released on
    // its own.
    m_ColorSurface = sharedColor != nullptr
                         ? CloneRenderSurfaceWithTextureID(*device, colorID, sharedColor)
                         : device->CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth,
                                                            m_Dimension, format, colorOptions);
    // With kFlagNoResolve this surface is left out, and ResolveAntiAliasedSurface then finds null
    // and does nothing.
    if (separateResolve && (m_Flags & kFlagNoResolve) == 0)
        m_ResolveSurface = device->CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension,
                                                           format, colorOptions);

    uint32_t depthOptions = 0;
    if (m_ColorFormat == 3)
    {
        // Creation puts the sampling mode of format 3 back to 0, so another mode has to be set
        // once the surfaces exist.
        m_SamplingMode = 0;
        depthOptions |= 0x8;
    }
    if ((m_Flags & kFlagDepthOption) != 0)
        depthOptions |= 0x20;
    if (depthID != 0 && m_DepthFormat == 0)
        depthOptions |= 0x1000;
    if (depthID == 0 && m_DepthFormat == 0)
        depthOptions |= 0x40 | 0x1000;
    if (m_VRUsage != 0)
        depthOptions |= kSurfaceVREyeTexture;
    // A depth surface is requested even when m_DepthFormat is 0, with options that mark this case.
    // That is why a null depth surface below always counts as a failure.
    m_DepthSurface = sharedDepth != nullptr
                         ? CloneRenderSurfaceWithTextureID(*device, depthID, sharedDepth)
                         : device->CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_VolumeDepth,
                                                            m_Dimension, m_DepthFormat, depthOptions);

    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringObject("RenderTexture.Create failed", id);
        DestroySurfaces();
        return false;
    }
    // The figure is remembered so that DestroySurfaces takes off exactly what was added here.
    m_MemorySize = (uint64_t)GetRuntimeMemorySize();
    s_MemoryTotal += m_MemorySize;
    // Both IDs lead back to this texture, the second one only when it really names a depth
    // texture.
    RegisterTextureID(m_TexID, this);
    if (m_DepthIsTexture)
        RegisterTextureID((int32_t)m_SecondaryTexID, this);
    device->SetRenderSurfaceName(m_ColorSurface, GetName());
    device->SetRenderSurfaceName(m_DepthSurface, GetName());
    // From here on FindBySurface can name this texture as owner, which SetActiveTargets needs for
    // mips, viewport and resolves.
    SurfaceMap()[m_ColorSurface] = this;
    SurfaceMap()[m_DepthSurface] = this;
    if (m_ResolveSurface != nullptr)
        SurfaceMap()[m_ResolveSurface] = this;
    m_ColorSpace = srgb ? 1 : 0;
    // The flag is brought into line with the mips actually made, ahead of the mip count and
    // sampler settings that are applied next.
    if (mips)
        m_Flags |= kFlagMipMap;
    else
        m_Flags &= ~(uint32_t)kFlagMipMap;
    UpdateTexelSizeAndMipCount(mips);
    ApplySettings();
    return true;
}

bool RenderTexture::EnsureSurfaces()
{
    // Judges success by the state afterwards, so a texture that already has surfaces and one just
    // created give the same answer.
    if (!IsCreated())
        Create();
    return IsCreated();
}

void RenderTexture::DestroySurfaces()
{
    if (!IsCreated())
        return;
    // The map entries go first, so no lookup can return this texture for a surface about to be
    // destroyed. Without a resolve surface the last call erases a null key that is not there,
    // which has no effect.
    SurfaceMap().erase(m_ColorSurface);
    SurfaceMap().erase(m_DepthSurface);
    SurfaceMap().erase(m_ResolveSurface);
    // Both numbers are unsigned, so the subtraction is capped at the total: taking 150 from 100
    // gives 0 and does not wrap round.
    s_MemoryTotal -= m_MemorySize < s_MemoryTotal ? m_MemorySize : s_MemoryTotal;
    m_MemorySize = 0;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolveSurface, &m_DepthSurface})
    {
        if (*surface == nullptr)
            continue;
        // The hook runs before the device destroys the surface, so its listener can drop the
        // pointer while it is still valid.
        if (s_Hooks.forgetSurface != nullptr)
            s_Hooks.forgetSurface(*surface, this);
        if (device != nullptr)
            device->DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

void RenderTexture::Release()
{
    // The back buffer is bound before the surfaces go, otherwise the device would keep a destroyed
    // surface as its target. This switch may also resolve the texture one last time, so it has to
    // happen while the surfaces still exist.
    if (IsCreated() && GetActive(0) == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr, 0, -1, 0, 0);
    }
    DestroySurfaces();
}

void RenderTexture::DiscardContents(bool color, bool depth)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (!IsCreated() || device == nullptr)
        return;
    // Colour covers both the drawn surface and its resolved copy, since discarding one alone would
    // leave the other's contents alive.
    if (color)
    {
        if (m_ColorSurface != nullptr)
            device->DiscardContents(m_ColorSurface);
        if (m_ResolveSurface != nullptr)
            device->DiscardContents(m_ResolveSurface);
    }
    if (depth && m_DepthSurface != nullptr)
        device->DiscardContents(m_DepthSurface);
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // A resolve surface exists only for multisampled textures that the device cannot sample
    // directly, so for the rest this call costs nothing.
    if (m_ResolveSurface != nullptr)
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->ResolveColorSurface(m_ColorSurface, m_ResolveSurface);
}

void RenderTexture::ResolveColorInto(RenderTexture& other)
{
    // Neither texture is created on demand here; if one of them lacks a colour surface, nothing is
    // copied.
    if (other.m_ColorSurface != nullptr && m_ColorSurface != nullptr)
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->ResolveColorSurface(m_ColorSurface, other.m_ColorSurface);
}

void RenderTexture::ClipRect(int& x, int& y, int& width, int& height, int maxWidth, int maxHeight)
{
    if (x < 0)
    {
        // A negative start is taken off the size before it becomes 0. With x = -10, width = 100
        // and maxWidth = 64, width goes to 90, x to 0, and width is then capped at 64.
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = width < maxWidth ? width : maxWidth;
    height = height < maxHeight ? height : maxHeight;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!EnsureSurfaces())
        return;
    // The copy goes to a surface with one sample: colour for an ordinary texture, the resolve
    // surface for a multisampled one. If there is no such surface, nothing is grabbed.
    RenderSurfaceBase* target = m_AntiAliasing < 2 ? m_ColorSurface : m_ResolveSurface;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (target == nullptr || device == nullptr)
        return;
    ClipRect(x, y, width, height, m_Width, m_Height);
    device->GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
}

void RenderTexture::ApplySettings()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The limits below are written into m_TextureSettings itself, so they remain in force after
    // this call and are not worked out afresh from an earlier user value.
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthIsTexture || (m_Flags & kFlagEyeTexture) != 0)
        m_TextureSettings.m_Aniso = 0;
    const int f = m_ColorFormat;
    // Formats the device cannot filter fall back to filter mode 0. Format 1 has to pass two tests,
    // half-float filtering and depth filtering, and failing either is enough.
    const bool halfLike = f == 1 || f == 2 || f == 3 || f == 13 || f == 15;
    const bool floatLike = f == 11 || f == 12 || f == 14;
    if ((halfLike && !caps.hasHalfFloatFiltering) || (f == 1 && !caps.hasDepthFiltering) ||
        (floatLike && !caps.hasFloatFiltering))
        m_TextureSettings.m_FilterMode = 0;
    const bool isNPOT = !IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height);
    const int colorSpace = GetActiveColorSpace();
    m_TextureSettings.Apply(*device, m_TexID, m_Dimension, HasMipMap(), colorSpace, m_SamplingMode, isNPOT);
    // The depth texture has a sampler state of its own under the second ID, so it needs the same
    // settings applied separately.
    if (m_DepthIsTexture)
        m_TextureSettings.Apply(*device, (int32_t)m_SecondaryTexID, m_Dimension, HasMipMap(), colorSpace, m_SamplingMode,
                                isNPOT);
}

void RenderTexture::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Loading writes the fields directly and skips the setters, so their ranges are restored here.
    // A stored width of 0 becomes 1, and 16 samples become 8.
    m_Width = m_Width < 1 ? 1 : m_Width;
    m_Height = m_Height < 1 ? 1 : m_Height;
    m_VolumeDepth = m_VolumeDepth < 1 ? 1 : m_VolumeDepth;
    m_AntiAliasing = m_AntiAliasing < 1 ? 1 : m_AntiAliasing > 8 ? 8 : m_AntiAliasing;
    if (IsDepthRTFormat(m_ColorFormat))
        m_Flags &= ~(uint32_t)kFlagMipMap;
    // Creation refuses cubes whose sides differ, so the width decides: 256 x 128 becomes 256 x
    // 256.
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    if (((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0) ||
        IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = 1;
    // The flag keeps a texture that is awakened more than once from being listed twice.
    if (!m_Listed)
    {
        AllRenderTextures().push_back(this);
        m_Listed = true;
    }
    UpdateTexelSizeAndMipCount(HasMipMap());
}

void RenderTexture::CleanupBeforeDestroy()
{
    // Surfaces are released while the object is still complete, because Release may switch the
    // active target and call the surface hook with this pointer. The base class cleans up last.
    Release();
    if (s_Hooks.forgetTexture != nullptr)
        s_Hooks.forgetTexture(this);
    if (m_Listed)
    {
        std::vector<RenderTexture*>& list = AllRenderTextures();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_Listed = false;
    }
    if (m_SecondaryTexID != 0)
        UnregisterTextureID((int32_t)m_SecondaryTexID);
    Super::CleanupBeforeDestroy();
}

// [SECTION] Active target and engine-wide state
void RenderTexture::SetActive(RenderTexture* rt, int mipLevel, int cubeFace, int depthSlice, uint32_t options)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // A texture whose surfaces cannot be made is replaced by the back buffer, and the count below
    // includes that case. Without a device nothing is created, and a non-null texture is not
    // counted.
    if (rt != nullptr && device != nullptr && !rt->EnsureSurfaces())
        rt = nullptr;
    NoteBackBufferActivation(rt == nullptr);
    if (device == nullptr)
        return;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    int mip = 0;
    if (rt != nullptr)
    {
        color = rt->m_ColorSurface;
        depth = rt->m_DepthSurface;
        // The requested level is ignored for a texture without mips, which has level 0 alone.
        if (rt->HasMipMap())
            mip = mipLevel;
    }
    else
    {
        color = device->GetBackBufferColorSurface();
        depth = device->GetBackBufferDepthSurface();
    }
    // With no colour surface the count is 0, so that depth alone is bound.
    SetActiveTargets(color != nullptr ? 1 : 0, &color, depth, mip, cubeFace, depthSlice, options);
}

void RenderTexture::SetActiveTargets(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                     int mipLevel, int cubeFace, int depthSlice, uint32_t options)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    colorCount = colorCount < 0 ? 0 : colorCount > kGfxMaxRenderTargets ? kGfxMaxRenderTargets : colorCount;
    RenderSurfaceBase* const first = colorCount > 0 ? colors[0] : nullptr;
    // The first colour surface, or depth if there is none, decides whose size, mips and flip flag
    // apply to the whole set. The owner is null for the back buffer.
    RenderTexture* owner = FindBySurface(first != nullptr ? first : depth);

    RenderTargetSetup setup = MakeRenderTargetSetup(colorCount, colors, depth);
    TakePendingSurfaceActions(setup, false);
    // Applied after the pending actions were taken, so the caller's options win. The colour option
    // affects just the first target.
    if ((options & kDontCareColorLoad) != 0)
        setup.colorLoadAction[0] = kRenderTargetDontCareLoad;
    if ((options & kDontCareDepthLoad) != 0)
        setup.depthLoadAction = kRenderTargetDontCareLoad;
    int mip = 0;
    if (owner != nullptr && owner->HasMipMap())
    {
        const int last = owner->GetMipmapCount() - 1;
        // With 9 mips the last level is 8, so a request for 12 gives 8 and a request for -1 gives
        // 0.
        mip = mipLevel < 0 ? 0 : mipLevel > last ? last : mipLevel;
    }
    setup.mipLevel = mip;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;

    // This has to run before SetRenderTargets, because it asks the device for the targets that are
    // being left.
    if ((options & kNoResolve) == 0)
    {
        RenderSurfaceBase* bound[kGfxMaxRenderTargets] = {};
        RenderSurfaceBase* boundDepth = nullptr;
        const int count = device->GetActiveRenderTargets(bound, boundDepth);
        for (int i = 0; i < count; ++i)
        {
            if (bound[i] == nullptr)
                continue;
            bool rebound = false;
            // A surface that stays bound is still being drawn to, so its resolve is put off.
            // kResolveAllPrevious skips this comparison, and then surfaces that stay bound are
            // resolved too.
            for (int j = 0; j < colorCount && (options & kResolveAllPrevious) == 0; ++j)
                rebound |= colors[j] == bound[i];
            if (rebound)
                continue;
            RenderTexture* previous = FindBySurface(bound[i]);
            if (previous != nullptr && previous->m_AntiAliasing > 1 && (previous->m_Flags & kFlagNoResolve) == 0)
                previous->ResolveAntiAliasedSurface();
        }
    }
    SetRenderTargets(*device, setup);

    if ((options & kKeepViewport) == 0)
    {
        int rect[4] = {0, 0, 0, 0};
        bool known = true;
        if (owner != nullptr)
        {
            // Sides shrink with the mip level but not below 1: a 256 x 64 texture at level 7 gives
            // 2 x 1.
            rect[2] = owner->m_Width >> mip > 0 ? owner->m_Width >> mip : 1;
            rect[3] = owner->m_Height >> mip > 0 ? owner->m_Height >> mip : 1;
        }
        else if (s_Hooks.backBufferViewport == nullptr || !s_Hooks.backBufferViewport(rect))
        {
            RenderSurfaceBase* whole = first != nullptr ? first : depth;
            known = whole != nullptr;
            if (known)
            {
                rect[2] = whole->width;
                rect[3] = whole->height;
            }
        }
        // The eye hook comes last and can replace any rectangle found so far, or supply one where
        // none was known. If the size is still unknown, the device keeps its present viewport.
        if (s_Hooks.eyeViewport != nullptr && s_Hooks.eyeViewport(owner, rect))
            known = true;
        if (known)
            device->SetViewport(RectInt{rect[0], rect[1], rect[2], rect[3]});
    }
    // Set on each switch, including to false, so that one target's flipped projection does not
    // carry over to the next.
    device->SetInvertProjectionMatrix(owner != nullptr && (owner->m_Flags & kFlagFlipWhenRendered) != 0 &&
                                      !GetGraphicsCaps().renderTexturesNeedNoFlip);
}

RenderTexture* RenderTexture::GetActive(int index)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return nullptr;
    // Depth is consulted only when no colour surface is bound at that index. The result is null
    // for the back buffer, which has no owning texture.
    if (RenderSurfaceBase* color = device->GetActiveRenderColorSurface(index))
        return FindBySurface(color);
    if (RenderSurfaceBase* depth = device->GetActiveRenderDepthSurface())
        return FindBySurface(depth);
    return nullptr;
}

void RenderTexture::ReleaseAll()
{
    // Binding the back buffer first keeps Release from reporting an active texture. The loop walks
    // a copy, so changes to the shared list do not disturb it. The textures stay listed, and
    // EnsureSurfaces can create them again.
    SetActive(nullptr, 0, -1, 0, 0);
    const std::vector<RenderTexture*> list = AllRenderTextures();
    for (RenderTexture* rt : list)
        rt->Release();
}

RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return nullptr;
    const auto it = SurfaceMap().find(surface);
    return it != SurfaceMap().end() ? it->second : nullptr;
}

uint64_t RenderTexture::GetRenderTextureMemoryTotal() { return s_MemoryTotal; }

void RenderTexture::SetCameraHooks(const CameraHooks& hooks) { s_Hooks = hooks; }

// [SECTION] Serialized form
template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that only remaps object references has no use for the plain values below, so it ends
    // after the base class.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        // The three flag bits are stored as separate bools, so the bit layout of m_Flags is not
        // part of the saved form.
        bool mipMap = (m_Flags & kFlagMipMap) != 0;
        bool generateMips = (m_Flags & kFlagGenerateMips) != 0;
        bool srgb = (m_Flags & kFlagSRGB) != 0;
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(generateMips, "m_GenerateMips");
        transfer.Transfer(srgb, "m_SRGB");
        // Pads after the bools so that the following fields start aligned; the order of these
        // calls is the order of the stored data.
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // Reading replaces just these three bits and leaves the other flags as they were. For
            // instance, a stored m_SRGB of false clears kFlagSRGB but does not touch
            // kFlagRandomWrite.
            m_Flags &= ~(uint32_t)(kFlagMipMap | kFlagGenerateMips | kFlagSRGB);
            m_Flags |= (mipMap ? kFlagMipMap : 0u) | (generateMips ? kFlagGenerateMips : 0u) | (srgb ? kFlagSRGB : 0u);
        }
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_Dimension, "m_Dimension");
        transfer.Transfer(m_VolumeDepth, "m_VolumeDepth");
    }
}

MORVA_IMPLEMENT_TRANSFERS(RenderTexture)
MORVA_EXPORT_TRANSFER_TEMPLATE(RenderTexture)
