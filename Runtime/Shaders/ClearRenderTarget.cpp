/*
 * Clears the active render target either with the device's own clear or by drawing a quad with the
 * clear shader. ClearRenderTarget compares the viewport with the target's size at the active mip
 * level and picks the path; DrawClearQuad is the quad path and can also be called directly. Both
 * return at once when there is no graphics device.
 */
#include "Runtime/Shaders/ClearRenderTarget.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"

namespace
{
    const int kClearShaderPassCount = 8;
    const int kImmediateQuads = 2;
    const float kClearQuadDepth = -100.0f;
}

void ClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil,
                       ShaderPassContext& context)
{
    if (!IsGraphicsDeviceCreated())
        return;
    GfxDevice& device = GetGraphicsDevice();
    const RectInt viewport = device.GetViewport();
    const int mip = device.GetActiveMipLevel();
    // The shift can reach 0 at small mip levels (a width of 4 at mip 3 gives 4 >> 3 = 0), so both
    // sizes are held to at least 1 below; otherwise a 1-wide viewport would never count as the
    // whole target.
    int width = device.GetActiveRenderTargetWidth() >> mip;
    int height = device.GetActiveRenderTargetHeight() >> mip;
    if (width == 0)
        width = 1;
    if (height == 0)
        height = 1;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool wholeTarget = viewport.x == 0 && viewport.y == 0 && viewport.width == width && viewport.height == height;
    if ((!caps.hasPartialViewportClear && !wholeTarget) || caps.clearWithQuad)
        DrawClearQuad(clearFlags, color, context);
    else
        device.Clear(clearFlags, color, depth, stencil);
}

void DrawClearQuad(uint32_t clearFlags, const ColorRGBAf& color, ShaderPassContext& context)
{
    if (!IsGraphicsDeviceCreated())
        return;
    Shader* shader = GetClearShader();
    const Pictrix::RuntimeShader* runtime = GetShaderRuntime(shader);
    if (runtime == nullptr || GetActivePassCount(shader) != kClearShaderPassCount)
        return;
    GfxDevice& device = GetGraphicsDevice();
    DeviceMatricesScope matrices(device);
    SetupOrthoMatrices(device, -1.0f, 100.0f);
    // Colour and stencil together, 1 | 4, give pass 5; the mask drops higher bits, so the index
    // stays within the 8 passes checked above.
    const int pass = (int)(clearFlags & 7);
    const int channels = ApplyShaderPass(*shader, runtime->activeSubShader, pass, 0, runtime->defaultProperties, context, pass);

    // In wireframe mode the quad would only draw its edges, so it is switched off for the draw and
    // restored afterwards.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.ImmediateBegin(kImmediateQuads, channels);
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    device.ImmediateVertex(0.0f, 0.0f, kClearQuadDepth);
    device.ImmediateVertex(0.0f, 1.0f, kClearQuadDepth);
    device.ImmediateVertex(1.0f, 1.0f, kClearQuadDepth);
    device.ImmediateVertex(1.0f, 0.0f, kClearQuadDepth);
    device.ImmediateEnd();
    device.SetWireframe(wireframe);
}
