#pragma once
// [SECTION] The one GLSL program the back end writes itself: a textured triangle covering
// the viewport, optionally converting linear colour to sRGB. Its source is a version line
// and compatibility macros chosen by the context level (none at ES 2.0, "#version 300 es" at
// ES 3.x, "#version 150" on desktop contexts). Built on first use; GL thread only.

#include <stdint.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceGLES;
struct DeviceStateGLES;

class BlitProgramGLES
{
public:
    // alphaMode 0 writes opaque alpha, 1 the texture's. True when a program exists; builds
    // only when none does. A failed compile or link releases what was made and answers false.
    // The four render states come from the device state in use (GetActiveDeviceStateGLES);
    // without one the first Draw makes them.
    bool Create(int alphaMode, bool sRGBConversion);
    void Release();

    // Draws the texture over the viewport of the device's current target: texture
    // coordinates are uv * scale + offset ({x, y} offset, {z, w} scale). Without a program
    // nothing is drawn. Depth and stencil tests off, no blending, no culling.
    void Draw(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4]);
    void DrawFull(GfxDeviceGLES& device, TextureID texture);
    // The source rectangle (texels) into the destination rectangle (pixels); the device's
    // viewport and scissor are as before afterwards.
    void DrawRect(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture, int sourceX,
                  int sourceY, int sourceWidth, int sourceHeight, const RectInt& destination);

    uint32_t GetProgram() const { return m_Program; }
    uint32_t GetVertexBuffer() const { return m_VertexBuffer; }
    uint32_t GetIndexBuffer() const { return m_IndexBuffer; }
    int32_t GetTextureLocation() const { return m_TextureLocation; }
    int32_t GetUVOffsetAndScaleLocation() const { return m_UVOffsetAndScaleLocation; }

    const DeviceDepthState* GetDepthState() const { return m_DepthState; }
    const DeviceStencilState* GetStencilState() const { return m_StencilState; }
    const DeviceBlendState* GetBlendState() const { return m_BlendState; }
    const DeviceRasterState* GetRasterState() const { return m_RasterState; }

private:
    void MakeRenderStates(DeviceStateGLES& state);

    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    int32_t m_TextureLocation = -1;
    int32_t m_UVOffsetAndScaleLocation = -1;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
};

// The texts Create compiles, for the level (GLContextLevel) and options; exposed for tests.
void ComposeBlitShaderSources(uint32_t level, int alphaMode, bool sRGBConversion, char* vertex, int vertexSize,
                              char* fragment, int fragmentSize);
