/*
 * Lays out a canvas's vertices, sizes its two device buffers and fills them from the elements'
 * meshes. The table kLayout is the shared source: stride, mask and vertex declaration are derived
 * from it, and WriteItem writes its bytes in the same order. PrepareBuffers sets up the layout and
 * buffers, and FillGeometry later walks the sorted draw items and has WriteItem transform, tint
 * and re-index each visible one into the mapped memory. The vertex and index positions run on from
 * item to item, so the items' base vertices must be counted in the same order, with the same items
 * skipped.
 */
#include "Runtime/UI/Canvas/CanvasBatchGeometry.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/UI/Canvas/CanvasBatchData.h"

namespace UI
{
namespace
{
    enum { kBufferKindVertex = 1, kBufferKindIndex = 2, kBufferUsageDynamic = 1 };
    // How far ahead the geometry fill fetches a mesh's record and then its bytes (items).
    enum { kMeshRecordAhead = 16, kMeshBytesAhead = 8, kCacheLine = 64 };

    // One channel of the canvas vertex. The flag is the additional-channel bit that switches it
    // on, and format and dimension give its size: a colour takes one byte per component, the float
    // channels four.
    struct ChannelLayout
    {
        int channel;
        int flag;  // 0: always present
        uint8_t format;
        uint8_t dimension;
    };
    // Row i must describe channel i, because WriteItem indexes the table by channel number. The
    // row order is also the byte order within a vertex, so moving or resizing a row means changing
    // both write loops in WriteItem.
    const ChannelLayout kLayout[kShaderChannelCount] = {
        {0, 0, kChannelFormatFloat, 3},
        {1, kCanvasChannelNormal, kChannelFormatFloat, 3},
        {2, 0, kChannelFormatColor, 4},
        {3, 0, kChannelFormatFloat, 2},
        {4, kCanvasChannelTexCoord1, kChannelFormatFloat, 2},
        {5, kCanvasChannelTexCoord2, kChannelFormatFloat, 2},
        {6, kCanvasChannelTexCoord3, kChannelFormatFloat, 2},
        {7, kCanvasChannelTangent, kChannelFormatFloat, 4},
    };

    bool HasLayoutChannel(const ChannelLayout& layout, int flags) { return layout.flag == 0 || (flags & layout.flag) != 0; }

    // Replacement doesn't carry the old contents over, so the whole buffer has to be filled again
    // afterwards. A new buffer gets exactly the requested size with no slack, so a canvas that
    // grows a little each build gets a new buffer each time.
    void EnsureBuffer(SharedGfxBuffer*& holder, uint64_t size, uint32_t kind)
    {
        if (holder != nullptr && !IsHeldByOthers(*holder) && holder->GetSize() >= size)
            return;
        // This drops only the canvas's own reference. A render node still holding the old buffer
        // keeps it alive and can go on drawing from it.
        if (holder != nullptr)
            holder->Release();
        holder = nullptr;
        // Without a device the holder stays null, and so it does if creation fails; the next call
        // then tries again.
        if (!IsGraphicsDeviceCreated())
            return;
        const GfxBufferDesc desc = {size, kind, kBufferUsageDynamic, 0, 0};
        if (GfxBuffer* buffer = GetGraphicsDevice().CreateBuffer(desc, nullptr, 0))
            holder = MORVA_NEW(SharedGfxBuffer, kMemRenderer)(buffer, size);
    }

    // One source channel, resolved once per item: base pointer, stride, format.
    struct ChannelReader
    {
        const uint8_t* base = nullptr;  // null: the mesh lacks the channel
        uint32_t stride = 0;
        uint8_t format = 0;
        uint8_t dimension = 0;

        ChannelReader(const VertexData& vertices, int channel)
        {
            if (!vertices.HasChannel(channel))
                return;
            const ChannelInfo& info = vertices.GetChannel(channel);
            base = (const uint8_t*)vertices.GetChannelPointer(channel);
            stride = vertices.GetChannelStride(channel);
            format = info.format;
            // Limited to four, so that Read can't write past its four-float output.
            dimension = info.dimension < 4 ? info.dimension : 4;
        }

        // Up to four floats of vertex into out; false (out untouched) without the channel.
        bool Read(uint32_t vertex, float out[4]) const
        {
            if (base == nullptr)
                return false;
            const uint8_t* p = base + (size_t)vertex * stride;
            if (format == kChannelFormatFloat)
            {
                // Fixed sizes compile to plain moves.
                switch (dimension)
                {
                    case 2: memcpy(out, p, 8); break;
                    case 3: memcpy(out, p, 12); break;
                    case 4: memcpy(out, p, 16); break;
                    default: memcpy(out, p, 4); break;
                }
                return true;
            }
            // Formats other than float are converted one component at a time. Components beyond
            // the dimension keep the caller's defaults, while a format not handled below reads as
            // 0 and overwrites the default.
            for (int i = 0; i < dimension; ++i)
            {
                switch (format)
                {
                    case kChannelFormatFloat16:
                    {
                        uint16_t h;
                        memcpy(&h, p + i * 2, 2);
                        out[i] = HalfToFloat(h);
                        break;
                    }
                    case kChannelFormatColor: out[i] = p[i] / 255.0f; break;
                    // Signed normalised: a stored 127 gives 1 and -127 gives -1.
                    case kChannelFormatByte: out[i] = (float)(int8_t)p[i] / 127.0f; break;
                    default: out[i] = 0; break;
                }
            }
            return true;
        }

        // The colour as bytes: read as bytes when stored so, converted from floats otherwise,
        // white when absent.
        ColorRGBA32 ReadColor(uint32_t vertex) const
        {
            if (base == nullptr)
                return ColorRGBA32(255, 255, 255, 255);
            if (format == kChannelFormatColor && dimension == 4)
            {
                const uint8_t* p = base + (size_t)vertex * stride;
                return ColorRGBA32(p[0], p[1], p[2], p[3]);
            }
            // The ones stand in for components the mesh doesn't store, so a three-component float
            // colour comes out with full alpha.
            float c[4] = {1, 1, 1, 1};
            Read(vertex, c);
            return ColorRGBA32::FromFloatColor(ColorRGBAf(c[0], c[1], c[2], c[3]));
        }
    };

    // Treats the point as having w = 1 and computes no w for the result, so the matrix must be
    // affine.
    inline void TransformPoint(const Matrix4x4f& m, const float in[3], float out[3])
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m.Get(r, 0) * in[0] + m.Get(r, 1) * in[1] + m.Get(r, 2) * in[2] + m.Get(r, 3);
    }

    // Leaves out the translation column: moving an element must not change its normals or
    // tangents.
    inline void TransformDirection(const Matrix4x4f& m, const float in[3], float out[3])
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m.Get(r, 0) * in[0] + m.Get(r, 1) * in[1] + m.Get(r, 2) * in[2];
    }

    // Writes one item. The vertices go to slot v of the whole buffer, whereas indexOut already
    // points at the item's first index. The caller must have checked that both ranges fit, as
    // nothing here tests the mapped sizes.
    void WriteItem(const UIDrawItem& item, uint8_t* vertexOut, uint16_t* indexOut, uint32_t v, const FillGeometryJobData& job)
    {
        const SharedMeshData& mesh = *item.geometry;
        const VertexData& vertices = mesh.GetVertexData();
        const int flags = job.channelFlags;
        const ChannelReader position(vertices, 0);
        const ChannelReader normals(vertices, 1);
        const ChannelReader colors(vertices, 2);
        const ChannelReader tangents(vertices, 7);
        const ChannelReader coords[4] = {ChannelReader(vertices, 3), ChannelReader(vertices, 4), ChannelReader(vertices, 5),
                                         ChannelReader(vertices, 6)};
        // The texture coordinate sets present, in layout order, worked out once per item rather
        // than per vertex. With only kCanvasChannelTexCoord2 set, coordSet holds 0 and 2 and
        // coordSets is 2.
        int coordSet[4];
        int coordSets = 0;
        for (int uv = 3; uv <= 6; ++uv)
        {
            if (HasLayoutChannel(kLayout[uv], flags))
                coordSet[coordSets++] = uv - 3;
        }
        const uint32_t first = (uint32_t)item.firstVertex;
        // The comparison with first comes before the subtraction because the values are unsigned,
        // and available - first would wrap. With 8 vertices in the mesh, first 6 and vertexCount
        // 4, inside is 2 and the last two slots are zeroed.
        const uint32_t available = vertices.GetVertexCount();
        // A sub-mesh reaching beyond its mesh: the vertices past the end are zero.
        const int inside = first >= available ? 0 : (int)std::min<uint32_t>((uint32_t)item.vertexCount, available - first);
        if (inside < item.vertexCount)
            memset(vertexOut + (size_t)(v + (uint32_t)inside) * job.stride, 0, (size_t)(item.vertexCount - inside) * job.stride);
        // Stores through a byte pointer may alias the item, so reading the matrix from a local
        // copy can spare reloading it after each vertex.
        const Matrix4x4f matrix = item.matrix;
        // The common case, the 24-byte layout from float positions, byte colours and float
        // coordinates: one loop without per-channel dispatch, same arithmetic.
        const bool common = flags == 0 && position.base != nullptr && position.format == kChannelFormatFloat &&
                            position.dimension == 3 &&
                            (colors.base == nullptr || (colors.format == kChannelFormatColor && colors.dimension == 4)) &&
                            (coords[0].base == nullptr || (coords[0].format == kChannelFormatFloat && coords[0].dimension >= 2));
        // The condition includes common, so just one of the two loops runs for an item. The
        // constants 24, 12 and 16 below are the stride and the colour and coordinate offsets for
        // flags 0, and they must follow any change to kLayout.
        for (int j = 0; common && j < inside; ++j)
        {
            const uint32_t source = first + (uint32_t)j;
            uint8_t* out = vertexOut + (size_t)(v + (uint32_t)j) * 24;
            float in[3];
            memcpy(in, position.base + (size_t)source * position.stride, 12);
            // Stored one float at a time: a 12-byte copy of a just-written temporary stalls
            // on store forwarding.
            for (int r = 0; r < 3; ++r)
            {
                const float value = matrix.Get(r, 0) * in[0] + matrix.Get(r, 1) * in[1] + matrix.Get(r, 2) * in[2] + matrix.Get(r, 3);
                memcpy(out + r * 4, &value, 4);
            }
            const uint8_t white[4] = {255, 255, 255, 255};
            const uint8_t* b = colors.base != nullptr ? colors.base + (size_t)source * colors.stride : white;
            float c[4] = {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
            // Only the mesh's colour is converted, and before the tint: item.color is multiplied
            // in as it stands. Alpha is not gamma-encoded, so the loop stops at three components.
            if (job.linear)
            {
                for (int i = 0; i < 3; ++i)
                    c[i] = GammaToLinear(c[i]);
            }
            const ColorRGBA32 color = ColorRGBA32::FromFloatColor(
                ColorRGBAf(c[0] * item.color[0], c[1] * item.color[1], c[2] * item.color[2], c[3] * item.color[3]));
            memcpy(out + 12, &color, 4);
            if (coords[0].base != nullptr)
                memcpy(out + 16, coords[0].base + (size_t)source * coords[0].stride, 8);
            else
                memset(out + 16, 0, 8);
        }
        // The general path moves out along by each channel's size, so the blocks must stay in
        // kLayout's order: position, normal, colour, coordinates, tangent. A channel that is
        // switched on but missing from the mesh still gets a default value, which keeps later
        // channels at their declared offsets.
        for (int j = 0; !common && j < inside; ++j)
        {
            const uint32_t source = first + (uint32_t)j;
            uint8_t* out = vertexOut + (size_t)(v + (uint32_t)j) * job.stride;
            // A mesh without positions puts its vertices at the element's origin, and one with
            // two-component positions gets z = 0.
            float in[4] = {0, 0, 0, 1};
            float result[3];
            position.Read(source, in);
            TransformPoint(matrix, in, result);
            memcpy(out, result, 12);
            out += 12;
            if (flags & kCanvasChannelNormal)
            {
                float normal[4] = {0, 0, -1, 0};
                normals.Read(source, normal);
                TransformDirection(item.matrix, normal, result);
                memcpy(out, result, 12);
                out += 12;
            }
            const ColorRGBA32 src = colors.ReadColor(source);
            float c[4] = {src.r / 255.0f, src.g / 255.0f, src.b / 255.0f, src.a / 255.0f};
            if (job.linear)
            {
                for (int i = 0; i < 3; ++i)
                    c[i] = GammaToLinear(c[i]);
            }
            for (int i = 0; i < 4; ++i)
                c[i] *= item.color[i];
            const ColorRGBA32 color = ColorRGBA32::FromFloatColor(ColorRGBAf(c[0], c[1], c[2], c[3]));
            memcpy(out, &color, 4);
            out += 4;
            for (int set = 0; set < coordSets; ++set)
            {
                // Four floats although two are stored, because Read may fill up to four when the
                // mesh keeps wider coordinates.
                float uv[4] = {0, 0, 0, 0};
                coords[coordSet[set]].Read(source, uv);
                memcpy(out, uv, 8);
                out += 8;
            }
            if (flags & kCanvasChannelTangent)
            {
                float tangent[4] = {1, 0, 0, -1};
                tangents.Read(source, tangent);
                TransformDirection(item.matrix, tangent, result);
                memcpy(out, result, 12);
                // The fourth component is a sign, not part of the direction, so it bypasses the
                // matrix.
                memcpy(out + 12, &tangent[3], 4);
            }
        }
        const uint16_t* sourceIndices = (const uint16_t*)(mesh.m_IndexBuffer.data() + item.firstIndexByte);
        const size_t indexBytes = mesh.m_IndexBuffer.size();
        // Turns a mesh index into one relative to the sub-batch's base vertex. With v 100,
        // baseVertex 80 and firstVertex 4, rebase is 16: mesh index 5 becomes 21, which is buffer
        // vertex 101, where the item's second vertex was written. The value is negative when
        // firstVertex exceeds v - baseVertex.
        const int rebase = (int)v - item.baseVertex - item.firstVertex;
        for (int k = 0; k < item.indexCount; ++k)
        {
            // An index beyond the mesh's index data becomes 0, the first vertex of the sub-batch,
            // instead of being read from outside the array. The cast keeps 16 bits, so the
            // vertices an item refers to must lie within 65536 of its sub-batch's base.
            const bool inside = (size_t)item.firstIndexByte + (size_t)(k + 1) * 2 <= indexBytes;
            indexOut[k] = inside ? (uint16_t)(sourceIndices[k] + rebase) : 0;
        }
    }
}

// With no flags this is 12 bytes of position, 4 of colour and 8 of coordinates, 24 in total;
// normals add 12, each further coordinate set 8 and tangents 16.
uint32_t CanvasVertexStride(int channelFlags)
{
    uint32_t stride = 0;
    for (const ChannelLayout& layout : kLayout)
    {
        if (HasLayoutChannel(layout, channelFlags))
            stride += layout.dimension * (layout.format == kChannelFormatColor ? 1u : 4u);
    }
    return stride;
}

// Bit n stands for channel n, so flags 0 give channels 0, 2 and 3, which is 1 + 4 + 8 = 13.
uint32_t CanvasChannelMask(int channelFlags)
{
    uint32_t mask = 0;
    for (const ChannelLayout& layout : kLayout)
    {
        if (HasLayoutChannel(layout, channelFlags))
            mask |= 1u << layout.channel;
    }
    return mask;
}

// The count includes the caller's own reference, so the answer only means something to code that
// holds one.
bool IsHeldByOthers(const ThreadSharedObject& shared)
{
    return shared.GetReferenceCount() > 1;
}

// For 100 vertices, 150 indices and flags 0 the buffers need 2400 and 300 bytes. A total of zero
// leaves that buffer as it was, even if it is shared.
void PrepareBuffers(CanvasBatchData& data, uint32_t vertexTotal, uint32_t indexTotal, int channelFlags)
{
    data.vertexStride = CanvasVertexStride(channelFlags);
    data.channelMask = CanvasChannelMask(channelFlags);
    // Every channel the UI shaders read is present, so the layout is the declaration; the
    // device's own cache holds it for the device's lifetime.
    VertexChannelLayout declaration = {};
    // Offsets build up in the order WriteItem writes. Flags 0 put colour at 12 and coordinates at
    // 16, and adding normals moves them to 24 and 28. The largest stride is 76, so eight bits are
    // enough.
    uint8_t offset = 0;
    for (const ChannelLayout& layout : kLayout)
    {
        if (!HasLayoutChannel(layout, channelFlags))
            continue;
        declaration.channels[layout.channel] = ChannelInfo{0, offset, layout.format, layout.dimension};
        offset = (uint8_t)(offset + layout.dimension * (layout.format == kChannelFormatColor ? 1 : 4));
    }
    data.vertexDeclaration = IsGraphicsDeviceCreated() ? GetGraphicsDevice().GetVertexDeclaration(declaration) : nullptr;
    if (vertexTotal != 0)
        EnsureBuffer(data.vertexBuffer, (uint64_t)data.vertexStride * vertexTotal, kBufferKindVertex);
    if (indexTotal != 0)
        EnsureBuffer(data.indexBuffer, (uint64_t)indexTotal * 2, kBufferKindIndex);
}

void FillGeometry(void* jobData)
{
    FillGeometryJobData& job = *(FillGeometryJobData*)jobData;
    // Has to come before the first look at the draw items, since the batch job may still be
    // writing them.
    WaitForJobFence(job.batchFence);
    // If either buffer was not mapped, nothing is written, but the clean-up below still runs.
    if (job.vertices != nullptr && job.indices != nullptr && job.drawItems != nullptr)
    {
        uint32_t v = 0;
        uint32_t n = 0;
        for (int i = 0; i < job.drawItemCount; ++i)
        {
            // Each element's mesh is an allocation of its own, cold in a canvas of thousands,
            // and reached through its record: the record is fetched kMeshRecordAhead items
            // early, its vertex and index bytes kMeshBytesAhead items early (once the record
            // is in), so the misses overlap instead of stalling each item in turn.
            if (i + kMeshRecordAhead < job.drawItemCount)
            {
                if (const SharedMeshData* mesh = job.drawItems[i + kMeshRecordAhead].geometry)
                {
                    // The vertex record spans two lines (its channels, then its data pointer).
                    const uint8_t* vertexRecord = reinterpret_cast<const uint8_t*>(&mesh->GetVertexData());
                    __builtin_prefetch(vertexRecord);
                    __builtin_prefetch(vertexRecord + kCacheLine);
                    __builtin_prefetch(&mesh->m_IndexBuffer);
                }
            }
            if (i + kMeshBytesAhead < job.drawItemCount)
            {
                const UIDrawItem& ahead = job.drawItems[i + kMeshBytesAhead];
                if (const SharedMeshData* mesh = ahead.geometry)
                {
                    if (const uint8_t* bytes = mesh->GetVertexData().GetDataPtr())
                    {
                        __builtin_prefetch(bytes);
                        __builtin_prefetch(bytes + kCacheLine);
                    }
                    if (const uint8_t* indices = mesh->m_IndexBuffer.data())
                        __builtin_prefetch(indices + ahead.firstIndexByte);
                }
            }
            // A skipped item takes no room: v and n stay put and the next visible item follows on
            // directly.
            const UIDrawItem& item = job.drawItems[i];
            if (!item.visible || item.geometry == nullptr)
                continue;
            // The mapped sizes bound every write, whatever the items claim.
            if ((uint64_t)(v + item.vertexCount) * job.stride > job.vertexSize ||
                (uint64_t)(n + item.indexCount) * 2 > job.indexSize)
                break;
            // The index pointer is moved on by n here, while v is passed separately because
            // WriteItem also needs its value to rebase the indices.
            WriteItem(item, (uint8_t*)job.vertices, (uint16_t*)job.indices + n, v, job);
            v += (uint32_t)item.vertexCount;
            n += (uint32_t)item.indexCount;
        }
    }
    // Kept apart from the fill loop, which can stop early or not run at all; items that were
    // hidden or didn't fit still hold a reference that has to be dropped.
    for (int i = 0; i < job.drawItemCount; ++i)
    {
        if (job.drawItems[i].geometry != nullptr)
            job.drawItems[i].geometry->Release();
    }
    // Freed last, because the draw items just read may lie inside this block.
    if (job.ownedBlock != nullptr)
        MORVA_FREE(kMemTempJobAlloc, job.ownedBlock);
}
}  // namespace UI
