/*
 * Fills the engine's capability record for a Metal GPU from three sources: questions put to the
 * device, the system version in its profile, and constants that hold whatever the GPU. The feature
 * set answers are taken first and decide single fields further down, so a field that depends on
 * one has to be written after it. Helpers turn the physical memory into a video memory figure and
 * the supported sample counts into a bit mask, which is then copied into the sample count tables.
 */
#include "Runtime/GfxDevice/metal/MetalCaps.h"

#include <ctype.h>
#include <string.h>
#include <unistd.h>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
    // Folds only the text to lower case, so the word must be passed in lower case: "apple" is
    // found in "Apple A8 GPU", while "Apple" as the word would match nothing. The test of p[i]
    // against the terminator stops a partial match at the end of the text from reading past it.
    bool ContainsNoCase(const char* text, const char* word)
    {
        const size_t n = strlen(word);
        for (const char* p = text; *p != '\0'; ++p)
        {
            size_t i = 0;
            while (i < n && p[i] != '\0' && tolower((unsigned char)p[i]) == word[i])
                ++i;
            if (i == n)
                return true;
        }
        return false;
    }

    // sysconf answers -1 for a value it cannot give, and the result is then 0. The factors are
    // widened before the product because long may have 32 bits.
    uint64_t PhysicalMemoryBytes()
    {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? (uint64_t)pages * (uint64_t)pageSize : 0;
    }

    // Both ends are included, and the caller keeps them inside the table.
    void SetRange(bool* table, int first, int last, bool value)
    {
        for (int i = first; i <= last; ++i)
            table[i] = value;
    }
}

// The division by 4 rounds up, then mb doubles until it reaches the quarter: 1000 MB gives (1000 +
// 3) / 4 = 250 and so 256, and 2048 MB gives 512. Unknown memory (0) gives 1, not 0.
int32_t EstimateVideoMemoryMB(uint64_t physicalMemoryBytes)
{
    const uint64_t quarterMB = (physicalMemoryBytes / (1024 * 1024) + 3) / 4;
    uint64_t mb = 1;
    // The stop at 2^30 keeps the result within int32_t for a physical size of any magnitude.
    while (mb < quarterMB && mb < (1u << 30))
        mb <<= 1;
    return (int32_t)mb;
}

int32_t GetMetalSampleCountMask(const mtl::Device* device)
{
    if (!device->RespondsToSelector("supportsTextureSampleCount:"))
        return (1 << 2) | (1 << 4) | (1 << 8);
    // The bit number is the sample count itself, not its logarithm: support for 2 and 4 gives 4 +
    // 16 = 20.
    int32_t mask = 0;
    for (uint32_t count : {2u, 4u, 8u})
        if (device->SupportsTextureSampleCount(count))
            mask |= 1 << count;
    return mask;
}

void InitMetalCaps(GraphicsCaps& caps, mtl::Device* device)
{
    const char* name = device->GetName();
    PrintfConsole("Initializing Metal device caps: %s\n", name);

    device->SupportsFeatureSet(mtl::kFeatureSetFamily1v3);  // asked, as the system expects, unused
    const bool family2 = device->SupportsFeatureSet(mtl::kFeatureSetFamily2v1);
    const bool family3 = device->SupportsFeatureSet(mtl::kFeatureSetFamily3v1);
    const bool family3v2 = device->SupportsFeatureSet(mtl::kFeatureSetFamily3v2);

    caps.gl.isAMD = ContainsNoCase(name, "amd");
    caps.isApple = ContainsNoCase(name, "apple");
    caps.gl.isIntel = ContainsNoCase(name, "intel");
    caps.gl.isNVIDIA = ContainsNoCase(name, "nvidia");

    caps.rendererString = name;
    caps.vendorString = "Apple";
    caps.driverVersionString = "Metal";
    caps.fullVersionString = caps.driverVersionString;
    caps.versionString = caps.driverVersionString;
    caps.hasPartialViewportClear = false;  // a part of the target is cleared with a quad
    caps.vendorID = 0;
    caps.deviceID = 0;
    caps.shaderLevel = 50;
    caps.activeTier = 1;
    caps.vertexChannelMask = 134;
    caps.videoMemoryMB = (float)EstimateVideoMemoryMB(PhysicalMemoryBytes());
    caps.usesReverseZ = true;
    caps.maxAnisotropy = 16;
    caps.maxTextureUnits = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderbufferSize = 4096;
    caps.maxTextureArraySlices = 2048;
    // Has to be set before the deferred flags below, which compare it with 4.
    caps.maxMRTs = family2 ? 8 : 4;
    caps.maxRandomWriteTargets = 8;
    caps.hasAnisoFilter = true;
    caps.hasMipLevelBias = true;
    caps.hasMipMaxLevel = true;
    caps.hasMultiSampleRenderTargets = true;
    caps.hasPerRenderTargetBlend = true;
    caps.hasBlendMinMax = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasTimerQuery = false;

    // Indices that no range below names, such as 23 and 28, are not written and keep the value the
    // record came with.
    bool* formats = caps.supportsTextureFormat;
    SetRange(formats, 1, 9, true);
    SetRange(formats, 10, 12, false);
    SetRange(formats, 13, 22, true);
    SetRange(formats, 24, 27, false);
    SetRange(formats, 30, 33, true);
    SetRange(formats, 41, 47, true);
    SetRange(formats, 48, 59, family2);  // ASTC
    formats[62] = formats[63] = true;

    bool* renderFormats = caps.supportsRenderTextureFormat;
    SetRange(renderFormats, 0, 6, true);
    renderFormats[8] = true;
    SetRange(renderFormats, 10, 19, true);
    SetRange(renderFormats, 22, 25, true);

    const int32_t sampleMask = GetMetalSampleCountMask(device);
    for (int i = 0; i < kGraphicsCapsRenderTextureFormatCount; ++i)
        caps.renderTextureSampleCounts[i] = caps.renderTextureSampleCounts2[i] = sampleMask;
    for (int i = 0; i < kGraphicsCapsDepthSampleCountKinds; ++i)
        caps.depthSampleCounts[i] = sampleMask;

    caps.has3DTextures = true;
    caps.has2DArrayTextures = true;
    caps.hasCubeArrayTextures = false;
    caps.npotSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.hasSRGBReadWrite = true;
    caps.hasComputeShaders = true;
    caps.hasInstancing = true;
    caps.hasLayeredRenderTextures = true;
    caps.hasDepthTextures = true;
    caps.hasDepthStencilTextures = true;
    caps.copyTextureSupport = 31;
    caps.gl.isES2Level = false;
    // A cube face is an attachment slice of its texture.
    caps.hasRenderToCubemap = true;
    // Deferred shading's G-buffer needs four colour targets at once, which every family has;
    // the light pre-pass draws one target at a time over the camera's depth and stencil.
    caps.hasDeferredRenderLoop = caps.hasDeferredPasses = caps.maxMRTs >= 4;
    caps.hasPrePassRenderLoop = true;

    const char* version = device->GetProfile().systemVersion;
    caps.hasStoreAndMultisampleResolve = family3v2;
    // True only when the device reports neither of the two family 3 sets.
    caps.clearMSAAFlagsOnRebind = family3v2 ? false : !family3;
    caps.hasMultisampleDepthResolve = family3;
    caps.hasIndirectDraw = family3;
    caps.hasBufferOffsetUpdate = mtl::SystemVersionAtLeast(version, "8.3");
    caps.swapStencilFacesOnFlip = !mtl::SystemVersionAtLeast(version, "8.1");
    // The property is looked up on the class itself, so this answer does not depend on the version
    // string; a missing class counts as no support.
    const objc::ClassRecord* descriptorClass = objc::ClassNamed("MTLTextureDescriptor");
    caps.hasTextureUsage = descriptorClass != nullptr && descriptorClass->HasProperty("usage");
    caps.hasSystem8 = mtl::SystemVersionAtLeast(version, "8.0");
    caps.hasTextureViewRanges = mtl::SystemVersionAtLeast(version, "9.0");
    caps.hasSystem10 = mtl::SystemVersionAtLeast(version, "10.0");
}
