#pragma once
// [SECTION] Camera drawing services: the pixel projection over the screen and the blit flags
// (the blits themselves are Camera::BlitWithMaterial and Camera::BlitCopy). A camera's
// working colour format is Camera::GetCameraTargetColorFormat. Main thread.
//
//   Camera::BlitWithMaterial(context, source, target, 0, material, 0, kBlitSetRenderTarget, -1,
//                            Vector2f(1, 1), Vector2f(0, 0));

#include <stdint.h>

class Camera;
class Material;
class RenderTexture;
class Texture;
struct ShaderPassContext;
struct Vector2f;

// The viewport over the whole screen, identity view and world, and a projection in pixels
// (0, 0 the bottom-left corner). Nothing without a device or a screen manager.
void SetupScreenPixelMatrix();

enum BlitFlags : uint32_t
{
    kBlitSetRenderTarget = 1u << 0,  // bind destination first
    kBlitSetMainTexture = 1u << 1,   // the source as "_MainTex" on the blit's block
    kBlitKeepViewport = 1u << 2,     // bound without resetting the viewport
};
