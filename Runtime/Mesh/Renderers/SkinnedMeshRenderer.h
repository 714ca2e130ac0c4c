#pragma once
// [SECTION] SkinnedMeshRenderer (class 137, renderer type 2): draws a mesh deformed by bones
// and blend shapes. It holds the bone list, the root bone, one blend-shape weight per
// channel of its mesh, the skinning quality and its bounds in the root's local space; it
// caches its mesh (joining the mesh's users list, so a destroyed mesh is forgotten) and the
// mesh's channel count. Main thread.
//
//   renderer->SetMesh(mesh->GetInstanceID());
//   renderer->SetBlendShapeWeight(1, 50.0f);
//   const int bones = renderer->GetBonesPerVertex();   // m_Quality, or the quality level's

#include <stdint.h>

#include <vector>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Startup/ICloth.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderers/Renderer.h"

class Animator;
namespace Morva
{
class Cloth;
}
class GPUSkinPoseBuffer;
class SharedGfxBuffer;
class Transform;
struct SkinMeshInfo;

// Usages of skinned vertex buffers: written by the CPU each frame, or by the device.
enum : uint32_t
{
    kSkinnedBufferCPU = 1,
    kSkinnedBufferCPUStream = 2,  // the OpenGL ES renderers' CPU form, when the caps allow it
    kSkinnedBufferGPU = 3,
};

class SkinnedMeshRenderer : public Renderer
{
    MORVA_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 137 };

    SkinnedMeshRenderer(MemLabelIdentifier label, CreationMode mode);

    // The mesh-deletion handler, the skinning phase (player-loop slot 83) and, with the
    // animation module, the blend-shape binding.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    // Leaves the mesh's users list.
    void CleanupBeforeDestroy() override;
    // The manager records it under an index while it is in the scene.
    void OnAddedToScene() override;
    void OnRemovedFromScene() override;
    // The manager's visible bit.
    void BecameVisible() override;
    void BecameInvisible() override;
    // Previous = current for the matrix, and with skinned motion vectors for the vertices.
    void UpdatePreviousWorldMatrix() override;
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }

    // [SECTION] Mesh
    Mesh* GetSharedMesh() const { return m_Mesh.Get(); }
    // Stores the ID (0 for none), then UpdateCachedMesh.
    void SetMesh(InstanceID mesh);
    // Resolves m_Mesh; another mesh than the cached one is cached and its users list joined.
    // Then the channel count and a cleared animator binding.
    void UpdateCachedMesh();
    // Null while the mesh is not loaded or was destroyed.
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The cached mesh's bounds; zero without one.
    AABB GetMeshLocalBounds() const;

    // [SECTION] Bones
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    // A non-empty list wins over the animator binding.
    void SetBones(const InstanceID* bones, size_t count);
    InstanceID GetRootBoneID() const { return m_RootBone.GetInstanceID(); }
    // The manager's cache is rebuilt and its needs-update bit follows.
    void SetRootBone(InstanceID bone);
    // The root bone when it is loaded (never loaded for this), else the renderer's transform.
    Transform* GetActualRootBone() const;
    // m_Quality, or the current quality level's "blendWeights" for 0; 1, 2 or 4.
    int GetBonesPerVertex() const;
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality);

    // [SECTION] Animator binding (bone poses from an animator when no bones are listed)
    // Only with an empty bone list and bind poses. Logs "Bones do not match bindpose." when
    // the mesh's bone name hashes do not match its bind poses; without the animation module
    // or an animator on this game object or above it nothing binds. The root is the
    // animator's own node when the animator is on this game object, else the node of the
    // mesh's root-bone hash (or of the CRC-32 of the path from the animator down to here).
    void CreateAnimatorBinding();
    // Waits for the pending pose job first.
    void ClearAnimatorBinding();
    bool HasAnimatorBinding() const { return m_Animator != nullptr && !m_SkeletonIndices.empty(); }
    Animator* GetBoundAnimator() const { return m_Animator; }
    const dynamic_array<int16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    int GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }
    // The pose job skinning of this renderer waits for; skinning sets it.
    void SetPoseFence(const JobFence& fence) { m_PoseFence = fence; }

    // [SECTION] Cloth
    // Set by the cloth component (null to detach). Its renderer is skinned on the CPU, for
    // the simulation, and draws the vertices UploadClothVertices gives it.
    void SetCloth(Morva::Cloth* cloth);
    Morva::Cloth* GetCloth() const { return m_Cloth; }
    // This frame's root record for the simulation, or null before PrepareClothSkinning.
    const ClothRootPoseSnapshot* GetRootPoseSnapshot() const { return m_HasRootPoseSnapshot ? &m_RootPoseSnapshot : nullptr; }
    void SetRootPoseSnapshot(const ClothRootPoseSnapshot& frame);
    // The record prepared for the cloth this frame: the next preparation takes it over.
    void SetClothRecord(SkinMeshInfo* record);
    SkinMeshInfo* TakeClothRecord();
    // After the cloth pass: the frame record and any record left over are freed.
    void FreeClothRecords();

    // [SECTION] Blend shapes
    int GetBlendShapeCount() const { return m_BlendShapeCount; }
    // The weight when index is below the array and the channel count, else 0.
    float GetBlendShapeWeight(uint32_t index) const;
    // Grows the array to the channel count first; an index at or past the channel count logs
    // "Array index (%d) is out of bounds (size=%d)" and stores nothing.
    void SetBlendShapeWeight(uint32_t index, float weight);
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // [SECTION] Bounds and options
    const AABB& GetLocalAABB() const { return m_AABB; }
    // The bounds are settled (no longer dirty) and go into the manager's cache.
    void SetLocalAABB(const AABB& bounds);
    // Zero bounds that stay dirty: they could not be computed from the bones.
    void ResetLocalAABB() { m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); }
    bool IsAABBDirty() const { return m_DirtyAABB; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    // The manager's bits follow.
    void SetUpdateWhenOffscreen(bool update);
    bool GetSkinnedMotionVectors() const { return m_SkinnedMotionVectors; }
    void SetSkinnedMotionVectors(bool keep) { m_SkinnedMotionVectors = keep; }

    // [SECTION] Render nodes
    // The mesh uploaded when dirty, the renderer skinned at once when it has no skinned
    // buffer yet; the node draws the skinned buffer in place of the mesh's first stream. -1
    // without a mesh, when skinning fails or no page came.
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;

    // [SECTION] Skinned vertices
    // The buffer the last skinning wrote (counted; the render thread may hold it too), or none.
    SharedGfxBuffer* GetSkinnedBuffer() const { return m_SkinnedBuffer; }
    // Last frame's skinned vertices (skinned motion vectors), or none.
    SharedGfxBuffer* GetPreviousSkinnedBuffer() const { return m_PreviousSkinnedBuffer; }
    // With skinned motion vectors the current buffer becomes the previous one and the next
    // skinning writes the other; once per motion frame.
    void SwapSkinnedBuffersForMotion();
    // The current buffer when only this renderer holds it and it has the byte size and
    // usage, else a new one (the old one released); null when the device makes none.
    SharedGfxBuffer* GetSkinnedVertexBuffer(uint64_t bytes, uint32_t usage);
    // The device's pose buffer for GPU skinning (made after load when the device has them).
    GPUSkinPoseBuffer* GetPoseBuffer() const { return m_PoseBuffer; }
    dynamic_array<uint8_t>& GetCPUVertices() { return m_CPUVertices; }

protected:
    ~SkinnedMeshRenderer() override;

private:
    static void OnMeshDeleted(Object* receiver, int messageIndex, struct MessageData& data);
    static void OnMeshModified(Object* receiver, int messageIndex, struct MessageData& data);
    // The manager's cache is rebuilt and the bounds refreshed.
    void SkinChanged();
    static void OnAnimatorEvent(void* userData, Object* animator, int eventKind);

    int32_t m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_SkinnedMotionVectors;
    PPtr<Mesh> m_Mesh;
    std::vector<PPtr<Transform>> m_Bones;
    dynamic_array<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB;
    bool m_DirtyAABB;

    Mesh* m_CachedMesh;
    JobFence m_PoseFence;                      // the pending pose job, or none
    dynamic_array<int16_t> m_SkeletonIndices;  // one per bind pose while bound to an animator
    int m_RootSkeletonIndex = 0;
    Animator* m_Animator = nullptr;
    Morva::Cloth* m_Cloth = nullptr;
    ClothRootPoseSnapshot m_RootPoseSnapshot;
    bool m_HasRootPoseSnapshot = false;
    SkinMeshInfo* m_ClothRecord = nullptr;
    Object* m_AnimatorObject = nullptr;  // the same component, whose events clear the binding
    int m_BlendShapeCount;
    MeshUserNode m_MeshNode;
    SharedGfxBuffer* m_SkinnedBuffer = nullptr;
    SharedGfxBuffer* m_PreviousSkinnedBuffer = nullptr;
    GPUSkinPoseBuffer* m_PoseBuffer = nullptr;
    dynamic_array<uint8_t> m_CPUVertices;
    int m_ManagerIndex = -1;
};
