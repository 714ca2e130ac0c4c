/*
 * Stages dynamic geometry in main-thread arrays and turns it into stream commands. Each of the
 * three chunk operations first asks the client whether it is recording, and otherwise passes the
 * call to the real buffer. While recording, AcquireChunk sizes the arrays and remembers stride and
 * mode, ReleaseChunk records their contents and keeps the final counts, and DrawChunk relies on
 * those counts when it is given no parts. The calls must therefore come in that order for each
 * chunk.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"

namespace
{
    // 2^31 bytes; a chunk of exactly this size is still accepted.
    const uint64_t kMaxChunkBytes = 0x80000000ull;

    // The pointers travel as plain integers beside the chunk ID and frame stamp, so the release
    // and draw commands of one chunk carry the same identity.
    GfxCmdDynamicChunkHandle HandleRecord(const DynamicChunkHandle& handle)
    {
        return GfxCmdDynamicChunkHandle{GfxPointerBits(handle.vertexPointer), GfxPointerBits(handle.indexPointer),
                                        handle.chunkID, handle.frameStamp};
    }

    // Null when there is no real device or it has no dynamic buffer. A non-null result thus proves
    // that the real device exists, which DrawChunk relies on when it dereferences it.
    DynamicVBO* RealDynamicVBO(GfxDeviceClient& client)
    {
        GfxDevice* real = client.GetRealDevice();
        return real != nullptr ? real->GetDynamicVBO() : nullptr;
    }
}

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client), m_VertexData(kMemTempAlloc), m_IndexData(kMemTempAlloc), m_ReleasedVertexCount(0),
      m_ReleasedIndexCount(0), m_Stride(0), m_RenderMode(0)
{
    // Its handles carry the main thread's chunk counter and frame, whoever made it.
    m_RenderThreadInstance = false;
}

ThreadedDynamicVBO::~ThreadedDynamicVBO()
{
    FreeChunkMemory();
}

void ThreadedDynamicVBO::FreeChunkMemory()
{
    m_VertexData.free_memory();
    m_IndexData.free_memory();
}

bool ThreadedDynamicVBO::AcquireChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                                      DynamicChunkHandle& handle)
{
    if (!m_Client.IsRecordingCommands())
    {
        DynamicVBO* real = RealDynamicVBO(m_Client);
        m_LastAcquireResult = real != nullptr && real->AcquireChunk(stride, maxVertices, maxIndices, renderMode, handle);
        return m_LastAcquireResult;
    }
    // ReleaseChunk is not given the stride or mode, so they are kept here for its command.
    m_Stride = stride;
    m_RenderMode = (uint32_t)renderMode;
    MakeChunkHandle(handle);
    FreeChunkMemory();

    // In 64 bits: the product of two 32-bit counts wraps, and the real chunk is refused
    // beyond 2^31 bytes anyway.
    const uint64_t vertexBytes = (uint64_t)stride * maxVertices;
    // An index takes 2 bytes. 65536 vertices of 65536 bytes make 2^32, which would wrap to 0 in 32
    // bits and pass this test. A refusal leaves both arrays empty, as they were freed just above.
    if (vertexBytes > kMaxChunkBytes || 2ull * maxIndices > kMaxChunkBytes)
    {
        ErrorString("DynamicVBO: a chunk larger than 2 GB was refused");
        m_LastAcquireResult = false;
        return false;
    }
    bool success = true;
    // A count of zero leaves that array empty and its pointer as MakeChunkHandle set it; this is
    // not a failure.
    if (maxVertices != 0)
    {
        m_VertexData.resize_without_fill((size_t)vertexBytes, true);
        handle.vertexPointer = m_VertexData.data();
        success = handle.vertexPointer != nullptr;
    }
    if (maxIndices != 0)
    {
        m_IndexData.resize_without_fill(maxIndices, true);
        handle.indexPointer = m_IndexData.data();
        success = success && handle.indexPointer != nullptr;
    }
    m_LastAcquireResult = success;
    return success;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicChunkHandle& handle, uint32_t actualVertices, uint32_t actualIndices)
{
    if (!m_Client.IsRecordingCommands())
    {
        if (DynamicVBO* real = RealDynamicVBO(m_Client))
            real->ReleaseChunk(handle, actualVertices, actualIndices);
        return;
    }
    // Never more than the chunk holds: the data is copied from its memory.
    const uint32_t stride = m_Stride;
    // With a stride of 32 and 128 staged bytes, a request for 10 vertices is cut to 4. The stride
    // test also avoids a division by zero.
    if (stride != 0 && actualVertices > m_VertexData.size() / stride)
        actualVertices = (uint32_t)(m_VertexData.size() / stride);
    if (actualIndices > m_IndexData.size())
        actualIndices = (uint32_t)m_IndexData.size();
    m_ReleasedVertexCount = actualVertices;
    m_ReleasedIndexCount = actualIndices;

    // Having no indices counts as empty only if the chunk was acquired with room for them; a chunk
    // acquired without indices goes on with its vertices alone.
    if (actualVertices == 0 || (actualIndices == 0 && !m_IndexData.empty()))
    {
        // Nothing reaches the render thread, so nothing may be drawn there either (the
        // direct buffer draws nothing for such a chunk).
        m_ReleasedVertexCount = 0;
        m_ReleasedIndexCount = 0;
        FreeChunkMemory();
        return;
    }
    ThreadedStreamBuffer& stream = m_Client.GetCommandStream();
    WriteGfxCommand(stream, kGfxCommandReleaseDynamicVBOChunk);
    const GfxCmdDynamicChunkHandle record = HandleRecord(handle);
    // The payload carries the counts and stride ahead of the data, so the reader can work out the
    // size of each block and whether an index block follows. Reader and writer must agree on this
    // order: payload, vertices, indices.
    WriteGfxPayload(stream, GfxCmdReleaseDynamicChunk{stride, actualVertices, actualIndices, m_RenderMode,
                                                      record.vertexPointer, record.indexPointer, record.chunkID,
                                                      record.frameStamp});
    WriteGfxStreamedBlock(stream, m_VertexData.data(), (size_t)actualVertices * stride);
    if (actualIndices != 0)
        WriteGfxStreamedBlock(stream, m_IndexData.data(), (size_t)actualIndices * sizeof(uint16_t));
    stream.WriteSubmitData();
    // The handle's pointers now refer to freed memory. DrawChunk, while recording, uses them only
    // as numbers.
    FreeChunkMemory();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicChunkHandle& handle, uint32_t shaderChannels, uint32_t chunkChannels,
                                   VertexDeclaration* declaration, const DynamicDrawParams* params, int paramCount)
{
    if (!m_Client.IsRecordingCommands())
    {
        DynamicVBO* real = RealDynamicVBO(m_Client);
        if (real == nullptr)
            return;
        // The real device needs its own declaration, not the client's. A non-null declaration must
        // be a ThreadedVertexDeclaration, since the cast is unchecked.
        VertexDeclaration* realDeclaration =
            declaration != nullptr
                ? static_cast<ThreadedVertexDeclaration*>(declaration)->GetRealDeclaration(*m_Client.GetRealDevice())
                : nullptr;
        real->DrawChunk(handle, shaderChannels, chunkChannels, realDeclaration, params, paramCount);
        return;
    }
    // Runs before the draw command is written, and also when the draw is then dropped for having
    // no vertices.
    m_Client.BeforeDrawCall();
    // Null params or a count of zero or less means no parts: the draw then depends on the last
    // release, which left 0 if the chunk was empty.
    const uint32_t ranges = params != nullptr && paramCount > 0 ? (uint32_t)paramCount : 0u;
    // Parts carry their own counts: a chunk that geometry jobs filled on the render thread was
    // never released here.
    const uint32_t vertexCount = ranges != 0 ? params[0].vertexCount : m_ReleasedVertexCount;
    if (vertexCount == 0 || (ranges == 0 && m_ReleasedVertexCount == 0))
        return;
    ThreadedStreamBuffer& stream = m_Client.GetCommandStream();
    WriteGfxCommand(stream, kGfxCommandDrawDynamicVBOChunk);
    const GfxCmdDynamicChunkHandle record = HandleRecord(handle);
    WriteGfxPayload(stream, GfxCmdDrawDynamicChunk{shaderChannels, chunkChannels, GfxPointerBits(declaration),
                                                   record.vertexPointer, record.indexPointer, record.chunkID,
                                                   record.frameStamp, ranges, 0});
    // The parts are copied as raw bytes, so their layout is part of the command format: 3 parts
    // take 60 bytes, none take 0.
    static_assert(sizeof(DynamicDrawParams) == 20);
    WriteGfxInlineBlock(stream, params, (size_t)ranges * sizeof(DynamicDrawParams));
    stream.WriteSubmitData();
}

// This hook and the three below have no storage or device of their own: a direct call gets null or
// has no effect.
void* ThreadedDynamicVBO::AllocateVertexSpace(uint32_t, DynamicChunkHandle&)
{
    return nullptr;
}

uint16_t* ThreadedDynamicVBO::AllocateIndexSpace(uint32_t, DynamicChunkHandle&)
{
    return nullptr;
}

void ThreadedDynamicVBO::DrawChunkBuffers(const DynamicChunkHandle&, DrawBuffersRange*, int, uint32_t, uint32_t,
                                          uint32_t, VertexDeclaration*)
{
}

void ThreadedDynamicVBO::FinishChunk(DynamicChunkHandle&, uint32_t, uint32_t)
{
}
