// Particle vertex streams end to end: any 40-byte stream list, custom streams on or off,
// every render mode and sort mode, with or without meshes, through the layout builder and one
// geometry job into a chunk with guard bytes on both sides: whatever the list, the layout's
// stride equals its declaration and no vertex or index lands outside the planned range.
//
// Input: byte flags (bit 0 custom streams, bits 1-3 render mode % 6, bit 4 meshes, bits 5-6
// sort mode, bit 7 3D sizes), byte particle count (% 64), 40 bytes of stream list, then
// per-particle values (position, velocity, size, rotation, age; missing bytes read as 0).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
    // Filler for the guard areas. The index buffer uses the same byte doubled, 0xA5A5, and a stray
    // write shows as soon as it leaves any other value.
    const uint8_t kGuard = 0xA5;
    // Counted in elements of each buffer: 256 bytes on either side of the vertices, but 256
    // indices, thus 512 bytes, on either side of the indices.
    const size_t kGuardBytes = 256;
    // Built once at start-up and shared by all inputs, so a run must leave them unchanged.
    Mesh* s_Meshes[2];

    float FuzzFloat(fuzz::Input& input)
    {
        // Small finite values mostly, any bit pattern sometimes.
        const uint32_t bits = input.U32();
        // One value in sixteen takes this path, for instance 0x7F80000F, which is a NaN.
        if ((bits & 0xF) == 0xF)
        {
            float any;
            memcpy(&any, &bits, 4);
            return any;
        }
        // Dividing by 2 to the 28th maps the signed range to -8 to 8: 0x10000000 gives 1, and
        // missing input gives 0.
        return (float)(int32_t)bits / 268435456.0f;
    }

    // Builds a zigzag strip in which each run of three neighbouring vertices is a triangle: 24
    // vertices give 22 triangles and 66 indices.
    Mesh* MakeFuzzMesh(uint32_t vertices)
    {
        Mesh* mesh = static_cast<Mesh*>(
            Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions(vertices);
        std::vector<Vector3f> normals(vertices, Vector3f(0, 0, 1));
        for (uint32_t i = 0; i < vertices; ++i)
            positions[i] = Vector3f((float)i, (float)(i & 1), 0.0f);
        mesh->SetVertices(positions.data(), vertices);
        mesh->SetNormals(normals.data(), vertices);
        std::vector<uint16_t> indices;
        // Written as i + 2 because vertices - 2 would wrap for fewer than two vertices.
        for (uint32_t i = 0; i + 2 < vertices; ++i)
        {
            indices.push_back((uint16_t)i);
            indices.push_back((uint16_t)(i + 1));
            indices.push_back((uint16_t)(i + 2));
        }
        mesh->SetIndices(indices.data(), (uint32_t)indices.size(), 0, kMeshTopologyTriangles, kSetIndices16Bit);
        return mesh;
    }

    // Aborts instead of returning an error, so the fuzzer records the input as a crash.
    void Require(bool ok, const char* what)
    {
        if (ok)
            return;
        fprintf(stderr, "particle vertex streams: %s\n", what);
        abort();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    s_Meshes[0] = MakeFuzzMesh(24);
    // At most 63 particles of 1000 vertices make 63000, which 16-bit indices can still address.
    s_Meshes[1] = MakeFuzzMesh(1000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t flags = input.Byte();
    const size_t count = input.Byte() % 64;
    size_t taken = 0;
    const uint8_t* list = input.Take(40, taken);
    uint8_t streams[40];
    // Fills the whole list first, so that a short input leaves no uninitialised stack bytes in the
    // 40 entries handed on.
    memset(streams, ParticleSystemRenderer::kMaxVertexStreams, sizeof(streams));
    memcpy(streams, list, taken);

    GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", nullptr);
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponent(*go, TypeOf<ParticleSystem>()));
    ParticleSystemRenderer* renderer = go->QueryComponent<ParticleSystemRenderer>();
    if (system == nullptr || renderer == nullptr)
    {
        DestroyObjectImmediate(go);
        return 0;
    }
    system->Stop(false);
    system->RemoveFromManager();
    system->GetState().emitterScale = Vector3f(1, 1, 1);
    renderer->m_UseCustomVertexStreams = (flags & 1) != 0;
    // Raw values 6 and 7 wrap round to modes 0 and 1.
    renderer->m_RenderMode = (uint16_t)(((flags >> 1) & 7) % 6);
    renderer->m_SortMode = (uint16_t)((flags >> 5) & 3);
    renderer->SetVertexStreams(streams, 40);
    if ((flags & 0x10) != 0)
    {
        renderer->m_Mesh = s_Meshes[0];
        renderer->m_Mesh1 = s_Meshes[1];
    }
    // The fields above are written directly, as a load would leave them, so this step has to
    // follow all of them.
    renderer->AwakeAfterLoad(0);

    ParticleSystemParticles& p = system->GetParticles();
    if ((flags & 0x80) != 0)
        p.Enable3DSize();
    p.Resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            p.position[axis][i] = FuzzFloat(input);
            p.velocity[axis][i] = FuzzFloat(input);
            p.animatedVelocity[axis][i] = 0.0f;
            if (p.uses3DSize)
                p.size[axis][i] = FuzzFloat(input);
        }
        // Runs with 3D sizes too, replacing the x size read in the loop. A particle therefore uses
        // 10 input words without 3D sizes and 13 with them.
        p.size[0][i] = FuzzFloat(input);
        p.rotation[2][i] = FuzzFloat(input);
        // Ordinary values span -800 to 800, so ages outside 0 to 100 are covered.
        p.agePercent[i] = FuzzFloat(input) * 100.0f;
        p.randomSeed[i] = input.U32();
        p.color[i] = ColorRGBA32(255, 255, 255, 255);
        p.invStartLifetime[i] = 1.0f;
    }

    UpdateVertexFormat(*renderer);
    const ParticleVertexLayout& layout = renderer->GetVertexLayout();
    // The stride is recomputed from copies of the mask and formats, leaving the renderer's layout
    // alone. It must agree because the chunk below is sized by it.
    uint32_t mask = layout.channelMask;
    VertexChannelFormatAndDimension formats[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
        formats[c] = VertexChannelFormatAndDimension{layout.channels[c].format, layout.channels[c].dimension};
    Require(ComputeChannelOffsets(mask, formats) == layout.stride, "the stride is not the declaration's");

    ParticleGeometryJobBlock* block = AllocateGeometryJobBlock(1);
    ParticleGeometryJob& job = block->Jobs()[0];
    // The job's own reference, which must be gone again by the count check at the end.
    p.AddReference();
    job.particles = &p;
    job.modules = &system->GetModules();
    CopyRenderSettings(job, *renderer);
    ParticleCameraInfo camera;
    camera.worldToCamera = Matrix4x4f::identity;
    camera.velocity = Vector3f(0, 0, 1);
    // This bit is also the middle bit of the render mode: modes 0 and 1 meet both cameras, 2 and 3
    // only the orthographic one, 4 and 5 only the perspective one.
    camera.orthographic = (flags & 4) != 0;
    camera.nearClip = 0.3f;
    camera.viewWidth = 2.0f;
    SetupGeometryJob(*renderer, *system, camera, job);
    // Outside mesh mode there are four vertices per particle, with the count rounded up to a
    // multiple of four: 5 particles plan 8, so 32 vertices, and no indices. Mesh mode without a
    // mesh keeps both at zero.
    uint32_t vertices = 0, indices = 0;
    if (renderer->m_RenderMode == kParticleRenderMesh && renderer->GetMeshCount() > 0)
    {
        Mesh* meshes[4] = {};
        const uint16_t* converted[4] = {};
        uint32_t convertedCounts[4] = {};
        for (int m = 0; m < renderer->GetMeshCount(); ++m)
            meshes[m] = renderer->GetCachedMesh(m);
        PlanMeshBatches(meshes, converted, convertedCounts, renderer->m_SortMode != 0, p, job.meshBatches);
        // Batch ends are running totals, so the last batch holds the size of the whole plan; with
        // no batch there is no last entry to read.
        if (job.meshBatches.batchCount > 0)
        {
            vertices = job.meshBatches.batchEndVertex[job.meshBatches.batchCount - 1];
            indices = job.meshBatches.batchEndIndex[job.meshBatches.batchCount - 1];
        }
    }
    else if (renderer->m_RenderMode != kParticleRenderMesh)
        vertices = 4 * (uint32_t)((count + 3) & ~(size_t)3);

    // With nothing planned the two guards still stand, touching each other, and the job gets null
    // pointers instead.
    std::vector<uint8_t> chunk(2 * kGuardBytes + (size_t)vertices * layout.stride, kGuard);
    std::vector<uint16_t> index(2 * kGuardBytes + indices, 0xA5A5);
    DynamicVBOGeometryJobInstruction& request = block->Requests()[0];
    request = DynamicVBOGeometryJobInstruction{vertices != 0 ? chunk.data() + kGuardBytes : nullptr,
                                               indices != 0 ? index.data() + kGuardBytes : nullptr, vertices, indices,
                                               layout.stride, 0};
    ParticleGeometryJobFunc(&request);
    // The job and request references point into this block and must not be used after it.
    FreeGeometryJobBlock(block->Requests());
    // Walks inwards from both ends at once; the buffers hold at least both guards, so the indexing
    // stays in bounds.
    for (size_t i = 0; i < kGuardBytes; ++i)
    {
        Require(chunk[i] == kGuard && chunk[chunk.size() - 1 - i] == kGuard, "a vertex outside the range");
        Require(index[i] == 0xA5A5 && index[index.size() - 1 - i] == 0xA5A5, "an index outside the range");
    }
    // The particles belong to the system, so the count is read before the game object is
    // destroyed.
    Require(p.GetReferenceCount() == 1, "the job kept its reference");
    DestroyObjectImmediate(go);
    return 0;
}
