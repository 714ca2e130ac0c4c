#pragma once
// [SECTION] The shader property names the render loops set, resolved once: at start-up
// after the property-name table, or on first use before that (tests). The clean-up forgets
// the names and the legacy deferred lighting material.
//
//   const RenderLoopPropertyNames& names = GetRenderLoopPropertyNames();
//   context.properties.SetTexture(names.lightBuffer, texture);

#include <stdint.h>

struct RenderLoopPropertyNames
{
    // Lights of the deferred paths.
    int32_t lightPos, lightDir, lightColor, lightTexture0, lightBuffer, lightAsQuad, stencilNonBackground;
    int32_t shadowMapTexture;
    // The camera's textures.
    int32_t cameraDepthTexture, cameraNormalsTexture, lastCameraDepthTexture, lastCameraNormalsTexture;
    int32_t cameraReflectionsTexture;
    int32_t cameraGBufferTexture[5];
    int32_t srcBlend, dstBlend;
    // Motion vectors.
    int32_t hasLastPositionData, forceNoMotion, previousM, previousVP, nonJitteredVP, motionVectorDepthBias;
    int32_t cameraMotionVectorsTexture;
    // Light pre-pass lighting.
    int32_t lightTextureB0;
};

const RenderLoopPropertyNames& GetRenderLoopPropertyNames();
