#pragma once
// [SECTION] Per-draw constant data of the Metal back end.
// Every draw gets its own copy of all constant buffers of all bound stages, packed into
// one block inside a per-frame chunk of GPU-visible scratch memory; each constant buffer
// is bound at its offset in the block. After a draw the block is copied forward, so the
// next draw starts from the same values and changes only what it sets while the GPU
// still reads the previous block unchanged.
//
//   ring.BeginLayout();
//   ring.Reserve(kShaderStageVertex, 128, 0);   // offsets are multiples of 64
//   ring.FinishLayout();
//   WriteConstantValue(ring.GetBufferMemory(1, 0), 16, kMetalDataFloat, 4, values);
//   ring.BindConstantBuffer(1, 0);  ... draw ...  ring.CarryForward();
//
// Render thread.
//
// Index: [SECTION] Typed writer, Ring, Built-in matrices.

#include <stdint.h>

#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

class GpuProgramParameters;
class MetalDeviceContext;

// [SECTION] Typed writer
// The data type codes of a parameter (its base type for Metal programs).
enum MetalConstantDataType
{
    kMetalDataFloat = 0,
    kMetalDataInt = 1,  // and every code not listed
    kMetalDataBool = 2,
    kMetalDataHalf = 3,
    kMetalDataShort = 4,
};
// Writes count float values (read unaligned) at destination + offset, converted: floats
// unchanged, bools one byte (1 when not 0.0), halves truncated through the core's
// tables, shorts and 32-bit integers truncated toward zero (saturated at the type's
// range, NaN as 0).
void WriteConstantValue(void* destination, int offset, int dataType, int count, const void* values);

// [SECTION] Ring
class ConstantBlockRing
{
public:
    enum
    {
        kStageCount = 6,  // 0 compute, 1 vertex, 2 fragment, 3 to 5 further graphics stages
        kSlotCount = 31,
        kChunkGranularity = 262144,
        kBlockAlignment = 64,
    };

    // Starts a frame at once; gives its chunk up at every commit of the context.
    ConstantBlockRing(MetalDeviceContext& context, MetalScratchBuffer& allocator);
    ~ConstantBlockRing();
    ConstantBlockRing(const ConstantBlockRing&) = delete;
    ConstantBlockRing& operator=(const ConstantBlockRing&) = delete;

    void NewChunk(uint32_t minimumSize);
    void StartFrame();
    // At a commit: the chunk is given up (its memory stays the scratch allocator's until
    // the GPU finished; the ring keeps it readable until the next block is copied).
    void ReleaseChunk();
    void BeginLayout();
    void Reserve(int stage, int size, int bindIndex);
    void FinishLayout();
    void CarryForward();
    void Save();
    void Restore();
    void BindConstantBuffer(int stage, int bindIndex);

    bool HasChunk() const { return m_Allocation.buffer != nullptr; }
    uint8_t* GetBlockData() const { return m_ChunkData != nullptr ? m_ChunkData + m_BlockPos : nullptr; }
    // Null without a chunk or for a slot outside the tables.
    uint8_t* GetBufferMemory(int stage, int bindIndex) const;
    int32_t GetOffset(int stage, int bindIndex) const { return m_Offsets[stage][bindIndex]; }
    int32_t GetBlockPos() const { return m_BlockPos; }
    int32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetChunkOffset() const { return m_ChunkOffset; }
    uint32_t GetChunkCapacity() const { return m_Allocation.size; }
    mtl::Buffer* GetChunkBuffer() const { return m_Allocation.buffer; }

private:
    // Copies size bytes from source to the next position (a new chunk when they do not
    // fit), which becomes current.
    void CopyForward(const uint8_t* source, int32_t size);

    MetalDeviceContext& m_Context;
    uint32_t m_ChunkOffset;
    uint8_t* m_ChunkData;
    uint8_t* m_SavedData;
    int32_t m_BlockPos;
    int32_t m_SavedPos;
    int32_t m_Offsets[kStageCount][kSlotCount];
    int32_t m_SavedOffsets[kStageCount][kSlotCount];
    int32_t m_SavedSize;
    int32_t m_BlockSize;
    MetalAllocation m_Allocation;       // the chunk; its buffer is the chunk buffer
    MetalAllocation m_SavedAllocation;  // keeps the saved block's chunk readable
    MetalAllocation m_Released;         // the chunk given up at the last commit
    MetalScratchBuffer& m_Allocator;
};

// [SECTION] Built-in matrices
// Where each of the six object and camera matrices lives in the block, per stage: the
// byte offset inside its constant buffer and that buffer's bind index (-1: none).
struct BuiltinMatrixSlots
{
    enum { kMatrixCount = 6 };
    uint8_t stageMask[kMatrixCount];  // bit s - 1 for stage s, stages 1 to 5
    int32_t offset[kMatrixCount][ConstantBlockRing::kStageCount];
    int32_t bindIndex[kMatrixCount][ConstantBlockRing::kStageCount];

    // tables: the parameter tables of stages 0 to 5 (null where none).
    void Rebuild(const GpuProgramParameters* const tables[ConstantBlockRing::kStageCount]);
    // Writes the 64 bytes (column 0 first) for every stage that uses the matrix.
    void Write(ConstantBlockRing& ring, int matrix, const float values[16]) const;
    bool IsUsed(int matrix) const { return stageMask[matrix] != 0; }
};
