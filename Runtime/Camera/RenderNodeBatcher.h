#pragma once
// [SECTION] RenderNodeBatcher: the render jobs' small drawing machine.
// A prepared pass is drawn for the nodes added after it; consecutive nodes that share the
// draw and batch callbacks and both batch keys wait in one group and are drawn together
// through the batch callback; the others (batching off in their first key, the shader's
// batching mode, a LOD-faded node in mode 2, no batch callback) are drawn one by one.
// A pass drawn instanced (the node's instancing bit, a material and pass with instancing
// variants) keeps the per-instance layout of its programs; its groups are drawn as
// instanced draws, the renderer type choosing how, whatever the batching rules say.
//
//   RenderNodeBatcher batcher(queue, nodes, true);
//   batcher.SetInstancing(true, false);
//   batcher.ApplyPass(context, material, shader, subShader, passIndex, node.batchKeys[0], false);
//   batcher.Add(nodeIndex, subMesh);
//   batcher.End();
//
// One per render job, on the job's stack. Index: [SECTION] Batcher, Instanced batches,
// Trackers.

#include <stdint.h>

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class DynamicPropertySheet;
class GfxDevice;
class GpuProgramParameters;
class InstancedPropertyLayout;
struct LightingContext;
struct LightProbeProxyVolumeRenderData;
class Shader;
class ShaderPropertySheet;
class SharedMaterialData;
struct ShaderPassContext;

// Why a group was drawn before the next node came (counted only).
enum BatchFlushReason
{
    kBatchFlushEnd = 0,
    kBatchFlushNewPass,
    kBatchFlushDifferentNode,
    kBatchFlushDrawnAlone,
    kBatchFlushStateChange,
    kBatchFlushLightProbes,
    kBatchFlushReflectionProbes,
    kBatchFlushReasonCount,
};

// [SECTION] Batcher
class RenderNodeBatcher
{
public:
    // queue: what the draw callbacks receive; batching: dynamic batching allowed at all.
    RenderNodeBatcher(const void* queue, const RenderNode* nodes, bool batching);
    ~RenderNodeBatcher();
    RenderNodeBatcher(const RenderNodeBatcher&) = delete;
    RenderNodeBatcher& operator=(const RenderNodeBatcher&) = delete;

    // Whether the passes may be drawn instanced (the device and the loop allow it) and
    // procedurally instanced; both off until set.
    void SetInstancing(bool allowed, bool procedural)
    {
        m_InstancingAllowed = allowed;
        m_ProceduralAllowed = procedural;
    }
    // Flushes, then prepares the pass; false (nodes added are skipped) when it is invalid.
    // nodeFlags: the first batch key of the node the pass is prepared for (bits 1-2 its
    // instancing pair). Sets or clears "INSTANCING_ON" and "PROCEDURAL_INSTANCING_ON" in
    // context; with "INSTANCING_ON" the layout of the chosen programs is kept (rebuilt only
    // when they change).
    bool ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, Shader& shader, int subShader,
                   int passIndex, uint32_t nodeFlags, bool severalPasses);
    void Add(uint32_t nodeIndex, int subMesh);
    // The node alone with the pass applied last (pending draws go first): through its pass
    // draw callback with flags when passCallback is set and it has one, else its ordinary
    // draw callback. Nothing when the pass is invalid.
    void DrawSingle(uint32_t nodeIndex, int subMesh, bool passCallback, uint32_t flags);
    void Flush(BatchFlushReason reason);
    // A flush because the next draw's key differs, counted by the key comparison's answer.
    void FlushForKeyChange(int keyReason);
    int GetKeyChangeFlushCount(int keyReason) const { return m_KeyChangeFlushCounts[keyReason & 15]; }
    bool HasPendingDraws() const { return !m_Pending.empty(); }
    // Values for the next draw: handed to the device by the next node added (dropped when
    // the pass is invalid), then cleared.
    DynamicPropertySheet& GetProperties() { return *m_Properties; }
    // The last group drawn.
    void End() { Flush(kBatchFlushEnd); }
    // The device's object sign (-1 mirrored) for the next draws.
    static void SetMirrored(GfxDevice& device, bool mirrored);

    // Tests: a prepared valid pass of the shader batching mode, without a device; with
    // programs, drawn instanced with their layout (none when it holds no instance).
    void ForceValidPassForTesting(int batchingMode, const GpuProgramParameters* const* programs = nullptr);
    // How instanced groups are drawn; null: by renderer type (sprites or meshes).
    typedef void InstancedDrawFunction(const InstancedPropertyLayout& layout, const RenderNode* nodes,
                                       const RenderNodeRef* items, int count, uint32_t channels);
    void SetInstancedDrawForTesting(InstancedDrawFunction* draw) { m_DrawInstanced = draw; }
    // The layout the current pass draws with; null when it is not drawn instanced.
    const InstancedPropertyLayout* GetInstancingLayout() const { return m_LayoutActive ? m_Layout : nullptr; }

    int GetFlushCount(BatchFlushReason reason) const { return m_FlushCounts[reason]; }
    int GetDrawCallCount() const { return m_DrawCalls; }

private:
    void DrawAlone(uint32_t nodeIndex, int subMesh);
    // Joins the pending group when mayJoin and the node's callbacks and keys are the group's;
    // else the group is drawn and the node starts the next.
    void AddToGroup(const RenderNode& node, uint32_t nodeIndex, int subMesh, bool mayJoin);

    void SendProperties();
    // Keeps the layout when the programs are the ones it was built from.
    void UseLayout(const GpuProgramParameters* const programs[6]);

    const void* m_Queue;
    const RenderNode* m_Nodes;
    DynamicPropertySheet* m_Properties;  // one reference
    dynamic_array<RenderNodeRef> m_Pending;
    dynamic_array<uint32_t> m_PendingIndices;
    RenderNodeDrawFunction* m_Draw = nullptr;
    RenderNodeDrawBatchFunction* m_DrawBatch = nullptr;
    uint32_t m_BatchKeys[2] = {};
    uint32_t m_Channels = 0;
    int m_BatchingMode = 0;  // the shader's: 0 batch, 1 never, 2 not LOD-faded nodes
    bool m_PassValid = false;
    bool m_SeveralPasses = false;
    bool m_Batching;
    bool m_InstancingAllowed = false;
    bool m_ProceduralAllowed = false;
    InstancedPropertyLayout* m_Layout = nullptr;  // made on first use
    const GpuProgramParameters* m_LayoutPrograms[6] = {};
    bool m_LayoutActive = false;
    InstancedDrawFunction* m_DrawInstanced = nullptr;
    int m_FlushCounts[kBatchFlushReasonCount] = {};
    int m_KeyChangeFlushCounts[16] = {};
    int m_DrawCalls = 0;
};

// [SECTION] Instanced batches
// Why a node cannot join the instanced batch being gathered.
enum InstancedBatchBreak
{
    kInstancedBatchJoins = 0,
    kInstancedBatchFlagsDiffer = 1,
    kInstancedBatchNoDynamicSheet = 13,
    kInstancedBatchLayoutIncompatible = 14,
};

// What the batch remembers of the nodes that joined it.
struct InstancedBatchState
{
    enum StateBits : uint8_t
    {
        kConstrainsNodeFlags = 1,  // bits 2-3 hold the batch's instancing flag pair
        kFlagPairShift = 2,
        kFlagPairMask = 0x0C,
        kLayoutCompatible = 0x10,
    };

    int32_t propertyBlock = 0;  // the batch's property-block key (a node's first sheet key)
    int32_t layout = 0;         // the current layout key (a node's second sheet key)
    const DynamicPropertySheet* sheet = nullptr;  // what carries the per-renderer values
    uint8_t state = 0;
};

// Whether every property of block lies in sheet in the same kind, place and size.
bool IsBlockLayoutCompatible(const ShaderPropertySheet& block, const ShaderPropertySheet& sheet);
// kInstancedBatchJoins when the node may join; nodeFlags are its first batch key (bits 1-2
// the instancing pair). The same property block always joins; a node of another layout key
// makes it the batch's current layout, joining only when both layouts are compatible.
int CanJoinInstancedBatch(InstancedBatchState& batchState, const RenderNode& node, uint32_t nodeFlags);

// [SECTION] Trackers
// Each tracker sends into the pass context (passes applied later) and the batcher's per-draw
// sheet (the program already bound).
//
// morva_LODFade = (|x|, min(floor(16 |x|), 15) / 16, 0, 0), sent only when it changes:
// the sign changed, or a negative value moved by more than 1e-6, or a positive value's
// sixteenths changed.
class LODFadeTracker
{
public:
    // True when the value was sent (the batch is flushed first).
    bool Set(RenderNodeBatcher& batcher, ShaderPassContext& context, float value);
    static void SetLODFadeKeywords(ShaderPassContext& context, float value);
    static void SetLODFadeParameters(ShaderPassContext& context, float value);

private:
    float m_Last = 0.0f;
    bool m_Valid = false;
};

// morva_LightmapST and morva_DynamicLightmapST: identity (1, 1, 0, 0) for nodes without
// lightmaps or statically batched ones (sent once until a lightmapped node comes), the
// node's own scale-offsets otherwise.
class LightmapTracker
{
public:
    void Set(RenderNodeBatcher& batcher, ShaderPassContext& context, const RenderNode& node);
    void Reset() { m_IdentitySet = false; }
    // Vertex-lightmapped passes: morva_LightmapMatrix, identity with the node's lightmap scale
    // in the first two diagonal entries and its offset in the translation.
    static void SetVertexLightmapMatrix(RenderNodeBatcher& batcher, ShaderPassContext& context,
                                        const RenderNode& node);

private:
    bool m_IdentitySet = false;
};

// The seven spherical-harmonic vectors (morva_SHAr .. morva_SHC) of the node's probes (its
// fixed probe's or its sample's blend) or, without probes, of the ambient probe; sent (the
// batch flushed first) only when one of the 27 coefficients changed. True when sent.
class SHTracker
{
public:
    bool Set(RenderNodeBatcher& batcher, ShaderPassContext& context, const LightingContext& lighting,
             const RenderNode& node, bool usesProbes);
    // Given coefficients (an object's forward lights' harmonics).
    bool SetCoefficients(RenderNodeBatcher& batcher, ShaderPassContext& context, const float coefficients[27]);
    // Sent again next time: a newly applied pass binds its built-in values afresh.
    void Reset() { m_Valid = false; }

private:
    float m_Cache[27] = {};
    bool m_Valid = false;
};

// morva_ProbesOcclusion: per shadow-mask channel the occlusion of the node's probes, 1 when
// off; sent (the batch flushed first) when it moved by more than 1e-5. True when sent.
class ProbeOcclusionTracker
{
public:
    bool Set(RenderNodeBatcher& batcher, ShaderPassContext& context, const LightingContext& lighting,
             const RenderNode& node, bool enabled);
    static void GetProbeOcclusion(const LightingContext& lighting, const RenderNode& node, bool enabled, float out[4]);

private:
    float m_Last[4] = {};
    bool m_Valid = false;
};

// The light-probe proxy volume of the node (its lightProbeProxyVolumeIndex into the frame's
// records; -1 the default record, disabled): the morva_ProbeVolume* values sent (the batch
// flushed first) when the index changes. True when sent.
class ProbeVolumeTracker
{
public:
    // records: the lighting area's records of this frame (CopyProxyVolumeRecords).
    ProbeVolumeTracker(const LightProbeProxyVolumeRenderData* records, int count) : m_Records(records), m_Count(count) {}
    bool Set(RenderNodeBatcher& batcher, ShaderPassContext& context, const RenderNode& node);
    // The built-in default volume texture, value 1, centre 0, extent (0, +inf, +inf), identity.
    static LightProbeProxyVolumeRenderData GetDefaultRecord();
    // enabled: a real volume of the node.
    static void Apply(ShaderPropertySheet& properties, const LightProbeProxyVolumeRenderData& record, bool enabled);

private:
    const LightProbeProxyVolumeRenderData* m_Records;
    int m_Count;
    int m_Current = -1;
    bool m_Valid = false;
};

// The lightmap scale-offset of a node as the trackers send it.
void GetNodeLightmapST(const RenderNode& node, float st[4], float dynamicST[4]);
