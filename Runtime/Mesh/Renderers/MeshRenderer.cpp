/*
 * Draws a mesh by turning its renderer into render nodes. Setters and loading lead to
 * RefreshMeshes, which resolves the IDs to mesh pointers, enlists the renderer as a user of those
 * meshes and recomputes the local bounds; messages about changed or deleted meshes end in the same
 * bounds step. Node preparation reads the cached pointers and fills a node in two stages,
 * StartRenderNode and AttachMeshRenderNodeData, either in a job or on the main thread. Transform
 * updates pair the cached bounds with a world matrix.
 */
#include "Runtime/Mesh/Renderers/MeshRenderer.h"

#include <math.h>
#include <new>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Mesh/MeshRenderNodeData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RenderNodeMaterials.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Textures/MeshDrawing.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(MeshRenderer, 23, &MeshRenderer::InitializeClass, nullptr, &MeshRenderer::CleanupClass);

namespace
{
    bool NeedsUpload(const Mesh& mesh)
    {
        return (mesh.GetStateFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0;
    }

    // The first mesh renderer of the access's game object.
    MeshRenderer* MeshRendererOf(const TransformHierarchyHandle& access)
    {
        Transform* transform = access.hierarchy->transforms[access.index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        return gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr;
    }
}

RenderNode* StartRenderNode(BaseRenderer& renderer, RenderNodeQueueJob& job, const SceneNode& sceneNode, bool onWorker)
{
    // The node is written at outputIndex without advancing it. The caller advances only after the
    // mesh data is attached too, so the slot of a failed node goes to the next one.
    const uint32_t nodeIndex = (uint32_t)job.outputIndex;
    RenderNode& node = job.nodes[nodeIndex];
    renderer.FillRenderNodeBasicData(node, job.ComputeLODFade(sceneNode));
    if ((job.GetFlags() & kRenderNodeQueueProbeData) != 0)
        renderer.FillRenderNodeProbeData(job.GetLightingContext(), node);
    // Cleared before the materials are tried, so a node released on failure carries no draw or
    // cleanup callback from earlier use of the slot.
    node.customData = nullptr;
    node.draw = nullptr;
    node.drawPass = nullptr;
    node.drawBatch = nullptr;
    node.cleanup = nullptr;
    // A worker uses the variant that can refuse materials, and a refusal is recorded as skipped; a
    // failure on the main thread just drops the node.
    const bool materials = onWorker ? FillRenderNodeMaterialsIfReady(renderer, job.customDataBuffer, node)
                                    : renderer.FillRenderNodeMaterials(job.customDataBuffer, node);
    if (!materials)
    {
        ReleaseRenderNode(job.nodes, nodeIndex);
        if (onWorker)
            job.RecordSkipped();
        return nullptr;
    }
    return &node;
}

bool AttachMeshRenderNodeData(RenderNodeQueue& queue, PagedLinearBuffer& buffer, uint32_t nodeIndex, Mesh& mesh,
                              Mesh* additional, int32_t rendererID, int32_t staticBatchMeshID, SharedGfxBuffer* deformed,
                              SharedGfxBuffer* extraNormals)
{
    RenderNode& node = queue.GetNode((int)nodeIndex);
    void* memory = AllocateFromRenderNodeBuffer(buffer, sizeof(MeshRenderNodeData));
    // Without memory the node is released here, so the caller must neither count it nor release it
    // again.
    if (memory == nullptr)
    {
        ReleaseRenderNode(queue.GetNodes(), nodeIndex);
        return false;
    }
    // Built in place in the buffer's memory, so it must never be passed to delete. The node gets
    // its draw and cleanup callbacks only once this data is filled.
    MeshRenderNodeData* data = new (memory) MeshRenderNodeData();
    data->Fill(mesh, additional, rendererID, deformed, extraNormals);
    node.meshHandle = (int32_t)mesh.GetMeshHandle();
    node.staticBatchMeshID = staticBatchMeshID;
    node.customData = data;
    node.draw = &MeshRenderNodeDraw;
    node.cleanup = &MeshRenderNodeCleanup;
    return true;
}

MeshRenderer::MeshRenderer(MemLabelIdentifier label, CreationMode mode)
    : Renderer(label, mode, kRendererMesh), m_Mesh(nullptr), m_AdditionalMesh(nullptr), m_SharedMeshID(0)
{
    // The nodes are members that get linked into the meshes' user lists; owner leads from a node
    // back to its renderer.
    m_MeshNode.owner = this;
    m_AdditionalNode.owner = this;
    RefreshBounds();
}

// [SECTION] Class hooks
void MeshRenderer::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(*::TypeOf<MeshRenderer>(), EngineMessages::OnDidModifyMeshBounds, &OnMeshModified,
                                    nullptr);
    handler.RegisterMessageCallback(*::TypeOf<MeshRenderer>(), EngineMessages::OnDidModifyMesh, &OnMeshModified, nullptr);
    handler.RegisterMessageCallback(*::TypeOf<MeshRenderer>(), EngineMessages::OnDidModifyMeshDelete, &OnMeshDeleted,
                                    nullptr);
    RegisterRenderNodeType(kRendererMesh, &PrepareRenderNodesMainThread, &PrepareRenderNodesJob, nullptr, nullptr);
    GetRendererUpdater().RegisterRendererType(kRendererMesh, &UpdateTransformsJob, &RendererUpdater::CreateJobData,
                                              &RendererUpdater::CreateJobDataForRenderer,
                                              &RendererUpdater::DestroyJobData);
}

void MeshRenderer::CleanupClass()
{
    RegisterRenderNodeType(kRendererMesh, nullptr, nullptr, nullptr, nullptr);
}

void MeshRenderer::OnMeshModified(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->RefreshBounds();
}

void MeshRenderer::OnMeshDeleted(Object* receiver, int, MessageData&)
{
    // The IDs stay: a mesh loaded again under them is picked up by the next refresh.
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(receiver);
    // Nulled before RefreshBounds, which would otherwise read the deleted mesh. Both pointers go,
    // whichever mesh was deleted, and the surviving one comes back with the next RefreshMeshes.
    renderer.m_Mesh = nullptr;
    renderer.m_AdditionalMesh = nullptr;
    renderer.RefreshBounds();
}

// [SECTION] Transfers
template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", kHideInEditorMask);
}

MORVA_IMPLEMENT_TRANSFERS(MeshRenderer)

// [SECTION] Object overrides
void MeshRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Loading can change the additional streams reference without going through its setter, so the
    // pointers are resolved here.
    RefreshMeshes();
}

void MeshRenderer::CleanupBeforeDestroy()
{
    // Both list nodes live inside this object, so they must leave the meshes' user lists before
    // its memory goes.
    m_MeshNode.Unlink();
    m_AdditionalNode.Unlink();
    Super::CleanupBeforeDestroy();
}

// [SECTION] Meshes
void MeshRenderer::SetSharedMesh(InstanceID mesh)
{
    m_SharedMeshID = mesh;
    RefreshMeshes();
}

void MeshRenderer::SetAdditionalVertexStreams(InstanceID mesh)
{
    m_AdditionalVertexStreams.SetInstanceID(mesh);
    RefreshMeshes();
}

void MeshRenderer::RefreshMeshes()
{
    Mesh* mesh = PPtr<Mesh>::FromInstanceID(m_SharedMeshID).Get();
    // Pointers are compared, not IDs, so a mesh deleted and loaded again under the same ID counts
    // as new. Only replacing a non-null mesh clears the batch range; a range set before the first
    // mesh arrives survives.
    if (mesh != m_Mesh)
    {
        // The static batch holds the old mesh's geometry.
        if (m_Mesh != nullptr)
            ClearStaticBatchInfo();
        m_Mesh = mesh;
        // A node sits in one user list at a time, so it leaves the old mesh before joining the new
        // one.
        m_MeshNode.Unlink();
        if (mesh != nullptr)
            mesh->AddUser(m_MeshNode);
    }
    Mesh* additional = m_AdditionalVertexStreams.Get();
    if (additional != m_AdditionalMesh)
    {
        m_AdditionalMesh = additional;
        m_AdditionalNode.Unlink();
        if (additional != nullptr)
            additional->AddUser(m_AdditionalNode);
    }
    RefreshBounds();
}

void MeshRenderer::RefreshBounds()
{
    AABB& local = m_TransformCache.localAABB;
    const StaticBatchInfo batch = m_TransformCache.staticBatchInfo;
    if (m_Mesh == nullptr)
        local = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    else if (batch.subMeshCount == 0)
        local = m_Mesh->GetBounds();
    else
    {
        // Starts as an inverted box: the first real box replaces both corners, and if no sub-mesh
        // counts, low.x stays above high.x, which selects the empty box below.
        Vector3f low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
        // One past the last sub-mesh: first 2 and count 3 give 5. On a mesh with four sub-meshes
        // the loop visits just 2 and 3.
        const uint32_t end = (uint32_t)batch.firstSubMesh + batch.subMeshCount;
        // Ranges past the mesh's sub-meshes (a batch of another mesh) add nothing.
        for (uint32_t i = batch.firstSubMesh; i < end && i < m_Mesh->GetSubMeshCount(); ++i)
        {
            const AABB& box = m_Mesh->GetSubMesh(i).localAABB;
            const Vector3f boxLow = box.m_Center - box.m_Extent, boxHigh = box.m_Center + box.m_Extent;
            low = Vector3f(fminf(low.x, boxLow.x), fminf(low.y, boxLow.y), fminf(low.z, boxLow.z));
            high = Vector3f(fmaxf(high.x, boxHigh.x), fmaxf(high.y, boxHigh.y), fmaxf(high.z, boxHigh.z));
        }
        // Turns corners back into centre and half size: boxes spanning 0 to 2 and 4 to 6 on x give
        // low 0 and high 6, so centre 3 and extent 3.
        local = low.x <= high.x ? AABB((low + high) * 0.5f, (high - low) * 0.5f) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    // Renderers batched into the same mesh return the same ID, while 0 means no batch.
    return m_Mesh != nullptr && m_TransformCache.staticBatchInfo.subMeshCount != 0 ? m_Mesh->GetInstanceID() : 0;
}

// [SECTION] Render nodes
int MeshRenderer::WriteRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    if (m_Mesh == nullptr)
        return -1;
    if (NeedsUpload(*m_Mesh))
        m_Mesh->UploadToDevice();
    if (Renderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    if (!AttachMeshRenderNodeData(queue, *record.buffer, record.nodeIndex, *m_Mesh, m_AdditionalMesh, GetInstanceID(),
                                  GetStaticBatchMeshID(), nullptr))
        return -1;
    return (int)record.nodeIndex;
}

template<bool kJob>
void MeshRenderer::PrepareRenderNodes(RenderNodeQueueJob& job)
{
    for (; job.position < job.endPosition; ++job.position)
    {
        const SceneNode& sceneNode = job.GetSceneNode();
        // Leaves position on the first node of another type, so the caller can carry on from
        // there.
        if (sceneNode.renderer == nullptr || sceneNode.renderer->GetRendererType() != kRendererMesh)
            return;
        if ((sceneNode.flags & kSceneNodeRemovalPending) != 0)
            continue;
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(sceneNode.renderer);
        Mesh* mesh = renderer.m_Mesh;
        Mesh* additional = renderer.m_AdditionalMesh;
        if (mesh == nullptr)
            continue;
        if (NeedsUpload(*mesh) || (additional != nullptr && NeedsUpload(*additional)))
        {
            if constexpr (kJob)
            {
                // A worker leaves the upload alone and records the node as skipped; outputIndex
                // stays put, so the output has no gap.
                job.RecordSkipped();
                continue;
            }
            else
            {
                if (NeedsUpload(*mesh))
                    mesh->UploadToDevice();
                if (additional != nullptr && NeedsUpload(*additional))
                    additional->UploadToDevice();
            }
        }
        const uint32_t nodeIndex = (uint32_t)job.outputIndex;
        if (StartRenderNode(renderer, job, sceneNode, kJob) == nullptr)
            continue;
        if (!AttachMeshRenderNodeData(job.GetQueue(), job.customDataBuffer, nodeIndex, *mesh, additional,
                                      renderer.GetInstanceID(), renderer.GetStaticBatchMeshID(), nullptr))
            continue;
        // Reached only when both stages succeed. Starting at 10 with three nodes of which the
        // second fails, the first lands in 10 and the third in 11.
        ++job.outputIndex;
    }
}

void MeshRenderer::PrepareRenderNodesJob(RenderNodeQueueJob& job)
{
    PrepareRenderNodes<true>(job);
}

void MeshRenderer::PrepareRenderNodesMainThread(RenderNodeQueueJob& job)
{
    PrepareRenderNodes<false>(job);
}

void MeshRenderer::UpdateTransformsJob(RendererUpdateJobData* data, int, const TransformHierarchyHandle* accesses,
                                       int count)
{
    for (int i = 0; i < count; ++i)
    {
        MeshRenderer* renderer = MeshRendererOf(accesses[i]);
        if (renderer == nullptr)
            continue;
        TransformHierarchyHandle driving = accesses[i];
        // A batched renderer follows the transform returned by GetTransformForRendering instead of
        // its own, so the matrix and the transform type both come from there.
        if (renderer->GetStaticBatchInfo().subMeshCount != 0)
        {
            Transform* root = renderer->GetTransformForRendering();
            if (root == nullptr)
                continue;
            driving = root->GetHierarchyHandle();
        }
        Matrix4x4f world;
        Transform::GetLocalToWorldMatrix(driving, world);
        StoreRendererTransformInfo(*data, *renderer, world, Transform::GetTransformType(driving),
                                   renderer->GetTransformCache().localAABB);
    }
}
