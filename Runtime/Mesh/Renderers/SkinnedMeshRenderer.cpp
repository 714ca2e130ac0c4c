/*
 * Keeps a renderer's skinning inputs (mesh, bones or animator skeleton indices, weights, bounds)
 * consistent and attaches its skinned vertices to a render node. Setters and mesh messages store a
 * change, then tell the skinned renderer manager and, for a renderer in the scene, the renderer
 * updater. A player-loop phase does the regular skinning; FlattenToRenderNode skins on the spot
 * only when there is no buffer yet. Two counted vertex buffers trade places so that last frame's
 * vertices stay available for motion vectors. An animator binding lasts until the mesh, a
 * non-empty bone list or the animator itself changes, and the pending pose job is waited for
 * before its indices are freed.
 */
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"

#include <string.h>

#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ICloth.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/Mesh/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRendererManager.h"
#include "Runtime/Mesh/Renderers/Skinning.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Textures/MeshDrawing.h"

namespace
{
    // The phase after late update that skins what will be drawn.
    const int kSkinningPhaseSlot = 83;
}

MORVA_ATTACH_CLASS_WITH_HOOKS(SkinnedMeshRenderer, 137, &SkinnedMeshRenderer::InitializeClass, nullptr,
                              &SkinnedMeshRenderer::CleanupClass);

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelIdentifier label, CreationMode mode)
    : Renderer(label, mode, kRendererSkinnedMesh), m_Quality(0), m_UpdateWhenOffscreen(false),
      m_SkinnedMotionVectors(true), m_BlendShapeWeights(label), m_AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
      m_DirtyAABB(true), m_CachedMesh(nullptr), m_SkeletonIndices(label), m_BlendShapeCount(0), m_CPUVertices(label)
{
    // The node must name its owner before UpdateCachedMesh puts it in a mesh's users list.
    m_MeshNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // A pose job set through SetPoseFence may still be pending, so it is finished before the
    // members go away.
    if (m_PoseFence.HoldsJob())
        SyncFence(m_PoseFence);
    ReleaseSkinMeshInfo(m_ClothRecord);
}

void SkinnedMeshRenderer::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    // Deletion needs its own handler because the cached pointer must be dropped. Changed data and
    // changed bounds share one, since both only call for a refresh.
    handler.RegisterMessageCallback(*::TypeOf<SkinnedMeshRenderer>(), EngineMessages::OnDidModifyMeshDelete,
                                    &OnMeshDeleted, nullptr);
    handler.RegisterMessageCallback(*::TypeOf<SkinnedMeshRenderer>(), EngineMessages::OnDidModifyMesh, &OnMeshModified,
                                    nullptr);
    handler.RegisterMessageCallback(*::TypeOf<SkinnedMeshRenderer>(), EngineMessages::OnDidModifyMeshBounds,
                                    &OnMeshModified, nullptr);
    // The manager is ready before the skinning phase is put in its slot; CleanupClass goes the
    // other way round.
    GetSkinnedMeshRendererManager().Initialize();
    RegisterBlendshapePropertyBinding();
    GetPlayerLoopSlots().slots[kSkinningPhaseSlot] = static_cast<void (*)()>(&UpdateSkinnedMeshes);
}

void SkinnedMeshRenderer::CleanupClass()
{
    // Emptied first, so the phase cannot run on a manager that has been cleaned up.
    GetPlayerLoopSlots().slots[kSkinningPhaseSlot] = nullptr;
    GetSkinnedMeshRendererManager().Cleanup();
    CleanupBlendshapePropertyBinding();
}

void SkinnedMeshRenderer::OnMeshDeleted(Object* receiver, int, MessageData&)
{
    SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(receiver);
    // Only the cached pointer goes; m_Mesh keeps its ID, so a later UpdateCachedMesh can resolve
    // it again. With the channel count at 0, weights read as 0 and cannot be set, but the stored
    // array is kept.
    renderer.m_CachedMesh = nullptr;
    renderer.m_MeshNode.Unlink();
    renderer.m_BlendShapeCount = 0;
    renderer.SkinChanged();
}

void SkinnedMeshRenderer::OnMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->SkinChanged();
}

void SkinnedMeshRenderer::SkinChanged()
{
    GetSkinnedMeshRendererManager().MarkDirty(*this);
    // Its bounds are refreshed even when its transform stays where it is.
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

// [SECTION] Transfers
template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order and names of these calls are the stored layout, so moving one changes what
    // existing data loads into. Align after the one-byte flags puts the next field back on an
    // aligned position.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality");
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
    transfer.Transfer(m_SkinnedMotionVectors, "m_SkinnedMotionVectors");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kHideInEditorMask);
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(SkinnedMeshRenderer)

// [SECTION] Object overrides
void SkinnedMeshRenderer::AwakeAfterLoad(int mode)
{
    // Made once and kept when the object awakes again. Without a device it stays null and the next
    // awake tries again.
    if (m_PoseBuffer == nullptr)
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            m_PoseBuffer = device->CreateGPUSkinPoseBuffer();
    Super::AwakeAfterLoad(mode);
    UpdateCachedMesh();
    GetSkinnedMeshRendererManager().RefreshRenderer(*this);
    // The previous vertices date from before this load, and motion vectors must not start from
    // them.
    if (m_PreviousSkinnedBuffer != nullptr)
        m_PreviousSkinnedBuffer->Release();
    m_PreviousSkinnedBuffer = nullptr;
}

void SkinnedMeshRenderer::UpdatePreviousWorldMatrix()
{
    Super::UpdatePreviousWorldMatrix();
    SwapSkinnedBuffersForMotion();
}

void SkinnedMeshRenderer::SwapSkinnedBuffersForMotion()
{
    if (!m_SkinnedMotionVectors)
        return;
    // With A current and B previous, the swap makes A the previous buffer and B the one that
    // GetSkinnedVertexBuffer may reuse. On the first swap B is null: the current buffer is then
    // empty until the next skinning makes one, or FlattenToRenderNode does so at once.
    SharedGfxBuffer* current = m_SkinnedBuffer;
    m_SkinnedBuffer = m_PreviousSkinnedBuffer;
    m_PreviousSkinnedBuffer = current;
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_SkinnedMotionVectors = true;
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    GetSkinnedMeshRendererManager().RefreshRenderer(*this);
}

namespace
{
    // The cloth job may still write this renderer's vertices.
    void WaitForClothSimulation(const Morva::Cloth* cloth)
    {
        if (cloth != nullptr)
            if (ICloth* module = GetICloth())
                module->WaitForSimulation();
    }
}

void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    // The wait comes before the base class takes the renderer down, as the simulation may still be
    // using it.
    WaitForClothSimulation(m_Cloth);
    Super::Deactivate(operation);
    ClearAnimatorBinding();
}

void SkinnedMeshRenderer::OnAddedToScene()
{
    GetSkinnedMeshRendererManager().AddRenderer(*this);
}

void SkinnedMeshRenderer::OnRemovedFromScene()
{
    GetSkinnedMeshRendererManager().RemoveRenderer(*this);
}

void SkinnedMeshRenderer::BecameVisible()
{
    Super::BecameVisible();
    GetSkinnedMeshRendererManager().SetVisible(*this, true);
}

void SkinnedMeshRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    GetSkinnedMeshRendererManager().SetVisible(*this, false);
}

void SkinnedMeshRenderer::CleanupBeforeDestroy()
{
    // This has to precede FreeClothRecords, which frees the record the simulation may still be
    // using.
    WaitForClothSimulation(m_Cloth);
    FreeClothRecords();
    // The animator may outlive this renderer: its event must not reach it.
    ClearAnimatorBinding();
    m_MeshNode.Unlink();
    if (m_PoseBuffer != nullptr)
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
            device->DeleteGPUSkinPoseBuffer(m_PoseBuffer);
    m_PoseBuffer = nullptr;
    // Released, not deleted: the render thread may hold its own reference. Either pointer can be
    // null, depending on how many swaps and skinnings have run.
    for (SharedGfxBuffer** buffer : {&m_SkinnedBuffer, &m_PreviousSkinnedBuffer})
    {
        if (*buffer != nullptr)
            (*buffer)->Release();
        *buffer = nullptr;
    }
    Super::CleanupBeforeDestroy();
}

// [SECTION] Mesh
void SkinnedMeshRenderer::SetMesh(InstanceID mesh)
{
    m_Mesh.SetInstanceID(mesh);
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Get();
    // Pointers are compared, so setting the same mesh again keeps the users link. The channel
    // count, binding and manager refresh below still run, which is what a reload needs.
    const bool changed = mesh != m_CachedMesh;
    if (changed)
    {
        m_CachedMesh = mesh;
        // The node sits in one users list at a time, so it leaves the old mesh's list before
        // joining another.
        m_MeshNode.Unlink();
        if (mesh != nullptr)
            mesh->AddUser(m_MeshNode);
    }
    m_BlendShapeCount = m_CachedMesh != nullptr ? (int)m_CachedMesh->GetBlendShapes().channels.size() : 0;
    // The skeleton indices were looked up from the old mesh's bone hashes and are sized by its
    // bind poses, so they cannot serve another mesh.
    ClearAnimatorBinding();
    SkinChanged();
    // After the channel count: the old mesh's count could name channels the new one lacks.
    if (changed && m_Cloth != nullptr)
        SkinForClothNow(*this);
}

AABB SkinnedMeshRenderer::GetMeshLocalBounds() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// [SECTION] Render nodes
int SkinnedMeshRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    // The mesh, upload and skinning steps come before the base class writes the node, so a failure
    // in them leaves the queue's node untouched.
    if (m_CachedMesh == nullptr)
        return -1;
    if ((m_CachedMesh->GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
        m_CachedMesh->UploadToDevice();
    if (m_SkinnedBuffer == nullptr && !SkinImmediately(*this))
        return -1;
    if (Renderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    // The skinned buffer takes the place of stream 0 and the previous one goes in as the extra
    // stream. The null and the 0 say that there is no additional mesh and no static batch.
    if (!AttachMeshRenderNodeData(queue, *record.buffer, record.nodeIndex, *m_CachedMesh, nullptr, GetInstanceID(), 0,
                                  m_SkinnedBuffer, m_PreviousSkinnedBuffer))
        return -1;
    // The pass entry binds last frame's vertices as the extra stream, for motion vectors.
    RenderNode& node = queue.GetNode((int)record.nodeIndex);
    // Set after the attach, which fills in callbacks of its own.
    node.drawPass = &MeshRenderNodeDrawWithExtraNormals;
    if (m_SkinnedMotionVectors)
        node.rendererFlags |= kRendererHasLastPositionData;
    else
        node.rendererFlags &= ~(uint32_t)kRendererHasLastPositionData;
    return (int)record.nodeIndex;
}

SharedGfxBuffer* SkinnedMeshRenderer::GetSkinnedVertexBuffer(uint64_t bytes, uint32_t usage)
{
    // A count of 1 means that no queued draw still holds the buffer, so it can be overwritten.
    // With a count of 2, writing would change vertices another holder has yet to draw; the release
    // below then only drops this renderer's share, and a new buffer is made.
    if (m_SkinnedBuffer != nullptr && m_SkinnedBuffer->GetReferenceCount() == 1 && m_SkinnedBuffer->GetSize() == bytes &&
        m_SkinnedBuffer->GetBuffer()->GetDesc().usage == usage)
        return m_SkinnedBuffer;
    if (m_SkinnedBuffer != nullptr)
        m_SkinnedBuffer->Release();
    m_SkinnedBuffer = nullptr;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    const GfxBufferDesc desc{bytes, kGfxBufferTargetVertex, usage, 0, 0};
    GfxBuffer* buffer = device != nullptr ? device->CreateBuffer(desc, nullptr, 0) : nullptr;
    // When creation fails the member stays null, so FlattenToRenderNode asks for skinning again
    // next time.
    if (buffer != nullptr)
        m_SkinnedBuffer = MORVA_NEW(SharedGfxBuffer, kMemRenderer)(buffer, bytes);
    return m_SkinnedBuffer;
}

// [SECTION] Bones
void SkinnedMeshRenderer::SetBones(const InstanceID* bones, size_t count)
{
    m_Bones.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_Bones[i].SetInstanceID(bones[i]);
    // Listed bones replace the animator's poses. An empty list leaves an existing binding in
    // place.
    if (count != 0)
        ClearAnimatorBinding();
    SkinChanged();
}

void SkinnedMeshRenderer::SetRootBone(InstanceID bone)
{
    m_RootBone.SetInstanceID(bone);
    GetSkinnedMeshRendererManager().RefreshRenderer(*this);
    // The bounds are in the root bone's space, so another root moves the world bounds even when no
    // transform has changed.
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

void SkinnedMeshRenderer::SetQuality(int quality)
{
    // Stored as given; GetBonesPerVertex brings it into range.
    m_Quality = quality;
    SkinChanged();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    GetSkinnedMeshRendererManager().RefreshRenderer(*this);
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // Stored with the object, so settled bounds are still settled after a load.
    m_DirtyAABB = false;
    GetSkinnedMeshRendererManager().UpdateCachedBounds(*this, bounds);
}

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    // An ID that names nothing loaded, or an object that is no Transform, gives null here and
    // falls through to the renderer's own transform. The result is null only when there is no game
    // object or it has no transform.
    if (Transform* root = dynamic_cast<Transform*>(Object::IDToPointer(m_RootBone.GetInstanceID())))
        return root;
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    // A setting of 0 defers to the quality level, and to 4 when there are no quality settings. The
    // result is then rounded to a supported count: 3 gives 4, and a negative value gives 1.
    int bones = m_Quality;
    if (bones == 0)
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        bones = quality != nullptr ? quality->GetCurrent().blendWeights : 4;
    }
    // No kernel skins three bones: any count above two takes four.
    return bones <= 1 ? 1 : bones == 2 ? 2 : 4;
}

// [SECTION] Animator binding
void SkinnedMeshRenderer::CreateAnimatorBinding()
{
    // Cleared first, and the binding's members are set only after both lookups succeed, so every
    // early return leaves the renderer unbound.
    ClearAnimatorBinding();
    if (m_CachedMesh == nullptr)
        return;
    const SharedMeshData& data = m_CachedMesh->GetSharedMeshData();
    // Entry i of the name hashes, the bind poses and m_SkeletonIndices all mean the same bone, so
    // the lengths must agree.
    if (m_CachedMesh->m_BoneNameHashes.size() != data.m_BindPose.size())
    {
        ErrorStringObject("Bones do not match bindpose.", m_CachedMesh->GetInstanceID());
        return;
    }
    IAnimation* animation = GetIAnimation();
    Transform* own = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (animation == nullptr || own == nullptr)
        return;
    // The first animator on this game object or above it.
    Animator* animator = nullptr;
    // The walk starts at the renderer's own object and stops at the nearest animator;
    // animatorTransform then tells whether that was this object or a parent.
    Transform* animatorTransform = own;
    while (animatorTransform != nullptr)
    {
        animator = animation->GetAnimator(animatorTransform->GetGameObject());
        if (animator != nullptr)
            break;
        animatorTransform = animatorTransform->GetParent();
    }
    if (animator == nullptr)
        return;

    // Index 0 stands for the animator's own node and is kept when the animator is on this game
    // object.
    int16_t root = 0;
    if (animatorTransform != own)
    {
        // A mesh without a root-bone hash has 0 here, and the renderer's own path is hashed
        // instead.
        uint32_t hash = m_CachedMesh->m_RootBoneNameHash;
        if (hash == 0)
        {
            // The path below the animator, names joined by "/".
            std::vector<const char*> names;
            for (Transform* t = own; t != nullptr && t != animatorTransform; t = t->GetParent())
                names.push_back(t->GetGameObject().GetName());
            uint32_t crc = CRC32Begin();
            // The names were gathered from the bottom up, so they are hashed from the back. For
            // Hero/Body/Skin with the animator on Hero, names is {Skin, Body}: i = 1 adds "Body"
            // and "/", i = 0 adds "Skin" without a slash, giving "Body/Skin". The animator's own
            // name is left out.
            for (size_t i = names.size(); i-- > 0;)
            {
                crc = CRC32Update(crc, names[i], strlen(names[i]));
                if (i != 0)
                    crc = CRC32Update(crc, "/", 1);
            }
            hash = CRC32End(crc);
        }
        // A hash still 0 counts as no root, and one the skeleton does not know ends the attempt as
        // well.
        if (hash == 0 || !animation->BindSkeletonIndices(*animator, &hash, 1, &root))
            return;
    }
    // Sized before the call because BindSkeletonIndices writes one index per hash straight into
    // it.
    m_SkeletonIndices.resize_without_fill(data.m_BindPose.size());
    if (!animation->BindSkeletonIndices(*animator, m_CachedMesh->m_BoneNameHashes.data(),
                                        (int)m_SkeletonIndices.size(), m_SkeletonIndices.data()))
    {
        m_SkeletonIndices.free_memory();
        return;
    }
    m_RootSkeletonIndex = root;
    m_Animator = animator;
    m_AnimatorObject = &animation->GetAnimatorObject(*animator);
    // Registered only once the binding is complete. ClearAnimatorBinding must remove the same
    // callback and user data pair.
    m_AnimatorObject->AddEvent(&OnAnimatorEvent, this);
}

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventKind)
{
    // A destroyed animator is forgotten too: the binding would point at freed memory.
    if (eventKind == kObjectEventAnimatorClearEvaluation || eventKind == kObjectEventWillDestroy)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearAnimatorBinding();
}

void SkinnedMeshRenderer::ClearAnimatorBinding()
{
    // The event is removed while m_AnimatorObject still points at the animator, so a later event
    // cannot arrive for a binding that is gone.
    if (m_AnimatorObject != nullptr)
        m_AnimatorObject->RemoveEvent(&OnAnimatorEvent, this);
    m_AnimatorObject = nullptr;
    m_Animator = nullptr;
    // The pose job may still be reading the skeleton indices, so they are freed only after it has
    // finished.
    if (m_PoseFence.HoldsJob())
        SyncFence(m_PoseFence);
    m_SkeletonIndices.free_memory();
    m_RootSkeletonIndex = 0;
}

// [SECTION] Cloth
void SkinnedMeshRenderer::SetCloth(Morva::Cloth* cloth)
{
    // Cloth moves skinning to the CPU and its removal ends that, so what the manager caches for
    // this renderer is out of date.
    GetSkinnedMeshRendererManager().MarkDirty(*this);
    m_Cloth = cloth;
}

void SkinnedMeshRenderer::SetRootPoseSnapshot(const ClothRootPoseSnapshot& frame)
{
    m_RootPoseSnapshot = frame;
    m_HasRootPoseSnapshot = true;
}

void SkinnedMeshRenderer::SetClothRecord(SkinMeshInfo* record)
{
    // The renderer owns the record it is given and frees the one before it. Passing the record it
    // already holds would free that record and keep the pointer.
    ReleaseSkinMeshInfo(m_ClothRecord);
    m_ClothRecord = record;
}

SkinMeshInfo* SkinnedMeshRenderer::TakeClothRecord()
{
    // Ownership goes to the caller: with the member cleared, neither the destructor nor the next
    // SetClothRecord frees the record.
    SkinMeshInfo* record = m_ClothRecord;
    m_ClothRecord = nullptr;
    return record;
}

void SkinnedMeshRenderer::FreeClothRecords()
{
    SetClothRecord(nullptr);
    m_HasRootPoseSnapshot = false;
}

// [SECTION] Blend shapes
float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The two limits can differ. The array is shorter while no weight has been set, and longer
    // after a change to a mesh with fewer channels: with 5 stored weights and 3 channels, index 4
    // reads as 0 although its value is kept.
    return index < m_BlendShapeWeights.size() && index < (uint32_t)m_BlendShapeCount ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float weight)
{
    // A negative index passed by a caller wraps to a huge unsigned value and is caught here too;
    // the cast in the message prints it as negative again.
    if (index >= (uint32_t)m_BlendShapeCount)
    {
        ErrorStringObject(Format("Array index (%d) is out of bounds (size=%d)", (int)index, m_BlendShapeCount).c_str(),
                          GetInstanceID());
        return;
    }
    // Grown to the full channel count at once: with 5 channels and an empty array, setting index 1
    // makes five zeros and then writes the second. An array that is already long enough is never
    // shortened.
    if (m_BlendShapeWeights.size() < index + 1)
        m_BlendShapeWeights.resize((size_t)m_BlendShapeCount, 0.0f);
    m_BlendShapeWeights[index] = weight;
}
