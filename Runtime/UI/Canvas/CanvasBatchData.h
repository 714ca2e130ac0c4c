#pragma once
// [SECTION] UI::CanvasBatchData: what a canvas's batch build leaves for drawing: batches by
// material, their sub-batches (property sheet and draw range into the canvas's buffers),
// the bounds of what draws, the two shared device buffers, the fences of the jobs that
// write them and the jobs' working memory, kept from build to build so that a canvas of
// unchanged size builds without allocating. Written only by the batch job; read after the
// canvas's batch fence.
//
//   UI::BuildBatches(data, inputs);   // CanvasBatching.h
//   SyncFence(data.batchFence);       // then data.batches is complete

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"

class GfxBuffer;
class ShaderPropertySheet;
class VertexDeclaration;

namespace UI
{
struct CanvasBatchScratch;

struct UIBatch
{
    int placeholder;  // 1: stands for the next nested canvas
    int materialInstanceID;
    int firstSubBatch;
    int subBatchCount;
};

struct UISubBatch
{
    ShaderPropertySheet* sheet = nullptr;  // counted; kept across builds for reuse
    DrawBuffersRange range = {};
};

struct CanvasBatchData
{
    CanvasBatchData();
    ~CanvasBatchData();
    CanvasBatchData(const CanvasBatchData&) = delete;
    CanvasBatchData& operator=(const CanvasBatchData&) = delete;

    dynamic_array<UIBatch> batches;
    dynamic_array<UISubBatch> subBatches;
    int subBatchesInUse = 0;
    MinMaxAABB bounds;
    SharedGfxBuffer* vertexBuffer = nullptr;
    SharedGfxBuffer* indexBuffer = nullptr;
    uint32_t vertexStride = 0;
    uint32_t channelMask = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
    JobFence batchFence;         // the job that writes batches and sub-batches
    uint32_t geometryFence = 0;  // the device's geometry job that fills the buffers; 0 none
    CanvasBatchScratch* scratch = nullptr;  // made by the first build, freed with the data
};
}  // namespace UI
