/*
 * Keeps GPU buffers writable by the CPU while the GPU may still be reading them. Whole and partial
 * writes go through Map, which picks the region and brings the old bytes along when it has to
 * move; Stamp and Unmap then close the write. Compute buffers add retained command buffers as
 * markers of GPU writes, which the GPU-use notes set and the CPU reads and writes wait on and
 * clear. The functions that take an id look the buffer up in the context and forward to it.
 */
#include "Runtime/GfxDevice/metal/BufferMetal.h"

#include <stdio.h>
#include <string.h>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"

// [SECTION] Buffers
BufferMetal::BufferMetal(MetalDeviceContext& context, const GfxBufferDesc& desc, const void* initialData, bool notOwned,
                         bool compute)
    : GfxBuffer(desc),
      m_Context(context),
      m_Storage(),
      m_Allocator(nullptr),
      m_MappedOffset(-1),
      m_MappedSize(-1),
      m_Relocated(false),
      m_Label(nullptr),
      m_Dynamic(!notOwned && desc.usage != 0),
      m_OwnsStorage(!notOwned),
      m_FullSize(0)
{
    if (m_Desc.size == 0)
    {
        ErrorString("Metal: buffer with 0 size was requested\n");
        m_Desc.size = 1;
    }
    // A compute buffer of 64 bytes gets a region of 68, the first 4 for the counter.
    m_FullSize = m_Desc.size + (compute ? 4 : 0);
    if (!m_OwnsStorage)
        return;
    const bool isStatic = desc.usage == 0;
    m_Allocator = new MetalScratchBuffer(context, compute ? 4 : 1, (uint32_t)m_FullSize, isStatic ? 1 : 16, isStatic ? 1 : 4);
    // A dynamic buffer with initial data skips this: m_Storage.buffer is still null, so Map
    // allocates the region during WriteWhole and a second one is not needed.
    if (initialData == nullptr || isStatic)
        m_Allocator->Allocate((uint32_t)m_FullSize, &m_Storage, 1);
    if (initialData != nullptr)
        WriteWhole(initialData);
}

BufferMetal::~BufferMetal()
{
    ReleaseAllocation(m_Storage);
    delete m_Allocator;
}

void BufferMetal::Stamp() { m_Storage.frame = m_Context.GetFrame(); }

void BufferMetal::Relabel()
{
    if (m_Storage.buffer != nullptr)
        m_Storage.buffer->SetLabel(m_Label);
}

void* BufferMetal::Map(uint64_t offset, uint64_t size)
{
    // An offset past the end makes size 0 here and the next test rejects it: with m_FullSize 68
    // and offset 80, 80 + 0 > 68.
    if (size == 0)
        size = m_FullSize > offset ? m_FullSize - offset : 0;
    if (offset + size > m_FullSize)
    {
        ErrorString("Metal: buffer write outside the buffer");
        return nullptr;
    }
    // With last completed frame 5, a region stamped 5 or later is replaced, while one stamped 4 is
    // written in place.
    if (m_Dynamic && (m_Storage.buffer == nullptr || m_Storage.frame >= m_Context.GetLastCompletedFrame()))
    {
        // The GPU may still read the region: move the data to a fresh one.
        MetalAllocation fresh = {};
        m_Allocator->BeginFrame();
        if (m_Allocator->Allocate((uint32_t)m_FullSize, &fresh, 1) == nullptr)
        {
            ErrorString("Metal: could not allocate buffer storage");
            return nullptr;
        }
        // The caller may write only part of the buffer, so the old bytes come along before their
        // region is released.
        if (m_Storage.buffer != nullptr)
        {
            const uint32_t bytes = m_Storage.size < fresh.size ? m_Storage.size : fresh.size;
            memcpy(fresh.contents + fresh.offset, m_Storage.contents + m_Storage.offset, bytes);
        }
        ReleaseAllocation(m_Storage);
        m_Storage = fresh;
        m_Relocated = true;
        Relabel();
    }
    if (m_Storage.buffer == nullptr)
        return nullptr;
    m_MappedOffset = (int64_t)offset;
    m_MappedSize = (int64_t)size;
    return m_Storage.contents + m_Storage.offset + offset;
}

void BufferMetal::Unmap()
{
    m_MappedOffset = -1;
    m_MappedSize = -1;
}

void BufferMetal::WriteWhole(const void* data)
{
    void* destination = Map(0, m_FullSize);
    if (destination == nullptr)
        return;
    memcpy(destination, data, m_FullSize);
    // The stamp has to follow Map. Set earlier, it would show Map the current frame and make a
    // dynamic buffer relocate on every write.
    Stamp();
    Unmap();
    m_Relocated = false;
}

void BufferMetal::Update(const void* data)
{
    if (data == nullptr)
        return;
    m_Context.CountUpload(m_Desc.target, m_Desc.size);
    WriteWhole(data);
}

void* BufferMetal::BeginWrite(uint64_t offset, uint64_t size)
{
    m_Context.CountUpload(m_Desc.target, size != 0 ? size : m_Desc.size);
    return Map(offset, size);
}

void BufferMetal::EndWrite(uint64_t)
{
    Stamp();
    Unmap();
}

mtl::Buffer* BufferMetal::GetNativeBuffer()
{
    // Handing the buffer out counts as GPU use in this frame, so the next Map of a dynamic buffer
    // relocates and leaves the returned pointer behind.
    Stamp();
    return m_Storage.buffer;
}

void BufferMetal::SetName(const char* name)
{
    m_Label = name;
    Relabel();
}

// [SECTION] Compute buffers
ComputeBufferMetal::ComputeBufferMetal(MetalDeviceContext& context, uint64_t size, bool hasCounter, int id)
    : BufferMetal(context, GfxBufferDesc{size, 0, 1, 0, 0}, nullptr, false, true),
      m_DataOffset(kDataOffset),
      m_LastDataWriter(nullptr),
      m_LastCounterWriter(nullptr),
      m_WritePending(false),
      m_HasCounter(hasCounter)
{
    snprintf(m_LabelText, sizeof(m_LabelText), "Compute_%d", id);
    // The label points into this object, so it lives as long as the buffer does; id 7 gives
    // Compute_7.
    m_Label = m_LabelText;
    Relabel();
    if (m_Storage.buffer != nullptr)
        memset(m_Storage.contents + m_Storage.offset, 0, m_FullSize);
}

ComputeBufferMetal::~ComputeBufferMetal()
{
    objc::Release(m_LastDataWriter);
    objc::Release(m_LastCounterWriter);
}

void ComputeBufferMetal::WaitForGpuWrites(mtl::CommandBuffer*& writer)
{
    if (writer == nullptr)
        return;
    if (writer->GetStatus() < mtl::kStatusCommitted)
    {
        // The writer is the frame's current command buffer: hand it to the GPU now.
        m_Context.EndRenderPass();
        // Cleared so that the test further down does not commit a second time.
        m_WritePending = false;
        m_Context.CommitCommandBuffer(false);
    }
    // Committed and scheduled buffers are still under way; Metal's later statuses, completed and
    // error, end the wait.
    while (writer->GetStatus() <= mtl::kStatusScheduled)
        writer->WaitUntilCompleted();
    // Still set only when the writer was already committed on entry; later GPU use may then sit in
    // the current command buffer, so that one is committed too.
    if (m_WritePending)
    {
        m_Context.EndRenderPass();
        m_Context.CommitCommandBuffer(true);
        m_WritePending = false;
    }
    objc::Release(writer);
    writer = nullptr;
}

void ComputeBufferMetal::SetData(const void* source, uint64_t size)
{
    WaitForGpuWrites(m_LastDataWriter);
    // Map may move the whole region, counter included, so both writers must be finished before the
    // copy.
    WaitForGpuWrites(m_LastCounterWriter);
    void* destination = Map((uint64_t)m_DataOffset, size);
    if (destination == nullptr)
        return;
    memcpy(destination, source, size);
    Stamp();
    Unmap();
}

void ComputeBufferMetal::GetData(void* destination, uint64_t size)
{
    WaitForGpuWrites(m_LastDataWriter);
    if (m_Storage.buffer == nullptr)
        return;
    // With a storage size of 68, 64 bytes are readable; a request for 100 copies 64 and leaves the
    // last 36 of destination untouched.
    const uint64_t available = m_Storage.size - kDataOffset;
    memcpy(destination, m_Storage.contents + m_Storage.offset + m_DataOffset, size < available ? size : available);
}

void ComputeBufferMetal::SetCounterValue(uint32_t value)
{
    if (!m_HasCounter)
        return;
    WaitForGpuWrites(m_LastCounterWriter);
    void* destination = Map(0, 4);
    if (destination == nullptr)
        return;
    memcpy(destination, &value, 4);
    Stamp();
    Unmap();
}

namespace
{
    void SetWriter(mtl::CommandBuffer*& slot, mtl::CommandBuffer* writer)
    {
        // Retain comes first because slot may already hold writer, and releasing its last
        // reference would destroy it.
        objc::Retain(writer);
        objc::Release(slot);
        slot = writer;
    }
}

void ComputeBufferMetal::NoteGpuUse(bool writes)
{
    if (writes)
    {
        m_WritePending = true;
        SetWriter(m_LastDataWriter, m_Context.GetCommandBuffer());
    }
    // Any use of a buffer with a counter is taken as a counter write, even when writes is false.
    if (m_HasCounter)
    {
        m_WritePending = true;
        SetWriter(m_LastCounterWriter, m_Context.GetCommandBuffer());
    }
}

void ComputeBufferMetal::NoteCounterCopyTarget()
{
    m_WritePending = true;
    // The copied count lands in this buffer's data, so GetData has to wait for it through the data
    // writer.
    SetWriter(m_LastDataWriter, m_Context.GetCommandBuffer());
}

// [SECTION] Compute buffer slots
void MetalCreateComputeBuffer(MetalDeviceContext& context, int id, uint32_t count, uint32_t stride, uint32_t flags)
{
    if (context.FindComputeBuffer(id) != nullptr)
        return;
    const bool hasCounter = (flags & (kComputeBufferAppend | kComputeBufferCounter)) != 0;
    context.AddComputeBuffer(id, new ComputeBufferMetal(context, (uint64_t)count * stride, hasCounter, id));
}

void MetalDestroyComputeBuffer(MetalDeviceContext& context, int id) { delete context.RemoveComputeBuffer(id); }

void MetalSetComputeBufferData(MetalDeviceContext& context, int id, const void* source, uint64_t size)
{
    if (ComputeBufferMetal* buffer = context.FindComputeBuffer(id))
        buffer->SetData(source, size);
}

void MetalGetComputeBufferData(MetalDeviceContext& context, int id, void* destination, uint64_t size)
{
    if (ComputeBufferMetal* buffer = context.FindComputeBuffer(id))
        buffer->GetData(destination, size);
}

void MetalSetComputeBufferCounterValue(MetalDeviceContext& context, int id, uint32_t value)
{
    if (ComputeBufferMetal* buffer = context.FindComputeBuffer(id))
        buffer->SetCounterValue(value);
}

void MetalCopyComputeBufferCount(MetalDeviceContext& context, int sourceId, int destinationId, uint32_t destinationOffset)
{
    ComputeBufferMetal* source = context.FindComputeBuffer(sourceId);
    ComputeBufferMetal* destination = context.FindComputeBuffer(destinationId);
    if (source == nullptr || destination == nullptr)
        return;
    // Metal allows one open encoder per command buffer, so the render pass ends before the blit
    // begins.
    context.EndRenderPass();
    mtl::BlitCommandEncoder* blit = context.BeginBlit();
    if (blit == nullptr)
        return;
    const MetalAllocation& from = source->GetStorage();
    const MetalAllocation& to = destination->GetStorage();
    // destinationOffset counts from the data: 8 becomes byte 12 of the region, past the
    // destination's own counter.
    blit->CopyBuffer(from.buffer, from.offset, to.buffer, (uint64_t)destinationOffset + 4 + to.offset, 4);
    context.EndEncoding();
    destination->NoteCounterCopyTarget();
}

mtl::Buffer* MetalGetNativeComputeBufferPointer(MetalDeviceContext& context, int id)
{
    ComputeBufferMetal* buffer = context.FindComputeBuffer(id);
    return buffer != nullptr ? buffer->GetNativeBuffer() : nullptr;
}

void MetalBindComputeBuffer(MetalDeviceContext& context, int id, int stage, int index, bool writes)
{
    ComputeBufferMetal* buffer = context.FindComputeBuffer(id);
    if (buffer == nullptr)
        return;
    buffer->Stamp();
    // The region starts the buffer's own allocation (its scratch holds exactly one).
    context.BindStageBuffer(stage, buffer->GetStorage().buffer, buffer->GetStorage().offset, index);
    buffer->NoteGpuUse(writes);
}
