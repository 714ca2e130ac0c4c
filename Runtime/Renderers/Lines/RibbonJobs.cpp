/*
 * Builds ribbon vertices in device jobs and does the matrix and bounds work that goes with them. A
 * caller allocates a block, fills one device job and one ribbon record under the same index,
 * lowers the count to the number filled, and schedules the block. Each job expands its points into
 * its vertex range and drops the references its record holds. The combine step then drops what is
 * left and frees the block, so the caller must not touch the block after scheduling.
 */
#include "Runtime/Renderers/Lines/RibbonJobs.h"

#include <math.h>
#include <new>
#include <string.h>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"
#include "Runtime/Renderers/Lines/LineParameters.h"

// The jobs start right behind the header and the records right behind the jobs. With both sizes
// multiples of 16, each part begins at a 16-byte step from the start of the block, whatever the
// number of jobs.
static_assert(sizeof(RibbonJobBlock) == 16 && sizeof(DynamicVBOGeometryJobInstruction) % 16 == 0);

namespace
{
    // A job's own value is its index.
    RibbonJobBlock& BlockOf(DynamicVBOGeometryJobInstruction* firstJob)
    {
        // The inverse of Jobs(), which returns the address just past the header. It works only for
        // the first job of a block.
        return reinterpret_cast<RibbonJobBlock*>(firstJob)[-1];
    }

    void ReleaseRibbonRecord(RibbonJobRecord& ribbon)
    {
        // Called up to twice per record: by the record's own job and again by the combine step.
        // The flag makes the second call do nothing, so no reference is dropped twice.
        if (ribbon.released)
            return;
        ribbon.pointsOwner->Release();
        ribbon.parameters->Release();
        ribbon.released = true;
    }

    // The head, then the ring newest first: the line runs from the transform (t = 0) to the
    // oldest point (t = 1).
    void BuildTrailGeometry(LineVertex* vertices, const RibbonJobRecord& trail)
    {
        enum { kStackPoints = 1999 / sizeof(Vector3f) };
        Vector3f stackPoints[kStackPoints];
        Vector3f* points = stackPoints;
        // A short trail avoids the allocator: with 12-byte vectors the stack array holds 1999 / 12
        // = 166 points, the head included.
        if (trail.count > kStackPoints)
        {
            points = static_cast<Vector3f*>(MORVA_MALLOC(kMemTempJobAlloc, (size_t)trail.count * sizeof(Vector3f)));
            if (points == nullptr)
                return;
        }
        points[0] = trail.head;
        // Walks the ring from oldest to newest while filling the array from its end. With count 4,
        // ringSize 3 and ringStart 2, points[3] takes slot 2, points[2] slot 0 and points[1] slot
        // 1, which leaves points[0] for the head.
        int slot = trail.ringStart;
        for (int i = trail.count - 1; i >= 1; --i)
        {
            if (slot >= trail.ringSize)
                slot = 0;
            // Only the position is copied; the rest of the 16-byte entry is stepped over.
            memcpy(&points[i], trail.ring + (size_t)slot * 16, sizeof(Vector3f));
            ++slot;
        }
        BuildLineGeometry(vertices, *trail.parameters, trail.toAlignment, trail.fromAlignment, points, trail.count,
                          false);
        if (points != stackPoints)
            MORVA_FREE(kMemTempJobAlloc, points);
    }

    void RunRibbonJob(void* data)
    {
        DynamicVBOGeometryJobInstruction* job = static_cast<DynamicVBOGeometryJobInstruction*>(data);
        // jobValue is the job's index, so stepping back by it reaches the first job, and from
        // there the header and this job's record.
        RibbonJobBlock& block = BlockOf(job - job->jobValue);
        RibbonJobRecord& ribbon = block.ribbons[job->jobValue];
        // Without a vertex pointer there is nothing to write to, but the references below are
        // still given back.
        if (job->vertexPointer != nullptr)
        {
            LineVertex* vertices = static_cast<LineVertex*>(job->vertexPointer);
            if (ribbon.ring != nullptr)
                BuildTrailGeometry(vertices, ribbon);
            else
                BuildLineGeometry(vertices, *ribbon.parameters, ribbon.toAlignment, ribbon.fromAlignment,
                                  ribbon.points, ribbon.count, ribbon.loop);
        }
        ReleaseRibbonRecord(ribbon);
    }

    // After every job; jobs the device did not run (no chunk) give their references back here.
    void CombineRibbonJobs(void* data)
    {
        RibbonJobBlock& block = BlockOf(static_cast<DynamicVBOGeometryJobInstruction*>(data));
        // Visits exactly count records, so count must cover only the filled ones: the others hold
        // indeterminate pointers.
        for (int i = 0; i < block.count; ++i)
            ReleaseRibbonRecord(block.ribbons[i]);
        MORVA_FREE(kMemTempJobAlloc, &block);
    }
}

RibbonJobBlock* AllocateRibbonJobs(int count)
{
    // One allocation for everything, so that a single free in the combine step ends the lifetime
    // of header, jobs and records together.
    const size_t bytes = sizeof(RibbonJobBlock) + (size_t)count * (sizeof(DynamicVBOGeometryJobInstruction) +
                                                                   sizeof(RibbonJobRecord));
    void* memory = MORVA_MALLOC(kMemTempJobAlloc, bytes);
    if (memory == nullptr)
        return nullptr;
    // Only the header is constructed. The jobs and records stay raw memory until the caller writes
    // them, including the released flag.
    RibbonJobBlock* block = new (memory) RibbonJobBlock();
    block->count = count;
    // Placed behind the full capacity of jobs. Because the address is stored, the caller may lower
    // count later without moving the records.
    block->ribbons = reinterpret_cast<RibbonJobRecord*>(block->Jobs() + count);
    return block;
}

void ScheduleRibbonJobs(GfxDevice& device, RibbonJobBlock& block, DynamicChunkHandle* chunk)
{
    device.ScheduleDynamicVBOGeometryJobs(&RunRibbonJob, &CombineRibbonJobs, nullptr, block.Jobs(), block.count,
                                          kGfxTopologyStrip, chunk);
}

void RibbonAlignmentMatrices(const LineParameters& parameters, const Matrix4x4f& worldToCamera,
                             const Matrix4x4f& cameraToWorld, const Matrix4x4f& world, bool useWorldSpace,
                             Matrix4x4f& to, Matrix4x4f& from)
{
    if (parameters.alignment == LineParameters::kAlignView)
    {
        to = worldToCamera;
        from = cameraToWorld;
    }
    else
    {
        from = world;
        // A world matrix that cannot be inverted, such as one with a zero scale, falls back to the
        // identity.
        if (!Matrix4x4f::InvertGeneral3D(world, to))
            to = Matrix4x4f::identity;
    }
    // The product applies world first and the alignment second, so the points can be passed on in
    // local space.
    if (!useWorldSpace)
        to *= world;  // local points go to world space first
}

Matrix4x4f InverseForRibbonBounds(const Matrix4x4f& world)
{
    // Determinant of the upper 3x3 part, the signed volume scale of the transform.
    const float det = world.Get(0, 0) * (world.Get(1, 1) * world.Get(2, 2) - world.Get(1, 2) * world.Get(2, 1)) -
                      world.Get(0, 1) * (world.Get(1, 0) * world.Get(2, 2) - world.Get(1, 2) * world.Get(2, 0)) +
                      world.Get(0, 2) * (world.Get(1, 0) * world.Get(2, 1) - world.Get(1, 1) * world.Get(2, 0));
    Matrix4x4f inverse;
    // Written as a negated comparison so that a NaN determinant is caught too. A uniform scale of
    // 1e-11 gives about 1e-33 and yields the identity instead of an inverse with huge entries.
    if (!(fabsf(det) > 1e-30f) || !Matrix4x4f::InvertGeneral3D(world, inverse))
        return Matrix4x4f::identity;
    return inverse;
}

void StoreRibbonWorldBounds(const RendererUpdateJobData& data, Renderer& renderer, const Matrix4x4f& world,
                            uint32_t transformType, const AABB& worldBox)
{
    AABB local;
    TransformAABB(worldBox, InverseForRibbonBounds(world), local);
    StoreRendererTransformInfo(data, renderer, world, transformType, local);
    // Written after the call so that the cache ends up with the box computed from the points.
    // Taking it through the local box and back would enlarge it under rotation.
    renderer.GetTransformCache().worldAABB = worldBox;
    // The scene handle is used as an index into the array, so this is done only for a renderer
    // that is in the scene.
    if (data.sceneBounds != nullptr && renderer.IsInScene())
        data.sceneBounds[renderer.GetSceneHandle()] = worldBox;
}
