#pragma once
// [SECTION] Quad and render-target helpers over the graphics device: a full-viewport quad
// with a texture rectangle (blits), and binding render targets from surfaces that carry
// pending load and store actions (the back ends, when they make their window surfaces
// again). Thread that owns the device.
//
//   DeviceMatricesScope saved(device);
//   SetupOrthoMatrices(device, -1.0f, 100.0f);
//   DrawFullscreenQuad(device, channels, flipV, Rectf(0, 0, 1, 1));

#include <stdint.h>

class GfxDevice;
struct Rectf;
struct RenderSurfaceBase;
struct RenderTargetSetup;

// An immediate-mode quad over 0..1 at z 0.1, white, with texture coordinates from rect on
// every unit (v swapped with flipV); the caller sets the matrices.
void DrawFullscreenQuad(GfxDevice& device, int channels, bool flipV, const Rectf& rect);

// Moves each colour surface's two pending action bytes (load, store) into the setup's
// actions and resets them to 0; the depth surface's too when withDepth.
void TakePendingSurfaceActions(RenderTargetSetup& setup, bool withDepth);

// Binds the surfaces; each surface's two pending action bytes (load, store) go into the
// setup and are reset to 0.
void SetRenderTargetsFromSurfaces(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colors,
                                  RenderSurfaceBase* depth, int mipLevel, int cubeFace, int depthSlice,
                                  uint32_t flags);
