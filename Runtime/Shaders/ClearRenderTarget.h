#pragma once
// [SECTION] Clearing the current render target, with the device or with the clear shader.
// A viewport that is not the whole target (at its current mip level) is cleared with the
// clear shader's quad unless the device clear honours the viewport; a device that asks for it
// always clears with the quad. The clear shader's active sub-shader has one pass per flag
// combination: pass (flags & 7), so pass 0 clears nothing and pass 7 colour, depth and
// stencil. Device thread; nothing is locked.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"

struct ShaderPassContext;

// clearFlags: bit 0 colour, bit 1 depth, bit 2 stencil.
void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil,
                       ShaderPassContext& context);
// Nothing without a clear shader or when its active sub-shader has not exactly 8 passes.
void DrawClearQuad(uint32_t clearFlags, const ColorRGBAf& color, ShaderPassContext& context);
