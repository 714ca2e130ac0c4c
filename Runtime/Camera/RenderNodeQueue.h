#pragma once
// [SECTION] RenderNodeQueue: a camera's visible renderers as render nodes (RenderNode.h).
// PrepareRenderNodeQueue flattens the visible renderers of culling results into the queue:
// jobs walk the five visible lists as one sequence, each over its own range, and call the
// job flatten function of each renderer's type; what a job cannot flatten (types without
// one, or renderers a type leaves for the main thread) is flattened on the calling thread
// afterwards, after the job-written nodes, in job order. Projectors then append extra
// nodes. Renderer types take per-node custom data from the queue's pages
// (AllocateCustomData: a job's buffer while flattening, the queue's own for the extra
// nodes written on the calling thread), bump-allocated in pages of at least 32 KiB from
// the page allocator "RenderNodeQueue"; everything a queue holds goes when it is cleared.
//
//   RegisterRenderNodeType(kRendererLine, &FlattenLinesMainThread, &FlattenLinesJob, nullptr, nullptr);
//   RenderNodeQueue queue(kMemTempJobAlloc);
//   PrepareRenderNodeQueue(results, kRenderNodeQueueAddProjectors | kRenderNodeQueueProbeData, queue);
//
// A flatten function writes the node at job.outputIndex for the renderer at job.position
// and each following renderer of its type (up to job.endPosition), advancing both; it
// calls RecordSkipped for a renderer it cannot flatten on a worker.
//
// Index: [SECTION] Lighting context, RenderNodeQueue, Jobs, Registration, Preparation.

#include <stdint.h>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Memory/PageAllocator.h"
#include "Runtime/Core/Memory/PagedLinearBuffer.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class BaseRenderer;
class CullResults;
class LightmapSettings;
struct LightProbeData;
struct LightProbeOcclusion;
struct SphericalHarmonicsL2;
struct RenderNodeQueueJob;
struct RenderNodeQueuePreparation;

// [SECTION] Lighting context: what the probe filling and the render jobs read of the
// scene's lighting (FillLightingContext).
enum LightingContextFlags : uint8_t
{
    kLightingContextBakedLightmaps = 1u << 0,     // the scene's GI settings enable them
    kLightingContextRealtimeLightmaps = 1u << 1,
};

struct LightingContext
{
    float ambientProbe[27];          // the render settings' ambient probe
    float realtimeGIFactor;          // weight of the realtime probe coefficients
    // The scene's probes and their arrays; all null (counts 0) without probe tetrahedra.
    const LightProbeData* probes;    // the set the tetrahedron search runs on
    const SphericalHarmonicsL2* probeCoefficients;
    int32_t probeCoefficientCount;
    const LightProbeOcclusion* probeOcclusion;
    int32_t probeOcclusionCount;
    const SphericalHarmonicsL2* realtimeProbeCoefficients;   // one per probe, or null
    uint8_t flags;                   // LightingContextFlags
};

// The lightmap settings (may be null) and the render settings' ambient probe.
void FillLightingContext(LightingContext& context, const LightmapSettings* settings);

// [SECTION] RenderNodeQueue
class RenderNodeQueue
{
public:
    enum { kMinimumPageSize = 32768 };

    // Nodes and pages in label.
    explicit RenderNodeQueue(MemLabelIdentifier label);
    ~RenderNodeQueue();
    RenderNodeQueue(const RenderNodeQueue&) = delete;
    RenderNodeQueue& operator=(const RenderNodeQueue&) = delete;

    // For each node in order: its cleanup callback, then its property sheet and its
    // materials' shared data released; the nodes and every page freed.
    void Clear();

    int GetNodeCount() const { return (int)m_Nodes.size(); }
    RenderNode* GetNodes() { return m_Nodes.data(); }
    const RenderNode* GetNodes() const { return m_Nodes.data(); }
    RenderNode& GetNode(int index) { return m_Nodes[index]; }
    const RenderNode& GetNode(int index) const { return m_Nodes[index]; }
    // A zero-filled node appended as a scene node, for queues built by hand (tests). Its
    // materials must come from the queue's pages or outlive it; their references are the
    // queue's once set.
    RenderNode& AppendNode();
    // Nodes flattened from visible renderers, then extra nodes (projectors).
    int GetSceneNodeCount() const { return m_SceneNodeCount; }
    int GetExtraNodeCount() const { return m_ExtraNodeCount; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Nodes.get_memory_label(); }
    PageAllocator& GetPageAllocator() { return m_PageAllocator; }

    // bytes rounded up to 8 from the job's buffer; a page of max(bytes, 32 KiB) when the
    // current one cannot hold them. Null when no page comes (the page limit).
    void* AllocateCustomData(RenderNodeQueueJob& job, size_t bytes);
    // The same from the queue's own buffer, for extra nodes (projectors); calling thread only.
    void* AllocateCustomData(size_t bytes);

private:
    friend bool PrepareRenderNodeQueue(CullResults& results, const VisibleIndexList lists[kRendererListCount],
                                       uint32_t flags, RenderNodeQueue& queue);

    dynamic_array<RenderNode> m_Nodes;
    PageAllocator m_PageAllocator;
    PagedLinearBuffer m_CustomDataBuffer;
    int32_t m_SceneNodeCount;
    int32_t m_ExtraNodeCount;
};

// bytes rounded up to 8 from the buffer, a page of max(bytes, 32 KiB) when the current one
// cannot hold them; null when no page comes.
void* AllocateFromRenderNodeBuffer(PagedLinearBuffer& buffer, size_t bytes);
// Gives back what a node holds (cleanup callback, property sheet, materials) and clears
// those fields: a renderer whose flattening failed half way leaves nothing behind.
void ReleaseRenderNode(RenderNode* nodes, uint32_t nodeIndex);
// The device's world matrix and winding from the node (every draw callback calls it).
void ApplyRenderNodeWorldMatrix(const RenderNode& node, uint32_t transformType);

// What a flatten function hands BaseRenderer::FlattenToRenderNode: the renderer, its LOD
// fade, the node to write, the job's custom-data buffer and the lighting context (null:
// built from the scene's settings).
struct RenderNodeFlattenRecord
{
    BaseRenderer* renderer;
    float lodFade;
    uint32_t nodeIndex;
    PagedLinearBuffer* buffer;
    const LightingContext* lighting;
};

// [SECTION] Jobs
// A renderer left for the main thread: its visible list and position there.
struct SkippedRenderer
{
    int32_t listIndex;
    int32_t position;
};

struct RenderNodeQueueJob
{
    RenderNode* nodes;
    int32_t outputIndex;   // the next node to write
    int32_t listIndex;     // 0 .. 4
    int32_t position;      // in that list's visible indices
    PagedLinearBuffer customDataBuffer;
    const int32_t* indices;  // the current list's visible indices
    int32_t endPosition;
    int32_t listVisibleCount;
    RendererCullingList sceneNodes;  // the current list's nodes
    dynamic_array<SkippedRenderer> m_Skipped;
    RenderNodeQueuePreparation* context;

    // The scene node at the current position.
    const SceneNode& GetSceneNode() const { return sceneNodes.nodes[indices[position]]; }
    // Appends {list, position}: the main thread flattens that renderer.
    void RecordSkipped();
    RenderNodeQueue& GetQueue() const;
    const CullResults& GetCullResults() const;
    const LightingContext& GetLightingContext() const;
    // The PrepareRenderNodeQueue flags (RenderNodeQueueFlags).
    uint32_t GetFlags() const;
    // The node's fade from its LOD group's state for the camera; 0 without a group.
    float ComputeLODFade(const SceneNode& node) const;
    // The scratch pointer the type's set-up function gave.
    void* GetTypeScratch(int rendererType) const;
};

// [SECTION] Registration: one entry per renderer type (16), made at start-up.
typedef void RenderNodeFlattenFunction(RenderNodeQueueJob& job);
// Per preparation: the type's scratch pointer, and its release.
typedef void* RenderNodeTypeSetupFunction(const CullResults& results);
typedef void RenderNodeTypeCleanupFunction(void* scratch);

enum { kRenderNodeTypeCount = 16 };

// Null functions restore the defaults: a job records every renderer of the run as skipped
// (removal-pending ones are dropped), the main thread flattens it through
// BaseRenderer::FlattenToRenderNode with its LOD fade. Types outside 0..15 are ignored.
void RegisterRenderNodeType(int type, RenderNodeFlattenFunction* mainThreadFlatten,
                            RenderNodeFlattenFunction* jobFlatten, RenderNodeTypeSetupFunction* setup,
                            RenderNodeTypeCleanupFunction* cleanup);

// [SECTION] Preparation
enum RenderNodeQueueFlags : uint32_t
{
    kRenderNodeQueueAddProjectors = 1u << 0,
    kRenderNodeQueueProbeData = 1u << 1,  // renderer types fill light-probe data
};

// The visible renderers of results into the queue, after the nodes it holds. Nothing when
// nothing is visible. True when the node count changed.
bool PrepareRenderNodeQueue(CullResults& results, uint32_t flags, RenderNodeQueue& queue);
// The same for other index lists over the results' node lists (a light's shadow casters).
bool PrepareRenderNodeQueue(CullResults& results, const VisibleIndexList lists[kRendererListCount], uint32_t flags,
                            RenderNodeQueue& queue);
// Renderers per job range at least, and the most ranges.
enum { kRenderNodeQueueMinPerJob = 128 };
