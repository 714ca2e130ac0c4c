#pragma once
// [SECTION] Numbers the rendering areas share: clear flags, rendering paths, the camera
// and light events at which command buffers run, the built-in render targets, the
// shadow-pass mask, renderer types with the renderer and scene-node flag words, and the
// sorting key. Plain enums and constexpr helpers, no includes.

enum CameraClearFlags
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};

enum RenderingPath
{
    kRenderPathUsePlayerSettings = -1,  // the graphics settings' tier value
    kRenderPathVertex = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,             // legacy deferred
    kRenderPathDeferred = 3,
    kRenderPathCount = 4,
};

enum CameraEvent
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture,
    kCameraEventBeforeDepthNormalsTexture,
    kCameraEventAfterDepthNormalsTexture,
    kCameraEventBeforeGBuffer,
    kCameraEventAfterGBuffer,
    kCameraEventBeforeLighting,
    kCameraEventAfterLighting,
    kCameraEventBeforeFinalPass,
    kCameraEventAfterFinalPass,
    kCameraEventBeforeForwardOpaque,
    kCameraEventAfterForwardOpaque,
    kCameraEventBeforeImageEffectsOpaque,
    kCameraEventAfterImageEffectsOpaque,
    kCameraEventBeforeSkybox,
    kCameraEventAfterSkybox,
    kCameraEventBeforeForwardAlpha,
    kCameraEventAfterForwardAlpha,
    kCameraEventBeforeImageEffects,
    kCameraEventAfterImageEffects,
    kCameraEventAfterEverything,
    kCameraEventBeforeReflections,
    kCameraEventAfterReflections,
    kCameraEventCount  // 23
};
static_assert(kCameraEventCount == 23);

enum LightEvent
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap,
    kLightEventBeforeScreenspaceMask,
    kLightEventAfterScreenspaceMask,
    kLightEventBeforeShadowMapPass,
    kLightEventAfterShadowMapPass,
    kLightEventCount  // 6
};
static_assert(kLightEventCount == 6);

// What a command buffer's texture identifier names besides a texture or a temporary; the
// executor's built-in texture table is indexed by it. 3 and 9 name nothing.
enum BuiltinTargetType
{
    kBuiltinTargetNone = 0,           // the texture reference or the temporary name decides
    kBuiltinTargetCurrentActive,      // the render target active when the command runs
    kBuiltinTargetCameraTarget,       // null: the back buffer, which is valid
    kBuiltinTargetReserved3,
    kBuiltinTargetDepthNormals,
    kBuiltinTargetResolvedDepth,
    kBuiltinTargetBasePassDepth,
    kBuiltinTargetPrepassNormalsSpec,
    kBuiltinTargetPrepassLight,
    kBuiltinTargetReserved9,
    kBuiltinTargetGBuffer0,
    kBuiltinTargetGBuffer1,
    kBuiltinTargetGBuffer2,
    kBuiltinTargetGBuffer3,
    kBuiltinTargetReflections,
    kBuiltinTargetMotionVectors,
    kBuiltinTargetGBuffer4,
    kBuiltinTargetGBuffer5,
    kBuiltinTargetGBuffer6,
    kBuiltinTargetGBuffer7,
    kBuiltinTargetCount  // 20
};
static_assert(kBuiltinTargetCount == 20);

// Which shadow passes a light's command buffers run at:
//   bits 0-5   one per cube face (1 << face)
//   bits 6-9   one per cascade (64 << cascade)
//   bit 10     the spot light's one map
enum ShadowPassMask
{
    kShadowPassCubeFace0 = 1 << 0,
    kShadowPassCubeFace5 = 1 << 5,
    kShadowPassAllCubeFaces = 0x3F,
    kShadowPassCascade0 = 64 << 0,
    kShadowPassCascade3 = 64 << 3,
    kShadowPassAllCascades = 0x3C0,
    kShadowPassSpot = 1024,
    kShadowPassAll = 0x7FF,
};
static_assert((kShadowPassAllCubeFaces & kShadowPassAllCascades) == 0 && (kShadowPassAllCascades & kShadowPassSpot) == 0);

inline constexpr int ShadowPassCubeFace(int face) { return 1 << face; }
inline constexpr int ShadowPassCascade(int cascade) { return 64 << cascade; }

// [SECTION] Renderer types: the 6-bit number in every renderer's flags that selects the
// per-type tables (updater entries, will-render callbacks). 1-8 are renderer components;
// 9 is every draw-once renderer.
enum RendererType
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererParticle = 4,
    kRendererTrail = 5,
    kRendererLine = 6,
    kRendererParticleSystem = 7,
    kRendererBillboard = 8,
    kRendererIntermediate = 9,
    kRendererTypeCount = 10
};

// A renderer's flag word (24 bits used):
//   bits  0-5   renderer type
//   bits  6-7   shadow casting mode (0 off)
//   bit   8     receives shadows
//   bit   9     has last-position data
//   bits 10-11  motion vector mode
//   bit  12     visible
//   bit  13     the light-probe hint is a fixed probe index
//   bits 14-15  reflection probe usage
//   bits 16-17  light probe usage (0 off, 1 probes, 2 proxy volume, 3 as 0)
//   bits 18-23  unused
enum RendererFlagBits : unsigned
{
    kRendererTypeMask = 0x3Fu,
    kRendererShadowCastingShift = 6,
    kRendererShadowCastingMask = 3u << kRendererShadowCastingShift,
    kRendererReceiveShadows = 1u << 8,
    kRendererHasLastPositionData = 1u << 9,
    kRendererMotionVectorsShift = 10,
    kRendererMotionVectorsMask = 3u << kRendererMotionVectorsShift,
    kRendererVisible = 1u << 12,
    kRendererFixedLightProbeIndex = 1u << 13,
    kRendererReflectionProbeShift = 14,
    kRendererReflectionProbeMask = 3u << kRendererReflectionProbeShift,
    kRendererLightProbeShift = 16,
    kRendererLightProbeMask = 3u << kRendererLightProbeShift,
    kRendererFlagsUsedMask = 0xFFFFFFu,
};
static_assert((kRendererTypeMask & kRendererShadowCastingMask) == 0 &&
              (kRendererShadowCastingMask & kRendererReceiveShadows) == 0 &&
              ((kRendererReceiveShadows | kRendererHasLastPositionData) & kRendererMotionVectorsMask) == 0 &&
              ((kRendererMotionVectorsMask | kRendererVisible | kRendererFixedLightProbeIndex) &
               kRendererReflectionProbeMask) == 0 &&
              (kRendererReflectionProbeMask & kRendererLightProbeMask) == 0 && kRendererTypeCount - 1 <= 0x3F &&
              (kRendererLightProbeMask & ~kRendererFlagsUsedMask) == 0);

// A renderer-scene node's flag word:
//   bits  0-27  LOD group index (0 none)
//   bit  28     the game object wants "OnWillRenderObject"
//   bit  29     removal pending (culling skips the node)
//   bits 30-31  shadow casting mode
enum SceneNodeFlagBits : unsigned
{
    kSceneNodeLODGroupMask = 0x0FFFFFFFu,
    kSceneNodeWantsWillRenderObject = 1u << 28,
    kSceneNodeRemovalPending = 1u << 29,
    kSceneNodeShadowCastingShift = 30,
    kSceneNodeShadowCastingMask = 3u << kSceneNodeShadowCastingShift,
};
static_assert((kSceneNodeLODGroupMask & (kSceneNodeWantsWillRenderObject | kSceneNodeRemovalPending |
                                         kSceneNodeShadowCastingMask)) == 0 &&
              (kSceneNodeWantsWillRenderObject & kSceneNodeRemovalPending) == 0 &&
              ((kSceneNodeWantsWillRenderObject | kSceneNodeRemovalPending) & kSceneNodeShadowCastingMask) == 0);

// [SECTION] Sorting
// A sorting group key of this value or more: the renderer is in no sorting group.
enum : unsigned { kSortingGroupNone = 0xFFFFF000u };

// The 32-bit sorting key of a sorting-layer value and an order within the layer:
//   bits 16-31  layer value + 0x8000
//   bits  0-15  order + 0x8000
// Both halves are biased, so unsigned comparison orders by layer, then by order, negative
// values first: (0, 0) is 0x80008000, (-1, -1) 0x7FFF7FFF.
inline constexpr unsigned MakeSortingKey(short layerValue, short order)
{
    return (((unsigned)(unsigned short)layerValue << 16) ^ 0x80000000u) | (unsigned)((int)order + 0x8000);
}
static_assert(MakeSortingKey(0, 0) == 0x80008000u && MakeSortingKey(-1, -1) == 0x7FFF7FFFu);
