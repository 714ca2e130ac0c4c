// The checked operations managed code reads and writes meshes through. Each refusal logs
// its message and changes nothing (the shared data may already be unshared).
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/CopySerialized.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"

namespace
{
    // Indexed by shader channel, so the order must follow the channel numbering.
    const char* const kChannelNames[kShaderChannelCount] = {"vertices", "normals", "colors", "uv",
                                                           "uv2",      "uv3",     "uv4",    "tangents"};

    // Indexes the table unchecked: callers pass a channel constant or, in SetUv, a channel whose
    // set was range-checked before.
    void LogOutOfBounds(int channel)
    {
        char text[256];
        snprintf(text, sizeof(text),
                 "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                 kChannelNames[channel]);
        ErrorString(text);
    }

    // A fixed-size element per vertex: the copy the compiler can inline.
    template<uint32_t kSize>
    void CopyStrided(uint8_t* to, uint32_t toStride, const uint8_t* from, uint32_t fromStride, uint32_t count)
    {
        for (uint32_t v = 0; v < count; ++v, to += toStride, from += fromStride)
            __builtin_memcpy(to, from, kSize);
    }

    // count elements of size bytes between two layouts of one format: one block copy when
    // both are packed.
    void CopyElements(uint8_t* to, uint32_t toStride, const uint8_t* from, uint32_t fromStride, uint32_t size, uint32_t count)
    {
        if (toStride == size && fromStride == size)
        {
            // Widened to size_t before the multiplication, so that on 64-bit targets a large count
            // does not wrap in 32 bits.
            memcpy(to, from, (size_t)count * size);
            return;
        }
        // Sizes 4 to 16 cover one to four 32-bit floats, and 4 also covers a four-byte colour;
        // other sizes take the loop with a run-time length.
        switch (size)
        {
            case 4: CopyStrided<4>(to, toStride, from, fromStride, count); return;
            case 8: CopyStrided<8>(to, toStride, from, fromStride, count); return;
            case 12: CopyStrided<12>(to, toStride, from, fromStride, count); return;
            case 16: CopyStrided<16>(to, toStride, from, fromStride, count); return;
            default:
                for (uint32_t v = 0; v < count; ++v, to += toStride, from += fromStride)
                    memcpy(to, from, size);
                return;
        }
    }

    // The first count vertices of the mesh's channel into a packed array, converting formats.
    void ReadChannel(const VertexData& data, int channel, void* out, uint32_t count,
                     VertexChannelFormatAndDimension format)
    {
        // Asked for 10 of 6 vertices, this writes 6 and leaves the last 4 elements of out as they
        // were.
        if (count > data.GetVertexCount())
            count = data.GetVertexCount();
        const ChannelInfo& info = data.GetChannel(channel);
        // A matching format needs no conversion, so the bytes are copied straight. For three
        // floats size is 4 * 3 = 12, while the source stride may be larger where channels are
        // interleaved.
        if (info.format == format.format && info.dimension == format.dimension && data.GetDataPtr() != nullptr)
        {
            const uint32_t size = GetChannelFormatSize(format.format) * format.dimension;
            CopyElements(static_cast<uint8_t*>(out), size, static_cast<const uint8_t*>(data.GetChannelPointer(channel)),
                         data.GetChannelStride(channel), size, count);
            return;
        }
        // Wraps out as a vertex layout with one channel, so that CopyVertexChannels converts
        // directly into the caller's memory.
        VertexData view;
        view.MakeSingleChannelView(out, count, channel, format);
        CopyVertexChannels(count, 1u << channel, data, view);
        view.Clear();
    }
}

// Null for a channel number outside the table, so callers have to test the result before using it
// as text.
const char* GetMeshChannelScriptName(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kChannelNames[channel] : nullptr;
}

// Leaves out untouched, without a message, when the channel number is out of range or the mesh
// lacks the channel; a caller that needs defaults must fill out beforehand.
void Mesh::GetChannel(int channel, VertexChannelFormatAndDimension format, void* out, uint32_t count) const
{
    if (channel < 0 || channel >= kShaderChannelCount)
        return;
    const VertexData& data = GetVertexData();
    if (data.HasChannel(channel))
        ReadChannel(data, channel, out, count, format);
}

// Validates, then resizes, then writes, so a refused array leaves the vertices as they were.
// Bounds are recomputed here only when the count changes; after moving vertices at the same count,
// the caller has to ask for them.
void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    // Comes first because the writes below go through m_SharedData, which render nodes may hold
    // references to as well.
    UnshareMeshData();
    if (count > 65535)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // Only a shrinking mesh can leave indices without a vertex. Going from 100 to 80 vertices is
    // refused when an index is 80 or more; 79 still passes. The whole index buffer is scanned,
    // whichever sub-mesh an index belongs to.
    if (count < oldCount)
    {
        const uint16_t* indices = m_SharedData->GetIndices();
        for (uint32_t i = 0; i < m_SharedData->GetIndexCount(); ++i)
        {
            if (indices[i] >= count)
            {
                ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                  "referenced by the triangles array.",
                                  GetInstanceID());
                return;
            }
        }
    }
    if (count != oldCount)
    {
        ResizeVertices(count, GetChannelMask() | 1u << kShaderChannelVertex);
        // New vertices need values in the channels this call does not supply. Growing from 4 to 6
        // with normals present fills the normals of vertices 4 and 5; positions are masked out
        // because they are written below.
        const uint32_t others = GetChannelMask() & ~(1u << kShaderChannelVertex);
        if (oldCount != 0 && count > oldCount && others != 0)
            m_SharedData->GetVertexData().FillDefaultValues(oldCount, count - oldCount, others);
    }
    // The input is three floats per vertex, so a position channel stored in another form is
    // recreated before the write.
    const ChannelInfo& info = m_SharedData->GetVertexData().GetChannel(kShaderChannelVertex);
    if (info.format != kChannelFormatFloat || info.dimension != 3)
        CreateChannelWithFormat(kShaderChannelVertex, kChannelFormatFloat, 3);
    if (count != 0)
        WriteChannelValues(kShaderChannelVertex, positions, count,
                           VertexChannelFormatAndDimension{kChannelFormatFloat, 3});
    m_StateFlags |= kVertexDataDirty;
    // The collision mesh and the cached bone bounds depend on positions, so both are invalidated
    // here; the setters for normals, tangents and colours leave them alone.
    GetCollisionMeshCache().MarkStale();
    m_CachedBonesAABB.clear();
    NotifyUsers(EngineMessages::OnDidModifyMesh);
    if (count != oldCount)
        RecalculateBounds();
}

// A null or empty array removes the channel, which still marks the vertex data dirty. Any other
// array must match the current vertex count, so when the count changes SetVertices has to run
// before this.
void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    UnshareMeshData();
    if (normals == nullptr || count == 0)
    {
        RemoveChannel(kShaderChannelNormal);
    }
    else
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(kShaderChannelNormal);
            return;
        }
        CreateChannelWithFormat(kShaderChannelNormal, kChannelFormatFloat, 3);
        WriteChannelValues(kShaderChannelNormal, normals, count,
                           VertexChannelFormatAndDimension{kChannelFormatFloat, 3});
    }
    m_StateFlags |= kVertexDataDirty;
    NotifyUsers(EngineMessages::OnDidModifyMesh);
}

// Follows the same steps as SetNormals but stores four floats per vertex, so the w component is
// written too.
void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    UnshareMeshData();
    if (tangents == nullptr || count == 0)
    {
        RemoveChannel(kShaderChannelTangent);
    }
    else
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(kShaderChannelTangent);
            return;
        }
        CreateChannelWithFormat(kShaderChannelTangent, kChannelFormatFloat, 4);
        WriteChannelValues(kShaderChannelTangent, tangents, count,
                           VertexChannelFormatAndDimension{kChannelFormatFloat, 4});
    }
    m_StateFlags |= kVertexDataDirty;
    NotifyUsers(EngineMessages::OnDidModifyMesh);
}

// Values are packed, dimension floats per vertex: 10 vertices of dimension 2 read 20 floats. A bad
// set or dimension returns before the data is unshared and logs nothing.
void Mesh::SetUv(int set, const float* values, int dimension, uint32_t count)
{
    if (set < 0 || set > 3 || dimension < 1 || dimension > 4)
        return;
    UnshareMeshData();
    // Relies on the four UV channels being numbered in a row: set 2 is the first UV channel plus
    // 2.
    const int channel = kShaderChannelTexCoord0 + set;
    if (values != nullptr && count > 0)
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(channel);
            return;
        }
        CreateChannelWithFormat(channel, kChannelFormatFloat, dimension);
        WriteChannelValues(channel, values, count,
                           VertexChannelFormatAndDimension{kChannelFormatFloat, (uint8_t)dimension});
    }
    else
    {
        RemoveChannel(channel);
    }
    // Reports the change with this one channel's bit, where the setters for normals, tangents and
    // colours set the flag and notify users themselves.
    SetChannelsDirty(1u << channel, false);
}

// The input is four bytes per vertex. CreateChannel is given no format here, so the write names
// the format of the input instead.
void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    UnshareMeshData();
    if (colors == nullptr || count == 0)
    {
        RemoveChannel(kShaderChannelColor);
    }
    else
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(kShaderChannelColor);
            return;
        }
        CreateChannel(kShaderChannelColor);
        WriteChannelValues(kShaderChannelColor, colors, count, VertexChannelFormatAndDimension{kChannelFormatColor, 4});
    }
    m_StateFlags |= kVertexDataDirty;
    NotifyUsers(EngineMessages::OnDidModifyMesh);
}

// Stores floats rather than bytes, so values above 1 or between two byte steps are kept;
// GetColors32 then has to convert when reading.
void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    UnshareMeshData();
    if (colors == nullptr || count == 0)
    {
        RemoveChannel(kShaderChannelColor);
    }
    else
    {
        if (count != GetVertexCount())
        {
            LogOutOfBounds(kShaderChannelColor);
            return;
        }
        CreateChannelWithFormat(kShaderChannelColor, kChannelFormatFloat, 4);
        WriteChannelValues(kShaderChannelColor, colors, count, VertexChannelFormatAndDimension{kChannelFormatFloat, 4});
    }
    m_StateFlags |= kVertexDataDirty;
    NotifyUsers(EngineMessages::OnDidModifyMesh);
}

// Needs room in out for one colour per vertex, and writes nothing when the mesh has no colour
// channel.
void Mesh::GetColors(ColorRGBAf* out) const
{
    const VertexData& data = GetVertexData();
    const uint32_t count = data.GetVertexCount();
    if (!data.HasChannel(kShaderChannelColor))
        return;
    const ChannelInfo& info = data.GetChannel(kShaderChannelColor);
    // Byte colours are scaled here: 255 reads as 1.0 and 51 as 0.2. The pointer advances by the
    // channel's stride because other channels may lie between two colours.
    if (info.format == kChannelFormatColor)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data.GetChannelPointer(kShaderChannelColor));
        const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
        for (uint32_t v = 0; v < count; ++v, p += stride)
            out[v] = ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
        return;
    }
    ReadChannel(data, kShaderChannelColor, out, count, VertexChannelFormatAndDimension{kChannelFormatFloat, 4});
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    const VertexData& data = GetVertexData();
    if (!data.HasChannel(kShaderChannelColor))
        return;
    ReadChannel(data, kShaderChannelColor, out, data.GetVertexCount(), VertexChannelFormatAndDimension{kChannelFormatColor, 4});
}

// [SECTION] Triangles and indices
void Mesh::AppendTriangles(dynamic_array<int32_t>& out, uint32_t subMesh) const
{
    // Adds behind what out already holds, so GetTriangles can call this for one sub-mesh after
    // another; clearing is left to the caller. A refusal adds nothing.
    if (subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& s = GetSubMesh(subMesh);
    if (s.topology == kMeshTopologyLines || s.topology == kMeshTopologyLineStrip || s.topology == kMeshTopologyPoints)
    {
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        return;
    }
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    if (indices == nullptr)
        return;
    // The stored count is capped by the bytes left, at two per index: a 20-byte buffer with
    // firstByte 12 has room for 4, so an indexCount of 6 yields 4.
    const uint32_t available = (uint32_t)((GetSharedMeshData().m_IndexBuffer.size() - s.firstByte) / 2);
    const uint32_t n = s.indexCount < available ? s.indexCount : available;
    if (s.topology == kMeshTopologyTriangles)
    {
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(indices[i]);
        return;
    }
    // The expanders write 16-bit indices while out holds 32-bit ones, so strips and quads go
    // through a temporary list and are widened afterwards.
    dynamic_array<uint16_t> list(kMemTempAlloc);
    if (s.topology == kMeshTopologyQuads)
        AppendTrianglesOfQuads(indices, n, list);
    else if (s.topology == kMeshTopologyTriangleStrip)
        AppendTrianglesOfStrip(indices, n, list);
    for (uint16_t index : list)
        out.push_back(index);
}

// Joins the sub-meshes in order, without marking where one ends. A line or point sub-mesh logs its
// error and the loop goes on with the next.
void Mesh::GetTriangles(dynamic_array<int32_t>& out) const
{
    out.clear();
    for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
        AppendTriangles(out, s);
}

void Mesh::GetTriangles(dynamic_array<int32_t>& out, uint32_t subMesh) const
{
    out.clear();
    AppendTriangles(out, subMesh);
}

// Gives the stored indices in the sub-mesh's own topology: one quad is 4 indices here but 6 from
// GetTriangles. Lines and points are accepted too.
void Mesh::GetIndices(dynamic_array<int32_t>& out, uint32_t subMesh) const
{
    out.clear();
    if (subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const uint16_t* indices = GetSubMeshIndexData(subMesh);
    if (indices == nullptr)
        return;
    const SubMesh& s = GetSubMesh(subMesh);
    const uint32_t available = (uint32_t)((GetSharedMeshData().m_IndexBuffer.size() - s.firstByte) / 2);
    const uint32_t n = s.indexCount < available ? s.indexCount : available;
    for (uint32_t i = 0; i < n; ++i)
        out.push_back(indices[i]);
}

// A sub-mesh of -1 means the whole mesh, which is first brought to exactly one sub-mesh. Other
// negative values are not special: -2 becomes 4294967294 unsigned, and SetIndices refuses it as
// out of bounds.
bool Mesh::SetTriangles(const int32_t* indices, uint32_t count, int32_t subMesh, bool calculateBounds)
{
    if (subMesh == -1)
    {
        SetSubMeshCount(1, true);
        subMesh = 0;
    }
    return SetIndices(indices, count, (uint32_t)subMesh, kMeshTopologyTriangles, calculateBounds ? 0u : kSetIndicesKeepBounds);
}

// The 16-bit flag tells SetIndices how to read the untyped pointer; without it, two neighbouring
// indices would be read as one 32-bit value.
bool Mesh::SetTriangles16(const uint16_t* indices, uint32_t count, int32_t subMesh, bool calculateBounds)
{
    if (subMesh == -1)
    {
        SetSubMeshCount(1, true);
        subMesh = 0;
    }
    return SetIndices(indices, count, (uint32_t)subMesh, kMeshTopologyTriangles,
                      kSetIndices16Bit | (calculateBounds ? 0u : kSetIndicesKeepBounds));
}

// All checks run before SetIndexData touches the buffer. The sub-mesh must already exist, so
// SetSubMeshCount comes first on an empty mesh. A null pointer is accepted with count 0, which
// empties the range, or with the reserve option, which never reads it.
bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t options)
{
    UnshareMeshData();
    const bool reserveOnly = (options & kSetIndicesReserveOnly) != 0;
    if (indices == nullptr && count != 0 && !reserveOnly)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    // Only triangle lists are checked for whole primitives: 7 indices are refused and 6 pass,
    // while strips, quads and lines may have any count.
    if (topology == kMeshTopologyTriangles && count % 3 != 0)
    {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    if (!reserveOnly)
    {
        // 32-bit input compares unsigned: a negative index is out of bounds too.
        const uint32_t vertexCount = GetVertexCount();
        const bool sixteen = (options & kSetIndices16Bit) != 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t index = sixteen ? static_cast<const uint16_t*>(indices)[i]
                                           : (uint32_t) static_cast<const int32_t*>(indices)[i];
            if (index >= vertexCount)
            {
                char text[256];
                snprintf(text, sizeof(text),
                         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, "
                         "VertexCount: %d",
                         (int)count, (int)vertexCount);
                ErrorStringObject(text, GetInstanceID());
                return false;
            }
        }
    }
    SetIndexData(subMesh, indices, count, topology, options);
    // This option skips the scan of the indices: the sub-mesh takes all vertices and a copy of the
    // mesh's box, so m_LocalAABB must be up to date by now.
    if ((options & kSetIndicesWholeMeshRange) != 0)
    {
        SubMesh& s = m_SharedData->m_SubMeshes[subMesh];
        s.firstVertex = 0;
        s.vertexCount = GetVertexCount();
        s.localAABB = m_LocalAABB;
    }
    else
    {
        // The vertex range follows the new indices even when the caller keeps the bounds; in that
        // case localAABB stays as it was before the call.
        RecalculateSubMeshVertexRange(subMesh);
        if ((options & kSetIndicesKeepBounds) == 0)
            RecalculateSubMeshBounds(subMesh);
    }
    m_StateFlags |= kIndexDataDirty;
    GetCollisionMeshCache().MarkStale();
    m_CachedBonesAABB.clear();
    NotifyUsers(EngineMessages::OnDidModifyMesh);
    return true;
}

// Splices a range into the index buffer: the bytes before it, the new indices, then the bytes
// after the old range. With ranges of 6, 3 and 6 indices, giving the middle one 9 makes start 12,
// oldEnd 18, newBytes 18 and tail 12, so 42 bytes in all. Nothing is validated here; SetIndices
// has unshared the data and checked the arguments.
void Mesh::SetIndexData(uint32_t subMesh, const void* indices, uint32_t count, int32_t topology, uint32_t options)
{
    dynamic_array<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    dynamic_array<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    SubMesh& s = subMeshes[subMesh];
    // Ranges lie one after another; a range beyond the buffer starts at its end.
    const size_t start = s.firstByte < buffer.size() ? s.firstByte : buffer.size();
    // The factor 2ull keeps the sum in 64 bits, so a large indexCount cannot wrap before it is
    // compared with the buffer size.
    const size_t oldEnd = start + 2ull * s.indexCount < buffer.size() ? start + 2ull * s.indexCount : buffer.size();
    const size_t newBytes = 2ull * count;
    const size_t tail = buffer.size() - oldEnd;
    dynamic_array<uint8_t> rebuilt(buffer.get_memory_label());
    // The zero fill is what a reserve-only call leaves in the new range.
    rebuilt.resize(start + newBytes + tail, 0);
    if (start != 0)
        memcpy(rebuilt.data(), buffer.data(), start);
    if (tail != 0)
        memcpy(rebuilt.data() + start + newBytes, buffer.data() + oldEnd, tail);
    if ((options & kSetIndicesReserveOnly) == 0 && count != 0)
    {
        // Narrowing 32-bit input keeps each value while the vertex count stays within the 65535
        // SetVertices allows, because SetIndices refuses an index at or above that count.
        uint16_t* to = reinterpret_cast<uint16_t*>(rebuilt.data() + start);
        if ((options & kSetIndices16Bit) != 0)
            memcpy(to, indices, newBytes);
        else
            for (uint32_t i = 0; i < count; ++i)
                to[i] = (uint16_t) static_cast<const int32_t*>(indices)[i];
    }
    buffer = rebuilt;
    s.firstByte = (uint32_t)start;
    s.indexCount = count;
    s.topology = topology;
    // Later ranges moved with the tail: in the example above the third start goes from 18 to 12 +
    // 2 * 9 = 30. Each start builds on the one before it, so the loop must run upwards.
    for (size_t i = subMesh + 1; i < subMeshes.size(); ++i)
        subMeshes[i].firstByte = subMeshes[i - 1].firstByte + 2 * subMeshes[i - 1].indexCount;
}

// Zero drops the sub-meshes and frees the index buffer; a count equal to the present one changes
// no range. Bounds are recomputed only when sub-meshes are added and the caller asks for it.
void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    UnshareMeshData();
    dynamic_array<SubMesh>& subMeshes = m_SharedData->m_SubMeshes;
    dynamic_array<uint8_t>& buffer = m_SharedData->m_IndexBuffer;
    if (count == 0)
    {
        subMeshes.clear();
        buffer.free_memory();
        return;
    }
    if (count < subMeshes.size())
    {
        // Read before the resize removes the entry. As ranges lie in order, the first dropped one
        // starts where the kept indices end: with starts 0, 12 and 18, a count of 2 cuts the
        // buffer to 18 bytes.
        const uint32_t cut = subMeshes[count].firstByte;
        if (cut < buffer.size())
            buffer.resize_without_fill(cut);
        subMeshes.resize_without_fill(count);
        return;
    }
    if (count > subMeshes.size())
    {
        while (subMeshes.size() < count)
        {
            // An added sub-mesh is an empty triangle range at the buffer's end, where SetIndexData
            // later inserts its indices. Several added at once share that start until then.
            SubMesh added;
            added.firstByte = (uint32_t)buffer.size();
            subMeshes.push_back(added);
        }
        if (recalculateBounds)
            RecalculateBounds();
    }
}

// Computes normals from the triangles of the whole mesh and replaces the stored ones. Strips and
// quads take part as triangle lists; line and point sub-meshes log an error in GetTriangles and
// contribute nothing.
void Mesh::RecalculateNormals()
{
    const uint32_t count = GetVertexCount();
    if (count != 0)
    {
        UnshareMeshData();
        // Missing channels are created first, because positions are read and normals written
        // through them below.
        if (!GetVertexData().HasChannel(kShaderChannelVertex))
            CreateChannel(kShaderChannelVertex);
        if (!GetVertexData().HasChannel(kShaderChannelNormal))
            CreateChannel(kShaderChannelNormal);
        dynamic_array<int32_t> triangles(kMemTempAlloc);
        GetTriangles(triangles);
        dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
        positions.resize_without_fill(count);
        normals.resize_without_fill(count);
        GetPositions(positions.data());
        // The signed list can be viewed as unsigned because its values were widened from 16-bit
        // indices and are never negative. The third argument counts triangles: 12 indices pass 4.
        CalculateVertexNormals(positions.data(), reinterpret_cast<const uint32_t*>(triangles.data()),
                               (int)(triangles.size() / 3), (int)count, normals.data());
        WriteChannelValues(kShaderChannelNormal, normals.data(), count,
                           VertexChannelFormatAndDimension{kChannelFormatFloat, 3});
    }
    m_StateFlags |= kVertexDataDirty;
    NotifyUsers(EngineMessages::OnDidModifyMesh);
}

// [SECTION] Instances
Mesh* GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    // m_OwnerInstanceID marks a mesh as this owner's own instance, so repeated calls return it
    // instead of making copy after copy.
    if (mesh != nullptr && mesh->m_OwnerInstanceID == owner.GetInstanceID())
        return mesh;
    // Only reports: outside play the call still goes on and returns a mesh.
    if (!IsWorldPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                          "Please use MeshFilter.sharedMesh instead.",
                          owner.GetInstanceID());
    // A mesh with vertex data is copied and the original keeps its contents. One without data is
    // reset and claimed in place further down, and null gets a newly created mesh.
    if (mesh != nullptr && mesh->GetVertexData().GetDataPtr() != nullptr)
    {
        Mesh* copy = static_cast<Mesh*>(
            Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // If creation fails the caller gets the source mesh back, without this owner's mark, so a
        // non-null result need not be the owner's instance.
        if (copy == nullptr)
            return mesh;
        CopySerialized(*mesh, *copy);
        char name[512];
        snprintf(name, sizeof(name), "%s Instance", mesh->GetName());
        copy->SetName(name);
        // Set after CopySerialized, so the mark holds whatever the copy brought over.
        copy->m_OwnerInstanceID = owner.GetInstanceID();
        return copy;
    }
    if (mesh == nullptr)
    {
        mesh = static_cast<Mesh*>(
            Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        if (mesh == nullptr)
            return nullptr;
    }
    // Name and owner are set after Reset, so that they stand whatever it clears, and before the
    // mesh is awakened.
    mesh->Reset();
    mesh->SetName(owner.GetName());
    mesh->m_OwnerInstanceID = owner.GetInstanceID();
    mesh->AwakeAfterLoad(4);
    return mesh;
}
