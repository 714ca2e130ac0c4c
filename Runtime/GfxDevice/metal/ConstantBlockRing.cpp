/*
 * Packs the constant buffers of a draw into one 64-byte aligned block and moves that block forward
 * through chunks of scratch memory. BeginLayout, Reserve for each buffer and FinishLayout must run
 * in that order before memory is asked for, since FinishLayout may switch chunks. CarryForward and
 * Restore both go through CopyForward, which leaves earlier blocks as they were. A commit hook
 * takes the chunk away, and the next copy or layout opens a new one. BuiltinMatrixSlots finds
 * where each matrix sits and writes it through the ring's pointers.
 */
#include "Runtime/GfxDevice/metal/ConstantBlockRing.h"

#include <math.h>
#include <string.h>

#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/MetalDeviceContext.h"

// [SECTION] Typed writer
namespace
{
    // Casting a float outside the integer's range is undefined in C++, so the limits are tested
    // first, in double because 2147483647 has no exact float. As a short, 40000.0 gives 32767 and
    // -1.9 gives -1.
    template<class Int> Int TruncateTo(float value, double low, double high)
    {
        // NaN fails both comparisons below and would reach the cast.
        if (isnan(value))
            return 0;
        const double v = (double)value;
        if (v <= low)
            return (Int)low;
        if (v >= high)
            return (Int)high;
        return (Int)v;
    }

    const size_t kStackStaging = 2000;
}

void WriteConstantValue(void* destination, int offset, int dataType, int count, const void* values)
{
    if (destination == nullptr || count <= 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination) + offset;
    const uint8_t* in = static_cast<const uint8_t*>(values);
    if (dataType == kMetalDataFloat)
    {
        memcpy(out, in, (size_t)count * 4);
        return;
    }
    const size_t elementSize = dataType == kMetalDataBool ? 1 : dataType == kMetalDataHalf || dataType == kMetalDataShort ? 2 : 4;
    const size_t bytes = (size_t)count * elementSize;
    uint8_t stack[kStackStaging];
    // 499 ints take 1996 bytes and stay on the stack; 500 take 2000 and go to the heap.
    uint8_t* staging = bytes < kStackStaging ? stack : static_cast<uint8_t*>(MORVA_MALLOC(kMemTempAlloc, bytes));
    for (int i = 0; i < count; ++i)
    {
        float value;
        memcpy(&value, in + (size_t)i * 4, 4);
        switch (dataType)
        {
            case kMetalDataBool:
                staging[i] = value != 0.0f ? 1 : 0;
                break;
            case kMetalDataHalf:
            {
                const uint16_t h = FloatToHalfTruncate(value);
                memcpy(staging + (size_t)i * 2, &h, 2);
                break;
            }
            case kMetalDataShort:
            {
                const int16_t s = TruncateTo<int16_t>(value, -32768.0, 32767.0);
                memcpy(staging + (size_t)i * 2, &s, 2);
                break;
            }
            default:
            {
                const int32_t n = TruncateTo<int32_t>(value, -2147483648.0, 2147483647.0);
                memcpy(staging + (size_t)i * 4, &n, 4);
                break;
            }
        }
    }
    memcpy(out, staging, bytes);
    if (staging != stack)
        MORVA_FREE(kMemTempAlloc, staging);
}

// [SECTION] Ring
namespace
{
    // With multiple 64: 0 stays 0, 65 becomes 128, 128 stays 128.
    int32_t RoundUp(int64_t value, int64_t multiple) { return (int32_t)((value + multiple - 1) / multiple * multiple); }
}

ConstantBlockRing::ConstantBlockRing(MetalDeviceContext& context, MetalScratchBuffer& allocator)
    : m_Context(context),
      m_ChunkOffset(0),
      m_ChunkData(nullptr),
      m_SavedData(nullptr),
      m_BlockPos(0),
      m_SavedPos(0),
      m_Offsets(),
      m_SavedOffsets(),
      m_SavedSize(0),
      m_BlockSize(0),
      m_Allocation(),
      m_SavedAllocation(),
      m_Released(),
      m_Allocator(allocator)
{
    // The lambda captures nothing, so it converts to a plain function pointer; the ring travels as
    // the second argument.
    m_Context.SetCommitHook([](void* ring) { static_cast<ConstantBlockRing*>(ring)->ReleaseChunk(); }, this);
    StartFrame();
}

ConstantBlockRing::~ConstantBlockRing()
{
    // Unhooked first: a later commit would otherwise call into a destroyed ring.
    m_Context.SetCommitHook(nullptr, nullptr);
    ReleaseAllocation(m_Allocation);
    ReleaseAllocation(m_SavedAllocation);
    ReleaseAllocation(m_Released);
}

void ConstantBlockRing::NewChunk(uint32_t minimumSize)
{
    // 300000 bytes become 524288, two granules; 0 still takes one.
    const uint32_t size = (uint32_t)RoundUp(minimumSize == 0 ? 1 : minimumSize, kChunkGranularity);
    MetalAllocation fresh = {};
    if (m_Allocator.Allocate(size, &fresh, kBlockAlignment) == nullptr)
    {
        ErrorString("Metal: could not allocate constant buffer memory");
        return;
    }
    // Reached only after success, so a failed allocation leaves the old chunk current.
    ReleaseAllocation(m_Allocation);
    m_Allocation = fresh;
    m_ChunkOffset = fresh.offset;
    m_ChunkData = fresh.contents + fresh.offset;
    m_BlockPos = 0;
}

void ConstantBlockRing::StartFrame()
{
    NewChunk(512);
    memset(m_Offsets, 0, sizeof(m_Offsets));
    m_BlockSize = 0;
}

void ConstantBlockRing::ReleaseChunk()
{
    ReleaseAllocation(m_Released);
    m_Released = m_Allocation;
    // m_ChunkData is left pointing at the old memory, which m_Released keeps referenced, so
    // CarryForward can still read the last block although HasChunk is false.
    m_Allocation = MetalAllocation{};
}

void ConstantBlockRing::BeginLayout()
{
    // Steps past the current block, which the GPU may still be reading.
    m_BlockPos += m_BlockSize;
    memset(m_Offsets, 0, sizeof(m_Offsets));
    m_BlockSize = 0;
}

void ConstantBlockRing::Reserve(int stage, int size, int bindIndex)
{
    if (stage < 0 || stage >= kStageCount || bindIndex < 0 || bindIndex >= kSlotCount || size < 0)
        return;
    // Buffers of 100 and 64 bytes get offsets 0 and 128 and a block size of 192.
    m_Offsets[stage][bindIndex] = m_BlockSize;
    m_BlockSize = RoundUp((int64_t)m_BlockSize + size, kBlockAlignment);
}

void ConstantBlockRing::FinishLayout()
{
    if (!HasChunk() || (int64_t)m_BlockPos + m_BlockSize > (int64_t)m_Allocation.size)
        NewChunk((uint32_t)m_BlockSize);
}

void ConstantBlockRing::CopyForward(const uint8_t* source, int32_t size)
{
    int64_t next = (int64_t)m_BlockPos + m_BlockSize;
    // The old chunk stays referenced until the copy is done.
    MetalAllocation old = {};
    if (!HasChunk() || next + size > (int64_t)m_Allocation.size)
    {
        // Moved out so that NewChunk finds nothing to release; it also lets HasChunk show whether
        // the allocation succeeded.
        old = m_Allocation;
        m_Allocation = MetalAllocation{};
        NewChunk((uint32_t)size);
        next = 0;
        if (!HasChunk())
        {
            m_Allocation = old;
            return;
        }
    }
    memmove(m_ChunkData + next, source, (size_t)size);
    m_BlockPos = (int32_t)next;
    ReleaseAllocation(old);
    // After a commit the source lies in the released chunk, so this too waits until the bytes are
    // copied.
    ReleaseAllocation(m_Released);
}

void ConstantBlockRing::CarryForward()
{
    if (m_BlockSize <= 0 || m_ChunkData == nullptr)
        return;
    CopyForward(m_ChunkData + m_BlockPos, m_BlockSize);
}

void ConstantBlockRing::Save()
{
    m_SavedPos = m_BlockPos;
    memcpy(m_SavedOffsets, m_Offsets, sizeof(m_Offsets));
    m_SavedSize = m_BlockSize;
    m_SavedData = m_ChunkData;
    ReleaseAllocation(m_SavedAllocation);
    m_SavedAllocation = m_Allocation;
    // The saved copy holds its own reference, since the ring may change chunks before Restore.
    objc::Retain(m_SavedAllocation.buffer);
}

void ConstantBlockRing::Restore()
{
    if (m_SavedSize > 0 && m_SavedData != nullptr)
    {
        CopyForward(m_SavedData + m_SavedPos, m_SavedSize);
        memcpy(m_Offsets, m_SavedOffsets, sizeof(m_Offsets));
        // Replaced only after CopyForward, which needs the size of the current block to step past
        // it.
        m_BlockSize = m_SavedSize;
    }
    m_SavedSize = 0;
    m_SavedPos = 0;
    m_SavedData = nullptr;
    memset(m_SavedOffsets, 0, sizeof(m_SavedOffsets));
    ReleaseAllocation(m_SavedAllocation);
}

uint8_t* ConstantBlockRing::GetBufferMemory(int stage, int bindIndex) const
{
    if (m_ChunkData == nullptr || stage < 0 || stage >= kStageCount || bindIndex < 0 || bindIndex >= kSlotCount)
        return nullptr;
    // Valid until the block moves; a slot that was never reserved has offset 0 and answers the
    // block's start.
    return m_ChunkData + m_BlockPos + m_Offsets[stage][bindIndex];
}

void ConstantBlockRing::BindConstantBuffer(int stage, int bindIndex)
{
    if (!HasChunk() || stage < 0 || stage >= kStageCount || bindIndex < 0 || bindIndex >= kSlotCount)
        return;
    const int metalStage = stage == 1 ? kMetalStageVertex : stage == 2 ? kMetalStageFragment : kMetalStageCompute;
    // Chunk offset 262144, block position 384 and buffer offset 128 bind at 262656.
    m_Context.BindStageBuffer(metalStage, m_Allocation.buffer, m_ChunkOffset + (uint32_t)m_BlockPos + (uint32_t)m_Offsets[stage][bindIndex],
                              bindIndex);
}

// [SECTION] Built-in matrices
void BuiltinMatrixSlots::Rebuild(const GpuProgramParameters* const tables[ConstantBlockRing::kStageCount])
{
    for (int m = 0; m < kMatrixCount; ++m)
    {
        stageMask[m] = 0;
        for (int s = 0; s < ConstantBlockRing::kStageCount; ++s)
        {
            offset[m][s] = -1;
            bindIndex[m][s] = -1;
        }
        for (int s = 1; s < ConstantBlockRing::kStageCount; ++s)
        {
            const GpuProgramParameters* table = tables[s];
            if (table == nullptr)
                continue;
            const GpuProgramBuiltinMatrix& entry = table->GetBuiltinMatrix(m);
            offset[m][s] = entry.index;
            if (entry.index >= 0)
                stageMask[m] |= (uint8_t)(1u << (s - 1));
            for (int b = 0; b < table->GetConstantBufferCount(); ++b)
            {
                const GpuProgramConstantBuffer& buffer = table->GetConstantBuffer(b);
                // nameID 5 at bind index 2 gives 2 * 65536 + 5 = 131077.
                const int32_t identity = (int32_t)(((uint32_t)buffer.nameID & 0xFFFF) | ((uint32_t)buffer.bindIndex << 16));
                if (entry.constantBufferRef != -1 && identity == entry.constantBufferRef)
                {
                    bindIndex[m][s] = buffer.bindIndex;
                    break;
                }
            }
        }
    }
}

void BuiltinMatrixSlots::Write(ConstantBlockRing& ring, int matrix, const float values[16]) const
{
    for (int s = 1; s < ConstantBlockRing::kStageCount; ++s)
    {
        // A matrix can have an offset without a matching constant buffer; its bind index is then
        // still -1 and there is nowhere to write.
        if ((stageMask[matrix] & (1u << (s - 1))) == 0 || bindIndex[matrix][s] < 0)
            continue;
        uint8_t* memory = ring.GetBufferMemory(s, bindIndex[matrix][s]);
        if (memory != nullptr)
            memcpy(memory + offset[matrix][s], values, 64);
    }
}
