#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"

#include <stdio.h>

#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

namespace
{
    const char kES2Macros[] =
        "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
        "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
    const char kES3Macros[] =
        "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
        "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
    const char kVertexFormat[] =
        "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
        "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
        "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
    const char kFragmentFormat[] =
        "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n"
        "    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n"
        "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n";
    const char kLinearToSRGB[] =
        "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), "
        "step(vec3(0.003130), c));\n}\n";

    // One covering triangle (x, y, u, v) and its indices.
    const float kVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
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
    if (!compiled)
    {
        gl->DeleteShader(vertex);
        gl->DeleteShader(fragment);
        return false;
    }
    uint32_t program = gl->CreateProgramWithShaders(vertex, 0, 0, 0, fragment);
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
    return true;
}

void BlitProgramGLES::Release()
{
    if (GLWrapperGLES* gl = GetActiveGLWrapper())
    {
        gl->DeleteProgram(m_Program);
        gl->DeleteBuffer(m_VertexBuffer);
        gl->DeleteBuffer(m_IndexBuffer);
    }
    m_Program = m_VertexBuffer = m_IndexBuffer = 0;
    m_TextureLocation = m_UVOffsetAndScaleLocation = -1;
}
