#pragma once
// [SECTION] Camera drawing services others draw with before camera rendering exists (first
// cuts, which camera rendering completes): the pixel projection over the screen and the
// image-effect blit. A camera's working colour format is Camera::GetCameraTargetColorFormat.
// Main thread.
//
//   ImageEffectBlit(context, source, target, 0, material, 0, kBlitSetRenderTarget, -1,
//                   Vector2f(1, 1), Vector2f(0, 0));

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

enum ImageEffectBlitFlags : uint32_t
{
    kBlitSetRenderTarget = 1u << 0,  // bind destination first
};

// Draws a quad over the whole current target with the material's pass (-1: every pass in
// turn), source (when set) bound as "_MainTex" with scale and offset. Destination (mip,
// face) becomes the target only when the flags ask for it or the current target is
// multisampled. An invalid pass logs and draws nothing.
void ImageEffectBlit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int mip,
                     Material* material, int pass, uint32_t flags, int face, const Vector2f& scale,
                     const Vector2f& offset);
