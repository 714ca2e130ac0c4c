/*
 * Decides which renderers, shadow casters and spheres pass the culling tests, and lists the lights
 * that render nodes need. The in-place filters take a list of node indices and pack the survivors
 * at its front, so a caller can chain them, each seeing what the one before left over. The light
 * lists are built by jobs: each job appends to a list of its own, then CombineForwardLights joins
 * the lists, turns local offsets into global ones and frees the working memory. Queue, lights and
 * output must stay in place until the fence is done.
 */
#include "Runtime/Camera/CullingTests.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"

namespace
{
    // The indices in [first, end) that pass, packed into out (branch-free); their number.
    template<class Test>
    int KeepRange(int first, int end, int32_t* out, Test passes)
    {
        // Each index is written before it is tested and overwritten by the next if it fails, so
        // out needs room for the full range. For [5, 8) with 6 failing, slot 1 holds 6, then 7,
        // and the answer is 2.
        int count = 0;
        for (int i = first; i < end; ++i)
        {
            out[count] = i;
            count += passes(i) ? 1 : 0;
        }
        return count;
    }

    // The listed indices that pass, packed in place; their number.
    template<class Test>
    int KeepIndices(int32_t* indices, int count, Test passes)
    {
        // kept cannot pass i, so no unread index is overwritten, and the survivors stay in order.
        int kept = 0;
        for (int i = 0; i < count; ++i)
        {
            const int32_t index = indices[i];
            indices[kept] = index;
            kept += passes(index) ? 1 : 0;
        }
        return kept;
    }
}

// [SECTION] Plane tests
CullingPlaneSet::CullingPlaneSet(const Plane* planes, int count)
{
    const int used = std::min(std::max(count, 0), (int)kMaxPlanes);
    paddedCount = PackPlanesSoA(planes, used, blocks);
}

bool CullingPlaneSet::Intersects(const AABB& box) const
{
    return AABBIntersectsPackedPlanes(box, blocks, paddedCount);
}

bool CullingPlaneSet::Intersects(const Vector3f& center, float radius) const
{
    return SphereIntersectsPackedPlanes(center, radius, blocks, paddedCount);
}

int CullAABBsAgainstPlanes(const CullingPlaneSet& planes, const AABB* boxes, int first, int end, int32_t* out)
{
    return KeepRange(first, end, out, [&](int i) { return planes.Intersects(boxes[i]); });
}

int FilterIndicesByPlanes(const CullingPlaneSet& planes, const AABB* boxes, int32_t* indices, int count)
{
    return KeepIndices(indices, count, [&](int32_t i) { return planes.Intersects(boxes[i]); });
}

void CullSpheres(const CullingPlaneSet& planes, const Vector4f* spheres, int first, int end, uint8_t* states,
                 uint8_t bit, bool clear)
{
    // Other bits of a state byte stay, and without clear a failing sphere keeps the bit it had, so
    // the results of several plane sets can be joined.
    for (int i = first; i < end; ++i)
    {
        const Vector4f& s = spheres[i];
        if (planes.Intersects(Vector3f(s.x, s.y, s.z), s.w))
            states[i] |= bit;
        else if (clear)
            states[i] &= (uint8_t)~bit;
    }
}

// [SECTION] Renderer visibility
bool IsRendererVisibleByLayerAndLOD(const SceneNode& node, const SceneCullingInput& input)
{
    if ((input.parameters.cullingMask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr ||
        (node.flags & kSceneNodeRemovalPending) != 0)
        return false;
    const uint32_t group = node.flags & kSceneNodeLODGroupMask;
    if (group == 0)
        return true;
    if (node.lodManagerIndex >= input.lodDataCount)
        return false;
    const LODDataArray& lod = input.lodData[node.lodManagerIndex];
    // Group 0 means no LOD group and was answered above. A group beyond the records hides its
    // renderers; otherwise one shared level is enough: mask 2 against a node's levels 6 passes,
    // against 4 it does not.
    return (intptr_t)group < lod.count && (lod.masks[group] & node.lodLevelMask) != 0;
}

bool IsRendererVisible(const SceneNode& node, const SceneCullingInput& input)
{
    // With all bits of the mask set, the node casts shadows but is not drawn.
    // IsShadowCasterCandidate needs just one of them, so it can still accept such a node.
    return IsRendererVisibleByLayerAndLOD(node, input) &&
           (node.flags & kSceneNodeShadowCastingMask) != kSceneNodeShadowCastingMask;
}

int FilterRendererVisibility(const SceneCullingInput& input, const SceneNode* nodes, int first, int end, int32_t* out)
{
    return KeepRange(first, end, out, [&](int i) { return IsRendererVisible(nodes[i], input); });
}

int FilterRendererVisibilityInPlace(const SceneCullingInput& input, const SceneNode* nodes, int32_t* indices, int count)
{
    return KeepIndices(indices, count, [&](int32_t i) { return IsRendererVisible(nodes[i], input); });
}

// [SECTION] Layer distances
bool PassesLayerCullDistance(const CameraCullingParameters& parameters, int layer, const AABB& box)
{
    const float distance = parameters.layerFarCullDistances[layer & 31];
    if (distance == 0.0f)
        return true;
    // Measures to the box centre, so size does not count: with a limit of 50, a box centred 60
    // away fails (3600 > 2500) even if it reaches nearer.
    if (parameters.layerCullMode == kLayerCullSpherical)
        return SqrMagnitude(box.m_Center - parameters.position) <= distance * distance;
    if (parameters.layerCullMode == kLayerCullPlanar)
    {
        const Plane plane(parameters.cullingPlanes[5].normal, distance);
        return AABBIntersectsPlanes(box, &plane, 1);
    }
    return true;
}

int FilterByLayerCullDistance(const CameraCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                              int32_t* indices, int count)
{
    return KeepIndices(indices, count,
                       [&](int32_t i) { return PassesLayerCullDistance(parameters, nodes[i].layer, boxes[i]); });
}

int FilterByLayerLODAndDistance(const SceneCullingInput& input, const SceneNode* nodes, const AABB* boxes,
                                int32_t* indices, int count)
{
    count = FilterRendererVisibilityInPlace(input, nodes, indices, count);
    return FilterByLayerCullDistance(input.parameters, nodes, boxes, indices, count);
}

// [SECTION] Bounds
namespace
{
    Vector3f MinPerAxis(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    }
    Vector3f MaxPerAxis(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    }
}

MinMaxAABB ComputeBoundsOfIndices(const AABB* boxes, const int32_t* indices, int count)
{
    // Inside out at the start, so the first box replaces both corners. With count 0 it is returned
    // like this, min above max, and callers must be ready for that.
    MinMaxAABB bounds(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
    for (int i = 0; i < count; ++i)
    {
        const AABB& box = boxes[indices[i]];
        bounds.m_Min = MinPerAxis(bounds.m_Min, box.GetMin());
        bounds.m_Max = MaxPerAxis(bounds.m_Max, box.GetMax());
    }
    return bounds;
}

// [SECTION] Shadow casters
bool IsShadowCasterCandidate(const ShadowCasterCullingParameters& parameters, const SceneNode& node, const AABB& box)
{
    if ((node.flags & kSceneNodeShadowCastingMask) == 0 || node.renderer == nullptr)
        return false;
    // Reads the renderer, so it has to follow the null test above. Any index but 0xFFFF is
    // rejected here, 0xFFFE included.
    if (parameters.rejectLightmapped && node.renderer->GetTransformCache().lightmapIndex != 0xFFFF)
        return false;
    if ((parameters.casterLayerMask & (1u << (node.layer & 31))) == 0)
        return false;
    const float distance = parameters.layerShadowDistances[node.layer & 31];
    if (distance == 0.0f)
        return true;
    if (parameters.distanceMode == kShadowDistanceSpherical)
        return SqrMagnitude(box.m_Center - parameters.position) <= distance * distance;
    const Plane plane(parameters.planeNormal, distance + parameters.planeOffset);
    return AABBIntersectsPlanes(box, &plane, 1);
}

int FilterShadowCasters(const ShadowCasterCullingParameters& parameters, const SceneNode* nodes, const AABB* boxes,
                        int32_t* indices, int count)
{
    return KeepIndices(indices, count,
                       [&](int32_t i) { return IsShadowCasterCandidate(parameters, nodes[i], boxes[i]); });
}

int FilterShadowCastersBySphere(const ShadowCasterCullingParameters& parameters, const SceneNode* nodes,
                                const AABB* boxes, int32_t* indices, int count)
{
    const Vector3f center(parameters.cullingSphere.x, parameters.cullingSphere.y, parameters.cullingSphere.z);
    const float radius = parameters.cullingSphere.w;
    return KeepIndices(indices, count, [&](int32_t i) {
        // The nearest point of the box counts, and touching is not enough: at radius 10 a box
        // exactly 10 away fails.
        return IsShadowCasterCandidate(parameters, nodes[i], boxes[i]) &&
               SqrDistancePointAABB(center, boxes[i]) < radius * radius;
    });
}

int FilterShadowCastersByPlanes(const ShadowCasterCullingParameters& parameters, const SceneNode* nodes,
                                const AABB* boxes, int32_t* indices, int count)
{
    const CullingPlaneSet planes(parameters.cullingPlanes, parameters.cullingPlaneCount);
    // Projection times view, then times the world matrix below, takes a point from the renderer's
    // local space to the light's clip space. Planes extracted from that product are in local space
    // and can be tested against localAABB directly.
    Matrix4x4f lightViewProjection = parameters.lightProjection;
    lightViewProjection *= parameters.lightView;
    return KeepIndices(indices, count, [&](int32_t i) {
        if (!IsShadowCasterCandidate(parameters, nodes[i], boxes[i]) || !planes.Intersects(boxes[i]))
            return false;
        // The light's frustum in the renderer's own space is tighter than its world box.
        const RendererTransformCache& cache = nodes[i].renderer->GetTransformCache();
        // A unit cube turned 45 degrees about one axis has a world box 1.41 wide on two axes, so
        // the earlier plane test may pass where this one fails.
        Matrix4x4f local = lightViewProjection;
        local *= cache.worldMatrix;
        Vector4f localPlanes[6];
        ExtractProjectionPlanes(local, localPlanes);
        Plane frustum[6];
        memcpy(frustum, localPlanes, sizeof(frustum));
        return AABBIntersectsPlanes(cache.localAABB, frustum, 6);
    });
}

// [SECTION] Per-object lights
namespace
{
    struct ForwardLightsJob
    {
        dynamic_array<ForwardLightEntry> entries;
        int firstNode;
        int nodeCount;
    };

    struct ForwardLightsContext
    {
        const RenderNode* nodes;
        int nodeCount;
        const ActiveLights* lights;
        const ILighting* lighting;
        ForwardLightsPerObject* out;
        int renderingPath;
        bool fewRenderTargets;       // at most 4 simultaneous targets
        bool firstLightMixedMode1;
        int jobCount;
        ForwardLightsJob* jobs;
    };

    bool MaterialNeedsForward(const RenderNodeMaterial& material, int renderingPath)
    {
        const SharedMaterialData* data = material.sharedData;
        const Pictrix::RuntimeShader* runtime = data != nullptr ? GetShaderRuntime(data->shader) : nullptr;
        // A custom queue wins, then the shader's, then 2000. Queue 2501 asks for forward lights at
        // once; 2500 goes on to the pass check.
        const int queue = material.customRenderQueue >= 0 ? material.customRenderQueue
                          : runtime != nullptr           ? runtime->renderQueue
                                                         : 2000;
        if (queue > 2500)
            return true;
        const Pictrix::SubShader* sub = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
        // Path classes of the pass types: 3 the legacy deferred passes, 4 the deferred pass.
        const int pathClass = renderingPath == kRenderPathPrePass ? 3 : 4;
        // Without the path's bit no pass of that path draws the material. A mask of 16 has bit 4:
        // the deferred path needs no forward lights, while pre-pass (bit 3, value 8) does. A
        // missing sub-shader counts as needing them.
        return sub == nullptr || (sub->pathMask & (1 << pathClass)) == 0;
    }

    bool NodeNeedsLights(const ForwardLightsContext& c, const RenderNode& node)
    {
        // Rendering paths below kRenderPathPrePass collect lights for each node. On the others, a
        // node that meets none of the tests below gets an empty list.
        if (c.renderingPath < kRenderPathPrePass)
            return true;
        if (c.fewRenderTargets && node.lightmapIndex != 0xFFFF)
            return true;
        if (c.firstLightMixedMode1 && node.lightmapIndex < 0xFFFE)
            return true;
        for (int m = 0; m < node.materialCount; ++m)
            if (node.materials != nullptr && MaterialNeedsForward(node.materials[m], c.renderingPath))
                return true;
        return false;
    }

    bool BoxInSpotFrustum(const ActiveLight& light, const AABB& box)
    {
        // Keeps the depth positive for tiny ranges: range 100 gives a near plane of 0.001, range 1
        // or 0 gives 0.0001, and far is at least 0.0001 beyond near.
        const float nearPlane = std::max(light.GetRange() * 0.00001f, 0.0001f);
        const float farPlane = std::max(nearPlane + 0.0001f, light.GetRange());
        // Built so that a world point first goes to light space, then has z flipped, then is
        // projected; the planes extracted from it are in world space, like the box. With aspect 1
        // this is a square pyramid around the cone, so a box in its corners passes though the cone
        // misses it.
        Matrix4x4f clip;
        clip.SetPerspective(light.light->m_SpotAngle, 1.0f, nearPlane, farPlane);
        // The light looks down its +z, the projection down -z.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        clip *= flip;
        Matrix4x4f worldToLight;
        // A matrix that cannot be inverted, such as one with a zero scale, makes the light miss.
        if (!Matrix4x4f::InvertGeneral3D(light.light->m_LocalToWorld, worldToLight))
            return false;
        clip *= worldToLight;
        Vector4f planes[6];
        ExtractProjectionPlanes(clip, planes);
        Plane frustum[6];
        memcpy(frustum, planes, sizeof(frustum));
        return AABBIntersectsPlanes(box, frustum, 6);
    }

    float LightImportance(const ActiveLight& light, int group, const Vector3f& position)
    {
        float importance = light.luminance;
        if (group == kActiveLightsDirectional)
        {
            if (light.GetShadowType() != 0)
                importance *= 16.0f;
        }
        else
        {
            // Area lights carry their area range there.
            const float r = light.GetRange();
            const float d2 = SqrMagnitude(position - light.GetPosition());
            // Falls with squared distance over squared range: half at a fifth of the range, 1/26
            // at its edge.
            importance *= 1.0f / (1.0f + 25.0f * d2 / (r * r));
        }
        // Shifts the value rather than scaling it: 0.5 becomes 1000.5 or -999.5, so the setting
        // outranks ordinary brightness, and lights with the same setting still compare by
        // brightness.
        if (light.renderMode == kLightRenderModeImportant)
            importance += 1000.0f;
        else if (light.renderMode == kLightRenderModeNotImportant)
            importance -= 1000.0f;
        return importance;
    }

    // The node's lights appended to entries, most important first; true when the second
    // spot or point group gave one.
    bool CollectNodeLights(const ForwardLightsContext& c, const RenderNode& node, dynamic_array<ForwardLightEntry>& entries)
    {
        // Nodes of a job share the list, so the sort below must start at this node's first entry.
        const size_t begin = entries.size();
        const Vector3f& p = node.worldAABB.m_Center;
        const uint32_t layerBit = 1u << (node.layer & 31);
        const bool lightmapped = node.lightmapIndex < 0xFFFE;
        bool second = false;
        uint32_t index = 0;
        for (int group = 0; group < kActiveLightGroupCount; ++group)
        {
            // index runs on across groups because lights holds them one after another; advancing
            // it in the loop header keeps it right when a light is skipped.
            for (int i = 0; i < c.lights->groupCounts[group]; ++i, ++index)
            {
                const ActiveLight& light = c.lights->lights[index];
                // A lightmapped node has the direct light of baked lights in its lightmap.
                const bool bakedDirect = (light.lightmappingMask & kLightmappingMaskBaked) != 0;
                if ((lightmapped && bakedDirect) || (light.cullingMask & layerBit) == 0)
                    continue;
                if (group != kActiveLightsDirectional)
                {
                    // The sphere test comes first, the light's shape after. A sphere that just
                    // touches the box does not count.
                    if (SqrDistancePointAABB(light.GetSphereCenter(), node.worldAABB) >= light.GetSphereRadius() * light.GetSphereRadius())
                        continue;
                    const bool spot = group == kActiveLightsSpot || group == kActiveLightsOffScreenSpot;
                    if (spot ? !BoxInSpotFrustum(light, node.worldAABB)
                             : (c.lighting != nullptr && !c.lighting->PointLightAffectsBox(light, node.worldAABB)))
                        continue;
                }
                entries.push_back(ForwardLightEntry{index, LightImportance(light, group, p)});
                second |= group == kActiveLightsOffScreenSpot || group == kActiveLightsOffScreenPoint;
            }
        }
        // Stable, so lights of equal importance keep their order in lights.
        std::stable_sort(entries.begin() + begin, entries.end(),
                         [](const ForwardLightEntry& a, const ForwardLightEntry& b) { return a.importance > b.importance; });
        return second;
    }

    void ForwardLightsRangeJob(void* data, unsigned jobIndex)
    {
        ForwardLightsContext& c = *static_cast<ForwardLightsContext*>(data);
        ForwardLightsJob& job = c.jobs[jobIndex];
        uint32_t* offsets = c.out->offsets.data();
        for (int n = job.firstNode; n < job.firstNode + job.nodeCount; ++n)
        {
            // Counts from the start of this job's own list; CombineForwardLights rebases it. A
            // node without lights shares its start with the next node, which makes its range
            // empty.
            uint32_t offset = (uint32_t)job.entries.size();
            if (NodeNeedsLights(c, c.nodes[n]) && CollectNodeLights(c, c.nodes[n], job.entries))
                offset |= kForwardLightsOffScreenGroups;
            offsets[n] = offset;
        }
    }

    void CombineForwardLights(void* data)
    {
        ForwardLightsContext& c = *static_cast<ForwardLightsContext*>(data);
        size_t total = 0;
        for (int j = 0; j < c.jobCount; ++j)
            total += c.jobs[j].entries.size();
        c.out->entries.resize_without_fill(total);
        uint32_t running = 0;
        uint32_t* offsets = c.out->offsets.data();
        for (int j = 0; j < c.jobCount; ++j)
        {
            ForwardLightsJob& job = c.jobs[j];
            if (!job.entries.empty())
                memcpy(c.out->entries.data() + running, job.entries.data(), job.entries.size() * sizeof(ForwardLightEntry));
            // Moves local offsets to the joined list and carries the flag over: after a first job
            // with 12 entries, local offset 5 of the second becomes 17. Masking before the
            // addition keeps the flag out of the sum.
            for (int n = job.firstNode; n < job.firstNode + job.nodeCount; ++n)
                offsets[n] = (offsets[n] & kForwardLightsOffScreenGroups) | ((offsets[n] & ~kForwardLightsOffScreenGroups) + running);
            running += (uint32_t)job.entries.size();
            job.~ForwardLightsJob();
        }
        // One offset past the last node, so the lights of node n run from offsets[n] to offsets[n
        // + 1], both taken without the flag bit.
        offsets[c.nodeCount] = running;
        MORVA_FREE(kMemTempJobAlloc, c.jobs);
        MORVA_FREE(kMemTempJobAlloc, &c);
    }
}

namespace
{
    int ForwardLightNodesPerJob(int nodeCount, int lightCount)
    {
        // Both counts must be above 0: a product of 0 would make wanted 0 and the division below
        // fail. 64 bits keep the product from overflowing.
        const int64_t pairs = (int64_t)nodeCount * lightCount;
        const int64_t wanted = (pairs + kForwardLightPairsPerJob - 1) / kForwardLightPairsPerJob;
        // Rounds down, so there can be more jobs than wanted. At 500 pairs per job, 1000 nodes
        // with 3 lights want 6 jobs, get 166 nodes each and end up as 7, the last with 4. The
        // floor of 1 covers few nodes with many lights.
        return std::max(1, (int)(nodeCount / wanted));
    }
}

int CountForwardLightJobs(int nodeCount, int lightCount)
{
    if (nodeCount <= 0 || lightCount <= 0)
        return 0;
    const int perJob = ForwardLightNodesPerJob(nodeCount, lightCount);
    return (nodeCount + perJob - 1) / perJob;
}

void ScheduleForwardLightsPerObject(int renderingPath, const RenderNodeQueue& queue, const ActiveLights& lights,
                                    ForwardLightsPerObject& out, JobFence& fence)
{
    // Emptied before the early return: without nodes or lights, offsets has no entries, not even
    // the closing one, and the fence gets no work.
    out.entries.clear();
    out.offsets.clear();
    const int nodeCount = queue.GetNodeCount();
    const int lightCount = (int)lights.lights.size();
    if (nodeCount == 0 || lightCount == 0)
        return;
    out.offsets.resize_without_fill((size_t)nodeCount + 1);

    ForwardLightsContext* c = MORVA_NEW(ForwardLightsContext, kMemTempJobAlloc);
    c->nodes = queue.GetNodes();
    c->nodeCount = nodeCount;
    c->lights = &lights;
    c->lighting = GetILighting();
    c->out = &out;
    c->renderingPath = renderingPath;
    c->fewRenderTargets = GetGraphicsCaps().maxMRTs <= 4;
    c->firstLightMixedMode1 = lights.lights[0].bakeMode == kLightBakeModeMixed;
    // About 500 node-light pairs per job.
    const int perJob = ForwardLightNodesPerJob(nodeCount, lightCount);
    c->jobCount = CountForwardLightJobs(nodeCount, lightCount);
    c->jobs = static_cast<ForwardLightsJob*>(
        MORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ForwardLightsJob) * (size_t)c->jobCount, 16));
    for (int j = 0; j < c->jobCount; ++j)
    {
        // The block is raw memory, so each entry is constructed in place; CombineForwardLights
        // calls the destructors by hand.
        ForwardLightsJob* job = new (&c->jobs[j]) ForwardLightsJob{dynamic_array<ForwardLightEntry>(kMemTempJobAlloc), 0, 0};
        job->firstNode = j * perJob;
        job->nodeCount = std::min(perJob, nodeCount - job->firstNode);
    }
    // c belongs to the jobs from here on: the combine step frees it, so it may be gone when this
    // call returns.
    ScheduleCameraJobs(fence, &ForwardLightsRangeJob, c, c->jobCount, &CombineForwardLights, nullptr);
}
