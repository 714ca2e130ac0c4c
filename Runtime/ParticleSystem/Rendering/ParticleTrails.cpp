/*
 * Turns the recorded trail points of particles into one triangle strip per job and manages the
 * memory those jobs share. The strip is sized by counting before scheduling; the job counts again,
 * builds the ribbons if the numbers agree, and then drops its reference on the particle buffer.
 * Requests and job data live in a single allocation behind a small header, so a request can find
 * its data by pointer arithmetic. Freeing the block releases any reference that a job has not
 * already dropped.
 */
#include "Runtime/ParticleSystem/Rendering/ParticleTrails.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"

// A particle with F recorded points has F + 1 ribbon points including its live head. Each takes
// two vertices, and two more are repeated to join strips, which makes 2 * (F + 2): F = 3 gives 3 +
// 2 + 2 + 3 = 10. BuildParticleTrails must write the same number.
uint32_t CountParticleTrailVertices(const ParticleSystemParticles& p)
{
    if (!p.usesTrails || p.trails.count == nullptr)
        return 0;
    uint64_t total = 0;
    // The trail storage may have fewer slots than there are particles, so both limits apply; the
    // build loop uses the same bound.
    const size_t n = p.GetParticleCount() < p.trails.slotCount ? p.GetParticleCount() : p.trails.slotCount;
    for (size_t i = 0; i < n; ++i)
        if (p.trails.count[i] >= 1)
            total += 2 * (p.trails.count[i] + 2);
    return total > 0x7FFFFFFFu / 24u ? 0x7FFFFFFFu / 24u : (uint32_t)total;
}

namespace
{
    // Multiplying by b + 1 before the shift makes 255 leave the other factor unchanged: 200 * 256
    // >> 8 = 200. A factor of 0 still gives 0, as 255 * 1 >> 8 = 0.
    ColorRGBA32 TrailColorProduct(ColorRGBA32 a, ColorRGBA32 b)
    {
        return ColorRGBA32((uint8_t)((a.r * (b.r + 1)) >> 8), (uint8_t)((a.g * (b.g + 1)) >> 8),
                           (uint8_t)((a.b * (b.b + 1)) >> 8), (uint8_t)((a.a * (b.a + 1)) >> 8));
    }

    // The gradient is evaluated four at a time, so one lookup fills all lanes with the same input
    // and takes the first result.
    ColorRGBA32 TrailGradientAt(const MinMaxGradient& gradient, float t, float random)
    {
        const float times[4] = {t, t, t, t};
        const float randoms[4] = {random, random, random, random};
        ColorRGBA32 out[4];
        gradient.Evaluate4(times, randoms, out);
        return out[0];
    }

    // Uses the upper three rows and no perspective divide, so the matrix has to be affine.
    Vector3f TrailMulPoint(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
    }
}

// Writes from out onwards without a bound of its own; the caller provides a range sized by
// CountParticleTrailVertices. Particles without recorded points are skipped, as they are in the
// count.
void BuildParticleTrails(const ParticleTrailJob& job, LineVertex* out)
{
    const ParticleSystemParticles& p = *job.particles;
    const TrailModule& trail = job.modules->trail;
    if (!p.usesTrails || p.trails.count == nullptr || p.trails.pointsPerParticle == 0)
        return;
    // One point more than a particle can record, for the live head.
    const int maxPoints = (int)p.trails.pointsPerParticle + 1;
    LineWorkData* work = AllocateLineWorkData(maxPoints);
    Vector3f* points = static_cast<Vector3f*>(MORVA_MALLOC(kMemTempAlloc, sizeof(Vector3f) * (size_t)maxPoints));
    if (work == nullptr || points == nullptr)
    {
        FreeLineWorkData(work);
        if (points != nullptr)
            MORVA_FREE(kMemTempAlloc, points);
        return;
    }
    const Vector3f& es = job.emitterScale;
    // Geometric mean of the emitter's scale, so one number can widen the ribbon: (1, 8, 1) gives
    // 2. The absolute value drops mirroring, and a zero on one axis gives zero width.
    const float G = cbrtf(fabsf(es.x * es.y * es.z));
    const size_t n = p.GetParticleCount() < p.trails.slotCount ? p.GetParticleCount() : p.trails.slotCount;
    for (size_t i = 0; i < n; ++i)
    {
        const int F = (int)p.trails.count[i];
        if (F < 1)
            continue;
        Vector3f head(p.position[0][i], p.position[1][i], p.position[2][i]);
        if (job.worldSpaceTrail)
        {
            // In this mode the recorded points are used as they are stored, and just the live head
            // needs the emitter matrix.
            head = TrailMulPoint(job.emitterToWorld, head);
            if (p.agePercent[i] > 100.0f)
            {
                // Past the end of its life the particle's head rests on the newest recorded point,
                // so the ribbon no longer follows the emitter.
                const ParticleTrailPoint& newest = p.trails.Point(i, (size_t)F - 1);
                head = Vector3f(newest.x, newest.y, newest.z);
            }
        }
        points[0] = head;
        // Recorded points are read newest first, so the ribbon runs from head to tail: F = 3 reads
        // indices 2, 1, 0.
        for (int j = 1; j <= F; ++j)
        {
            const ParticleTrailPoint& h = p.trails.Point(i, (size_t)(F - j));
            points[j] = Vector3f(h.x, h.y, h.z);
        }

        // Width factor from the particle's size, again as a geometric mean: 4 by 9 gives 6 for a
        // billboard, and 2 by 4 by 8 gives 4 for a mesh.
        float h = 1.0f;
        if (job.sizeAffectsWidth)
        {
            const float x = p.size[0][i];
            if (!p.uses3DSize)
                h = x;
            else if (job.meshMode)
                h = cbrtf(x * p.size[1][i] * p.size[2][i]);
            else
                h = sqrtf(x * p.size[1][i]);
        }
        // Random choices come from the particle's seed, so the ribbon's colour and width do not
        // jump from frame to frame. Each property adds its own constant to get a separate draw.
        const uint32_t seed = p.randomSeed[i];
        ColorRGBA32 base = job.inheritParticleColor ? p.color[i] : ColorRGBA32(255, 255, 255, 255);
        base = TrailColorProduct(base, TrailGradientAt(trail.colorOverLifetime, p.agePercent[i] * 0.01f,
                                                       Random01FromSeedBelowOne(seed + kParticleRandomTrailLifetimeColor)));
        const float widthRandom = Random01FromSeedBelowOne(seed + kParticleRandomTrailWidth);
        const float colorRandom = Random01FromSeedBelowOne(seed + kParticleRandomTrailColor);

        const int count = F + 1;
        // The work data is reused for every particle, so its settings are written each time. F is
        // at least 1 here, so there are at least two points.
        work->count = count;
        work->alignment = 0;
        work->loop = false;
        work->numCornerVertices = 0;
        work->numCapVertices = 0;
        float length = 0.0f;
        // Prepares the points in camera space, where shifting x and y alone makes the ribbon face
        // the camera. The segment lengths, normals and miters used below are read from the work
        // data after this call.
        PrepareLinePoints(*work, length, job.pointsToCamera, points);
        float distance = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            distance += k > 0 ? work->lengths[k] : 0.0f;
            float m, u;
            // Here m is the position along the ribbon for the curves and u the texture coordinate.
            // For segments of length 1 and 3, the middle point has m = 0.25 when tiling or
            // stretching, with u = 1 or 0.25; the per-segment modes give m = 0.5, with u = 0.5
            // when distributed or 1 when repeated.
            switch (trail.GetDrawnTextureMode())
            {
            case TrailModule::kTrailTextureTile: m = length > 0.0f ? distance / length : 0.0f; u = distance; break;
            case TrailModule::kTrailTextureDistributePerSegment: m = (float)k / (float)F; u = m; break;
            case TrailModule::kTrailTextureRepeatPerSegment: m = (float)k / (float)F; u = (float)k; break;
            default: m = length > 0.0f ? distance / length : 0.0f; u = m; break;
            }
            // One bad position could make the distances infinite or NaN; both values are then set
            // to 0 before they reach the curves.
            if (!isfinite(m) || !isfinite(u))
                m = u = 0.0f;
            const float t = m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m);
            const float halfWidth = 0.5f * G * h * trail.widthOverTrail.Evaluate(t, widthRandom);
            const ColorRGBA32 color = TrailColorProduct(base, TrailGradientAt(trail.colorOverTrail, t, colorRandom));
            const float* pos = work->positions + 4 * k;
            const bool end = k == 0 || k == F;
            // End points use their own normal. Inner points use the miter of the two segments
            // meeting there, stored from the first inner point on, hence k - 1.
            const Vector2f side = end ? work->normals[k] : work->miters[k - 1];
            const Vector3f plus(pos[0] + side.x * halfWidth, pos[1] + side.y * halfWidth, pos[2]);
            const Vector3f minus(pos[0] - side.x * halfWidth, pos[1] - side.y * halfWidth, pos[2]);
            if (k == 0)
            {
                // The first vertex is written twice, and the last one of the ribbon too. The
                // repeats form triangles without area, which join the ribbons of successive
                // particles in one strip without a visible link. Each ribbon has an even vertex
                // count, so the next starts with the same winding.
                WriteLineVertex(out, job.cameraToWorld, plus, color, u, 1.0f);
                WriteLineVertex(out, job.cameraToWorld, plus, color, u, 1.0f);
                WriteLineVertex(out, job.cameraToWorld, minus, color, u, 0.0f);
            }
            else if (k == F)
            {
                WriteLineVertex(out, job.cameraToWorld, plus, color, u, 1.0f);
                WriteLineVertex(out, job.cameraToWorld, minus, color, u, 0.0f);
                WriteLineVertex(out, job.cameraToWorld, minus, color, u, 0.0f);
            }
            else
            {
                WriteLineVertex(out, job.cameraToWorld, minus, color, u, 1.0f);
                WriteLineVertex(out, job.cameraToWorld, plus, color, u, 0.0f);
            }
        }
    }
    FreeLineWorkData(work);
    MORVA_FREE(kMemTempAlloc, points);
}

// [SECTION] Job block and function
DynamicVBOGeometryJobInstruction* ParticleTrailJobBlock::Requests()
{
    return reinterpret_cast<DynamicVBOGeometryJobInstruction*>(this + 1);
}

ParticleTrailJob* ParticleTrailJobBlock::Jobs()
{
    // The jobs lie behind count requests, so the count must be set before this is called.
    return reinterpret_cast<ParticleTrailJob*>(Requests() + count);
}

ParticleTrailJobBlock* AllocateTrailJobBlock(uint32_t count)
{
    const size_t bytes =
        sizeof(ParticleTrailJobBlock) + count * (sizeof(DynamicVBOGeometryJobInstruction) + sizeof(ParticleTrailJob));
    void* memory = MORVA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16);
    if (memory == nullptr)
        return nullptr;
    // Zeroing matters: a null particle pointer marks an entry that holds no reference, so unused
    // entries can be released without effect.
    memset(memory, 0, bytes);
    ParticleTrailJobBlock* block = static_cast<ParticleTrailJobBlock*>(memory);
    block->count = count;
    return block;
}

namespace
{
    ParticleTrailJobBlock& BlockOfTrailRequest(DynamicVBOGeometryJobInstruction* request)
    {
        // Stepping back by jobValue reaches the first request, and the header lies directly before
        // it. This holds just while jobValue equals the request's index in its block.
        return reinterpret_cast<ParticleTrailJobBlock*>(request - request->jobValue)[-1];
    }

    // Clearing the pointers makes a second call do nothing, so the job and the freeing of the
    // block can both release the same entry.
    void ReleaseTrailJob(ParticleTrailJob& job)
    {
        if (job.particles == nullptr)
            return;
        ReleaseParticleBuffer(job.particles, job.modules);
        job.particles = nullptr;
        job.modules = nullptr;
    }
}

void ParticleTrailJobFunc(void* data)
{
    DynamicVBOGeometryJobInstruction* request = static_cast<DynamicVBOGeometryJobInstruction*>(data);
    ParticleTrailJob& job = BlockOfTrailRequest(request).Jobs()[request->jobValue];
    // Only into a range of the size counted when it was asked for.
    if (request->vertexPointer != nullptr && job.particles != nullptr && request->vertexStride == sizeof(LineVertex) &&
        request->vertexCount == CountParticleTrailVertices(*job.particles))
        BuildParticleTrails(job, static_cast<LineVertex*>(request->vertexPointer));
    // Outside the test above, so the reference is dropped even when nothing was written.
    ReleaseTrailJob(job);
}

void FreeTrailJobBlock(void* firstRequest)
{
    DynamicVBOGeometryJobInstruction* request = static_cast<DynamicVBOGeometryJobInstruction*>(firstRequest);
    ParticleTrailJobBlock& block = BlockOfTrailRequest(request);
    // Goes over all entries and not just the scheduled ones; those already released or not used
    // hold null.
    for (uint32_t i = 0; i < block.count; ++i)
        ReleaseTrailJob(block.Jobs()[i]);
    // The header is the start of the allocation, so its address is the one to free. This has to
    // wait until no job of the batch still uses the block.
    MORVA_FREE(kMemTempJobAlloc, &block);
}
