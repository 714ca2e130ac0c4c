#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderSourceSections.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"

namespace
{
    struct AttributeName
    {
        const char* name;
        int channel;
    };
    constexpr AttributeName kAttributeNames[18] = {
        {"_glesVertex", 0},         {"in_POSITION0", 0},         {"_glesInternalTessPos", 0},
        {"in_INTERNALTESSPOS0", 0}, {"_glesNormal", 1},          {"in_NORMAL0", 1},
        {"_glesColor", 2},          {"in_COLOR0", 2},            {"_glesMultiTexCoord0", 3},
        {"in_TEXCOORD0", 3},        {"_glesMultiTexCoord1", 4},  {"in_TEXCOORD1", 4},
        {"_glesMultiTexCoord2", 5}, {"in_TEXCOORD2", 5},         {"_glesMultiTexCoord3", 6},
        {"in_TEXCOORD3", 6},        {"_glesTANGENT", 7},         {"in_TANGENT0", 7},
    };

    core::string Strip(const core::string& text)
    {
        const char* begin = text.c_str();
        const char* end = begin + text.size();
        auto space = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
        while (begin < end && space(*begin))
            ++begin;
        while (end > begin && space(end[-1]))
            --end;
        return core::string(begin, (size_t)(end - begin));
    }

    // White space and "#ext"/"#ver" lines: what must stay before anything else.
    size_t PreambleLength(const core::string& text)
    {
        size_t i = 0;
        const size_t n = text.size();
        for (;;)
        {
            while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
                ++i;
            if (i + 4 <= n && (strncmp(text.c_str() + i, "#ext", 4) == 0 || strncmp(text.c_str() + i, "#ver", 4) == 0))
            {
                while (i < n && text[i] != '\n' && text[i] != '\r')
                    ++i;
                continue;
            }
            return i;
        }
    }

}

core::string PatchFragmentSourceGLES(const core::string& source, uint32_t level)
{
        if (!IsGLESLevel(level) || strstr(source.c_str(), "precision highp float") != nullptr ||
            strstr(source.c_str(), "precision mediump float") != nullptr)
            return source;
        const size_t preamble = PreambleLength(source);
        const bool highp = g_GraphicsCapsGL == nullptr || g_GraphicsCapsGL->hasHighpFragmentFloat;
        core::string out(source.c_str(), preamble);
        out += highp ? "precision highp float" : "precision mediump float";
        out += ";\n";
        out += source.c_str() + preamble;
        return out;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* source, size_t sourceSize, CreateGpuProgramOutput& output)
    : m_Cache(kMemGfxDevice)
{
    m_Stage = kShaderStageAllLinked;
    for (int32_t& location : m_ChannelLocations)
        location = -1;
    if (source == nullptr || sourceSize == 0)
        return;
    GLWrapperGLES* gl = GetActiveGLWrapper();
    const char* name = output.shaderName != nullptr ? output.shaderName : "<unknown>";
    m_NotSupported = true;
    if (gl == nullptr)
        return;

    core::string all(source, sourceSize);
    core::string rest;
    core::string vertex = ExtractShaderSection("VERTEX", all, &rest);
    core::string afterFragment;
    core::string fragment = ExtractShaderSection("FRAGMENT", rest, &afterFragment);
    const core::string shared = afterFragment;
    if (!Build(*gl, vertex.empty() ? "" : Strip(shared + vertex).c_str(),
               fragment.empty() ? "" : Strip(shared + fragment).c_str()))
    {
        PrintfConsole("Note: Creation of internal variant of shader '%s' failed.\n", name);
        return;
    }
    output.channelMask = m_ChannelMask;
    if (output.parameters != nullptr)
    {
        DeviceStateGLES* state = GetActiveDeviceStateGLES();
        if (state != nullptr)
            state->ApplyProgram(*gl, m_GLProgram, false, 0, 0);
        else
            gl->UseProgram(m_GLProgram, false);
        FillGlslProgramParameters(*gl, m_GLProgram, *output.parameters);
        BuildUniformValueCache(m_Cache, *output.parameters);
        const int units = GetGraphicsCaps().maxTextureUnits;
        if ((int)output.parameters->GetTextureParams().size() > units)
        {
            PrintfConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                          name);
            return;
        }
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    GLWrapperGLES* gl = GetActiveGLWrapper();
    if (gl == nullptr)
        return;
    for (uint32_t& shader : m_Shaders)
        if (shader != 0)
            gl->DeleteShader(shader);
    if (m_GLProgram != 0)
    {
        if (DeviceStateGLES* state = GetActiveDeviceStateGLES(); state != nullptr && state->m_Program == this)
        {
            state->m_Program = nullptr;
            state->m_ProgramParams = nullptr;
        }
        gl->DeleteProgram(m_GLProgram);
    }
}

bool GlslGpuProgramGLES::Build(GLWrapperGLES& gl, const char* vertex, const char* fragment)
{
    const uint32_t level = gl.GetLevel();
    if (vertex[0] != 0)
        m_Shaders[1] = gl.CompileShader(0, vertex);
    if (fragment[0] != 0)
        m_Shaders[2] = gl.CompileShader(4, PatchFragmentSourceGLES(fragment, level).c_str());
    bool compiled = true;
    for (int stage = 1; stage <= 2; ++stage)
        if (m_Shaders[stage] != 0 && !gl.CheckShader(m_Shaders[stage]))
            compiled = false;
    if (!compiled || m_Shaders[1] == 0)
        return false;

    uint32_t program = gl.CreateProgramWithShaders(m_Shaders[1], 0, 0, 0, m_Shaders[2]);
    const int maxAttributes = g_GraphicsCapsGL != nullptr ? g_GraphicsCapsGL->maxVertexAttribs : 16;
    uint32_t mask = 0;
    int next = 0;
    bool overflow = false;
    int32_t locations[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    for (const AttributeName& entry : kAttributeNames)
    {
        if (strstr(vertex, entry.name) == nullptr)
            continue;
        if (next >= maxAttributes)
        {
            ErrorString(Format("Shader uses too many vertex attributes for this platform (max is %i)", maxAttributes).c_str());
            overflow = true;
            break;
        }
        gl.gl.glBindAttribLocation(program, (GLuint)next, entry.name);
        if (locations[entry.channel] < 0)
            locations[entry.channel] = next;
        ++next;
        mask |= 1u << entry.channel;
    }
    if (!overflow)
    {
        m_ChannelMask = mask;
        memcpy(m_ChannelLocations, locations, sizeof(locations));
    }
    gl.LinkProgram(program);
    if (!gl.CheckProgram(program))
        return false;
    m_GLProgram = program;
    m_HasStage[kShaderStageVertex] = true;
    m_HasStage[kShaderStageFragment] = m_Shaders[2] != 0;
    return true;
}

// [SECTION] Values
void GlslGpuProgramGLES::UploadSection(GLWrapperGLES& gl, const GpuProgramValueParams& list, int cacheBase,
                                       const uint8_t*& p)
{
    for (;;)
    {
        uint32_t header;
        memcpy(&header, p, 4);
        p += 4;
        if ((header & 0xFFFF) == 0xFFFF)
            return;
        const uint32_t position = header & 0xFFFF;
        const int count = (int)(header >> 16);
        if (position >= list.size())
        {
            ErrorString("GLES: parameter value stream names an unknown parameter");
            return;
        }
        const GpuProgramValueParam& param = list[position];
        const uint8_t* data = p;
        if (param.IsMatrix())
        {
            p += (size_t)count * 64;
            const float* m = reinterpret_cast<const float*>(data);
            if (param.rows == 4 && param.columns == 4)
            {
                if ((param.matrixFlags & kGpuParamMatrixColumns) != 0)
                    gl.gl.glUniform4fv(param.index, 4 * count, m);
                else
                    gl.gl.glUniformMatrix4fv(param.index, count, GL_FALSE, m);
            }
            else if (param.rows == 3 && param.columns == 3)
            {
                float reduced[9 * 16];
                const int n = count < 16 ? count : 16;
                for (int e = 0; e < n; ++e)
                    for (int c = 0; c < 3; ++c)
                        for (int r = 0; r < 3; ++r)
                            reduced[e * 9 + c * 3 + r] = m[e * 16 + c * 4 + r];
                if ((param.matrixFlags & kGpuParamMatrixColumns) != 0)
                    gl.gl.glUniform3fv(param.index, 3 * n, reduced);
                else
                    gl.gl.glUniformMatrix3fv(param.index, n, GL_FALSE, reduced);
            }
            continue;
        }
        const bool scalar = param.columns == 1;
        p += (size_t)count * (scalar ? 4 : 16);
        const int columns = param.columns;
        const int words = count * columns;
        uint32_t packed[64 * 4];
        const bool cached = words <= 64;
        const int n = words <= 64 * 4 ? count : (64 * 4) / columns;
        for (int e = 0; e < n; ++e)
            memcpy(&packed[e * columns], data + (size_t)e * (scalar ? 4 : 16), (size_t)columns * 4);
        const int cacheIndex = cacheBase + (int)position;
        if (cached && cacheIndex < (int)m_Cache.m_ValueOffsets.size())
        {
            uint32_t* last = m_Cache.m_Values.data() + m_Cache.m_ValueOffsets[cacheIndex];
            const size_t bytes = (size_t)words * 4;
            if (m_Cache.m_ValueOffsets[cacheIndex] + words <= (int)m_Cache.m_Values.size())
            {
                if (memcmp(last, packed, bytes) == 0)
                    continue;
                memcpy(last, packed, bytes);
            }
        }
        const float* f = reinterpret_cast<const float*>(packed);
        if (param.baseType == kGpuParamFloat)
        {
            switch (columns)
            {
                case 1: gl.gl.glUniform1fv(param.index, n, f); break;
                case 2: gl.gl.glUniform2fv(param.index, n, f); break;
                case 3: gl.gl.glUniform3fv(param.index, n, f); break;
                default: gl.gl.glUniform4fv(param.index, n, f); break;
            }
            continue;
        }
        int32_t ints[64 * 4];
        for (int i = 0; i < n * columns; ++i)
            ints[i] = (int32_t)f[i];
        const bool unsignedType = param.baseType == kGpuParamUInt;
        switch (columns)
        {
            case 1: unsignedType ? gl.gl.glUniform1uiv(param.index, n, (const GLuint*)ints) : gl.gl.glUniform1iv(param.index, n, ints); break;
            case 2: unsignedType ? gl.gl.glUniform2uiv(param.index, n, (const GLuint*)ints) : gl.gl.glUniform2iv(param.index, n, ints); break;
            case 3: unsignedType ? gl.gl.glUniform3uiv(param.index, n, (const GLuint*)ints) : gl.gl.glUniform3iv(param.index, n, ints); break;
            default: unsignedType ? gl.gl.glUniform4uiv(param.index, n, (const GLuint*)ints) : gl.gl.glUniform4iv(param.index, n, ints); break;
        }
    }
}

const uint8_t* GlslGpuProgramGLES::ApplyValues(GLWrapperGLES& gl, DeviceStateGLES& state,
                                               const GpuProgramParameters& params, const uint8_t* values)
{
    if (m_GLProgram == 0)
        return values;
    state.ApplyProgram(gl, m_GLProgram, false, 0, 0);
    if (values == nullptr)
        return values;
    const uint8_t* p = values;
    UploadSection(gl, params.GetValueParams(), 0, p);
    // Constant-buffer sections are not uploaded by this program kind yet: skipped whole.
    for (int i = 0; i < params.GetConstantBufferCount(); ++i)
        for (;;)
        {
            uint32_t header;
            memcpy(&header, p, 4);
            p += 4;
            if ((header & 0xFFFF) == 0xFFFF)
                break;
            const GpuProgramValueParams& list = params.GetConstantBuffer(i).valueParams;
            const uint32_t position = header & 0xFFFF;
            if (position >= list.size())
                return p;
            const GpuProgramValueParam& param = list[position];
            const int count = (int)(header >> 16);
            p += (size_t)count * (param.IsMatrix() ? 64 : param.columns == 1 ? 4 : 16);
        }
    return p;
}

// [SECTION] Reflection
void FillGlslProgramParameters(GLWrapperGLES& gl, uint32_t program, GpuProgramParameters& params)
{
    GLint count = 0;
    gl.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int nextUnit = 0;
    for (GLint i = 0; i < count; ++i)
    {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        gl.gl.glGetActiveUniform(program, (GLuint)i, sizeof(name), &length, &size, &type, name);
        if (length <= 0)
            continue;
        const GLint location = gl.gl.glGetUniformLocation(program, name);
        if (location < 0)
            continue;  // inside a uniform block
        bool endsInZero = false;
        const bool array = IsArrayUniformName(name, length, size, endsInZero);
        if (endsInZero)
            name[length - 3] = 0;
        const int arraySize = array ? size : 0;
        switch (type)
        {
            case GL_FLOAT: params.AddVectorParam(name, location, arraySize, kGpuParamFloat, 1, -1, nullptr); break;
            case GL_FLOAT_VEC2: params.AddVectorParam(name, location, arraySize, kGpuParamFloat, 2, -1, nullptr); break;
            case GL_FLOAT_VEC3: params.AddVectorParam(name, location, arraySize, kGpuParamFloat, 3, -1, nullptr); break;
            case GL_FLOAT_VEC4: params.AddVectorParam(name, location, arraySize, kGpuParamFloat, 4, -1, nullptr); break;
            case GL_INT: params.AddVectorParam(name, location, arraySize, kGpuParamInt, 1, -1, nullptr); break;
            case GL_INT_VEC4: params.AddVectorParam(name, location, arraySize, kGpuParamInt, 4, -1, nullptr); break;
            case GL_UNSIGNED_INT: params.AddVectorParam(name, location, arraySize, kGpuParamUInt, 1, -1, nullptr); break;
            case GL_FLOAT_MAT4: params.AddMatrixParam(name, location, arraySize, kGpuParamFloat, 4, 4, -1, 0, nullptr); break;
            case GL_FLOAT_MAT3: params.AddMatrixParam(name, location, arraySize, kGpuParamFloat, 3, 3, -1, 0, nullptr); break;
            case GL_SAMPLER_2D:
            case GL_SAMPLER_CUBE:
            case GL_SAMPLER_3D:
            case GL_SAMPLER_2D_ARRAY:
            case GL_SAMPLER_2D_SHADOW:
            {
                const int dimension = gl.translate.SamplerTypeDimension(type);
                gl.gl.glUniform1i(location, nextUnit);
                params.AddTextureParam(name, nextUnit, -1, dimension < 0 ? 2 : dimension, nullptr);
                ++nextUnit;
                break;
            }
            default: break;
        }
    }
    params.Finalize();
}

GpuProgram* CreateGlslGpuProgramGLES(int programType, const void* source, size_t sourceSize,
                                     CreateGpuProgramOutput& output)
{
    if (programType < kGpuProgramGLFirst || programType > kGpuProgramGLLast)
        return nullptr;
    return MORVA_NEW(GlslGpuProgramGLES, kMemGfxDevice)(static_cast<const char*>(source), sourceSize, output);
}
