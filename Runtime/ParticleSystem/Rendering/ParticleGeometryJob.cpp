/*
 * Turns live particles into vertices in two phases that share one record per request. At set-up,
 * CopyRenderSettings and SetupGeometryJob snapshot renderer, system and camera into a record of
 * the block from AllocateGeometryJobBlock. ParticleGeometryJobFunc later finds that record through
 * the request's jobValue, allocates scratch, lets ComputeParticleJobConstants fill it with draw
 * order, colours, sizes and sheet frames, and passes it to the quad or mesh writer. Scratch arrays
 * are padded to whole groups of four particles. FreeGeometryJobBlock must come after the last job,
 * because requests and records live in the same allocation.
 */
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Rendering/ParticleQuads.h"

// Column-vector convention: the product applies b first, then a. The result is built in a local,
// so the caller may assign it to one of the operands.
Matrix4x4f ParticleMatrixProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) =
                a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c) + a.Get(r, 3) * b.Get(3, c);
    return out;
}

namespace
{
    // Uses the upper 3x3 only, so translation is ignored: right for directions and velocities, not
    // for points.
    Vector3f GeometryJobMul3(const Matrix4x4f& m, const Vector3f& v)
    {
        return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
    }

    // A vector no longer than 1e-5 becomes zero instead of being divided by a tiny length, so
    // callers can get a zero axis back.
    Vector3f GeometryJobNormalize(const Vector3f& v)
    {
        const float length = sqrtf(SqrMagnitude(v));
        return length > 1e-5f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
    }

    // 5 becomes 8, 8 stays 8 and 0 stays 0.
    size_t RoundUpTo4(size_t n) { return (n + 3) & ~(size_t)3; }
}

void CopyRenderSettings(ParticleGeometryJob& job, const ParticleSystemRenderer& renderer)
{
    ParticleRenderSettings& s = job.renderSettings;
    s.renderMode = renderer.m_RenderMode;
    s.sortMode = renderer.m_SortMode;
    s.minParticleSize = renderer.m_MinParticleSize;
    s.maxParticleSize = renderer.m_MaxParticleSize;
    s.cameraVelocityScale = renderer.m_CameraVelocityScale;
    s.velocityScale = renderer.m_VelocityScale;
    s.lengthScale = renderer.m_LengthScale;
    s.sortingFudge = renderer.m_SortingFudge;
    s.normalDirection = renderer.m_NormalDirection;
    s.renderAlignment = renderer.m_RenderAlignment;
    s.pivot = renderer.m_Pivot;
    s.useCustomVertexStreams = renderer.m_UseCustomVertexStreams;
    s.layout = renderer.GetVertexLayout();
    s.maxMeshExtent = renderer.GetMaxMeshExtent();
    for (int i = 0; i < ParticleSystemRenderer::kMaxParticleMeshes; ++i)
        s.meshes[i] = renderer.GetCachedMesh(i);
}

void SetupGeometryJob(const ParticleSystemRenderer& renderer, ParticleSystem& system, const ParticleCameraInfo& camera,
                      ParticleGeometryJob& job)
{
    // Changes the system's own particle buffer, so it has to happen at set-up, before a job reads
    // that buffer.
    if (renderer.m_RenderMode == kParticleRenderMesh && !system.GetParticles().usesAxisOfRotation)
        system.GetParticles().EnableAxisOfRotation();
    const ParticleSystemState& state = system.GetState();
    const bool world = system.GetReadOnlyState().moveWithTransform == kParticleSimulationWorld;
    // Every simulation space other than world goes through the state's localToWorld; world-space
    // particles already are where they are drawn.
    job.particleToWorld = world ? Matrix4x4f::identity : state.localToWorld;
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (GameObject* go = system.GetGameObjectPtr())
        if (Transform* transform = go->QueryComponent<Transform>())
            rotation = transform->GetRotation();
    // Rotation only, without position or scale; it stays the identity when the system has no game
    // object or transform.
    job.localAlignment.SetTR(Vector3f(0.0f, 0.0f, 0.0f), rotation);

    // Row 2 of the combined matrix gives view-space z, so a point's depth needs one dot product
    // plus the constant in depthPlane[3].
    const Matrix4x4f depth = ParticleMatrixProduct(camera.worldToCamera, job.particleToWorld);
    for (int c = 0; c < 4; ++c)
        job.depthPlane[c] = depth.Get(2, c);

    // All four limits start at zero because only one pair is filled below: the constants for an
    // orthographic camera, the per-depth factors for a perspective one.
    job.minSizePerDepth = job.maxSizePerDepth = job.minSizeConstant = job.maxSizeConstant = 0.0f;
    float* minimum;
    float* maximum;
    float scale;
    if (camera.orthographic)
    {
        minimum = &job.minSizeConstant;
        maximum = &job.maxSizeConstant;
        scale = camera.viewWidth;
    }
    else
    {
        minimum = &job.minSizePerDepth;
        maximum = &job.maxSizePerDepth;
        // View depth is negative in front of the camera, so the negative scale makes factor times
        // depth positive. With viewWidth 2 and nearClip 0.5 the scale is -4; a maximum of 0.5
        // gives -2, which at depth -10 allows a size of 20, half the view width of 40 there. A
        // zero nearClip gives infinity or NaN, which the finite checks below catch.
        scale = -camera.viewWidth / camera.nearClip;
    }
    *minimum = renderer.m_MinParticleSize * scale;
    *maximum = renderer.m_MaxParticleSize * scale;
    // A limit without a finite value: no minimum, and -1 for no maximum.
    if (!isfinite(*minimum))
        *minimum = 0.0f;
    if (!isfinite(*maximum))
        *maximum = -1.0f;

    job.worldToCamera = camera.worldToCamera;
    // A view matrix that cannot be inverted falls back to the identity, so cameraToWorld holds
    // usable numbers in either case.
    if (!Matrix4x4f::InvertGeneral3D(job.worldToCamera, job.cameraToWorld))
        job.cameraToWorld = Matrix4x4f::identity;
    job.particleToCamera = ParticleMatrixProduct(job.worldToCamera, job.particleToWorld);
    // Still in world space here; ComputeParticleJobConstants turns it into camera space in place.
    job.cameraVelocity = camera.velocity;
    job.emitterScale = state.emitterScale;

    const UVModule& uv = system.GetModules().uv;
    // A disabled sheet counts as 1 x 1, which keeps the later divisions by the tile counts valid.
    const uint32_t tilesX = uv.enabled ? uv.GetRecordTilesX() : 1u;
    const uint32_t tilesY = uv.enabled ? uv.GetRecordTilesY() : 1u;
    // Replaces the two tile fields and keeps the other bits, including the caller's bit 31. A 4 x
    // 2 sheet packs as 4 | (2 << 12) = 0x2004. The counts are not masked, so each must fit in 12
    // bits.
    job.flags = (job.flags & ~(kParticleFlagTilesXMask | kParticleFlagTilesYMask)) | tilesX |
                (tilesY << kParticleFlagTilesYShift);
    // A meshCount of zero selects the quad path in the job, so mesh batches must be planned after
    // this call. The old contents are wiped without being released, so the record must not hold
    // mesh references yet.
    memset(&job.meshBatches, 0, sizeof(job.meshBatches));
}

// The keys array needs room for the count rounded up to 4, not just for the count. Each entry
// keeps the particle's index in the buffer; the particles themselves are not moved.
void SortParticlesForRendering(const ParticleGeometryJob& job, const ParticleSystemParticles& p, ParticleSortKey* keys)
{
    const size_t count = p.GetParticleCount();
    if (count == 0)
        return;
    const int mode = job.renderSettings.sortMode;
    if (mode == kParticleSortByDistance)
    {
        const Matrix4x4f& m = job.particleToCamera;
        // The view z axis expressed in particle space. Normalizing it removes the scale of the
        // particle matrix, so the keys are distances along the view direction.
        Vector3f d(m.Get(2, 0), m.Get(2, 1), m.Get(2, 2));
        d = GeometryJobNormalize(d);
        Matrix4x4f inverse;
        if (!Matrix4x4f::InvertGeneral3D(m, inverse))
            inverse = Matrix4x4f::identity;
        // The inverse's translation column is the camera's position in particle space. With w
        // below, depth equals dot(d, particle - camera): for d = (0, 0, 1), a camera at z = 5 and
        // a particle at z = 2 give -3.
        const Vector3f cameraPosition(inverse.Get(0, 3), inverse.Get(1, 3), inverse.Get(2, 3));
        const float w = -Dot(d, cameraPosition);
        // Always negative: on or behind the camera plane (and NaN) sorts as nearest.
        const float nearest = -1.0f / 8388608.0f;
        for (size_t i = 0; i < count; ++i)
        {
            const float depth = d.x * p.position[0][i] + d.y * p.position[1][i] + d.z * p.position[2][i] + w;
            // The comparison is false for NaN, which therefore takes the nearest value; a NaN key
            // would break the consistent ordering a sort relies on.
            keys[i] = ParticleSortKey{(uint32_t)i, depth < nearest ? depth : nearest};
        }
    }
    else
    {
        for (size_t i = 0; i < count; ++i)
        {
            const float age = p.agePercent[i];
            // At an age of 30 percent the key is 70 for oldest-in-front and 30 for the other modes
            // that reach this branch. Ages above 100 clamp to 0 in the reversed form.
            keys[i] = ParticleSortKey{(uint32_t)i, mode == kParticleSortOldestInFront ? fmaxf(100.0f - age, 0.0f) : age};
        }
    }
    IntroSort(keys, keys + count, count);
    // Padding follows the sort so the duplicates stay at the end. With 5 particles, entries 5 to 7
    // repeat entry 4.
    for (size_t i = count; i < RoundUpTo4(count); ++i)
        keys[i] = keys[count - 1];
}

// Works on copies in the job's scratch, so the lifetime and speed modules change what is drawn and
// not the simulated particles. The by-speed modules run second, on the output of the first ones.
void ParticleSystem::PrepareRenderColorsAndSizes(const ParticleSystemModules& modules, const ParticleSystemParticles& p,
                                                 ParticleJobArrays& arrays)
{
    const size_t count = p.GetParticleCount();
    if (count == 0)
        return;
    // Whole groups of four: the entries past the count repeat the last particle.
    const size_t padded = RoundUpTo4(count);
    memcpy(arrays.colors, p.color.data(), count * sizeof(ColorRGBA32));
    if (modules.color.enabled)
        modules.color.Apply(p, arrays.colors);
    if (modules.colorBySpeed.enabled)
        modules.colorBySpeed.Apply(p, arrays.colors);
    memcpy(arrays.sizeX, p.size[0].data(), count * sizeof(float));
    // Without 3D sizes, sizeY and sizeZ point at the sizeX array, so the single copy above already
    // fills all three.
    if (p.uses3DSize)
    {
        memcpy(arrays.sizeY, p.size[1].data(), count * sizeof(float));
        memcpy(arrays.sizeZ, p.size[2].data(), count * sizeof(float));
    }
    float* const sizes[3] = {arrays.sizeX, arrays.sizeY, arrays.sizeZ};
    if (modules.size.enabled)
        modules.size.Apply(p, sizes);
    if (modules.sizeBySpeed.enabled)
        modules.sizeBySpeed.Apply(p, sizes);
    // Runs after the modules so the padding repeats final values. With shared size arrays the
    // three size writes land in the same slot.
    for (size_t i = count; i < padded; ++i)
    {
        arrays.colors[i] = arrays.colors[count - 1];
        arrays.sizeX[i] = arrays.sizeX[count - 1];
        arrays.sizeY[i] = arrays.sizeY[count - 1];
        arrays.sizeZ[i] = arrays.sizeZ[count - 1];
    }
    // The frame array is optional. When it exists but the sheet supplies no positions, zeros keep
    // the job from reading uninitialised memory.
    if (arrays.frame != nullptr)
    {
        if (modules.uv.HasSheetPositions())
            modules.uv.Apply(p, arrays.frame);
        else
            memset(arrays.frame, 0, count * sizeof(float));
        for (size_t i = count; i < padded; ++i)
            arrays.frame[i] = arrays.frame[count - 1];
    }
}

// Needs non-null particles and modules, and must run once per record: the first step rotates
// cameraVelocity in place, so a second run would rotate it again.
void ComputeParticleJobConstants(ParticleGeometryJob& job, ParticleJobArrays& arrays)
{
    const ParticleSystemParticles& p = *job.particles;
    const ParticleRenderSettings& settings = job.renderSettings;
    job.cameraVelocity = GeometryJobMul3(job.worldToCamera, job.cameraVelocity);
    if (settings.sortMode != kParticleSortNone && arrays.sortKeys != nullptr)
        SortParticlesForRendering(job, p, arrays.sortKeys);
    ParticleSystem::PrepareRenderColorsAndSizes(*job.modules, p, arrays);

    const uint32_t tilesX = job.flags & kParticleFlagTilesXMask;
    const uint32_t tilesY = (job.flags & kParticleFlagTilesYMask) >> kParticleFlagTilesYShift;
    // A 4 x 2 sheet gives 8 frames, with tiles 0.25 wide and 0.5 high in texture space.
    job.frameCount = (float)(tilesX * tilesY);
    job.invTilesX = 1.0f / (float)tilesX;
    job.invTilesY = 1.0f / (float)tilesY;

    const Matrix4x4f& R = job.worldToCamera;
    if (settings.renderMode == kParticleRenderVertical)
    {
        const Vector3f f = GeometryJobMul3(R, Vector3f(0.0f, 0.0f, 1.0f));
        const Vector3f h = GeometryJobNormalize(Vector3f(f.z, 0.0f, -f.x));
        job.axisA = GeometryJobMul3(R, h);
        job.axisB = GeometryJobMul3(R, Vector3f(0.0f, 1.0f, 0.0f));
    }
    else
    {
        // World -X and +Z turned into camera space. Every mode except vertical gets these axes,
        // but the normal below uses them only for horizontal.
        job.axisA = GeometryJobMul3(R, Vector3f(-1.0f, 0.0f, 0.0f));
        job.axisB = GeometryJobMul3(R, Vector3f(0.0f, 0.0f, 1.0f));
    }

    const UVModule& uv = job.modules->uv;
    const uint32_t uvMask = (uint32_t)uv.uvChannelMask & 0x1Fu;
    // These bits are cleared before being set so that no earlier value survives; the tile counts
    // and bit 31 pass through untouched.
    job.flags &= ~(kParticleFlagUVMask | kParticleFlagHasFrameArray | kParticleFlagRandomFlip);
    job.flags |= uvMask << kParticleFlagUVMaskShift;
    // The bit needs both a UV channel in the mask and an allocated array, so readers of the flag
    // can count on frame being non-null.
    if (uvMask != 0 && arrays.frame != nullptr)
        job.flags |= kParticleFlagHasFrameArray;
    if (uv.enabled && (uv.flipU > 0.0f || uv.flipV > 0.0f))
        job.flags |= kParticleFlagRandomFlip;

    // Maps normalDirection 0 to 1 onto a quarter turn. At 0 the bend is full (1, or 0.7071 for
    // billboards) and the base normal is zero; at 1 the bend vanishes and the base normal has full
    // length.
    const float a = settings.normalDirection * 1.5707964f;
    job.normalBend = cosf(a) * (settings.renderMode == kParticleRenderBillboard ? 0.70710677f : 1.0f);
    Vector3f v;
    if (settings.renderMode == kParticleRenderHorizontal || settings.renderMode == kParticleRenderVertical)
        v = GeometryJobNormalize(Cross(job.axisA, job.axisB));
    else
        v = GeometryJobMul3(job.cameraToWorld, Vector3f(0.0f, 0.0f, 1.0f));
    job.baseNormal = v * sinf(a);
}

// [SECTION] Scratch
bool AllocateJobArrays(size_t count, bool needFrame, bool need3DSize, bool needSortKeys, ParticleJobArrays& arrays)
{
    // Cleared first, so a zero count or a failed allocation leaves only null pointers, which
    // FreeJobArrays accepts. A zero count still counts as success.
    memset(&arrays, 0, sizeof(arrays));
    if (count == 0)
        return true;
    const size_t n4 = RoundUpTo4(count);
    const size_t floats = n4 * sizeof(float);
    // This sum must match the carving below, array by array. For 5 particles each float array
    // takes 8 entries or 32 bytes, and the sort keys take 64.
    const size_t bytes = n4 * sizeof(ColorRGBA32) + floats * (1 + (need3DSize ? 2 : 0) + (needFrame ? 1 : 0)) +
                         (needSortKeys ? n4 * sizeof(ParticleSortKey) : 0);
    uint8_t* block = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
    if (block == nullptr)
        return false;
    arrays.block = block;
    // n4 entries keep every array 16-byte aligned.
    arrays.colors = reinterpret_cast<ColorRGBA32*>(block);
    block += n4 * sizeof(ColorRGBA32);
    arrays.sizeX = reinterpret_cast<float*>(block);
    block += floats;
    // Shared by default, so code can read three sizes without asking whether the particles have 3D
    // sizes.
    arrays.sizeY = arrays.sizeZ = arrays.sizeX;
    if (need3DSize)
    {
        arrays.sizeY = reinterpret_cast<float*>(block);
        arrays.sizeZ = reinterpret_cast<float*>(block + floats);
        block += 2 * floats;
    }
    if (needFrame)
    {
        arrays.frame = reinterpret_cast<float*>(block);
        block += floats;
    }
    if (needSortKeys)
        arrays.sortKeys = reinterpret_cast<ParticleSortKey*>(block);
    return true;
}

void FreeJobArrays(ParticleJobArrays& arrays)
{
    // Frees through the saved start of the block. The clearing afterwards makes a repeated call do
    // nothing.
    if (arrays.block != nullptr)
        MORVA_FREE(kMemTempJobAlloc, arrays.block);
    memset(&arrays, 0, sizeof(arrays));
}

void WriteParticleQuadIndices(uint16_t* indices, uint32_t indexCount)
{
    // An incomplete quad at the end is left unwritten: 20 indices give 3 quads, and the last two
    // entries keep their contents.
    const uint32_t quads = indexCount / kParticleIndicesPerQuad;
    for (uint32_t q = 0; q < quads; ++q)
    {
        // Quad 16383 starts at 65532 and ends at 65535, the last value 16 bits can hold. One more
        // quad would wrap to 0, so callers must stay within kParticleQuadsPerIndexRun.
        const uint16_t b = (uint16_t)(4 * q);
        const uint16_t quad[kParticleIndicesPerQuad] = {b, (uint16_t)(b + 1), (uint16_t)(b + 2),
                                                        b, (uint16_t)(b + 2), (uint16_t)(b + 3)};
        memcpy(indices + kParticleIndicesPerQuad * q, quad, sizeof(quad));
    }
}

// [SECTION] Job block and function
DynamicVBOGeometryJobInstruction* ParticleGeometryJobBlock::Requests()
{
    return reinterpret_cast<DynamicVBOGeometryJobInstruction*>(this + 1);
}

ParticleGeometryJob* ParticleGeometryJobBlock::Jobs()
{
    // The records start behind the last request, so count must be set before this is called and
    // must not change afterwards.
    return reinterpret_cast<ParticleGeometryJob*>(Requests() + count);
}
static_assert(sizeof(ParticleGeometryJobBlock) == 16 && sizeof(DynamicVBOGeometryJobInstruction) % 16 == 0,
              "records stay 16-byte aligned behind the requests");

ParticleGeometryJobBlock* AllocateGeometryJobBlock(uint32_t count)
{
    const size_t bytes =
        sizeof(ParticleGeometryJobBlock) + count * (sizeof(DynamicVBOGeometryJobInstruction) + sizeof(ParticleGeometryJob));
    void* memory = MORVA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16);
    if (memory == nullptr)
        return nullptr;
    // The zero fill stands in for constructors: a record that is never set up has null particles
    // and no mesh batches, which ReleaseGeometryJob takes as nothing to drop.
    memset(memory, 0, bytes);
    ParticleGeometryJobBlock* block = static_cast<ParticleGeometryJobBlock*>(memory);
    block->count = count;
    return block;
}

namespace
{
    ParticleGeometryJobBlock& BlockOfRequest(DynamicVBOGeometryJobInstruction* request)
    {
        // Steps back jobValue requests to the first one, then one header further. This works only
        // while jobValue equals the request's index in the block: request 3 goes back three
        // requests and 16 bytes.
        return reinterpret_cast<ParticleGeometryJobBlock*>(request - request->jobValue)[-1];
    }
}

void ReleaseGeometryJob(ParticleGeometryJob& job)
{
    // Runs before the null check, so it is reached again when the block is freed after the job;
    // ReleaseMeshBatches has to tolerate that second call.
    ReleaseMeshBatches(job.meshBatches);
    if (job.particles == nullptr)
        return;
    ReleaseParticleBuffer(job.particles, job.modules);
    // Clearing the pointer keeps the reference from being dropped twice, since both the job and
    // FreeGeometryJobBlock come through here.
    job.particles = nullptr;
    job.modules = nullptr;
}

void ParticleGeometryJobFunc(void* data)
{
    DynamicVBOGeometryJobInstruction* request = static_cast<DynamicVBOGeometryJobInstruction*>(data);
    ParticleGeometryJob& job = BlockOfRequest(request).Jobs()[request->jobValue];
    // No vertex memory means an indices-only request or one that got no memory. Either way the
    // record's references are dropped before returning.
    if (request->vertexPointer == nullptr)
    {
        if (request->indexPointer != nullptr)
            WriteParticleQuadIndices(request->indexPointer, request->indexCount);
        ReleaseGeometryJob(job);
        return;
    }
    if (job.particles != nullptr && job.modules != nullptr)
    {
        const ParticleSystemParticles& p = *job.particles;
        const UVModule& uv = job.modules->uv;
        const bool needFrame = uv.HasSheetPositions();
        ParticleJobArrays arrays;
        // If scratch cannot be had, nothing is written, but control still reaches the release at
        // the end.
        if (AllocateJobArrays(p.GetParticleCount(), needFrame, p.uses3DSize,
                              job.renderSettings.sortMode != kParticleSortNone, arrays))
        {
            ComputeParticleJobConstants(job, arrays);
            // Only into a request of the size the plan asked for.
            const ParticleMeshBatches& batches = job.meshBatches;
            // Every vertex holds at least its position.
            const bool strideMatches =
                request->vertexStride == job.renderSettings.layout.stride && request->vertexStride >= 12;
            // A planned mesh selects the mesh writer. The quad writer instead needs four vertices
            // for each particle of the padded count: 5 particles round up to 8 and require 32
            // vertices.
            if (batches.meshCount > 0)
            {
                const int last = batches.batchCount - 1;
                // Batch ends are running totals, so the last one is the size of the whole output:
                // ends of 60000 and 90000 need at least 90000 vertices.
                if (strideMatches && last >= 0 && request->indexPointer != nullptr &&
                    request->vertexCount >= batches.batchEndVertex[last] && request->indexCount >= batches.batchEndIndex[last])
                    WriteMeshParticles(job, p, arrays, request->vertexPointer, request->indexPointer);
            }
            else if (strideMatches &&
                     (size_t)request->vertexCount >= kParticleVerticesPerQuad * RoundUpTo4(p.GetParticleCount()))
                GenerateParticleSystemQuads(request->vertexPointer, job, uv, p, arrays);
            FreeJobArrays(arrays);
        }
    }
    // Must stay last: p and uv refer to the buffer and modules, which may be destroyed here if
    // this was the final reference.
    ReleaseGeometryJob(job);
}

void FreeGeometryJobBlock(void* firstRequest)
{
    DynamicVBOGeometryJobInstruction* request = static_cast<DynamicVBOGeometryJobInstruction*>(firstRequest);
    ParticleGeometryJobBlock& block = BlockOfRequest(request);
    // Jobs that never ran (no chunk) still hold their references.
    for (uint32_t i = 0; i < block.count; ++i)
        ReleaseGeometryJob(block.Jobs()[i]);
    // The block header is the start of the allocation, so this frees requests and records
    // together; the loop above has to finish first.
    MORVA_FREE(kMemTempJobAlloc, &block);
}
