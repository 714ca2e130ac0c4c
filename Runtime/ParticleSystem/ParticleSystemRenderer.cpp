#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Renderers/RendererUpdater.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(ParticleSystemRenderer, 199, &ParticleSystemRenderer::InitializeClass, nullptr, nullptr);

namespace
{
    const uint8_t kDefaultVertexStreams[] = {kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor,
                                             kParticleStreamTexCoord0};
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label, CreationMode mode)
    : Renderer(label, mode, kRendererParticleSystem), m_VertexStreams(kMemParticles),
      m_ParticleBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f))
{
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
    Reset();
}

ParticleSystemRenderer::~ParticleSystemRenderer() {}

void ParticleSystemRenderer::InitializeClass()
{
    GetRendererUpdater().RegisterRendererType(kRendererParticleSystem, &UpdateBoundsJob, &RendererUpdater::CreateJobData,
                                              &RendererUpdater::CreateJobDataForRenderer, &RendererUpdater::DestroyJobData);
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
    m_VertexStreams.clear();
    for (uint8_t stream : kDefaultVertexStreams)
        m_VertexStreams.push_back(stream);
    m_Mesh = m_Mesh1 = m_Mesh2 = m_Mesh3 = PPtr<Mesh>();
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
    transfer.SetVersion(3);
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
    transfer.Transfer(m_UseCustomVertexStreams, "m_UseCustomVertexStreams");
    transfer.Align();
    // Stored terminated by the end marker; at most 39 streams are kept.
    dynamic_array<uint8_t> streams(kMemTempAlloc);
    if (!transfer.IsReading())
    {
        streams = m_VertexStreams;
        streams.push_back(kParticleStreamEnd);
    }
    transfer.Transfer(streams, "m_VertexStreams");
    transfer.Align();
    if (transfer.IsReading())
    {
        m_VertexStreams.clear();
        for (size_t i = 0; i < streams.size() && streams[i] != kParticleStreamEnd && i < (size_t)kMaxVertexStreams; ++i)
            m_VertexStreams.push_back(streams[i]);
    }
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Mesh1, "m_Mesh1");
    transfer.Transfer(m_Mesh2, "m_Mesh2");
    transfer.Transfer(m_Mesh3, "m_Mesh3");
}

MORVA_IMPLEMENT_TRANSFERS(ParticleSystemRenderer)
