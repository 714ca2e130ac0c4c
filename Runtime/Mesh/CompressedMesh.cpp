/*
 * Turns mesh geometry into quantised bit vectors and back. Compress gathers channels as plain
 * floats, packs them at the given bit widths and keeps only what the rest can be rebuilt from: two
 * components and a sign for unit vectors, and weights up to the point where the remainder is
 * implied. Decompress runs in two phases: it checks counts, caps, indices and the weight walk on
 * scratch arrays, then lays out the vertex data and writes the channels. WalkWeights serves both
 * phases, so the check and the write cannot disagree about how the lists divide into vertices.
 */
#include "Runtime/Mesh/CompressedMesh.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/SharedMeshData.h"

namespace
{
    const char kCorrupt[] = "Corrupt compressed mesh";

    // The channel's values as floats of the given dimension (any stored format).
    bool ChannelAsFloats(const VertexData& data, int channel, int dimension, dynamic_array<float>& out)
    {
        if (!data.HasChannel(channel))
            return false;
        const uint32_t n = data.GetVertexCount();
        out.resize_without_fill((size_t)n * dimension, true);
        // Zeroed first so that a component the copy does not write reads as 0.
        if (n != 0)
            memset(out.data(), 0, out.size() * sizeof(float));
        VertexData view;
        // The view points into out, so the copy below converts straight into the caller's array.
        view.MakeSingleChannelView(out.data(), n, channel, {kChannelFormatFloat, (uint8_t)dimension});
        CopyVertexChannels(n, 1u << channel, data, view);
        return true;
    }

    int TexCoordDimension(const VertexData& data, int set)
    {
        return data.HasChannel(kShaderChannelTexCoord0 + set) ? data.GetChannel(kShaderChannelTexCoord0 + set).dimension
                                                             : 0;
    }

    // The decode of the weight lists: entries for whole vertices while the lists last.
    // Answers the vertices completed, or -1 when a list runs out mid-vertex.
    int64_t WalkWeights(const uint32_t* weights, uint32_t weightCount, const uint32_t* bones, uint32_t boneCount,
                        uint32_t vertexLimit, BoneInfluence* out)
    {
        // vertex and slot say where the next weight goes, total is the sum so far in 31sts, and
        // bone can run ahead of i because a fourth influence takes a bone but no weight. Weights
        // 15, 10, 3 with four bones decode to 15/31, 10/31, 3/31 and an implied 3/31; a single 31
        // is a whole vertex by itself.
        uint32_t vertex = 0, slot = 0, total = 0, bone = 0;
        for (uint32_t i = 0; i < weightCount; ++i)
        {
            // Checked before anything is written: vertexLimit is also the size of out.
            if (vertex >= vertexLimit || bone >= boneCount)
                return -1;
            const uint32_t q = weights[i];
            if (out != nullptr)
            {
                out[vertex].weight[slot] = (float)q / 31.0f;
                out[vertex].boneIndex[slot] = (int32_t)bones[bone];
            }
            ++bone;
            total += q;
            ++slot;
            // Tested before the slot count, so a third weight that reaches 31 ends the vertex
            // without asking for a fourth bone.
            if (total >= 31)
            {
                for (; out != nullptr && slot < 4; ++slot)
                {
                    out[vertex].weight[slot] = 0.0f;
                    out[vertex].boneIndex[slot] = 0;
                }
            }
            else if (slot == 3)
            {
                if (bone >= boneCount)
                    return -1;
                if (out != nullptr)
                {
                    out[vertex].weight[3] = (float)(31 - total) / 31.0f;
                    out[vertex].boneIndex[3] = (int32_t)bones[bone];
                }
                ++bone;
                slot = 4;
            }
            else
                continue;
            ++vertex;
            slot = 0;
            total = 0;
        }
        // A started vertex or leftover bones mean that the two lists do not belong together.
        if (slot != 0 || bone != boneCount)
            return -1;
        return vertex;
    }

    // The sign flags of a unit vector's z from its stored x and y.
    float RebuildZ(float& x, float& y, bool positive)
    {
        // Quantisation can push x and y just outside the unit circle. With x 0.6 and y 0, z is
        // 0.8; with 0.8 and 0.7 the square is -0.13, so both are scaled back to length 1 (about
        // 0.753 and 0.659) and z is 0. x and y are references so that the caller stores the scaled
        // pair.
        const float squared = 1.0f - x * x - y * y;
        float z;
        if (squared >= 0.0f)
            z = sqrtf(squared);
        else
        {
            const float length = sqrtf(x * x + y * y);
            if (length > 0.0f)
            {
                x /= length;
                y /= length;
            }
            z = 0.0f;
        }
        return positive ? z : -z;
    }
}

bool GetMeshCompressionBits(int level, MeshCompressionBits& out)
{
    // Bits for positions, normals, texture coordinates and colours in that order; level 1 keeps
    // the most. Tangents share the normals' width.
    static const MeshCompressionBits kLevels[3] = {{20, 8, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};
    if (level < 1 || level > 3)
        return false;
    out = kLevels[level - 1];
    return true;
}

// [SECTION] Compress
void CompressedMesh::Compress(const SharedMeshData& mesh, const MeshCompressionBits& bits)
{
    *this = CompressedMesh();
    const VertexData& data = mesh.GetVertexData();
    const uint32_t n = data.GetVertexCount();

    // Positions are read in place from the vertex stream by its stride, so they need float
    // storage; the other channels go through ChannelAsFloats, which converts them.
    if (data.HasChannel(kShaderChannelVertex) && data.GetChannel(kShaderChannelVertex).format == kChannelFormatFloat &&
        data.GetChannel(kShaderChannelVertex).dimension >= 3)
        m_Vertices.Pack((const float*)data.GetChannelPointer(kShaderChannelVertex), 3,
                        (int)data.GetChannelStride(kShaderChannelVertex), (int)n, bits.positions, false);

    m_Triangles.Pack(mesh.GetIndices(), (int)mesh.GetIndexCount());

    dynamic_array<float> values(kMemVertexData);
    dynamic_array<float> uvs(kMemVertexData);
    for (int set = 0; set < 4; ++set)
    {
        const int dimension = TexCoordDimension(data, set);
        if (dimension == 0 || !ChannelAsFloats(data, kShaderChannelTexCoord0 + set, dimension, values))
            continue;
        // A 2-component set 0 and a 3-component set 1 give nibbles 5 and 6, so 0x65. The 4 marks
        // presence, which tells a 1-component set from no set.
        m_UVInfo |= (uint32_t)((dimension - 1) | 4) << (4 * set);
        // Sets are laid end to end, not interleaved; Decompress finds each by adding up the sizes
        // of those before it.
        const size_t at = uvs.size();
        uvs.resize_without_fill(at + values.size());
        memcpy(uvs.data() + at, values.data(), values.size() * sizeof(float));
    }
    if (!uvs.empty())
        m_UV.Pack(uvs.data(), (int)uvs.size(), 0, 1, bits.texCoords, true);

    dynamic_array<uint32_t> signs(kMemVertexData);
    if (ChannelAsFloats(data, kShaderChannelNormal, 3, values))
    {
        // Takes x and y out of each 12-byte normal; z is left to its sign and the unit length.
        m_Normals.Pack(values.data(), 2, 12, (int)n, bits.normals, false);
        signs.resize_without_fill(n, true);
        for (uint32_t v = 0; v < n; ++v)
            signs[v] = values[v * 3 + 2] > 0.0f ? 1u : 0u;
        m_NormalSigns.Pack(signs.data(), (int)n);
    }
    if (ChannelAsFloats(data, kShaderChannelTangent, 4, values))
    {
        m_Tangents.Pack(values.data(), 2, 16, (int)n, bits.normals, false);
        signs.resize_without_fill((size_t)n * 2, true);
        for (uint32_t v = 0; v < n; ++v)
        {
            // Two flags a vertex: z's sign, then w's.
            signs[v * 2] = values[v * 4 + 2] > 0.0f ? 1u : 0u;
            signs[v * 2 + 1] = values[v * 4 + 3] > 0.0f ? 1u : 0u;
        }
        m_TangentSigns.Pack(signs.data(), (int)n * 2);
    }
    if (ChannelAsFloats(data, kShaderChannelColor, 4, values))
        m_FloatColors.Pack(values.data(), 4, 16, (int)n, bits.colors, false);

    if (!mesh.m_Skin.empty())
    {
        dynamic_array<uint32_t> weights(kMemVertexData);
        dynamic_array<uint32_t> bones(kMemVertexData);
        for (const BoneInfluence& influence : mesh.m_Skin)
        {
            // The last slot in use decides how the vertex ends. Weights 0.4, 0.3, 0.2, 0.1 store
            // 12, 9, 6 and a fourth bone, whose 4 is implied.
            int last = 0;
            for (int l = 0; l < 4; ++l)
                if (influence.weight[l] != 0.0f)
                    last = l;
            uint32_t total = 0;
            // Stops at 31, where WalkWeights also ends the vertex; an entry beyond it would be
            // read as part of the next one.
            for (int l = 0; l < 3 && l <= last && total <= 30; ++l)
            {
                const uint32_t q = (uint32_t)(influence.weight[l] * 31.0f);
                weights.push_back(q);
                bones.push_back((uint32_t)influence.boneIndex[l]);
                total += q;
            }
            // Truncation can leave three or fewer weights short of 31, so the shortfall goes to
            // the last one stored: 0.5, 0.3, 0.2 become 15, 9, 6, and the 6 is raised to 7. A
            // vertex without weights ends up as 31 on its first bone.
            if (last > 2 && total <= 30)
                bones.push_back((uint32_t)influence.boneIndex[3]);
            else if (last <= 2 && total <= 30)
                weights[weights.size() - 1] += 31 - total;
        }
        m_Weights.Pack(weights.data(), (int)weights.size());
        m_BoneIndices.Pack(bones.data(), (int)bones.size());
    }
}

// [SECTION] Decompress
bool CompressedMesh::Decompress(SharedMeshData& mesh, bool hasBlendShapes) const
{
    // Everything is checked before the mesh changes.
    const PackedBitVectorFloats* floats[] = {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors};
    const PackedBitVectorInts* ints[] = {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles};
    bool ok = true;
    for (const PackedBitVectorFloats* vector : floats)
        ok &= vector->IsConsistent();
    for (const PackedBitVectorInts* vector : ints)
        ok &= vector->IsConsistent();
    const uint32_t items = m_Vertices.GetNumItems();
    // n is 64-bit so that the products with it below cannot wrap.
    const uint64_t n = items / 3;
    ok &= items % 3 == 0;
    if (m_Normals.GetNumItems() != 0)
        ok &= m_Normals.GetNumItems() == 2 * n && m_NormalSigns.GetNumItems() == n;
    if (m_Tangents.GetNumItems() != 0)
        ok &= m_Tangents.GetNumItems() == 2 * n && m_TangentSigns.GetNumItems() == 2 * n;
    ok &= m_FloatColors.GetNumItems() == 0 || m_FloatColors.GetNumItems() == 4 * n;

    int setDimensions[4] = {};
    uint64_t uvPerVertex = 0;
    if (m_UVInfo != 0)
    {
        for (int set = 0; set < 4; ++set)
        {
            const uint32_t nibble = m_UVInfo >> (4 * set) & 0xF;
            setDimensions[set] = (nibble & 4) ? (int)(nibble & 3) + 1 : 0;
            uvPerVertex += (uint64_t)setDimensions[set];
        }
        ok &= m_UV.GetNumItems() == uvPerVertex * n;
    }
    else if (m_UV.GetNumItems() != 0)
    {
        // Without set info the vector holds one or two 2-component sets, told apart by size: with
        // 100 vertices, 200 values are one set and 400 are two.
        setDimensions[0] = 2;
        if (m_UV.GetNumItems() == 4 * n)
            setDimensions[1] = 2;
        ok &= m_UV.GetNumItems() == (uint64_t)(setDimensions[1] != 0 ? 4 : 2) * n;
    }
    // A vertex stores at most three weights and four bones; a vector of zero-bit values
    // claims any count without data, so the counts are bounded before anything is made.
    ok &= m_Weights.GetNumItems() <= 3 * n && m_BoneIndices.GetNumItems() <= 4 * n;
    if (!ok)
    {
        ErrorString(kCorrupt);
        return false;
    }
    if (n > kMaxCompressedMeshVertices || m_Triangles.GetNumItems() > kMaxCompressedMeshIndices)
    {
        static bool s_CapLogged = false;
        // The exchange lets one caller through even when several threads refuse meshes at once.
        if (!__atomic_exchange_n(&s_CapLogged, true, __ATOMIC_RELAXED))
        {
            char text[200];
            snprintf(text, sizeof(text), "A compressed mesh claims %llu vertices and %u indices; a mesh holds at most %u and %u",
                     (unsigned long long)n, m_Triangles.GetNumItems(), (unsigned)kMaxCompressedMeshVertices,
                     (unsigned)kMaxCompressedMeshIndices);
            ErrorString(text);
        }
        ErrorString(kCorrupt);
        return false;
    }

    const uint32_t indexCount = m_Triangles.GetNumItems();
    dynamic_array<uint16_t> indices(kMemVertexData);
    indices.resize_without_fill(indexCount, true);
    bool indicesOk = m_Triangles.Unpack(indices.data(), (int)indexCount);
    for (uint32_t i = 0; indicesOk && i < indexCount; ++i)
        indicesOk = indices[i] < n;

    dynamic_array<uint32_t> weights(kMemVertexData), bones(kMemVertexData);
    bool skinOk = true;
    if (m_Weights.GetNumItems() != 0)
    {
        weights.resize_without_fill(m_Weights.GetNumItems(), true);
        bones.resize_without_fill(m_BoneIndices.GetNumItems(), true);
        // A dry run with no output: the lists must make exactly n vertices. The second walk at the
        // end repeats it over the same data, so its result is not looked at.
        skinOk = m_Weights.Unpack(weights.data(), (int)weights.size()) &&
                 m_BoneIndices.Unpack(bones.data(), (int)bones.size()) &&
                 WalkWeights(weights.data(), (uint32_t)weights.size(), bones.data(), (uint32_t)bones.size(),
                             (uint32_t)n, nullptr) == (int64_t)n;
    }
    if (!indicesOk || !skinOk)
    {
        ErrorString(kCorrupt);
        return false;
    }

    // The index buffer.
    mesh.m_IndexBuffer.resize_without_fill((size_t)indexCount * 2, true);
    if (indexCount != 0)
        memcpy(mesh.m_IndexBuffer.data(), indices.data(), (size_t)indexCount * 2);

    // The layout: every listed channel made fresh.
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    // Defaults first, so that channels not overridden below get their standard format.
    memcpy(formats, kDefaultVertexChannelFormats, sizeof(formats));
    uint32_t channels = n > 0 ? 1u << kShaderChannelVertex : 0u;
    if (m_Normals.GetNumItems() != 0)
        channels |= 1u << kShaderChannelNormal;
    for (int set = 0; set < 4; ++set)
        if (setDimensions[set] != 0)
        {
            channels |= 1u << (kShaderChannelTexCoord0 + set);
            formats[kShaderChannelTexCoord0 + set] = {kChannelFormatFloat, (uint8_t)setDimensions[set]};
        }
    if (m_Tangents.GetNumItems() != 0)
        channels |= 1u << kShaderChannelTangent;
    // The packed range decides the format: colours that reach outside 0 to 1 stay floats, the rest
    // become bytes.
    const bool floatColors = m_FloatColors.GetStart() < 0.0f || m_FloatColors.GetStart() + m_FloatColors.GetRange() > 1.0f;
    if (m_FloatColors.GetNumItems() != 0)
    {
        channels |= 1u << kShaderChannelColor;
        if (floatColors)
            formats[kShaderChannelColor] = {kChannelFormatFloat, 4};
    }
    VertexData& data = mesh.GetVertexData();
    uint32_t streams[kMaxVertexStreams];
    // Asked before Clear, since the layout is worked out from the current vertex data.
    GetMeshStreamLayout(data, m_Weights.GetNumItems() != 0 || hasBlendShapes, streams);
    data.Clear();
    if (!data.Resize((uint32_t)n, channels, 0xFF, streams, formats))
    {
        ErrorString(kCorrupt);
        return false;
    }

    if (n > 0)
        m_Vertices.Unpack((float*)data.GetChannelPointer(kShaderChannelVertex), 3,
                          (int)data.GetChannelStride(kShaderChannelVertex));
    // Counts values, not bytes or vertices: with 100 vertices, a 2-component set 0 puts set 1 at
    // 200.
    uint32_t uvOffset = 0;
    for (int set = 0; set < 4; ++set)
    {
        if (setDimensions[set] == 0)
            continue;
        const int channel = kShaderChannelTexCoord0 + set;
        m_UV.Unpack((float*)data.GetChannelPointer(channel), setDimensions[set], (int)data.GetChannelStride(channel),
                    (int)uvOffset, (int)n);
        uvOffset += (uint32_t)(n * setDimensions[set]);
    }

    dynamic_array<float> pairs(kMemVertexData);
    dynamic_array<uint32_t> signs(kMemVertexData);
    if (m_Normals.GetNumItems() != 0)
    {
        pairs.resize_without_fill((size_t)n * 2, true);
        signs.resize_without_fill((size_t)n, true);
        m_Normals.Unpack(pairs.data(), 2, 8);
        m_NormalSigns.Unpack(signs.data(), (int)n);
        // Steps by the stream's stride, as other channels may lie between two normals.
        uint8_t* out = (uint8_t*)data.GetChannelPointer(kShaderChannelNormal);
        const uint32_t stride = data.GetChannelStride(kShaderChannelNormal);
        for (uint32_t v = 0; v < n; ++v, out += stride)
        {
            float x = pairs[v * 2], y = pairs[v * 2 + 1];
            const float z = RebuildZ(x, y, signs[v] != 0);
            const float normal[3] = {x, y, z};
            memcpy(out, normal, sizeof(normal));
        }
    }
    if (m_Tangents.GetNumItems() != 0)
    {
        pairs.resize_without_fill((size_t)n * 2, true);
        signs.resize_without_fill((size_t)n * 2, true);
        m_Tangents.Unpack(pairs.data(), 2, 8);
        m_TangentSigns.Unpack(signs.data(), (int)n * 2);
        uint8_t* out = (uint8_t*)data.GetChannelPointer(kShaderChannelTangent);
        const uint32_t stride = data.GetChannelStride(kShaderChannelTangent);
        for (uint32_t v = 0; v < n; ++v, out += stride)
        {
            float x = pairs[v * 2], y = pairs[v * 2 + 1];
            const float z = RebuildZ(x, y, signs[v * 2] != 0);
            const float tangent[4] = {x, y, z, signs[v * 2 + 1] == 1 ? 1.0f : -1.0f};
            memcpy(out, tangent, sizeof(tangent));
        }
    }
    if (m_FloatColors.GetNumItems() != 0)
    {
        dynamic_array<float> colors(kMemVertexData);
        colors.resize_without_fill((size_t)n * 4, true);
        m_FloatColors.Unpack(colors.data(), 4, 16);
        uint8_t* out = (uint8_t*)data.GetChannelPointer(kShaderChannelColor);
        const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
        for (uint32_t v = 0; v < n; ++v, out += stride)
        {
            if (floatColors)
            {
                memcpy(out, colors.data() + v * 4, 16);
                continue;
            }
            for (int k = 0; k < 4; ++k)
            {
                float c = colors[v * 4 + k];
                // Written so that a NaN fails the first test and becomes 0; adding 0.5 below
                // rounds, so 0.5 gives 128.
                c = c >= 0.0f ? (c > 1.0f ? 1.0f : c) : 0.0f;
                out[k] = (uint8_t)(c * 255.0f + 0.5f);
            }
        }
    }

    if (m_Weights.GetNumItems() != 0)
    {
        // Sized before the walk, which writes through a bare pointer; the dry run above has proved
        // that it fills n entries.
        mesh.m_Skin.resize_without_fill((size_t)n, true);
        WalkWeights(weights.data(), (uint32_t)weights.size(), bones.data(), (uint32_t)bones.size(), (uint32_t)n,
                    mesh.m_Skin.data());
    }
    else
        mesh.m_Skin.clear();
    return true;
}
