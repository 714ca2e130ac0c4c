#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererUpdater.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(ParticleSystemRenderer, 199, &ParticleSystemRenderer::InitializeClass, nullptr,
                              &ParticleSystemRenderer::CleanupClass);

namespace
{
    const uint8_t kDefaultVertexStreams[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                                             kParticleStreamTexCoord0};

    // The streams each bit of the stored mask of older data stood for, lowest bit first.
    struct MaskBitStreams
    {
        uint8_t count;
        uint8_t streams[3];
    };
    const MaskBitStreams kMaskBitStreams[] = {
        {1, {kParticleStreamPosition}},                                                   // 0x1
        {1, {kParticleStreamNormal}},                                                     // 0x2
        {1, {kParticleStreamTangent}},                                                    // 0x4
        {1, {kParticleStreamColor}},                                                      // 0x8
        {2, {kParticleStreamTexCoord0, kParticleStreamTexCoord1}},                        // 0x10
        {3, {kParticleStreamTexCoord1, kParticleStreamSheetBlend, kParticleStreamSheetFrame}},  // 0x20
        {2, {kParticleStreamCenter, kParticleStreamVertexIndex}},                         // 0x40
        {2, {kParticleStreamSize3, kParticleStreamSize1}},                                // 0x80
        {2, {kParticleStreamRotation3, kParticleStreamRotation1}},                        // 0x100
        {2, {kParticleStreamVelocity, kParticleStreamCustom0_1}},                         // 0x200
        {2, {kParticleStreamAge, kParticleStreamInvLifetime}},                            // 0x400
        {1, {kParticleStreamCustom0_4}},                                                  // 0x800
        {1, {kParticleStreamCustom1_4}},                                                  // 0x1000
        {2, {kParticleStreamFixedRandom3, kParticleStreamAgingRandom1}},                  // 0x2000
    };
    static_assert(sizeof(kMaskBitStreams) / sizeof(kMaskBitStreams[0]) == 14, "bits 0 to 13 of the stored mask");

    // Stored versions the converting read turns into the current form.
    enum ParticleRendererStoredVersion
    {
        kStoredWithoutCustomFlag = 1,  // no "m_UseCustomVertexStreams": a mask other than 27 meant custom
        kStoredStreamMask = 2,         // "m_VertexStreamMask" instead of the list
        kParticleRendererVersion = 3,
    };

    // The stored list: a "vector" of UInt8 whose array, and then the vector, end aligned.
    struct StoredVertexStreams
    {
        dynamic_array<uint8_t>& list;

        static const char* GetTypeString() { return "vector"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.TransferSTLStyleArray(list);
            transfer.Align();
        }
    };
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label, CreationMode mode)
    : Renderer(label, mode, kRendererParticleSystem),
      m_ParticleBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)), m_MaxMeshExtent(0.0f)
{
    for (MeshCacheSlot& slot : m_MeshCache)
        slot.node.owner = this;
    ResetParticleDrawRecord(m_DrawState);
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
    Reset();
}

ParticleSystemRenderer::~ParticleSystemRenderer() { UnlinkMeshCache(); }

void ParticleSystemRenderer::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<ParticleSystemRenderer>(), EngineMessages::OnDidModifyMeshDelete,
                                                &OnMeshDeleted, nullptr);
    RegisterRenderNodeType(kRendererParticleSystem, &FlattenParticlesMainThread, &FlattenParticlesJob, nullptr, nullptr);
    GetRendererUpdater().RegisterRendererType(kRendererParticleSystem, &UpdateBoundsJob, &RendererUpdater::CreateJobData,
                                              &RendererUpdater::CreateJobDataForRenderer, &RendererUpdater::DestroyJobData);
}

void ParticleSystemRenderer::CleanupClass()
{
    RegisterRenderNodeType(kRendererParticleSystem, nullptr, nullptr, nullptr, nullptr);
}

// [SECTION] Render nodes
namespace
{
    // The draw record copied into the queue's pages and the node's callbacks; false, with the
    // node released, when no page came.
    bool AttachParticleDrawRecord(const ParticleSystemRenderer& renderer, RenderNode* nodes, uint32_t nodeIndex,
                                  PagedLinearBuffer& buffer)
    {
        void* memory = AllocateFromRenderNodeBuffer(buffer, sizeof(ParticleDrawRecord));
        if (memory == nullptr)
        {
            ReleaseRenderNode(nodes, nodeIndex);
            return false;
        }
        RenderNode& node = nodes[nodeIndex];
        node.customData = new (memory) ParticleDrawRecord(renderer.GetDrawState());
        const bool mesh = renderer.m_RenderMode == kParticleRenderMesh;
        node.draw = mesh ? &DrawMeshParticleNode : &DrawParticleNode;
        node.drawBatch = mesh ? &DrawMeshParticleNodes : &DrawParticleNodes;
        node.cleanup = nullptr;
        // A trail material must be drawn alone: a batch cannot tell the material it draws.
        const bool trailMaterial = renderer.GetMaterialCount() > 1 && renderer.GetMaterialID(1) != kInstanceIDNone;
        node.batchKeys[0] = trailMaterial ? 0u : (uint32_t)kRenderNodeAllowBatching;
        node.batchKeys[1] = renderer.GetVertexLayout().batchKey;
        node.sortingFudge = renderer.GetSortingFudge();
        return true;
    }
}

int ParticleSystemRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    if (Renderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    if (!AttachParticleDrawRecord(*this, queue.GetNodes(), record.nodeIndex, *record.buffer))
        return -1;
    return (int)record.nodeIndex;
}

template<bool kJob>
void ParticleSystemRenderer::FlattenParticles(RenderNodeQueueJob& job)
{
    for (; job.position < job.endPosition; ++job.position)
    {
        const SceneNode& sceneNode = job.GetSceneNode();
        if (sceneNode.renderer == nullptr || sceneNode.renderer->GetRendererType() != kRendererParticleSystem)
            return;
        if ((sceneNode.flags & kSceneNodeRemovalPending) != 0)
            continue;
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(sceneNode.renderer->GetRendererComponent());
        const uint32_t nodeIndex = (uint32_t)job.outputIndex;
        if (StartRenderNode(renderer, job, sceneNode, kJob) == nullptr)
            continue;
        if (!AttachParticleDrawRecord(renderer, job.nodes, nodeIndex, job.customDataBuffer))
            continue;
        ++job.outputIndex;
    }
}

void ParticleSystemRenderer::FlattenParticlesJob(RenderNodeQueueJob& job)
{
    FlattenParticles<true>(job);
}

void ParticleSystemRenderer::FlattenParticlesMainThread(RenderNodeQueueJob& job)
{
    FlattenParticles<false>(job);
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_RenderMode = kParticleRenderBillboard;
    m_SortMode = 0;
    m_MinParticleSize = 0.0f;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_RenderAlignment = 0;
    m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    m_UseCustomVertexStreams = false;
    SetVertexStreams(kDefaultVertexStreams, (int)sizeof(kDefaultVertexStreams));
    m_Mesh = m_Mesh1 = m_Mesh2 = m_Mesh3 = PPtr<Mesh>();
    ResetParticleVertexLayout(m_VertexLayout, m_UseCustomVertexStreams);
    m_MaxMeshExtent = 0.0f;
    m_ParticleBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

void ParticleSystemRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The second slot is the trails' material.
    if (GetMaterialCount() <= 1)
        SetMaterialCount(2);
    RefreshMeshCache();
}

void ParticleSystemRenderer::CleanupBeforeDestroy()
{
    UnlinkMeshCache();
    Super::CleanupBeforeDestroy();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (!(m_MinParticleSize > 0.0f))
        m_MinParticleSize = 0.0f;
    if (!(m_MaxParticleSize > m_MinParticleSize))
        m_MaxParticleSize = m_MinParticleSize;
    m_NormalDirection = fminf(fmaxf(m_NormalDirection, 0.0f), 1.0f);
}

// [SECTION] Vertex streams
int ParticleSystemRenderer::GetVertexStreamCount() const
{
    int n = 0;
    while (n < kMaxVertexStreams && m_VertexStreams[n] != kParticleStreamListEnd)
        ++n;
    return n;
}

void ParticleSystemRenderer::SetVertexStreams(const uint8_t* streams, int count)
{
    const int n = count < 0 ? 0 : (count > kMaxVertexStreams ? kMaxVertexStreams : count);
    if (n > 0)
        memcpy(m_VertexStreams, streams, (size_t)n);
    m_VertexStreams[n] = kParticleStreamListEnd;
}

void ParticleSystemRenderer::SetVertexStreamsFromMask(uint32_t mask)
{
    uint8_t streams[kMaxVertexStreams];
    int n = 0;
    for (size_t bit = 0; bit < sizeof(kMaskBitStreams) / sizeof(kMaskBitStreams[0]); ++bit)
        if ((mask & (1u << bit)) != 0)
            for (int i = 0; i < kMaskBitStreams[bit].count; ++i)
                streams[n++] = kMaskBitStreams[bit].streams[i];
    SetVertexStreams(streams, n);
}

// [SECTION] Mesh cache
namespace
{
    // The triangle list a particle mesh draws: true with out empty when the mesh's own
    // indices serve, false when the mesh cannot be used (no triangles, or indices past its
    // vertices, which the copies would read out of bounds).
    bool ParticleMeshTriangles(const Mesh& mesh, dynamic_array<uint16_t>& out)
    {
        out.clear();
        const SubMesh& subMesh = mesh.GetSubMesh(0);
        const uint16_t* indices = mesh.GetSubMeshIndexData(0);
        if (indices == nullptr)
            return false;
        const uint32_t available = (uint32_t)((mesh.GetSharedMeshData().m_IndexBuffer.size() - subMesh.firstByte) / 2);
        const uint32_t count = subMesh.indexCount < available ? subMesh.indexCount : available;
        const uint16_t* list = indices;
        uint32_t listCount = count;
        if (subMesh.topology == kMeshTopologyTriangleStrip || subMesh.topology == kMeshTopologyQuads)
        {
            if (subMesh.topology == kMeshTopologyTriangleStrip)
                AppendTrianglesOfStrip(indices, count, out);
            else
                AppendTrianglesOfQuads(indices, count, out);
            list = out.data();
            listCount = (uint32_t)out.size();
        }
        else if (subMesh.topology != kMeshTopologyTriangles)
            return false;
        if (listCount < 3)
            return false;
        const uint32_t vertexCount = mesh.GetVertexCount();
        for (uint32_t i = 0; i < listCount; ++i)
            if (list[i] >= vertexCount)
                return false;
        return true;
    }
}

void ParticleSystemRenderer::UnlinkMeshCache()
{
    for (MeshCacheSlot& slot : m_MeshCache)
        slot.node.Unlink();
}

void ParticleSystemRenderer::RefreshMeshCache()
{
    m_MaxMeshExtent = 0.0f;
    UnlinkMeshCache();
    const PPtr<Mesh>* references[kMaxParticleMeshes] = {&m_Mesh, &m_Mesh1, &m_Mesh2, &m_Mesh3};
    int valid = 0;
    for (int i = 0; i < kMaxParticleMeshes; ++i)
    {
        m_MeshCache[i].mesh = nullptr;
        Mesh* mesh = *references[i];
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        MeshCacheSlot& slot = m_MeshCache[valid];
        if (!ParticleMeshTriangles(*mesh, slot.indices))
            continue;
        slot.mesh = mesh;
        mesh->AddUser(slot.node);
        const float extent = sqrtf(SqrMagnitude(mesh->GetBounds().GetExtent()));
        if (extent > m_MaxMeshExtent)
            m_MaxMeshExtent = extent;
        ++valid;
    }
    for (int i = valid; i < kMaxParticleMeshes; ++i)
    {
        m_MeshCache[i].mesh = nullptr;
        m_MeshCache[i].indices.clear();
    }
}

int ParticleSystemRenderer::GetMeshCount() const
{
    int n = 0;
    while (n < kMaxParticleMeshes && m_MeshCache[n].mesh != nullptr && m_MeshCache[n].mesh->GetVertexCount() > 0)
        ++n;
    return n;
}

void ParticleSystemRenderer::OnMeshDeleted(Object* receiver, int, MessageData& data)
{
    // The slots stay in place until the next refresh: a cleared first slot stops mesh particles.
    ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(receiver);
    const Mesh* deleted = data.GetData<Mesh*>();
    for (MeshCacheSlot& slot : renderer.m_MeshCache)
        if (slot.mesh == deleted)
        {
            slot.mesh = nullptr;
            slot.node.Unlink();
        }
}

ParticleSystem* ParticleSystemRenderer::GetParticleSystem() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

void ParticleSystemRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->Uncull();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->CullIfProcedural();
}

void ParticleSystemRenderer::SetParticleBounds(const AABB& worldBounds)
{
    m_ParticleBounds = worldBounds;
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

void ParticleSystemRenderer::UpdateBoundsJob(RendererUpdateJobData* data, int, const TransformHierarchyHandle* accesses,
                                             int count)
{
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemRenderer* renderer =
            static_cast<ParticleSystemRenderer*>(FindSceneRenderer(accesses[i], kRendererParticleSystem));
        if (renderer == nullptr)
            continue;
        Matrix4x4f world;
        Transform::GetLocalToWorldMatrix(accesses[i], world);
        Matrix4x4f inverse;
        Matrix4x4f::InvertGeneral3D(world, inverse);
        // The particles' box is the world box; the local one is only derived from it.
        AABB local;
        TransformAABB(renderer->m_ParticleBounds, inverse, local);
        StoreRendererTransformInfo(*data, *renderer, world, Transform::GetTransformType(accesses[i]), local);
        renderer->GetTransformCache().worldAABB = renderer->m_ParticleBounds;
        if (data->sceneBounds != nullptr && renderer->IsInScene())
            data->sceneBounds[renderer->GetSceneHandle()] = renderer->m_ParticleBounds;
    }
}

// [SECTION] Stored form
template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kParticleRendererVersion);
    const uint16_t renderModeBefore = m_RenderMode;
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_RenderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Pivot, "m_Pivot");
    enum { kCustomStreamsFlags = 0x800000 };
    transfer.Transfer(m_UseCustomVertexStreams, "m_UseCustomVertexStreams", kCustomStreamsFlags);
    transfer.Align();

    bool readMask = false;
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(kStoredStreamMask))
        {
            int32_t mask = kDefaultVertexStreamMask;
            transfer.Transfer(mask, "m_VertexStreamMask");
            SetVertexStreamsFromMask((uint32_t)mask);
            if (transfer.IsStoredVersionAtMost(kStoredWithoutCustomFlag) && mask != kDefaultVertexStreamMask)
                m_UseCustomVertexStreams = true;
            readMask = true;
        }
    if (!readMask)
    {
        dynamic_array<uint8_t> streams(kMemTempAlloc);
        if (!transfer.IsReading())
        {
            // No copy into an empty array: memcpy's pointers must not be null.
            const int count = GetVertexStreamCount();
            streams.resize_without_fill((size_t)count);
            if (count > 0)
                memcpy(streams.data(), m_VertexStreams, (size_t)count);
        }
        StoredVertexStreams stored{streams};
        transfer.Transfer(stored, "m_VertexStreams");
        transfer.Align();
        // A read that finds no list keeps the one held.
        if (transfer.IsReading() && transfer.DidReadLastField())
            SetVertexStreams(streams.data(), (int)streams.size());
    }
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Mesh1, "m_Mesh1");
    transfer.Transfer(m_Mesh2, "m_Mesh2");
    transfer.Transfer(m_Mesh3, "m_Mesh3");
    if (m_RenderMode != renderModeBefore)
        MarkVertexLayoutStale();
}

MORVA_IMPLEMENT_TRANSFERS(ParticleSystemRenderer)
