/*
 * Draws items that share a material pass as instanced batches, with the per-instance values held
 * in property-sheet arrays. For render nodes, the item list is first split into runs with one
 * block layout and draws with one geometry; each batch then gets one filled sheet, and its draws
 * find their part of it through a base instance value. For a command's block the arrays already
 * exist and are cut into batches, with absent values taken from the layout's defaults. Both paths
 * set the properties on the device before the draw that reads them, and take the batch limit from
 * the layout.
 */
#include "Runtime/GfxDevice/Drawing/InstancedDrawing.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/Mesh/Renderers/SpriteRenderNodes.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexFormat.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    const float kSpriteGeometryTolerance = 9.9999994e-11f;  // 1e-5 squared

    // Whatever is neither float nor vector maps to matrix, so kInstancedPropertyNone has to be
    // filtered out before the call, as DrawMeshInstancedFromBlock does.
    int SheetKindOf(int kind)
    {
        return kind == kInstancedPropertyFloat ? kShaderPropFloat
             : kind == kInstancedPropertyVector ? kShaderPropVector
                                                : kShaderPropMatrix;
    }

    // A node without a block counts as size 0. SplitItems keeps two blocks in one run when both
    // this size and the hash agree.
    size_t BlockValueSize(const ShaderPropertySheet* block)
    {
        return block != nullptr ? block->GetValueBufferSize() : 0;
    }

    // The key is cut to its low 32 bits. Nodes without a block yield 0, so neighbours without
    // blocks stay in one run.
    uint32_t BlockHash(const RenderNode& node)
    {
        return node.propertySheet != nullptr ? (uint32_t)node.propertySheetKeys[1] : 0;
    }

    // Requires customData to be non-null and to point at sprite data. FillInstanceSheet relies on
    // this whenever the sheet holds a sprite colour or flip array.
    const SpriteRenderNodeData& SpriteOf(const RenderNode& node)
    {
        return *static_cast<const SpriteRenderNodeData*>(node.customData);
    }

    uint32_t SpriteIndexCount(const RenderNode& node)
    {
        const SpriteRenderNodeData& sprite = SpriteOf(node);
        return sprite.meshData != nullptr ? sprite.meshData->GetIndexCount() : 0;
    }

    // The reference a draw's geometry is compared with.
    struct GeometryKey
    {
        // Compared for mesh nodes; the sprite comparison ignores both the handle and the sub-mesh.
        int32_t meshHandle;
        int32_t subMesh;
        // Stays 0 for mesh nodes and for sprites without mesh data, so the latter cannot share a
        // draw with sprites that have indices.
        uint32_t spriteIndexCount;
        float spriteValues[4];
    };

    GeometryKey KeyOf(const RenderNode& node, const RenderNodeRef& item, bool sprites)
    {
        GeometryKey key = {node.meshHandle, item.subMesh, 0, {}};
        if (sprites)
        {
            key.spriteIndexCount = SpriteIndexCount(node);
            const Vector4f& uv = SpriteOf(node).uvTransform;
            key.spriteValues[0] = uv.x;
            key.spriteValues[1] = uv.y;
            key.spriteValues[2] = uv.z;
            key.spriteValues[3] = uv.w;
        }
        return key;
    }

    // Mesh nodes need the same handle and sub-mesh. Sprites may come from different meshes as long
    // as the index counts match and the UV transforms are nearly equal; the merged draw then uses
    // the buffers of its first item.
    bool SameGeometry(const GeometryKey& a, const GeometryKey& b, bool sprites)
    {
        if (!sprites)
            return a.meshHandle == b.meshHandle && a.subMesh == b.subMesh;
        // Squared distance over the four UV values, hence the squared tolerance. A difference of
        // 1e-6 in each value sums to 4e-12 and still matches; 1e-4 in one value gives 1e-8 and
        // splits the draw.
        float distance = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const float d = a.spriteValues[i] - b.spriteValues[i];
            distance += d * d;
        }
        return a.spriteIndexCount == b.spriteIndexCount && distance <= kSpriteGeometryTolerance;
    }

    // Splits the items into runs (block layouts) and draws (geometry) inside batches of max.
    void SplitItems(const RenderNode* nodes, const RenderNodeRef* items, int count, uint32_t max, bool sprites,
                    dynamic_array<InstanceRun>& runs, dynamic_array<InstancedDraw>& draws)
    {
        // The first item opens both a run and a draw, so the loop starts at 1 and the item list
        // must not be empty.
        InstanceRun run = {0, 0, 0};
        // The first draw is marked as a geometry change so that DrawInstanced fetches buffers
        // before anything uses them.
        InstancedDraw draw = {0, 0, 0, true};
        const RenderNode& first = nodes[items[0].nodeIndex];
        uint32_t hash = BlockHash(first);
        size_t size = BlockValueSize(first.propertySheet);
        GeometryKey geometry = KeyOf(first, items[0], sprites);
        for (uint32_t i = 1; i < (uint32_t)count; ++i)
        {
            const RenderNode& node = nodes[items[i].nodeIndex];
            // Element that item i would take in the current batch's sheet. With a run that began
            // at item 6 on element 2, item 8 gets 8 - 6 + 2 = 4.
            const uint32_t n = i - run.firstItem + run.firstElement;
            const bool full = n == max;
            const bool blockChanged = BlockHash(node) != hash || BlockValueSize(node.propertySheet) != size;
            const GeometryKey key = KeyOf(node, items[i], sprites);
            const bool geometryChanged = !SameGeometry(key, geometry, sprites);
            // Runs and draws split independently, but a full batch closes both. With max 4, one
            // block layout and geometries A A B B B B, the runs are items 0-3 and 4-5, both from
            // element 0. The draws are items 0-1 at base 0, items 2-3 at base 2, and items 4-5 at
            // base 0 with geometryChanged false.
            if (full || blockChanged)
            {
                run.itemCount = i - run.firstItem;
                runs.push_back(run);
                // After a block change the new run goes on filling the same sheet at element n;
                // after a full batch it starts a new sheet at 0.
                run = InstanceRun{i, 0, full ? 0u : n};
                hash = BlockHash(node);
                size = BlockValueSize(node.propertySheet);
            }
            if (full || geometryChanged)
            {
                draw.itemCount = i - draw.firstItem;
                draws.push_back(draw);
                // The right-hand side reads the old draw's base and count before the assignment
                // replaces them. Since a closed draw holds at least one item, a base of 0 occurs
                // only at the start of a batch, which DrawInstanced relies on.
                draw = InstancedDraw{i, 0, full ? 0u : draw.baseInstance + draw.itemCount, geometryChanged};
                // The key moves on only when a draw is closed, so items are compared with the
                // first one of their draw and tiny UV differences cannot add up along a chain.
                geometry = key;
            }
        }
        // The last run and the last draw are still open when the loop ends.
        run.itemCount = (uint32_t)count - run.firstItem;
        runs.push_back(run);
        draw.itemCount = (uint32_t)count - draw.firstItem;
        draws.push_back(draw);
    }

    int32_t BaseInstanceName()
    {
        return GetInstancingPropertyNames().baseInstanceID;
    }

    // The added half keeps the integer part intact if the float is later truncated with a small
    // rounding error: base 2 is stored as 2.5 and truncates to 2.
    void SetBaseInstance(GfxDevice& device, ShaderPropertySheet& perDraw, uint32_t base)
    {
        perDraw.SetFloat(BaseInstanceName(), 0, (float)base + 0.5f);
        device.SetShaderPropertiesCopied(perDraw);
    }

    void DrawInstanced(const InstancedPropertyLayout& layout, const RenderNode* nodes, const RenderNodeRef* items,
                       int itemCount, uint32_t channels, bool sprites, RenderNodeGeometryFunction* geometry)
    {
        const uint32_t max = layout.m_MaxInstanceCount;
        // SplitItems reads items[0] unchecked, and with max 0 its batches would never count as
        // full, because n is at least 1 at the test.
        if (itemCount <= 0 || max == 0 || nodes == nullptr || items == nullptr)
            return;
        GfxDevice& device = GetGraphicsDevice();
        // Read from the first item and applied to the whole call, so the items must agree on this
        // flag.
        device.SetOddNegativeScale((nodes[items[0].nodeIndex].transformType & 4) != 0);

        dynamic_array<InstanceRun> runs(kMemTempAlloc);
        dynamic_array<InstancedDraw> draws(kMemTempAlloc);
        SplitItems(nodes, items, itemCount, max, sprites, runs, draws);

        ShaderPropertySheet perDraw(kMemTempAlloc);
        perDraw.SetFloat(BaseInstanceName(), 0, 0.0f);
        // Moves forward across batches and is never reset, as runs are stored in item order.
        size_t nextRun = 0;
        MeshBuffers buffers;
        DrawBuffersRange range = {};
        // Kept between draws with the buffers and range: if fetching a mesh's geometry fails,
        // following draws with the same geometry are skipped too, without another attempt.
        bool valid = false;
        for (const InstancedDraw& draw : draws)
        {
            // A base of 0 marks a new batch. Its sheet is filled and set once, and the batch's
            // other draws read from the same sheet at higher bases.
            if (draw.baseInstance == 0)
            {
                const uint32_t n = std::min(max, (uint32_t)itemCount - draw.firstItem);
                ShaderPropertySheet* sheet = layout.CreateInstanceSheet((int)n);
                uint32_t written = 0;
                // No run crosses a batch boundary, so the run lengths add up to exactly n. With
                // max 4 and six items of one layout, the first batch takes the run of 4 and the
                // second the run of 2.
                while (written < n && nextRun < runs.size())
                {
                    const InstanceRun& run = runs[nextRun++];
                    layout.FillInstanceSheet(*sheet, (int)run.firstElement, items + run.firstItem, (int)run.itemCount,
                                             nodes);
                    written += run.itemCount;
                }
                device.SetShaderPropertiesShared(*sheet);
                // Gives up the local reference; the sheet is not touched here after it has been
                // handed to the device.
                sheet->Release(kMemTempJobAlloc);
            }

            const RenderNode& node = nodes[items[draw.firstItem].nodeIndex];
            if (sprites)
            {
                // Fetched for every draw; a draw without indices is skipped.
                const SpriteRenderNodeData& sprite = SpriteOf(node);
                buffers = MeshBuffers();
                const SharedMeshData* mesh = sprite.meshData;
                valid = geometry != nullptr && mesh != nullptr && !mesh->m_SubMeshes.empty() &&
                        geometry(node, channels, items[draw.firstItem].subMesh, buffers, range) &&
                        buffers.indexBuffer != nullptr;
                if (valid)
                {
                    const SubMesh& sub = mesh->m_SubMeshes[0];
                    // Whatever the geometry function wrote to the range is discarded; the draw
                    // uses the first sub-mesh of the sprite's mesh.
                    range = DrawBuffersRange{};
                    // Quad sub-meshes are drawn as triangles from their converted index range, so
                    // topology, first byte and index count have to switch together.
                    const bool quads = sub.topology == kGfxTopologyQuads;
                    range.topology = quads ? kGfxTopologyTriangles : sub.topology;
                    range.firstIndexByte = quads ? sub.convertedFirstByte : sub.firstByte;
                    range.indexCount = quads ? sub.convertedIndexCount : sub.indexCount;
                    range.firstVertex = sub.firstVertex;
                    range.vertexCount = sub.vertexCount;
                    const VertexFormat* format =
                        sprite.renderingData != nullptr ? sprite.renderingData->vertexFormat : nullptr;
                    buffers.vertexDeclaration =
                        format != nullptr ? format->GetVertexDeclaration(channels, nullptr, false) : nullptr;
                }
            }
            else if (draw.geometryChanged)
            {
                buffers = MeshBuffers();
                // Without a geometry change this is skipped, and buffers, range and valid carry
                // over from the draw before, also into a new batch.
                valid = geometry(node, channels, items[draw.firstItem].subMesh, buffers, range);
            }
            // The skipped items keep their elements in the sheet. Bases were fixed by SplitItems,
            // so later draws of the batch still find their own values.
            if (!valid)
                continue;
            SetBaseInstance(device, perDraw, draw.baseInstance);
            range.instanceCount = draw.itemCount;
            range.baseInstance = draw.baseInstance;
            device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.streamCount, &range, 1,
                               buffers.vertexDeclaration, channels);
        }
    }

    float QuantizedLODFade(float value)
    {
        // Positive fades are rounded down to sixteenths and capped at 15/16: 0.5 stays 0.5, 0.99
        // gives 15/16, and so does 1.0, where floorf alone would give 16/16.
        if (value > 0.0f)
            return std::min(floorf(value * 16.0f), 15.0f) / 16.0f;
        return -value;
    }

    // The material's value of a property (elementSize bytes), else zeros.
    void DefaultValue(const ShaderPropertySheet* material, int32_t name, int kind, size_t elementSize, uint8_t* out)
    {
        const int index = material != nullptr ? material->FindProperty(name, kind) : -1;
        if (index >= 0)
            memcpy(out, material->GetValuePointer(index), elementSize);
        else
            memset(out, 0, elementSize);
    }
}

// Items are split by mesh handle and sub-mesh. A null geometry function selects
// MeshRenderNodeGeometry.
void DrawInstancedNodes(const InstancedPropertyLayout& layout, const RenderNode* nodes, const RenderNodeRef* items,
                        int itemCount, uint32_t shaderChannels, RenderNodeGeometryFunction* geometry)
{
    DrawInstanced(layout, nodes, items, itemCount, shaderChannels, false,
                  geometry != nullptr ? geometry : &MeshRenderNodeGeometry);
}

// Fills the buffers but leaves the range untouched and ignores the sub-mesh, since DrawInstanced
// builds a sprite's range itself.
bool SpriteRenderNodeGeometry(const RenderNode& node, uint32_t channels, int, MeshBuffers& buffers,
                              DrawBuffersRange&)
{
    const SpriteRenderNodeData* data = static_cast<const SpriteRenderNodeData*>(node.customData);
    return data != nullptr && FillSpriteMeshBuffers(*data, channels, buffers);
}

// Items are split by index count and UV transform instead of mesh handle, so customData has to be
// sprite data for each node. A null geometry function selects SpriteRenderNodeGeometry.
void DrawInstancedSprites(const InstancedPropertyLayout& layout, const RenderNode* nodes, const RenderNodeRef* items,
                          int itemCount, uint32_t shaderChannels, RenderNodeGeometryFunction* geometry)
{
    DrawInstanced(layout, nodes, items, itemCount, shaderChannels, true,
                  geometry != nullptr ? geometry : &SpriteRenderNodeGeometry);
}

// [SECTION] Filling an instance sheet
void InstancedPropertyLayout::FillInstanceSheet(ShaderPropertySheet& sheet, int first, const RenderNodeRef* items,
                                                int count, const RenderNode* nodes) const
{
    if (count <= 0)
        return;
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    // The first item's block stands for the whole run when properties are looked up, which is why
    // SplitItems starts a new run whenever hash or size changes.
    const ShaderPropertySheet* block = nodes[items[0].nodeIndex].propertySheet;
    bool skipNext = false;
    for (int kind = kShaderPropFloat; kind <= kShaderPropMatrix; ++kind)
    {
        const size_t element = (size_t)GetShaderPropertyElementSize(kind);
        for (int index = sheet.GetKindBegin(kind); index < sheet.GetKindEnd(kind); ++index)
        {
            // The entry was already written together with the object-to-world array before it. The
            // flag is set only if that entry lies in the same kind, so it cannot leak into the
            // next one.
            if (skipNext)
            {
                skipNext = false;
                continue;
            }
            const int32_t name = sheet.GetNameID(index);
            // Writing starts at the run's first element and covers count elements, leaving those
            // of other runs alone. The arrays must hold at least first + count elements, as sheets
            // created for the whole batch do.
            uint8_t* values = sheet.GetValuePointer(index) + (size_t)first * element;
            if (kind == kShaderPropFloat && name == names.lodFadeArray)
            {
                for (int k = 0; k < count; ++k)
                {
                    const float fade = QuantizedLODFade(nodes[items[k].nodeIndex].lodFade);
                    memcpy(values + k * element, &fade, element);
                }
                continue;
            }
            if (kind == kShaderPropVector && (name == names.spriteRendererColorArray || name == names.spriteFlipArray))
            {
                for (int k = 0; k < count; ++k)
                {
                    const SpriteRenderNodeData& sprite = SpriteOf(nodes[items[k].nodeIndex]);
                    float v[4] = {sprite.color[0], sprite.color[1], sprite.color[2], sprite.color[3]};
                    if (name == names.spriteFlipArray)
                    {
                        // Turns the flag into a sign: 0 gives 1 and 1 gives -1.
                        v[0] = 1.0f - 2.0f * (float)sprite.flipX;
                        v[1] = 1.0f - 2.0f * (float)sprite.flipY;
                        v[2] = v[3] = 0.0f;
                    }
                    memcpy(values + k * element, v, element);
                }
                continue;
            }
            if (kind == kShaderPropMatrix && (name == names.objectToWorldArray || name == names.worldToObjectArray))
            {
                // The sheet keeps world-to-object right behind object-to-world.
                const bool both = name == names.objectToWorldArray && m_HasWorldToObject &&
                                  index + 1 < sheet.GetKindEnd(kind) &&
                                  sheet.GetNameID(index + 1) == names.worldToObjectArray;
                // With both arrays side by side, one pass over the nodes fills the two. Otherwise
                // each array is handled when the loop reaches its own entry, with the inverse
                // computed there.
                uint8_t* inverses = both ? sheet.GetValuePointer(index + 1) + (size_t)first * element : nullptr;
                for (int k = 0; k < count; ++k)
                {
                    const Matrix4x4f& matrix = nodes[items[k].nodeIndex].worldMatrix;
                    Matrix4x4f inverse;
                    if (name == names.worldToObjectArray || both)
                        Matrix4x4f::InvertGeneral3D(matrix, inverse);
                    if (name == names.worldToObjectArray)
                    {
                        memcpy(values + k * element, inverse.m_Data, element);
                        continue;
                    }
                    memcpy(values + k * element, matrix.m_Data, element);
                    if (both)
                        memcpy(inverses + k * element, inverse.m_Data, element);
                }
                skipNext = both;
                continue;
            }
            // Custom arrays: each item's own block at the first block's offset, else the
            // material's value for all.
            const int blockIndex = block != nullptr ? block->FindProperty(name, kind) : -1;
            if (blockIndex >= 0)
            {
                // One lookup in the first block serves the whole run, because its blocks are taken
                // to share a layout.
                const size_t offset = block->GetDescriptor(blockIndex) & kShaderPropOffsetMask;
                for (int k = 0; k < count; ++k)
                {
                    const ShaderPropertySheet* own = nodes[items[k].nodeIndex].propertySheet;
                    // The bounds test keeps the copy inside this item's own buffer. An item with
                    // no block, or one too short, gets zeros, not the material's value.
                    if (own != nullptr && offset + element <= own->GetValueBufferSize())
                        memcpy(values + k * element, own->GetValueBuffer() + offset, element);
                    else
                        memset(values + k * element, 0, element);
                }
                continue;
            }
            // Room for the largest kind, a matrix of sixteen floats.
            uint8_t value[64];
            DefaultValue(m_DefaultValues, name, kind, element, value);
            for (int k = 0; k < count; ++k)
                memcpy(values + k * element, value, element);
        }
    }
}

// [SECTION] From a command's block
void DrawMeshInstancedFromBlock(const InstancedPropertyLayout& layout, const ShaderPropertySheet& block,
                                const MeshBuffers& buffers, const DrawBuffersRange& range, uint32_t shaderChannels)
{
    const InstancingPropertyNames& names = GetInstancingPropertyNames();
    const uint32_t max = layout.m_MaxInstanceCount;
    // The length of the object-to-world array decides how many instances are drawn; a block
    // without that array draws nothing.
    const int matrices = block.FindProperty(names.objectToWorldArray, kShaderPropMatrix);
    const uint32_t total = matrices >= 0 ? (uint32_t)block.GetArraySize(matrices) : 0u;
    if (total == 0 || max == 0)
        return;
    GfxDevice& device = GetGraphicsDevice();
    ShaderPropertySheet perDraw(kMemTempAlloc);
    // Each batch here starts at element 0 of the arrays bound for it, so one base value set up
    // front serves the whole loop.
    perDraw.SetFloat(names.baseInstanceID, 0, 0.0f);
    device.SetShaderPropertiesCopied(perDraw);

    struct Provided
    {
        int32_t name;
        int kind;          // the sheet's
        int blockIndex;    // -1: constant
    };
    dynamic_array<Provided> properties(kMemTempAlloc);
    bool anyConstant = false;
    for (const InstancedPropertyLayout::Property& property : layout.m_Properties)
    {
        if (property.kind == kInstancedPropertyNone)
            continue;
        const int kind = SheetKindOf(property.kind);
        const int index = block.FindProperty(property.nameID, kind);
        properties.push_back(Provided{property.nameID, kind, index});
        // A single property absent from the block is enough to need the constants sheet below.
        anyConstant = anyConstant || index < 0;
    }
    // The first batch is the largest, so arrays of this length also cover the later, possibly
    // shorter ones. With 1200 instances and max 500 the batches are 500, 500 and 200.
    const uint32_t firstCount = std::min(total, max);
    if (anyConstant)
    {
        // The material's values, in effect for every batch.
        ShaderPropertySheet* constants = MORVA_NEW(ShaderPropertySheet, kMemTempJobAlloc)(kMemTempJobAlloc);
        for (const Provided& p : properties)
        {
            if (p.blockIndex >= 0)
                continue;
            const size_t element = (size_t)GetShaderPropertyElementSize(p.kind);
            const int index = constants->AddProperty(p.name, p.kind, (int)firstCount);
            if (index < 0)
                continue;
            uint8_t value[64];
            DefaultValue(layout.m_DefaultValues, p.name, p.kind, element, value);
            uint8_t* out = constants->GetValuePointer(index);
            for (uint32_t k = 0; k < firstCount; ++k)
                memcpy(out + k * element, value, element);
        }
        device.SetShaderPropertiesShared(*constants);
        constants->Release(kMemTempJobAlloc);
    }

    const Matrix4x4f* objectToWorld = (const Matrix4x4f*)block.GetValuePointer(matrices);
    for (uint32_t t = 0; t < total; t += max)
    {
        const uint32_t n = std::min(total - t, max);
        // The block can be bound without copying only for the first batch, because its arrays
        // start at element 0, and only if each layout property it provides has at least n
        // elements.
        bool whole = t == 0;
        for (const Provided& p : properties)
            whole = whole && (p.blockIndex < 0 || (uint32_t)block.GetArraySize(p.blockIndex) >= n);
        if (whole)
        {
            device.SetShaderPropertiesShared(block);
            // The block already supplies the object-to-world matrices, so just the inverses are
            // added, in a second sheet set after it.
            if (layout.m_HasWorldToObject)
            {
                ShaderPropertySheet* inverses = MORVA_NEW(ShaderPropertySheet, kMemTempJobAlloc)(kMemTempJobAlloc);
                const int index = inverses->AddProperty(names.worldToObjectArray, kShaderPropMatrix, (int)n);
                Matrix4x4f* out = (Matrix4x4f*)inverses->GetValuePointer(index);
                for (uint32_t k = 0; k < n; ++k)
                    Matrix4x4f::InvertGeneral3D(objectToWorld[k], out[k]);
                device.SetShaderPropertiesShared(*inverses);
                inverses->Release(kMemTempJobAlloc);
            }
        }
        else
        {
            ShaderPropertySheet* sheet = MORVA_NEW(ShaderPropertySheet, kMemTempJobAlloc)(kMemTempJobAlloc);
            for (const Provided& p : properties)
            {
                // Already covered by the constants sheet, which was set before the loop.
                if (p.blockIndex < 0)
                    continue;
                const size_t element = (size_t)GetShaderPropertyElementSize(p.kind);
                const int index = sheet->AddProperty(p.name, p.kind, (int)n);
                uint8_t* out = sheet->GetValuePointer(index);
                const uint32_t size = (uint32_t)block.GetArraySize(p.blockIndex);
                // Number of elements the block still has for this batch. The size > t test
                // prevents unsigned wrap-around once an array is used up. With size 600, t 500 and
                // n 500, 100 elements are copied and the other 400 get the material's value in the
                // loop below.
                const uint32_t copied = std::min(size > t ? size - t : 0u, n);
                if (copied > 0)
                    memcpy(out, block.GetValuePointer(p.blockIndex) + (size_t)t * element, copied * element);
                uint8_t value[64];
                DefaultValue(layout.m_DefaultValues, p.name, p.kind, element, value);
                for (uint32_t k = copied; k < n; ++k)
                    memcpy(out + k * element, value, element);
            }
            if (layout.m_HasObjectToWorld)
            {
                const int index = sheet->AddProperty(names.objectToWorldArray, kShaderPropMatrix, (int)n);
                // Cannot read past the array: t + n never exceeds total, which is the array's own
                // length.
                memcpy(sheet->GetValuePointer(index), objectToWorld + t, n * sizeof(Matrix4x4f));
            }
            if (layout.m_HasWorldToObject)
            {
                const int index = sheet->AddProperty(names.worldToObjectArray, kShaderPropMatrix, (int)n);
                Matrix4x4f* out = (Matrix4x4f*)sheet->GetValuePointer(index);
                for (uint32_t k = 0; k < n; ++k)
                    Matrix4x4f::InvertGeneral3D(objectToWorld[t + k], out[k]);
            }
            device.SetShaderPropertiesShared(*sheet);
            sheet->Release(kMemTempJobAlloc);
        }
        // Each batch works on a copy of the caller's range in which only the instance count
        // changes, as the geometry is the same throughout.
        DrawBuffersRange batch = range;
        batch.instanceCount = n;
        device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.streamCount, &batch, 1,
                           buffers.vertexDeclaration, shaderChannels);
    }
}
