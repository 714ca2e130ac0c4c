#pragma once
// [SECTION] Canvas batch geometry: the canvas vertex layout chosen by the additional shader
// channels, the canvas's grow-only vertex and index buffers, and the fill job that writes
// every visible element's mesh into them in canvas space (internal to the batch build).

#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class SharedMeshData;
class ThreadSharedObject;

namespace UI
{
struct CanvasBatchData;

// The canvas's additional shader channels.
enum AdditionalCanvasShaderChannels
{
    kCanvasChannelTexCoord1 = 1,
    kCanvasChannelTexCoord2 = 2,
    kCanvasChannelTexCoord3 = 4,
    kCanvasChannelNormal = 8,
    kCanvasChannelTangent = 16,
};

// Bytes per canvas vertex (24 to 76) and the engine channel mask for the flags.
uint32_t CanvasVertexStride(int channelFlags);
uint32_t CanvasChannelMask(int channelFlags);

// The one copy-on-share rule: a counted object may be changed in place only while its
// holder is the only one.
bool IsHeldByOthers(const ThreadSharedObject& shared);

// Stride, mask and declaration; then each buffer with a non-zero total is kept while
// unshared and large enough, else replaced by a new one. Buffers never shrink.
void PrepareBuffers(CanvasBatchData& data, uint32_t vertexTotal, uint32_t indexTotal, int channelFlags);

// One sorted item as the fill job copies it.
struct UIDrawItem
{
    SharedMeshData* geometry;  // the item's reference, released by the fill job
    int firstVertex;
    int vertexCount;
    int firstIndexByte;
    int indexCount;
    Matrix4x4f matrix;
    float color[4];
    int baseVertex;  // of its sub-batch
    uint8_t visible;
};

// The fill job's data; the device writes the first 24 bytes (mapped pointers and sizes)
// before the job runs.
struct FillGeometryJobData
{
    void* vertices;
    void* indices;
    uint32_t vertexSize;
    uint32_t indexSize;
    JobFence batchFence;  // a copy: the job waits for the batch job before reading draw items
    UIDrawItem* drawItems;  // the caller's; their geometry references go with the job
    int drawItemCount;
    bool linear;
    int channelFlags;
    uint32_t stride;
    void* ownedBlock;  // temp-job memory freed with the job; null for none
};

// Waits for the batch job, writes the mapped ranges, releases every draw item's geometry
// and frees the owned block. The device's geometry-job function.
void FillGeometry(void* jobData);
}  // namespace UI
