#pragma once
// [SECTION] Numbers the rendering areas share: clear flags, rendering paths, the camera
// and light events at which command buffers run, the built-in render targets and the
// shadow-pass mask. Plain enums, no includes.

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

enum BuiltinTargetType
{
    kBuiltinTargetNone = 0,
    kBuiltinTargetCurrentActive,
    kBuiltinTargetCameraTarget,
    kBuiltinTargetDepth,
    kBuiltinTargetDepthNormals,
    kBuiltinTargetResolvedDepth,
    kBuiltinTargetPrepassNormalsSpec,
    kBuiltinTargetPrepassLight,
    kBuiltinTargetPrepassLightReflections,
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
    kBuiltinTargetBindableTexture,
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
