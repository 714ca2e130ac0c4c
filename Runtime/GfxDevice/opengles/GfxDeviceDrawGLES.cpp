// The GLES device's buffers, vertex declarations, program binding and draws.
#include <string.h>

#include <map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

// [SECTION] Buffers
namespace
{
    // The engine holds this object for the buffer's whole life, while the pooled storage behind
    // `data` can be replaced by any call that goes through EnsureStorage. Read the GL name from
    // `data` at each use and don't keep it. `data` is null until storage has been acquired.
    class BufferGLES : public GfxBuffer
    {
    public:
        explicit BufferGLES(const GfxBufferDesc& desc) : GfxBuffer(desc), shadow(kMemGfxDevice) {}
        DataBufferGLES* data = nullptr;
        // Holds the pool kind worked out by UsageFor, which is not the same number as
        // GetDesc().usage; EndBufferWrite tests the latter.
        int usage = 0;
        dynamic_array<uint8_t> shadow;  // writes go here, then up in one upload
        // Set by BeginBufferWrite and read by EndBufferWrite, so a buffer can have one open write
        // at a time: a second begin replaces the offset of the first.
        uint64_t writeOffset = 0;
    };

    // Usage kinds of the data-buffer pool by target and update mode.
    int UsageFor(const GfxBufferDesc& desc)
    {
        // Vertex buffers use kinds 0 to 3 and index buffers 4 to 6, so the two don't share a kind.
        // An update mode past the range falls back to mode 1 of its group: vertex mode 7 gives 1,
        // index mode 1 gives 1 + 4 = 5, and index mode 3 also gives 5. Other targets get 0.
        if (desc.target == kGfxBufferTargetVertex)
            return desc.usage <= 3 ? (int)desc.usage : 1;
        if (desc.target == kGfxBufferTargetIndex)
            return desc.usage <= 2 ? (int)desc.usage + 4 : 5;
        return 0;
    }

    // A buffer the GPU may still read is swapped for another pooled one, so the CPU never waits.
    DataBufferGLES* EnsureStorage(BufferGLES& buffer, uint64_t bytes)
    {
        if (buffer.data != nullptr)
        {
            // Either reason is enough for a swap: storage that is too small, or storage still in
            // use. The old bytes are not copied across, so a caller that needs them must upload
            // them again. The result may be null, and the callers test it before writing.
            if (buffer.data->GetSize() < bytes || buffer.data->IsInUse())
            {
                DataBufferPoolGLES::Get().Release(buffer.data);
                buffer.data = nullptr;
            }
            else
                return buffer.data;
        }
        buffer.data = DataBufferPoolGLES::Get().Acquire(bytes, buffer.usage, false);
        return buffer.data;
    }

    class VertexDeclarationGLES : public VertexDeclaration
    {
    public:
        explicit VertexDeclarationGLES(const VertexChannelLayout& channels) : layout(channels) {}
        VertexChannelLayout layout;
    };
}

// Storage is acquired even without initial data, so a later draw finds a GL buffer. When data is
// given it must hold desc.size bytes, because the whole size is uploaded. The buffer is linked to
// the device here and unlinked in DeleteBuffer.
GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t)
{
    BufferGLES* buffer = MORVA_NEW(BufferGLES, kMemGfxDevice)(desc);
    buffer->usage = UsageFor(desc);
    DataBufferGLES* storage = EnsureStorage(*buffer, desc.size);
    if (storage != nullptr && initialData != nullptr)
        storage->Update(0, desc.size, initialData);
    LinkBuffer(*buffer);
    return buffer;
}

DataBufferGLES* GfxDeviceGLES::BufferStorage(GfxBuffer* buffer, bool whole)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr)
        return nullptr;
    // Without `whole` the caller gets the present storage untouched, possibly null. With it, the
    // call goes through EnsureStorage and may return a different GL buffer that lacks the old
    // contents.
    if (!whole)
        return gles->data;
    DataBufferGLES* storage = EnsureStorage(*gles, gles->GetDesc().size);
    if (storage != nullptr)
        storage->EnsureSize(gles->GetDesc().size);
    return storage;
}

// Replaces the entire contents, so `data` must supply GetDesc().size bytes. That is also why a
// storage swap does no harm here: nothing of the old buffer is needed.
void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr || data == nullptr)
        return;
    if (DataBufferGLES* storage = EnsureStorage(*gles, gles->GetDesc().size))
        storage->Update(0, gles->GetDesc().size, data);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    // This test comes first so that the subtraction for size 0 can't wrap below zero. An offset
    // equal to the buffer size passes and leaves an empty range.
    if (gles == nullptr || offset > gles->GetDesc().size)
        return nullptr;
    // Size 0 means up to the end: in a 1024-byte buffer, offset 256 with size 0 becomes 768 bytes.
    if (size == 0)
        size = (size_t)gles->GetDesc().size - offset;
    if (offset + size > gles->GetDesc().size)
        return nullptr;
    // The shadow spans the whole buffer and not just the requested range, so an offset in the
    // buffer is the same offset in the shadow. The returned pointer goes straight into this array
    // and is good until EndBufferWrite or the next resize.
    gles->shadow.resize_without_fill((size_t)gles->GetDesc().size);
    gles->writeOffset = offset;
    return gles->shadow.data() + offset;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    // An empty shadow means that no write is open on a buffer whose shadow was freed, so there is
    // nothing to send.
    if (gles == nullptr || gles->shadow.empty())
        return;
    // Zero bytes written cancels the upload, and a count that would run past the shadow is dropped
    // altogether, not shortened.
    if (bytesWritten > 0 && gles->writeOffset + bytesWritten <= gles->shadow.size())
    {
        // Renaming drops the old contents: a partial write keeps them only on the same buffer.
        DataBufferGLES* before = gles->data;
        DataBufferGLES* storage = EnsureStorage(*gles, gles->GetDesc().size);
        if (storage != nullptr)
        {
            if (storage != before && gles->writeOffset + bytesWritten < gles->GetDesc().size)
                storage->Update(0, gles->GetDesc().size, gles->shadow.data());
            else
                storage->Update(gles->writeOffset, bytesWritten, gles->shadow.data() + gles->writeOffset);
        }
    }
    // Buffers with usage 0 give the CPU copy back after each write. The others keep it, so their
    // next BeginBufferWrite can reuse the memory.
    if (gles->GetDesc().usage == 0)
        gles->shadow.free_memory();
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr)
        return;
    // The buffer leaves the device's list before it is freed. Its storage goes back to the pool,
    // which decides when the GL buffer can be reused; deleting the object alone would not return
    // it.
    UnlinkBuffer(*gles);
    if (gles->data != nullptr)
        DataBufferPoolGLES::Get().Release(gles->data);
    MORVA_DELETE(gles, kMemGfxDevice);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // The label is put on the GL buffer held at this moment. Storage that EnsureStorage acquires
    // later is another GL object and carries its own label, if it has one.
    const BufferGLES* gles = static_cast<const BufferGLES*>(buffer);
    if (gles != nullptr && gles->data != nullptr && name != nullptr)
        m_GL.SetObjectLabel(kGLLabelBuffer, gles->data->GetName(), name);
}

void* GfxDeviceGLES::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    // The pointer is the GL buffer name widened to pointer size, not an address, and must not be
    // dereferenced. It is valid until EnsureStorage swaps the storage; null means there is none.
    const BufferGLES* gles = static_cast<const BufferGLES*>(buffer);
    return gles != nullptr && gles->data != nullptr ? reinterpret_cast<void*>((uintptr_t)gles->data->GetName()) : nullptr;
}

void* GfxDeviceGLES::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    return GetNativeVertexBufferPointer(buffer);
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    if (GetGraphicsCaps().gl.subAllocateDynamicBuffers)
        return MORVA_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, GenericDynamicVBO::kModeSubAllocate, 0x100000,
                                                           0x10000);
    return MORVA_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, GenericDynamicVBO::kModeBufferPerAllocation, 0, 0);
}

// [SECTION] Vertex declarations
struct VertexDeclarationCacheGLES
{
    // The cache owns the declarations. Layouts that compare equal share one entry, so callers may
    // hold the pointer but must not delete it.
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
    // The reference to the map's slot lets one lookup serve both cases: a new layout gets a null
    // slot, which is filled in place, and a known one returns its declaration.
    VertexDeclarationGLES*& slot = m_VertexDeclarations->declarations[channels];
    if (slot == nullptr)
        slot = MORVA_NEW(VertexDeclarationGLES, kMemGfxDevice)(channels);
    return slot;
}

void GfxDeviceGLES::ReleaseVertexDeclarations()
{
    // Pointers handed out by GetVertexDeclaration are dead after this. The member is set to null
    // so that the next request builds a new cache.
    MORVA_DELETE(m_VertexDeclarations, kMemGfxDevice);
    m_VertexDeclarations = nullptr;
}

// Locations follow the program's channel mask: one per channel it reads, in channel order,
// also for a channel skipped here. A channel in stream index == streamCount reads the
// device's default data when defaultVertices is not 0. Strides are the streams' own: the
// declaration holds only the channels the program reads.
void GfxDeviceGLES::BindVertexAttributes(const VertexStreamSource* streams, int streamCount,
                                         const VertexDeclaration* declaration, uint32_t baseVertex,
                                         uint32_t defaultVertices)
{
    const GlslGpuProgramGLES* program = m_State.m_Program;
    // With no program bound the mask is 0, so the loop binds nothing and the attributes from
    // location 1 up are disabled at the end.
    const uint32_t mask = program != nullptr ? program->GetChannelMask() : 0;
    const VertexChannelLayout& layout = static_cast<const VertexDeclarationGLES*>(declaration)->layout;
    const int maxAttributes = GetGraphicsCaps().gl.maxVertexAttribs < kGLVertexAttributes
                                  ? GetGraphicsCaps().gl.maxVertexAttribs
                                  : kGLVertexAttributes;
    uint32_t used = 0;
    int location = 0;
    // The loop stops once no higher bit is left in the mask. A mask of binary 1011 visits channels
    // 0, 1 and 3 and gives them locations 0, 1 and 2.
    for (int c = 0; c < kShaderChannelCount && (mask >> c) != 0; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        // The location is taken before the checks that may skip the channel. If channel 1 of that
        // mask had no data, channel 3 would still need location 2; counting only bound channels
        // would shift it onto the wrong shader input.
        const int at = location++;
        const ChannelInfo& channel = layout.channels[c];
        if (channel.dimension == 0 || channel.stream > streamCount || channel.format >= kChannelFormatCount)
            continue;
        const GfxBuffer* source = nullptr;
        int32_t stride = 0;
        if (channel.stream == streamCount)
        {
            // A count of 0 says the caller can't tell how many vertices the default data must
            // cover. The attribute is then left disabled.
            if (defaultVertices == 0)
                continue;
            uint32_t defaultStride = 0;
            source = GetDefaultVertexBuffer(c == kShaderChannelNormal || c == kShaderChannelTangent
                                                ? kGfxDefaultChannelNormal
                                                : kGfxDefaultChannelOther,
                                            (int)defaultVertices, &defaultStride);
            stride = (int32_t)defaultStride;
        }
        else
        {
            source = streams[channel.stream].buffer;
            stride = (int32_t)streams[channel.stream].stride;
        }
        if (source == nullptr)
            continue;
        if (at >= maxAttributes)
        {
            PrintfConsole("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", at,
                          maxAttributes);
            continue;
        }
        const BufferGLES* buffer = static_cast<const BufferGLES*>(source);
        const bool color = channel.format == kChannelFormatColor;
        // Colours are always described as four components, whatever dimension the layout states.
        // 32-bit unsigned integers get a kind of their own, and the remaining formats share kind
        // 0.
        const int kind = color ? 1 : channel.format == kChannelFormatUInt32 ? 2 : 0;
        // The base vertex is folded into the byte offset: channel offset 12, stride 32 and base
        // vertex 100 give 12 + 3200 = 3212. The product is taken in 64 bits so that a large base
        // vertex doesn't overflow.
        m_GL.SetVertexAttribute((uint32_t)at, buffer->data != nullptr ? buffer->data->GetName() : 0, kind,
                                color ? 4 : channel.dimension, channel.format, stride,
                                (uint64_t)channel.offset + (uint64_t)baseVertex * (uint64_t)stride);
        used |= 1u << at;
    }
    // Attributes enabled by an earlier draw would otherwise still point at that draw's buffers.
    // Location 0 is left out of this pass and keeps its state even when unused.
    for (int at = 1; at < maxAttributes; ++at)
        if ((used & (1u << at)) == 0)
            m_GL.DisableVertexAttribute((uint32_t)at);
}

// [SECTION] Programs
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                         const uint8_t* const* values)
{
    // Only the vertex slot is looked at, since a GLSL program is linked from its stages as one
    // object. Anything else in that slot, or missing parameters, unbinds the program.
    GpuProgram* vertex = programs != nullptr ? programs[kShaderStageVertex] : nullptr;
    GlslGpuProgramGLES* glsl = vertex != nullptr && vertex->m_Stage == kShaderStageAllLinked
                                   ? static_cast<GlslGpuProgramGLES*>(vertex)
                                   : nullptr;
    const GpuProgramParameters* params = parameters != nullptr ? parameters[kShaderStageVertex] : nullptr;
    if (glsl == nullptr || params == nullptr)
    {
        m_State.m_Program = nullptr;
        m_State.m_ProgramParams = nullptr;
        BuildBuiltinMatrixTable();
        return;
    }
    // A different program has not received the object and camera matrices yet. Setting the flag
    // makes BeforeDrawCall upload them even if no matrix has changed.
    if (m_State.m_Program != glsl)
        m_State.m_BuiltinsDirty = true;
    m_State.m_Program = glsl;
    m_State.m_ProgramParams = params;
    const uint8_t* rest = glsl->ApplyValues(m_GL, m_State, *params, values != nullptr ? values[kShaderStageVertex] : nullptr);
    BindProgramResources(*params, rest);
    // This reads m_ProgramParams, so it must follow the assignment above. UploadBuiltinMatrix
    // depends on the table matching the bound program.
    BuildBuiltinMatrixTable();
}

// What follows the values of a block: its textures, bound to their units, then the buffer
// records, each buffer parameter's compute buffer, read by the draw.
void GfxDeviceGLES::BindProgramResources(const GpuProgramParameters& params, const uint8_t* p)
{
    if (p == nullptr)
        return;
    p = SetTexturesFromBlock(p, *this, kShaderStageFragment);
    if (!GetGraphicsCaps().hasComputeShaders)
        return;
    const dynamic_array<GpuProgramBufferParam>& buffers = params.GetBufferParams();
    for (;;)
    {
        // A record is two 32-bit numbers, the parameter's position and the compute buffer's id.
        // The list has no count: a position outside the parameter array ends it, so 0, 7, -1 binds
        // id 7 once and stops. memcpy is used because the block need not be aligned.
        int32_t position = -1;
        memcpy(&position, p, 4);
        if (position < 0 || (size_t)position >= buffers.size())
            return;
        int32_t id = 0;
        memcpy(&id, p + 4, 4);
        p += 8;
        const GpuProgramBufferParam& param = buffers[position];
        BindComputeBuffer(id, (uint32_t)param.binding, ComputeBufferCounter{param.counterBinding, param.counterOffset},
                          true, false);
    }
}

// Where the six object and camera matrices of the bound program go: a plain uniform, or
// the constant buffer of the set holding them.
void GfxDeviceGLES::BuildBuiltinMatrixTable()
{
    const GpuProgramParameters* params = m_State.m_ProgramParams;
    for (int m = 0; m < kBuiltinObjectMatrixCount; ++m)
    {
        BuiltinMatrixUniformGLES& entry = m_BuiltinMatrixUniforms[m];
        entry = BuiltinMatrixUniformGLES{};
        if (params == nullptr)
            continue;
        // The entry points into the parameters instead of copying them, so they must stay alive
        // until the table is built again.
        entry.description = &params->GetBuiltinMatrix(m);
        entry.used = entry.description->index >= 0;
        if (!entry.used || entry.description->constantBufferRef == -1)
            continue;
        for (int b = 0; b < params->GetConstantBufferCount(); ++b)
        {
            const GpuProgramConstantBuffer& buffer = params->GetConstantBuffer(b);
            // The key holds the low 16 bits of the name and, above them, the bind index. Name
            // 0x12345 at bind index 2 gives 0x2345 | 0x20000 = 0x22345, to be compared with the
            // stored reference.
            const int32_t identity = (int32_t)(((uint32_t)buffer.nameID & 0xFFFF) | ((uint32_t)buffer.bindIndex << 16));
            if (identity == entry.description->constantBufferRef)
            {
                entry.uniformBufferIndex = m_State.m_UniformBuffers.SetBindIndex((uint32_t)buffer.nameID,
                                                                                 buffer.bindIndex, (uint32_t)buffer.size);
                break;
            }
        }
    }
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (m_State.m_Program == nullptr || m_State.m_ProgramParams == nullptr)
        return;
    // The sheet is turned into the same kind of block that SetShadersThreadable receives, holding
    // what the bound program reads. It is a local array, so both the values and the resources
    // after them must be consumed before returning.
    dynamic_array<uint8_t> block(kMemGfxDevice);
    WriteSheetParameterValues(*m_State.m_ProgramParams, properties, block);
    if (block.empty())
        return;
    const uint8_t* rest =
        const_cast<GlslGpuProgramGLES*>(m_State.m_Program)->ApplyValues(m_GL, m_State, *m_State.m_ProgramParams, block.data());
    BindProgramResources(*m_State.m_ProgramParams, rest);
}

void GfxDeviceGLES::SetConstantBufferInfo(int nameId, int size, const void* data)
{
    if (size > 0)
        m_State.m_UniformBuffers.AddBuffer((uint32_t)nameId, (uint32_t)size, data);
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
        // Incomplete primitives are rounded away: 10 vertices of topology 0 make 3, and 10 of
        // topology 2 make 10 / 4 * 2 = 4, two triangles for each full group of four. Strips guard
        // against counts too short for one primitive, where the unsigned subtraction would wrap.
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

void GfxDeviceGLES::UploadBuiltinMatrix(int index, const Matrix4x4f& matrix)
{
    const BuiltinMatrixUniformGLES& entry = m_BuiltinMatrixUniforms[index];
    if (!entry.used)
        return;
    const GpuProgramBuiltinMatrix& builtin = *entry.description;
    // `index` has two meanings: a place inside the constant buffer on the first path, a uniform
    // location on the other two. 64 bytes are the 16 floats of the matrix. A nonzero flag marks a
    // matrix declared as an array of four vectors, which glUniformMatrix4fv can't set.
    if (entry.uniformBufferIndex != -1)
        m_State.m_UniformBuffers.SetData(entry.uniformBufferIndex, (uint32_t)builtin.index, matrix.GetPtr(), 64);
    else if (builtin.flag != 0)
        m_GL.gl.glUniform4fv(builtin.index, 4, matrix.GetPtr());
    else
        m_GL.gl.glUniformMatrix4fv(builtin.index, 1, GL_FALSE, matrix.GetPtr());
}

void GfxDeviceGLES::BeforeDrawCall()
{
    // Targets are only recorded when they are set, so this is where they really get bound, before
    // any state of the draw depends on them.
    GetFramebufferCache().ApplyPending();
    if (m_State.m_ProgramParams != nullptr)
    {
        if (m_State.m_BuiltinsDirty)
        {
            UploadBuiltinMatrix(kShaderObjectMatObjectToWorld, m_WorldMatrix);
            // The inverse is worked out only if the program reads it, which saves an inversion for
            // each object with shaders that don't.
            if (m_BuiltinMatrixUniforms[kShaderObjectMatWorldToObject].used)
            {
                Matrix4x4f inverse;
                Matrix4x4f::InvertGeneral3D(m_WorldMatrix, inverse);
                UploadBuiltinMatrix(kShaderObjectMatWorldToObject, inverse);
            }
        }
        // A program bound since the last draw has not seen the camera matrices either.
        const uint32_t dirty = m_BuiltinDirtyFlags;
        const BuiltinShaderParamValues& values = GetBuiltinParamValues();
        if (dirty != 0 || m_State.m_BuiltinsDirty)
        {
            UploadBuiltinMatrix(kShaderObjectMatView, values.GetMatrix(kShaderMatView));
            UploadBuiltinMatrix(kShaderObjectMatInverseView, values.GetMatrix(kShaderMatInverseView));
            UploadBuiltinMatrix(kShaderObjectMatProjection, values.GetMatrix(kShaderMatProjection));
            UploadBuiltinMatrix(kShaderObjectMatViewProjection, values.GetMatrix(kShaderMatViewProjection));
            // The camera flags are cleared only when a program could take the values. Without one
            // they stay set for a later draw.
            m_BuiltinDirtyFlags = 0;
        }
    }
    m_State.m_BuiltinsDirty = false;
    // UploadBuiltinMatrix may have written into these constant buffers, so the upload has to come
    // after the matrices.
    m_State.m_UniformBuffers.UploadAndBind();
    if (GetGraphicsCaps().hasComputeShaders)
    {
        BindRandomWriteTargets();
        FlushBarriers();
    }
}

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                const DrawBuffersRange* drawRanges, int drawRangeCount,
                                VertexDeclaration* vertexDeclaration, uint32_t)
{
    if (vertexDeclaration == nullptr || drawRanges == nullptr || drawRangeCount <= 0)
        return;
    // Default vertex data must be long enough for the largest range, as one binding can serve
    // several: ranges of 100 and 300 vertices ask for 300.
    uint32_t maxVertices = 0;
    for (int r = 0; r < drawRangeCount; ++r)
        if (drawRanges[r].vertexCount > maxVertices)
            maxVertices = drawRanges[r].vertexCount;
    const bool baseVertexDraws = GetGraphicsCaps().gl.hasDrawBaseVertex;
    if (baseVertexDraws)
        BindVertexAttributes(vertexStreams, streamCount, vertexDeclaration, 0, maxVertices);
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
            // Without base-vertex draws the base goes into the attribute offsets, and the draw
            // itself is given 0. Attributes are bound again only when the base changes: bases 0,
            // 0, 500 need two bindings for three draws.
            if (!bound || boundBase != range.baseVertex)
            {
                BindVertexAttributes(vertexStreams, streamCount, vertexDeclaration, range.baseVertex, maxVertices);
                bound = true;
                boundBase = range.baseVertex;
            }
            baseVertex = 0;
        }
        const bool points = range.topology == 5 && GetGraphicsCaps().gl.enableProgramPointSize;
        if (points)
            m_GL.Enable(kGLCapProgramPointSize);
        if (indexBuffer != nullptr)
        {
            const BufferGLES* index = static_cast<const BufferGLES*>(indexBuffer);
            m_GL.BindElementArrayBuffer(index->data != nullptr ? index->data->GetName() : 0);
            m_GL.DrawElements(range.topology, range.firstIndexByte, (int32_t)range.indexCount, baseVertex, instances);
        }
        else
            m_GL.DrawArrays(range.topology, (int32_t)range.firstVertex, (int32_t)range.vertexCount, instances);
        if (points)
            m_GL.Disable(kGLCapProgramPointSize);

        const uint32_t counted = indexBuffer != nullptr ? range.indexCount : range.vertexCount;
        // An instance count of 0 means a plain draw and is counted as one. 36 indices of topology
        // 0 drawn 10 times add 12 * 10 = 120 primitives.
        const uint64_t countedInstances = range.instanceCount == 0 ? 1 : range.instanceCount;
        const uint64_t primitives = PrimitiveCount(range.topology, counted) * countedInstances;
        ++counters.drawCalls;
        counters.triangles += primitives;
        counters.secondTriangles += primitives;
        counters.vertices += (uint64_t)range.vertexCount * countedInstances;
        // A batch is counted once per call, while drawCalls grows with each range.
        if (r == 0)
            ++counters.batches;
    }
    MarkDrawBuffersUsed(indexBuffer, vertexStreams, streamCount);
}

// Must run after the draw is issued. The marks are what make IsInUse hold, so that EnsureStorage
// picks other storage for the next write instead of touching data the GPU is still reading.
void GfxDeviceGLES::MarkDrawBuffersUsed(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount)
{
    if (indexBuffer != nullptr && static_cast<BufferGLES*>(indexBuffer)->data != nullptr)
        static_cast<BufferGLES*>(indexBuffer)->data->MarkUsed();
    for (int s = 0; s < streamCount; ++s)
        if (vertexStreams[s].buffer != nullptr && static_cast<BufferGLES*>(vertexStreams[s].buffer)->data != nullptr)
            static_cast<BufferGLES*>(vertexStreams[s].buffer)->data->MarkUsed();
    m_State.m_UniformBuffers.MarkUsed();
    AfterDrawCall();
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                        VertexDeclaration* vertexDeclaration, int topology, ComputeBufferID argsBuffer,
                                        uint32_t argsOffset)
{
    const uint32_t arguments = IndirectArgumentsBuffer(argsBuffer);
    if (arguments == 0 || vertexDeclaration == nullptr)
        return;
    // Set ahead of BeforeDrawCall, because that is where the barriers are flushed, and the GPU
    // must see finished arguments before it reads them for the draw.
    m_State.m_BarrierMask = kBarrierMaskIndirectDraw;
    if (GetGraphicsCaps().gl.hasDrawBaseVertex)
        BindVertexAttributes(vertexStreams, streamCount, vertexDeclaration, 0, 0);
    BeforeDrawCall();
    const bool points = topology == 5 && GetGraphicsCaps().gl.enableProgramPointSize;
    if (points)
        m_GL.Enable(kGLCapProgramPointSize);
    if (indexBuffer != nullptr)
    {
        const BufferGLES* index = static_cast<const BufferGLES*>(indexBuffer);
        m_GL.BindElementArrayBuffer(index->data != nullptr ? index->data->GetName() : 0);
        m_GL.DrawElementsIndirect(topology, arguments, argsOffset);
    }
    else
        m_GL.DrawArraysIndirect(topology, arguments, argsOffset);
    if (points)
        m_GL.Disable(kGLCapProgramPointSize);
    MarkDrawBuffersUsed(indexBuffer, vertexStreams, streamCount);
}
