/*
 * Draws a texture through one covering triangle, with a GLSL program composed for the context
 * level. Create composes and builds the program, looks up its uniforms and fills the two small
 * buffers; Draw then needs that program and returns at once without it. DrawFull and DrawRect work
 * out the offset and scale of the texture coordinates and go through Draw, which binds to the
 * device's current target and sets its own render states. Release forgets the whole set, after
 * which Create builds again. GL calls go through the active wrapper when building and through the
 * device's wrapper when drawing.
 */
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

namespace
{
    // The shader bodies are written once with these macro names, and the two macro sets map them
    // to the old and the new GLSL keywords.
    const char kES2Macros[] =
        "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
        "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
    const char kES3Macros[] =
        "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
        "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
    // The version goes into the first %s because GLSL wants #version ahead of everything but
    // blanks and comments. The vertex carries its position in xy and its texture coordinate in zw.
    const char kVertexFormat[] =
        "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
        "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
        "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
    // The third %s takes the conversion function or nothing, the fourth the output expression.
    // DECLARE_FRAG_COLOR is defined in the ES3 macros alone, so the ES2 text declares no output
    // and writes gl_FragColor.
    const char kFragmentFormat[] =
        "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n"
        "    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n"
        "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n";
    // step gives 0 or 1 per channel, so mix picks the linear part below 0.00313 and the power
    // curve from there on: 0.002 becomes 0.02584, and 1.0 becomes 1.055 - 0.055 = 1.0.
    const char kLinearToSRGB[] =
        "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), "
        "step(vec3(0.003130), c));\n}\n";

    // One covering triangle (x, y, u, v) and its indices.
    const float kVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
    // The triangle reaches to 3 on both axes, past the viewport's edge at 1. Its texture
    // coordinates run to 2, so the visible part covers exactly 0 to 1.
    const uint16_t kIndices[3] = {0, 1, 2};
}

void ComposeBlitShaderSources(uint32_t level, int alphaMode, bool sRGBConversion, char* vertex, int vertexSize,
                              char* fragment, int fragmentSize)
{
    const char* version = level == kGLContextLevelES20 ? "" : (IsGLES3Level(level) ? "#version 300 es" : "#version 150");
    const char* macros = level == kGLContextLevelES20 ? kES2Macros : kES3Macros;
    const char* output;
    if (sRGBConversion)
        output = alphaMode == 1 ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)";
    else
        output = alphaMode == 1 ? "c" : "vec4(c.rgb, 1.0)";
    snprintf(vertex, (size_t)vertexSize, kVertexFormat, version, macros);
    snprintf(fragment, (size_t)fragmentSize, kFragmentFormat, version, macros, sRGBConversion ? kLinearToSRGB : "",
             output);
}

bool BlitProgramGLES::Create(int alphaMode, bool sRGBConversion)
{
    if (m_Program != 0)
        return true;
    GLWrapperGLES* gl = GetActiveGLWrapper();
    if (gl == nullptr)
        return false;

    char vertexText[1024];
    char fragmentText[1024];
    ComposeBlitShaderSources(gl->GetLevel(), alphaMode, sRGBConversion, vertexText, sizeof(vertexText), fragmentText,
                             sizeof(fragmentText));
    uint32_t vertex = gl->CompileShader(0, vertexText);
    uint32_t fragment = gl->CompileShader(4, fragmentText);
    // Unlike a bare build, results are checked: a broken program must not be drawn with.
    const bool compiled = gl->CheckShader(vertex) & gl->CheckShader(fragment);
    // Both results are joined with &, not &&, so the fragment shader is checked even when the
    // vertex shader has failed.
    if (!compiled)
    {
        gl->DeleteShader(vertex);
        gl->DeleteShader(fragment);
        return false;
    }
    uint32_t program = gl->CreateProgramWithShaders(vertex, 0, 0, 0, fragment);
    // An attribute location takes effect at the next link, so this has to come before LinkProgram.
    // Draw feeds the vertices to attribute 0.
    gl->gl.glBindAttribLocation(program, 0, "vertex");
    gl->LinkProgram(program);
    gl->DeleteShader(vertex);
    gl->DeleteShader(fragment);
    if (!gl->CheckProgram(program))
        return false;

    m_Program = program;
    m_TextureLocation = gl->gl.glGetUniformLocation(program, "tex");
    m_UVOffsetAndScaleLocation = gl->gl.glGetUniformLocation(program, "uvOffsetAndScale");
    m_VertexBuffer = gl->CreateBuffer(1, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    m_IndexBuffer = gl->CreateBuffer(0, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    if (DeviceStateGLES* state = GetActiveDeviceStateGLES())
        MakeRenderStates(*state);
    return true;
}

void BlitProgramGLES::MakeRenderStates(DeviceStateGLES& state)
{
    m_DepthState = state.FindOrAddDepth(GfxDepthState{0, 0});  // no writes, test disabled

    GfxStencilState stencil;
    memset(&stencil, 0, sizeof(stencil));
    stencil.readMask = stencil.writeMask = 255;
    stencil.frontFunc = stencil.backFunc = 8;  // always; every operation keeps
    m_StencilState = state.FindOrAddStencil(stencil);

    GfxBlendState blend;
    memset(&blend, 0, sizeof(blend));
    for (GfxBlendTarget& target : blend.targets)
        target = GfxBlendTarget{15, 1, 0, 1, 0, 0, 0};  // one, zero, one, zero; add
    m_BlendState = state.FindOrAddBlend(blend);

    m_RasterState = state.FindOrAddRaster(GfxRasterState{0, 0, 0.0f});
}

void BlitProgramGLES::Draw(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4])
{
    if (m_Program == 0)
        return;
    // The blend state stands for all four: MakeRenderStates sets them together and Release clears
    // them together.
    if (m_BlendState == nullptr)
        MakeRenderStates(device.GetState());
    GLWrapperGLES& gl = device.GetGL();
    DeviceStateGLES& state = device.GetState();
    // The target the device was given is bound first: the draw goes where the device draws.
    device.GetFramebufferCache().ApplyPending();

    // glUniform calls act on the current program, so it is applied before the uniforms below are
    // set.
    state.ApplyProgram(gl, m_Program, false, 0, 0);
    gl.SetVertexAttribute(0, m_VertexBuffer, 0, 4, 0, 0, 0);
    gl.BindElementArrayBuffer(m_IndexBuffer);
    // For an unknown texture id, unit 0 keeps what it had and the draw still goes ahead.
    if (const TextureGLES* record = static_cast<const TextureGLES*>(TextureIdMap::Find(texture)))
        state.SetTextureUnit(record->m_GLName, record->m_Target, 0, 4);
    gl.gl.glUniform1i(m_TextureLocation, 0);
    gl.gl.glUniform4fv(m_UVOffsetAndScaleLocation, 1, uvOffsetAndScale);
    device.SetBlendState(m_BlendState);
    device.SetDepthState(m_DepthState);
    device.SetStencilState(m_StencilState, 0);
    device.SetRasterState(m_RasterState);
    gl.DrawElements(0, 0, 3, 0, 1);
    gl.BindElementArrayBuffer(0);
}

void BlitProgramGLES::DrawFull(GfxDeviceGLES& device, TextureID texture)
{
    const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Draw(device, texture, whole);
}

void BlitProgramGLES::DrawRect(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture,
                               int sourceX, int sourceY, int sourceWidth, int sourceHeight, const RectInt& destination)
{
    if (textureWidth <= 0 || textureHeight <= 0)
        return;
    // The caller's viewport and scissor come back however the draw is left.
    struct Restore
    {
        // The members read the device while restore is being built, ahead of the SetViewport
        // below. The destructor turns the scissor on again only if it was on before.
        GfxDeviceGLES& device;
        const bool scissored = device.IsScissorEnabled();
        const RectInt scissor = device.GetScissorRect();
        const RectInt viewport = device.GetViewport();
        ~Restore()
        {
            device.SetViewport(viewport);
            if (scissored)
                device.SetScissorRect(scissor);
        }
    } restore{device};
    device.SetViewport(destination);
    device.DisableScissor();
    const float width = (float)textureWidth, height = (float)textureHeight;
    // Texels become fractions of the texture: the source 64, 32, 128 x 64 of a 256 x 128 texture
    // gives the offset 0.25, 0.25 and the scale 0.5, 0.5.
    const float uv[4] = {(float)sourceX / width, (float)sourceY / height, (float)sourceWidth / width,
                         (float)sourceHeight / height};
    Draw(device, texture, uv);
}

void BlitProgramGLES::Release()
{
    // Without an active wrapper there is nothing to delete the GL objects with, so the names are
    // just dropped.
    if (GLWrapperGLES* gl = GetActiveGLWrapper())
    {
        gl->DeleteProgram(m_Program);
        gl->DeleteBuffer(m_VertexBuffer);
        gl->DeleteBuffer(m_IndexBuffer);
    }
    m_Program = m_VertexBuffer = m_IndexBuffer = 0;
    m_TextureLocation = m_UVOffsetAndScaleLocation = -1;
    // The states came from the device state's FindOrAdd calls; here the pointers are forgotten,
    // not freed.
    m_DepthState = nullptr;
    m_StencilState = nullptr;
    m_BlendState = nullptr;
    m_RasterState = nullptr;
}
