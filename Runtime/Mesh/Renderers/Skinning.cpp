/*
 * Turns a mesh's stream 0 into posed vertices, on the CPU, through the device's own skinning, or
 * into a CPU array for a cloth. PrepareSkin gathers what one renderer needs into a single record
 * block. SkinMesh later reads that record, applying blend shapes first and bones second, and
 * ReleaseSkinMeshInfo gives back its references and memory. RenderSkinnedMeshes splits prepared
 * records between SkinOnGPU and the geometry jobs of SkinIntoOutputBuffers, both of which consume
 * them. For a cloth the order is PrepareClothSkinning, SkinMesh, HandSkinnedVerticesToCloth and
 * finally UploadClothVertices. An animator's pose job may still be writing the matrices when a
 * record is handed on, so its fence has to be waited for before they are read.
 */
#include "Runtime/Mesh/Renderers/Skinning.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorRoutines.h"
#include "Runtime/Core/Math/VectorRoutineSets.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ICloth.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/MeshSkinData.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RendererUpdater.h"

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
            // With one bone the influence stream is a bare int32 index per vertex without a
            // weight, so the matrix is taken whole.
            memcpy(out, bones[static_cast<const int32_t*>(influences)[vertex]].GetPtr(), 16 * sizeof(float));
            return;
        }
        const float* weights;
        const int32_t* indices;
        if (bonesPerVertex == 2)
        {
            // The stored layout follows the bone count, so this cast holds only if the influences
            // were fetched for the same count, as PrepareSkin does.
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
        // Weights are not normalised here: 0.5 and 0.25 would give a matrix scaled by 0.75,
        // translation included. Indices are not range-checked either; PrepareSkin validates them
        // against the bind pose count beforehand.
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
        // The input is copied out before anything is written, so source and destination may be the
        // same address, and neither needs float alignment.
        float v[3], r[3];
        memcpy(v, source, sizeof(v));
        // Row 0, for example, is m[0]*x + m[4]*y + m[8]*z, plus m[12] for a point. Directions
        // leave the translation out and are not renormalised, so a scaling matrix changes their
        // length.
        for (int row = 0; row < 3; ++row)
            r[row] = m[row] * v[0] + m[row + 4] * v[1] + m[row + 8] * v[2] + (point ? m[row + 12] : 0.0f);
        memcpy(destination, r, sizeof(r));
    }

    // Any stream 0: the bytes that are not skinned stay as the source has them.
    void SkinStrided(const SkinMeshInfo& info, const uint8_t* source, uint8_t* destination, int bonesPerVertex,
                     bool normals, bool tangents)
    {
        // The whole stream is copied first so that colours, texture coordinates and other
        // unskinned bytes arrive too; the loop then overwrites only the skinned channels.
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
            // Only three floats are written, so a fourth tangent component keeps its source value.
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
        // The number of direction channels picks both the kernel and the only stride it is used
        // for: 12 bytes for positions, 12 + 12 = 24 with normals, 12 + 12 + 16 = 40 with tangents
        // as well. Position, normal and an 8-byte texture coordinate make 32, which fails the test
        // and takes the strided path.
        const int components = tangents ? 2 : normals ? 1 : 0;
        const uint32_t packedStride = components == 2 ? 40u : components == 1 ? 24u : 12u;
        const bool packed = info.stride == packedStride && (!normals || info.normalOffset == 12) &&
                            (!tangents || info.tangentOffset == 24) && !(info.skinTangents && !normals);
        if (!packed)
        {
            SkinStrided(info, source, destination, bones, normals, tangents);
            return;
        }
        // The kernel table is indexed by bones and components together, so both must come from the
        // values worked out above, not from the record's raw bonesPerVertex, which may be 3.
        const VecSkinVerticesFunc kernel = GetActiveVecRoutineSet().skinVertices[VecSkinVerticesIndex(bones, components)];
        kernel(info.cachedPose, source, source + (size_t)info.stride * info.vertexCount, info.influences, destination);
    }

    // Has three outcomes: bone skinning when count, matrices and influences are all there; a plain
    // copy; or, with a matrix but a bone count of zero, a copy whose positions are then turned in
    // place. A record with bones but no influences is copied unturned.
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

// Writes stride * vertexCount bytes to the record's destination and leaves the record itself for
// the caller to release. Without a destination, source, vertices or stride it writes nothing, but
// it has still waited for the pose job.
void SkinMesh(SkinMeshInfo& info)
{
    if (info.poseFence.HoldsJob())
        SyncFence(info.poseFence);
    if (info.destination == nullptr || info.source == nullptr || info.vertexCount == 0 || info.stride == 0)
        return;
    uint8_t* destination = static_cast<uint8_t*>(info.destination);
    // The shaped copy is read with the record's stride and vertex count, so its stream 0 must have
    // the same stride and at least as many vertices. If not, the shapes are left out and the
    // unshaped source is skinned.
    if (info.blendShapeCount > 0 && info.blendShapes != nullptr && info.sourceData != nullptr &&
        info.sourceData->GetStream(0).stride == info.stride && info.sourceData->GetVertexCount() >= info.vertexCount)
    {
        // Shapes go into a temporary copy because the source is mesh data shared with other users.
        // They come before the bones, since the bone matrices expect vertices in the mesh's own
        // space. The copy has to outlive the SkinOrCopy call that reads it.
        VertexData shaped(*info.sourceData, info.sourceData->GetChannelMask());
        ApplyBlendShapes(*info.sourceData, *info.blendShapes, info.blendShapeWeights, info.blendShapeCount, shaped);
        SkinOrCopy(info, shaped.GetDataPtr() + shaped.GetStream(0).offset, destination);
        return;
    }
    SkinOrCopy(info, info.source, destination);
}

// Looks up each bone's world matrix and combines it with the bind pose and the root's matrix.
// Returns false, with out untouched, when there are no bones, too few IDs, or not one of the
// listed bones exists.
bool CalculateSkinMatricesFromBones(const Matrix4x4f& rootWorldToLocal, const int32_t* boneIDs, size_t boneListSize,
                                    const Matrix4x4f* bindPoses, Matrix4x4f* out, int boneCount)
{
    // With 20 bind poses a list of 18 bones is refused, while from a list of 22 only the first 20
    // are used.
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
            // A missing bone gets the identity as its world matrix, so one deleted bone does not
            // stop the rest of the mesh from being skinned.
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
namespace
{
    bool IsFloatChannel(const ChannelInfo& channel, uint32_t dimension, uint32_t offset)
    {
        return channel.stream == 0 && channel.format == kChannelFormatFloat && channel.dimension == dimension &&
               channel.offset == offset;
    }

    // Lives in the record's block until the record is released, which waits for the job.
    struct PoseJobData
    {
        IAnimation* animation;
        SkinPoseRequest request;
    };

    void PoseJob(void* userData)
    {
        const PoseJobData& data = *static_cast<PoseJobData*>(userData);
        data.animation->ComputeSkinPose(data.request);
    }

    // The device's transform feedback writes position, normal and tangent as packed floats,
    // the skinned channels only: a stream 0 of any other shape is skinned on the CPU.
    bool MatchesTransformFeedbackOutput(const VertexData& data)
    {
        const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
        const ChannelInfo& tangent = data.GetChannel(kShaderChannelTangent);
        const bool normals = normal.dimension != 0 && normal.stream == 0;
        const bool tangents = tangent.dimension != 0 && tangent.stream == 0;
        // Position, normal and tangent give 12 + 12 + 16 = 40 bytes. Position and tangent alone
        // give 28, with the tangent expected at offset 12. One more channel in stream 0 makes the
        // stride larger and the match fails; channels in other streams count as absent.
        const uint32_t stride = 12u + (normals ? 12u : 0u) + (tangents ? 16u : 0u);
        return data.GetStream(0).stride == stride &&
               IsFloatChannel(data.GetChannel(kShaderChannelVertex), 3, 0) &&
               (!normals || IsFloatChannel(normal, 3, 12)) && (!tangents || IsFloatChannel(tangent, 4, normals ? 24 : 12));
    }
}

// Builds the record for one renderer, or returns null when there is nothing to skin or the bones
// cannot be used. The caller owns the result and must pass it to ReleaseSkinMeshInfo or to a
// function that consumes it. With kSkinIntoCPUArray the destination is the renderer's own vertex
// array; otherwise it is left for the device to supply.
SkinMeshInfo* PrepareSkin(SkinnedMeshRenderer& renderer, uint32_t flags)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return nullptr;
    // The record the cloth's pre-step prepared already holds this frame's matrices.
    if ((flags & kSkinIntoCPUArray) != 0)
        if (SkinMeshInfo* prepared = renderer.TakeClothRecord())
            return prepared;
    const dynamic_array<float>& weights = renderer.GetBlendShapeWeights();
    int shapes = renderer.GetBlendShapeCount() < (int)weights.size() ? renderer.GetBlendShapeCount() : (int)weights.size();
    // Trims only the tail: weights 30, 0, 50, 0 leave three shapes, the zero in the middle
    // included, because weights are matched to shapes by position. Written as a negated
    // comparison, it also drops negative and NaN weights at the end.
    while (shapes > 0 && !(weights[(size_t)shapes - 1] > 0.0001f))
        --shapes;

    const SharedMeshData& shared = mesh->GetSharedMeshData();
    int bones = (int)shared.m_BindPose.size();
    // The CPU path indexes the matrix array with the stored bone indices unchecked, so an index
    // past the bind poses would read outside the block.
    if (bones > 0 && !mesh->ValidateBoneIndices(bones))
    {
        ErrorStringObject("Bone influences do not match bones.", renderer.GetInstanceID());
        return nullptr;
    }
    const std::vector<PPtr<Transform>>& boneList = renderer.GetBones();
    // Creating the binding may not yield one, which is why the next test asks HasAnimatorBinding
    // again.
    if (bones > 0 && boneList.empty() && !renderer.HasAnimatorBinding())
        renderer.CreateAnimatorBinding();
    // An animator poses the bones when none are listed, while the animation module is there.
    IAnimation* animation = GetIAnimation();
    const bool posed = boneList.empty() && renderer.HasAnimatorBinding() && animation != nullptr;
    const bool boneSkinned = bones > 0 && mesh->GetBoneWeights(4) != nullptr && (!boneList.empty() || posed);
    // Without usable weights or a source of poses the mesh is treated as boneless: its vertices
    // are still copied, and shaped if it has shapes, rather than the renderer being dropped.
    if (!boneSkinned)
        bones = 0;
    // A cloth without bones turns positions by the root's rotation and scale: one matrix.
    Morva::Cloth* cloth = renderer.GetCloth();
    // So the block holds one matrix per bone, a single one for a boneless cloth, and none
    // otherwise.
    const int matrices = cloth != nullptr && !boneSkinned ? 1 : bones;

    // One block: the record, the pose job's request when an animator poses the bones, the
    // skin matrices, the weights.
    const size_t header = (sizeof(SkinMeshInfo) + 63) & ~(size_t)63;
    // Header and request are each rounded up to 64 bytes, for example 100 to 128, so the matrices
    // behind them start on a 64-byte boundary. The weights come last because floats need only
    // four-byte alignment.
    const size_t request = posed ? (sizeof(PoseJobData) + 63) & ~(size_t)63 : 0;
    const size_t bytes = header + request + (size_t)matrices * sizeof(Matrix4x4f) + (size_t)shapes * sizeof(float);
    void* block = MORVA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 64);
    if (block == nullptr)
        return nullptr;
    // Constructed inside the block, so it must be destroyed by hand and freed as one piece. The
    // matrix and weight pointers below point into the same block and end with it.
    SkinMeshInfo* info = new (block) SkinMeshInfo();
    Matrix4x4f* pose = reinterpret_cast<Matrix4x4f*>(static_cast<uint8_t*>(block) + header + request);
    float* shapeWeights = reinterpret_cast<float*>(pose + matrices);
    if (boneSkinned)
    {
        info->bonesPerVertex = renderer.GetBonesPerVertex();
        info->influences = mesh->GetBoneWeights(info->bonesPerVertex);
        info->boneCount = bones;
        info->cachedPose = pose;
    }
    // This reference keeps the vertex data behind source and sourceData alive until the record is
    // released. From here on an early return has to go through ReleaseSkinMeshInfo, or the
    // reference and the block leak.
    info->meshData = mesh->AcquireSharedMeshData();
    if (boneSkinned && posed)
    {
        // The animator's pose job writes the matrices after the animator's evaluation; its
        // fence becomes the animator's, so whoever waits for the animator waits for it too.
        PoseJobData* job = new (static_cast<uint8_t*>(block) + header) PoseJobData{
            // The request holds pointers, not copies: the skeleton indices belong to the renderer
            // and pose points into this block. Both must stay in place until the pose fence is
            // done. The mesh data is passed along too, so it has to be acquired before this.
            animation,
            SkinPoseRequest{renderer.GetBoundAnimator(), renderer.GetSkeletonIndices().data(),
                            renderer.GetRootSkeletonIndex(), bones, info->meshData, false, pose}};
        JobFence* animatorFence = animation->GetEvaluationFence(*renderer.GetBoundAnimator());
        // If the animator has no fence, the job depends on an empty one and may start at once.
        ScheduleJobDepends(info->poseFence, &PoseJob, job, animatorFence != nullptr ? *animatorFence : JobFence());
        if (animatorFence != nullptr)
            *animatorFence = info->poseFence;
        // The renderer gets the fence as well, so the job can be waited for without going through
        // the record.
        renderer.SetPoseFence(info->poseFence);
    }
    else if (boneSkinned)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.resize_without_fill(boneList.size());
        for (size_t i = 0; i < boneList.size(); ++i)
            ids[i] = boneList[i].GetInstanceID();
        Transform* root = renderer.GetActualRootBone();
        // Without a root the matrices stay in world space.
        const Matrix4x4f rootMatrix = root != nullptr ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        // When no matrices could be computed the record goes back at once and the renderer is not
        // skinned this time.
        if (!CalculateSkinMatricesFromBones(rootMatrix, ids.data(), ids.size(), shared.m_BindPose.data(), pose, bones))
        {
            ReleaseSkinMeshInfo(info);
            return nullptr;
        }
    }
    if (cloth != nullptr && !boneSkinned)
    {
        // The snapshot taken by PrepareClothSkinning wins over the live root, so the vertices and
        // the cloth use the same root pose. The live root serves callers that took no snapshot.
        const ClothRootPoseSnapshot* frame = renderer.GetRootPoseSnapshot();
        Transform* root = renderer.GetActualRootBone();
        const Matrix3x3f turn = frame != nullptr ? frame->worldRotationAndScale
                                : root != nullptr ? root->GetWorldRotationAndScale()
                                                  : Matrix3x3f::identity;
        *pose = Matrix4x4f(turn);
        info->cachedPose = pose;
    }
    if (shapes > 0)
    {
        // The weights are copied so that a job can read them while the renderer's own array
        // changes; the shapes themselves are only pointed to.
        memcpy(shapeWeights, weights.data(), (size_t)shapes * sizeof(float));
        info->blendShapeWeights = shapeWeights;
        info->blendShapeCount = shapes;
        info->blendShapes = &mesh->GetBlendShapes();
    }

    const VertexData& data = info->meshData->GetVertexData();
    info->sourceData = &data;
    // Only stream 0 is skinned. Normals or tangents kept in another stream are therefore flagged
    // as not skinned below.
    info->source = data.GetDataPtr() + data.GetStream(0).offset;
    info->stride = data.GetStream(0).stride;
    info->vertexCount = data.GetVertexCount();
    const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = data.GetChannel(kShaderChannelTangent);
    info->skinNormals = normal.dimension != 0 && normal.stream == 0;
    info->normalOffset = normal.offset;
    info->skinTangents = tangent.dimension != 0 && tangent.stream == 0;
    info->tangentOffset = tangent.offset;
    // Widened to 64 bits before multiplying, so a large mesh does not wrap.
    const uint64_t outputBytes = (uint64_t)info->stride * info->vertexCount;
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    // The device path carries no blend shapes, and a cloth needs its vertices in CPU memory, so
    // either one forces the CPU. The stream must also have exactly the shape that the device
    // writes.
    if ((flags & kSkinAllowGPU) != 0 && boneSkinned && shapes == 0 && cloth == nullptr && renderer.GetPoseBuffer() != nullptr &&
        settings != nullptr && settings->gpuSkinning && (flags & kSkinIntoCPUArray) == 0 &&
        MatchesTransformFeedbackOutput(data))
    {
        info->skinInput = mesh->GetBoneWeightBuffer(info->bonesPerVertex);
        // Without a device buffer of bone weights the record quietly stays a CPU one, which also
        // changes the usage asked for the output buffer below.
        info->gpuSkinning = info->skinInput != nullptr;
    }
    if ((flags & kSkinNoOutputBuffer) == 0)
    {
        // The device writes a GPU record's output; the CPU rewrites the others every frame.
        info->output = renderer.GetSkinnedVertexBuffer(outputBytes, info->gpuSkinning ? kSkinnedBufferGPU
                                                                                         : GetCPUSkinnedBufferUsage());
        // The record's own reference, on top of the renderer's. SkinIntoOutputBuffers relies on
        // this when it takes a count below two to mean that the renderer has let go of the buffer.
        if (info->output != nullptr)
            info->output->Retain();
    }
    if ((flags & kSkinIntoCPUArray) != 0)
    {
        // Left unfilled because SkinMesh writes every byte of it. The array must not be resized
        // again while the record is in use, as destination points straight into it.
        renderer.GetCPUVertices().resize_without_fill((size_t)outputBytes);
        info->destination = renderer.GetCPUVertices().data();
    }
    return info;
}

// Streaming usage needs both an OpenGL device and the matching capability; every other case,
// including having no device, gets the plain CPU usage.
uint32_t GetCPUSkinnedBufferUsage()
{
    const GfxDevice* device = GetUncheckedGraphicsDevice();
    const int renderer = device != nullptr ? device->GetRendererCode() : kGfxRendererNone;
    return IsOpenGLRenderer(renderer) && GetGraphicsCaps().streamSkinnedBuffers ? kSkinnedBufferCPUStream : kSkinnedBufferCPU;
}

// Ends a record from PrepareSkin; null is accepted. The pose job writes into the block and reads
// the mesh data, so it has to finish before either is let go.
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

// Runs on a worker for one record. The device fills in deviceDestination before the call; if it
// could not map the buffer and no destination was set, SkinMesh writes nothing, but the record is
// still released.
void SkinMeshUploadJob(void* record)
{
    SkinMeshInfo& info = *static_cast<SkinMeshInfo*>(record);
    if (info.deviceDestination != nullptr)
        info.destination = info.deviceDestination;
    SkinMesh(info);
    if (info.releaseAfterSkinning)
        ReleaseSkinMeshInfo(&info);
}

// The last of these fields starts at byte 20 and ends the 24-byte area, so moving a field or
// adding one in front would let the device overwrite something else.
static_assert(offsetof(SkinMeshInfo, deviceDestination) == 0 && offsetof(SkinMeshInfo, deviceIndexSize) == 20,
              "the device writes its mapping into the first 24 bytes of a job's record");

// Consumes every record it is given, skipping null entries, and returns how many jobs were
// scheduled. It blocks until they are done, and the record pointers are dangling afterwards.
size_t SkinIntoOutputBuffers(SkinMeshInfo* const* records, size_t count)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    dynamic_array<GeometryJobInstruction> entries(kMemTempAlloc);
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        SkinMeshInfo* info = records[i];
        if (info == nullptr)
            continue;
        // Compared in 64 bits because the instruction's size field has 32: a stride of 40 with 120
        // million vertices is 4.8 billion bytes, which is turned down instead of being cut short.
        const uint64_t bytes = (uint64_t)info->stride * info->vertexCount;
        // The renderer's own reference keeps the buffer for the job; without it there is
        // nothing to write for.
        if (device == nullptr || info->output == nullptr || info->output->GetReferenceCount() < 2 ||
            bytes > UINT32_MAX)
        {
            ReleaseSkinMeshInfo(info);
            continue;
        }
        // The device buffer has to be read from output before the reference is dropped and the
        // pointer cleared just below.
        entries.push_back(GeometryJobInstruction{device->AllocateGeometryJobFence(), 0, info,
                                                 info->output->GetBuffer(), 0, (uint32_t)bytes, nullptr, 0, 0});
        // The last reference to a device buffer must not go on a worker.
        info->output->Release();
        info->output = nullptr;
        // Hands ownership to the job. Since output is now null, the release on the worker touches
        // no device buffer.
        info->releaseAfterSkinning = true;
    }
    if (entries.empty())
        return 0;
    device->ScheduleGeometryJobs(&SkinMeshUploadJob, entries.data(), (int)entries.size());
    // Waits by the fences held in entries, not through the records, which the jobs have freed by
    // then.
    for (const GeometryJobInstruction& entry : entries)
        device->SyncGeometryJob(entry.fence);
    return entries.size();
}

// Consumes the record whether or not it could be used. False means that a needed buffer was
// missing and nothing was issued; there is no fallback to the CPU here.
bool SkinOnGPU(SkinnedMeshRenderer& renderer, SkinMeshInfo* info, bool last)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    Mesh* mesh = renderer.GetCachedMesh();
    MeshBuffers buffers;
    const bool ready = device != nullptr && mesh != nullptr && info->output != nullptr &&
                       renderer.GetPoseBuffer() != nullptr && mesh->GetDrawBuffers(buffers, 0, nullptr, false) &&
                       buffers.vertexStreams[0].buffer != nullptr;
    if (ready)
    {
        // Consumed within the call: the recording client copies the matrices into its stream.
        const GPUSkinPoseData pose = {info->cachedPose, (uint32_t)info->boneCount, info->poseFence};
        // The matrices have to reach the pose buffer before the skinning call that reads from it.
        device->UpdateSkinPoseBuffer(renderer.GetPoseBuffer(), &pose);
        const uint32_t channels = (1u << kShaderChannelVertex) | (info->skinNormals ? 1u << kShaderChannelNormal : 0u) |
                                  (info->skinTangents ? 1u << kShaderChannelTangent : 0u);
        const GPUSkinningInfo skinning{buffers.vertexStreams[0].buffer, info->stride, 0, info->skinInput,
                                       renderer.GetPoseBuffer(), info->output->GetBuffer(), info->vertexCount,
                                       (uint32_t)info->bonesPerVertex, channels, last};
        device->SkinOnGPU(skinning);
    }
    ReleaseSkinMeshInfo(info);
    return ready;
}

// Each record belongs to the renderer at the same place in the list and must not be null. All
// records are consumed, and the result counts those handed to the device or to a job.
size_t RenderSkinnedMeshes(SkinnedMeshRenderer* const* renderers, SkinMeshInfo* const* records, size_t count)
{
    // For GPU, CPU, GPU, CPU this ends at 2, so the third call is marked as last; a value of count
    // means there is no GPU record. It needs a pass of its own, since SkinOnGPU frees the records
    // that the second loop visits.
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

// Prepares and skins a single renderer in one go; true only if its output was issued or written.
bool SkinImmediately(SkinnedMeshRenderer& renderer)
{
    SkinMeshInfo* info = PrepareSkin(renderer, kSkinAllowGPU);
    if (info == nullptr)
        return false;
    SkinnedMeshRenderer* one = &renderer;
    return RenderSkinnedMeshes(&one, &info, 1) == 1;
}

// [SECTION] Cloth entries
void PrepareClothSkinning(SkinnedMeshRenderer& renderer)
{
    ICloth* module = GetICloth();
    Transform* root = renderer.GetActualRootBone();
    if (module == nullptr || renderer.GetCloth() == nullptr || root == nullptr)
        return;
    // A new mesh sets the cloth up anew, which may also detach it.
    module->CheckMeshChanged(*renderer.GetCloth(), renderer);
    if (renderer.GetCloth() == nullptr)
        return;
    // Everything about the root's pose is read at one moment here, so that the skinning and the
    // cloth work from the same values for the frame.
    ClothRootPoseSnapshot snapshot;
    snapshot.rootWorldToLocal = root->GetWorldToLocalMatrixNoScale();
    root->GetPositionAndRotation(snapshot.worldPosition, snapshot.worldRotation);
    snapshot.lossyScale = root->GetLossyScale();
    snapshot.worldScaleMatrix = root->GetWorldScaleMatrix();
    snapshot.worldRotationAndScale = root->GetWorldRotationAndScale();
    // Has to be set before PrepareSkin, which reads the snapshot for a cloth without bones.
    renderer.SetRootPoseSnapshot(snapshot);
    // Last frame's leftover must not stand in for this one.
    renderer.SetClothRecord(nullptr);
    // No output buffer is requested, since UploadClothVertices fetches it once the cloth is done.
    // The result may be null, in which case no record is waiting for this frame.
    renderer.SetClothRecord(PrepareSkin(renderer, kSkinNoOutputBuffer | kSkinIntoCPUArray));
}

// Call it after SkinMesh has filled the record's destination. The cloth gets pointers into the
// renderer's CPU array, not a copy.
void HandSkinnedVerticesToCloth(SkinnedMeshRenderer& renderer, const SkinMeshInfo& info, bool writeBackNow)
{
    ICloth* module = GetICloth();
    Morva::Cloth* cloth = renderer.GetCloth();
    if (module == nullptr || cloth == nullptr || info.destination == nullptr)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(info.destination);
    // The three pointers share one stride: with a stride of 40 and normals at offset 12, the
    // normal of vertex 2 lies at byte 92. A null pointer tells the cloth that the channel is not
    // there.
    module->SkinnedVerticesReady(*cloth, vertices, info.skinNormals ? vertices + info.normalOffset : nullptr,
                                 info.skinTangents ? vertices + info.tangentOffset : nullptr, info.stride, writeBackNow);
}

// Skins for the cloth on the calling thread, without jobs. PrepareSkin hands over a waiting cloth
// record first if there is one. The result stays in the CPU array; uploading it is a separate
// step.
bool SkinForClothNow(SkinnedMeshRenderer& renderer)
{
    if (renderer.GetCloth() == nullptr || GetICloth() == nullptr)
        return false;
    SkinMeshInfo* info = PrepareSkin(renderer, kSkinNoOutputBuffer | kSkinIntoCPUArray);
    if (info == nullptr)
        return false;
    SkinMesh(*info);
    HandSkinnedVerticesToCloth(renderer, *info, true);
    ReleaseSkinMeshInfo(info);
    return true;
}

// Copies the CPU array, as the cloth left it, into the renderer's vertex buffer, so the cloth must
// have finished writing. Returns false, with the bounds unchanged, when there is no mesh, no
// vertices, no device or no mapping.
bool UploadClothVertices(SkinnedMeshRenderer& renderer)
{
    const dynamic_array<uint8_t>& vertices = renderer.GetCPUVertices();
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (renderer.GetCachedMesh() == nullptr || vertices.empty() || device == nullptr)
        return false;
    SharedGfxBuffer* buffer = renderer.GetSkinnedVertexBuffer(vertices.size(), kSkinnedBufferCPU);
    void* mapped = buffer != nullptr ? device->BeginBufferWrite(buffer->GetBuffer(), 0, vertices.size()) : nullptr;
    if (mapped == nullptr)
        return false;
    memcpy(mapped, vertices.data(), vertices.size());
    device->EndBufferWrite(buffer->GetBuffer(), vertices.size());
    ICloth* module = GetICloth();
    Transform* root = renderer.GetActualRootBone();
    if (module != nullptr && renderer.GetCloth() != nullptr && root != nullptr)
    {
        // The renderer's matrix is the root's position and rotation: its bounds leave out the scale.
        AABB local;
        TransformAABB(module->GetClothBounds(*renderer.GetCloth()), root->GetWorldToLocalMatrixNoScale(), local);
        // The new bounds have to be in place before the renderer is marked as changed, and the
        // updater is told only about renderers that are in the scene.
        renderer.SetLocalAABB(local);
        if (renderer.IsInScene())
            GetRendererUpdater().MarkChanged(renderer);
    }
    return true;
}
