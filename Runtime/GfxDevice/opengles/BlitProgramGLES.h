#pragma once
// [SECTION] The one GLSL program the back end writes itself: a textured triangle covering
// the viewport, optionally converting linear colour to sRGB. Its source is a version line
// and compatibility macros chosen by the context level (none at ES 2.0, "#version 300 es" at
// ES 3.x, "#version 150" on desktop contexts). Built on first use; GL thread only.

#include <stdint.h>

class BlitProgramGLES
{
public:
    // alphaMode 0 writes opaque alpha, 1 the texture's. True when a program exists; builds
    // only when none does. A failed compile or link releases what was made and answers false.
    bool Create(int alphaMode, bool sRGBConversion);
    void Release();

    uint32_t GetProgram() const { return m_Program; }
    uint32_t GetVertexBuffer() const { return m_VertexBuffer; }
    uint32_t GetIndexBuffer() const { return m_IndexBuffer; }
    int32_t GetTextureLocation() const { return m_TextureLocation; }
    int32_t GetUVOffsetAndScaleLocation() const { return m_UVOffsetAndScaleLocation; }

private:
    uint32_t m_Program = 0;
    uint32_t m_VertexBuffer = 0;
    uint32_t m_IndexBuffer = 0;
    int32_t m_TextureLocation = -1;
    int32_t m_UVOffsetAndScaleLocation = -1;
};

// The texts Create compiles, for the level (GLContextLevel) and options; exposed for tests.
void ComposeBlitShaderSources(uint32_t level, int alphaMode, bool sRGBConversion, char* vertex, int vertexSize,
                              char* fragment, int fragmentSize);
