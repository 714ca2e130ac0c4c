// The GLES device's compute: programs, compute and constant buffers with their counters,
// random-write targets, dispatches, procedural and indirect draws, and the lazy memory
// barriers. Every resource keeps the epoch of its last GPU write; a barrier kind is issued
// only when something reads a resource written after that kind's last barrier.
#include <string.h>

#include <iterator>
#include <map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

namespace
{
    // The index is the barrier kind, so the order has to follow the kBarrier constants. The epochs
    // are kept per kind under the same index.
    constexpr uint32_t kBarrierBits[kBarrierKindCount] = {
        GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT,  // 0
        GL_ELEMENT_ARRAY_BARRIER_BIT,        // 1
        GL_UNIFORM_BARRIER_BIT,              // 2
        GL_TEXTURE_FETCH_BARRIER_BIT,        // 3
        GL_SHADER_IMAGE_ACCESS_BARRIER_BIT,  // 4
        GL_COMMAND_BARRIER_BIT,              // 5
        GL_PIXEL_BUFFER_BARRIER_BIT,         // 6
        GL_TEXTURE_UPDATE_BARRIER_BIT,       // 7
        GL_BUFFER_UPDATE_BARRIER_BIT,        // 8
        GL_FRAMEBUFFER_BARRIER_BIT,          // 9
        GL_TRANSFORM_FEEDBACK_BARRIER_BIT,   // 10
        GL_ATOMIC_COUNTER_BARRIER_BIT,       // 11
        GL_SHADER_STORAGE_BARRIER_BIT,       // 12
    };
    static_assert(std::size(kBarrierBits) == kBarrierKindCount);
    // The masks name the kinds that matter to each sort of work. 0x3C2F for draws leaves out the
    // command bit 0x40, which 0x3C6F adds for indirect draws; 0x382C for dispatches also drops
    // vertex attributes, indices and the framebuffer.
    static_assert(kBarrierMaskDraw == 0x3C2F && kBarrierMaskIndirectDraw == 0x3C6F && kBarrierMaskDispatch == 0x382C);

    enum
    {
        kCounterBufferBytes = 1024,
        // 1024 / 4 = 256 counters can be live in the shared counter buffer at one time.
        kCounterSlots = kCounterBufferBytes / 4,
        kUsageConstant = 8,
        kUsageCompute = 9,
        kUsageCounter = 10,
        kFlagCounter = 6,         // append or counter buffers
        kFlagIndirectArgs = 256,  // read by indirect commands
        kTextureViewRow = 24,     // R32F
    };

    // CreateComputeProgram hands out a pointer to this as an opaque ComputeProgram*, and the other
    // methods cast it back.
    struct ComputeProgramGLES
    {
        uint32_t program;
    };

    TextureGLES* FindTexture(TextureID id)
    {
        return id != 0 ? static_cast<TextureGLES*>(TextureIdMap::Find(id)) : nullptr;
    }

    uint32_t NameOf(const DataBufferGLES* buffer)
    {
        return buffer != nullptr ? buffer->GetName() : 0;
    }
}

struct ComputeBufferGLES
{
    // Pooled storage that SetComputeBufferData may swap for another buffer, so the GL name is
    // looked up at each use and not remembered.
    DataBufferGLES* m_Data = nullptr;
    // Count times stride is the size in bytes that reads and count copies are held to, whatever
    // the size of the pooled storage.
    uint64_t m_Count = 0;
    uint64_t m_Stride = 0;
    uint32_t m_Flags = 0;
    // The barrier epoch of the last write. A barrier kind whose last barrier is older than this
    // still has to be issued before the data is read that way.
    uint64_t m_LastWriteEpoch = 0;
    // Four bytes that keep the counter's value while the buffer owns no slot in the shared counter
    // buffer. Null unless the flags ask for a counter.
    DataBufferGLES* m_Counter = nullptr;
    // Stays -1 until the buffer is first bound with a counter; until then CopyComputeBufferCount
    // does nothing.
    int32_t m_CounterBinding = -1;
    uint32_t m_CounterOffset = 0;
    // A claim that holds only while counterOwners names this buffer for the slot, which is what
    // Owns checks.
    int32_t m_CounterSlot = -1;
    uint64_t m_CounterEpoch = 0;
    // The texture that shows the buffer to shaders as texels, made the first time a binding asks
    // for a view. 0 means none.
    TextureID m_TextureView = 0;
};

// Ownership of counter slots is recorded on both sides, in counterOwners and in each buffer's
// m_CounterSlot. Code that moves a counter has to change both, or Owns answers wrongly.
struct ComputeResourcesGLES
{
    std::map<ComputeBufferID, ComputeBufferGLES*> buffers;
    std::map<ComputeBufferID, DataBufferGLES*> constantBuffers;
    DataBufferGLES* counterBuffer = nullptr;
    ComputeBufferID counterOwners[kCounterSlots] = {};

    ComputeBufferGLES* Find(ComputeBufferID id) const
    {
        const auto found = buffers.find(id);
        return found != buffers.end() ? found->second : nullptr;
    }
    bool Owns(const ComputeBufferGLES& buffer, ComputeBufferID id) const
    {
        return buffer.m_CounterSlot >= 0 && counterOwners[buffer.m_CounterSlot] == id;
    }
};

// Creates the tables on first use. Methods that merely look something up test m_Compute for null
// instead, so a query on an unused device allocates nothing.
ComputeResourcesGLES& GfxDeviceGLES::Compute()
{
    if (m_Compute == nullptr)
        m_Compute = MORVA_NEW(ComputeResourcesGLES, kMemGfxDevice)();
    return *m_Compute;
}

void GfxDeviceGLES::ReleaseComputeResources()
{
    if (m_Compute == nullptr)
        return;
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    for (auto& entry : m_Compute->buffers)
    {
        // The texture view refers to the data buffer's storage, so it goes before that storage
        // returns to the pool.
        if (entry.second->m_TextureView != 0)
            DeleteTexture(entry.second->m_TextureView);
        pool.Release(entry.second->m_Data);
        if (entry.second->m_Counter != nullptr)
            pool.Release(entry.second->m_Counter);
        MORVA_DELETE(entry.second, kMemGfxDevice);
    }
    for (auto& entry : m_Compute->constantBuffers)
        pool.Release(entry.second);
    if (m_Compute->counterBuffer != nullptr)
        pool.Release(m_Compute->counterBuffer);
    MORVA_DELETE(m_Compute, kMemGfxDevice);
    // With the pointer null, a later Compute() starts again with empty tables.
    m_Compute = nullptr;
}

// [SECTION] Barriers
void GfxDeviceGLES::OweBarrier(int kind, uint64_t epoch)
{
    if (m_State.m_LastBarrierEpoch[kind] < epoch)
        m_State.m_PendingBarriers |= kBarrierBits[kind];
}

// Issues the barrier at once, for work the CPU side starts right away such as a copy or a map,
// which passes through no FlushBarriers. The kind's pending bit is cleared too, so the next flush
// doesn't repeat it.
void GfxDeviceGLES::IssueBarrier(int kind, uint64_t epoch)
{
    if (!GetGraphicsCaps().hasComputeShaders || m_State.m_LastBarrierEpoch[kind] >= epoch)
        return;
    m_GL.gl.glMemoryBarrier(kBarrierBits[kind]);
    // The barrier is recorded at the current epoch and the epoch then moves on, so a write marked
    // later compares as newer and needs a barrier of its own.
    m_State.m_LastBarrierEpoch[kind] = m_State.m_BarrierEpoch++;
    m_State.m_PendingBarriers &= ~kBarrierBits[kind];
}

// The write is dated one epoch ahead because the shader has not run yet. Callers owe their
// barriers first: after this call the comparison would be against the coming write instead of the
// previous one.
void GfxDeviceGLES::MarkWritten(uint64_t& epoch)
{
    epoch = m_State.m_BarrierEpoch + 1;
    m_State.m_WritePending = true;
}

void GfxDeviceGLES::FlushBarriers()
{
    if (m_State.m_PendingBarriers != 0)
    {
        // Kinds outside the mask stay pending: a framebuffer barrier owed before a dispatch is
        // kept for a later draw.
        const uint32_t bits = m_State.m_PendingBarriers & m_State.m_BarrierMask;
        if (bits != 0)
            m_GL.gl.glMemoryBarrier(bits);
        for (int kind = 0; kind < kBarrierKindCount; ++kind)
            if ((bits & kBarrierBits[kind]) != 0)
                m_State.m_LastBarrierEpoch[kind] = m_State.m_BarrierEpoch;
        m_State.m_PendingBarriers &= ~bits;
        ++m_State.m_BarrierEpoch;
        m_State.m_BarrierMask = kBarrierMaskDraw;
    }
    // The work about to run wrote at m_BarrierEpoch + 1: later barriers must reach past it,
    // so the epoch moves there.
    if (m_State.m_WritePending)
    {
        // Say the epoch is 5 and a buffer was marked at 6. With nothing pending the epoch moves to
        // 6 here. A later read finds the last barrier older than 6 and owes one; that flush
        // records 6, and further reads owe nothing.
        ++m_State.m_BarrierEpoch;
        m_State.m_WritePending = false;
    }
}

// [SECTION] Binding
void GfxDeviceGLES::BindImageTexture(int unit, TextureID texture)
{
    TextureGLES* record = FindTexture(texture);
    if (record == nullptr || record->m_GLName == 0 || record->m_GLName == kGLInvalidName)
        return;
    OweBarrier(kBarrierShaderImageAccess, record->m_LastWriteEpoch);
    MarkWritten(record->m_LastWriteEpoch);
    // Binds level 0 with all its layers, for writing only. The format is the one stored in the
    // texture's record, which has to match what the shader's image declares.
    m_GL.gl.glBindImageTexture((GLuint)unit, record->m_GLName, 0, GL_TRUE, 0, GL_WRITE_ONLY, record->m_ImageFormat);
}

// Binds the buffer as storage or through a texture view, owes the barriers for its last write,
// then gives its counter a cell in the shared counter buffer. An unknown id or an id of 0 leaves
// the bindings as they were.
void GfxDeviceGLES::BindComputeBuffer(ComputeBufferID id, uint32_t binding, ComputeBufferCounter counter, bool used,
                                      bool written)
{
    ComputeResourcesGLES& compute = Compute();
    ComputeBufferGLES* buffer = id != 0 ? compute.Find(id) : nullptr;
    if (buffer == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (binding != kComputeBindingNone)
    {
        // Flag bits in the binding select a view; the low bits then hold the texture or image
        // unit. Without texture buffer support a view binding binds nothing, but the barriers and
        // the counter below are still handled.
        const bool views = (binding & (kComputeBindingTextureView | kComputeBindingImageView)) != 0;
        if (views && caps.gl.hasTextureBuffer)
        {
            if (buffer->m_TextureView == 0)
            {
                // The view is made once and kept. It has to follow the data buffer, so
                // SetComputeBufferData attaches it again after swapping the storage.
                buffer->m_TextureView = CreateTextureID();
                TextureGLES* view = EnsureTexture(buffer->m_TextureView, GL_TEXTURE_BUFFER);
                m_GL.AttachTextureBuffer(view->m_GLName, kTextureViewRow, NameOf(buffer->m_Data));
                // BindImageTexture passes this format to GL, so it is taken from the same row the
                // view was attached with.
                view->m_ImageFormat = m_GL.GetFormatRow(kTextureViewRow).internalFormat;
            }
            TextureGLES* view = FindTexture(buffer->m_TextureView);
            if ((binding & kComputeBindingTextureView) != 0)
            {
                OweBarrier(kBarrierTextureFetch, buffer->m_LastWriteEpoch);
                if (view != nullptr)
                    m_State.SetTextureUnit(view->m_GLName, GL_TEXTURE_BUFFER, (int)(binding & 0xFFFF), 4);
            }
            else
                BindImageTexture((int)(binding & 0x3FFFFFFF), buffer->m_TextureView);
        }
        else if (!views)
            m_GL.BindShaderStorageBuffer(binding, NameOf(buffer->m_Data));
    }
    if (used && buffer->m_Data != nullptr)
        buffer->m_Data->MarkUsed();
    OweBarrier(kBarrierShaderStorage, buffer->m_LastWriteEpoch);
    // Ordinary draws and dispatches leave the command bit out of their mask, so this stays pending
    // until an indirect command lets it through.
    if ((buffer->m_Flags & kFlagIndirectArgs) != 0)
        OweBarrier(kBarrierCommand, buffer->m_LastWriteEpoch);
    // Marked after the barriers above were owed, so those are measured against the earlier write
    // and not against the one this binding announces.
    if (written)
    {
        MarkWritten(buffer->m_LastWriteEpoch);
        if (buffer->m_Data != nullptr)
            buffer->m_Data->MarkWritten();
    }
    // A negative binding or offset means that the shader uses no counter with this buffer.
    if (counter.binding < 0 || counter.offset < 0)
        return;
    // Slots are 4-byte cells of a 1024-byte buffer: an offset elsewhere names none.
    if (counter.offset >= kCounterBufferBytes || (counter.offset & 3) != 0)
    {
        ErrorString(Format("Compute buffer counter offset %u is out of range", (unsigned)counter.offset).c_str());
        return;
    }
    buffer->m_CounterBinding = counter.binding;
    buffer->m_CounterOffset = (uint32_t)counter.offset;
    if (compute.counterBuffer == nullptr)
        compute.counterBuffer = DataBufferPoolGLES::Get().Acquire(kCounterBufferBytes, kUsageCounter, true);
    // The byte offset picks the cell: offset 12 is slot 3, bytes 12 to 15.
    const int slot = counter.offset / 4;
    const ComputeBufferID owner = compute.counterOwners[slot];
    // Another buffer holds the cell. Its value is saved to its own four bytes first, so it can be
    // put back when that buffer is bound again.
    if (owner != 0 && owner != id)
    {
        if (ComputeBufferGLES* other = compute.Find(owner))
        {
            // Issued now and not owed, because the copy below runs before the next flush.
            IssueBarrier(kBarrierAtomicCounter, other->m_CounterEpoch);
            if (other->m_Counter != nullptr)
                other->m_Counter->CopyFrom(*compute.counterBuffer, (uint64_t)slot * 4, 0, 4);
            // The former owner loses its claim, so its next bind loads the value from its own
            // storage again.
            other->m_CounterSlot = -1;
        }
        compute.counterOwners[slot] = 0;
    }
    // The buffer is new to this slot, so its value has to be brought in: from the slot it still
    // owns elsewhere, or else from its own storage. With neither, the cell keeps the value it has.
    if (compute.counterOwners[slot] != id)
    {
        IssueBarrier(kBarrierAtomicCounter, buffer->m_CounterEpoch);
        if (compute.Owns(*buffer, id))
            compute.counterBuffer->CopyFrom(*compute.counterBuffer, (uint64_t)buffer->m_CounterSlot * 4,
                                            (uint64_t)slot * 4, 4);
        else if (buffer->m_Counter != nullptr)
            compute.counterBuffer->CopyFrom(*buffer->m_Counter, 0, (uint64_t)slot * 4, 4);
    }
    else
        OweBarrier(kBarrierAtomicCounter, buffer->m_CounterEpoch);
    buffer->m_CounterEpoch = m_State.m_BarrierEpoch;
    // The old slot is freed only after its value was copied, and before m_CounterSlot changes,
    // since Owns looks at the old number. Going from slot 3 to slot 5 clears owner 3 here, then
    // sets owner 5.
    if (buffer->m_CounterSlot != slot && compute.Owns(*buffer, id))
        compute.counterOwners[buffer->m_CounterSlot] = 0;
    compute.counterOwners[slot] = id;
    buffer->m_CounterSlot = slot;
    // The whole counter buffer is bound; the offset declared in the shader selects the cell.
    m_GL.BindAtomicCounterBuffer((uint32_t)counter.binding, compute.counterBuffer->GetName());
}

void GfxDeviceGLES::BindRandomWriteTargets()
{
    const GpuProgramParameters* params = m_State.m_ProgramParams;
    // Without program parameters the count is 0, so buffer targets are skipped while texture
    // targets are still bound.
    const int bufferParams = params != nullptr ? (int)params->GetBufferParams().size() : 0;
    for (int index = 0; index <= m_State.m_MaxRandomWriteIndex; ++index)
    {
        if (m_State.m_RandomWriteTextures[index] != 0)
            BindImageTexture(index, (TextureID)m_State.m_RandomWriteTextures[index]);
        else if (m_State.m_RandomWriteBuffers[index] != 0 && index < bufferParams)
        {
            // The target's index doubles as the position in the program's buffer parameters, which
            // is where the counter's binding and offset come from.
            const GpuProgramBufferParam& param = params->GetBufferParams()[index];
            BindComputeBuffer((ComputeBufferID)m_State.m_RandomWriteBuffers[index], (uint32_t)index,
                              ComputeBufferCounter{param.counterBinding, param.counterOffset}, true, true);
        }
    }
}

// [SECTION] Compute buffers
void* GfxDeviceGLES::GetNativeComputeBufferPointer(ComputeBufferID id)
{
    const ComputeBufferGLES* buffer = m_Compute != nullptr ? m_Compute->Find(id) : nullptr;
    // The pointer carries the GL buffer name as a number. It is no address and must not be
    // dereferenced.
    return buffer != nullptr ? reinterpret_cast<void*>((uintptr_t)NameOf(buffer->m_Data)) : nullptr;
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (!GetGraphicsCaps().hasComputeShaders || id == 0)
        return;
    // Creating under an id already in use replaces the old buffer, giving back its storage, view
    // and counter slot first.
    DestroyComputeBuffer(id);
    ComputeBufferGLES* buffer = MORVA_NEW(ComputeBufferGLES, kMemGfxDevice)();
    buffer->m_Count = count;
    buffer->m_Stride = stride;
    buffer->m_Flags = flags;
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    // The count is widened before multiplying, so 70000 elements of 65536 bytes don't wrap where
    // size_t has 32 bits.
    buffer->m_Data = pool.Acquire((uint64_t)count * stride, kUsageCompute, false);
    buffer->m_Data->EnsureSize((uint64_t)count * stride);
    if ((flags & kFlagCounter) != 0)
    {
        buffer->m_Counter = pool.Acquire(4, kUsageCompute, true);
        buffer->m_Counter->EnsureSize(4);
    }
    Compute().buffers[id] = buffer;
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID id)
{
    ComputeBufferGLES* buffer = m_Compute != nullptr ? m_Compute->Find(id) : nullptr;
    if (buffer == nullptr)
        return;
    if (buffer->m_TextureView != 0)
        DeleteTexture(buffer->m_TextureView);
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    pool.Release(buffer->m_Data);
    if (buffer->m_Counter != nullptr)
        pool.Release(buffer->m_Counter);
    // The slot is freed only if it is still this buffer's, since another buffer may have taken it
    // over in the meantime.
    if (m_Compute->Owns(*buffer, id))
        m_Compute->counterOwners[buffer->m_CounterSlot] = 0;
    m_Compute->buffers.erase(id);
    MORVA_DELETE(buffer, kMemGfxDevice);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    ComputeBufferGLES* buffer = m_Compute != nullptr && id != 0 ? m_Compute->Find(id) : nullptr;
    if (buffer == nullptr || data == nullptr)
        return;
    // Storage the GPU may still be using is exchanged for another buffer instead of being
    // overwritten, as is storage too small for the data. Otherwise the upload goes into the same
    // storage, after a barrier for earlier shader writes.
    if (buffer->m_Data->IsInUse() || buffer->m_Data->GetSize() < size)
    {
        // Never smaller than the buffer's elements, which reads and views cover.
        const uint64_t whole = buffer->m_Count * buffer->m_Stride;
        DataBufferPoolGLES::Get().Release(buffer->m_Data);
        // For 100 elements of 16 bytes and an upload of 400 bytes, the new storage has 1600 bytes.
        buffer->m_Data = DataBufferPoolGLES::Get().Acquire(size > whole ? size : whole, kUsageCompute, false);
        buffer->m_Data->EnsureSize(size > whole ? size : whole);
        // A texture view of the old storage would read the buffer that went back.
        if (buffer->m_TextureView != 0)
            if (TextureGLES* view = FindTexture(buffer->m_TextureView))
                m_GL.AttachTextureBuffer(view->m_GLName, kTextureViewRow, buffer->m_Data->GetName());
    }
    else
        IssueBarrier(kBarrierBufferUpdate, buffer->m_LastWriteEpoch);
    buffer->m_Data->Update(0, size, data);
    // The upload happens now, so it is dated with the current epoch and not one ahead as
    // MarkWritten does for work still to come.
    buffer->m_LastWriteEpoch = m_State.m_BarrierEpoch;
    OweBarrier(kBarrierBufferUpdate, buffer->m_LastWriteEpoch);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID id, void* destination, size_t size)
{
    ComputeBufferGLES* buffer = m_Compute != nullptr && id != 0 ? m_Compute->Find(id) : nullptr;
    if (buffer == nullptr || destination == nullptr)
        return;
    // Never past the buffer: the caller's size is not trusted.
    const uint64_t whole = buffer->m_Count * buffer->m_Stride;
    const uint64_t bytes = size < whole ? size : whole;
    // GL rejects mapping a range of length zero, so an empty read ends here.
    if (bytes == 0)
        return;
    // The map reads at once, so shader writes have to be made visible now and can't wait for a
    // flush.
    IssueBarrier(kBarrierBufferUpdate, buffer->m_LastWriteEpoch);
    const void* mapped = buffer->m_Data->Map(0, bytes, GL_MAP_READ_BIT);
    // If the map fails, the destination is left as the caller had it.
    if (mapped == nullptr)
        return;
    memcpy(destination, mapped, (size_t)bytes);
    buffer->m_Data->Unmap();
}

void GfxDeviceGLES::SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value)
{
    ComputeBufferGLES* buffer = m_Compute != nullptr ? m_Compute->Find(id) : nullptr;
    if (buffer == nullptr || buffer->m_Counter == nullptr)
        return;
    // The value goes to the buffer's own storage and, when it owns a slot, to the live cell as
    // well. Shaders count in the cell, so writing the storage alone would leave them with the old
    // value.
    buffer->m_Counter->Update(0, 4, &value);
    if (m_Compute->Owns(*buffer, id) && m_Compute->counterBuffer != nullptr)
        m_Compute->counterBuffer->Update((uint64_t)buffer->m_CounterSlot * 4, 4, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    ComputeBufferGLES* from = m_Compute != nullptr ? m_Compute->Find(source) : nullptr;
    ComputeBufferGLES* to = m_Compute != nullptr ? m_Compute->Find(destination) : nullptr;
    if (from == nullptr || to == nullptr || from->m_CounterBinding < 0 || m_Compute->counterBuffer == nullptr)
        return;
    // Added in 64 bits, so an offset near the top of the 32-bit range can't wrap and pass. A
    // 16-byte destination takes offsets up to 12.
    if ((uint64_t)offset + 4 > to->m_Count * to->m_Stride)
        return;
    IssueBarrier(kBarrierBufferUpdate, from->m_LastWriteEpoch);
    IssueBarrier(kBarrierAtomicCounter, from->m_CounterEpoch);
    IssueBarrier(kBarrierBufferUpdate, to->m_LastWriteEpoch);
    // The live cell is the current count while the slot is owned; after losing it, the value saved
    // in the buffer's own storage is.
    if (m_Compute->Owns(*from, source))
        to->m_Data->CopyFrom(*m_Compute->counterBuffer, (uint64_t)from->m_CounterSlot * 4, offset, 4);
    else if (from->m_Counter != nullptr)
        to->m_Data->CopyFrom(*from->m_Counter, 0, offset, 4);
}

// [SECTION] Random-write targets
void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (index < 0 || index >= kGfxMaxRandomWriteTargets)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    // The highest index ever set since the last clear bounds the loops that bind and clear.
    // Setting a target to 0 raises it too, so HasRandomWriteTargets then answers true.
    if (index > m_State.m_MaxRandomWriteIndex)
        m_State.m_MaxRandomWriteIndex = index;
    m_State.m_RandomWriteTextures[index] = (uint32_t)texture;
    // An index holds a texture or a buffer, not both: setting one drops the other.
    // BindRandomWriteTargets and ClearRandomWriteTargets rely on this.
    m_State.m_RandomWriteBuffers[index] = 0;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (index < 0 || index >= kGfxMaxRandomWriteTargets)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    if (index > m_State.m_MaxRandomWriteIndex)
        m_State.m_MaxRandomWriteIndex = index;
    m_State.m_RandomWriteBuffers[index] = (uint32_t)buffer;
    m_State.m_RandomWriteTextures[index] = 0;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int index = 0; index <= m_State.m_MaxRandomWriteIndex; ++index)
    {
        // One of the two is 0 already, so clearing the other empties the index.
        if (m_State.m_RandomWriteTextures[index] != 0)
            m_State.m_RandomWriteTextures[index] = 0;
        else
            m_State.m_RandomWriteBuffers[index] = 0;
    }
    m_State.m_MaxRandomWriteIndex = -1;
}

bool GfxDeviceGLES::HasRandomWriteTargets() const
{
    return m_State.m_MaxRandomWriteIndex != -1;
}

// [SECTION] Programs
ComputeProgram* GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size)
{
    if (!GetGraphicsCaps().hasComputeShaders || code == nullptr || size == 0)
        return nullptr;
    // The code comes with a length, and CompileShader is given a plain C string, so the copy
    // supplies the terminating zero.
    const core::string source(reinterpret_cast<const char*>(code), size);
    uint32_t shader = m_GL.CompileShader(5, source.c_str());
    if (!m_GL.CheckShader(shader))
    {
        m_GL.DeleteShader(shader);
        return nullptr;
    }
    uint32_t program = m_GL.CreateComputeProgram(shader);
    // The program keeps what it linked; the shader object is not needed any more.
    m_GL.DeleteShader(shader);
    if (!m_GL.CheckProgram(program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        m_GL.DeleteProgram(program);
        return nullptr;
    }
    ComputeProgramGLES* handle = MORVA_NEW(ComputeProgramGLES, kMemGfxDevice)();
    handle->program = program;
    return reinterpret_cast<ComputeProgram*>(handle);
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgram*& program)
{
    if (program == nullptr)
        return;
    ComputeProgramGLES* handle = reinterpret_cast<ComputeProgramGLES*>(program);
    m_GL.DeleteProgram(handle->program);
    MORVA_DELETE(handle, kMemGfxDevice);
    // The pointer is taken by reference and cleared, so destroying through the same variable twice
    // does nothing the second time.
    program = nullptr;
}

namespace
{
    // Existing entries take their reflected binding (-1 for a negative one) and those not
    // reflected go; without update the reflected entries are appended.
    void MatchBindings(dynamic_array<ComputeKernelBinding>& table, const dynamic_array<ComputeKernelBinding>& reflected,
                       bool update)
    {
        if (!update)
        {
            for (const ComputeKernelBinding& entry : reflected)
                table.push_back(entry);
            return;
        }
        // Keeps matches in place and in the table's order; kept never passes i, so no unread entry
        // is overwritten. With names A, B, C and reflected C at 2 and A at -5, the table becomes A
        // at -1 and C at 2.
        size_t kept = 0;
        for (size_t i = 0; i < table.size(); ++i)
            for (const ComputeKernelBinding& entry : reflected)
                if (entry.nameID == table[i].nameID)
                {
                    table[kept] = table[i];
                    table[kept].binding = entry.binding < 0 ? -1 : entry.binding;
                    table[kept].counter = entry.counter;
                    ++kept;
                    break;
                }
        table.resize_without_fill(kept);
    }
}

// Fills the kernel's tables from the linked program. With update set, the existing texture, image
// and buffer entries are matched by name; otherwise the tables are emptied and built from what the
// program reports.
void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgram* program, ComputeKernelRecord& kernel)
{
    if (program == nullptr)
        return;
    const uint32_t name = reinterpret_cast<ComputeProgramGLES*>(program)->program;
    if (!kernel.update)
    {
        kernel.constantBuffers.clear();
        kernel.constantBufferParams.clear();
        kernel.textures.clear();
        kernel.samplers.clear();
        kernel.buffers.clear();
        kernel.images.clear();
    }
    // Bindings and uniform locations belong to this linked program, so these two lists are rebuilt
    // even on an update.
    kernel.constantBufferBindings.clear();
    kernel.uniforms.clear();

    m_State.ApplyProgram(m_GL, name, false, 0, 0);
    GpuProgramParameters params(kMemTempAlloc);
    FillGlslProgramParameters(m_GL, name, params, nullptr);
    // Starts at zero, so a query that writes nothing gives a group size of 0 and not leftover
    // stack values.
    GLint groupSize[3] = {};
    m_GL.gl.glGetProgramiv(name, GL_COMPUTE_WORK_GROUP_SIZE, groupSize);
    for (int i = 0; i < 3; ++i)
        kernel.threadGroupSize[i] = (uint32_t)groupSize[i];

    for (int b = 0; b < params.GetConstantBufferCount(); ++b)
    {
        const GpuProgramConstantBuffer& buffer = params.GetConstantBuffer(b);
        ComputeKernelConstantBuffer* entry = nullptr;
        for (ComputeKernelConstantBuffer& existing : kernel.constantBuffers)
            if (existing.nameID == buffer.nameID)
                entry = &existing;
        if (entry == nullptr)
        {
            kernel.constantBuffers.push_back(ComputeKernelConstantBuffer{buffer.nameID, buffer.size, 0, 0});
            // Taken after the push, because growing the array can move its elements.
            entry = &kernel.constantBuffers.back();
        }
        // Parameters of the buffers share one array, and each buffer keeps a start and a count.
        // With 5 stored already, a buffer of 3 gets firstParam 5 and paramCount 3. A buffer that
        // already has parameters keeps them.
        if (entry->paramCount == 0)
        {
            entry->firstParam = (uint32_t)kernel.constantBufferParams.size();
            for (const GpuProgramValueParam& value : buffer.valueParams)
                kernel.constantBufferParams.push_back(ComputeUniformDesc{value.nameID, value.baseType, value.index,
                                                                         value.arraySize, value.columns, value.rows});
            entry->paramCount = (uint32_t)buffer.valueParams.size();
        }
        kernel.constantBufferBindings.push_back(ComputeKernelBinding{buffer.nameID, buffer.bindIndex, kNoComputeCounter});
    }

    for (const GpuProgramValueParam& value : params.GetValueParams())
        kernel.uniforms.push_back(
            ComputeUniformDesc{value.nameID, value.baseType, value.index, value.arraySize, value.columns, value.rows});

    dynamic_array<ComputeKernelBinding> reflected(kMemTempAlloc);
    for (const GpuProgramTextureParam& texture : params.GetTextureParams())
        reflected.push_back(ComputeKernelBinding{texture.nameID, texture.unit, kNoComputeCounter});
    MatchBindings(kernel.textures, reflected, kernel.update);
    // The same scratch array serves textures, images and buffers in turn, so it is emptied before
    // each refill.
    reflected.clear();
    for (const GpuProgramImageParam& image : params.GetImageParams())
        reflected.push_back(ComputeKernelBinding{image.nameID, image.unit, kNoComputeCounter});
    MatchBindings(kernel.images, reflected, kernel.update);
    reflected.clear();
    for (const GpuProgramBufferParam& buffer : params.GetBufferParams())
        reflected.push_back(
            ComputeKernelBinding{buffer.nameID, buffer.binding, {buffer.counterBinding, buffer.counterOffset}});
    MatchBindings(kernel.buffers, reflected, kernel.update);
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size,
                                      const void* data)
{
    if (program == nullptr || data == nullptr || !GetGraphicsCaps().hasComputeShaders)
        return;
    const GLuint name = reinterpret_cast<ComputeProgramGLES*>(program)->program;
    // An array size of 0 marks a plain uniform, which is set as one element.
    const int n = uniform.arraySize > 0 ? uniform.arraySize : 1;
    const int c = uniform.columns, r = uniform.rows;
    // Counted in 4-byte values: a 4 x 4 matrix in an array of 2 needs 32 of them, so 128 bytes.
    const int expected = c * r * n;
    const int given = (int)(size / 4);
    // GL would read the full count from the pointer, so a short block is refused before it can be
    // read past its end.
    if (given < expected)
    {
        ErrorString(Format("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not "
                           "set uniform.",
                           given, expected)
                        .c_str());
        return;
    }
    // Excess data is no obstacle: the calls below take n elements and never look at the rest.
    if (given > expected)
        WarningString(Format("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. "
                             "The excess data is being discarded.",
                             given, expected)
                          .c_str());
    // The glProgramUniform calls name their program, so the one currently in use is left as it is.
    auto& gl = m_GL.gl;
    const GLint at = uniform.location;
    if (uniform.baseType == kGpuParamFloat)
    {
        const float* f = static_cast<const float*>(data);
        if (r == 1)
        {
            switch (c)
            {
                case 1: gl.glProgramUniform1fv(name, at, n, f); break;
                case 2: gl.glProgramUniform2fv(name, at, n, f); break;
                case 3: gl.glProgramUniform3fv(name, at, n, f); break;
                case 4: gl.glProgramUniform4fv(name, at, n, f); break;
                default: break;
            }
            return;
        }
        if (c < 2)
            return;  // no GL function for a column of rows
        using MatrixSetter = void (*)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
        // By rows then columns: r x c, the square forms on the diagonal.
        const MatrixSetter setters[3][3] = {
            {gl.glProgramUniformMatrix2fv, gl.glProgramUniformMatrix2x3fv, gl.glProgramUniformMatrix2x4fv},
            {gl.glProgramUniformMatrix3x2fv, gl.glProgramUniformMatrix3fv, gl.glProgramUniformMatrix3x4fv},
            {gl.glProgramUniformMatrix4x2fv, gl.glProgramUniformMatrix4x3fv, gl.glProgramUniformMatrix4fv},
        };
        // Three rows and four columns pick setters[1][2], the 3x4 form. A function the context
        // doesn't provide is null and is skipped.
        if (r <= 4 && c <= 4 && setters[r - 2][c - 2] != nullptr)
            setters[r - 2][c - 2](name, at, n, GL_FALSE, f);
        return;
    }
    // Any type other than float and int is sent as unsigned. The integer calls go by the column
    // count and take the same bytes under either pointer.
    const bool signedInts = uniform.baseType == kGpuParamInt;
    const int32_t* i = static_cast<const int32_t*>(data);
    const uint32_t* u = static_cast<const uint32_t*>(data);
    switch (c)
    {
        case 1: signedInts ? gl.glProgramUniform1iv(name, at, n, i) : gl.glProgramUniform1uiv(name, at, n, u); break;
        case 2: signedInts ? gl.glProgramUniform2iv(name, at, n, i) : gl.glProgramUniform2uiv(name, at, n, u); break;
        case 3: signedInts ? gl.glProgramUniform3iv(name, at, n, i) : gl.glProgramUniform3uiv(name, at, n, u); break;
        case 4: signedInts ? gl.glProgramUniform4iv(name, at, n, i) : gl.glProgramUniform4uiv(name, at, n, u); break;
        default: break;
    }
}

// [SECTION] Constant buffers
void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers)
{
    if (outBuffers == nullptr)
        return;
    const bool compute = GetGraphicsCaps().hasComputeShaders;
    for (int i = 0; i < count; ++i)
    {
        // Each id is set to 0 before anything can skip the entry, so the caller never reads an
        // unset one.
        outBuffers[i] = 0;
        if (!compute || sizes == nullptr)
            continue;
        outBuffers[i] = CreateComputeBufferID();
        Compute().constantBuffers[outBuffers[i]] = DataBufferPoolGLES::Get().Acquire(sizes[i], kUsageConstant, false);
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers)
{
    if (buffers == nullptr || m_Compute == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        const auto found = m_Compute->constantBuffers.find(buffers[i]);
        // Ids of 0 or unknown ids are passed over, and the rest of the list is still handled.
        if (buffers[i] == 0 || found == m_Compute->constantBuffers.end())
            continue;
        DataBufferPoolGLES::Get().Release(found->second);
        m_Compute->constantBuffers.erase(found);
        // Writes the caller's array through the const pointer, so a second call with the same
        // array finds nothing to destroy. The array itself therefore has to be writable.
        const_cast<ComputeBufferID*>(buffers)[i] = 0;
    }
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                                 const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                 const int32_t* bindPoints)
{
    if (buffers == nullptr || bindPoints == nullptr || m_Compute == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // A negative bind point means the buffer has no place in this kernel; it is neither
        // uploaded nor bound.
        if (bindPoints[i] < 0)
            continue;
        const auto found = m_Compute->constantBuffers.find(buffers[i]);
        if (found == m_Compute->constantBuffers.end())
            continue;
        // A reference into the map, so storage swapped below is recorded there as well.
        DataBufferGLES*& buffer = found->second;
        // Bit i stands for buffer i: a mask of 5 uploads buffers 0 and 2, while the others are
        // just bound with what they hold.
        if ((dirtyMask & (1u << i)) != 0 && data != nullptr && sizes != nullptr && offsets != nullptr)
        {
            if (buffer->IsInUse())
            {
                const uint64_t bytes = buffer->GetSize();
                DataBufferPoolGLES::Get().Release(buffer);
                buffer = DataBufferPoolGLES::Get().Acquire(bytes, kUsageConstant, false);
            }
            // Cut to the storage's size, so an upload larger than the buffer was made for stays
            // inside it.
            const uint32_t bytes = sizes[i] < buffer->GetSize() ? sizes[i] : (uint32_t)buffer->GetSize();
            buffer->Update(0, bytes, data + offsets[i]);
        }
        // Bound even when nothing changed, since other work may have put its own buffer at this
        // bind point.
        m_GL.BindUniformBuffer((uint32_t)bindPoints[i], buffer->GetName());
    }
}

void GfxDeviceGLES::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    if (!GetGraphicsCaps().hasComputeShaders)
        return;
    // The counts are cut to this maximum before they are used to index the binding arrays.
    const uint32_t most = kComputeMaxResourceBindings;
    const uint32_t textures = bindings.textureCount < most ? bindings.textureCount : most;
    for (uint32_t i = 0; i < textures; ++i)
    {
        TextureGLES* record = FindTexture(bindings.textures[i]);
        if (record == nullptr)
            continue;
        OweBarrier(kBarrierTextureFetch, record->m_LastWriteEpoch);
        // A texture without a sampler entry gets mode 4, the value that buffer views are bound
        // with too.
        const int mode = i < bindings.samplerCount && i < most ? (int)bindings.samplers[i] : 4;
        m_State.SetTextureUnit(record->m_GLName, m_GL.translate.TextureTarget(bindings.textureDimensions[i]),
                               (int)bindings.textureUnits[i], mode);
    }
    const uint32_t buffers = bindings.bufferCount < most ? bindings.bufferCount : most;
    // Passed as used but not written: reads owe barriers for earlier writes and leave the write
    // epoch alone.
    for (uint32_t i = 0; i < buffers; ++i)
        BindComputeBuffer(bindings.buffers[i], bindings.bufferBindings[i], bindings.bufferCounters[i], true, false);
    const uint32_t targets = bindings.randomWriteCount < most ? bindings.randomWriteCount : most;
    for (uint32_t i = 0; i < targets; ++i)
    {
        const uint32_t word = bindings.randomWriteBindings[i];
        // The top bit marks an image and the rest is its unit: 0x80000002 binds image unit 2.
        // Without it, the word is a buffer binding.
        if ((int32_t)word < 0)
            BindImageTexture((int)(word & 0x7FFFFFFF), bindings.randomWriteTextures[i]);
        else
            BindComputeBuffer(bindings.randomWriteBuffers[i], word, bindings.randomWriteCounters[i], true, true);
    }
}

// [SECTION] Dispatches
void GfxDeviceGLES::DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z)
{
    if (program == nullptr || !GetGraphicsCaps().hasComputeShaders)
        return;
    m_State.ApplyProgram(m_GL, reinterpret_cast<ComputeProgramGLES*>(program)->program, false, 0, 0);
    // The mask and the flush come last before the dispatch. Resources must be bound by then, since
    // binding is what owes the barriers and marks the writes this flush accounts for.
    m_State.m_BarrierMask = kBarrierMaskDispatch;
    FlushBarriers();
    m_GL.Dispatch(x, y, z);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID id, uint32_t offset)
{
    ComputeBufferGLES* buffer = m_Compute != nullptr && id != 0 ? m_Compute->Find(id) : nullptr;
    if (program == nullptr || buffer == nullptr || !GetGraphicsCaps().hasComputeShaders)
        return;
    m_State.ApplyProgram(m_GL, reinterpret_cast<ComputeProgramGLES*>(program)->program, false, 0, 0);
    OweBarrier(kBarrierCommand, buffer->m_LastWriteEpoch);
    // The dispatch mask lacks the command bit, so it is added here; otherwise the barrier owed for
    // the arguments would stay pending past the command that reads them.
    m_State.m_BarrierMask = kBarrierMaskDispatch | kBarrierBits[kBarrierCommand];
    FlushBarriers();
    m_GL.DispatchIndirect(NameOf(buffer->m_Data), offset);
}

// [SECTION] Procedural and indirect draws (no statistics)
void GfxDeviceGLES::DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    BeforeDrawCall();
    m_GL.DrawArrays(topology, 0, vertexCount, instanceCount);
}

void GfxDeviceGLES::DrawProceduralIndirect(int topology, ComputeBufferID id, uint32_t offset)
{
    ComputeBufferGLES* buffer = m_Compute != nullptr && id != 0 ? m_Compute->Find(id) : nullptr;
    if (buffer == nullptr)
        return;
    OweBarrier(kBarrierCommand, buffer->m_LastWriteEpoch);
    // The debt and the wider mask are set ahead of BeforeDrawCall, so both are in place by the
    // time the draw is prepared.
    m_State.m_BarrierMask = kBarrierMaskIndirectDraw;
    BeforeDrawCall();
    m_GL.DrawArraysIndirect(topology, NameOf(buffer->m_Data), offset);
}

void GfxDeviceGLES::DrawProceduralIndexed(int topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount)
{
    if (indexBuffer == nullptr)
        return;
    BeforeDrawCall();
    // The native pointer is really a GL name. It is bound after BeforeDrawCall, so this index
    // buffer is the one in place when the draw is issued.
    m_GL.BindElementArrayBuffer((uint32_t)(uintptr_t)GetNativeIndexBufferPointer(indexBuffer));
    m_GL.DrawElements(topology, 0, indexCount, 0, instanceCount);
}

void GfxDeviceGLES::DrawProceduralIndexedIndirect(int topology, GfxBuffer* indexBuffer, ComputeBufferID id,
                                                  uint32_t offset)
{
    ComputeBufferGLES* buffer = m_Compute != nullptr && id != 0 ? m_Compute->Find(id) : nullptr;
    if (indexBuffer == nullptr || buffer == nullptr)
        return;
    OweBarrier(kBarrierCommand, buffer->m_LastWriteEpoch);
    // Both the indices and the arguments come from buffers here; the arguments need the command
    // barrier if a shader wrote them.
    m_State.m_BarrierMask = kBarrierMaskIndirectDraw;
    BeforeDrawCall();
    m_GL.BindElementArrayBuffer((uint32_t)(uintptr_t)GetNativeIndexBufferPointer(indexBuffer));
    m_GL.DrawElementsIndirect(topology, NameOf(buffer->m_Data), offset);
}

// The arguments' GL buffer, owing the command barrier when a shader wrote them: the
// indirect command reads them without binding them as a shader resource.
uint32_t GfxDeviceGLES::IndirectArgumentsBuffer(ComputeBufferID id)
{
    const ComputeBufferGLES* buffer = m_Compute != nullptr && id != 0 ? m_Compute->Find(id) : nullptr;
    // Returns 0, GL's name for no buffer, when the id is unknown; callers have to check for it
    // before drawing.
    if (buffer == nullptr)
        return 0;
    OweBarrier(kBarrierCommand, buffer->m_LastWriteEpoch);
    return NameOf(buffer->m_Data);
}
