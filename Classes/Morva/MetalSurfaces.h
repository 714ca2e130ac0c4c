#pragma once
// [SECTION] The Metal surface steps: the OpenGL ES steps' record base, order and
// re-creation rules over the view's Metal layer, the shell's Metal device and textures.
// The screen's colour texture is the texture of the drawable taken at the start of each
// frame, so the engine handles over it are pointed at it frame by frame; with a target
// size equal to the screen's and no texture cache the engine renders straight into it
// (multisampled rendering resolving into it). The thread that drives the graphics device;
// creation and re-creation are serialised by the display manager.

#include <stdint.h>

#include "Classes/Morva/GlesHelper.h"

namespace mtl { class Device; }

// Process flags: multisampling on; texture usages given when the texture-descriptor class
// has its "usage" property.
void InitRenderingMTL();
bool MetalTextureUsageAvailable();
// The device's answer where it can be asked; else true only for 1 and 4 samples.
bool DeviceSupportsSampleCount(mtl::Device* device, uint32_t count);

void CreateSystemSurfaceMTL(MorvaDisplaySurfaceMTL* surface);
void DestroySystemSurfaceMTL(MorvaDisplaySurfaceMTL* surface);
void CreateTargetSurfaceMTL(MorvaDisplaySurfaceMTL* surface);
void DestroyTargetSurfaceMTL(MorvaDisplaySurfaceMTL* surface);
// Depth and stencil textures whatever disableDepthAndStencil says.
void CreateDepthBufferMTL(MorvaDisplaySurfaceMTL* surface);
void DestroyDepthBufferMTL(MorvaDisplaySurfaceMTL* surface);
void CreateEngineBuffersMTL(MorvaDisplaySurfaceMTL* surface);
void DestroyEngineBuffersMTL(MorvaDisplaySurfaceMTL* surface);
// Takes the frame's drawable: none, nothing renders this frame; one without a texture,
// the cameras let go of the surface's engine handles.
void StartFrameRenderingMTL(MorvaDisplaySurfaceMTL* surface);
void EndFrameRenderingMTL(MorvaDisplaySurfaceMTL* surface);
// The blit of a target into the drawable's texture, then the render delegate's notice.
void PreparePresentMTL(MorvaDisplaySurfaceMTL* surface);
// The frame's command buffer presents the drawable (when there are both).
void PresentSurfaceMTL(MorvaDisplaySurfaceMTL* surface);
