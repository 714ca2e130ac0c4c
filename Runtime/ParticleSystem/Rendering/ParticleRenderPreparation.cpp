// ParticleSystem::PrepareGeometryJobs: once per camera, the visible particle renderers'
// vertices planned into one chunk and written by geometry jobs.
#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Rendering/ParticleDrawing.h"
#include "Runtime/ParticleSystem/Rendering/ParticleGeometryJob.h"
#include "Runtime/ParticleSystem/Rendering/ParticleTrails.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"

namespace
{
    // Behind the threaded client these run on the render thread while it runs the schedule,
    // before the device fence recorded right after it (RecordGeometryDeviceFence); the main
    // thread reads the slot only once that fence has passed.
    void StoreParticleGeometryFence(void* fence)
    {
        // With no manager the fence is simply not stored, so the pointer is tested on each call.
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->SetGeometryFence(ParticleSystemManager::kGeometryParticles, *static_cast<JobFence*>(fence));
    }

    // Trails have a slot of their own: sharing the particles' slot would let one batch's fence
    // replace the other's.
    void StoreParticleTrailFence(void* fence)
    {
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->SetGeometryFence(ParticleSystemManager::kGeometryTrails, *static_cast<JobFence*>(fence));
    }

    // The slot must be the one that the batch's store function writes, since the two fences of a
    // slot belong to the same schedule call.
    void RecordGeometryDeviceFence(GfxDevice& device, int slot)
    {
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->SetGeometryDeviceFence(slot, device.InsertCPUFence());
    }

    void ScheduleParticleGeometry(GfxDevice& device, DynamicVBOGeometryJobInstruction* requests, uint32_t j,
                                  uint32_t largestQuads, uint32_t indexOffset,
                                  const dynamic_array<ParticleSystemRenderer*>& quadRenderers,
                                  const dynamic_array<ParticleSystemRenderer*>& scheduled);

    // Rounds up by division, so the stride need not be a power of two: offset 100 with stride 36
    // gives 135 / 36 = 3, hence 108. A stride of 0 or 1 returns the offset as it is, which also
    // keeps the division away from zero.
    uint32_t AlignParticleOffset(uint32_t offset, uint32_t stride)
    {
        return stride > 1 ? (offset + stride - 1) / stride * stride : offset;
    }

    // Gathers the camera values on the calling thread, to be handed to SetupGeometryJob for each
    // renderer. Without a camera the result is a still perspective view with near distance 1 and
    // width 0; the matrix is filled in either way.
    ParticleCameraInfo ParticleCameraOf(Camera* camera, const Matrix4x4f& worldToCamera)
    {
        ParticleCameraInfo info;
        info.worldToCamera = worldToCamera;
        info.velocity = Vector3f(0.0f, 0.0f, 0.0f);
        info.orthographic = false;
        info.nearClip = 1.0f;
        info.viewWidth = 0.0f;
        if (camera == nullptr)
            return info;
        info.velocity = camera->GetVelocity();
        info.orthographic = camera->GetOrthographic();
        info.nearClip = camera->GetNear();
        // Full width of the view, taken at the near plane for a perspective camera. The factor
        // 0.017453292 turns degrees into radians: near 0.3, field of view 60 and aspect 2 give 2 *
        // 0.3 * tan(30 degrees) * 2, about 0.69. The orthographic size is half the height, hence
        // the factor 2 there too.
        info.viewWidth = info.orthographic
                             ? 2.0f * camera->GetOrthographicSize() * camera->GetAspect()
                             : 2.0f * info.nearClip * tanf(camera->GetFov() * 0.5f * 0.017453292f) * camera->GetAspect();
        return info;
    }
}

// One pass over the renderers fills their draw records and collects requests; then the particle
// batch and the trail batch are scheduled. The counters j and t advance only for renderers that
// add a request, so both request lists stay dense while i may skip. Each used entry holds a
// reference on its particle buffer until the entry is released.
void ParticleSystem::PrepareGeometryJobs(BaseRenderer* const* renderers, int count, Camera* camera,
                                         const Matrix4x4f& worldToCamera)
{
    if (count <= 0)
        return;
    // One entry more than there are renderers: ScheduleParticleGeometry may append a request for
    // the shared quad indices at requests[j], and j can equal count.
    ParticleGeometryJobBlock* block = AllocateGeometryJobBlock((uint32_t)count + 1);
    if (block == nullptr)
        return;
    const ParticleCameraInfo cameraInfo = ParticleCameraOf(camera, worldToCamera);
    DynamicVBOGeometryJobInstruction* requests = block->Requests();
    ParticleGeometryJob* jobs = block->Jobs();
    dynamic_array<ParticleSystemRenderer*> scheduled(kMemTempAlloc);
    scheduled.reserve((size_t)count);
    // This offset and those below foretell where each request's range will lie in the chunk, so
    // the draw records can be filled before anything is scheduled. They must grow in the same
    // order as the requests.
    uint32_t vertexOffset = 0;
    // Failing to get this block costs just the ribbons: the particle geometry is still planned and
    // scheduled.
    ParticleTrailJobBlock* trailBlock = AllocateTrailJobBlock((uint32_t)count);
    DynamicVBOGeometryJobInstruction* trailRequests = trailBlock != nullptr ? trailBlock->Requests() : nullptr;
    dynamic_array<ParticleSystemRenderer*> trailRenderers(kMemTempAlloc);
    trailRenderers.reserve((size_t)count);
    uint32_t t = 0, trailOffset = 0;
    uint32_t indexOffset = 0;  // bytes of the mesh renderers' indices so far
    uint32_t largestQuads = 0;
    dynamic_array<ParticleSystemRenderer*> quadRenderers(kMemTempAlloc);
    quadRenderers.reserve((size_t)count);
    uint32_t j = 0;
    for (int i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(renderers[i]->GetRendererComponent());
        ParticleDrawRecord& draw = renderer.GetWritableDrawState();
        // Reset ahead of the early exits below, so that a skipped renderer does not keep the
        // values of an earlier call.
        ResetParticleDrawRecord(draw);
        ParticleSystem* system = renderer.GetParticleSystem();
        size_t particles = 0;
        if (system != nullptr)
        {
            // The system's jobs are synced before its particle count and state are read here and
            // further down.
            system->SyncJobs(false);
            particles = system->GetParticles().GetParticleCount();
        }
        draw.particleCount = (uint32_t)particles;
        draw.renderMode = renderer.m_RenderMode;
        // Must come before the layout is read below, because the stride and format are taken from
        // it.
        if (particles > 0)
            UpdateVertexFormat(renderer);
        const ParticleVertexLayout& layout = renderer.GetVertexLayout();
        draw.stride = layout.stride;
        draw.vertexFormat = layout.format;
        if (system != nullptr)
        {
            const Vector3f& s = system->GetState().scalingScale;
            // Whether an odd number of axes is negative, which means the scale mirrors and turns
            // the triangle winding round: (-1, 1, 1) gives 1, (-1, -1, 1) gives 0.
            draw.oddNegativeScale = (uint8_t)(((s.x < 0.0f) ^ (s.y < 0.0f) ^ (s.z < 0.0f)) ? 1 : 0);
        }
        // Without a stride no vertex can be placed. Zeroing the count makes the test below skip
        // the renderer's ribbons as well.
        if (layout.stride == 0)
            draw.particleCount = 0;
        const bool mesh = renderer.m_RenderMode == kParticleRenderMesh;
        ParticleMeshBatches batches;
        memset(&batches, 0, sizeof(batches));
        if (mesh && draw.particleCount != 0)
        {
            Mesh* meshes[4];
            const uint16_t* converted[4];
            uint32_t convertedCounts[4];
            const int usable = renderer.GetMeshCount();
            for (int m = 0; m < 4; ++m)
            {
                // Slots at or past the mesh count are passed as null, so the planner gets four
                // entries whatever the renderer holds.
                meshes[m] = m < usable ? renderer.GetCachedMesh(m) : nullptr;
                converted[m] = renderer.GetCachedMeshIndices(m).data();
                convertedCounts[m] = (uint32_t)renderer.GetCachedMeshIndices(m).size();
            }
            PlanMeshBatches(meshes, converted, convertedCounts, renderer.m_SortMode != kParticleSortNone,
                            system->GetParticles(), batches);
            if (batches.meshCount == 0)
                draw.particleCount = 0;
        }
        // Past this test the system is not null, the stride is not 0 and a mesh renderer has at
        // least one planned mesh; the code below relies on this without testing again.
        if (draw.particleCount == 0)
            continue;

        // The ribbons: one record per renderer with trail vertices, in the trail batch.
        const uint32_t trailVertices =
            system->GetModules().trail.enabled ? CountParticleTrailVertices(system->GetParticles()) : 0;
        if (trailVertices > 0 && trailBlock != nullptr)
        {
            ParticleTrailJob& trail = trailBlock->Jobs()[t];
            ParticleSystemParticles& buffer = system->GetParticles();
            // This reference keeps the buffer for the trail job, and ReleaseTrailJob gives it
            // back. A renderer with both ribbons and particles takes a second one for its geometry
            // job.
            buffer.AddReference();
            trail.particles = &buffer;
            trail.modules = &system->GetModules();
            const bool worldSpace = system->GetReadOnlyState().moveWithTransform == kParticleSimulationWorld;
            // The option matters just for particles simulated outside world space. World-simulated
            // positions are already in world space, and leaving the flag set would apply the
            // emitter matrix to the head a second time.
            trail.worldSpaceTrail = system->GetModules().trail.worldSpace && !worldSpace;
            trail.sizeAffectsWidth = system->GetModules().trail.sizeAffectsWidth;
            trail.inheritParticleColor = system->GetModules().trail.inheritParticleColor;
            trail.meshMode = mesh;
            trail.emitterToWorld = system->GetState().localToWorld;
            trail.emitterScale = system->GetState().emitterScale;
            const Matrix4x4f particleToWorld = worldSpace ? Matrix4x4f::identity : system->GetState().localToWorld;
            // Points already in world space need the camera matrix alone; others pass through the
            // emitter matrix first.
            trail.pointsToCamera = trail.worldSpaceTrail ? worldToCamera : ParticleMatrixProduct(worldToCamera, particleToWorld);
            // The ribbon is widened in camera space and its vertices are then taken back with this
            // inverse. A matrix that cannot be inverted falls back to identity.
            if (!Matrix4x4f::InvertGeneral3D(worldToCamera, trail.cameraToWorld))
                trail.cameraToWorld = Matrix4x4f::identity;
            draw.trailVertexCount = trailVertices;
            draw.trailVertexByteOffset = trailOffset;
            // The last value, t, is how the job finds its entry and the block itself, so it must
            // equal the request's index. The vertex count is compared with a fresh count before
            // the job writes.
            trailRequests[t] = DynamicVBOGeometryJobInstruction{nullptr, nullptr, trailVertices, 0,
                                                                (uint32_t)sizeof(LineVertex), t};
            // All ribbons share one vertex size, so the offset stays a multiple of it without any
            // rounding.
            trailOffset += (uint32_t)sizeof(LineVertex) * trailVertices;
            trailRenderers.push_back(&renderer);
            ++t;
        }
        // Mode 5 draws only its trails.
        if (renderer.m_RenderMode == kParticleRenderNone)
            continue;

        ParticleGeometryJob& job = jobs[j];
        ParticleSystemParticles& buffer = system->GetParticles();
        buffer.AddReference();
        job.particles = &buffer;
        job.modules = &system->GetModules();
        CopyRenderSettings(job, renderer);
        SetupGeometryJob(renderer, *system, cameraInfo, job);
        // Alignment to the shape's direction overrides the renderer's own setting, so it has to
        // follow the copying of the render settings.
        if (system->GetModules().shape.enabled && system->GetModules().shape.alignToDirection)
            job.renderSettings.renderAlignment = kParticleAlignLocal;
        if (system->GetReadOnlyState().moveWithTransform != kParticleSimulationWorld)
            job.flags |= kParticleFlagLocalSpace;
        // Taken from the job after SetupGeometryJob, so that the draw and the vertex job use the
        // same matrix.
        draw.particleToWorld = job.particleToWorld;

        const uint32_t stride = layout.stride;
        // Strides differ between renderers, so the offset left by the previous one may not be a
        // whole number of this one's vertices.
        vertexOffset = AlignParticleOffset(vertexOffset, stride);
        draw.vertexByteOffset = vertexOffset;
        if (mesh)
        {
            job.meshBatches = batches;
            // The batch ends are running totals, so the last batch's ends are the vertex and index
            // counts of the whole renderer.
            const int last = batches.batchCount - 1;
            const uint32_t vertices = batches.batchEndVertex[last], indices = batches.batchEndIndex[last];
            draw.indexByteOffset = indexOffset;
            draw.meshBatches.meshCount = batches.meshCount;
            draw.meshBatches.batchCount = batches.batchCount;
            memcpy(draw.meshBatches.endVertex, batches.batchEndVertex, sizeof(batches.batchEndVertex));
            memcpy(draw.meshBatches.endIndex, batches.batchEndIndex, sizeof(batches.batchEndIndex));
            requests[j] = DynamicVBOGeometryJobInstruction{nullptr, nullptr, vertices, indices, stride, j};
            // Mesh indices are 16 bits wide, hence two bytes each.
            indexOffset += 2 * indices;
            vertexOffset += stride * vertices;
        }
        else
        {
            // Rounded up to a multiple of four because the quad writer fills whole groups of four:
            // 5 particles reserve 8 quads, or 32 vertices. The draw record keeps the true count of
            // 5.
            const uint32_t quads = (uint32_t)((particles + 3) & ~(size_t)3);
            requests[j] = DynamicVBOGeometryJobInstruction{nullptr, nullptr, kParticleVerticesPerQuad * quads, 0, stride, j};
            vertexOffset += stride * kParticleVerticesPerQuad * quads;
            if (quads > largestQuads)
                largestQuads = quads;
            quadRenderers.push_back(&renderer);
        }
        scheduled.push_back(&renderer);
        ++j;
    }

    GfxDevice* device = GetUncheckedGraphicsDevice();
    // With nothing to schedule, the block is freed here; otherwise the free function goes along
    // with the schedule call. Doing both would free it twice.
    if (j == 0 || device == nullptr)
        FreeGeometryJobBlock(requests);
    else
        ScheduleParticleGeometry(*device, requests, j, largestQuads, indexOffset, quadRenderers, scheduled);
    if (trailBlock == nullptr)
        return;
    if (t == 0 || device == nullptr)
    {
        // Also right for t == 0: the block was zeroed, so its first request has jobValue 0 and
        // still leads back to the header. With no device, it releases the references taken in the
        // loop.
        FreeTrailJobBlock(trailRequests);
        return;
    }
    // After the particles' batch: its jobs are done and its chunk released first.
    DynamicChunkHandle trailChunk;
    device->ScheduleDynamicVBOGeometryJobs(&ParticleTrailJobFunc, &FreeTrailJobBlock, &StoreParticleTrailFence,
                                           trailRequests, (int)t, kGfxTopologyStrip, &trailChunk);
    RecordGeometryDeviceFence(*device, ParticleSystemManager::kGeometryTrails);
    // The handle is not known until the batch is scheduled, so the renderers noted in the loop
    // receive it now.
    for (ParticleSystemRenderer* renderer : trailRenderers)
        renderer->GetWritableDrawState().trailChunk = trailChunk;
}

namespace
{
    // Expects requests[0] to requests[j - 1] to be filled and one free entry behind them. All
    // renderers of the batch end up with the same chunk handle and differ by their byte offsets.
    void ScheduleParticleGeometry(GfxDevice& device, DynamicVBOGeometryJobInstruction* requests, uint32_t j,
                                  uint32_t largestQuads, uint32_t indexOffset,
                                  const dynamic_array<ParticleSystemRenderer*>& quadRenderers,
                                  const dynamic_array<ParticleSystemRenderer*>& scheduled)
    {
        // The shared quad index list for the largest billboard renderer, at most one run
        // long, behind the mesh renderers' indices.
        if (largestQuads > 0)
        {
            // The start of the shared list is the total size of all mesh indices, which is known
            // once the loop over the renderers has ended.
            for (ParticleSystemRenderer* renderer : quadRenderers)
                renderer->GetWritableDrawState().indexByteOffset = indexOffset;
            const uint32_t indexQuads =
                largestQuads < (uint32_t)kParticleQuadsPerIndexRun ? largestQuads : (uint32_t)kParticleQuadsPerIndexRun;
            // Asks for indices and no vertices; a vertex count of 0 leaves the renderers' vertex
            // offsets as planned. It must be the last request, since its place was computed as the
            // end of the mesh indices.
            requests[j] = DynamicVBOGeometryJobInstruction{nullptr, nullptr, 0, kParticleIndicesPerQuad * indexQuads, 1, j};
            ++j;
        }
        DynamicChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&ParticleGeometryJobFunc, &FreeGeometryJobBlock, &StoreParticleGeometryFence,
                                              requests, (int)j, kGfxTopologyTriangles, &chunk);
        RecordGeometryDeviceFence(device, ParticleSystemManager::kGeometryParticles);
        for (ParticleSystemRenderer* renderer : scheduled)
            renderer->GetWritableDrawState().geometryChunk = chunk;
    }
}
