/*
 * Keeps the drawing settings, vertex stream list and world bounds of a particle system. Bounds
 * arrive through SetParticleBounds, which marks the renderer as changed, and UpdateBoundsJob then
 * carries them into the transform cache and the scene. The stream list ends with a marker and is
 * compared with an applied copy to tell when the vertex layout must be rebuilt. Visibility changes
 * are passed to the particle system on the same game object, which culls itself or catches up.
 * Transfer reads and writes the stored form and converts the older stream mask.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <math.h>
#include <string.h>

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

    // The streams each bit of the stored mask of older data stood for, lowest bit first.
    struct MaskBitStreams
    {
        uint8_t count;
        uint8_t streams[3];
    };
    // The index is the bit number and the order inside a row is the order in the vertex, so moving
    // an entry would change how older data is read.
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
      m_ParticleBounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f))
{
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
    Reset();
}

ParticleSystemRenderer::~ParticleSystemRenderer() {}

// Makes UpdateBoundsJob the update function for this renderer type; the job data is handled by the
// updater's stock functions.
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
    SetVertexStreams(kDefaultVertexStreams, (int)sizeof(kDefaultVertexStreams));
    m_Mesh = m_Mesh1 = m_Mesh2 = m_Mesh3 = PPtr<Mesh>();
    // An applied list that is empty differs from the default streams just set, so the comparison
    // in IsVertexLayoutStale reports a change as well.
    m_AppliedVertexStreams[0] = kParticleStreamListEnd;
    MarkVertexLayoutStale();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The tests are negated so that NaN is replaced too. The minimum is settled first because the
    // maximum is held against it: minimum 0.8 and maximum 0.5 end as 0.8 and 0.8.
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

// Clamps the count and closes the list with the marker, which needs one element more than
// kMaxVertexStreams when the list is full. A count of zero or less gives an empty list and does
// not read the pointer. The source must not overlap the held list, as memcpy is used.
void ParticleSystemRenderer::SetVertexStreams(const uint8_t* streams, int count)
{
    const int n = count < 0 ? 0 : (count > kMaxVertexStreams ? kMaxVertexStreams : count);
    if (n > 0)
        memcpy(m_VertexStreams, streams, (size_t)n);
    m_VertexStreams[n] = kParticleStreamListEnd;
}

// Expands the bits from lowest to highest: 27 (0x1, 0x2, 0x8 and 0x10) gives position, normal,
// color, TexCoord0 and TexCoord1. Bits above the table are ignored. All fourteen bits together
// make 23 streams, so kMaxVertexStreams must not be smaller than that.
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

bool ParticleSystemRenderer::IsVertexLayoutStale() const
{
    if (m_AppliedUseCustomVertexStreams != m_UseCustomVertexStreams)
        return true;
    const int n = GetVertexStreamCount();
    // The end marker is checked as well, since a shortened list would otherwise match: with
    // position, normal and color applied and only position and normal wanted, the first two
    // entries are equal but the third is not the marker.
    return memcmp(m_AppliedVertexStreams, m_VertexStreams, (size_t)n) != 0 || m_AppliedVertexStreams[n] != kParticleStreamListEnd;
}

void ParticleSystemRenderer::MarkVertexLayoutApplied()
{
    // Copies the whole array, marker included, because the stale test looks for the marker in the
    // applied copy.
    memcpy(m_AppliedVertexStreams, m_VertexStreams, sizeof(m_VertexStreams));
    m_AppliedUseCustomVertexStreams = m_UseCustomVertexStreams;
}

ParticleSystem* ParticleSystemRenderer::GetParticleSystem() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

// The system catches up on the time it missed through Uncull, which does nothing if it was not
// culled.
void ParticleSystemRenderer::BecameVisible()
{
    Super::BecameVisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->Uncull();
}

// This is only a request: CullIfProcedural decides whether the system can go without updates.
void ParticleSystemRenderer::BecameInvisible()
{
    Super::BecameInvisible();
    if (ParticleSystem* system = GetParticleSystem())
        system->CullIfProcedural();
}

// Takes a box in world space. Outside a scene it is only kept, and no update is asked for.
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
        // A transform in the batch may have no particle renderer to update.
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
        // Written after the general store so that the exact box stands in the cache. Going from
        // world to local and back only grows a box under rotation: a square of side 1 turned by 45
        // degrees needs 1.41, and turning that back needs 2.
        renderer->GetTransformCache().worldAABB = renderer->m_ParticleBounds;
        // The scene handle is used as an index, so it is read only for a renderer that is in a
        // scene.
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
    // Kept to notice a read that changes the mode, which makes the vertex layout stale at the end.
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
    // Compiled only for converting reads; the other transfer kinds go straight to the stream list.
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(kStoredStreamMask))
        {
            // Starts at the default so that data without the field still gets a usable set of
            // streams.
            int32_t mask = kDefaultVertexStreamMask;
            transfer.Transfer(mask, "m_VertexStreamMask");
            SetVertexStreamsFromMask((uint32_t)mask);
            // Version 1 has no flag to read, so it is derived: mask 27 leaves it alone, while 31,
            // which adds tangents, turns it on.
            if (transfer.IsStoredVersionAtMost(kStoredWithoutCustomFlag) && mask != kDefaultVertexStreamMask)
                m_UseCustomVertexStreams = true;
            readMask = true;
        }
    if (!readMask)
    {
        // The held list is a fixed array with an end marker, while the stored one carries its own
        // size, so a temporary array stands between them. On reading, SetVertexStreams cuts an
        // overlong list and adds the marker.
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
