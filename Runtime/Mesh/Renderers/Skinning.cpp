#include "Runtime/Mesh/Renderers/Skinning.h"

#include <string.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorRoutines.h"
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/MeshSkinData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    int KernelBones(int bonesPerVertex)
    {
        // A quality of 3 has no kernel of its own: four bones read the same influences.
        return bonesPerVertex == 1 ? 1 : bonesPerVertex == 2 ? 2 : 4;
    }

    // The influence-weighted sum of the vertex's bone matrices (weights as stored).
    void BlendedMatrix(const Matrix4x4f* bones, const void* influences, uint32_t vertex, int bonesPerVertex,
                       float out[16])
    {
        if (bonesPerVertex == 1)
        {
            memcpy(out, bones[static_cast<const int32_t*>(influences)[vertex]].GetPtr(), 16 * sizeof(float));
            return;
        }
        const float* weights;
        const int32_t* indices;
        if (bonesPerVertex == 2)
        {
            const BoneWeights2& w = static_cast<const BoneWeights2*>(influences)[vertex];
            weights = w.weight;
            indices = w.boneIndex;
        }
        else
        {
            const BoneInfluence& w = static_cast<const BoneInfluence*>(influences)[vertex];
            weights = w.weight;
            indices = w.boneIndex;
        }
        for (int e = 0; e < 16; ++e)
            out[e] = 0.0f;
        for (int k = 0; k < bonesPerVertex; ++k)
        {
            const float* m = bones[indices[k]].GetPtr();
            for (int e = 0; e < 16; ++e)
                out[e] += m[e] * weights[k];
        }
    }

    // Column-major: element (r, c) at r + 4c.
    void TransformInto(const float m[16], const uint8_t* source, uint8_t* destination, bool point)
    {
        float v[3], r[3];
        memcpy(v, source, sizeof(v));
        for (int row = 0; row < 3; ++row)
            r[row] = m[row] * v[0] + m[row + 4] * v[1] + m[row + 8] * v[2] + (point ? m[row + 12] : 0.0f);
        memcpy(destination, r, sizeof(r));
    }

    // Any stream 0: the bytes that are not skinned stay as the source has them.
    void SkinStrided(const SkinMeshInfo& info, const uint8_t* source, uint8_t* destination, int bonesPerVertex,
                     bool normals, bool tangents)
    {
        if (source != destination)
            memcpy(destination, source, (size_t)info.stride * info.vertexCount);
        float m[16];
        for (uint32_t v = 0; v < info.vertexCount; ++v)
        {
            const uint8_t* in = source + (size_t)info.stride * v;
            uint8_t* out = destination + (size_t)info.stride * v;
            BlendedMatrix(info.cachedPose, info.influences, v, bonesPerVertex, m);
            TransformInto(m, in, out, true);
            if (normals)
                TransformInto(m, in + info.normalOffset, out + info.normalOffset, false);
            if (tangents)
                TransformInto(m, in + info.tangentOffset, out + info.tangentOffset, false);
        }
    }

    void SkinBones(const SkinMeshInfo& info, const uint8_t* source, uint8_t* destination)
    {
        const int bones = KernelBones(info.bonesPerVertex);
        // Tangents are turned only together with normals: with tangents alone, positions.
        const bool normals = info.skinNormals;
        const bool tangents = normals && info.skinTangents;
        const int components = tangents ? 2 : normals ? 1 : 0;
        const uint32_t packedStride = components == 2 ? 40u : components == 1 ? 24u : 12u;
        const bool packed = info.stride == packedStride && (!normals || info.normalOffset == 12) &&
                            (!tangents || info.tangentOffset == 24) && !(info.skinTangents && !normals);
        if (!packed)
        {
            SkinStrided(info, source, destination, bones, normals, tangents);
            return;
        }
        const VecSkinVerticesFunc kernel = GetActiveVecRoutineSet().skinVertices[VecSkinVerticesIndex(bones, components)];
        kernel(info.cachedPose, source, source + (size_t)info.stride * info.vertexCount, info.influences, destination);
    }

    void SkinOrCopy(const SkinMeshInfo& info, const uint8_t* source, uint8_t* destination)
    {
        if (info.boneCount > 0 && info.cachedPose != nullptr && info.influences != nullptr)
        {
            SkinBones(info, source, destination);
            return;
        }
        memcpy(destination, source, (size_t)info.stride * info.vertexCount);
        if (info.cachedPose == nullptr || info.boneCount != 0)
            return;
        // Cloth: positions turned and scaled by the root's 3x3.
        const float* m = info.cachedPose->GetPtr();
        for (uint32_t v = 0; v < info.vertexCount; ++v)
            TransformInto(m, destination + (size_t)info.stride * v, destination + (size_t)info.stride * v, false);
    }
}

void SkinMesh(SkinMeshInfo& info)
{
    if (info.poseFence.HoldsJob())
        SyncFence(info.poseFence);
    if (info.destination == nullptr || info.source == nullptr || info.vertexCount == 0 || info.stride == 0)
        return;
    uint8_t* destination = static_cast<uint8_t*>(info.destination);
    if (info.blendShapeCount > 0 && info.blendShapes != nullptr && info.sourceData != nullptr &&
        info.sourceData->GetStream(0).stride == info.stride && info.sourceData->GetVertexCount() >= info.vertexCount)
    {
        VertexData shaped(*info.sourceData, info.sourceData->GetChannelMask());
        ApplyBlendShapes(*info.sourceData, *info.blendShapes, info.blendShapeWeights, info.blendShapeCount, shaped);
        SkinOrCopy(info, shaped.GetDataPtr() + shaped.GetStream(0).offset, destination);
        return;
    }
    SkinOrCopy(info, info.source, destination);
}

bool CalculateSkinMatricesFromBones(const Matrix4x4f& rootWorldToLocal, const int32_t* boneIDs, size_t boneListSize,
                                    const Matrix4x4f* bindPoses, Matrix4x4f* out, int boneCount)
{
    if (boneCount <= 0 || boneListSize < (size_t)boneCount)
        return false;
    dynamic_array<Matrix4x4f> world(kMemTempAlloc);
    world.resize_without_fill((size_t)boneCount);
    bool found = false;
    for (int i = 0; i < boneCount; ++i)
    {
        Transform* bone = PPtr<Transform>::FromInstanceID(boneIDs[i]).Get();
        if (bone == nullptr)
        {
            world[(size_t)i] = Matrix4x4f::identity;
            continue;
        }
        bone->GetLocalToWorldMatrix(world[(size_t)i]);
        found = true;
    }
    if (!found)
        return false;
    VecSkinningMatrices(rootWorldToLocal, world.data(), bindPoses, out, boneCount);
    return true;
}
