#include "Runtime/Mesh/Renderers/Skinning.h"

#include <string.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorRoutines.h"
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/MeshSkinData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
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

// [SECTION] Renderer skinning (CPU)
SkinMeshInfo* PrepareSkin(SkinnedMeshRenderer& renderer, uint32_t flags)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return nullptr;
    const dynamic_array<float>& weights = renderer.GetBlendShapeWeights();
    int shapes = renderer.GetBlendShapeCount() < (int)weights.size() ? renderer.GetBlendShapeCount() : (int)weights.size();
    while (shapes > 0 && !(weights[(size_t)shapes - 1] > 0.0001f))
        --shapes;

    const SharedMeshData& shared = mesh->GetSharedMeshData();
    int bones = (int)shared.m_BindPose.size();
    if (bones > 0 && !mesh->ValidateBoneIndices(bones))
    {
        ErrorStringObject("Bone influences do not match bones.", renderer.GetInstanceID());
        return nullptr;
    }
    const std::vector<PPtr<Transform>>& boneList = renderer.GetBones();
    if (bones > 0 && boneList.empty() && !renderer.HasAnimatorBinding())
        renderer.CreateAnimatorBinding();
    const bool boneSkinned = bones > 0 && mesh->GetBoneWeights(4) != nullptr &&
                             (!boneList.empty() || renderer.HasAnimatorBinding());
    if (!boneSkinned)
        bones = 0;

    // One block: the record, the skin matrices, the weights.
    const size_t header = (sizeof(SkinMeshInfo) + 63) & ~(size_t)63;
    const size_t bytes = header + (size_t)bones * sizeof(Matrix4x4f) + (size_t)shapes * sizeof(float);
    void* block = MORVA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 64);
    if (block == nullptr)
        return nullptr;
    SkinMeshInfo* info = new (block) SkinMeshInfo();
    Matrix4x4f* pose = reinterpret_cast<Matrix4x4f*>(static_cast<uint8_t*>(block) + header);
    float* shapeWeights = reinterpret_cast<float*>(pose + bones);
    if (boneSkinned)
    {
        info->bonesPerVertex = renderer.GetBonesPerVertex();
        info->influences = mesh->GetBoneWeights(info->bonesPerVertex);
        info->boneCount = bones;
        info->cachedPose = pose;
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.resize_without_fill(boneList.size());
        for (size_t i = 0; i < boneList.size(); ++i)
            ids[i] = boneList[i].GetInstanceID();
        Transform* root = renderer.GetActualRootBone();
        const Matrix4x4f rootMatrix = root != nullptr ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        if (!CalculateSkinMatricesFromBones(rootMatrix, ids.data(), ids.size(), shared.m_BindPose.data(), pose, bones))
        {
            ReleaseSkinMeshInfo(info);
            return nullptr;
        }
    }
    if (shapes > 0)
    {
        memcpy(shapeWeights, weights.data(), (size_t)shapes * sizeof(float));
        info->blendShapeWeights = shapeWeights;
        info->blendShapeCount = shapes;
        info->blendShapes = &mesh->GetBlendShapes();
    }

    info->meshData = mesh->AcquireSharedMeshData();
    const VertexData& data = info->meshData->GetVertexData();
    info->sourceData = &data;
    info->source = data.GetDataPtr() + data.GetStream(0).offset;
    info->stride = data.GetStream(0).stride;
    info->vertexCount = data.GetVertexCount();
    const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = data.GetChannel(kShaderChannelTangent);
    info->skinNormals = normal.dimension != 0 && normal.stream == 0;
    info->normalOffset = normal.offset;
    info->skinTangents = tangent.dimension != 0 && tangent.stream == 0;
    info->tangentOffset = tangent.offset;
    const uint64_t outputBytes = (uint64_t)info->stride * info->vertexCount;
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    if ((flags & kSkinAllowGPU) != 0 && boneSkinned && shapes == 0 && renderer.GetPoseBuffer() != nullptr &&
        settings != nullptr && settings->gpuSkinning && (flags & kSkinIntoCPUArray) == 0)
    {
        info->skinInput = mesh->GetBoneWeightBuffer(info->bonesPerVertex);
        info->gpuSkinning = info->skinInput != nullptr;
    }
    if ((flags & kSkinNoOutputBuffer) == 0)
    {
        // The device writes a GPU record's output; the CPU rewrites the others every frame.
        info->output = renderer.GetSkinnedVertexBuffer(outputBytes, info->gpuSkinning ? kSkinnedBufferGPU
                                                                                         : kSkinnedBufferCPU);
        if (info->output != nullptr)
            info->output->Retain();
    }
    if ((flags & kSkinIntoCPUArray) != 0)
    {
        renderer.GetCPUVertices().resize_without_fill((size_t)outputBytes);
        info->destination = renderer.GetCPUVertices().data();
    }
    return info;
}

void ReleaseSkinMeshInfo(SkinMeshInfo* info)
{
    if (info == nullptr)
        return;
    if (info->poseFence.HoldsJob())
        SyncFence(info->poseFence);
    if (info->meshData != nullptr)
        info->meshData->Release();
    if (info->output != nullptr)
        info->output->Release();
    info->~SkinMeshInfo();
    MORVA_FREE(kMemTempJobAlloc, info);
}

namespace
{
    void SkinMeshJob(void* userData, unsigned index)
    {
        SkinMesh(*static_cast<SkinMeshInfo**>(userData)[index]);
    }
}

size_t SkinIntoOutputBuffers(SkinMeshInfo* const* records, size_t count)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    dynamic_array<SkinMeshInfo*> mapped(kMemTempAlloc);
    mapped.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        SkinMeshInfo* info = records[i];
        if (info == nullptr || info->output == nullptr || device == nullptr)
            continue;
        const size_t bytes = (size_t)info->stride * info->vertexCount;
        if (void* destination = device->BeginBufferWrite(info->output->GetBuffer(), 0, bytes))
        {
            info->destination = destination;
            mapped.push_back(info);
        }
    }
    // Each job writes its own renderer's buffer; the records stay untouched until all ran.
    if (GetJobQueue() != nullptr && mapped.size() > 1)
    {
        JobFence fence;
        ScheduleJobForEach(fence, &SkinMeshJob, mapped.data(), (int)mapped.size());
        SyncFence(fence);
    }
    else
    {
        for (size_t i = 0; i < mapped.size(); ++i)
            SkinMeshJob(mapped.data(), (unsigned)i);
    }
    for (SkinMeshInfo* info : mapped)
        device->EndBufferWrite(info->output->GetBuffer(), (size_t)info->stride * info->vertexCount);
    for (size_t i = 0; i < count; ++i)
        ReleaseSkinMeshInfo(records[i]);
    return mapped.size();
}

namespace
{
    // The bone matrices handed to the device, kept until its render thread has read them.
    class PoseUpload : public ThreadSharedObject
    {
    public:
        explicit PoseUpload(const SkinMeshInfo& info)
            : ThreadSharedObject(kMemTempJobAlloc), matrices(kMemTempJobAlloc)
        {
            matrices.resize_without_fill((size_t)info.boneCount);
            memcpy(matrices.data(), info.cachedPose, (size_t)info.boneCount * sizeof(Matrix4x4f));
            data = GPUSkinPoseData{matrices.data(), (uint32_t)info.boneCount, info.poseFence};
        }
        dynamic_array<Matrix4x4f> matrices;
        GPUSkinPoseData data;
    };
}

bool SkinOnGPU(SkinnedMeshRenderer& renderer, SkinMeshInfo* info, bool last)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    Mesh* mesh = renderer.GetCachedMesh();
    MeshBuffers buffers;
    const bool ready = device != nullptr && mesh != nullptr && info->output != nullptr &&
                       renderer.GetPoseBuffer() != nullptr && mesh->GetDrawBuffers(buffers, 0, nullptr, false) &&
                       buffers.vertexStreams[0] != nullptr;
    if (ready)
    {
        PoseUpload* pose = MORVA_NEW(PoseUpload, kMemTempJobAlloc)(*info);
        device->UpdateSkinPoseBuffer(renderer.GetPoseBuffer(), &pose->data);
        device->ReleaseThreadSharedScratch(pose);
        const uint32_t channels = (1u << kShaderChannelVertex) | (info->skinNormals ? 1u << kShaderChannelNormal : 0u) |
                                  (info->skinTangents ? 1u << kShaderChannelTangent : 0u);
        const GPUSkinningInfo skinning{buffers.vertexStreams[0], info->stride, 0, info->skinInput,
                                       renderer.GetPoseBuffer(), info->output->GetBuffer(), info->vertexCount,
                                       (uint32_t)info->bonesPerVertex, channels, last};
        device->SkinOnGPU(skinning);
    }
    ReleaseSkinMeshInfo(info);
    return ready;
}

size_t RenderSkinnedMeshes(SkinnedMeshRenderer* const* renderers, SkinMeshInfo* const* records, size_t count)
{
    size_t lastGPU = count;
    for (size_t i = 0; i < count; ++i)
        if (records[i]->gpuSkinning)
            lastGPU = i;
    size_t written = 0;
    dynamic_array<SkinMeshInfo*> cpu(kMemTempAlloc);
    cpu.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (records[i]->gpuSkinning)
            written += SkinOnGPU(*renderers[i], records[i], i == lastGPU) ? 1 : 0;
        else
            cpu.push_back(records[i]);
    }
    return written + SkinIntoOutputBuffers(cpu.data(), cpu.size());
}

bool SkinImmediately(SkinnedMeshRenderer& renderer)
{
    SkinMeshInfo* info = PrepareSkin(renderer, kSkinAllowGPU);
    if (info == nullptr)
        return false;
    SkinnedMeshRenderer* one = &renderer;
    return RenderSkinnedMeshes(&one, &info, 1) == 1;
}
