/*
 * Draws nodes with the pass applied last, joining neighbours into one draw where it can. ApplyPass
 * settles keywords, channels, batching mode and instanced layout; Add hands the waiting property
 * values to the device, then draws the node or puts it in the pending group, and Flush turns that
 * group into draws. Since Add sends values before it looks at the group, a value the pending nodes
 * depend on may change only after a Flush. The trackers remember what they last sent, so repeated
 * values need not break a group. CanJoinInstancedBatch works apart from the batcher, on state its
 * caller holds.
 */
#include "Runtime/Camera/RenderNodeBatcher.h"

#include <algorithm>
#include <math.h>
#include <string.h>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Lighting/LightProbeData.h"
#include "Runtime/Camera/LightProbeSampling.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Drawing/InstancedDrawing.h"
#include "Runtime/GfxDevice/InstancingProps.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Base/ShaderPropertyLookup.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixProgram.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/PictrixShaderState.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"

// [SECTION] Batcher
RenderNodeBatcher::RenderNodeBatcher(const void* queue, const RenderNode* nodes, bool batching)
    : m_Queue(queue), m_Nodes(nodes), m_Properties(MORVA_NEW(DynamicPropertySheet, kMemTempJobAlloc)(kMemTempJobAlloc)),
      m_Pending(kMemTempJobAlloc), m_PendingIndices(kMemTempJobAlloc), m_Batching(batching)
{
    // The two lists grow and empty together: entry i of both names the same node, once with its
    // submesh for instanced and single draws, once as the bare index the batch callback takes.
    m_Pending.reserve(128);
    m_PendingIndices.reserve(128);
}

RenderNodeBatcher::~RenderNodeBatcher()
{
    // The last group has to be drawn first, because an instanced group still reads m_Layout, which
    // is deleted below.
    End();
    m_Properties->Release(kMemTempJobAlloc);
    if (m_Layout != nullptr)
        MORVA_DELETE(m_Layout, kMemTempJobAlloc);
}

namespace
{
    void DrawInstancedByRendererType(const InstancedPropertyLayout& layout, const RenderNode* nodes,
                                     const RenderNodeRef* items, int count, uint32_t channels)
    {
        // The first item decides for the whole group, and Flush never passes an empty one, so
        // items[0] exists.
        if ((nodes[items[0].nodeIndex].rendererFlags & kRendererTypeMask) == kRendererSprite)
            DrawInstancedSprites(layout, nodes, items, count, channels, nullptr);
        else
            DrawInstancedNodes(layout, nodes, items, count, channels, nullptr);
    }
}

// Programs are compared by address, not by content. The size comes from the member array because
// the parameter is only a pointer, so callers must pass six readable entries, null for a stage
// without a program.
void RenderNodeBatcher::UseLayout(const GpuProgramParameters* const programs[6])
{
    if (m_Layout == nullptr)
        m_Layout = MORVA_NEW(InstancedPropertyLayout, kMemTempJobAlloc)();
    if (memcmp(programs, m_LayoutPrograms, sizeof(m_LayoutPrograms)) != 0)
    {
        m_Layout->Build(programs);
        memcpy(m_LayoutPrograms, programs, sizeof(m_LayoutPrograms));
    }
    // A layout with room for no instance leaves the pass on the ordinary path: Add then applies
    // the batching rules, and GetInstancingLayout returns null.
    m_LayoutActive = m_Layout->m_MaxInstanceCount != 0;
}

// Does not flush and keeps m_Channels and m_SeveralPasses as they were, so call it with nothing
// pending.
void RenderNodeBatcher::ForceValidPassForTesting(int batchingMode, const GpuProgramParameters* const* programs)
{
    m_PassValid = true;
    m_BatchingMode = batchingMode;
    m_LayoutActive = false;
    if (programs != nullptr)
        UseLayout(programs);
}

// Hands the collected values over once. Without a device they are still cleared, so they cannot
// turn up on a later node.
void RenderNodeBatcher::SendProperties()
{
    if (m_Properties->IsEmpty() && !m_Properties->HasDynamicEntries())
        return;
    m_Properties->FlushPending();
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->SetShaderPropertiesCopied(*m_Properties);
    m_Properties->Clear(true);
}

bool RenderNodeBatcher::ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, Shader& shader,
                                  int subShader, int passIndex, uint32_t nodeFlags, bool severalPasses)
{
    // The pending nodes belong to the previous pass and are drawn with its channels and layout, so
    // this comes before any of that state changes.
    Flush(kBatchFlushNewPass);
    Pictrix::Pass* pass = GetShaderPass(shader, subShader, passIndex);
    // A null pass gives false here, and instancing needs variant, so pass is known to be non-null
    // where its state is read further down.
    const bool variant = pass != nullptr && pass->HasInstancingVariant() &&
                         (material.flags & SharedMaterialData::kInstancingVariants) != 0;
    // A node drawn with several passes draws each pass alone: never instanced.
    const bool instancing =
        m_InstancingAllowed && variant && !severalPasses && (nodeFlags & kRenderNodeAllowInstancing) != 0;
    // Instancing wins over procedural instancing, so at most one of the two keywords is on. The
    // procedural case does not ask for an instancing variant.
    const bool procedural = !instancing && m_ProceduralAllowed && (nodeFlags & kRenderNodeAllowProceduralInstancing) != 0;
    const int instancingKeyword = GetOrCreateKeyword("INSTANCING_ON");
    const int proceduralKeyword = GetOrCreateKeyword("PROCEDURAL_INSTANCING_ON");
    // Both keywords are written each time, off as well as on, since context outlives this call and
    // would otherwise carry the last pass's choice into this one. They must be set before the pass
    // is applied.
    if (instancing)
        context.keywords.Enable(instancingKeyword);
    else
        context.keywords.Disable(instancingKeyword);
    if (procedural)
        context.keywords.Enable(proceduralKeyword);
    else
        context.keywords.Disable(proceduralKeyword);

    // The result is a channel mask, or -1 when the pass could not be applied. The mask is stored
    // as 0 in that case, and Add and DrawSingle then skip their nodes.
    const int channels = SharedMaterialData::ApplyPass(material, context, shader, subShader, passIndex, 0);
    m_PassValid = channels != -1;
    m_Channels = m_PassValid ? (uint32_t)channels : 0u;
    m_SeveralPasses = severalPasses;
    const Pictrix::RuntimeShader* runtime = shader.GetRuntimeShader();
    m_BatchingMode = runtime != nullptr ? runtime->disableBatching : 0;
    // Only the flag is reset. The layout object stays, so a later instanced pass with the same
    // programs need not build it again.
    m_LayoutActive = false;
    if (m_PassValid && instancing)
    {
        // The variants the application chose: the same keywords give the same choice.
        const ShaderKeywordSet saved = context.keywords;
        // The material's own keywords take part in the choice of variant, so they are merged in
        // for the lookup only. The saved set is put back afterwards, or they would leak into the
        // passes applied later.
        for (int i = 0; i < 4; ++i)
            context.keywords.words[i] |= material.keywords.words[i];
        Pictrix::SubProgram* chosen[Pictrix::kProgramSlotCount] = {};
        Pictrix::Pass* errorPass = Pictrix::GetErrorPass();
        Pictrix::ChooseSubPrograms(pass->GetState(), shader.GetInstanceID(), chosen, context,
                                   errorPass != nullptr ? &errorPass->GetState() : nullptr);
        context.keywords = saved;
        const GpuProgramParameters* programs[kInstancingStageCount] = {};
        for (int slot = 0; slot < kInstancingStageCount; ++slot)
            programs[slot] = chosen[slot] != nullptr ? &chosen[slot]->GetParameters() : nullptr;
        UseLayout(programs);
        // Set on every pass, even when the layout was kept, because two materials can use the same
        // programs with different values. This is a pointer into the material, which must
        // therefore outlive the draws of this pass.
        m_Layout->m_DefaultValues = &material.properties;
    }
    return m_PassValid;
}

void RenderNodeBatcher::Add(uint32_t nodeIndex, int subMesh)
{
    if (!m_PassValid)
    {
        // Values meant for a skipped node are dropped, otherwise the first node of the next valid
        // pass would receive them.
        m_Properties->Clear(true);
        return;
    }
    SendProperties();
    const RenderNode& node = m_Nodes[nodeIndex];
    if (m_LayoutActive)
    {
        // A block the layout cannot place per instance starts and ends its own draw.
        const bool placeable = node.propertySheet == nullptr || m_Layout->IsCompatibleBlock(*node.propertySheet);
        AddToGroup(node, nodeIndex, subMesh, placeable);
        if (!placeable)
            Flush(kBatchFlushDrawnAlone);
        return;
    }
    // In mode 2 a node with lodFade 0.5 is drawn alone, while one with 0 may still join. The check
    // for a batch callback also means that a group gathered on this path always has one.
    const bool alone = !m_Batching || m_SeveralPasses || (node.batchKeys[0] & kRenderNodeAllowBatching) == 0 ||
                       m_BatchingMode == 1 || (m_BatchingMode == 2 && node.lodFade != 0.0f) ||
                       node.drawBatch == nullptr;
    if (alone)
    {
        // Earlier nodes go first, so the draw order stays the order of the Add calls.
        Flush(kBatchFlushDrawnAlone);
        DrawAlone(nodeIndex, subMesh);
        return;
    }
    AddToGroup(node, nodeIndex, subMesh, true);
}

void RenderNodeBatcher::AddToGroup(const RenderNode& node, uint32_t nodeIndex, int subMesh, bool mayJoin)
{
    // The group's callbacks and keys are those of its first node. After the flush the list is
    // empty, so the node that did not fit becomes the first of the next group.
    if (!m_Pending.empty() && (!mayJoin || node.draw != m_Draw || node.drawBatch != m_DrawBatch ||
                               node.batchKeys[0] != m_BatchKeys[0] || node.batchKeys[1] != m_BatchKeys[1]))
        Flush(kBatchFlushDifferentNode);
    if (m_Pending.empty())
    {
        m_Draw = node.draw;
        m_DrawBatch = node.drawBatch;
        m_BatchKeys[0] = node.batchKeys[0];
        m_BatchKeys[1] = node.batchKeys[1];
    }
    m_Pending.push_back(RenderNodeRef{nodeIndex, subMesh});
    m_PendingIndices.push_back(nodeIndex);
}

// An empty group returns before the counter, so the counts tell how many groups were really drawn
// for each reason, not how often a flush was asked for.
void RenderNodeBatcher::Flush(BatchFlushReason reason)
{
    if (m_Pending.empty())
        return;
    ++m_FlushCounts[reason];
    if (m_LayoutActive)
    {
        // Even a single node goes through the instanced draw here, since the pass was applied with
        // the instancing keyword on.
        InstancedDrawFunction* draw = m_DrawInstanced != nullptr ? m_DrawInstanced : &DrawInstancedByRendererType;
        draw(*m_Layout, m_Nodes, m_Pending.data(), (int)m_Pending.size(), m_Channels);
        ++m_DrawCalls;
    }
    else if (m_Pending.size() == 1)
        DrawAlone(m_Pending[0].nodeIndex, m_Pending[0].subMesh);
    else
    {
        // m_DrawBatch is non-null as long as m_LayoutActive changes only while nothing is pending:
        // without a layout, Add gathers only nodes that have a batch callback.
        m_DrawBatch(m_Queue, m_Nodes, m_PendingIndices.data(), (uint32_t)m_PendingIndices.size(), m_Channels);
        ++m_DrawCalls;
    }
    // Cleared only after drawing, because the callbacks are given pointers into these lists.
    m_Pending.clear();
    m_PendingIndices.clear();
}

void RenderNodeBatcher::FlushForKeyChange(int keyReason)
{
    // Counted before the flush empties the list. The mask keeps the index inside the 16 counters,
    // so a reason of 17 is counted under 1.
    if (!m_Pending.empty())
        ++m_KeyChangeFlushCounts[keyReason & 15];
    Flush(kBatchFlushStateChange);
}

// Does not send properties; Add has done so by the time this runs. A node without a draw callback
// is skipped and not counted, while a missing device skips only the sign and matrix, and the
// callback still runs.
void RenderNodeBatcher::DrawAlone(uint32_t nodeIndex, int subMesh)
{
    const RenderNode& node = m_Nodes[nodeIndex];
    if (node.draw == nullptr)
        return;
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
    {
        SetMirrored(*device, (node.transformType & kRenderNodeOddNegativeScale) != 0);
        // A single draw is in the node's object space; batched draws write world space.
        ApplyRenderNodeWorldMatrix(node, node.transformType);
    }
    node.draw(m_Queue, m_Nodes, nodeIndex, m_Channels, subMesh);
    ++m_DrawCalls;
}

void RenderNodeBatcher::DrawSingle(uint32_t nodeIndex, int subMesh, bool passCallback, uint32_t flags)
{
    // Comes before the validity check, so pending nodes are drawn whatever happens to this one.
    Flush(kBatchFlushDrawnAlone);
    if (!m_PassValid)
    {
        m_Properties->Clear(true);
        return;
    }
    // Runs before the callbacks are checked, so a node with nothing to draw still uses up the
    // waiting values.
    SendProperties();
    const RenderNode& node = m_Nodes[nodeIndex];
    const bool throughPass = passCallback && node.drawPass != nullptr;
    if (!throughPass && node.draw == nullptr)
        return;
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
    {
        SetMirrored(*device, (node.transformType & kRenderNodeOddNegativeScale) != 0);
        ApplyRenderNodeWorldMatrix(node, node.transformType);
    }
    if (throughPass)
        node.drawPass(m_Queue, m_Nodes, nodeIndex, m_Channels, subMesh, flags);
    else
        node.draw(m_Queue, m_Nodes, nodeIndex, m_Channels, subMesh);
    ++m_DrawCalls;
}

// Writes into the global pass context and does nothing when there is none.
void RenderNodeBatcher::SetMirrored(GfxDevice& device, bool mirrored)
{
    // The winding follows the world matrix's handedness (ApplyRenderNodeWorldMatrix); the
    // object sign is what shaders read of it.
    if (ShaderPassContext* context = GetGlobalShaderState())
        context->properties.SetFloat(PropertyNameToIndex("morva_ObjectSign"), 0, mirrored ? -1.0f : 1.0f);
    (void)device;
}

// [SECTION] Instanced batches
bool IsBlockLayoutCompatible(const ShaderPropertySheet& block, const ShaderPropertySheet& sheet)
{
    for (int kind = 0; kind < kShaderPropKindCount; ++kind)
    {
        const int blockBegin = block.GetKindBegin(kind);
        const int sheetBegin = sheet.GetKindBegin(kind);
        for (int i = blockBegin; i < block.GetKindEnd(kind); ++i)
        {
            // Places are counted from the start of each kind, not of the sheet. If the block's
            // vectors begin at 4 and the sheet's at 8, the block's vector at 5 must be found at 9.
            // The sheet may hold more properties after the block's, and an empty block always
            // fits.
            const int found = sheet.FindProperty(block.GetNameID(i), kind);
            if (found < 0 || found - sheetBegin != i - blockBegin || sheet.GetArraySize(found) != block.GetArraySize(i))
                return false;
        }
    }
    return true;
}

int CanJoinInstancedBatch(InstancedBatchState& batch, const RenderNode& node, uint32_t nodeFlags)
{
    typedef InstancedBatchState S;
    // Both pairs are shifted down to 0..3 before comparing. Flags of 6 give pair 3, which matches
    // a batch state of 0x0D, whose bits 2-3 also give 3.
    const uint32_t nodePair = (nodeFlags >> 1) & 3u;
    const uint32_t batchPair = ((uint32_t)batch.state & S::kFlagPairMask) >> S::kFlagPairShift;
    if ((batch.state & S::kConstrainsNodeFlags) != 0 && nodePair != batchPair)
        return kInstancedBatchFlagsDiffer;
    // Tested before the sheet, so a batch without a dynamic sheet still takes nodes that share its
    // block. propertyBlock itself is never changed here.
    if (node.propertySheetKeys[0] == batch.propertyBlock)
        return kInstancedBatchJoins;
    if (batch.sheet == nullptr)
        return kInstancedBatchNoDynamicSheet;
    const bool wasCompatible = (batch.state & S::kLayoutCompatible) != 0;
    if (node.propertySheetKeys[1] == batch.layout)
        return wasCompatible ? kInstancedBatchJoins : kInstancedBatchLayoutIncompatible;
    // The new layout is recorded even when the node is refused. After an incompatible layout 9, a
    // first node of a compatible layout 7 is still refused because the previous layout did not
    // fit, but it sets the compatible bit, and the next node of layout 7 joins.
    batch.layout = node.propertySheetKeys[1];
    // Without a block there is nothing per renderer to place.
    const bool compatible =
        batch.layout == 0 || node.propertySheet == nullptr || IsBlockLayoutCompatible(*node.propertySheet, *batch.sheet);
    batch.state = (uint8_t)((batch.state & ~S::kLayoutCompatible) | (compatible ? S::kLayoutCompatible : 0));
    return wasCompatible && compatible ? kInstancedBatchJoins : kInstancedBatchLayoutIncompatible;
}

// [SECTION] Trackers
namespace
{
    // Into the pass context for the passes applied later and into the batcher's sheet for
    // the program already bound (the next node hands it over).
    void SetTrackedVector(RenderNodeBatcher& batcher, ShaderPassContext& context, const char* name,
                          const Vector4f& value)
    {
        const int32_t nameID = PropertyNameToIndex(name);
        context.properties.SetVector(nameID, value, 0);
        batcher.GetProperties().SetVector(nameID, value, 0);
    }

    // Drops the sign, which SetLODFadeKeywords expresses instead. For example -0.3 gives (0.3,
    // 0.25), as 4.8 rounds down to 4 sixteenths, and 1.0 gives (1.0, 0.9375), as 16 is capped at
    // 15.
    Vector4f LODFadeVector(float value)
    {
        const float magnitude = fabsf(value);
        return Vector4f(magnitude, fminf(floorf(16.0f * magnitude), 15.0f) / 16.0f, 0.0f, 0.0f);
    }
}

// Negative values select the percentage variant, positive ones the cross-fade, and 0 neither. Both
// are cleared first so they are never on together. Set does not call this, so a change of sign
// needs it before the next ApplyPass.
void LODFadeTracker::SetLODFadeKeywords(ShaderPassContext& context, float value)
{
    const int percentage = GetOrCreateKeyword("LOD_FADE_PERCENTAGE");
    const int crossFade = GetOrCreateKeyword("LOD_FADE_CROSSFADE");
    context.keywords.Disable(percentage);
    context.keywords.Disable(crossFade);
    if (value < 0.0f)
        context.keywords.Enable(percentage);
    else if (value > 0.0f)
        context.keywords.Enable(crossFade);
}

// Writes the context only. It neither flushes nor updates a tracker, so a later Set still compares
// with the value it sent itself.
void LODFadeTracker::SetLODFadeParameters(ShaderPassContext& context, float value)
{
    context.properties.SetVector(PropertyNameToIndex("morva_LODFade"), LODFadeVector(value), 0);
}

bool LODFadeTracker::Set(RenderNodeBatcher& batcher, ShaderPassContext& context, float value)
{
    // The comparison is with the last value sent, not the last one seen, so small steps add up
    // until they cross the limit. From 0.50 a move to 0.55 stays in sixteenth 8 and is skipped,
    // while 0.57 reaches 9 and is sent.
    if (m_Valid && (m_Last < 0.0f) == (value < 0.0f) && (m_Last > 0.0f) == (value > 0.0f))
    {
        if (value < 0.0f && fabsf(m_Last - value) <= 1e-6f)
            return false;
        if (value == 0.0f)
            return false;
        if (value > 0.0f && floorf(16.0f * m_Last) == floorf(16.0f * value))
            return false;
    }
    batcher.Flush(kBatchFlushStateChange);
    m_Last = value;
    m_Valid = true;
    SetTrackedVector(batcher, context, "morva_LODFade", LODFadeVector(value));
    return true;
}

namespace
{
    bool UsesIdentityLightmapST(const RenderNode& node)
    {
        // Indices 0xFFFE and 0xFFFF both count as having no lightmap. A node with only one kind of
        // lightmap is not identity and sends its own values for both vectors.
        return (node.lightmapIndex > 0xFFFD && node.realtimeLightmapIndex > 0xFFFD) ||
               IsRenderNodeStaticallyBatched(node);
    }
}

void GetNodeLightmapST(const RenderNode& node, float st[4], float dynamicST[4])
{
    const bool identity = UsesIdentityLightmapST(node);
    const float one[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        st[i] = identity ? one[i] : node.lightmapTilingOffset[i];
        dynamicST[i] = identity ? one[i] : node.realtimeLightmapTilingOffset[i];
    }
}

// Lightmapped nodes are not compared with the one before: each call with such a node flushes and
// sends again, even when the values are equal. Only repeated identity nodes are skipped.
void LightmapTracker::Set(RenderNodeBatcher& batcher, ShaderPassContext& context, const RenderNode& node)
{
    float st[4];
    float dynamicST[4];
    GetNodeLightmapST(node, st, dynamicST);
    const bool identity = UsesIdentityLightmapST(node);
    if (identity && m_IdentitySet)
        return;
    if (!identity)
        batcher.Flush(kBatchFlushStateChange);
    m_IdentitySet = identity;
    SetTrackedVector(batcher, context, "morva_LightmapST", Vector4f(st[0], st[1], st[2], st[3]));
    SetTrackedVector(batcher, context, "morva_DynamicLightmapST",
                     Vector4f(dynamicST[0], dynamicST[1], dynamicST[2], dynamicST[3]));
}

// Maps (u, v, 0, 1) to scale times uv plus offset: with (0.5, 0.25, 0.1, 0.2) the point (1, 1)
// becomes (0.6, 0.45). It keeps no record of the last value and does not flush, so pending draws
// are the caller's to finish.
void LightmapTracker::SetVertexLightmapMatrix(RenderNodeBatcher& batcher, ShaderPassContext& context,
                                              const RenderNode& node)
{
    float st[4];
    float dynamicST[4];
    GetNodeLightmapST(node, st, dynamicST);
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 0) = st[0];
    matrix.Get(1, 1) = st[1];
    matrix.Get(0, 3) = st[2];
    matrix.Get(1, 3) = st[3];
    const int32_t nameID = PropertyNameToIndex("morva_LightmapMatrix");
    context.properties.SetMatrix(nameID, matrix.m_Data, 0);
    batcher.GetProperties().SetMatrix(nameID, matrix.m_Data, 0);
}

// [SECTION] Probe trackers
namespace
{

    // For these nodes lightProbeSample.tetrahedronIndex holds the index of a single probe, so the
    // callers read that probe directly and do not interpolate.
    bool IsFixedProbeNode(const RenderNode& node)
    {
        return (node.rendererFlags & kRendererFixedLightProbeIndex) != 0;
    }
}

bool SHTracker::Set(RenderNodeBatcher& batcher, ShaderPassContext& context, const LightingContext& lighting,
                    const RenderNode& node, bool usesProbes)
{
    SphericalHarmonicsL2 sh;
    if (!usesProbes)
        memcpy(sh.sh, lighting.ambientProbe, sizeof(sh.sh));
    else if (IsFixedProbeNode(node))
        GetProbeSH(lighting, node.lightProbeSample.tetrahedronIndex, sh.sh);
    else
        InterpolateProbeSH(lighting, node.lightProbeSample, sh.sh);
    return SetCoefficients(batcher, context, sh.sh);
}

bool SHTracker::SetCoefficients(RenderNodeBatcher& batcher, ShaderPassContext& context, const float coefficients[27])
{
    // The comparison is bitwise, so 0.0 and -0.0 count as different and only cost an extra send.
    // Nodes whose probes give exactly the same coefficients stay in one group.
    if (m_Valid && memcmp(m_Cache, coefficients, sizeof(m_Cache)) == 0)
        return false;
    // The pending nodes were added under the old harmonics. Without this, the next Add would
    // replace the values on the device before those nodes are drawn.
    batcher.Flush(kBatchFlushStateChange);
    memcpy(m_Cache, coefficients, sizeof(m_Cache));
    m_Valid = true;
    SphericalHarmonicsL2 sh;
    memcpy(sh.sh, coefficients, sizeof(sh.sh));
    Vector4f vectors[SphericalHarmonicsL2::kShaderConstantCount];
    sh.GetShaderConstants(vectors);
    // The names must stay in the order in which GetShaderConstants fills the vectors, as they are
    // paired by index.
    static const char* const kNames[SphericalHarmonicsL2::kShaderConstantCount] = {
        "morva_SHAr", "morva_SHAg", "morva_SHAb", "morva_SHBr", "morva_SHBg", "morva_SHBb", "morva_SHC"};
    for (int i = 0; i < SphericalHarmonicsL2::kShaderConstantCount; ++i)
        SetTrackedVector(batcher, context, kNames[i], vectors[i]);
    return true;
}

void ProbeOcclusionTracker::GetProbeOcclusion(const LightingContext& lighting, const RenderNode& node, bool enabled,
                                              float out[4])
{
    // Starts from unoccluded, which is what remains when occlusion is off, data is missing or a
    // fixed probe index is out of range.
    for (int c = 0; c < 4; ++c)
        out[c] = 1.0f;
    if (!enabled || lighting.probeOcclusion == nullptr || lighting.probes == nullptr)
        return;
    const LightProbeSample& sample = node.lightProbeSample;
    // The smaller count is used because the occlusion records may be fewer than the probes, and
    // the index must be valid for both.
    const int probeCount = std::min(lighting.probes->GetProbeCount(), (int)lighting.probeOcclusionCount);
    if (IsFixedProbeNode(node))
    {
        if (sample.tetrahedronIndex < 0 || sample.tetrahedronIndex >= probeCount)
            return;
        const LightProbeOcclusion& record = lighting.probeOcclusion[sample.tetrahedronIndex];
        // Channels that no slot names end at 0, not 1. Slots naming the same channel add up, and
        // those outside 0..3 are skipped: channels (0, 2, -1, -1) with occlusion 0.25 and 0.5 in
        // the first two slots give (0.25, 0, 0.5, 0).
        for (int c = 0; c < 4; ++c)
            out[c] = 0.0f;
        for (int slot = 0; slot < 4; ++slot)
            if (record.m_OcclusionMaskChannel[slot] >= 0 && record.m_OcclusionMaskChannel[slot] < 4)
                out[record.m_OcclusionMaskChannel[slot]] += record.m_Occlusion[slot];
        return;
    }
    InterpolateProbeShadowMaskOcclusion(lighting, sample, out);
}

bool ProbeOcclusionTracker::Set(RenderNodeBatcher& batcher, ShaderPassContext& context,
                                const LightingContext& lighting, const RenderNode& node, bool enabled)
{
    float value[4];
    GetProbeOcclusion(lighting, node, enabled, value);
    float distance = 0.0f;
    for (int c = 0; c < 4; ++c)
        distance += (value[c] - m_Last[c]) * (value[c] - m_Last[c]);
    // distance is squared, so 1e-10 stands for a move of 1e-5. One channel going from 0.5 to
    // 0.50002 gives 4e-10 and is sent. m_Valid forces the first send, even when the value equals
    // the initial zeros.
    if (m_Valid && distance <= 1e-10f)
        return false;
    batcher.Flush(kBatchFlushStateChange);
    memcpy(m_Last, value, sizeof(m_Last));
    m_Valid = true;
    SetTrackedVector(batcher, context, "morva_ProbesOcclusion", Vector4f(value[0], value[1], value[2], value[3]));
    return true;
}

LightProbeProxyVolumeRenderData ProbeVolumeTracker::GetDefaultRecord()
{
    LightProbeProxyVolumeRenderData record;
    record.textureID = GetDefaultTextureIDForDimension(kTexPropDim3D);
    record.texelWidth = 1.0f;
    record.center = Vector3f(0.0f, 0.0f, 0.0f);
    record.extent = Vector3f(0.0f, INFINITY, INFINITY);
    record.worldToVolume = Matrix4x4f::identity;
    record.localSpace = true;
    return record;
}

// The extent is half the size, hence 0.5 / extent. With centre 3 and extent 2 the volume runs from
// 1 to 5, the inverse size is 0.25, and a point at 4 maps to 0.75.
void ProbeVolumeTracker::Apply(ShaderPropertySheet& properties, const LightProbeProxyVolumeRenderData& record,
                               bool enabled)
{
    const Vector3f& c = record.center;
    const Vector3f& e = record.extent;
    properties.SetVector(PropertyNameToIndex("morva_ProbeVolumeMin"), Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 0.0f), 0);
    // One zero extent turns the scale off on all three axes, which avoids a division by zero. The
    // default record takes this path too, so its infinite extents reach only the minimum.
    const bool scaled = enabled && e.x != 0.0f && e.y != 0.0f && e.z != 0.0f;
    properties.SetVector(PropertyNameToIndex("morva_ProbeVolumeSizeInv"),
                         scaled ? Vector4f(0.5f / e.x, 0.5f / e.y, 0.5f / e.z, 0.0f) : Vector4f(1.0f, 1.0f, 1.0f, 0.0f),
                         0);
    properties.SetMatrix(PropertyNameToIndex("morva_ProbeVolumeWorldToObject"), record.worldToVolume.m_Data, 0);
    properties.SetVector(PropertyNameToIndex("morva_ProbeVolumeParams"),
                         Vector4f(enabled ? 1.0f : 0.0f, record.localSpace ? 1.0f : 0.0f, record.texelWidth, 0.0f), 0);
    properties.SetTextureID(PropertyNameToIndex("morva_ProbeVolumeSH"), record.textureID, kTexPropDim3D, 0);
}

bool ProbeVolumeTracker::Set(RenderNodeBatcher& batcher, ShaderPassContext& context, const RenderNode& node)
{
    int index = node.lightProbeProxyVolumeIndex;
    // Every unusable index becomes -1, so nodes with different bad indices share the default
    // record and do not break the group between them.
    if (m_Records == nullptr || index < 0 || index >= m_Count)
        index = -1;
    // Only the index is compared. The records must not change while the tracker is in use, or a
    // node with the same index would keep the old values.
    if (m_Valid && index == m_Current)
        return false;
    batcher.Flush(kBatchFlushStateChange);
    m_Current = index;
    m_Valid = true;
    const LightProbeProxyVolumeRenderData record = index < 0 ? GetDefaultRecord() : m_Records[index];
    Apply(context.properties, record, index >= 0);
    Apply(batcher.GetProperties(), record, index >= 0);
    return true;
}
