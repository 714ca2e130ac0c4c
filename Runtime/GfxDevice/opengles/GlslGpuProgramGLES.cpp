/*
 * Turns GLSL text into a linked GL program, reflects its uniforms, blocks, samplers, images and
 * storage buffers into a GpuProgramParameters, and later replays streams of parameter values into
 * it. Construction splits the text into stages, Build compiles and links them, and
 * FillGlslProgramParameters does the reflection, which needs the new program to be current. At
 * draw time ApplyValues binds the program and its constant buffers, then walks one byte stream:
 * first the plain uniforms, then one section per constant buffer. Stream records name a parameter
 * by its position in the reflected lists, so stream and lists must agree.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/GfxDevice/ShaderSourceSections.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"

namespace
{
    // Pairs an attribute name that may appear in the vertex source with a channel number. Channels
    // run from 0 to 7, which is what the eight-entry location array and the channel mask in Build
    // rely on.
    struct AttributeName
    {
        const char* name;
        int channel;
    };
    // Order matters: Build walks the table from the top and hands out attribute locations in that
    // order. Each channel has at least two spellings, and when a source contains more than one of
    // them, the earlier entry supplies the channel's recorded location.
    constexpr AttributeName kAttributeNames[18] = {
        {"_glesVertex", 0},         {"in_POSITION0", 0},         {"_glesInternalTessPos", 0},
        {"in_INTERNALTESSPOS0", 0}, {"_glesNormal", 1},          {"in_NORMAL0", 1},
        {"_glesColor", 2},          {"in_COLOR0", 2},            {"_glesMultiTexCoord0", 3},
        {"in_TEXCOORD0", 3},        {"_glesMultiTexCoord1", 4},  {"in_TEXCOORD1", 4},
        {"_glesMultiTexCoord2", 5}, {"in_TEXCOORD2", 5},         {"_glesMultiTexCoord3", 6},
        {"in_TEXCOORD3", 6},        {"_glesTANGENT", 7},         {"in_TANGENT0", 7},
    };

    // Text made only of white space comes back empty, because the first loop stops at end and the
    // second then has nothing to trim. Build reads an empty string as an absent stage.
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
        // The scan alternates between skipping white space and skipping one directive line until
        // neither applies. For "#version 300 es\nvoid main()" it skips the first line, then the
        // newline, and returns 16, the index of "void". Text with nothing but directives returns
        // its full size.
        size_t i = 0;
        const size_t n = text.size();
        for (;;)
        {
            while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
                ++i;
            if (i + 4 <= n && (strncmp(text.c_str() + i, "#ext", 4) == 0 || strncmp(text.c_str() + i, "#ver", 4) == 0))
            {
                // Stops on the line break itself; the white space loop of the next round consumes
                // it.
                while (i < n && text[i] != '\n' && text[i] != '\r')
                    ++i;
                continue;
            }
            return i;
        }
    }

    // A GL resource name into a record's field, cut to fit.
    template <size_t N>
    void CopyName(char (&to)[N], const char* from)
    {
        // At most N - 1 characters are taken, so the terminator fits: a 128-byte field keeps up to
        // 127 characters and longer names are cut.
        const size_t n = strnlen(from, N - 1);
        memcpy(to, from, n);
        to[n] = 0;
    }
}

// Gives a GLES fragment shader a default float precision, which the language does not supply and
// without which unqualified floats fail to compile. Desktop levels, and sources that already
// contain either precision statement, are returned unchanged.
core::string PatchFragmentSourceGLES(const core::string& source, uint32_t level)
{
        if (!IsGLESLevel(level) || strstr(source.c_str(), "precision highp float") != nullptr ||
            strstr(source.c_str(), "precision mediump float") != nullptr)
            return source;
        const size_t preamble = PreambleLength(source);
        const bool highp = g_GraphicsCapsGL == nullptr || g_GraphicsCapsGL->hasHighpFragmentFloat;
        // The statement goes after the leading directives because #version has to come first and
        // #extension lines have to precede ordinary code. With no preamble it becomes the first
        // line.
        core::string out(source.c_str(), preamble);
        out += highp ? "precision highp float" : "precision mediump float";
        out += ";\n";
        out += source.c_str() + preamble;
        return out;
}

// Compiles, links and reflects in one go. Failure is reported through m_NotSupported, not by an
// exception, so the object exists either way and has to be asked. A null or empty source returns
// before that flag is touched.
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
    // Set before the work starts so that every early return below leaves the program marked
    // unsupported; only the last statement clears it.
    m_NotSupported = true;
    if (gl == nullptr)
        return;

    core::string all(source, sourceSize);
    core::string rest;
    // Sections are peeled off in turn: what VERTEX leaves behind is searched for FRAGMENT, and
    // what remains after both is common text that is put in front of each stage. A missing stage
    // is passed as "" rather than as the common text alone, so Build does not compile it.
    core::string vertex = ExtractShaderSection("VERTEX", all, &rest);
    core::string afterFragment;
    core::string fragment = ExtractShaderSection("FRAGMENT", rest, &afterFragment);
    const core::string shared = afterFragment;
    // Build receives pointers into temporary strings. They live until the whole condition has been
    // evaluated, so Build may read them but must not keep them.
    if (!Build(*gl, vertex.empty() ? "" : Strip(shared + vertex).c_str(),
               fragment.empty() ? "" : Strip(shared + fragment).c_str()))
    {
        PrintfConsole("Note: Creation of internal variant of shader '%s' failed.\n", name);
        return;
    }
    output.channelMask = m_ChannelMask;
    if (output.parameters != nullptr)
    {
        // Reflection assigns texture units with glUniform1i, which acts on the current program, so
        // the program has to be bound first. The switch goes through the device state when there
        // is one.
        DeviceStateGLES* state = GetActiveDeviceStateGLES();
        if (state != nullptr)
            state->ApplyProgram(*gl, m_GLProgram, false, 0, 0);
        else
            gl->UseProgram(m_GLProgram, false);
        FillGlslProgramParameters(*gl, m_GLProgram, *output.parameters, nullptr);
        // The device's set holds a CPU copy and a GL buffer per declared block.
        if (state != nullptr)
            for (int i = 0; i < output.parameters->GetConstantBufferCount(); ++i)
            {
                const GpuProgramConstantBuffer& buffer = output.parameters->GetConstantBuffer(i);
                // Buffers are looked up by name id and size together, so programs declaring the
                // same block with the same size share one entry. ApplyValues later looks them up
                // with the same pair.
                if (state->m_UniformBuffers.Find((uint32_t)buffer.nameID, (uint32_t)buffer.size) < 0)
                    state->m_UniformBuffers.AddBuffer((uint32_t)buffer.nameID, (uint32_t)buffer.size, nullptr);
            }
        // Has to follow reflection, since the cache is laid out from the finished parameter lists.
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

// GL objects are deleted only while a wrapper is active. Shaders left over from a failed Build are
// released here too, because Build stores them in m_Shaders before checking them.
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
        // The device state holds a plain pointer to the current program. Clearing it here keeps
        // later code from following a pointer to a destroyed object.
        if (DeviceStateGLES* state = GetActiveDeviceStateGLES(); state != nullptr && state->m_Program == this)
        {
            state->m_Program = nullptr;
            state->m_ProgramParams = nullptr;
        }
        gl->DeleteProgram(m_GLProgram);
    }
}

// A vertex stage is required and a fragment stage is optional. m_GLProgram is set only after a
// successful link, so a non-zero value means the program is usable, which ApplyValues and the
// destructor rely on.
bool GlslGpuProgramGLES::Build(GLWrapperGLES& gl, const char* vertex, const char* fragment)
{
    const uint32_t level = gl.GetLevel();
    if (vertex[0] != 0)
        m_Shaders[1] = gl.CompileShader(0, vertex);
    if (fragment[0] != 0)
        m_Shaders[2] = gl.CompileShader(4, PatchFragmentSourceGLES(fragment, level).c_str());
    bool compiled = true;
    // Both shaders are checked even when the first one fails, so errors in either stage get looked
    // at in the same run.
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
    // Attributes found by text search get consecutive locations. A source with _glesVertex,
    // _glesNormal and _glesMultiTexCoord0 binds them to 0, 1 and 2; their channels are 0, 1 and 3,
    // so the mask is 1 + 2 + 8 = 11 and locations[3] is 2.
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
    // Mask and locations are published together, and only if every attribute found received a
    // location. Otherwise the members keep what the constructor gave them, -1 for each location.
    if (!overflow)
    {
        m_ChannelMask = mask;
        memcpy(m_ChannelLocations, locations, sizeof(locations));
    }
    // Attribute bindings take effect only at link time, so this has to come after the loop above.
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
    // Each record is a 32-bit header followed by its data: the low half is the parameter's
    // position in the list, the high half the element count. Header 0x00020005 means two elements
    // for parameter 5. A low half of 0xFFFF ends the section, leaving p on the next one.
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
            // A matrix takes 64 bytes per element in the stream whatever its shape, and p moves on
            // before the shape is examined. Matrices do not go through the value cache; they are
            // sent on each call.
            p += (size_t)count * 64;
            const float* m = reinterpret_cast<const float*>(data);
            if (param.rows == 4 && param.columns == 4)
            {
                // With this flag the shader declares the matrix as an array of column vectors, so
                // the matrix call would be rejected by GL. Two such matrices are sent as 8 vec4
                // values.
                if ((param.matrixFlags & kGpuParamMatrixColumns) != 0)
                    gl.gl.glUniform4fv(param.index, 4 * count, m);
                else
                    gl.gl.glUniformMatrix4fv(param.index, count, GL_FALSE, m);
            }
            else if (param.rows == 3 && param.columns == 3)
            {
                // Stream columns are four floats wide, while GL wants nine tightly packed floats
                // per 3 x 3 matrix. For e = 1, c = 2, r = 1 the value moves from m[25] to
                // reduced[16]. The local array holds 16 matrices, so at most that many are sent.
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
        // Scalars are packed at 4 bytes in the stream, while vectors take 16 bytes whatever their
        // width. The copy below drops the padding: two float3 elements are read at bytes 0 and 16
        // and end up in words 0 to 2 and 3 to 5.
        const bool scalar = param.columns == 1;
        p += (size_t)count * (scalar ? 4 : 16);
        const int columns = param.columns;
        const int words = count * columns;
        uint32_t packed[64 * 4];
        // Only values of up to 64 words use the cache. The scratch array holds 256 words, and
        // larger input is cut to whole elements: 100 float3 values need 300 words, so n becomes
        // 256 / 3 = 85.
        const bool cached = words <= 64;
        const int n = words <= 64 * 4 ? count : (64 * 4) / columns;
        for (int e = 0; e < n; ++e)
            memcpy(&packed[e * columns], data + (size_t)e * (scalar ? 4 : 16), (size_t)columns * 4);
        const int cacheIndex = cacheBase + (int)position;
        if (cached && cacheIndex < (int)m_Cache.m_ValueOffsets.size())
        {
            // GL keeps uniform values with the program object, even while another program is
            // current, so a value equal to the last one sent needs no new call. The comparison
            // uses the stream's raw floats, before any integer conversion.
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
        // The stream carries integers as floats, so they are converted by truncation: 3.0 becomes
        // 3. Booleans take the signed calls, which GL accepts for bool uniforms; only unsigned
        // parameters need the uiv variants.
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

// One constant buffer's records into the set's CPU copy at each parameter's byte offset: a
// single element is columns x 4 bytes, array elements sit 16 bytes apart, integers are
// converted from the stream's floats, 4 x 4 matrices take 64 bytes and 3 x 3 ones three
// 16-byte columns (the block layout GL reports offsets for). Answers false when the stream
// names a parameter the list lacks.
static bool WriteConstantBufferSection(UniformBufferSetGLES& set, int setIndex, const GpuProgramValueParams& list,
                                       const uint8_t*& p)
{
    for (;;)
    {
        uint32_t header;
        memcpy(&header, p, 4);
        p += 4;
        if ((header & 0xFFFF) == 0xFFFF)
            return true;
        const uint32_t position = header & 0xFFFF;
        if (position >= list.size())
        {
            ErrorString("GLES: parameter value stream names an unknown parameter");
            // Without the parameter its element size is unknown, so the rest of the stream cannot
            // be walked. ApplyValues passes the failure on by returning null.
            return false;
        }
        const GpuProgramValueParam& param = list[position];
        const int count = (int)(header >> 16);
        const uint8_t* data = p;
        // Size of one element in the stream, which differs from its spacing in the buffer. Element
        // 3 of a float array is read at byte 12 but written at base + 48.
        const size_t element = param.IsMatrix() ? 64 : param.columns == 1 ? 4 : 16;
        p += (size_t)count * element;
        // Checked after p has moved, so data for a buffer without a slot is skipped and the
        // following records are still read correctly.
        if (setIndex < 0 || param.index < 0)
            continue;
        const uint32_t base = (uint32_t)param.index;
        if (param.IsMatrix())
        {
            for (int e = 0; e < count; ++e)
            {
                const float* m = reinterpret_cast<const float*>(data + (size_t)e * 64);
                if (param.rows == 4 && param.columns == 4)
                    set.SetData(setIndex, base + (uint32_t)e * 64, m, 64);
                else if (param.rows == 3 && param.columns == 3)
                {
                    // Each column is three floats padded to 16 bytes, with the fourth float left
                    // at zero. A second matrix in an array therefore starts 48 bytes after the
                    // first, not 64.
                    float columns[12] = {};
                    for (int c = 0; c < 3; ++c)
                        memcpy(&columns[c * 4], &m[c * 4], 12);
                    set.SetData(setIndex, base + (uint32_t)e * 48, columns, 48);
                }
            }
            continue;
        }
        const bool integer = param.baseType != kGpuParamFloat;
        const uint32_t bytes = (uint32_t)param.columns * 4;
        for (int e = 0; e < count; ++e)
        {
            uint32_t words[4];
            memcpy(words, data + (size_t)e * element, bytes);
            if (integer)
                for (int c = 0; c < param.columns; ++c)
                {
                    float f;
                    memcpy(&f, &words[c], 4);
                    const int32_t i = (int32_t)f;
                    memcpy(&words[c], &i, 4);
                }
            set.SetData(setIndex, base + (uint32_t)e * 16, words, bytes);
        }
    }
}

// Returns the position just past the consumed values so that the caller can continue from there.
// Without a linked program, or with null values, the pointer comes back unchanged; null also
// results when a constant buffer section names an unknown parameter.
const uint8_t* GlslGpuProgramGLES::ApplyValues(GLWrapperGLES& gl, DeviceStateGLES& state,
                                               const GpuProgramParameters& params, const uint8_t* values)
{
    if (m_GLProgram == 0)
        return values;
    // Must come first: the glUniform calls in UploadSection write to whichever program is current.
    state.ApplyProgram(gl, m_GLProgram, false, 0, 0);
    state.m_UniformBuffers.ResetBindIndices();
    int setIndices[64];
    // At most 64 buffers are bound. Sections of later ones get index -1 below, which makes the
    // writer step over their data without storing it.
    const int buffers = params.GetConstantBufferCount() < 64 ? params.GetConstantBufferCount() : 64;
    for (int i = 0; i < buffers; ++i)
    {
        const GpuProgramConstantBuffer& buffer = params.GetConstantBuffer(i);
        setIndices[i] = state.m_UniformBuffers.SetBindIndex((uint32_t)buffer.nameID, buffer.bindIndex,
                                                            (uint32_t)buffer.size);
    }
    if (values == nullptr)
        return values;
    const uint8_t* p = values;
    UploadSection(gl, params.GetValueParams(), 0, p);
    // The stream holds a section for each constant buffer in list order, so all of them are
    // visited, bound or not; skipping one would misread everything after it.
    for (int i = 0; i < params.GetConstantBufferCount(); ++i)
        if (!WriteConstantBufferSection(state.m_UniformBuffers, i < buffers ? setIndices[i] : -1,
                                        params.GetConstantBuffer(i).valueParams, p))
            return nullptr;
    return p;
}

// [SECTION] Reflection
namespace
{
    int32_t NameId(const char* name)
    {
        FastPropertyName id;
        id.Init(name);
        return id.index;
    }

    struct ValueType
    {
        int kind;  // 0 none, 1 vector, 2 matrix
        int baseType;
        int rows;
        int columns;
    };

    // GL names non-square matrices columns first, whereas the result lists rows first:
    // GL_FLOAT_MAT2x3 has 2 columns and 3 rows and gives {2, kGpuParamFloat, 3, 2}. Samplers,
    // images and counters yield kind 0 and are handled separately by the caller.
    ValueType ValueTypeOf(GLenum type)
    {
        switch (type)
        {
            case GL_FLOAT: return {1, kGpuParamFloat, 1, 1};
            case GL_FLOAT_VEC2: return {1, kGpuParamFloat, 1, 2};
            case GL_FLOAT_VEC3: return {1, kGpuParamFloat, 1, 3};
            case GL_FLOAT_VEC4: return {1, kGpuParamFloat, 1, 4};
            case GL_INT: return {1, kGpuParamInt, 1, 1};
            case GL_INT_VEC2: return {1, kGpuParamInt, 1, 2};
            case GL_INT_VEC3: return {1, kGpuParamInt, 1, 3};
            case GL_INT_VEC4: return {1, kGpuParamInt, 1, 4};
            case GL_BOOL: return {1, kGpuParamBool, 1, 1};
            case GL_BOOL_VEC2: return {1, kGpuParamBool, 1, 2};
            case GL_BOOL_VEC3: return {1, kGpuParamBool, 1, 3};
            case GL_BOOL_VEC4: return {1, kGpuParamBool, 1, 4};
            case GL_UNSIGNED_INT: return {1, kGpuParamUInt, 1, 1};
            case GL_UNSIGNED_INT_VEC2: return {1, kGpuParamUInt, 1, 2};
            case GL_UNSIGNED_INT_VEC3: return {1, kGpuParamUInt, 1, 3};
            case GL_UNSIGNED_INT_VEC4: return {1, kGpuParamUInt, 1, 4};
            case GL_FLOAT_MAT2: return {2, kGpuParamFloat, 2, 2};
            case GL_FLOAT_MAT3: return {2, kGpuParamFloat, 3, 3};
            case GL_FLOAT_MAT4: return {2, kGpuParamFloat, 4, 4};
            case GL_FLOAT_MAT2x3: return {2, kGpuParamFloat, 3, 2};
            case GL_FLOAT_MAT2x4: return {2, kGpuParamFloat, 4, 2};
            case GL_FLOAT_MAT3x2: return {2, kGpuParamFloat, 2, 3};
            case GL_FLOAT_MAT3x4: return {2, kGpuParamFloat, 4, 3};
            case GL_FLOAT_MAT4x2: return {2, kGpuParamFloat, 2, 4};
            case GL_FLOAT_MAT4x3: return {2, kGpuParamFloat, 3, 4};
            default: return {0, 0, 0, 0};
        }
    }

    // The reverse of the matrix cases in ValueTypeOf: MatrixType(3, 4) reads kTypes[1][2],
    // GL_FLOAT_MAT4x3. Both arguments must lie in 2 to 4, since they index the table without a
    // check.
    GLenum MatrixType(int rows, int columns)
    {
        static const GLenum kTypes[3][3] = {{GL_FLOAT_MAT2, GL_FLOAT_MAT3x2, GL_FLOAT_MAT4x2},
                                            {GL_FLOAT_MAT2x3, GL_FLOAT_MAT3, GL_FLOAT_MAT4x3},
                                            {GL_FLOAT_MAT2x4, GL_FLOAT_MAT3x4, GL_FLOAT_MAT4}};
        return kTypes[rows - 2][columns - 2];
    }

    // Sets buffer on every call, so it is false for types that are not images at all.
    bool IsImageType(GLenum type, bool& buffer)
    {
        buffer = type == GL_IMAGE_BUFFER || type == GL_INT_IMAGE_BUFFER || type == GL_UNSIGNED_INT_IMAGE_BUFFER;
        switch (type)
        {
            case GL_IMAGE_2D: case GL_INT_IMAGE_2D: case GL_UNSIGNED_INT_IMAGE_2D:
            case GL_IMAGE_3D: case GL_INT_IMAGE_3D: case GL_UNSIGNED_INT_IMAGE_3D:
            case GL_IMAGE_CUBE: case GL_INT_IMAGE_CUBE: case GL_UNSIGNED_INT_IMAGE_CUBE:
            case GL_IMAGE_BUFFER: case GL_INT_IMAGE_BUFFER: case GL_UNSIGNED_INT_IMAGE_BUFFER:
            case GL_IMAGE_2D_ARRAY: case GL_INT_IMAGE_2D_ARRAY: case GL_UNSIGNED_INT_IMAGE_2D_ARRAY: return true;
            default: return false;
        }
    }

    // An atomic counter found among the uniforms, held back until the storage blocks are known,
    // because a counter is registered together with the buffer whose name it shares.
    struct PendingCounter
    {
        int32_t nameId;
        int32_t binding;
        int32_t offset;
        char name[128];
    };
}

// Precondition: program is linked and current, since sampler units are written with glUniform1i.
// Blocks and counter buffers are gathered first because the uniform loop refers to them by index,
// and storage buffers come last because they pick up counters found in that loop.
void FillGlslProgramParameters(GLWrapperGLES& gl, uint32_t program, GpuProgramParameters& params,
                               dynamic_array<int32_t>* usedNames)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool blocks = caps.gl.hasUniformBuffers && gl.gl.glGetActiveUniformBlockiv != nullptr;
    const bool compute = caps.hasComputeShaders && gl.gl.glGetProgramInterfaceiv != nullptr;

    // Uniform blocks: block i binds to point i, so block and constant-buffer indices agree.
    if (blocks)
    {
        GLint count = 0;
        gl.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
        for (GLint i = 0; i < count; ++i)
        {
            char name[1024];
            GLsizei length = 0;
            gl.gl.glGetActiveUniformBlockName(program, (GLuint)i, sizeof(name), &length, name);
            name[length > 0 && length < (GLsizei)sizeof(name) ? length : 0] = 0;
            GLint size = 0;
            gl.gl.glGetActiveUniformBlockiv(program, (GLuint)i, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            const int32_t id = NameId(name);
            const bool instancing = IsInstancingConstantBufferName(name);
            gl.gl.glUniformBlockBinding(program, (GLuint)i, (GLuint)i);
            params.AddConstantBuffer(id, size, i, instancing ? 1 : 0);
        }
    }

    dynamic_array<int32_t> counterBindings(kMemGfxDevice);
    if (compute)
    {
        GLint count = 0;
        gl.gl.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = 0;
            gl.gl.glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, (GLuint)i, 1, &property, 1, nullptr, &binding);
            // Stored in GL's resource order, so that a counter's buffer index, queried below, can
            // be turned into its binding point.
            counterBindings.push_back(binding);
            params.GetAtomicCounterBindings().push_back(binding);
        }
    }

    dynamic_array<PendingCounter> counters(kMemGfxDevice);
    GLint count = 0;
    gl.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int nextUnit = 0;
    for (GLint i = 0; i < count; ++i)
    {
        char buffer[1024];
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        gl.gl.glGetActiveUniform(program, (GLuint)i, sizeof(buffer), &length, &arraySize, &type, buffer);
        if (length <= 0 || length >= (GLsizei)sizeof(buffer))
            continue;
        buffer[length] = 0;
        if (strncmp(buffer, "gl_", 3) == 0)
            continue;
        // Asked with the full GL name, before any prefix or "[0]" is cut from it, since GL knows
        // the uniform only by that name.
        GLint location = gl.gl.glGetUniformLocation(program, buffer);
        GLint blockIndex = -1;
        if (location == -1 && caps.gl.hasUniformBuffers && gl.gl.glGetActiveUniformsiv != nullptr)
        {
            const GLuint index = (GLuint)i;
            // Members of a block have no location, so the variable takes their byte offset in the
            // block instead. This is why a parameter's index is a uniform location in
            // UploadSection but a byte offset in WriteConstantBufferSection.
            gl.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &location);
            gl.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            if (blockIndex < 0 && compute)
            {
                const GLenum property = GL_ATOMIC_COUNTER_BUFFER_INDEX;
                // Atomic counters belong to no uniform block. For them blockIndex becomes an index
                // into counterBindings, and location keeps the offset within the counter buffer.
                gl.gl.glGetProgramResourceiv(program, GL_UNIFORM, index, 1, &property, 1, nullptr, &blockIndex);
            }
        }
        char* name = buffer;
        int matrixFlags = 1;
        // Matrices declared as vector arrays carry their shape in the name.
        // "hlslcc_mtx4x4_World[0]" with 4 elements becomes a 4 x 4 matrix with 4 / 4 = 1 element,
        // and the name shrinks to "_World". With 8 elements it stays an array of 2 and keeps its
        // "[0]" for the array handling below.
        if (strncmp(name, "hlslcc_mtx", 10) == 0 && length >= 13)
        {
            const int rows = name[10] - '0';
            const int columns = name[12] >= '0' && name[12] <= '9' ? name[12] - '0' : 0;
            if (rows >= 2 && rows <= 4 && columns >= 2 && columns <= 4)
                type = MatrixType(rows, columns);
            arraySize = columns > 0 ? arraySize / columns : 0;
            name += 13;
            length -= 13;
            if (arraySize == 1 && length > 3 && name[length - 3] == '[')
            {
                name[length - 3] = 0;
                length -= 3;
            }
            matrixFlags = 3;
        }
        bool endsInZero = false;
        const bool array = IsArrayUniformName(name, length, arraySize, endsInZero);
        if (array)
        {
            if (!endsInZero)
            {
                ErrorString(Format("GLSL: unsupported array parameter '%s'", name).c_str());
                continue;
            }
            name[length - 3] = 0;
            length -= 3;
        }
        else
        {
            // An array size of 0 marks a single value. The "hlslcc_zcmp" prefix is dropped, so
            // "hlslcc_zcmp_ShadowMap" is registered as "_ShadowMap".
            arraySize = 0;
            if (strncmp(name, "hlslcc_zcmp", 11) == 0)
                name += 11;
        }
        // A block index doubles as the constant buffer index; -1 means a plain uniform. For an
        // atomic counter the number has another meaning, but the counter branch uses blockIndex
        // directly and ignores this one.
        const int constantBuffer = blockIndex >= 0 && blockIndex < params.GetConstantBufferCount() ? blockIndex : -1;
        const ValueType value = ValueTypeOf(type);
        if (value.kind == 1)
        {
            params.AddVectorParam(name, location, arraySize, value.baseType, value.columns, constantBuffer, usedNames);
            continue;
        }
        if (value.kind == 2)
        {
            params.AddMatrixParam(name, location, arraySize, value.baseType, value.rows, value.columns, constantBuffer,
                                  matrixFlags == 3 ? kGpuParamMatrix | kGpuParamMatrixColumns : kGpuParamMatrix,
                                  usedNames);
            continue;
        }
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            const size_t n = strlen(name);
            // The name needs at least one character before the 8-character suffix. "_Buf_counter"
            // is cut to "_Buf", the name its storage block is matched by.
            if (!compute || n < 9 || strcmp(name + n - 8, "_counter") != 0)
                continue;
            name[n - 8] = 0;
            PendingCounter pending = {};
            pending.nameId = NameId(name);
            pending.binding = blockIndex >= 0 && blockIndex < (GLint)counterBindings.size() ? counterBindings[blockIndex] : -1;
            pending.offset = location;
            CopyName(pending.name, name);
            counters.push_back(pending);
            continue;
        }
        const int dimension = gl.translate.SamplerTypeDimension(type);
        if (dimension >= 0)
        {
            // Units are handed out in the order GL lists the samplers, and each is stored in the
            // program right away. A buffer sampler also uses up a unit, but is registered with the
            // top bit set: unit 2 becomes 0x80000002.
            gl.gl.glUniform1i(location, nextUnit);
            if (dimension == 7)
                params.AddBufferParam(name, (int)((uint32_t)nextUnit | 0x80000000u), usedNames, -1, -1);
            else
                params.AddTextureParam(name, nextUnit, -1, dimension, usedNames);
            ++nextUnit;
            continue;
        }
        bool imageBuffer = false;
        if (IsImageType(type, imageBuffer))
        {
            GLint unit = 0;
            // Unlike sampler units, the image unit is read back from the program, not assigned.
            // Buffer images get bit 0x40000000 on top of it.
            gl.gl.glGetUniformiv(program, location, &unit);
            params.AddImageParam(name, imageBuffer ? (int)((uint32_t)unit | 0x40000000u) : unit, 0, usedNames);
        }
    }

    // Storage buffers, each with the counter of the same name when there is one.
    if (compute)
    {
        GLint blocksCount = 0;
        gl.gl.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocksCount);
        struct Slot
        {
            bool used;
            char name[128];
            int32_t counterBinding;
            int32_t counterOffset;
        };
        // Indexed by binding point, so the buffers are registered in ascending binding order,
        // whatever order GL lists them in.
        dynamic_array<Slot> slots(kMemGfxDevice);
        for (GLint i = 0; i < blocksCount; ++i)
        {
            char name[1024];
            GLsizei length = 0;
            gl.gl.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, (GLuint)i, sizeof(name), &length, name);
            name[length > 0 && length < (GLsizei)sizeof(name) ? length : 0] = 0;
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = 0;
            gl.gl.glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, (GLuint)i, 1, &property, 1, nullptr, &binding);
            if (binding < 0 || binding > 1024)
                continue;
            Slot slot = {true, {}, -1, -1};
            CopyName(slot.name, name);
            const int32_t id = NameId(name);
            for (size_t c = 0; c < counters.size(); ++c)
                if (counters[c].nameId == id)
                {
                    slot.counterBinding = counters[c].binding;
                    slot.counterOffset = counters[c].offset;
                    // Removing the counter ensures it is not registered again as an unmatched one
                    // below. The loop has to stop here, as erasing shifts the remaining elements.
                    counters.erase(counters.begin() + c);
                    break;
                }
            // Fills the gap with unused entries: a first block at binding 3 grows the list to 4,
            // of which only entry 3 is marked used.
            while ((GLint)slots.size() <= binding)
                slots.push_back(Slot{false, {}, -1, -1});
            slots[binding] = slot;
        }
        for (size_t b = 0; b < slots.size(); ++b)
            if (slots[b].used)  // a binding no block uses stays out
                params.AddBufferParam(slots[b].name, (int)b, usedNames, slots[b].counterBinding, slots[b].counterOffset);
        // Counters without a storage block of the same name are still registered, with -1 in place
        // of a buffer binding.
        for (const PendingCounter& pending : counters)
            params.AddBufferParam(pending.name, -1, usedNames, pending.binding, pending.offset);
    }
    // Comes after the last parameter is added; the constructor reads the lists and builds its
    // value cache only once this has run.
    params.Finalize();
}

// Null means only that programType is outside the GL range. A shader that fails to compile or link
// still yields an object, with m_NotSupported set.
GpuProgram* CreateGlslGpuProgramGLES(int programType, const void* source, size_t sourceSize,
                                     CreateGpuProgramOutput& output)
{
    if (programType < kGpuProgramGLFirst || programType > kGpuProgramGLLast)
        return nullptr;
    return MORVA_NEW(GlslGpuProgramGLES, kMemGfxDevice)(static_cast<const char*>(source), sourceSize, output);
}
