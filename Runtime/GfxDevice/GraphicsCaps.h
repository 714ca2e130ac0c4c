#pragma once
// [SECTION] GraphicsCaps: what the graphics device can do.
// One process-wide record ("gGraphicsCaps"), made by the process registrar's start-up walk
// (label GfxDevice, 16-byte aligned) and destroyed by its shut-down. The back end fills it
// when the device is created (the OpenGL ES device at context creation, the Metal device
// at creation); FinishSetup then derives the rendering-path flags and runs the callbacks
// registered for computed capabilities. Every other part reads it. Fields are zero or
// false until a back end sets them, but for the few defaults below.
//
//   GraphicsCaps& caps = GetGraphicsCaps();
//   if (caps.hasComputeShaders) ...
//   const core::string error = CheckGraphicsRequirements(caps);
//   if (!error.empty()) ... "GPU not supported; <error>" ...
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
    // The KHR debug output is present (labels and messages go through its entries).
    bool hasDebugOutput = false;
    bool hasIndexedTransformFeedback = false;
    bool canSwitchFramebufferSRGB = false;
    bool hasTransformFeedbackSkinning = false;
    // The device's dynamic vertex buffer sub-allocates a frame's chunks from shared buffers
    // (mode 2) rather than one buffer per chunk; no detection rule sets it.
    bool subAllocateDynamicBuffers = false;
    bool hasProgramBinaryCache = false;
    bool hasProgramBinaryRetrievableHint = false;
    // Driver work-arounds; named so that zero (no rule sets them) is off.
    bool rebindElementBufferWorkaround = false;
    bool rebindProgramWorkaround = false;
    bool unbindAfterBufferOperations = false;
    bool mipRenderingUnsupported = false;
    // Compressed families kept off immutable storage (their rows lose the storage flag).
    bool s3tcWithoutTextureStorage = false;
    bool etc2WithoutTextureStorage = false;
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
    int32_t shaderLevel = 20;  // 20, 30, ...
    int32_t activeTier = 2;    // the tier sub-programs must match
    int32_t vertexChannelMask = 0;
    int32_t maxAnisotropy = 0;
    int32_t maxTextureUnits = 0;
    int32_t maxTextureSize = 0;
    int32_t maxCubeMapSize = 0;
    int32_t maxRenderbufferSize = 0;
    int32_t maxTextureArraySlices = 0;
    int32_t maxMRTs = 0;
    int32_t maxRandomWriteTargets = 0;
    int32_t maxTexParameters = 8;  // texture parameters per GPU program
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
    bool hasSeparateAlphaBlend = false;  // alpha factors and operation apart from colour
    bool hasBlendSubtract = false;       // subtract and reverse-subtract operations
    bool hasBlendLogicOps = false;       // logical operations (colour operations 5 to 20)
    bool hasDeferredPasses = false;      // "DEFERRED" passes are kept
    // Cameras may render with the deferred paths 2 (light pre-pass) and 3 (deferred
    // shading); otherwise such cameras render forward. The OpenGL ES back end offers path 3
    // from ES 3 with four colour targets and path 2 at every level; the Metal one both.
    bool hasPrePassRenderLoop = false;
    bool hasDeferredRenderLoop = false;
    bool hasTimerQuery = false;
    bool hasHalfFloatFiltering = false;
    bool hasFloatFiltering = false;
    bool has3DTextures = false;
    bool has2DArrayTextures = false;
    bool hasCubeArrayTextures = false;
    bool hasSRGBReadWrite = false;
    bool hasComputeShaders = false;
    // CPU-skinned vertex buffers are made in mode 2 (rewritten whole every frame, mapped
    // without invalidation) rather than 1; only the OpenGL ES renderers read it.
    bool streamSkinnedBuffers = false;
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
    bool hasNativeQuad = false;
    // Compressed textures need power-of-two sides where non-power-of-two support is restricted.
    bool compressedTexturesNeedPowerOfTwo = false;
    // Render textures: what they can be made as and sampled with.
    bool hasRenderToCubemap = false;
    bool hasRenderTo3D = false;
    bool hasMipmappedRenderTextures = false;
    bool noMipmappedShadowMaps = false;
    bool hasSampledDepth = false;       // depth surfaces can carry a texture
    bool hasDepthFiltering = false;
    bool hasMultisampled2DArrays = false;
    bool hasSampledMultisampled2D = false;
    bool hasSampledMultisampled2DArray = false;
    bool renderTexturesNeedNoFlip = false;  // rendering into a texture keeps the projection's Y
    // Small texture updates go into the texture's CPU image, which is then applied, instead of
    // sub-image uploads.
    bool usesCPUTextureUpdates = false;
    // The device clear honours the viewport; both back ends clear a part with a quad instead.
    bool hasPartialViewportClear = true;
    // Always clear with a quad.
    bool clearWithQuad = false;
    bool readbackNeedsFlip = false;     // read-back rows come upside down  // quads drawn as such; else dynamic buffers make triangles
    // Channels a draw may read from the device's default vertex buffers when the geometry
    // lacks them; Color unless the back end says otherwise.
    uint32_t defaultStreamChannelMask = 0x04;
    bool hasLinearRendering = false;
    // A device feature the cameras test too; rendering path 2 needs it.
    bool hasCameraFeature = false;
    // Derived by FinishSetup. While path 3 is refused, "DEFERRED" passes are not built.
    bool allowRenderingPath2 = false;
    bool allowRenderingPath3 = false;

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

    // After the back end filled the record: rendering path 2 with shader level 30 or more,
    // the camera feature and 450 MB of physical memory or an unknown amount (0); path 3
    // never; then the callbacks registered for computed capabilities
    // (GetEngineCallbacks().graphicsCapsComputed).
    void FinishSetup();
    // The same with the physical memory given (MB).
    void FinishSetup(int physicalMemoryMB);
    // Empties the five description strings, releasing their memory.
    void ClearDescriptionStrings();
};

// [SECTION] Life and support check
// Never null: made now when start-up has not made it yet.
GraphicsCaps& GetGraphicsCaps();
// Null before start-up and after shut-down.
GraphicsCaps* GetGraphicsCapsIfExists();
// The registrar's pair: creation does nothing when the record exists.
void CreateGraphicsCaps();
void DestroyGraphicsCaps();

// The player's graphics start: notes the current device's renderer code; what the back
// end filled stays.
void InitializeGraphicsCaps();
// The graphics shut-down: the description strings are released and the record is back
// as constructed.
void ReleaseGraphicsCaps();
bool IsGraphicsCapsInitialized();

// Empty when the player can run on this device, else the message to show. The renderer
// is caps.rendererCode; the project's colour space counts.
core::string CheckGraphicsRequirements(const GraphicsCaps& caps);
// Tests: a reason the player's graphics start reports before the real check (copied, up
// to 255 bytes); null: none. The injected reason, or null.
void SetGraphicsCapsError(const char* textOrNull);
const char* GetGraphicsCapsError();
