// The derived forms of a mesh's bone data (weights of one, two or four bones per vertex,
// the highest bone index, a box per bone in bind-pose space) and blend-shape application.
#include <math.h>
#include <algorithm>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshSkinData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexData.h"

namespace
{
    // Uses the matrix's first three rows with column 3 as the translation. The bottom row is
    // ignored and nothing is divided by w, so the result is right for affine matrices only.
    Vector3f BindPosePoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    }

    // apply(shape, factor) for every frame the channel weights select.
    template<class Apply>
    void ForEachWeightedShape(const BlendShapeData& shapes, const float* weights, int weightCount, Apply&& apply)
    {
        // The smaller of the two counts bounds the loop, so weights is not read past weightCount,
        // and channels without a weight add nothing. A weightCount of 0 or less runs no iteration.
        const int channelCount = (int)shapes.channels.size() < weightCount ? (int)shapes.channels.size() : weightCount;
        for (int c = 0; c < channelCount; ++c)
        {
            const MeshBlendShapeChannel& channel = shapes.channels[(size_t)c];
            // The index handed back already includes channel.frameIndex, so it indexes
            // shapes.shapes directly. With full weights 50 and 100, a weight of 75 gives t = (75 -
            // 50) / 50 = 0.5 and applies both frames at 0.5, while a weight of 25 applies only the
            // first, at 25 / 50 = 0.5.
            ForEachBlendShapeFrame(shapes.fullWeights.data(), channel.frameIndex, channel.frameCount, weights[c],
                                   [&](int shapeIndex, float factor) { apply(shapes.shapes[(size_t)shapeIndex], factor); });
        }
    }

    // On a box from EmptyBoneBounds the first point becomes both corners. fminf and fmaxf return
    // the other operand when one is NaN, so a NaN coordinate leaves that axis as it was.
    void Extend(MinMaxAABB& box, const Vector3f& p)
    {
        box.m_Min = Vector3f(fminf(box.m_Min.x, p.x), fminf(box.m_Min.y, p.y), fminf(box.m_Min.z, p.z));
        box.m_Max = Vector3f(fmaxf(box.m_Max.x, p.x), fmaxf(box.m_Max.y, p.y), fmaxf(box.m_Max.z, p.z));
    }
}

// Four-bone weights are the stored array itself; the two smaller forms are built from it on first
// request and kept in the shared data. The caller gets a pointer into those arrays and must not
// free it. A mesh without bone weights, or a count other than 1, 2 or 4, gives null.
const void* Mesh::GetBoneWeights(int bonesPerVertex)
{
    SharedMeshData& data = *m_SharedData;
    if (data.m_Skin.empty())
        return nullptr;
    const size_t count = data.m_Skin.size();
    switch (bonesPerVertex)
    {
        case 4:
            return data.m_Skin.data();
        case 2:
            // The element count is the only sign that the cached form is current. Weights edited
            // in place keep the count, so such an edit has to be followed by clearing the skin
            // caches, or the old values are returned.
            if (data.m_TwoBoneWeights.size() != count)
            {
                data.m_TwoBoneWeights.resize_without_fill(count);
                for (size_t i = 0; i < count; ++i)
                {
                    const BoneInfluence& in = data.m_Skin[i];
                    BoneWeights2& out = data.m_TwoBoneWeights[i];
                    // The first two influences are taken as they stand, with no search for the
                    // strongest, and scaled to add up to 1. Weights 0.5, 0.3, 0.2, 0 have the sum
                    // 0.8 here and become 0.625 and 0.375.
                    const float sum = in.weight[0] + in.weight[1];
                    // A vertex whose first two weights are both 0 follows its first bone
                    // rather than dividing by zero.
                    out.weight[0] = sum > 0.0f ? in.weight[0] / sum : 1.0f;
                    out.weight[1] = sum > 0.0f ? in.weight[1] / sum : 0.0f;
                    out.boneIndex[0] = in.boneIndex[0];
                    out.boneIndex[1] = in.boneIndex[1];
                }
            }
            return data.m_TwoBoneWeights.data();
        case 1:
            if (data.m_OneBoneIndices.size() != count)
            {
                data.m_OneBoneIndices.resize_without_fill(count);
                // Only the index is kept, as a single bone has an implied weight of 1.
                for (size_t i = 0; i < count; ++i)
                    data.m_OneBoneIndices[i] = data.m_Skin[i].boneIndex[0];
            }
            return data.m_OneBoneIndices.data();
        default:
            return nullptr;
    }
}

GfxBuffer* Mesh::GetBoneWeightBuffer(int bonesPerVertex)
{
    // Maps 1, 2 and 4 bones to slots 0, 1 and 2. The slot picks both the cached buffer and the
    // element size below, so the three must stay in the same order.
    const int slot = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (slot < 0 || device == nullptr || m_SharedData->m_Skin.empty())
        return nullptr;
    // Fetching the draw buffers uploads a dirty mesh (which drops these buffers); a mesh whose
    // indices never reached the device is not skinned there either.
    MeshBuffers buffers;
    GetDrawBuffers(buffers, 0, nullptr, false);
    if (m_SharedData->GetIndexCount() > 0 && m_RenderingData->indexBuffer == nullptr)
        return nullptr;
    // Taken after GetDrawBuffers, because a pointer read earlier could be to a buffer that call
    // has dropped. Being a reference, it also stores the new buffer in the mesh for the next call.
    GfxBuffer*& buffer = m_BoneWeightBuffers[slot];
    if (buffer == nullptr)
    {
        // Each size must match the array GetBoneWeights returns for that slot, since the buffer is
        // filled straight from it. In the one-bone form 1000 vertices take 4000 bytes.
        static const uint32_t kElementSize[3] = {sizeof(int32_t), sizeof(BoneWeights2), sizeof(BoneInfluence)};
        const GfxBufferDesc desc{(uint64_t)m_SharedData->m_Skin.size() * kElementSize[slot], kGfxBufferTargetVertex, 0, 0, 0};
        buffer = device->CreateBuffer(desc, GetBoneWeights(bonesPerVertex), 0);
    }
    return buffer;
}

// Scans the influences once and keeps the result in m_MaxBoneIndex: -1 is not yet known, -2 is a
// negative index found, and anything else is the highest index. If the highest is 5, a boneCount
// of 6 passes and 5 fails.
bool Mesh::ValidateBoneIndices(int boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex == -1)
    {
        // Stored before the scan so that the early return on a negative index leaves the failure
        // recorded. All four indices of a vertex are checked, even those whose weight is 0.
        m_MaxBoneIndex = -2;
        int32_t highest = -1;
        for (const BoneInfluence& influence : m_SharedData->m_Skin)
            for (int32_t bone : influence.boneIndex)
            {
                if (bone < 0)
                    return false;
                highest = bone > highest ? bone : highest;
            }
        // Without influences this stays at -1, so the next call runs the empty scan again, and any
        // boneCount of 0 or more passes.
        m_MaxBoneIndex = highest;
    }
    return m_MaxBoneIndex < boneCount;
}

const dynamic_array<MinMaxAABB>& Mesh::GetBonesBounds()
{
    const SharedMeshData& data = GetSharedMeshData();
    const size_t poses = data.m_BindPose.size();
    // One box per bind pose means the cache is filled. A mesh without bind poses returns here too,
    // with an empty array.
    if (m_CachedBonesAABB.size() == poses)
        return m_CachedBonesAABB;
    if (!ValidateBoneIndices((int)poses))
    {
        ErrorStringObject("Bone influences index is not within the number of bones.", GetInstanceID());
        // The empty result doesn't match the pose count, so every later call comes back here and
        // reports the error again, though the index scan itself is not repeated.
        m_CachedBonesAABB.clear();
        return m_CachedBonesAABB;
    }
    // ComputeBonesBounds only extends what it is given, so new boxes must start inverted. A bone
    // that no vertex has a positive weight for keeps the inverted box, which callers have to
    // expect.
    m_CachedBonesAABB.resize(poses, EmptyBoneBounds());
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    positions.resize_without_fill(GetVertexCount());
    GetPositions(positions.data());
    // Positions and influences are read in step, so the shorter array sets the limit.
    const size_t count = positions.size() < data.m_Skin.size() ? positions.size() : data.m_Skin.size();
    ComputeBonesBounds(data.m_BindPose.data(), positions.data(), data.m_Skin.data(), count, m_Shapes,
                       m_CachedBonesAABB.data());
    return m_CachedBonesAABB;
}

MinMaxAABB EmptyBoneBounds()
{
    return MinMaxAABB(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
}

void ComputeBonesBounds(const Matrix4x4f* bindPoses, const Vector3f* positions, const BoneInfluence* influences,
                        size_t vertexCount, const BlendShapeData& shapes, MinMaxAABB* out)
{
    // Without shape vertices each vertex has a single position, so the two temporary arrays are
    // not needed.
    if (shapes.vertices.empty())
    {
        for (size_t v = 0; v < vertexCount; ++v)
            for (int k = 0; k < 4; ++k)
                if (influences[v].weight[k] > 0.0f)
                    Extend(out[influences[v].boneIndex[k]], BindPosePoint(bindPoses[influences[v].boneIndex[k]], positions[v]));
        return;
    }
    // Each vertex's reach over its base position and every shape delta applied to it.
    dynamic_array<Vector3f> low(kMemTempAlloc), high(kMemTempAlloc);
    low.resize_without_fill(vertexCount);
    high.resize_without_fill(vertexCount);
    for (size_t v = 0; v < vertexCount; ++v)
        low[v] = high[v] = positions[v];
    // Each delta counts alone and at factor 1. A vertex at x = 1 with deltas of +0.5 and -0.2 in
    // two shapes reaches from 0.8 to 1.5.
    for (const BlendShapeVertex& shape : shapes.vertices)
    {
        // low and high hold vertexCount entries, so a shape vertex beyond that would write outside
        // them.
        if (shape.index >= vertexCount)
            continue;
        const Vector3f p = positions[shape.index] + shape.vertex;
        MinMaxAABB reach(low[shape.index], high[shape.index]);
        Extend(reach, p);
        low[shape.index] = reach.m_Min;
        high[shape.index] = reach.m_Max;
    }
    for (size_t v = 0; v < vertexCount; ++v)
        for (int k = 0; k < 4; ++k)
            if (influences[v].weight[k] > 0.0f)
            {
                const int32_t bone = influences[v].boneIndex[k];
                Extend(out[bone], BindPosePoint(bindPoses[bone], low[v]));
                Extend(out[bone], BindPosePoint(bindPoses[bone], high[v]));
            }
}

void ApplyBlendShapes(const VertexData& base, const BlendShapeData& shapes, const float* weights, int weightCount,
                      VertexData& out)
{
    // The copy is raw bytes, which is why both must have the same layout. It has to come before
    // the deltas, as these are added to what is already in out.
    const size_t bytes = base.GetDataSize() < out.GetDataSize() ? base.GetDataSize() : out.GetDataSize();
    memcpy(out.GetDataPtr(), base.GetDataPtr(), bytes);
    const uint32_t vertexCount = out.GetVertexCount() < base.GetVertexCount() ? out.GetVertexCount() : base.GetVertexCount();
    if (!out.HasChannel(kShaderChannelVertex))
        return;
    const bool normals = out.HasChannel(kShaderChannelNormal);
    // Tangent deltas are applied only when out has normals as well.
    const bool tangents = normals && out.HasChannel(kShaderChannelTangent);
    auto addTo = [&](int channel, uint32_t vertex, const Vector3f& delta, float factor) {
        // Three floats are changed at this address, so a fourth tangent component keeps its base
        // value.
        float* p = reinterpret_cast<float*>(static_cast<uint8_t*>(out.GetChannelPointer(channel)) +
                                            (size_t)out.GetChannelStride(channel) * vertex);
        p[0] += factor * delta.x;
        p[1] += factor * delta.y;
        p[2] += factor * delta.z;
    };
    // Frames and channels accumulate in out: a factor of 0.5 on a delta of 2 adds 1, and a second
    // channel adds its share on top.
    ForEachWeightedShape(shapes, weights, weightCount, [&](const MeshBlendShape& shape, float factor) {
        for (uint32_t i = 0; i < shape.vertexCount; ++i)
        {
            const BlendShapeVertex& v = shapes.vertices[shape.firstVertex + i];
            if (v.index >= vertexCount)
                continue;
            addTo(kShaderChannelVertex, v.index, v.vertex, factor);
            if (normals && shape.hasNormals)
                addTo(kShaderChannelNormal, v.index, v.normal, factor);
            if (tangents && shape.hasTangents)
                addTo(kShaderChannelTangent, v.index, v.tangent, factor);
        }
    });
}

void ApplyBlendShapesToSamples(const BlendShapeData& shapes, const float* weights, int weightCount,
                               const uint32_t samples[4], Vector3f positions[4], Vector3f* normals)
{
    // Only adds to positions and normals, so the caller must fill them with the base values of the
    // samples first.
    ForEachWeightedShape(shapes, weights, weightCount, [&](const MeshBlendShape& shape, float factor) {
        const BlendShapeVertex* first = shapes.vertices.data() + shape.firstVertex;
        const BlendShapeVertex* last = first + shape.vertexCount;
        for (int k = 0; k < 4; ++k)
        {
            const BlendShapeVertex* v = std::lower_bound(
                first, last, samples[k], [](const BlendShapeVertex& a, uint32_t index) { return a.index < index; });
            // lower_bound gives the first entry not below the sample, which may belong to another
            // vertex. A sample the shape doesn't list is not moved by it.
            if (v == last || v->index != samples[k])
                continue;
            positions[k] += v->vertex * factor;
            if (normals != nullptr && shape.hasNormals)
                normals[k] += v->normal * factor;
        }
    });
}
