// The GLES device's buffers, vertex declarations, program binding and draws.
#include <string.h>

#include <map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

// [SECTION] Buffers
namespace
{
    class BufferGLES : public GfxBuffer
    {
    public:
        explicit BufferGLES(const GfxBufferDesc& desc) : GfxBuffer(desc) {}
        DataBufferGLES* data = nullptr;
        uint8_t* staging = nullptr;  // between BeginBufferWrite and EndBufferWrite
        size_t stagingOffset = 0;
    };

    int UsageFor(const GfxBufferDesc& desc)
    {
        const bool dynamic = desc.usage != 0;
        if (desc.target == kGfxBufferTargetIndex)
            return dynamic ? 5 : 4;
        return dynamic ? 1 : 0;
    }

    class VertexDeclarationGLES : public VertexDeclaration
    {
    public:
        explicit VertexDeclarationGLES(const VertexChannelLayout& channels) : layout(channels) {}
        VertexChannelLayout layout;
    };

    const int kChannelFormatBytes[kChannelFormatCount] = {4, 2, 1, 1, 4};
}

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t)
{
    BufferGLES* buffer = MORVA_NEW(BufferGLES, kMemGfxDevice)(desc);
    buffer->data = DataBufferPoolGLES::Get().Acquire(desc.size, UsageFor(desc), false);
    if (buffer->data != nullptr && initialData != nullptr)
        buffer->data->Update(0, desc.size, initialData);
    LinkBuffer(*buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr || gles->data == nullptr || data == nullptr)
        return;
    gles->data->Update(0, gles->GetDesc().size, data);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr || gles->data == nullptr || gles->staging != nullptr || offset + size > gles->GetDesc().size)
        return nullptr;
    gles->staging = static_cast<uint8_t*>(MORVA_MALLOC(kMemGfxDevice, size > 0 ? size : 1));
    gles->stagingOffset = offset;
    return gles->staging;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr || gles->staging == nullptr)
        return;
    if (bytesWritten > 0 && gles->stagingOffset + bytesWritten <= gles->GetDesc().size)
        gles->data->Update(gles->stagingOffset, bytesWritten, gles->staging);
    MORVA_FREE(kMemGfxDevice, gles->staging);
    gles->staging = nullptr;
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr)
        return;
    UnlinkBuffer(*gles);
    if (gles->staging != nullptr)
        MORVA_FREE(kMemGfxDevice, gles->staging);
    if (gles->data != nullptr)
        DataBufferPoolGLES::Get().Release(gles->data);
    MORVA_DELETE(gles, kMemGfxDevice);
}

// [SECTION] Vertex declarations
struct VertexDeclarationCacheGLES
{
    std::map<VertexChannelLayout, VertexDeclarationGLES*> declarations;
    ~VertexDeclarationCacheGLES()
    {
        for (auto& entry : declarations)
            MORVA_DELETE(entry.second, kMemGfxDevice);
    }
};

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelLayout& channels)
{
    if (m_VertexDeclarations == nullptr)
        m_VertexDeclarations = MORVA_NEW(VertexDeclarationCacheGLES, kMemGfxDevice)();
    VertexDeclarationGLES*& slot = m_VertexDeclarations->declarations[channels];
    if (slot == nullptr)
        slot = MORVA_NEW(VertexDeclarationGLES, kMemGfxDevice)(channels);
    return slot;
}

void GfxDeviceGLES::ReleaseVertexDeclarations()
{
    MORVA_DELETE(m_VertexDeclarations, kMemGfxDevice);
    m_VertexDeclarations = nullptr;
}

// Binds every channel the bound program reads from the streams given; a channel the
// layout lacks, or whose stream is missing, is disabled (a colour reads opaque white).
void GfxDeviceGLES::BindVertexAttributes(GfxBuffer* const* streams, int streamCount,
                                         const VertexDeclaration* declaration, uint32_t baseVertex)
{
    const GlslGpuProgramGLES* program = m_State.m_Program;
    const VertexChannelLayout& layout = static_cast<const VertexDeclarationGLES*>(declaration)->layout;
    int32_t strides[kMaxVertexStreams] = {};
    for (const ChannelInfo& channel : layout.channels)
        if (channel.dimension != 0 && channel.stream < kMaxVertexStreams && channel.format < kChannelFormatCount)
        {
            const int32_t end = channel.offset + channel.dimension * kChannelFormatBytes[channel.format];
            if (end > strides[channel.stream])
                strides[channel.stream] = end;
        }
    uint32_t used = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const int32_t location = program != nullptr ? program->GetChannelLocation(c) : -1;
        if (location < 0)
            continue;
        const ChannelInfo& channel = layout.channels[c];
        const bool present = channel.dimension != 0 && channel.stream < streamCount && streams[channel.stream] != nullptr &&
                             channel.format < kChannelFormatCount;
        if (!present)
        {
            m_GL.DisableVertexAttribute((uint32_t)location);
            if (c == kShaderChannelColor)
                m_GL.gl.glVertexAttrib4f((GLuint)location, 1.0f, 1.0f, 1.0f, 1.0f);
            continue;
        }
        const BufferGLES* buffer = static_cast<const BufferGLES*>(streams[channel.stream]);
        const int kind = channel.format == kChannelFormatColor || channel.format == kChannelFormatByte ? 1
                         : channel.format == kChannelFormatUInt32                                   ? 2
                                                                                                    : 0;
        const int32_t stride = strides[channel.stream];
        m_GL.SetVertexAttribute((uint32_t)location, buffer->data != nullptr ? buffer->data->GetName() : 0, kind,
                                channel.dimension, channel.format, stride,
                                (uint64_t)channel.offset + (uint64_t)baseVertex * (uint64_t)stride);
        used |= 1u << location;
    }
    const int limit = GetGraphicsCaps().gl.maxVertexAttribs < kGLVertexAttributes ? GetGraphicsCaps().gl.maxVertexAttribs
                                                                                   : kGLVertexAttributes;
    for (int location = 0; location < limit; ++location)
        if ((used & (1u << location)) == 0 && (m_GL.GetCache().enabledAttributes & (1u << location)) != 0)
            m_GL.DisableVertexAttribute((uint32_t)location);
}

// [SECTION] Programs
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                         const uint8_t* const* values)
{
    GpuProgram* vertex = programs != nullptr ? programs[kShaderStageVertex] : nullptr;
    GlslGpuProgramGLES* glsl = vertex != nullptr && vertex->m_Stage == kShaderStageAllLinked
                                   ? static_cast<GlslGpuProgramGLES*>(vertex)
                                   : nullptr;
    const GpuProgramParameters* params = parameters != nullptr ? parameters[kShaderStageVertex] : nullptr;
    if (glsl == nullptr || params == nullptr)
    {
        m_State.m_Program = nullptr;
        m_State.m_ProgramParams = nullptr;
        return;
    }
    if (m_State.m_Program != glsl)
        m_State.m_BuiltinsDirty = true;
    m_State.m_Program = glsl;
    m_State.m_ProgramParams = params;
    glsl->ApplyValues(m_GL, m_State, *params, values != nullptr ? values[kShaderStageVertex] : nullptr);
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (m_State.m_Program == nullptr || m_State.m_ProgramParams == nullptr)
        return;
    dynamic_array<uint8_t> block(kMemGfxDevice);
    WriteSheetParameterValues(*m_State.m_ProgramParams, properties, block);
    if (!block.empty())
        const_cast<GlslGpuProgramGLES*>(m_State.m_Program)->ApplyValues(m_GL, m_State, *m_State.m_ProgramParams, block.data());
}

void GfxDeviceGLES::SetShadersMainThread(const Pictrix::SubProgram* const*, const ShaderPropertySheet*, const void*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

bool GfxDeviceGLES::IsShaderActive(int shaderStage) const
{
    return m_State.m_Program != nullptr && m_State.m_Program->HasStage(shaderStage);
}

void GfxDeviceGLES::DestroySubProgram(Pictrix::SubProgram*)
{
    // Sub-programs belong to their shader here; the device keeps nothing of them.
}

// [SECTION] Draws
namespace
{
    uint64_t PrimitiveCount(int topology, uint32_t count)
    {
        switch (topology)
        {
            case 0: return count / 3;
            case 1: return count >= 2 ? count - 2 : 0;
            case 2: return count / 4 * 2;
            case 3: return count / 2;
            case 4: return count >= 1 ? count - 1 : 0;
            case 5: return count;
            default: return 0;
        }
    }
}

void GfxDeviceGLES::BeforeDrawCall()
{
    GetFramebufferCache().ApplyPending();
    const GpuProgramParameters* params = m_State.m_ProgramParams;
    if (params == nullptr)
    {
        m_State.m_BuiltinsDirty = false;
        return;
    }
    auto upload = [&](int index, const Matrix4x4f& matrix) {
        const GpuProgramBuiltinMatrix& builtin = params->GetBuiltinMatrix(index);
        if (builtin.index < 0)
            return;
        if (builtin.flag != 0)
            m_GL.gl.glUniform4fv(builtin.index, 4, matrix.GetPtr());
        else
            m_GL.gl.glUniformMatrix4fv(builtin.index, 1, GL_FALSE, matrix.GetPtr());
    };
    if (m_State.m_BuiltinsDirty)
    {
        upload(kShaderObjectMatObjectToWorld, m_WorldMatrix);
        if (params->GetBuiltinMatrix(kShaderObjectMatWorldToObject).index >= 0)
        {
            Matrix4x4f inverse;
            Matrix4x4f::InvertGeneral3D(m_WorldMatrix, inverse);
            upload(kShaderObjectMatWorldToObject, inverse);
        }
    }
    const uint32_t dirty = m_BuiltinDirtyFlags;
    const BuiltinShaderParamValues& values = GetBuiltinParamValues();
    if (dirty != 0 || m_State.m_BuiltinsDirty)
    {
        upload(kShaderObjectMatView, values.GetMatrix(kShaderMatView));
        upload(kShaderObjectMatInverseView, values.GetMatrix(kShaderMatInverseView));
        upload(kShaderObjectMatProjection, values.GetMatrix(kShaderMatProjection));
        upload(kShaderObjectMatViewProjection, values.GetMatrix(kShaderMatViewProjection));
        m_BuiltinDirtyFlags = 0;
    }
    m_State.m_BuiltinsDirty = false;
}

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, GfxBuffer* const* vertexStreams, int streamCount,
                                const DrawBuffersRange* drawRanges, int drawRangeCount,
                                VertexDeclaration* vertexDeclaration, uint32_t)
{
    if (vertexDeclaration == nullptr || drawRanges == nullptr || drawRangeCount <= 0)
        return;
    const bool baseVertexDraws = GetGraphicsCaps().gl.hasDrawBaseVertex;
    if (baseVertexDraws)
        BindVertexAttributes(vertexStreams, streamCount, vertexDeclaration, 0);
    BeforeDrawCall();
    GfxFrameCounters& counters = m_Stats.GetCounters();
    bool bound = baseVertexDraws;
    uint32_t boundBase = 0;
    for (int r = 0; r < drawRangeCount; ++r)
    {
        const DrawBuffersRange& range = drawRanges[r];
        const int instances = (int)range.instanceCount;
        int32_t baseVertex = (int32_t)range.baseVertex;
        if (!baseVertexDraws)
        {
            if (!bound || boundBase != range.baseVertex)
            {
                BindVertexAttributes(vertexStreams, streamCount, vertexDeclaration, range.baseVertex);
                bound = true;
                boundBase = range.baseVertex;
            }
            baseVertex = 0;
        }
        if (indexBuffer != nullptr)
        {
            const BufferGLES* index = static_cast<const BufferGLES*>(indexBuffer);
            m_GL.BindElementArrayBuffer(index->data != nullptr ? index->data->GetName() : 0);
            m_GL.DrawElements(range.topology, range.firstIndexByte, (int32_t)range.indexCount, baseVertex, instances);
        }
        else
            m_GL.DrawArrays(range.topology, (int32_t)range.firstVertex, (int32_t)range.vertexCount, instances);

        const uint32_t counted = indexBuffer != nullptr ? range.indexCount : range.vertexCount;
        const uint64_t countedInstances = range.instanceCount == 0 ? 1 : range.instanceCount;
        const uint64_t primitives = PrimitiveCount(range.topology, counted) * countedInstances;
        ++counters.drawCalls;
        counters.triangles += primitives;
        counters.secondTriangles += primitives;
        counters.vertices += (uint64_t)range.vertexCount * countedInstances;
        if (r == 0)
            ++counters.batches;
    }
    if (indexBuffer != nullptr && static_cast<BufferGLES*>(indexBuffer)->data != nullptr)
        static_cast<BufferGLES*>(indexBuffer)->data->MarkUsed();
    for (int s = 0; s < streamCount; ++s)
        if (vertexStreams[s] != nullptr && static_cast<BufferGLES*>(vertexStreams[s])->data != nullptr)
            static_cast<BufferGLES*>(vertexStreams[s])->data->MarkUsed();
    AfterDrawCall();
}
