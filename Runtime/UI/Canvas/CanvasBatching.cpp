/*
 * Turns a canvas's UI instructions into batches, sub-batches and the geometry job that fills the
 * shared vertex and index buffers. BuildBatches waits for the previous build, resets the batch
 * data and schedules a chain: instructions are gathered into items, the items are numbered and
 * sorted by overlap depth, and the sorted run is cut into batches and draw items. The stages pass
 * their results through one BatchJob kept in the canvas's scratch memory, so each stage needs the
 * one before it finished. A mesh reference taken while gathering moves on to the draw item that
 * uses the mesh. ClearBatchData waits for the same fences before it lets sheets and buffers go.
 */
#include "Runtime/UI/Canvas/CanvasBatching.h"

#include <math.h>
#include <string.h>

#include <algorithm>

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
// [SECTION] Batch data
CanvasBatchData::CanvasBatchData() : batches(kMemRenderer), subBatches(kMemRenderer), bounds(EmptyMinMaxAABB())
{
}

CanvasBatchData::~CanvasBatchData()
{
    // The order matters: clearing waits for the jobs, and those jobs read and write the scratch
    // memory that the next line frees.
    ClearBatchData(*this);
    ReleaseBatchScratch(scratch);
}

namespace
{
    // Indices take two bytes each, so one sub-batch may address at most 65535 vertices from its
    // base vertex.
    enum { kMinInstructionsPerRange = 1024, kMaxSubBatchVertices = 65535 };
    // How far ahead (instructions) the gather fetches an instruction, then its mesh's count.
    enum { kGatherInstructionAhead = 8, kGatherMeshAhead = 4, kGatherCacheLine = 64 };
    // An absolute tolerance for each clip rectangle component: rectangles that differ by no more
    // than this share a sub-batch.
    const float kClipEpsilon = 0.000001f;
    // The depth grid keeps about this many items to a cell where they crowd.
    const float kGridItemsPerCell = 8.0f;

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

    // One sub-mesh of an instruction, copied out so the later stages need not read the
    // instructions again. It holds a counted reference on its geometry, yet it is moved as raw
    // bytes, so a field that cannot be moved bytewise must not be added.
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

    // The small record that gets sorted in place of the large item. Its sequence is both the paint
    // order and the item's index in the items array, which is how the batch stage finds the item
    // again.
    struct BatchSortKey
    {
        int sequence;
        int depth;
        int materialInstanceID;
        int textureID;
    };

    // Each gather range writes its own result and the combine step adds them up, so the parallel
    // ranges share no counter.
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
        // Read by the gather job, which may run after BuildBatches has returned, so the array has
        // to stay in place until the batch fence is done.
        const UIInstruction* instructions;
        int instructionCount;
        uint8_t* liveMaterials;  // per instruction: bit k set when material k is a live object
        JobRange ranges[kMaxJobRanges];
        int rangeFirstSlot[kMaxJobRanges];  // where each range's items start (one per sub-mesh)
        RangeResult results[kMaxJobRanges];
        int rangeCount;
        UIBatchItem* items;
        int itemCount;
        // Set by the sort: the items in draw order, by sequence (the items stay where they
        // were gathered, as copying the large records costs more than reading them out of order).
        const BatchSortKey* order;
        CanvasBatchScratch* scratch;
        MinMaxAABB bounds;
        bool screenSpace;
        // A fraction of the canvas's longer side; the sort turns it into a cell size.
        float normalizedBucketSize;
        int bucketSize;
        // The canvas-wide colour factor in bytes: the build leaves red, green and blue at 255 and
        // puts the canvas alpha in the last one.
        uint8_t tint[4];
    };

    // The test is written as a negation so that a box with a NaN corner counts as empty too. A box
    // of zero width is not empty.
    bool IsEmptyBox(const MinMaxAABB& box) { return !(box.m_Min.x <= box.m_Max.x && box.m_Min.y <= box.m_Max.y); }

    // The depth grid: per cell a chain of the items placed in it, in a flat hash table whose
    // heads carry the run that wrote them (a head of another run is empty).
    struct GridCells
    {
        int x0, x1, y0, y1;  // x1 < x0: no cell
    };
    struct GridEntry
    {
        int item;
        // Counted from the start of the run, without the base that the sort key gets.
        int depth;
        int next;  // the cell's earlier entry; -1 none
    };
    struct GridHead
    {
        int64_t key;
        int run;  // 0: never written this build
        int first;
    };
}

// The build jobs' working memory, grown to the largest build and kept; a build first syncs
// the jobs of the one before it, so each array has one user at a time.
struct CanvasBatchScratch
{
    CanvasBatchScratch()
        : liveMaterials(kMemRenderer), items(kMemRenderer), keys(kMemRenderer),
          cells(kMemRenderer), entries(kMemRenderer), heads(kMemRenderer), draw(kMemRenderer)
    {
    }

    // Kept here and not on the build's stack, because the scheduled jobs use it after BuildBatches
    // has returned.
    BatchJob job;
    dynamic_array<uint8_t> liveMaterials;
    dynamic_array<UIBatchItem> items;
    dynamic_array<BatchSortKey> keys;
    dynamic_array<GridCells> cells;
    dynamic_array<GridEntry> entries;
    dynamic_array<GridHead> heads;
    dynamic_array<UIDrawItem> draw;
};

void ReleaseBatchScratch(CanvasBatchScratch*& scratch)
{
    if (scratch != nullptr)
        MORVA_DELETE(scratch, kMemRenderer);
    scratch = nullptr;
}

namespace
{
    // [SECTION] Gather
    bool MakeItem(const BatchJob& job, int index, int k, UIBatchItem& item)
    {
        // Fills the slot with sub-mesh k of the instruction and answers whether it is kept. Every
        // field is written, since the slot holds leftovers of an earlier build or of a rejected
        // item.
        const UIInstruction& instruction = job.instructions[index];
        const bool hasSubMesh = k < instruction.subMeshCount;
        item.materialInstanceID = hasSubMesh ? instruction.materials[k] : 0;
        item.subMesh = hasSubMesh ? instruction.subMeshes[k] : SubMesh();
        item.textureID = instruction.textureID;
        item.alphaTextureID = instruction.alphaTextureID;
        memcpy(item.texelInfo, instruction.texelInfo, sizeof(item.texelInfo));
        item.geometry = instruction.geometry;
        // The item owns this reference: it is given back below when the item is rejected, and
        // otherwise passes to the draw item.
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
        // A placeholder draws nothing itself but splits the batches at its place in the order, so
        // none of the visibility tests apply to it.
        if (item.placeholder)
            return true;

        bool visible = true;
        // Elements 0 and 1 are the lower x and y, 4 and 5 the upper ones. A rectangle without area
        // is dropped in screen space only; in other modes the item stays.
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

    // Runs once per range, possibly beside other ranges. Each writes only to its own slots and its
    // own result, which is what lets them run without locks.
    void GatherItems(void* userData, unsigned rangeIndex)
    {
        BatchJob& job = *(BatchJob*)userData;
        const JobRange& range = job.ranges[rangeIndex];
        RangeResult& result = job.results[rangeIndex];
        result = RangeResult{0, 0, 0, EmptyMinMaxAABB()};
        UIBatchItem* out = job.items + job.rangeFirstSlot[rangeIndex];
        const uint64_t end = range.firstItem + range.itemCount;
        for (uint64_t i = range.firstItem; i < end; ++i)
        {
            // An instruction is several lines read here and there, which the hardware does not
            // stream, and each item takes a reference on its mesh, a cold allocation of its own
            // (a locked add, which stalls everything after it): both are fetched ahead.
            if (i + kGatherInstructionAhead < end)
            {
                const uint8_t* next = reinterpret_cast<const uint8_t*>(&job.instructions[i + kGatherInstructionAhead]);
                for (size_t line = 0; line < sizeof(UIInstruction); line += kGatherCacheLine)
                    __builtin_prefetch(next + line);
            }
            if (i + kGatherMeshAhead < end)
            {
                if (const SharedMeshData* mesh = job.instructions[i + kGatherMeshAhead].geometry)
                    __builtin_prefetch(mesh, 1);
            }
            // An instruction without sub-meshes still gets one pass, or a placeholder would be
            // lost. LiveMaterialBits counts slots by the same rule, and the two must stay equal or
            // a range would write into the next one's slots.
            const int count = std::max(1, job.instructions[i].subMeshCount);
            for (int k = 0; k < count; ++k)
            {
                // The slot advances only for kept items. With three sub-meshes of which the second
                // is rejected, slot 1 is written twice and the range ends with two items side by
                // side.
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

    // Closes the gaps that rejected items left between the ranges. With ranges starting at slots 0
    // and 6 that kept 4 and 5 items, the second block moves from slot 6 to slot 4 and the total is
    // 9.
    void CombineItems(void* userData)
    {
        BatchJob& job = *(BatchJob*)userData;
        int count = 0;
        job.bounds = EmptyMinMaxAABB();
        for (int r = 0; r < job.rangeCount; ++r)
        {
            const RangeResult& result = job.results[r];
            UIBatchItem* source = job.items + job.rangeFirstSlot[r];
            // Source and target may overlap, hence memmove. Going through the ranges in order, the
            // target never lies past the source, so no block is overwritten before it has moved.
            // The mesh references travel with the bytes.
            if (source != job.items + count)
                memmove((void*)(job.items + count), (const void*)source, sizeof(UIBatchItem) * (size_t)result.kept);
            count += result.kept;
            // A range whose kept items have no vertices leaves the bounds alone.
            if (result.vertices != 0)
                EncapsulateMinMaxAABB(job.bounds, result.bounds);
        }
        // Numbered only after the gaps are closed, so that a sequence is also an index into the
        // items.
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

    // Tells whether two overlapping items may share a depth. Clip rectangles count only when
    // clipping is on, since otherwise their values have no effect on the drawing.
    bool SameDrawState(const UIBatchItem& a, const UIBatchItem& b)
    {
        return a.materialInstanceID == b.materialInstanceID && a.rectClipping == b.rectClipping &&
               a.textureID == b.textureID && a.alphaOnly == b.alphaOnly && (!a.rectClipping || ClipRectsEqual(a.clipRect, b.clipRect));
    }

    // Touching edges do not overlap: a rectangle from 0 to 100 and one from 100 to 200 fail the
    // test, so neighbours in a row can stay at the same depth.
    bool OverlapsStrictly(const UIBatchItem& a, const UIBatchItem& b)
    {
        return a.overlapRect[0] < b.overlapRect[4] && b.overlapRect[0] < a.overlapRect[4] &&
               a.overlapRect[1] < b.overlapRect[5] && b.overlapRect[1] < a.overlapRect[5];
    }

    // Answers the lowest depth at which the item still paints over what this cell holds. It finds
    // the highest depth among the items it overlaps, then goes one above it if any of those at
    // that depth has another draw state. Over items at depths 1 and 3 it gets 3 when the one at 3
    // matches its state and 4 when it does not; with no overlap it gets 0.
    int CellDepth(const CanvasBatchScratch& scratch, int first, const UIBatchItem* items, const UIBatchItem& item)
    {
        const GridEntry* entries = scratch.entries.data();
        int top = -1;
        for (int e = first; e != -1; e = entries[e].next)
        {
            if (OverlapsStrictly(items[entries[e].item], item))
                top = std::max(top, entries[e].depth);
        }
        if (top < 0)
            return 0;
        for (int e = first; e != -1; e = entries[e].next)
        {
            const UIBatchItem& other = items[entries[e].item];
            if (entries[e].depth == top && OverlapsStrictly(other, item) && &other != &item && !SameDrawState(other, item))
                return top + 1;
        }
        return top;
    }

    // The cast of y to unsigned keeps a negative y from spreading its sign over the x half: x 2
    // and y -1 give 0x00000002FFFFFFFF.
    int64_t CellKey(int x, int y) { return (int64_t)x << 32 | (uint32_t)y; }

    // The head of the cell in this run, or where it goes.
    GridHead& FindCell(CanvasBatchScratch& scratch, int64_t key, int run)
    {
        // The mask works only for a table size that is a power of two, which AssignDepths
        // provides.
        const uint32_t mask = (uint32_t)scratch.heads.size() - 1;
        uint32_t slot = (uint32_t)(((uint64_t)key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        GridHead* heads = scratch.heads.data();
        // Linear probing stops at the wanted key or at a head of another run, which counts as
        // free. It always ends, because the table has at least twice as many heads as there are
        // placements.
        while (heads[slot].run == run && heads[slot].key != key)
            slot = (slot + 1) & mask;
        return heads[slot];
    }

    // Walks the items in paint order and gives each a depth: flat items get theirs from the
    // earlier items they overlap, while an item that is not flat, or a placeholder, gets a depth
    // of its own above everything so far. Flat items on the two sides of such an item therefore
    // never mix when sorted.
    void AssignDepths(const UIBatchItem* items, int count, int cell, BatchSortKey* keys, CanvasBatchScratch& scratch)
    {
        // The cells of every flat item first: they size the grid.
        scratch.cells.resize_without_fill((size_t)count);
        GridCells* cells = scratch.cells.data();
        size_t placements = 0;
        for (int i = 0; i < count; ++i)
        {
            // No cell at first. An item with a non-finite corner stays that way, as converting
            // such a value to int is undefined; it is then compared with nothing and takes the
            // base depth of its run.
            cells[i] = GridCells{0, -1, 0, -1};
            const float* r = items[i].overlapRect;
            if (!items[i].flat || items[i].placeholder || !isfinite(r[0]) || !isfinite(r[1]) || !isfinite(r[4]) ||
                !isfinite(r[5]))
                continue;
            // The upper cell is rounded up and then reduced by one, so a rectangle that ends
            // exactly on a cell edge does not enter the next cell. With cells of 120, x from 0 to
            // 240 covers cells 0 and 1.
            cells[i] = GridCells{(int)floorf(r[0] / cell), (int)ceilf(r[4] / cell) - 1, (int)floorf(r[1] / cell),
                                 (int)ceilf(r[5] / cell) - 1};
            if (cells[i].x1 >= cells[i].x0 && cells[i].y1 >= cells[i].y0)
                placements += (size_t)(cells[i].x1 - cells[i].x0 + 1) * (size_t)(cells[i].y1 - cells[i].y0 + 1);
        }
        scratch.entries.resize_without_fill(placements);
        // Grows by doubling to at least twice the placements: 20 placements give 64 heads.
        size_t tableSize = 16;
        while (tableSize < placements * 2)
            tableSize *= 2;
        scratch.heads.resize_without_fill(tableSize);
        // Zero marks a head as unused because the first run is number 1.
        memset((void*)scratch.heads.data(), 0, sizeof(GridHead) * tableSize);

        int used = 0;
        int run = 1;
        int base = 0;
        int top = 0;
        bool inRun = false;
        for (int i = 0; i < count; ++i)
        {
            const UIBatchItem& item = items[i];
            if (!item.flat || item.placeholder)
            {
                // If the flat items so far reached depth 1, this one gets 2 and the next flat item
                // starts at 3. Material and texture are left at zero, as no other item shares this
                // depth to be ordered against.
                keys[i] = BatchSortKey{item.sequence, ++top, 0, 0};
                inRun = true;
                continue;
            }
            if (inRun)
            {
                // A new run number empties the grid without clearing the table, since heads of
                // earlier runs no longer match.
                ++run;  // an empty grid
                base = ++top;
                inRun = false;
            }
            const GridCells& c = cells[i];
            int d = 0;
            for (int cx = c.x0; cx <= c.x1; ++cx)
            {
                for (int cy = c.y0; cy <= c.y1; ++cy)
                {
                    // The lookup comes before the item is placed, so only earlier items are
                    // compared. The deepest answer over all cells counts, because each cell sees
                    // only part of what lies below.
                    const GridHead& head = FindCell(scratch, CellKey(cx, cy), run);
                    if (head.run == run)
                        d = std::max(d, CellDepth(scratch, head.first, items, item));
                }
            }
            keys[i] = BatchSortKey{item.sequence, d + base, item.materialInstanceID, item.textureID};
            top = std::max(top, d + base);
            // Places the item at the front of each cell's chain. These are the same cells that
            // were counted for the grid size, so the entries cannot run out.
            for (int cx = c.x0; cx <= c.x1; ++cx)
            {
                for (int cy = c.y0; cy <= c.y1; ++cy)
                {
                    GridHead& head = FindCell(scratch, CellKey(cx, cy), run);
                    const int previous = head.run == run ? head.first : -1;
                    head = GridHead{CellKey(cx, cy), run, used};
                    scratch.entries[(size_t)used++] = GridEntry{i, d, previous};
                }
            }
        }
    }

    // Depth comes first to keep overlapping items in paint order; material and texture then bring
    // items of equal state together. The sequence is unique, so the order is fully determined
    // although std::sort is not stable.
    bool KeyLess(const BatchSortKey& a, const BatchSortKey& b)
    {
        if (a.depth != b.depth)
            return a.depth < b.depth;
        if (a.materialInstanceID != b.materialInstanceID)
            return a.materialInstanceID < b.materialInstanceID;
        // Compared as unsigned, which puts negative IDs after positive ones.
        if (a.textureID != b.textureID)
            return (uint32_t)a.textureID < (uint32_t)b.textureID;
        return a.sequence < b.sequence;
    }

    // The depth grid's cell: the canvas's bucket size, made smaller where the items crowd, so
    // that the items a cell holds (which each item placed is compared with) do not grow with
    // the canvas; never below the items' mean size, so that an item lands in a few cells. The
    // depths found are the same for any cell: two items that overlap share a cell.
    int GridCellSize(const BatchJob& job)
    {
        // This value counts only when there are no items or their bounds are empty.
        int cell = 120;
        if (job.itemCount > 0 && !IsEmptyBox(job.bounds))
            cell = (int)(job.normalizedBucketSize *
                         std::max(job.bounds.m_Max.x - job.bounds.m_Min.x, job.bounds.m_Max.y - job.bounds.m_Min.y));
        // The bucket size is a floor for the share of the canvas: 0.05 of a side of 1920 gives 96,
        // which a bucket size of 120 raises to 120.
        cell = std::max(cell, job.bucketSize);
        cell = std::max(cell, 1);
        if (job.itemCount <= (int)kGridItemsPerCell || IsEmptyBox(job.bounds))
            return cell;
        double extents = 0.0;
        int sized = 0;
        for (int i = 0; i < job.itemCount; ++i)
        {
            const float* r = job.items[i].overlapRect;
            const float extent = std::max(r[4] - r[0], r[5] - r[1]);
            if (job.items[i].flat && isfinite(extent) && extent > 0.0f)
                extents += extent, ++sized;
        }
        if (sized <= (int)kGridItemsPerCell)
            return cell;
        const double area = (double)(job.bounds.m_Max.x - job.bounds.m_Min.x) * (double)(job.bounds.m_Max.y - job.bounds.m_Min.y);
        // The side of a square cell that would hold about eight items if they were spread evenly.
        // 800 items on 1000 by 1000 give the root of 10000, which is 100; with a mean size of 40
        // that makes a cell of 120 shrink to 100.
        const double crowded = sqrt(area * kGridItemsPerCell / (double)sized);
        const double fitted = std::max(crowded, extents / (double)sized);
        return fitted < (double)cell ? std::max((int)ceil(fitted), 1) : cell;
    }

    void SortItems(void* userData)
    {
        BatchJob& job = *(BatchJob*)userData;
        const int cell = GridCellSize(job);
        CanvasBatchScratch& scratch = *job.scratch;
        scratch.keys.resize_without_fill((size_t)job.itemCount);
        BatchSortKey* keys = scratch.keys.data();
        AssignDepths(job.items, job.itemCount, cell, keys, scratch);
        std::sort(keys, keys + job.itemCount, KeyLess);
        // Points into the scratch keys, which are not resized again before the batch stage has
        // read them.
        job.order = keys;
    }

    // [SECTION] Batches
    void SetSubBatchProperties(ShaderPropertySheet& sheet, const UIBatchItem& q)
    {
        // Takes the values from the sub-batch's first item; they then hold for the items that join
        // it.
        const PropertyNames& names = *s_Names;
        sheet.Clear(true);
        sheet.Reserve(6);
        sheet.SetTextureID(names.mainTex, q.textureID, kTexDim2D, 0);
        sheet.SetVector(names.texelSize, Vector4f(q.texelInfo[0], q.texelInfo[1], q.texelInfo[2], q.texelInfo[3]), 0);
        sheet.SetTextureID(names.alphaTex, q.alphaTextureID, kTexDim2D, 0);
        // An alpha-only texture gets 1 added to red, green and blue, so its colour comes from the
        // vertices and only alpha from the texture.
        sheet.SetVector(names.sampleAdd, q.alphaOnly ? Vector4f(1, 1, 1, 0) : Vector4f(0, 0, 0, 0), 0);
        sheet.SetFloat(names.useClipRect, 0, q.rectClipping ? 1.0f : 0.0f);
        const Rectf& c = q.clipRect;
        // A position and size become two corners: x 10 with width 100 gives 10 and 110. Without
        // clipping the rectangle is infinite, so it contains every point.
        sheet.SetVector(names.clipRect,
                        q.rectClipping ? Vector4f(c.x, c.y, c.x + c.width, c.y + c.height)
                                       : Vector4f(-INFINITY, -INFINITY, INFINITY, INFINITY),
                        0);
    }

    UISubBatch& NextSubBatch(CanvasBatchData& data)
    {
        // Sub-batches of earlier builds are reused with their sheets; the array grows only when
        // this build needs more. Growing may move the elements, so a reference returned earlier
        // must not be used after the next call.
        if (data.subBatchesInUse == (int)data.subBatches.size())
            data.subBatches.push_back(UISubBatch());
        UISubBatch& sub = data.subBatches[data.subBatchesInUse++];
        // A renderer may still hold the sheet of an earlier build. Writing to it would change what
        // that renderer draws, so it is left to the other holders and a new one is made.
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

    // Tells whether r must start a new sub-batch after q, the first item of the current one. A
    // sub-batch is one draw with one sheet, so any difference in that state ends it.
    bool EndsSubBatch(const UIBatchItem& q, const UIBatchItem& r, uint32_t subBatchVertices)
    {
        if (r.placeholder || r.materialInstanceID != q.materialInstanceID || r.rectClipping != q.rectClipping ||
            r.textureID != q.textureID || r.alphaOnly != q.alphaOnly)
            return true;
        if (q.rectClipping && !ClipRectsEqual(q.clipRect, r.clipRect))
            return true;
        // With 60000 vertices in the sub-batch, an item of 6000 would make 66000 and starts the
        // next one.
        return r.visible && subBatchVertices + r.subMesh.vertexCount > kMaxSubBatchVertices;
    }

    void DrawItemColor(const BatchJob& job, const UIBatchItem& item, float out[4])
    {
        for (int i = 0; i < 4; ++i)
        {
            float t = job.tint[i] / 255.0f;
            float c = item.color[i];
            // Only the colour channels are converted; alpha is linear already. Both factors are
            // converted before they are multiplied, as the product would differ otherwise.
            if (job.fill.linear && i < 3)
            {
                t = GammaToLinear(t);
                c = GammaToLinear(c);
            }
            out[i] = t * c;
        }
        // With a canvas alpha byte of 128, an item alpha of 0.5 and an inherited alpha of 0.5, the
        // result is about 0.125.
        out[3] *= item.inheritedAlpha;
    }

    // Cuts the sorted items into batches of one material, and each batch into sub-batches of one
    // sheet and at most 65535 vertices. Along the way it assigns every item its place in the
    // shared buffers, which the fill job then writes.
    void GenerateBatches(void* userData)
    {
        BatchJob& job = *(BatchJob*)userData;
        CanvasBatchData& data = *job.data;
        const int count = job.itemCount;
        job.scratch->draw.resize_without_fill((size_t)std::max(1, count));
        UIDrawItem* draw = job.scratch->draw.data();
        // Every slot is written below, an item left out as one without geometry: no clearing
        // of the whole array first.
        const BatchSortKey* order = job.order;
        auto item = [&job, order](int k) -> const UIBatchItem& { return job.items[order != nullptr ? order[k].sequence : k]; };
        uint32_t runningVertex = 0;
        uint32_t runningIndex = 0;
        int i = 0;
        while (i < count)
        {
            const UIBatchItem& p = item(i);
            if (p.placeholder)
            {
                draw[i] = UIDrawItem{};
                // A batch marked as a placeholder without sub-batches holds the nested canvas's
                // place between the batches before and after it.
                data.batches.push_back(UIBatch{1, 0, data.subBatchesInUse, 0});
                ++i;
                continue;
            }
            UIBatch batch = {0, p.materialInstanceID, data.subBatchesInUse, 0};
            // A change of texture, clipping or an exceeded vertex limit stays in the batch and
            // only opens another sub-batch; a new material or a placeholder ends the batch.
            while (i < count && (&item(i) == &p || (!item(i).placeholder && item(i).materialInstanceID == p.materialInstanceID)))
            {
                const UIBatchItem& q = item(i);
                UISubBatch& sub = NextSubBatch(data);
                SetSubBatchProperties(*sub.sheet, q);
                sub.range.topology = 0;
                // The running totals are the start of this sub-batch. After one of 4 vertices and
                // 6 indices, the next starts at index byte 12, base vertex 4 and first index 6.
                sub.range.firstIndexByte = runningIndex * 2;
                sub.range.baseVertex = runningVertex;
                sub.range.firstVertex = runningIndex;  // the first index
                uint32_t subVertices = 0;
                // Advances the outer loops' index as well. Since the first item always joins, each
                // pass consumes at least one item and the loops end.
                for (bool first = true; i < count; first = false, ++i)
                {
                    const UIBatchItem& r = item(i);
                    // The first item always joins: the limit applies only to items after it.
                    if (!first && EndsSubBatch(q, r, subVertices))
                        break;
                    UIDrawItem& d = draw[i];
                    if (!r.visible)
                    {
                        d = UIDrawItem{};
                        continue;
                    }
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
        // The items have handed over their references and the order is used up; the fill job works
        // from the draw items alone.
        job.items = nullptr;
        job.order = nullptr;
        job.fill.drawItems = draw;
        job.fill.drawItemCount = count;
    }

    // Per instruction the live bits of its materials; answers the item slots (one per
    // sub-mesh, at least one) the instructions take.
    int LiveMaterialBits(const UIInstruction* instructions, int count, uint8_t* bits)
    {
        // Runs on the thread that builds, before any job is scheduled, so the jobs read plain bits
        // and do not look up objects.
        int slots = 0;
        for (int i = 0; i < count; ++i)
        {
            // Sub-mesh counts of 2, 0 and 1 take 2, 1 and 1 slots, 4 in all.
            slots += std::max(1, instructions[i].subMeshCount);
            uint8_t mask = 0;
            // Materials past the limit get no bit, so the gather drops their sub-meshes. Live
            // materials 0 and 2 give the mask 5.
            const int n = std::min(instructions[i].subMeshCount, (int)kMaxInstructionSubMeshes);
            for (int k = 0; k < n; ++k)
            {
                if (IsObjectAvailable(instructions[i].materials[k]))
                    mask = (uint8_t)(mask | 1u << k);
            }
            bits[i] = mask;
        }
        return slots;
    }
}

// Starts a new build and returns without waiting for it when there is a job queue. The batches,
// sub-batches and bounds may be read only after batchFence, and the buffer contents only after
// geometryFence.
void BuildBatches(CanvasBatchData& data, const BatchBuildInputs& inputs)
{
    if (s_Names == nullptr)
    {
        static const PropertyNames names;
        s_Names = &names;
    }
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // Both waits come before any reset: the previous batch job writes the batches and sub-batches,
    // and the previous geometry job reads the scratch memory and fills the buffers.
    SyncFence(data.batchFence);
    if (data.geometryFence != 0 && device != nullptr)
        device->SyncGeometryJob(data.geometryFence);
    data.geometryFence = 0;
    // Only the count is reset, so the sub-batches and their sheets can be used again.
    data.subBatchesInUse = 0;
    data.batches.clear();
    data.bounds = EmptyMinMaxAABB();
    // Must come before the stride is copied into the fill data further down.
    PrepareBuffers(data, inputs.vertexTotal, inputs.indexTotal, inputs.channelFlags);
    // An empty canvas ends here with no batches and empty bounds, the state set just above.
    if (inputs.instructions == nullptr || inputs.instructionCount <= 0 || inputs.vertexTotal == 0 || inputs.indexTotal == 0)
        return;

    const int count = inputs.instructionCount;
    if (data.scratch == nullptr)
        data.scratch = MORVA_NEW(CanvasBatchScratch, kMemRenderer)();
    CanvasBatchScratch& scratch = *data.scratch;
    BatchJob& job = scratch.job;
    // Resets every pointer and count left by the last build.
    job = BatchJob();
    job.data = &data;
    job.scratch = &scratch;
    job.instructions = inputs.instructions;
    job.instructionCount = count;
    job.rangeCount = ConfigureJobRanges(job.ranges, count, kMinInstructionsPerRange);
    scratch.liveMaterials.resize_without_fill((size_t)count);
    job.liveMaterials = scratch.liveMaterials.data();
    int slots = 0;
    // Fixes where each range's items start before the ranges run side by side, at the price of
    // room for items that are later rejected.
    for (int r = 0; r < job.rangeCount; ++r)
    {
        const int first = (int)job.ranges[r].firstItem;
        job.rangeFirstSlot[r] = slots;
        slots += LiveMaterialBits(inputs.instructions + first, (int)job.ranges[r].itemCount, job.liveMaterials + first);
    }
    scratch.items.resize_without_fill((size_t)std::max(1, slots));
    job.items = scratch.items.data();
    job.screenSpace = inputs.screenSpace;
    job.normalizedBucketSize = inputs.normalizedBucketSize;
    job.bucketSize = inputs.bucketSize;
    // Rounds to the nearest byte and clamps: 0.5 gives 128 and anything above 1 gives 255.
    const int alphaByte = std::clamp((int)(inputs.alpha * 255.0f + 0.5f), 0, 255);
    job.tint[0] = job.tint[1] = job.tint[2] = 255;
    job.tint[3] = (uint8_t)alphaByte;
    job.fill.linear = GetActiveColorSpace() == 1;
    job.fill.channelFlags = inputs.channelFlags;
    job.fill.stride = data.vertexStride;
    job.fill.ownedBlock = nullptr;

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
        // The batch job depends on both through the chain, so these fences can be dropped without
        // waiting for their jobs.
        ClearFenceWithoutSync(gatherFence);
        ClearFenceWithoutSync(sortFence);
    }
    // Copied only now because scheduling sets the fence. The geometry job is scheduled without a
    // dependency of its own, so the batch fence reaches it through its data.
    job.fill.batchFence = data.batchFence;

    if (device == nullptr)
    {
        FillGeometry(&job.fill);  // nothing to write; the geometry references go
        return;
    }
    data.geometryFence = device->AllocateGeometryJobFence();
    // The ranges are in bytes from the start of each buffer: 100 vertices of 24 bytes make 2400,
    // and 150 indices of two bytes make 300.
    GeometryJobInstruction fill = {data.geometryFence, 0, &job.fill,
                                   data.vertexBuffer != nullptr ? data.vertexBuffer->GetBuffer() : nullptr, 0,
                                   data.vertexStride * inputs.vertexTotal,
                                   data.indexBuffer != nullptr ? data.indexBuffer->GetBuffer() : nullptr, 0,
                                   inputs.indexTotal * 2};
    device->ScheduleGeometryJobs(FillGeometry, &fill, 1);
}

// Returns the data to its state before the first build but keeps the scratch memory, which the
// destructor frees. It can be called again on data that is already cleared.
void ClearBatchData(CanvasBatchData& data)
{
    SyncFence(data.batchFence);
    // Goes over all sub-batches, including those past the count in use, because they keep sheets
    // from larger builds.
    for (UISubBatch& sub : data.subBatches)
    {
        if (sub.sheet != nullptr)
            sub.sheet->Release();
        sub.sheet = nullptr;
    }
    // Has to come before the buffers are released, as the geometry job may still be writing to
    // them. Without a device there is nothing to wait for.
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
