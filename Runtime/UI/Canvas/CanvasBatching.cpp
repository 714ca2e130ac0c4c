#include "Runtime/UI/Canvas/CanvasBatching.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas/CanvasBatchData.h"
#include "Runtime/UI/Canvas/CanvasBatchGeometry.h"
#include "Runtime/UI/Canvas/UIInstructionList.h"

namespace UI
{
// [SECTION] Shared buffers and batch data
SharedGfxBuffer::SharedGfxBuffer(GfxBuffer* buffer, uint64_t size) : ThreadSharedObject(kMemRenderer), m_Buffer(buffer), m_Size(size)
{
}

SharedGfxBuffer::~SharedGfxBuffer()
{
    if (m_Buffer != nullptr && IsGraphicsDeviceCreated())
        GetGraphicsDevice().DeleteBuffer(m_Buffer);
}

CanvasBatchData::CanvasBatchData() : batches(kMemRenderer), subBatches(kMemRenderer), bounds(EmptyMinMaxAABB())
{
}

CanvasBatchData::~CanvasBatchData()
{
    ClearBatchData(*this);
}

namespace
{
    enum { kItemsPerInstruction = 8, kMinInstructionsPerRange = 1024, kMaxSubBatchVertices = 65535 };
    const float kClipEpsilon = 0.000001f;

    struct PropertyNames
    {
        int32_t mainTex = PropertyNameToIndex("_MainTex");
        int32_t texelSize = PropertyNameToIndex("_MainTex_TexelSize");
        int32_t alphaTex = PropertyNameToIndex("_AlphaTex");
        int32_t sampleAdd = PropertyNameToIndex("_TextureSampleAdd");
        int32_t useClipRect = PropertyNameToIndex("_UseClipRect");
        int32_t clipRect = PropertyNameToIndex("_ClipRect");
    };
    // Resolved on the main thread at the first build, read by the batch jobs.
    const PropertyNames* s_Names = nullptr;

    struct UIBatchItem
    {
        int materialInstanceID;
        int textureID;
        int alphaTextureID;
        float texelInfo[4];
        SharedMeshData* geometry;
        SubMesh subMesh;
        int sequence;
        Matrix4x4f matrix;
        float overlapRect[8];
        MinMaxAABB canvasBounds;
        float color[4];
        float inheritedAlpha;
        Rectf clipRect;
        uint8_t alphaOnly;
        uint8_t rectClipping;
        uint8_t placeholder;
        uint8_t flat;
        uint8_t cull;
        uint8_t visible;
    };

    struct BatchSortKey
    {
        int sequence;
        int depth;
        int materialInstanceID;
        int textureID;
    };

    struct RangeResult
    {
        int kept;
        uint32_t vertices;
        uint32_t indices;
        MinMaxAABB bounds;
    };

    // The build's job memory: the fill job's data first (the device writes its head), then
    // what the gather, sort and batch jobs share.
    struct BatchJob
    {
        FillGeometryJobData fill;
        CanvasBatchData* data;
        const UIInstruction* instructions;
        int instructionCount;
        uint8_t* liveMaterials;  // per instruction: bit k set when material k is a live object
        JobRange ranges[kMaxJobRanges];
        RangeResult results[kMaxJobRanges];
        int rangeCount;
        UIBatchItem* items;
        int itemCount;
        MinMaxAABB bounds;
        bool screenSpace;
        float normalizedBucketSize;
        int bucketSize;
        uint8_t tint[4];
    };

    bool IsEmptyBox(const MinMaxAABB& box) { return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y); }

    // [SECTION] Gather
    bool MakeItem(const BatchJob& job, int index, int k, UIBatchItem& item)
    {
        const UIInstruction& instruction = job.instructions[index];
        const bool hasSubMesh = k < instruction.subMeshCount;
        item.materialInstanceID = hasSubMesh ? instruction.materials[k] : 0;
        item.subMesh = hasSubMesh ? instruction.subMeshes[k] : SubMesh();
        item.textureID = instruction.textureID;
        item.alphaTextureID = instruction.alphaTextureID;
        memcpy(item.texelInfo, instruction.texelInfo, sizeof(item.texelInfo));
        item.geometry = instruction.geometry;
        if (item.geometry != nullptr)
            item.geometry->Retain();
        item.sequence = 0;
        item.matrix = instruction.matrix;
        memcpy(item.overlapRect, instruction.overlapRect, sizeof(item.overlapRect));
        item.canvasBounds = instruction.canvasBounds;
        item.color[0] = instruction.color.r;
        item.color[1] = instruction.color.g;
        item.color[2] = instruction.color.b;
        item.color[3] = instruction.color.a;
        item.inheritedAlpha = instruction.inheritedAlpha;
        item.clipRect = instruction.clipRect;
        item.alphaOnly = instruction.alphaOnlyTexture;
        item.rectClipping = instruction.rectClipping;
        item.placeholder = instruction.nestedCanvasPlaceholder;
        item.flat = instruction.flat;
        item.cull = instruction.cull;
        item.visible = 1;
        if (item.placeholder)
            return true;

        bool visible = true;
        if (job.screenSpace && (item.overlapRect[0] >= item.overlapRect[4] || item.overlapRect[1] >= item.overlapRect[5]))
            visible = false;
        // An item above the 16-bit limit fits no sub-batch: it does not draw.
        visible = visible && item.geometry != nullptr && item.subMesh.vertexCount > 0 &&
                  item.subMesh.vertexCount <= kMaxSubBatchVertices && item.subMesh.indexCount > 0 && !item.cull &&
                  item.color[3] > 0 && item.inheritedAlpha > 0 && (job.liveMaterials[index] >> k & 1) != 0;
        if (!visible)
        {
            if (item.geometry != nullptr)
                item.geometry->Release();
            return false;
        }
        return true;
    }

    void GatherItems(void* userData, unsigned rangeIndex)
    {
        BatchJob& job = *(BatchJob*)userData;
        const JobRange& range = job.ranges[rangeIndex];
        RangeResult& result = job.results[rangeIndex];
        result = RangeResult{0, 0, 0, EmptyMinMaxAABB()};
        UIBatchItem* out = job.items + range.firstItem * kItemsPerInstruction;
        for (uint64_t i = range.firstItem; i < range.firstItem + range.itemCount; ++i)
        {
            const int count = std::max(1, job.instructions[i].subMeshCount);
            for (int k = 0; k < count; ++k)
            {
                UIBatchItem& item = out[result.kept];
                if (!MakeItem(job, (int)i, k, item))
                    continue;
                ++result.kept;
                result.vertices += item.subMesh.vertexCount;
                result.indices += item.subMesh.indexCount;
                EncapsulateMinMaxAABB(result.bounds, item.canvasBounds);
            }
        }
    }

    void CombineItems(void* userData)
    {
        BatchJob& job = *(BatchJob*)userData;
        int count = 0;
        job.bounds = EmptyMinMaxAABB();
        for (int r = 0; r < job.rangeCount; ++r)
        {
            const RangeResult& result = job.results[r];
            UIBatchItem* source = job.items + job.ranges[r].firstItem * kItemsPerInstruction;
            if (source != job.items + count)
                memmove((void*)(job.items + count), (const void*)source, sizeof(UIBatchItem) * (size_t)result.kept);
            count += result.kept;
            if (result.vertices != 0)
                EncapsulateMinMaxAABB(job.bounds, result.bounds);
        }
        for (int i = 0; i < count; ++i)
            job.items[i].sequence = i;
        job.itemCount = count;
    }

    // [SECTION] Sort
    bool ClipRectsEqual(const Rectf& a, const Rectf& b)
    {
        return fabsf(a.x - b.x) <= kClipEpsilon && fabsf(a.y - b.y) <= kClipEpsilon &&
               fabsf(a.width - b.width) <= kClipEpsilon && fabsf(a.height - b.height) <= kClipEpsilon;
    }

    bool SameDrawState(const UIBatchItem& a, const UIBatchItem& b)
    {
        return a.materialInstanceID == b.materialInstanceID && a.rectClipping == b.rectClipping &&
               a.textureID == b.textureID && a.alphaOnly == b.alphaOnly && (!a.rectClipping || ClipRectsEqual(a.clipRect, b.clipRect));
    }

    struct GridEntry
    {
        const UIBatchItem* item;
        int depth;
    };

    bool OverlapsStrictly(const UIBatchItem& a, const UIBatchItem& b)
    {
        return a.overlapRect[0] < b.overlapRect[4] && b.overlapRect[0] < a.overlapRect[4] &&
               a.overlapRect[1] < b.overlapRect[5] && b.overlapRect[1] < a.overlapRect[5];
    }

    int CellDepth(const std::vector<GridEntry>& cell, const UIBatchItem& item)
    {
        int top = -1;
        for (const GridEntry& entry : cell)
        {
            if (OverlapsStrictly(*entry.item, item))
                top = std::max(top, entry.depth);
        }
        if (top < 0)
            return 0;
        for (const GridEntry& entry : cell)
        {
            if (entry.depth == top && OverlapsStrictly(*entry.item, item) && entry.item != &item && !SameDrawState(*entry.item, item))
                return top + 1;
        }
        return top;
    }

    int64_t CellKey(int x, int y) { return (int64_t)x << 32 | (uint32_t)y; }

    void AssignDepths(const UIBatchItem* items, int count, int cell, BatchSortKey* keys)
    {
        std::unordered_map<int64_t, std::vector<GridEntry>> grid;
        int base = 0;
        int top = 0;
        bool inRun = false;
        for (int i = 0; i < count; ++i)
        {
            const UIBatchItem& item = items[i];
            if (!item.flat || item.placeholder)
            {
                keys[i] = BatchSortKey{item.sequence, ++top, 0, 0};
                inRun = true;
                continue;
            }
            if (inRun)
            {
                grid.clear();
                base = ++top;
                inRun = false;
            }
            const float* r = item.overlapRect;
            int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
            if (isfinite(r[0]) && isfinite(r[1]) && isfinite(r[4]) && isfinite(r[5]))
            {
                x0 = (int)floorf(r[0] / cell);
                x1 = (int)ceilf(r[4] / cell) - 1;
                y0 = (int)floorf(r[1] / cell);
                y1 = (int)ceilf(r[5] / cell) - 1;
            }
            int d = 0;
            for (int cx = x0; cx <= x1; ++cx)
            {
                for (int cy = y0; cy <= y1; ++cy)
                {
                    auto found = grid.find(CellKey(cx, cy));
                    if (found != grid.end())
                        d = std::max(d, CellDepth(found->second, item));
                }
            }
            keys[i] = BatchSortKey{item.sequence, d + base, item.materialInstanceID, item.textureID};
            top = std::max(top, d + base);
            for (int cx = x0; cx <= x1; ++cx)
            {
                for (int cy = y0; cy <= y1; ++cy)
                    grid[CellKey(cx, cy)].push_back(GridEntry{&item, d});
            }
        }
    }

    bool KeyLess(const BatchSortKey& a, const BatchSortKey& b)
    {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.materialInstanceID != b.materialInstanceID)
            return a.materialInstanceID < b.materialInstanceID;
        if (a.textureID != b.textureID)
            return (uint32_t)a.textureID < (uint32_t)b.textureID;
        return a.sequence < b.sequence;
    }

    void SortItems(void* userData)
    {
        BatchJob& job = *(BatchJob*)userData;
        int cell = 120;
        if (job.itemCount > 0 && !IsEmptyBox(job.bounds))
            cell = (int)(job.normalizedBucketSize *
                         std::max(job.bounds.m_Max.x - job.bounds.m_Min.x, job.bounds.m_Max.y - job.bounds.m_Min.y));
        cell = std::max(cell, job.bucketSize);
        cell = std::max(cell, 1);
        std::vector<BatchSortKey> keys((size_t)job.itemCount);
        AssignDepths(job.items, job.itemCount, cell, keys.data());
        std::sort(keys.begin(), keys.end(), KeyLess);
        UIBatchItem* sorted = (UIBatchItem*)MORVA_MALLOC(kMemTempJobAlloc, sizeof(UIBatchItem) * std::max(1, job.itemCount));
        for (int i = 0; i < job.itemCount; ++i)
            memcpy((void*)&sorted[i], (const void*)&job.items[keys[i].sequence], sizeof(UIBatchItem));
        MORVA_FREE(kMemTempJobAlloc, job.items);
        job.items = sorted;
    }

    // [SECTION] Batches
    void SetSubBatchProperties(ShaderPropertySheet& sheet, const UIBatchItem& q)
    {
        const PropertyNames& names = *s_Names;
        sheet.Clear(true);
        sheet.Reserve(6);
        sheet.SetTextureID(names.mainTex, q.textureID, kTexDim2D, 0);
        sheet.SetVector(names.texelSize, Vector4f(q.texelInfo[0], q.texelInfo[1], q.texelInfo[2], q.texelInfo[3]), 0);
        sheet.SetTextureID(names.alphaTex, q.alphaTextureID, kTexDim2D, 0);
        sheet.SetVector(names.sampleAdd, q.alphaOnly ? Vector4f(1, 1, 1, 0) : Vector4f(0, 0, 0, 0), 0);
        sheet.SetFloat(names.useClipRect, 0, q.rectClipping ? 1.0f : 0.0f);
        const Rectf& c = q.clipRect;
        sheet.SetVector(names.clipRect,
                        q.rectClipping ? Vector4f(c.x, c.y, c.x + c.width, c.y + c.height)
                                       : Vector4f(-INFINITY, -INFINITY, INFINITY, INFINITY),
                        0);
    }

    UISubBatch& NextSubBatch(CanvasBatchData& data)
    {
        if (data.subBatchesInUse == (int)data.subBatches.size())
            data.subBatches.push_back(UISubBatch());
        UISubBatch& sub = data.subBatches[data.subBatchesInUse++];
        if (sub.sheet != nullptr && IsHeldByOthers(*sub.sheet))
        {
            sub.sheet->Release();
            sub.sheet = nullptr;
        }
        if (sub.sheet == nullptr)
            sub.sheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        sub.range = DrawBuffersRange{};
        return sub;
    }

    bool EndsSubBatch(const UIBatchItem& q, const UIBatchItem& r, uint32_t subBatchVertices)
    {
        if (r.placeholder || r.materialInstanceID != q.materialInstanceID || r.rectClipping != q.rectClipping ||
            r.textureID != q.textureID || r.alphaOnly != q.alphaOnly)
            return true;
        if (q.rectClipping && !ClipRectsEqual(q.clipRect, r.clipRect))
            return true;
        return r.visible && subBatchVertices + r.subMesh.vertexCount > kMaxSubBatchVertices;
    }

    void DrawItemColor(const BatchJob& job, const UIBatchItem& item, float out[4])
    {
        for (int i = 0; i < 4; ++i)
        {
            float t = job.tint[i] / 255.0f;
            float c = item.color[i];
            if (job.fill.linear && i < 3)
            {
                t = GammaToLinear(t);
                c = GammaToLinear(c);
            }
            out[i] = t * c;
        }
        out[3] *= item.inheritedAlpha;
    }

    void GenerateBatches(void* userData)
    {
        BatchJob& job = *(BatchJob*)userData;
        CanvasBatchData& data = *job.data;
        const int count = job.itemCount;
        UIDrawItem* draw = (UIDrawItem*)MORVA_MALLOC(kMemTempJobAlloc, sizeof(UIDrawItem) * std::max(1, count));
        memset((void*)draw, 0, sizeof(UIDrawItem) * std::max(1, count));
        uint32_t runningVertex = 0;
        uint32_t runningIndex = 0;
        int i = 0;
        while (i < count)
        {
            const UIBatchItem& p = job.items[i];
            if (p.placeholder)
            {
                data.batches.push_back(UIBatch{1, 0, data.subBatchesInUse, 0});
                ++i;
                continue;
            }
            UIBatch batch = {0, p.materialInstanceID, data.subBatchesInUse, 0};
            while (i < count && (&job.items[i] == &p || (!job.items[i].placeholder && job.items[i].materialInstanceID == p.materialInstanceID)))
            {
                const UIBatchItem& q = job.items[i];
                UISubBatch& sub = NextSubBatch(data);
                SetSubBatchProperties(*sub.sheet, q);
                sub.range.topology = 0;
                sub.range.firstIndexByte = runningIndex * 2;
                sub.range.baseVertex = runningVertex;
                sub.range.firstVertex = runningIndex;  // the first index
                uint32_t subVertices = 0;
                for (bool first = true; i < count; first = false, ++i)
                {
                    const UIBatchItem& r = job.items[i];
                    // The first item always joins: the limit applies only to items after it.
                    if (!first && EndsSubBatch(q, r, subVertices))
                        break;
                    UIDrawItem& d = draw[i];
                    if (!r.visible)
                        continue;
                    d.geometry = r.geometry;  // the item's reference moves to the draw item
                    d.firstVertex = (int)r.subMesh.firstVertex;
                    d.vertexCount = (int)r.subMesh.vertexCount;
                    d.firstIndexByte = (int)r.subMesh.firstByte;
                    d.indexCount = (int)r.subMesh.indexCount;
                    d.matrix = r.matrix;
                    d.baseVertex = (int)sub.range.baseVertex;
                    d.visible = 1;
                    DrawItemColor(job, r, d.color);
                    runningVertex += r.subMesh.vertexCount;
                    runningIndex += r.subMesh.indexCount;
                    subVertices += r.subMesh.vertexCount;
                    EncapsulateMinMaxAABB(data.bounds, r.canvasBounds);
                }
                sub.range.indexCount = runningIndex - sub.range.firstVertex;
                sub.range.vertexCount = runningVertex - sub.range.baseVertex;
                ++batch.subBatchCount;
            }
            data.batches.push_back(batch);
        }
        MORVA_FREE(kMemTempJobAlloc, job.items);
        job.items = nullptr;
        job.fill.drawItems = draw;
        job.fill.drawItemCount = count;
    }

    void LiveMaterialBits(const UIInstruction* instructions, int count, uint8_t* bits)
    {
        for (int i = 0; i < count; ++i)
        {
            uint8_t mask = 0;
            const int n = std::min(instructions[i].subMeshCount, (int)kMaxInstructionSubMeshes);
            for (int k = 0; k < n; ++k)
            {
                if (IsObjectAvailable(instructions[i].materials[k]))
                    mask = (uint8_t)(mask | 1u << k);
            }
            bits[i] = mask;
        }
    }
}

void BuildBatches(CanvasBatchData& data, const BatchBuildInputs& inputs)
{
    if (s_Names == nullptr)
    {
        static const PropertyNames names;
        s_Names = &names;
    }
    GfxDevice* device = GetUncheckedGraphicsDevice();
    SyncFence(data.batchFence);
    if (data.geometryFence != 0 && device != nullptr)
        device->SyncGeometryJob(data.geometryFence);
    data.geometryFence = 0;
    data.subBatchesInUse = 0;
    data.batches.clear();
    data.bounds = EmptyMinMaxAABB();
    PrepareBuffers(data, inputs.vertexTotal, inputs.indexTotal, inputs.channelFlags);
    if (inputs.instructions == nullptr || inputs.instructionCount <= 0 || inputs.vertexTotal == 0 || inputs.indexTotal == 0)
        return;

    const int count = inputs.instructionCount;
    // One block: the job header, the live-material bits and the unsorted items.
    const size_t headerBytes = (sizeof(BatchJob) + 15) & ~(size_t)15;
    const size_t bitBytes = ((size_t)count + 15) & ~(size_t)15;
    void* block = MORVA_MALLOC(kMemTempJobAlloc, headerBytes + bitBytes);
    BatchJob& job = *new (block) BatchJob();
    job.data = &data;
    job.instructions = inputs.instructions;
    job.instructionCount = count;
    job.liveMaterials = (uint8_t*)block + headerBytes;
    LiveMaterialBits(inputs.instructions, count, job.liveMaterials);
    job.items = (UIBatchItem*)MORVA_MALLOC(kMemTempJobAlloc, sizeof(UIBatchItem) * kItemsPerInstruction * (size_t)count);
    job.screenSpace = inputs.screenSpace;
    job.normalizedBucketSize = inputs.normalizedBucketSize;
    job.bucketSize = inputs.bucketSize;
    const int alphaByte = std::clamp((int)(inputs.alpha * 255.0f + 0.5f), 0, 255);
    job.tint[0] = job.tint[1] = job.tint[2] = 255;
    job.tint[3] = (uint8_t)alphaByte;
    job.fill.linear = GetActiveColorSpace() == 1;
    job.fill.channelFlags = inputs.channelFlags;
    job.fill.stride = data.vertexStride;
    job.fill.ownedBlock = block;
    job.rangeCount = ConfigureJobRanges(job.ranges, count, kMinInstructionsPerRange);

    if (GetJobQueue() == nullptr)
    {
        // Without the job system (tools, tests) the chain runs here.
        for (int r = 0; r < job.rangeCount; ++r)
            GatherItems(&job, (unsigned)r);
        CombineItems(&job);
        SortItems(&job);
        GenerateBatches(&job);
    }
    else
    {
        JobFence gatherFence;
        JobFence sortFence;
        ScheduleJobForEach(gatherFence, GatherItems, &job, job.rangeCount, CombineItems);
        ScheduleJobDepends(sortFence, SortItems, &job, gatherFence);
        ScheduleJobDepends(data.batchFence, GenerateBatches, &job, sortFence);
        ClearFenceWithoutSync(gatherFence);
        ClearFenceWithoutSync(sortFence);
    }
    job.fill.batchFence = data.batchFence;

    if (device == nullptr)
    {
        FillGeometry(&job.fill);  // nothing to write; the job memory goes
        return;
    }
    data.geometryFence = device->AllocateGeometryJobFence();
    GeometryJobInstruction fill = {data.geometryFence, 0, &job.fill,
                                   data.vertexBuffer != nullptr ? data.vertexBuffer->GetBuffer() : nullptr, 0,
                                   data.vertexStride * inputs.vertexTotal,
                                   data.indexBuffer != nullptr ? data.indexBuffer->GetBuffer() : nullptr, 0,
                                   inputs.indexTotal * 2};
    device->ScheduleGeometryJobs(FillGeometry, &fill, 1);
}

void ClearBatchData(CanvasBatchData& data)
{
    SyncFence(data.batchFence);
    for (UISubBatch& sub : data.subBatches)
    {
        if (sub.sheet != nullptr)
            sub.sheet->Release();
        sub.sheet = nullptr;
    }
    if (data.geometryFence != 0 && IsGraphicsDeviceCreated())
        GetGraphicsDevice().SyncGeometryJob(data.geometryFence);
    data.geometryFence = 0;
    if (data.vertexBuffer != nullptr)
        data.vertexBuffer->Release();
    if (data.indexBuffer != nullptr)
        data.indexBuffer->Release();
    data.vertexBuffer = nullptr;
    data.indexBuffer = nullptr;
    data.batches.clear();
    data.subBatches.clear();
    data.subBatchesInUse = 0;
    data.vertexStride = 0;
    data.channelMask = 0;
    data.vertexDeclaration = nullptr;
    data.bounds = EmptyMinMaxAABB();
}
}  // namespace UI
