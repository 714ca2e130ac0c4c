#pragma once
// [SECTION] CPU skinning: one SkinMeshInfo describes the work of one renderer for one frame
// (bone matrices, influences, blend-shape weights, source and destination vertices), and
// SkinMesh, the job body, writes the deformed vertices: blend shapes first, then bones.
//
//   SkinMeshInfo info;
//   info.boneCount = bones; info.bonesPerVertex = 2; info.cachedPose = skinMatrices;
//   info.influences = mesh->GetBoneWeights(2); info.source = ...; info.destination = ...;
//   SkinMesh(info);
//
// Stream 0 of a skinned mesh holds position, normal and tangent as floats, in that order;
// those layouts (strides 12, 24 and 40) go to the vectorised kernels. Any other stream 0
// goes to the strided kernels here.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"

class GfxBuffer;
class SharedGfxBuffer;
class SharedMeshData;
class SkinnedMeshRenderer;
class VertexData;
struct BlendShapeData;
struct Matrix4x4f;

struct SkinMeshInfo
{
    // Written by the device before the upload-and-skin job runs (ScheduleGeometryJobs): the
    // mapped output buffer, which then replaces destination, and the bytes mapped. Skinning
    // maps no index buffer.
    void* deviceDestination = nullptr;
    void* deviceIndices = nullptr;
    uint32_t deviceDestinationSize = 0;
    uint32_t deviceIndexSize = 0;
    // Bones: boneCount skin matrices (root world-to-local x bone world x bind pose); 0 bones
    // with a pose is the single matrix whose 3x3 part turns cloth positions.
    const Matrix4x4f* cachedPose = nullptr;
    int boneCount = 0;
    int bonesPerVertex = 4;                 // 1, 2; any other value uses four
    const void* influences = nullptr;       // the mesh's form for bonesPerVertex
    // Blend shapes: weights of the first blendShapeCount channels, applied to sourceData.
    const float* blendShapeWeights = nullptr;
    int blendShapeCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    const VertexData* sourceData = nullptr;  // the mesh's vertices (blend shapes only)
    // Stream 0 of the source and the destination, the same layout.
    const uint8_t* source = nullptr;
    void* destination = nullptr;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    uint32_t normalOffset = 0;  // within the vertex
    uint32_t tangentOffset = 0;
    JobFence poseFence;         // the job computing cachedPose, or none
    // Held by records from PrepareSkin (the source stays alive) and given back on release.
    SharedMeshData* meshData = nullptr;
    SharedGfxBuffer* output = nullptr;  // the buffer the vertices go to (counted), or none
    // GPU records: the device skins from the mesh's vertex buffer and this per-vertex
    // influence buffer (the mesh's, for bonesPerVertex) into output.
    bool gpuSkinning = false;
    GfxBuffer* skinInput = nullptr;
    // The upload job gives the record back once it has written the vertices.
    bool releaseAfterSkinning = true;
};

// Writes info.vertexCount vertices to info.destination (nothing without one). Bone-less,
// shape-less work copies the source (turned by the single matrix when there is one). With
// tangents but no normals only positions are skinned; the other bytes are the source's.
void SkinMesh(SkinMeshInfo& info);

// Per bone: rootWorldToLocal x world matrix of bones[i] x bindPoses[i], for the first
// boneCount bones; a bone that is not loaded (ID 0 or destroyed) counts as identity. False,
// with nothing written, when the list has fewer than boneCount entries or no bone exists.
bool CalculateSkinMatricesFromBones(const Matrix4x4f& rootWorldToLocal, const int32_t* boneIDs, size_t boneListSize,
                                    const Matrix4x4f* bindPoses, Matrix4x4f* out, int boneCount);

// [SECTION] Renderer skinning (CPU)
enum SkinFlags : uint32_t
{
    kSkinNoOutputBuffer = 1,  // neither make nor reuse the renderer's skinned buffer
    kSkinIntoCPUArray = 2,    // the renderer's CPU vertex array is the destination
    kSkinAllowGPU = 8,        // the device may skin: bones only, no blend shape active
};

// One record for the renderer this frame (a GPU record with kSkinAllowGPU when the renderer
// has a pose buffer, the player settings enable GPU skinning, no blend shape is active,
// stream 0 holds position, normal and tangent as packed floats, as transform feedback writes
// them, and the mesh's influences reached the device) (its matrices and weights in the same block from
// job-temporary memory), or null: no mesh, sub-meshes or vertices; bone indices past the
// bind poses ("Bone influences do not match bones."); no bone transform found. Only the
// weights up to the last one above 0.0001 are applied.
SkinMeshInfo* PrepareSkin(SkinnedMeshRenderer& renderer, uint32_t flags);
// The usage of CPU-skinned buffers on the current device: 2 on the OpenGL ES renderers
// when the caps' streamSkinnedBuffers is set, else 1.
uint32_t GetCPUSkinnedBufferUsage();
// Gives back what the record holds and frees it.
void ReleaseSkinMeshInfo(SkinMeshInfo* info);
// The device's upload-and-skin job: SkinMesh into the buffer the device mapped (when it
// did), then the record released when its flag says so. Any thread.
void SkinMeshUploadJob(void* record);
// The upload-and-skin batch: one device call (ScheduleGeometryJobs, an upload handle each)
// maps every record's output buffer and runs SkinMeshUploadJob for it on the workers (the
// render thread's when rendering is threaded); the handles are released before it returns,
// which unmaps the buffers. Records without an output buffer or device are released here;
// null ones are skipped. The records' buffer references are dropped on this thread first
// (their renderers keep the buffers), so the jobs release nothing the device owns. Answers
// how many were handed to the device.
size_t SkinIntoOutputBuffers(SkinMeshInfo* const* records, size_t count);
// A GPU record: its bone matrices into the renderer's pose buffer and the device's GPU
// skinning into its output buffer (flushing the device's queued skinning when last); the
// record is released. False when the device or a buffer is missing.
bool SkinOnGPU(SkinnedMeshRenderer& renderer, SkinMeshInfo* info, bool last);
// GPU records through SkinOnGPU, the others through SkinIntoOutputBuffers; all released.
// Answers how many were written.
size_t RenderSkinnedMeshes(SkinnedMeshRenderer* const* renderers, SkinMeshInfo* const* records, size_t count);
// PrepareSkin, then the vertices written into the renderer's skinned buffer at once; false
// when nothing was prepared or the buffer could not be written.
bool SkinImmediately(SkinnedMeshRenderer& renderer);

// [SECTION] Cloth entries (the cloth module's calls around its simulation)
// Before the cloth job (main thread), for a renderer with a cloth while the module is there:
// the cloth's mesh checked (CheckMeshChanged), this frame's root pose snapshot taken, and the
// skin matrices computed now into the record the cloth pass then takes over.
void PrepareClothSkinning(SkinnedMeshRenderer& renderer);
// A cloth's renderer skinned on this thread into its CPU array and handed to the cloth with
// write-back at once (its mesh changed); false without cloth, module or record.
bool SkinForClothNow(SkinnedMeshRenderer& renderer);
// The record's vertices (in the renderer's CPU array) to the renderer's cloth
// (SkinnedVerticesReady).
void HandSkinnedVerticesToCloth(SkinnedMeshRenderer& renderer, const SkinMeshInfo& info, bool writeBackNow);
// After the simulation: the CPU array copied into the renderer's skinned buffer (made CPU
// mode and its own) and the cloth bounds, in the root's space, as its bounds. False
// without array, mesh, device or a mapped buffer.
bool UploadClothVertices(SkinnedMeshRenderer& renderer);
