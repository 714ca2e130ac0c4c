/*
 * Spawns legacy particles on the vertices or triangles of a mesh's first sub-mesh. InitParticles
 * asks AcquireMesh for a usable mesh, points a MeshReader at its vertex and index data, then draws
 * energy, position, velocity and spin for each new particle from a generator shared by the class.
 * AcquireMesh keeps its verdict on the mesh in m_MeshState and links m_MeshUser to it; mesh
 * messages, the destruction callback and a read from storage set the state back to unchecked, so
 * the data is examined again before the next spawn. The spawning loop depends on that examination,
 * since it reads indices without testing them.
 */
#include "Runtime/ParticleSystem/Legacy/MeshParticleEmitter.h"

#include <math.h>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Mesh/Base/VertexChannels.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(MeshParticleEmitter, 87, &MeshParticleEmitter::InitializeClass, nullptr,
                              &MeshParticleEmitter::CleanupClass);

namespace
{
    constexpr float kNormalEpsilon = 1e-5f;

    // One sequence serves every mesh emitter: each InitParticles call continues it and stores it
    // back, so an emitter's draws depend on what spawned before it.
    RandomGenerator s_MeshRandom(kLegacyMeshSeed);

    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length2 = SqrMagnitude(v);
        // The epsilon is compared with the squared length, so vectors shorter than about 0.0032
        // become zero instead of being divided by a tiny length.
        return length2 > kNormalEpsilon ? v / sqrtf(length2) : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // last is the position of the triangle's third index and must be at least 2.
    bool IsDegenerate(const uint16_t* indices, uint32_t last)
    {
        const uint16_t a = indices[last - 2], b = indices[last - 1], c = indices[last];
        return a == b || b == c || a == c;
    }

    void OnMeshParticleEmitterMeshModified(Object* receiver, int, MessageData&)
    {
        static_cast<MeshParticleEmitter*>(receiver)->OnMeshModified();
    }

    void OnMeshParticleEmitterFilterChanged(Object* receiver, int, MessageData&)
    {
        static_cast<MeshParticleEmitter*>(receiver)->OnMeshFilterChanged();
    }
}

RandomGenerator& GetLegacyMeshRandom() { return s_MeshRandom; }

// The first sub-mesh's vertices and indices, read one vertex or triangle at a time.
struct MeshParticleEmitter::MeshReader
{
    // These point into the mesh's own data and own nothing, so a reader is filled, used and
    // dropped within one call and never kept across a mesh change.
    const uint8_t* positions = nullptr;
    uint32_t positionStride = 0;
    const uint8_t* normals = nullptr;  // null without a float normal channel
    uint32_t normalStride = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    int32_t topology = kMeshTopologyTriangles;
    uint32_t vertexCount = 0;

    Vector3f Position(uint32_t vertex) const
    {
        Vector3f p;
        // Copied bytewise because the stride of an interleaved vertex need not suit the alignment
        // of a Vector3f.
        __builtin_memcpy(&p, positions + vertex * positionStride, sizeof(p));
        return p;
    }
    bool HasNormals() const { return normals != nullptr; }
    Vector3f Normal(uint32_t vertex) const
    {
        Vector3f n;
        __builtin_memcpy(&n, normals + vertex * normalStride, sizeof(n));
        return n;
    }

    // False when there is nothing to spawn on: no sub-mesh, no vertices, no indices, or positions
    // that are not three floats. The indices themselves are judged by TrianglesUsable.
    bool Read(const Mesh& mesh)
    {
        if (mesh.GetSubMeshCount() < 1 || mesh.GetVertexCount() == 0)
            return false;
        const SubMesh& subMesh = mesh.GetSubMesh(0);
        if (subMesh.indexCount == 0)
            return false;
        const VertexData& vertices = mesh.GetVertexData();
        const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
        if (!vertices.HasChannel(kShaderChannelVertex) || position.format != kChannelFormatFloat || position.dimension != 3)
            return false;
        positions = static_cast<const uint8_t*>(vertices.GetChannelPointer(kShaderChannelVertex));
        positionStride = vertices.GetChannelStride(kShaderChannelVertex);
        // Normals are optional. In another format they count as absent, and particles then start
        // without a velocity along the normal.
        if (vertices.HasChannel(kShaderChannelNormal) && vertices.GetChannel(kShaderChannelNormal).format == kChannelFormatFloat &&
            vertices.GetChannel(kShaderChannelNormal).dimension == 3)
        {
            normals = static_cast<const uint8_t*>(vertices.GetChannelPointer(kShaderChannelNormal));
            normalStride = vertices.GetChannelStride(kShaderChannelNormal);
        }
        vertexCount = mesh.GetVertexCount();
        indices = mesh.GetSubMeshIndexData(0);
        indexCount = subMesh.indexCount;
        topology = subMesh.topology;
        return positions != nullptr;
    }

    // Triangle spawning reads indices: each must name a vertex, a list needs a triangle and a
    // strip a whole one.
    bool TrianglesUsable() const
    {
        // Other topologies pass because the spawning loop never reads their indices.
        if (topology != kMeshTopologyTriangles && topology != kMeshTopologyTriangleStrip)
            return true;
        if (indices == nullptr || indexCount < 3)
            return false;
        // This visits every index, which is affordable because AcquireMesh keeps the result until
        // the mesh changes.
        for (uint32_t i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount)
                return false;
        if (topology == kMeshTopologyTriangles)
            return true;
        // One whole triangle is enough, but it is essential: the search in InitParticles repeats
        // until it meets one and would not end in a strip of degenerate triangles.
        for (uint32_t e = 2; e < indexCount; ++e)
            if (!IsDegenerate(indices, e))
                return true;
        return false;
    }
};

MeshParticleEmitter::MeshParticleEmitter(MemLabelIdentifier label, CreationMode mode) : ParticleEmitter(label, mode)
{
    // The callback receives only the node, and owner leads it back to this emitter.
    m_MeshUser.owner = this;
    m_MeshUser.meshDestroyed = &MeshParticleEmitter::OnLinkedMeshDestroyed;
}

// The node is a member, so it must leave the mesh before its memory goes. CleanupBeforeDestroy
// normally unlinks it earlier.
MeshParticleEmitter::~MeshParticleEmitter() { m_MeshUser.Unlink(); }

void MeshParticleEmitter::ReseedRandom() { s_MeshRandom.SetSeed(kLegacyMeshSeed); }

void MeshParticleEmitter::InitializeClass()
{
    GetEngineCallbacks().levelWasLoaded.Register(&MeshParticleEmitter::ReseedRandom);
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(*::TypeOf<MeshParticleEmitter>(), EngineMessages::OnMeshFilterChanged,
                                     &OnMeshParticleEmitterFilterChanged, nullptr);
    messages.RegisterMessageCallback(*::TypeOf<MeshParticleEmitter>(), EngineMessages::OnDidModifyMesh,
                                     &OnMeshParticleEmitterMeshModified, nullptr);
    messages.RegisterMessageCallback(*::TypeOf<MeshParticleEmitter>(), EngineMessages::OnDidModifyMeshDelete,
                                     &OnMeshParticleEmitterMeshModified, nullptr);
}

void MeshParticleEmitter::CleanupClass()
{
    GetEngineCallbacks().levelWasLoaded.Unregister(&MeshParticleEmitter::ReseedRandom);
}

void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

void MeshParticleEmitter::CleanupBeforeDestroy()
{
    m_MeshUser.Unlink();
    Super::CleanupBeforeDestroy();
}

void MeshParticleEmitter::OnMeshFilterChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponent<MeshFilter>() : nullptr;
    // Only the reference changes here. AcquireMesh notices the new ID on the next spawn, then
    // moves the link and examines the new mesh.
    if (filter != nullptr && filter->GetSharedMeshID() != m_Mesh.GetInstanceID())
        m_Mesh.SetInstanceID(filter->GetSharedMeshID());
}

void MeshParticleEmitter::OnMeshModified() { m_MeshState = kMeshUnchecked; }

void MeshParticleEmitter::OnLinkedMeshDestroyed(MeshUserNode& node)
{
    static_cast<MeshParticleEmitter*>(node.owner)->m_MeshState = kMeshUnchecked;
}

Mesh* MeshParticleEmitter::AcquireMesh()
{
    Mesh* mesh = m_Mesh;
    const InstanceID id = mesh != nullptr ? mesh->GetInstanceID() : kInstanceIDNone;
    // The link is tested besides the ID because a mesh can go away and another object appear under
    // the same ID; the old verdict must not carry over to it. Without a mesh this block runs on
    // each call and just leaves the node unlinked.
    if (id != m_CheckedMeshID || !m_MeshUser.IsLinked())
    {
        m_MeshUser.Unlink();
        if (mesh != nullptr)
            mesh->AddUser(m_MeshUser);
        m_CheckedMeshID = id;
        m_MeshState = kMeshUnchecked;
    }
    if (mesh != nullptr && m_MeshState == kMeshUnchecked)
    {
        MeshReader reader;
        // Three verdicts: unreadable vertices rule the mesh out, bad indices still allow spawning
        // on vertices, and otherwise every way of spawning is open.
        m_MeshState = !reader.Read(*mesh) ? kMeshUnusable : reader.TrianglesUsable() ? kMeshUsable : kMeshVerticesOnly;
    }
    // The state is judged apart from the settings, so switching m_InterpolateTriangles or
    // m_Systematic takes effect without examining the mesh again.
    if (mesh == nullptr || m_MeshState == kMeshUnusable)
        return nullptr;
    // Only triangle spawning reads the indices.
    if (m_MeshState == kMeshVerticesOnly && m_InterpolateTriangles && !m_Systematic)
        return nullptr;
    return mesh;
}

void MeshParticleEmitter::InitParticles(dynamic_array<Particle>& particles, const Vector3f& velocity,
                                        const Matrix3x3f& orientation, size_t first)
{
    TimeManager* time = GetTimeManagerIfExists();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Local copies keep the loop's state out of reach of the particle stores.
    RandomGenerator random = s_MeshRandom;
    ParticleFrameInfo info = GetFrameInfo();
    // The destructor stores the results on both ways out, the early return for an unusable mesh
    // and the normal end. It is declared after random and info, so it runs while they are still
    // alive. Of the frame info only the bounds go back, as nothing else is changed in the copy.
    struct WriteBack
    {
        ParticleFrameInfo& target;
        const ParticleFrameInfo& bounds;
        RandomGenerator& shared;
        const RandomGenerator& local;
        ~WriteBack()
        {
            target.minBounds = bounds.minBounds;
            target.maxBounds = bounds.maxBounds;
            shared = local;
        }
    } writeBack{GetFrameInfo(), info, s_MeshRandom, random};

    Transform* transform = GetTransformPtr();
    Matrix3x3f toEmitter = orientation;  // M · S: vertex positions
    if (transform != nullptr)
        toEmitter *= transform->GetWorldScaleMatrix();
    // The inverse transpose keeps normals perpendicular to a surface under uneven scale: with a
    // scale of (2, 1, 1) the normal (1, 1, 0) turns into (0.5, 1, 0), before normalising. A
    // singular matrix leads to a zero normal and so to no speed along it.
    Matrix3x3f normalMatrix = toEmitter;
    normalMatrix.InvertTranspose();  // zero when singular

    // Spawning at a point with an optional normal, after the energy was drawn.
    const auto place = [&](Particle& p, const Vector3f& point, const Vector3f* normal) {
        p.position = DrawPathPoint(random, velocity, dt) + MultiplyLegacy(toEmitter, point);
        const Vector3f n = normal != nullptr ? NormalizeOrZero(MultiplyLegacy(normalMatrix, *normal)) : Vector3f(0.0f, 0.0f, 0.0f);
        // Drawn even without a normal, so the random sequence advances alike for meshes with and
        // without them. Changing the order of the draws in this lambda changes what a given seed
        // produces.
        const float normalSpeed = LegacyRange(random, m_MinNormalVelocity, m_MaxNormalVelocity);
        p.velocity = velocity + n * normalSpeed;
        // The random part is turned by orientation alone, so the transform's scale stretches the
        // spawn shape but not these speeds.
        p.velocity = p.velocity + MultiplyLegacy(orientation, DrawRandomVelocity(random));
        InitParticleSpin(random, p);
    };

    Mesh* mesh = AcquireMesh();
    MeshReader reader;
    // AcquireMesh may have answered from its stored state without reading, so the reader is filled
    // here in any case.
    if (mesh == nullptr || !reader.Read(*mesh))
    {
        // Unusable: one fixed vertex at the emitter, without a normal.
        for (size_t i = first; i < particles.size(); ++i)
        {
            InitParticleEnergy(random, particles[i], dt);
            place(particles[i], Vector3f(0.0f, 0.0f, 0.0f), nullptr);
            info.Encapsulate(particles[i].position);
        }
        return;
    }

    const auto atVertex = [&](Particle& p, uint32_t vertex) {
        // Energy has to be drawn before place runs. For a random vertex the index is an argument
        // and is therefore drawn before the energy, while the triangle branches draw the energy
        // first.
        InitParticleEnergy(random, p, dt);
        const Vector3f normal = reader.HasNormals() ? reader.Normal(vertex) : Vector3f(0.0f, 0.0f, 0.0f);
        place(p, reader.Position(vertex), reader.HasNormals() ? &normal : nullptr);
    };
    // Even over the triangle's area, with the normals blended the same way.
    const auto onTriangle = [&](Particle& p, uint32_t i0, uint32_t i1, uint32_t i2) {
        float a = random.GetFloat();
        float b = random.GetFloat();
        // Two free weights cover a parallelogram; folding the far half back keeps all three
        // weights in 0..1 and the spread even. For example 0.8 and 0.6 become 0.2 and 0.4, leaving
        // c = 0.4.
        if (a + b > 1.0f)
        {
            a = 1.0f - a;
            b = 1.0f - b;
        }
        const float c = 1.0f - a - b;
        const Vector3f point = reader.Position(i0) * a + reader.Position(i1) * b + reader.Position(i2) * c;
        Vector3f normal(0.0f, 0.0f, 0.0f);
        if (reader.HasNormals())
            normal = reader.Normal(i0) * a + reader.Normal(i1) * b + reader.Normal(i2) * c;
        // The blended normal is generally shorter than 1; place normalises it after the
        // transformation.
        place(p, point, reader.HasNormals() ? &normal : nullptr);
    };

    for (size_t i = first; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        if (m_Systematic)
        {
            // The cursor lives on between calls, so the next batch goes on where this one stopped.
            // It is checked before use because the mesh may have fewer vertices by now.
            if (m_VertexCursor < 0 || static_cast<uint32_t>(m_VertexCursor) >= reader.vertexCount)
                m_VertexCursor = 0;
            atVertex(p, static_cast<uint32_t>(m_VertexCursor));
            if (static_cast<uint32_t>(++m_VertexCursor) >= reader.vertexCount)
                m_VertexCursor = 0;
        }
        else if (m_InterpolateTriangles)
        {
            if (reader.topology == kMeshTopologyTriangles)
            {
                InitParticleEnergy(random, p, dt);
                // Indices beyond the last whole triple are ignored: 8 indices give t = 0 or 1. The
                // division cannot give 0, since AcquireMesh turned away lists with fewer than
                // three indices.
                const uint32_t t = random.Get() % (reader.indexCount / 3);
                onTriangle(p, reader.indices[3 * t], reader.indices[3 * t + 1], reader.indices[3 * t + 2]);
            }
            else if (reader.topology == kMeshTopologyTriangleStrip)
            {
                InitParticleEnergy(random, p, dt);
                // Each index from the third on ends one triangle of the strip, so 6 indices give 4
                // triangles and e runs from 2 to 5.
                const uint32_t span = reader.indexCount - 2;
                uint32_t e = 2 + random.Get() % span;
                // Degenerate triangles join strips: walk on from a new start to a whole one.
                while (IsDegenerate(reader.indices, e))
                {
                    uint32_t l = 2 + random.Get() % span;
                    while (l < reader.indexCount && IsDegenerate(reader.indices, l))
                        ++l;
                    // If the walk ran off the end, e stays on a degenerate triangle and the loop
                    // draws a new start. It ends because a start at or before a whole triangle
                    // always finds one.
                    if (l < reader.indexCount)
                        e = l;
                }
                onTriangle(p, reader.indices[e - 2], reader.indices[e - 1], reader.indices[e]);
            }
            else
                continue;  // lines and points spawn nothing: the record stays zero-filled
        }
        else
            atVertex(p, random.Get() % reader.vertexCount);
        // Reached only by particles that were placed; a record skipped above must not pull the
        // bounds to its zero position.
        info.Encapsulate(p.position);
    }
}

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that remaps references needs only the mesh reference, so the plain values are left
    // out.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Mesh, "m_Mesh");
    else
    {
        transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
        transfer.Transfer(m_Systematic, "m_Systematic");
        // Pads after the two flags, so the floats start aligned. The order of these calls is the
        // stored layout.
        transfer.Align();
        transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
        transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
        transfer.Transfer(m_Mesh, "m_Mesh");
        // The reference may name another mesh now, so the verdict on the previous one is dropped.
        if (transfer.IsReading())
            m_MeshState = kMeshUnchecked;
    }
}
MORVA_IMPLEMENT_TRANSFERS(MeshParticleEmitter)
