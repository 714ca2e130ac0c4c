#pragma once
// [SECTION] GraphicsCaps: what the graphics device can do.
// One process-wide record. The back end fills it when the device is created (the OpenGL
// ES device at context creation, the Metal device at creation); FinishSetup then runs the
// callbacks registered for computed capabilities. Every other part reads it. Everything is
// zero or false until a back end sets it.
//
//   GraphicsCaps& caps = GetGraphicsCaps();
//   if (caps.hasComputeShaders) ...
//   if (const char* error = CheckGraphicsCapsSupported())
//       ... "GPU not supported; <error>" ...
//
// The player's graphics start-up calls InitializeGraphicsCaps once the device exists and
// ReleaseGraphicsCaps at shut-down. Main thread.
//
// Index: [SECTION] OpenGL section, Record, Life and support check.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

enum
{
    kGraphicsCapsTextureFormatCount = 64,
    kGraphicsCapsRenderTextureFormatCount = 26,
    kGraphicsCapsMaxProgramTypes = 10,
    kGraphicsCapsDepthSampleCountKinds = 3,
};

// [SECTION] OpenGL section
// The fields only the OpenGL ES device fills and reads; the GL code reaches them through
// g_GraphicsCapsGL, which the OpenGL ES device points at GetGraphicsCaps().gl.
struct GraphicsCapsGL
{
    int32_t contextLevel = 0;
    int32_t maxVertexAttribs = 0;
    int32_t maxSamples = 0;
    int32_t maxUniformBufferBindings = 0;
    int32_t maxTransformFeedbackBuffers = 0;
    int32_t maxStorageBufferBindings = 0;
    int32_t maxAtomicCounterBufferBindings = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    int32_t esVersionFromString = 0;
    int32_t supportedProgramTypeCount = 0;
    int32_t defaultRenderTextureFormat = 0;
    int32_t bufferUpdateTarget = 0;
    int32_t drawFramebufferTarget = 0;
    int32_t textureSwizzleMode = 0;
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    int32_t supportedProgramTypes[kGraphicsCapsMaxProgramTypes] = {};
    bool isES2Level = false;
    bool isClamped = false;
    bool isVideoCore = false;
    bool isPowerVR = false;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isNVIDIA = false;
    bool isAMD = false;
    bool isVivante = false;
    bool isLegacyGPU = false;
    bool adrenoWorkarounds = false;
    bool isPowerVROrMali = false;
    bool hasSRGBDecode = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    bool hasGeometryShaders = false;
    bool hasTessellationShaders = false;
    bool hasUniformBuffers = false;
    bool hasDebugLabel = false;
    bool hasBlitFramebuffer = false;
    bool hasMultisampleResolve = false;
    bool hasScaledMultisampleBlit = false;
    bool hasInvalidateFramebuffer = false;
    bool hasDrawBuffers = false;
    bool desktopDriverWorkaround = false;
    bool hasDepth24 = false;
    bool hasTextureStorage = false;
    bool hasTextureBuffer = false;
    bool isESLevel = false;
    bool hasTextureBaseLevel = false;
    bool hasCopyImage = false;
    bool hasDirectStateAccess = false;
    bool isDesktopContext = false;
    bool hasTextureStorageES2 = false;
    bool hasSamplerObjects = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasCopyBuffer = false;
    bool hasVertexArrayObjects = false;
    bool hasDrawIndirect = false;
    bool hasDrawBaseVertex = false;
    bool hasPackedDepthStencil = false;
    bool hasFenceSync = false;
    bool hasMultiview = false;
    bool hasClipCullDistance = false;
    bool hasHighpFragmentFloat = false;
    bool hasShaderTextureLod = false;
    bool isVivanteFormatWorkaround = false;
    bool hasTextureMaxLevel = false;
    bool noDepthCubeTextures = false;
    bool useNaturalBufferTarget = false;
    bool hasWireframe = false;
    bool hasClearDepthf = false;
    bool hasDisjointTimerQuery = false;
    bool canQueryReadFormat = false;
    bool hasInternalFormatQuery = false;
    bool hasDepthNonlinear = false;
    bool hasCoverageSample = false;
    bool enableProgramPointSize = false;
};

extern GraphicsCapsGL* g_GraphicsCapsGL;

// [SECTION] Record
struct GraphicsCaps
{
    // Description strings.
    core::string rendererString;
    core::string vendorString;
    core::string versionString;
    core::string fullVersionString;
    core::string driverVersionString;

    int32_t vendorID = 0;
    int32_t deviceID = 0;
    int32_t shaderLevel = 0;
    int32_t activeTier = 0;
    int32_t vertexChannelMask = 0;
    int32_t maxAnisotropy = 0;
    int32_t maxTextureUnits = 0;
    int32_t maxTextureSize = 0;
    int32_t maxCubeMapSize = 0;
    int32_t maxRenderbufferSize = 0;
    int32_t maxTextureArraySlices = 0;
    int32_t maxMRTs = 0;
    int32_t maxRandomWriteTargets = 0;
    int32_t npotSupport = 0;
    int32_t npotRenderTextureSupport = 0;
    int32_t copyTextureSupport = 0;
    float videoMemoryMB = 0.0f;

    bool glStyleClipDepth = false;
    bool usesReverseZ = false;  // depth 1 near, 0 far
    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasStereoscopic3D = false;
    bool hasMultiSampleRenderTargets = false;
    bool hasMultisampledRenderToTexture = false;
    bool hasMultiviewMSRTT = false;
    bool hasPerRenderTargetBlend = false;
    bool hasBlendMinMax = false;
    bool hasExtendedBlendEquations = false;
    bool hasCoherentExtendedBlend = false;
    bool hasTimerQuery = false;
    bool hasHalfFloatFiltering = false;
    bool hasFloatFiltering = false;
    bool has3DTextures = false;
    bool has2DArrayTextures = false;
    bool hasCubeArrayTextures = false;
    bool hasSRGBReadWrite = false;
    bool hasComputeShaders = false;
    bool hasInstancing = false;
    bool hasLayeredRenderTextures = false;
    bool hasNativeShadowMaps = false;
    bool hasNativeShadowMapsCopy = false;
    bool hasDepthTextures = false;
    bool hasDepthStencilTextures = false;
    bool hasShadowSamplers = false;
    bool hasHalfFloatVertexAttribs = false;
    bool hasSparseTextures = false;
    bool hasVertexTextures = false;
    bool hasNativeQuad = false;  // quads drawn as such; else dynamic buffers make triangles
    // Channels a draw may read from the device's default vertex buffers when the geometry
    // lacks them; Color unless the back end says otherwise.
    uint32_t defaultStreamChannelMask = 0x04;

    // Metal.
    bool isApple = false;
    int32_t renderTextureSampleCounts[kGraphicsCapsRenderTextureFormatCount] = {};
    int32_t renderTextureSampleCounts2[kGraphicsCapsRenderTextureFormatCount] = {};
    int32_t depthSampleCounts[kGraphicsCapsDepthSampleCountKinds] = {};
    bool hasStoreAndMultisampleResolve = false;
    bool clearMSAAFlagsOnRebind = false;
    bool hasMultisampleDepthResolve = false;
    bool hasIndirectDraw = false;
    bool hasBufferOffsetUpdate = false;
    bool swapStencilFacesOnFlip = false;
    bool hasTextureUsage = false;
    bool hasSystem8 = false;
    bool hasTextureViewRanges = false;
    bool hasSystem10 = false;

    // By texture format number and render-texture format number.
    bool supportsTextureFormat[kGraphicsCapsTextureFormatCount] = {};
    bool supportsRenderTextureFormat[kGraphicsCapsRenderTextureFormatCount] = {};
    bool supportsRandomWriteFormat[kGraphicsCapsRenderTextureFormatCount] = {};

    // The device's renderer code (GfxDevice::GetRendererCode) as InitializeGraphicsCaps
    // found it; 0 before initialisation or without a device.
    int32_t rendererCode = 0;

    GraphicsCapsGL gl;

    // After the back end filled the record: runs the callbacks registered for computed
    // capabilities (GetEngineCallbacks().graphicsCapsComputed).
    void FinishSetup();
};

// [SECTION] Life and support check
// Never null.
GraphicsCaps& GetGraphicsCaps();

// The player's graphics start: notes the current device's renderer code; what the back
// end filled stays.
void InitializeGraphicsCaps();
// Back to the record as constructed.
void ReleaseGraphicsCaps();
bool IsGraphicsCapsInitialized();

// Null when the GPU is supported, else the reason. The text stays valid until the next
// SetGraphicsCapsError.
const char* CheckGraphicsCapsSupported();
// Tests: the reason the next checks give (copied, up to 255 bytes); null: supported.
void SetGraphicsCapsError(const char* textOrNull);
