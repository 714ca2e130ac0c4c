/*
 * Hands out short-lived vertex and index space for geometry that is rebuilt each frame, and draws
 * it. AcquireChunk sets up a record and begins buffer writes, the caller fills the returned
 * pointers, ReleaseChunk ends the writes with the real counts, and DrawChunk turns the record into
 * draw ranges. The base class holds the handle, frame and quad logic, while GenericDynamicVBO
 * supplies the records and buffers. Frame counters, chunk counters and records are shared by the
 * whole process; buffers and write cursors belong to one object. A chunk must be released before
 * the next acquire on that object and drawn in the same frame.
 */
#include "Runtime/Mesh/Base/DynamicVBO.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
    // Process-wide frame and chunk counters of the main thread and the render thread.
    constinit uint32_t s_MainThreadFrame = 0;
    constinit uint32_t s_MainThreadChunkCounter = 0;
    constinit uint32_t s_RenderThreadFrame = 0;
    constinit uint32_t s_RenderThreadChunkCounter = 0;

    const uint64_t kMaxVBOChunkBytes = 0x80000000ull;
    const int kStackDrawRanges = 62;

    // The counters are plain integers touched by more than one thread, so they are read
    // atomically. Relaxed order gives a whole value but orders no other memory, so a counter must
    // not be used to publish data.
    uint32_t LoadRelaxed(const uint32_t& value) { return __atomic_load_n(&value, __ATOMIC_RELAXED); }

    // The chunk records: two main-thread arrays chosen by frame parity, one render-thread
    // array. Reserved once; they live until process exit.
    struct ChunkRecordArrays
    {
        dynamic_array<DynamicChunkRecord> main[2] = {dynamic_array<DynamicChunkRecord>(kMemRenderer),
                                                     dynamic_array<DynamicChunkRecord>(kMemRenderer)};
        dynamic_array<DynamicChunkRecord> render{kMemRenderer};
        ChunkRecordArrays()
        {
            main[0].reserve(64);
            main[1].reserve(64);
            render.reserve(64);
        }
    };

    ChunkRecordArrays& GetChunkRecordArrays()
    {
        static ChunkRecordArrays s_Arrays;
        return s_Arrays;
    }

    // Rounds up to a power of two: 5 gives 8, because 4 has 29 leading zeros and 1 << 3 is 8,
    // while 8 stays 8. Values 0 and 1 return early because __builtin_clz(0) is undefined. The
    // result 0 means failure, and EnsureBuffer treats it so.
    uint32_t NextPowerOfTwo(uint32_t value)
    {
        if (value <= 1)
            return 1;
        if (value > 0x80000000u)
            return 0;  // no 32-bit power of two holds it
        return 1u << (32 - __builtin_clz(value - 1));
    }
}

// [SECTION] DynamicVBO
DynamicVBO::DynamicVBO()
    : m_QuadScratch(kMemDynamicGeometry), m_LastAcquireResult(false),
      m_RenderThreadInstance(!CurrentThreadIsMainThread())
{
}

DynamicVBO::~DynamicVBO()
{
    m_QuadScratch.free_memory();
}

// Starts a new main-thread frame and returns the number of the one that ended. Chunk IDs start
// again at 0, and handles stamped with the old frame stop being valid.
uint32_t DynamicVBO::AdvanceMainThreadFrame()
{
    __atomic_store_n(&s_MainThreadChunkCounter, 0u, __ATOMIC_RELAXED);
    return __atomic_fetch_add(&s_MainThreadFrame, 1u, __ATOMIC_RELAXED);
}

uint32_t DynamicVBO::GetMainThreadFrame()
{
    return LoadRelaxed(s_MainThreadFrame);
}

uint32_t DynamicVBO::GetRenderThreadFrame()
{
    return LoadRelaxed(s_RenderThreadFrame);
}

// The thread that constructed the object decides which counter applies, not the thread that calls
// this.
uint32_t DynamicVBO::CurrentFrame() const
{
    return m_RenderThreadInstance ? GetRenderThreadFrame() : GetMainThreadFrame();
}

// The chunk ID is also the index into the record array, so it comes from a process-wide counter:
// two objects on the same thread never get the same record within a frame. The stamp carries the
// frame plus a flag bit that tells GetChunkRecord which thread's array to look in.
void DynamicVBO::MakeChunkHandle(DynamicChunkHandle& handle) const
{
    uint32_t& counter = m_RenderThreadInstance ? s_RenderThreadChunkCounter : s_MainThreadChunkCounter;
    handle.chunkID = __atomic_fetch_add(&counter, 1u, __ATOMIC_RELAXED);
    handle.frameStamp = (CurrentFrame() & ~kDynamicChunkRenderThreadStamp) |
                        (m_RenderThreadInstance ? kDynamicChunkRenderThreadStamp : 0u);
    handle.vertexPointer = nullptr;
    handle.indexPointer = nullptr;
}

// Only the frame is compared, with the thread flag masked out on both sides. A handle therefore
// expires by itself when the frame moves on, and nothing has to reset it.
bool DynamicVBO::IsChunkHandleValid(const DynamicChunkHandle& handle) const
{
    return handle.chunkID != kDynamicChunkNoID &&
           (handle.frameStamp & ~kDynamicChunkRenderThreadStamp) == (CurrentFrame() & ~kDynamicChunkRenderThreadStamp);
}

bool DynamicVBO::AcquireChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                              DynamicChunkHandle& handle)
{
    // A handle still valid in this frame keeps its ID, so acquiring again overwrites its record
    // and a later draw shows the new contents. A stale or unused handle gets a new ID.
    if (!IsChunkHandleValid(handle))
        MakeChunkHandle(handle);
    handle.vertexPointer = nullptr;
    handle.indexPointer = nullptr;

    DynamicChunkRecord* record = GetChunkRecord(handle, true);
    if (record == nullptr)
    {
        m_LastAcquireResult = false;
        return false;
    }
    record->hasIndices = maxIndices != 0;
    record->stride = stride;
    record->vertexCount = maxVertices;
    record->indexCount = maxIndices;
    record->renderMode = renderMode;
    // FinishChunk ends a write for each buffer set here. A pointer left from an earlier acquire of
    // the same record would make it end a write that was not begun.
    record->vertexBuffer = nullptr;
    record->indexBuffer = nullptr;

    // The products are formed in 64 bits so that they cannot wrap before the limit check: 65536
    // vertices of 65536 bytes would come out as 0 in 32 bits. Exactly 2 GB still passes, and fits
    // the 32-bit casts below.
    const uint64_t vertexBytes = (uint64_t)stride * maxVertices;
    uint64_t indexBytes = 2ull * maxIndices;
    bool ok = true;
    if (vertexBytes > kMaxVBOChunkBytes || indexBytes > kMaxVBOChunkBytes)
    {
        ErrorString("DynamicVBO: a chunk larger than 2 GB was refused");
        ok = false;
    }

    m_QuadScratch.clear();
    if (ok && renderMode == kDynamicTopologyQuads && !GetGraphicsCaps().hasNativeQuad)
    {
        // Quads are written here and become triangles on release.
        m_QuadScratch.resize_without_fill(maxIndices, true);
        // The caller writes its quad indices to this CPU array, and setting indexBytes to 0 below
        // skips the index buffer for now. The space is taken in ReleaseChunk, when the real number
        // of quads is known. Since there is one scratch array per object, a second acquire before
        // the release would destroy the first chunk's indices.
        handle.indexPointer = maxIndices != 0 ? m_QuadScratch.data() : nullptr;
        indexBytes = 0;
    }

    // Zero bytes is not an error: the pointer stays null and the acquire still succeeds.
    if (ok && vertexBytes != 0)
    {
        handle.vertexPointer = AllocateVertexSpace((uint32_t)vertexBytes, handle);
        ok = handle.vertexPointer != nullptr;
    }
    if (ok && indexBytes != 0)
    {
        handle.indexPointer = AllocateIndexSpace((uint32_t)indexBytes, handle);
        ok = handle.indexPointer != nullptr;
    }

    if (!ok)
    {
        // If the vertex write was begun and the index space then failed, that write is still open.
        // Finishing with zero counts closes it and leaves the cursors where they are; the zeroed
        // counts then make DrawChunk skip the chunk.
        FinishChunk(handle, 0, 0);
        record->vertexCount = 0;
        record->indexCount = 0;
        handle.vertexPointer = nullptr;
        handle.indexPointer = nullptr;
        m_QuadScratch.free_memory();
    }
    m_LastAcquireResult = ok;
    return ok;
}

void DynamicVBO::ReleaseChunk(DynamicChunkHandle& handle, uint32_t actualVertices, uint32_t actualIndices)
{
    DynamicChunkRecord* record = IsChunkHandleValid(handle) ? GetChunkRecord(handle, false) : nullptr;
    if (record == nullptr)
    {
        ErrorString("DynamicVBO: released a chunk that was not acquired in this frame");
        return;
    }
    // A caller that wrote more than it asked for has already overrun; drawing more would
    // read beyond the chunk.
#if !defined(NDEBUG)
    if (actualVertices > record->vertexCount || actualIndices > record->indexCount)
        AssertString("DynamicVBO: more vertices or indices released than acquired");
#endif
    if (actualVertices > record->vertexCount)
        actualVertices = record->vertexCount;
    if (actualIndices > record->indexCount)
        actualIndices = record->indexCount;
    record->vertexCount = actualVertices;
    record->indexCount = actualIndices;

    // The conversion must come before FinishChunk, because it allocates the index space whose
    // offset FinishChunk stores and whose write it ends. It also replaces the record's index
    // count, which is why the call below reads the counts from the record.
    if (record->renderMode == kDynamicTopologyQuads && !GetGraphicsCaps().hasNativeQuad)
    {
        ConvertQuadsToTriangles(handle, *record);
        m_QuadScratch.free_memory();
    }
    FinishChunk(handle, record->vertexCount, record->indexCount);
}

// Makes two triangles, a b c and a c d, from every four corners. The corners come from the scratch
// indices, or are simply 0, 1, 2, 3 and so on when the chunk had none. Either way the chunk is an
// indexed triangle list afterwards.
void DynamicVBO::ConvertQuadsToTriangles(DynamicChunkHandle& handle, DynamicChunkRecord& record)
{
    const bool fromIndices = record.hasIndices;
    const uint32_t n = fromIndices ? record.indexCount : record.vertexCount;
    handle.indexPointer = nullptr;
    record.renderMode = kDynamicTopologyTriangles;
    record.hasIndices = true;
    record.indexCount = 0;  // without index space the chunk draws nothing
    if (n < 4)
        return;

    // An incomplete last quad is dropped: 10 vertices give 2 quads, which are 12 indices or 24
    // bytes.
    const uint32_t quads = n / 4;
    uint16_t* out = AllocateIndexSpace(quads * 6 * 2, handle);
    if (out == nullptr)
        return;
    handle.indexPointer = out;
    const uint16_t* scratch = m_QuadScratch.data();
    for (uint32_t q = 0; q < quads; ++q)
    {
        uint16_t a, b, c, d;
        if (fromIndices)
        {
            a = scratch[q * 4 + 0];
            b = scratch[q * 4 + 1];
            c = scratch[q * 4 + 2];
            d = scratch[q * 4 + 3];
        }
        else
        {
            a = (uint16_t)(q * 4 + 0);
            b = (uint16_t)(q * 4 + 1);
            c = (uint16_t)(q * 4 + 2);
            d = (uint16_t)(q * 4 + 3);
        }
        uint16_t* tri = out + q * 6;
        tri[0] = a;
        tri[1] = b;
        tri[2] = c;
        tri[3] = a;
        tri[4] = c;
        tri[5] = d;
    }
    record.indexCount = quads * 6;
}

// Draws one or more parts of a released chunk. Offsets in params count from the start of the
// chunk; without params the whole chunk is drawn. An empty chunk, or an indexed one without
// indices, is skipped silently, while a handle from another frame is reported.
void DynamicVBO::DrawChunk(const DynamicChunkHandle& handle, uint32_t shaderChannels, uint32_t chunkChannels,
                           VertexDeclaration* declaration, const DynamicDrawParams* params, int paramCount)
{
    DynamicChunkRecord* record = IsChunkHandleValid(handle) ? GetChunkRecord(handle, false) : nullptr;
    if (record == nullptr)
    {
        ErrorString("DynamicVBO: drew a chunk that was not acquired in this frame");
        return;
    }
    if (record->vertexCount == 0 || (record->hasIndices && record->indexCount == 0))
        return;

    DynamicDrawParams whole = {record->stride, 0, record->vertexCount, 0, record->indexCount};
    if (params == nullptr || paramCount <= 0)
    {
        params = &whole;
        paramCount = 1;
    }

    DrawBuffersRange stackRanges[kStackDrawRanges];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    // Up to 62 ranges need no allocation; a longer list goes to temporary heap memory that lives
    // until the function returns.
    if (paramCount > kStackDrawRanges)
    {
        heapRanges.resize_without_fill((size_t)paramCount, true);
        ranges = heapRanges.data();
    }
    for (int i = 0; i < paramCount; ++i)
    {
        const DynamicDrawParams& p = params[i];
        DrawBuffersRange& range = ranges[i];
        range = DrawBuffersRange{};
        range.topology = record->renderMode;
        range.firstIndexByte = p.indexByteOffset;
        range.indexCount = p.indexCount;
        range.vertexCount = p.vertexCount;
        range.instanceCount = 1;
        // For now this field holds a byte offset, not a vertex number. DrawChunkBuffers adds the
        // chunk's position and divides by the stride. The field not chosen stays 0 from the reset
        // above, which the sum of highest vertices there depends on.
        if (record->hasIndices)
            range.baseVertex = p.vertexByteOffset;
        else
            range.firstVertex = p.vertexByteOffset;
    }
    DrawChunkBuffers(handle, ranges, paramCount, params[0].stride, shaderChannels, chunkChannels, declaration);
}

// Given the value AdvanceMainThreadFrame returned, this brings both threads to the same number:
// the main thread goes from 7 to 8 and returns 7, and 7 + 1 is stored here.
void DynamicVBO::SetRenderThreadFrame(uint32_t frame)
{
    __atomic_store_n(&s_RenderThreadChunkCounter, 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&s_RenderThreadFrame, frame + 1, __ATOMIC_RELAXED);
}

// The base class keeps no records, so AcquireChunk fails on it until a subclass overrides this.
DynamicChunkRecord* DynamicVBO::GetChunkRecord(const DynamicChunkHandle&, bool)
{
    return nullptr;
}

// [SECTION] GenericDynamicVBO
GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int mode, uint32_t minVertexBufferSize,
                                     uint32_t minIndexBufferSize)
    : m_Device(device), m_Mode(mode == kModeSubAllocate ? kModeSubAllocate : kModeBufferPerAllocation),
      m_VertexBuffers(kMemGfxDevice), m_IndexBuffers(kMemGfxDevice), m_VertexWriteOffset(0), m_IndexWriteOffset(0),
      m_CurrentVertexBuffer(-1), m_CurrentIndexBuffer(-1), m_MinVertexBufferSize(minVertexBufferSize),
      m_MinIndexBufferSize(minIndexBufferSize), m_VertexFrameStart(true), m_IndexFrameStart(true)
{
    m_VertexBuffers.reserve(8);
    m_IndexBuffers.reserve(8);
    // Builds the shared record arrays now, with their reserved storage, instead of during the
    // first acquire.
    GetChunkRecordArrays();
}

// The buffers were created by m_Device and are deleted through it, so the device must outlive this
// object. A slot can be null after a failed creation.
GenericDynamicVBO::~GenericDynamicVBO()
{
    for (GfxBuffer* buffer : m_VertexBuffers)
        if (buffer != nullptr)
            m_Device.DeleteBuffer(buffer);
    for (GfxBuffer* buffer : m_IndexBuffers)
        if (buffer != nullptr)
            m_Device.DeleteBuffer(buffer);
    ChunkRecordArrays& arrays = GetChunkRecordArrays();
    arrays.main[0].clear();
    arrays.main[1].clear();
    arrays.render.clear();
    m_VertexBuffers.free_memory();
    m_IndexBuffers.free_memory();
}

void GenericDynamicVBO::SetRenderThreadFrame(uint32_t frame)
{
    DynamicVBO::SetRenderThreadFrame(frame);
    ChunkRecordArrays& arrays = GetChunkRecordArrays();
    // Drops the records of the frame passed in and keeps the other parity: for frame 7, main[1] is
    // emptied while main[0], used by frame 8, stays.
    arrays.main[frame & 1].clear();
    arrays.render.clear();
    // The buffers are kept and filled again from the first one. An index of -1 means that nothing
    // was ever allocated, and it stays that way.
    if (m_CurrentVertexBuffer != -1)
        m_CurrentVertexBuffer = 0;
    if (m_CurrentIndexBuffer != -1)
        m_CurrentIndexBuffer = 0;
    m_VertexWriteOffset = 0;
    m_IndexWriteOffset = 0;
    m_VertexFrameStart = true;
    m_IndexFrameStart = true;
}

// Finds the record by the handle's flag, parity and ID. With create set, the array grows to hold
// the ID, which may move it, so a record pointer must not be kept across a later creating call.
DynamicChunkRecord* GenericDynamicVBO::GetChunkRecord(const DynamicChunkHandle& handle, bool create)
{
    if (handle.chunkID == kDynamicChunkNoID)
        return nullptr;
    ChunkRecordArrays& arrays = GetChunkRecordArrays();
    dynamic_array<DynamicChunkRecord>& records = (handle.frameStamp & kDynamicChunkRenderThreadStamp)
                                                     ? arrays.render
                                                     : arrays.main[handle.frameStamp & 1];
    if (handle.chunkID >= records.size())
    {
        if (!create)
            return nullptr;
        records.resize(handle.chunkID + 1, DynamicChunkRecord{});
    }
    return &records[handle.chunkID];
}

// Returns the buffer in a slot, creating or replacing it when its size does not suit. The index
// may name an existing slot or the one just past the end, so the list grows without gaps. A failed
// creation leaves null in the slot, and the next request tries again.
GfxBuffer* GenericDynamicVBO::EnsureBuffer(dynamic_array<GfxBuffer*>& buffers, int index, uint32_t bytes,
                                           uint32_t target)
{
    if (index < 0 || (size_t)index > buffers.size())
        return nullptr;
    const uint32_t wanted = m_Mode == kModeBufferPerAllocation ? bytes : NextPowerOfTwo(bytes);
    if (wanted == 0)
        return nullptr;
    GfxBuffer* buffer = (size_t)index < buffers.size() ? buffers[index] : nullptr;
    if (buffer != nullptr)
    {
        const uint64_t size = buffer->GetDesc().size;
        // With one buffer per allocation the size must match exactly. When sub-allocating, a
        // larger buffer is kept, so a slot only grows.
        if ((m_Mode == kModeBufferPerAllocation && size != wanted) || size < wanted)
        {
            m_Device.DeleteBuffer(buffer);
            buffer = nullptr;
            buffers[index] = nullptr;
        }
    }
    if (buffer == nullptr)
    {
        GfxBufferDesc desc = {wanted, target, (uint32_t)m_Mode, 1, 0};
        buffer = m_Device.CreateBuffer(desc, nullptr, 0);
        if ((size_t)index == buffers.size())
            buffers.push_back(buffer);
        else
            buffers[index] = buffer;
    }
    if (buffer == nullptr || buffer->GetDesc().size < bytes)
        return nullptr;
    return buffer;
}

// Picks a buffer and an offset for one allocation, then begins the write there. The cursor is left
// at the start of the allocation; FinishChunk reads it as the chunk's offset and only then moves
// it on.
void* GenericDynamicVBO::AllocateSpace(Space& space, uint32_t bytes, uint32_t stride, uint32_t target,
                                       GfxBuffer*& outBuffer)
{
    int index;
    uint32_t offset;
    if (m_Mode == kModeBufferPerAllocation)
    {
        index = *space.frameStart ? 0 : *space.current + 1;
        offset = 0;
    }
    else if (*space.frameStart || *space.current < 0)
    {
        index = 0;
        offset = 0;
    }
    else
    {
        index = *space.current;
        // The start is rounded up to a multiple of the stride, since draws address vertices by
        // number and not by byte: a cursor at 100 with stride 24 moves to 120.
        uint64_t rounded = *space.writeOffset;
        if (stride != 0)
            rounded = (rounded + stride - 1) / stride * stride;
        GfxBuffer* current = (size_t)index < space.buffers->size() ? (*space.buffers)[index] : nullptr;
        const uint64_t size = current != nullptr ? current->GetDesc().size : 0;
        // A request that would exactly fill the buffer also moves to the next one: in 1024 bytes,
        // 16 bytes at offset 1008 reach 1024 and go to a new buffer at offset 0.
        if (rounded + bytes >= size)
        {
            ++index;
            rounded = 0;
        }
        offset = (uint32_t)rounded;
    }

    // Small requests are raised to the minimum. This also lets buffers be reused in the exact-size
    // mode: with a minimum of 4096, requests for 100 and 3000 bytes both ask for 4096.
    const uint32_t request = bytes > space.minimum ? bytes : space.minimum;
    GfxBuffer* buffer = EnsureBuffer(*space.buffers, index, request, target);
    // The cursor is updated only after a buffer was found, so a failure here leaves it unchanged
    // for the next request.
    if (buffer == nullptr)
        return nullptr;
    *space.current = index;
    *space.writeOffset = offset;
    *space.frameStart = false;
    outBuffer = buffer;
    return m_Device.BeginBufferWrite(buffer, offset, bytes);
}

// Takes the stride for the rounding from the record, so AcquireChunk must have filled the record
// before calling this.
void* GenericDynamicVBO::AllocateVertexSpace(uint32_t bytes, DynamicChunkHandle& handle)
{
    DynamicChunkRecord* record = GetChunkRecord(handle, false);
    if (record == nullptr)
        return nullptr;
    Space space = {&m_VertexBuffers, &m_VertexWriteOffset, &m_CurrentVertexBuffer, &m_VertexFrameStart,
                   m_MinVertexBufferSize};
    GfxBuffer* buffer = nullptr;
    void* pointer = AllocateSpace(space, bytes, record->stride, kGfxBufferTargetVertex, buffer);
    record->vertexBuffer = pointer != nullptr ? buffer : nullptr;
    return pointer;
}

uint16_t* GenericDynamicVBO::AllocateIndexSpace(uint32_t bytes, DynamicChunkHandle& handle)
{
    DynamicChunkRecord* record = GetChunkRecord(handle, false);
    if (record == nullptr)
        return nullptr;
    Space space = {&m_IndexBuffers, &m_IndexWriteOffset, &m_CurrentIndexBuffer, &m_IndexFrameStart,
                   m_MinIndexBufferSize};
    GfxBuffer* buffer = nullptr;
    void* pointer = AllocateSpace(space, bytes, 2, kGfxBufferTargetIndex, buffer);
    record->indexBuffer = pointer != nullptr ? buffer : nullptr;
    return static_cast<uint16_t*>(pointer);
}

void GenericDynamicVBO::FinishChunk(DynamicChunkHandle& handle, uint32_t vertices, uint32_t indices)
{
    DynamicChunkRecord* record = GetChunkRecord(handle, false);
    if (record == nullptr)
        return;
    // The cursor advances by what was used, not by what was asked for. A chunk acquired for 1000
    // vertices of 24 bytes but released with 10 moves it by 240 bytes, and the next chunk can take
    // the rest.
    const uint32_t vertexBytes = record->stride * vertices;
    const uint32_t indexBytes = 2 * indices;
    record->vertexByteOffset = m_VertexWriteOffset;
    m_VertexWriteOffset += vertexBytes;
    record->indexByteOffset = m_IndexWriteOffset;
    m_IndexWriteOffset += indexBytes;
    // Only the writes that were begun are ended.
    if (record->vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record->vertexBuffer, vertexBytes);
    if (record->indexBuffer != nullptr)
        m_Device.EndBufferWrite(record->indexBuffer, indexBytes);
}

void GenericDynamicVBO::DrawChunkBuffers(const DynamicChunkHandle& handle, DrawBuffersRange* ranges, int rangeCount,
                                         uint32_t stride, uint32_t shaderChannels, uint32_t chunkChannels,
                                         VertexDeclaration* declaration)
{
    DynamicChunkRecord* record = GetChunkRecord(handle, false);
    if (record == nullptr || record->vertexBuffer == nullptr || stride == 0)
        return;
    uint32_t highestVertex = 0;
    for (int i = 0; i < rangeCount; ++i)
    {
        DrawBuffersRange& range = ranges[i];
        if (record->hasIndices)
        {
            range.firstIndexByte += record->indexByteOffset;
            // Turns bytes into a vertex number, rounding up: a chunk at byte 240 with a part at
            // byte 48 and stride 24 gives 311 / 24 = 12. The sum is made in 64 bits so that large
            // offsets do not wrap.
            range.baseVertex = (uint32_t)(((uint64_t)record->vertexByteOffset + range.baseVertex + stride - 1) / stride);
        }
        else
        {
            range.firstVertex = (uint32_t)(((uint64_t)record->vertexByteOffset + range.firstVertex + stride - 1) / stride);
        }
        const uint32_t end = range.firstVertex + range.baseVertex + range.vertexCount;
        if (end > highestVertex)
            highestVertex = end;
    }

    // Slot 0 is the chunk's own data. The two free slots are for default streams, which feed
    // channels the shader reads and the chunk lacks; they are asked to cover the highest vertex of
    // all ranges.
    VertexStreamSource streams[3] = {{record->vertexBuffer, stride}, {}, {}};
    const int streamCount =
        AppendDefaultVertexStreams(m_Device, shaderChannels & ~chunkChannels, highestVertex, streams, 1, 3);
    m_Device.DrawBuffers(record->hasIndices ? record->indexBuffer : nullptr, streams, streamCount, ranges, rangeCount,
                         declaration, shaderChannels);
}

// [SECTION] Default streams
int AppendDefaultVertexStreams(GfxDevice& device, uint32_t missingChannels, uint32_t vertexCount,
                               VertexStreamSource* streams, int streamCount, int maxStreams)
{
    // Only channels that the graphics caps list as needing a default stream count, and only the
    // low eight, which the loop walks.
    const uint32_t missing = missingChannels & GetGraphicsCaps().defaultStreamChannelMask & 0xFFu;
    const int count = vertexCount > 0x7FFFFFFFu ? 0x7FFFFFFF : (int)vertexCount;
    bool kindAdded[2] = {false, false};
    for (int channel = 0; channel < 8; ++channel)
    {
        if ((missing & (1u << channel)) == 0)
            continue;
        const bool normalKind = channel == 1 || channel == 7;  // Normal, Tangent
        // One stream serves all channels of its kind. If 1, 3, 4 and 7 are missing, channel 1 adds
        // the normal stream, 3 adds the other, and 4 and 7 add nothing. The kind is marked before
        // the buffer is fetched, so a failed fetch is not repeated.
        if (kindAdded[normalKind] || streamCount >= maxStreams)
            continue;
        kindAdded[normalKind] = true;
        uint32_t stride = 0;
        GfxBuffer* buffer =
            device.GetDefaultVertexBuffer(normalKind ? kGfxDefaultChannelNormal : kGfxDefaultChannelOther, count, &stride);
        if (buffer == nullptr)
            continue;
        streams[streamCount++] = VertexStreamSource{buffer, stride};
    }
    return streamCount;
}
