// [SECTION] Camera culling: what a camera sees of the renderer scene and the lights.
// Culling starts the scene culling jobs, the per-type callback collection and the light
// culling job; it waits for the first two before it returns (the render node queue reads
// their lists) and leaves the light job to the results' light fence.

#include <math.h>
#include <string.h>

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraJobs.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Renderers/RenderingCallbacks.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
    // One hook serves every camera; CullWithRequest calls it right after "OnPreCull" and skips it
    // while it is null.
    constinit Camera::PreCullScriptHook s_PreCullScriptHook = nullptr;

    // Null and empty tags both give 0 without asking for a tag ID, the same value CustomCull uses
    // for no replacement tag.
    int ShaderTagIDOf(const char* tag)
    {
        return tag != nullptr && tag[0] != 0 ? (int)Pictrix::GetShaderTagID(tag) : 0;
    }

    // [SECTION] Per-type callback collection: the visible renderers that asked for
    // "OnWillRenderObject", and per renderer type those whose type has will-render
    // callbacks; per range lists merged in range order.
    struct CallbackCollection
    {
        CullResults* results;
        int32_t jobCount;
        // Filled before the jobs are scheduled, so the jobs read this copy and not the callback
        // registry.
        bool typeHasCallbacks[kRendererTypeCount];
        // The first index is the job index: a job appends to its own row and to no other, so the
        // lists need no lock.
        dynamic_array<BaseRenderer*> willRender[kMaxJobRanges];
        dynamic_array<BaseRenderer*> typeLists[kMaxJobRanges][kRendererTypeCount];

        explicit CallbackCollection(CullResults& r) : results(&r), jobCount(0), typeHasCallbacks()
        {
            for (int j = 0; j < kMaxJobRanges; ++j)
            {
                // Swapping with a temporary built on the job allocator makes the storage the jobs
                // grow later come from there. The members' own default construction names no
                // label.
                dynamic_array<BaseRenderer*>(kMemTempJobAlloc).swap(willRender[j]);
                for (int t = 0; t < kRendererTypeCount; ++t)
                    dynamic_array<BaseRenderer*>(kMemTempJobAlloc).swap(typeLists[j][t]);
            }
        }
    };

    // Where each visible list starts in the five taken as one sequence; the total at the end.
    void VisibleListStarts(const SceneCullingInput& input, int32_t starts[kRendererListCount + 1])
    {
        starts[0] = 0;
        // A list without an index array counts as empty. Visible counts of 10, none, 5, 0 and 3
        // give the starts 0, 10, 10, 15, 15, 18, so an empty list starts where the next one does.
        for (int k = 0; k < kRendererListCount; ++k)
            starts[k + 1] = starts[k] + (input.visible[k].indices != nullptr ? input.visible[k].count : 0);
    }

    // Counted in nodes of one list. For a run of 30 nodes the first 6 steps ask ahead, and the
    // last 24 have nothing further to ask for.
    const int64_t kCollectPrefetchDistance = 24;
    const size_t kCollectReserveLimit = 4096;

    // Positions [begin, end) of the sequence appended to the lists.
    void CollectVisibleRange(const SceneCullingInput& input, const int32_t* starts, const bool* typeHasCallbacks,
                             int64_t begin, int64_t end, dynamic_array<BaseRenderer*>& willRender,
                             dynamic_array<BaseRenderer*>* typeLists)
    {
        // The range is cut against each list in turn. With starts 0, 10, 10, 15, the range [8, 12)
        // takes positions 8 and 9 of the first list, nothing of the empty second one, and
        // positions 0 and 1 of the third.
        for (int k = 0; k < kRendererListCount; ++k)
        {
            const int64_t from = begin > starts[k] ? begin : starts[k];
            const int64_t to = end < starts[k + 1] ? end : starts[k + 1];
            if (from >= to)
                continue;  // an empty list may have no index array at all
            const SceneNode* nodes = input.lists[k].nodes;
            const int32_t* indices = input.visible[k].indices;
            // From positions in the whole sequence to positions in this list's own index array.
            const int64_t first = from - starts[k];
            const int64_t last = to - starts[k];
            for (int64_t i = first; i < last; ++i)
            {
                // The renderers lie scattered in memory: each one's flags are asked for
                // a few nodes ahead.
                if (i + kCollectPrefetchDistance < last)
                    if (const BaseRenderer* ahead = nodes[indices[i + kCollectPrefetchDistance]].renderer)
                        __builtin_prefetch(&ahead->GetTransformCache().rendererFlags);
                // The visible indices count from the start of their own list's nodes, so they mean
                // nothing with another list's node array.
                const SceneNode& node = nodes[indices[i]];
                if (node.renderer == nullptr)
                    continue;
                // A renderer can land in both kinds of list: this one follows the node flag, the
                // type lists follow the registered callbacks.
                if ((node.flags & kSceneNodeWantsWillRenderObject) != 0)
                    willRender.push_back(node.renderer);
                const int type = node.renderer->GetRendererType();
                // The bound check protects both arrays, which hold kRendererTypeCount entries; a
                // type beyond it is left out of the type lists.
                if (type < kRendererTypeCount && typeHasCallbacks[type])
                    typeLists[type].push_back(node.renderer);
            }
        }
    }

    // Every job computes the same ranges over the sequence (the visible counts are final
    // once the scene culling is done).
    void CollectCallbackRange(void* userData, unsigned jobIndex)
    {
        // Shared by all jobs of this collection and freed by MergeCallbackRanges, so a job must
        // not keep it.
        CallbackCollection& c = *static_cast<CallbackCollection*>(userData);
        const SceneCullingInput& input = c.results->sceneCullingInput;
        int32_t starts[kRendererListCount + 1];
        VisibleListStarts(input, starts);
        JobRange ranges[kMaxJobRanges];
        const int rangeCount = ConfigureJobRanges(ranges, starts[kRendererListCount], kCallbackCollectionMinPerJob);
        // The job count came from all nodes, the ranges come from the visible ones. With 4 jobs
        // scheduled and 2 ranges needed, jobs 2 and 3 leave here, and their empty lists add
        // nothing to the merge.
        if ((int)jobIndex >= rangeCount || (int)jobIndex >= c.jobCount)
            return;
        // Room for the range at once (up to a bound): growing the lists one doubling at a
        // time would copy and free job-temporary blocks that every thread counts on.
        const size_t room = ranges[jobIndex].itemCount < kCollectReserveLimit ? (size_t)ranges[jobIndex].itemCount
                                                                                : kCollectReserveLimit;
        // A range of 300 renderers reserves 300 entries, one of 10000 reserves 4096 and lets
        // push_back grow the list if more than that many qualify.
        c.willRender[jobIndex].reserve(room);
        // Types without callbacks never receive a renderer, so their lists get no storage.
        for (int t = 0; t < kRendererTypeCount; ++t)
            if (c.typeHasCallbacks[t])
                c.typeLists[jobIndex][t].reserve(room);
        const int64_t begin = (int64_t)ranges[jobIndex].firstItem;
        CollectVisibleRange(input, starts, c.typeHasCallbacks, begin, begin + (int64_t)ranges[jobIndex].itemCount,
                            c.willRender[jobIndex], c.typeLists[jobIndex]);
    }

    void AppendRenderers(dynamic_array<BaseRenderer*>& to, const dynamic_array<BaseRenderer*>& from)
    {
        // An empty list may have no storage, and memcpy must not be given a null pointer even for
        // zero bytes.
        if (from.empty())
            return;
        const size_t at = to.size();
        // The new tail is uninitialised until the copy below fills it. The two lists must be
        // different arrays, as this may move the target's storage.
        to.resize_without_fill(at + from.size());
        memcpy(to.data() + at, from.data(), sizeof(BaseRenderer*) * from.size());
    }

    // Runs on one thread after all ranges: whole blocks, not one element at a time.
    void MergeCallbackRanges(void* userData)
    {
        CallbackCollection* c = static_cast<CallbackCollection*>(userData);
        CullResults& results = *c->results;
        // Going through the jobs in index order gives the results the same order as the inline
        // path, which walks the sequence once from start to end.
        for (int j = 0; j < c->jobCount; ++j)
        {
            AppendRenderers(results.willRenderObjectRenderers, c->willRender[j]);
            for (int t = 0; t < kRendererTypeCount; ++t)
                AppendRenderers(results.rendererTypeLists[t], c->typeLists[j][t]);
        }
        // The collection was built with placement new in ScheduleCallbackCollection, so it is
        // destroyed and its block returned by hand, with the label it was allocated under. Nothing
        // may use it after this.
        c->~CallbackCollection();
        FreeWithLabel(c, kMemTempJobAlloc);
    }

    // [SECTION] Light culling
    // The view's light culling data and what the job after it needs; the per-light arrays
    // follow in the same block.
    struct LightCullingJob
    {
        LightCullingContext context;
        // The context points at this array, so the record must stay where it was built until the
        // job has run.
        dynamic_array<ActiveLight> extraLights{kMemTempJobAlloc};
        int32_t firstAddedShadowedLight;  // entries from here on are the job's

        // The record holds a reference on each light listed in extraLights and gives it back here,
        // when RunLightCulling destroys the record. Entries without a light are skipped.
        ~LightCullingJob()
        {
            for (ActiveLight& record : extraLights)
                if (record.light != nullptr)
                    record.light->Release();
        }
    };

    // The camera's shadow selection: a shadowed-light entry for every light from first on
    // whose shadows the view may see.
    void SelectShadowedLights(CullResults& results, size_t first)
    {
        // Without shadow state no light gets a shadowed-light entry, and lights keep the
        // shadowedLightIndex they came with.
        if (results.shadowCullState == nullptr)
            return;
        dynamic_array<ActiveLight>& lights = results.activeLights.lights;
        for (size_t i = first; i < lights.size(); ++i)
        {
            ActiveLight& light = lights[i];
            // All three must hold: the light was found to cast shadows the view can see, its
            // shadow setting is on, and its type is able to cast them.
            if (!light.castsVisibleShadows || light.GetShadowType() == kShadowNone || !CanLightCastShadows(light.type))
                continue;
            // Taken before the push, so it is the position of the new entry. The two records then
            // point at each other: if light 5 becomes the third shadowed light, its
            // shadowedLightIndex is 2 and entry 2 has activeLightIndex 5.
            light.shadowedLightIndex = (int32_t)results.shadowedLights.size();
            results.shadowedLights.push_back(ShadowedLightCullResult());
            results.shadowedLights.back().activeLightIndex = (int32_t)i;
        }
    }

    // The one light culling job of a view. It appends to the lists CullLights began, so nobody
    // else may change them until the light fence is done.
    void RunLightCulling(void* userData, unsigned)
    {
        LightCullingJob* job = static_cast<LightCullingJob*>(userData);
        CullResults& results = *job->context.results;
        // Lights below this index were gathered by CullLights, which has already selected the
        // shadowed ones among them. Starting at 0 again would give those lights a second entry.
        const size_t first = results.activeLights.lights.size();
        if (ILighting* lighting = GetILighting())
            lighting->CullLights(job->context, results.activeLights);
        SelectShadowedLights(results, first);
        // Covers just the entries added by this job; casters for the earlier ones were started in
        // CullLights.
        if (results.shadowCullState != nullptr)
            CullShadowCastersForAddedLights(job->firstAddedShadowedLight, (int)results.shadowedLights.size(),
                                            *results.shadowCullState, results);
        // The job frees its own record. The per-light arrays lie in the same block and go with it,
        // so the results must not point into them.
        job->~LightCullingJob();
        FreeWithLabel(job, kMemTempJobAlloc);
    }

    // The shadow caster test light culling runs on a light's bounds: they reach into the
    // volume the view's shadows are cast from.
    bool LightBoundsMayCastShadows(const LightCullingContext& context, const AABB& bounds)
    {
        const CameraShadowCullState* state = static_cast<const CameraShadowCullState*>(context.shadowCullState);
        // Without shadow state there is nothing to test against and every light's bounds are
        // accepted.
        return state == nullptr || AABBIntersectsPlanes(bounds, state->shadowFrustum, 6);
    }

    size_t AlignedSize(size_t size)
    {
        // Rounds up to a multiple of 16: 20 becomes 32, while 16 and 0 stay as they are.
        return (size + 15) & ~(size_t)15;
    }
    // Runs script handlers on the calling thread with the scene locked. A renderer without a
    // component, or whose component has no game object, gets no message.
    void SendWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
    {
        RendererScene& scene = GetRendererScene();
        scene.SetLocked(true);
        for (BaseRenderer* renderer : renderers)
            if (Renderer* component = renderer->GetRendererComponent())
                if (GameObject* go = component->GetGameObjectPtr())
                    go->SendMessageToComponents(EngineMessages::OnWillRenderObject);
        scene.SetLocked(false);
    }
}

// Fills willRenderObjectRenderers and rendererTypeLists, either before it returns or through jobs
// behind callbackCollectionFence. Callers must wait for that fence before reading them. The lists
// are emptied first, so a results object used again does not keep renderers from an earlier
// culling.
void ScheduleCallbackCollection(CullResults& results)
{
    results.willRenderObjectRenderers.clear();
    for (dynamic_array<BaseRenderer*>& list : results.rendererTypeLists)
        list.clear();
    const SceneCullingInput& input = results.sceneCullingInput;
    // Counts the nodes going into culling, not the visible ones: those counts are not known until
    // the scene culling jobs have finished.
    uint64_t nodes = 0;
    for (const RendererCullingList& list : input.lists)
        nodes += list.count;
    if (nodes == 0)
        return;
    bool typeHasCallbacks[kRendererTypeCount];
    // Read once here, so the inline path and the jobs work from the same answer for the whole
    // collection.
    for (int t = 0; t < kRendererTypeCount; ++t)
        typeHasCallbacks[t] = GetRenderingCallbacks().willRenderCallbacks[t].GetNumRegistered() != 0;
    // Small scenes, and setups where camera jobs run inline, are not worth the split. This path
    // has to wait for scene culling itself, since the jobs' dependency on that fence does not
    // apply to it.
    if (nodes < kCullingInlineNodeCount || CameraJobsRunInline())
    {
        // Straight into the results: no per-range lists to fill and merge.
        SyncFence(results.sceneCullingFence);
        int32_t starts[kRendererListCount + 1];
        VisibleListStarts(results.sceneCullingInput, starts);
        CollectVisibleRange(results.sceneCullingInput, starts, typeHasCallbacks, 0, starts[kRendererListCount],
                            results.willRenderObjectRenderers, results.rendererTypeLists);
        return;
    }
    void* memory = AllocateWithLabel(sizeof(CallbackCollection), 16, kMemTempJobAlloc, kAllocateOptionNone,
                                     __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    // From a successful schedule on, MergeCallbackRanges owns this block and frees it.
    CallbackCollection* c = new (memory) CallbackCollection(results);
    for (int t = 0; t < kRendererTypeCount; ++t)
        c->typeHasCallbacks[t] = typeHasCallbacks[t];
    // As many jobs as the node counts could need; the visible counts need at most as many.
    c->jobCount = CalculateJobCount(nodes > 0x7FFFFFFFu ? 0x7FFFFFFF : (int)nodes, kCallbackCollectionMinPerJob);
    // The dependency on scene culling is what lets the jobs read the visible lists without
    // waiting; the merge runs as the last step behind the same fence the caller waits on.
    ScheduleCameraJobs(results.callbackCollectionFence, &CollectCallbackRange, c, c->jobCount, &MergeCallbackRanges,
                       &results.sceneCullingFence);
}

// [SECTION] Entry points
void Camera::SetPreCullScriptHook(PreCullScriptHook hook)
{
    s_PreCullScriptHook = hook;
}

void Camera::SetReplacementShader(InstanceID shader, const char* tag)
{
    m_ReplacementShader.SetInstanceID(shader);
    // Kept as text and turned into an ID at each culling; a null tag is stored as an empty one.
    m_ReplacementTag = tag != nullptr ? tag : "";
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    // The caller must supply one value per layer. In planar mode a 0 means "use the far clip"; in
    // spherical mode CalculateCullingParameters passes the values on unchanged.
    memcpy(m_LayerCullDistances, distances, sizeof(m_LayerCullDistances));
}

// Culls even when the camera is disabled or its object is inactive. The tag counts only together
// with a shader; without one the request carries none, and the camera's own replacement shader, if
// set, is used.
void Camera::Cull(Shader* replacementShader, const char* replacementTag, CullResults& results)
{
    CullingRequest request;
    request.camera = this;
    request.replacementShader = replacementShader;
    request.replacementTag = replacementShader != nullptr ? ShaderTagIDOf(replacementTag) : 0;
    request.flags = kCullEvenWhenDisabled | kCullLightsAndShadowCasters | (m_OcclusionCulling ? kCullUseOcclusion : 0u);
    CullWithRequest(request, results);
}

// Unlike Cull, this culls nothing for an inactive camera unless the caller puts
// kCullEvenWhenDisabled into extraFlags. Lights and shadow casters are included whatever the
// caller passes.
void Camera::CustomCull(CullResults& results, uint32_t extraFlags)
{
    CullingRequest request;
    request.camera = this;
    request.replacementShader = nullptr;
    request.replacementTag = 0;
    request.flags = extraFlags | kCullLightsAndShadowCasters | (m_OcclusionCulling ? kCullUseOcclusion : 0u);
    CullWithRequest(request, results);
}

namespace
{
    // What every shadowed light of the camera shares, out to min(far clip, the quality
    // level's shadow distance).
    void PrepareShadowCullState(const Camera& camera, CullResults& results)
    {
        // State already held by the results is filled again in place, so repeated culling into the
        // same results allocates once.
        if (results.shadowCullState == nullptr)
        {
            void* memory = AllocateWithLabel(sizeof(CameraShadowCullState), 16, kMemTempJobAlloc,
                                             kAllocateOptionNone, __FILE__, __LINE__);
            // The pointer stays null, which the light code takes as no shadows for this view.
            if (memory == nullptr)
                return;
            results.shadowCullState = new (memory) CameraShadowCullState;
        }
        const QualitySettings* quality = GetQualitySettingsPtr();
        // Without quality settings the projection is 1 and the distance is the far clip.
        const int projection = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
        const float qualityDistance = quality != nullptr ? quality->GetCurrent().shadowDistance : camera.GetFar();
        // The nearer limit wins: a far clip of 1000 with a shadow distance of 150 gives 150, a far
        // clip of 50 gives 50.
        const float distance = camera.GetFar() < qualityDistance ? camera.GetFar() : qualityDistance;
        PrepareCameraShadowCullState(camera, projection, distance, *results.shadowCullState);
    }
}

// The common path of Cull and CustomCull. isValid is set at the very end, so a camera that is
// already culling, cannot render or is inactive returns without marking the results valid.
void Camera::CullWithRequest(const CullingRequest& request, CullResults& results)
{
    if (m_IsCulling)
    {
        ErrorString("Recursive culling with the same camera is not possible.");
        return;
    }
    if (!IsValidToRender())
        return;

    RenderManager& manager = GetRenderManager();
    // Remembered before any script runs, because a handler may render another camera and change
    // what is current.
    Camera* previousCamera = manager.GetCurrentCamera();
    CameraStackRenderingState* previousStack = manager.GetCurrentCameraStack();
    // Marked before "OnPreCull": a script culling this camera from there would otherwise
    // recurse without end.
    m_IsCulling = true;
    if (GameObject* go = GetGameObjectPtr())
        go->SendMessageToComponents(EngineMessages::OnPreCull);
    if (s_PreCullScriptHook != nullptr)
        s_PreCullScriptHook(*this);

    // Looked up after the handlers, since they may have switched the camera or its object on or
    // off. An inactive camera has therefore still sent "OnPreCull".
    GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActiveInHierarchy() && GetEnabled();
    if (!active && (request.flags & kCullEvenWhenDisabled) == 0)
    {
        // This exit has to clear the mark as well, or the camera's next culling would be refused
        // as recursive.
        m_IsCulling = false;
        return;
    }
    // A script rendered another camera meanwhile.
    if (manager.GetCurrentCamera() != previousCamera || manager.GetCurrentCameraStack() != previousStack)
        manager.SetCurrentCamera(previousCamera, previousStack);

    RendererScene& scene = GetRendererScene();
    scene.SetLocked(true);
    // Comes before the terrain, occlusion and culling group steps, which all read the parameters,
    // the flags or the query it sets up.
    PrepareCullingParameters(request, GetRenderingPath(), results);
    SceneCullingInput& input = results.sceneCullingInput;
    if (ITerrainManager* terrains = GetITerrainManager())
        if (input.parameters.cullingMask != 0)
            terrains->CullAllTerrains(*this, input.parameters);
    // The flag is set only once a query exists, so no occlusion job is started without one.
    if ((input.flags & kSceneCullingUseOcclusion) != 0)
        ScheduleOcclusionQueryJobs(results.occlusionFence, input, false);
    ProcessCullingGroups(GetInstanceID(), input.parameters.cullingPlanes, input.parameters.cullingPlaneCount, input,
                         input.occlusionQuery != nullptr ? &results.occlusionFence : nullptr);
    // Pending renderer changes go into the scene before PrepareSceneCullingInput takes its node
    // pointers and counts; doing it afterwards could leave the culling jobs with stale arrays.
    GetRendererUpdater().UpdateAll(scene);
    PrepareSceneCullingInput(results);

    // A shader in the request wins over the one set on the camera. The camera's own is looked up
    // just when the request has none, and its tag is resolved here.
    if (request.replacementShader != nullptr)
    {
        results.replacementShader = request.replacementShader;
        results.replacementTag = request.replacementTag;
    }
    else if (Shader* shader = m_ReplacementShader.Get())
    {
        results.replacementShader = shader;
        results.replacementTag = ShaderTagIDOf(m_ReplacementTag.c_str());
    }
    // Must be ready before CullScene, where light culling copies this pointer into its context and
    // selects no shadowed lights if it is null.
    if ((request.flags & kCullLightsAndShadowCasters) != 0)
        PrepareShadowCullState(*this, results);

    CullScene(results);
    scene.SetLocked(false);
    results.isValid = true;
    m_IsCulling = false;
}

int Camera::GetRenderingPath() const
{
    int path = m_RenderingPath;
    // -1 stands for the path of the current graphics tier, or 1 when there are no graphics
    // settings.
    if (path == -1)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        path = settings != nullptr ? settings->GetCurrentTierSettings().renderingPath : 1;
    }
    // Paths 2 and 3 need device support, a perspective camera and a projection with zeros in
    // elements 2 and 6. A camera set to 3 that is orthographic gets 1, even on a device that
    // supports 3.
    if (path == 2 || path == 3)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        const bool supported = path == 2 ? caps.hasPrePassRenderLoop : caps.hasDeferredRenderLoop;
        const Matrix4x4f& projection = GetProjectionMatrix();
        if (!supported || m_Orthographic || projection[2] != 0.0f || projection[6] != 0.0f)
            path = 1;
    }
    return path;
}

void Camera::CalculateCullingParameters(CameraCullingParameters& out) const
{
    const Matrix4x4f& culling = GetCullingMatrix();
    out.worldToClipMatrix = culling;
    out.position = GetPosition();
    Vector4f planes[kCullingPlaneCount];
    float baseDistance = 0.0f;
    // Also fills baseDistance, which the planar layer distances below are measured from.
    CalculateFrustumPlanes(planes, culling, baseDistance, false, m_FarClip);
    for (int i = 0; i < kCullingPlaneCount; ++i)
        out.cullingPlanes[i] = Plane(Vector3f(planes[i].x, planes[i].y, planes[i].z), planes[i].w);
    out.isOrthographic = m_Orthographic;
    out.lodPosition = out.position;
    out.fieldOfView = GetFov();
    out.orthographicSize = m_OrthographicSize;
    // The fraction is cut off: a height of 719.5 pixels gives 719.
    out.cameraPixelHeight = (int32_t)GetPixelRect().height;
    out.cullingPlaneCount = kCullingPlaneCount;
    out.cullingMask = m_CullingMask.m_Bits;
    // Spherical distances are copied as set, so a 0 stays 0 here. Planar ones get the base
    // distance added and the far clip in place of 0.
    if (m_LayerCullSpherical)
    {
        memcpy(out.layerFarCullDistances, m_LayerCullDistances, sizeof(out.layerFarCullDistances));
        out.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        // With a base distance of 0.3 and a far clip of 1000, a layer set to 50 gets 50.3 and a
        // layer left at 0 gets 1000.3.
        for (int i = 0; i < kLayerCount; ++i)
            out.layerFarCullDistances[i] = baseDistance + (m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip);
        out.layerCullMode = kLayerCullPlanar;
    }
}

void Camera::PrepareCullingParameters(const CullingRequest& request, int renderingPath, CullResults& results) const
{
    SceneCullingInput& input = results.sceneCullingInput;
    CalculateCullingParameters(input.parameters);
    results.replacementShader = request.replacementShader;
    results.replacementTag = request.replacementTag;
    // Built up from zero for each culling. PrepareOcclusionQuery adds its own bit at the end, so
    // it has to come after this.
    input.flags = 0;
    if ((request.flags & kCullLightsAndShadowCasters) != 0)
        input.flags |= kSceneCullingLightsAndShadowCasters;
    if ((request.flags & kCullStereo) != 0)
        input.flags |= kSceneCullingStereo;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // Set for shadow mask mode 1 alone; other modes, or no lightmap settings, leave the flag off.
    if (lightmaps != nullptr && lightmaps->GetShadowMaskMode() == 1)
        input.flags |= kSceneCullingShadowmask;
    input.renderingPath = renderingPath;
    PrepareOcclusionQuery(request, results);
}

void Camera::PrepareOcclusionQuery(const CullingRequest& request, CullResults& results) const
{
    // Request bit 1 asks for the renderer scene's occlusion data. The static visible array
    // holds the query's objects, or the whole static list when the query fails.
    SceneCullingInput& input = results.sceneCullingInput;
    // Cleared before any early return, so that a request without occlusion does not pick up the
    // query or arrays of an earlier one.
    input.occlusionQuery = nullptr;
    input.visibleStaticNodes = nullptr;
    input.occlusionData = nullptr;
    input.occlusionPortalStates = nullptr;
    IUmbra* umbra = GetIUmbra();
    const RendererScene& scene = GetRendererScene();
    const OcclusionTome* tome = scene.GetUmbraTome();
    // Three things are needed: the request asks for it, the occlusion module is present and the
    // scene has baked data.
    if ((request.flags & kCullUseOcclusion) == 0 || umbra == nullptr || tome == nullptr)
        return;
    const int32_t objects = umbra->GetObjectCount(tome);
    // Large enough for either use of the array: with 300 objects and 500 static nodes it holds
    // 500, as a failed query lists all static nodes.
    const int32_t size = objects > scene.GetStaticCount() ? objects : scene.GetStaticCount();
    input.occlusionQuery = umbra->CreateQuery(tome, scene.GetPortalStates(), input.parameters, 0);
    // The flag is not set yet, so the culling goes on as if no occlusion had been asked for.
    if (input.occlusionQuery == nullptr)
        return;
    // At least one element, so an empty scene does not ask for a block of zero bytes.
    input.visibleStaticNodes =
        static_cast<int32_t*>(MORVA_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * (size_t)(size > 0 ? size : 1)));
    input.occlusionData = tome;
    input.occlusionPortalStates = scene.GetPortalStates();
    input.flags |= kSceneCullingUseOcclusion;
}

void Camera::PrepareSceneCullingInput(CullResults& results)
{
    SceneCullingInput& input = results.sceneCullingInput;
    RendererScene& scene = GetRendererScene();
    const int staticCount = scene.GetStaticCount();
    const SceneNode* nodes = scene.GetNodes();
    const AABB* bounds = scene.GetBoundsArray();
    input.lists[kRendererListStatic] = RendererCullingList{nodes, bounds, (uint64_t)staticCount};
    // Static and dynamic nodes share one array, static first. With 500 static nodes, index 0 of
    // the dynamic list is node 500 of the scene. The null checks avoid offsetting a missing array.
    input.lists[kRendererListDynamic] = RendererCullingList{nodes != nullptr ? nodes + staticCount : nullptr,
                                                            bounds != nullptr ? bounds + staticCount : nullptr,
                                                            (uint64_t)scene.GetDynamicCount()};
    IntermediateRenderers& sceneIntermediate = scene.GetIntermediateRenderers();
    input.lists[kRendererListSceneIntermediate] =
        RendererCullingList{sceneIntermediate.GetNodes(), sceneIntermediate.GetBounds(), sceneIntermediate.GetCount()};
    IntermediateRenderers& own = GetIntermediateRenderers();
    input.lists[kRendererListCameraIntermediate] = RendererCullingList{own.GetNodes(), own.GetBounds(), own.GetCount()};
    // Starts empty, so it stays a valid list of no nodes when there is no terrain manager.
    input.lists[kRendererListTerrain] = RendererCullingList{nullptr, nullptr, 0};
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->CollectTreeSceneNodes(*this, input.lists[kRendererListTerrain]);
    results.AllocateVisibleIndices(input.occlusionQuery != nullptr);
    // With a query, the static list writes its indices to the array PrepareOcclusionQuery
    // allocated.
    if (input.occlusionQuery != nullptr)
        input.visible[kRendererListStatic].indices = input.visibleStaticNodes;

    const CameraCullingParameters& parameters = input.parameters;
    LODParameters lod;
    lod.isOrthographic = parameters.isOrthographic;
    lod.cameraPosition = parameters.lodPosition;
    lod.fieldOfView = parameters.fieldOfView;
    lod.orthoSize = parameters.orthographicSize;
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager no time passes for the LOD computation.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    dynamic_array<LODGroupManager*> managers(kMemTempAlloc);
    CollectLODGroupManagers(this, managers, 0);
    results.lodData.clear();
    for (LODGroupManager* manager : managers)
    {
        // A negative slot has no place in the table, so that manager's LODs are not computed here.
        const int slot = manager->GetRegistrySlot();
        if (slot < 0)
            continue;
        // The table is indexed by slot, not by order of collection. If slot 3 comes first, the
        // table grows to 4 entries, and 0 to 2 stay empty unless their managers fill them.
        if ((size_t)slot >= results.lodData.size())
            results.lodData.resize((size_t)slot + 1, LODDataArray{nullptr, nullptr, 0});
        const LODGroupManager::Results computed = manager->ComputeLODs(lod, this, deltaTime);
        results.lodData[(size_t)slot] = LODDataArray{computed.masks, computed.fades, computed.count};
    }
    // Taken after the loop, because each resize may move the storage. The table must not grow
    // again while culling jobs read it.
    input.lodData = results.lodData.data();
    input.lodDataCount = (int32_t)results.lodData.size();
}

// The order matters: scene culling is started first, collection and lights are chained behind it,
// and then this thread waits before it reads visible lists or runs callbacks.
void Camera::CullScene(CullResults& results)
{
    SceneCullingInput& input = results.sceneCullingInput;
    // With an occlusion query the culling jobs wait for its results; without one there is no such
    // fence to pass.
    ScheduleCullingJobs(results.sceneCullingFence, input.occlusionQuery != nullptr ? &results.occlusionFence : nullptr,
                        input);
    ScheduleCallbackCollection(results);
    if ((input.flags & kSceneCullingLightsAndShadowCasters) != 0)
    {
        // With additional-light callbacks registered, collection is finished before light culling
        // starts; otherwise the two may overlap.
        if (GetRenderingCallbacks().additionalLights.GetNumRegistered() != 0)
            SyncFence(results.callbackCollectionFence);
        CullLights(results);
    }
    // The visible counts below are final only after this wait.
    SyncFence(results.sceneCullingFence);

    const VisibleIndexList& statics = input.visible[kRendererListStatic];
    const VisibleIndexList& dynamics = input.visible[kRendererListDynamic];
    const VisibleIndexList& trees = input.visible[kRendererListTerrain];
    // A list without indices is reported with a count of 0, whatever its count field holds.
    const RendererSceneVisibleNodes visible{statics.indices, statics.indices != nullptr ? statics.count : 0,
                                            dynamics.indices, dynamics.indices != nullptr ? dynamics.count : 0,
                                            trees.indices, trees.indices != nullptr ? trees.count : 0};
    GetRenderingCallbacks().afterCulling.Invoke(visible);

    // The merge has to be done before the two kinds of renderer list are read below.
    SyncFence(results.callbackCollectionFence);
    // The caster jobs read the node bounds the renderer update below rewrites.
    if (results.shadowCullState != nullptr)
        results.SyncShadowCasterCulling();
    SendWillRenderObject(results.willRenderObjectRenderers);
    // "OnWillRenderObject" handlers may have changed renderers; their changes reach the scene
    // before the per-type callbacks see them.
    GetRendererUpdater().UpdateAll(GetRendererScene());

    const Matrix4x4f& worldToCamera = GetWorldToCameraMatrix();
    for (int type = 0; type < kRendererTypeCount; ++type)
    {
        const dynamic_array<BaseRenderer*>& list = results.rendererTypeLists[type];
        if (!list.empty())
            GetRenderingCallbacks().willRenderCallbacks[type].Invoke(list.data(), (int)list.size(), this, worldToCamera);
    }
}

void Camera::CullLights(CullResults& results)
{
    ILighting* lighting = GetILighting();
    const int active = lighting != nullptr ? lighting->GetActiveLightCount() : 0;
    RenderingCallbacks& callbacks = GetRenderingCallbacks();
    if (lighting == nullptr || (active <= 0 && callbacks.additionalLights.GetNumRegistered() == 0))
    {
        // An earlier light job may still be appending to these lists, so it is waited for before
        // they are cleared.
        SyncFence(results.lightCullingFence);
        results.ClearShadowedLights();
        results.activeLights.Clear();
        return;
    }

    // One block: the job record, then per light its shared record, its sphere, its shadow
    // flag, the two index lists with the fade values, its rectangles, its eye mask and its
    // active-light record.
    const size_t count = active > 0 ? (size_t)active : 0;
    // Each part is rounded to 16 bytes so the next one starts aligned. For 3 lights the flags take
    // 3 bytes rounded to 16, the indices 12 rounded to 16, and the rectangles exactly 96.
    const size_t header = AlignedSize(sizeof(LightCullingJob));
    const size_t records = AlignedSize(sizeof(SharedLightData*) * count);
    const size_t spheres = AlignedSize(sizeof(Vector4f) * count);
    const size_t bytes = AlignedSize(count);
    const size_t indices = AlignedSize(sizeof(int32_t) * count);
    const size_t rects = AlignedSize(sizeof(float) * 8 * count);
    const size_t activeRecords = AlignedSize(sizeof(ActiveLight) * count);
    // The sum must match the parts handed out below: two byte arrays (shadow flags and eye masks)
    // and three of index size (visible, fade and fade values, a float being as large as an index
    // here).
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(header + records + spheres + 2 * bytes + 3 * indices + rects +
                                                                 activeRecords,
                                                             16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__,
                                                             __LINE__));
    if (block == nullptr)
    {
        results.activeLights.Clear();
        return;
    }
    // Placed at the start of the block, so freeing the job's address frees the arrays too.
    LightCullingJob* job = new (block) LightCullingJob();
    LightCullingContext& context = job->context;
    uint8_t* at = block + header;
    // Hands out consecutive parts of the block and checks no limit; the total above has to cover
    // every call.
    auto take = [&at](size_t size) {
        uint8_t* p = at;
        at += size;
        return p;
    };
    context.lightCapacity = (int32_t)count;
    context.lightCount = 0;
    context.lights = reinterpret_cast<SharedLightData**>(take(records));
    context.cullingSpheres = reinterpret_cast<Vector4f*>(take(spheres));
    context.shadowFlags = take(bytes);
    context.visibleIndices = reinterpret_cast<int32_t*>(take(indices));
    context.fadeIndices = reinterpret_cast<int32_t*>(take(indices));
    context.fadeValues = reinterpret_cast<float*>(take(indices));
    context.screenRects = reinterpret_cast<float(*)[2][4]>(take(rects));
    context.eyeMasks = take(bytes);
    context.records = reinterpret_cast<ActiveLight*>(take(activeRecords));  // written before read: no construction
    context.visibleCount = context.fadeCount = 0;
    context.extraLights = &job->extraLights;
    context.extraSpotCount = context.extraPointCount = 0;
    context.dependsOn = &results.sceneCullingFence;
    context.acceptsShadowCasterBounds = &LightBoundsMayCastShadows;
    context.shadowCullState = results.shadowCullState;
    context.input = &results.sceneCullingInput;
    // The job works through these pointers, so the results must stay alive and in place until
    // lightCullingFence is done.
    context.results = &results;
    FillLightCullingParameters(results, context.parameters);

    // Gathering lists the directional lights (and their shadowed entries) at once; the job
    // appends the rest within the room reserved here, so no entry moves under a caster job.
    results.ClearShadowedLights();  // after the previous light job, if any
    results.activeLights.Clear();
    const int gathered = lighting->GatherLights(context, results.activeLights);
    SelectShadowedLights(results, 0);
    // The most lights the lists can reach: those listed already, those left for the job and the
    // extra ones. With 1, 6 and 2 that is 9, and the shadowed list cannot need more than one entry
    // per light.
    const size_t room = results.activeLights.lights.size() + (size_t)gathered + job->extraLights.size();
    results.activeLights.lights.reserve(room);
    results.shadowedLights.reserve(room);
    // Divides the work on casters: entries below this are started by the next call, those from it
    // on by RunLightCulling.
    job->firstAddedShadowedLight = (int)results.shadowedLights.size();
    CullShadowCastersForLights(job->firstAddedShadowedLight, results.sceneCullingInput, results);

    // If gathering started a job of its own, the light job follows that one; otherwise it follows
    // scene culling directly.
    const JobFence* after = context.cullingFence.HoldsJob() ? &context.cullingFence : &results.sceneCullingFence;
    // The job may run and free its record from here on, so neither job nor context may be used
    // after this call.
    ScheduleCameraJobs(results.lightCullingFence, &RunLightCulling, job, 1, nullptr, after);
}

void Camera::FillLightCullingParameters(const CullResults& results, LightCullingParameters& out) const
{
    const SceneCullingInput& input = results.sceneCullingInput;
    const Matrix4x4f& cameraToWorld = GetCameraToWorldMatrix();
    // The camera looks down its view space's -z.
    Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float length = sqrtf(SqrMagnitude(forward));
    // A scaled camera matrix makes this vector longer or shorter than 1, so it is normalised. One
    // too short to divide by is replaced by +z.
    out.viewDirection = length > 1e-5f ? forward / length : Vector3f(0.0f, 0.0f, 1.0f);
    out.eyePosition = GetPosition();
    out.nearClip = GetNear();
    out.farClip = GetFar();
    out.clippingDistance = GetNear();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The distance in the shadow state is preferred, as it is already limited by the far clip; the
    // quality setting is used without that limit, and 0 if there is neither.
    out.shadowDistance = results.shadowCullState != nullptr ? results.shadowCullState->shadowDistance
                         : quality != nullptr              ? quality->GetCurrent().shadowDistance
                                                           : 0.0f;
    out.stereo = (input.flags & kSceneCullingStereo) != 0;
    out.worldToClip = GetWorldToClipMatrix();
    // Without stereo both eyes get the camera's own matrix, so code that reads either one finds
    // valid values.
    for (int eye = 0; eye < 2; ++eye)
        out.eyeWorldToClip[eye] = out.stereo ? GetStereoWorldToClipMatrix(eye) : out.worldToClip;
    out.cullingMask = input.parameters.cullingMask;
    out.cullingPlanes = input.parameters.cullingPlanes;
    out.cullingPlaneCount = input.parameters.cullingPlaneCount;
    const CameraShadowCullState* state = results.shadowCullState;
    // Without shadow state the sphere is off, with a zero centre and radius.
    out.useShadowCullSphere = state != nullptr && state->fadeSphere;
    out.shadowCullSphereCenter = state != nullptr ? state->fadeCenter : Vector3f(0, 0, 0);
    out.shadowCullSphereRadius = state != nullptr ? state->fadeRadius : 0.0f;
}
