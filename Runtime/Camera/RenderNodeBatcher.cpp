#include "Runtime/Camera/RenderNodeBatcher.h"

#include <math.h>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

// [SECTION] Batcher
RenderNodeBatcher::RenderNodeBatcher(const void* queue, const RenderNode* nodes, bool batching)
    : m_Queue(queue), m_Nodes(nodes), m_Pending(kMemTempJobAlloc), m_PendingIndices(kMemTempJobAlloc),
      m_Batching(batching)
{
    m_Pending.reserve(128);
    m_PendingIndices.reserve(128);
}

RenderNodeBatcher::~RenderNodeBatcher()
{
    End();
}

bool RenderNodeBatcher::ApplyPass(ShaderPassContext& context, const SharedMaterialData& material, Shader& shader,
                                  int subShader, int passIndex, bool severalPasses)
{
    Flush(kBatchFlushNewPass);
    const int channels = SharedMaterialData::ApplyPass(material, context, shader, subShader, passIndex, 0);
    m_PassValid = channels != -1;
    m_Channels = m_PassValid ? (uint32_t)channels : 0u;
    m_SeveralPasses = severalPasses;
    const Pictrix::RuntimeShader* runtime = shader.GetRuntimeShader();
    m_BatchingMode = runtime != nullptr ? runtime->disableBatching : 0;
    return m_PassValid;
}

void RenderNodeBatcher::Add(uint32_t nodeIndex, int subMesh)
{
    if (!m_PassValid)
        return;
    const RenderNode& node = m_Nodes[nodeIndex];
    const bool alone = !m_Batching || m_SeveralPasses || (node.batchKeys[0] & kRenderNodeAllowBatching) == 0 ||
                       m_BatchingMode == 1 || (m_BatchingMode == 2 && node.lodFade != 0.0f) ||
                       node.drawBatch == nullptr;
    if (alone)
    {
        Flush(kBatchFlushDrawnAlone);
        DrawAlone(nodeIndex, subMesh);
        return;
    }
    if (!m_Pending.empty() && (node.draw != m_Draw || node.drawBatch != m_DrawBatch ||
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

void RenderNodeBatcher::Flush(BatchFlushReason reason)
{
    if (m_Pending.empty())
        return;
    ++m_FlushCounts[reason];
    if (m_Pending.size() == 1)
        DrawAlone(m_Pending[0].nodeIndex, m_Pending[0].subMesh);
    else
    {
        m_DrawBatch(m_Queue, m_Nodes, m_PendingIndices.data(), (uint32_t)m_PendingIndices.size(), m_Channels);
        ++m_DrawCalls;
    }
    m_Pending.clear();
    m_PendingIndices.clear();
}

void RenderNodeBatcher::DrawAlone(uint32_t nodeIndex, int subMesh)
{
    const RenderNode& node = m_Nodes[nodeIndex];
    if (node.draw == nullptr)
        return;
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        SetMirrored(*device, (node.transformType & kRenderNodeOddNegativeScale) != 0);
    node.draw(m_Queue, m_Nodes, nodeIndex, m_Channels, subMesh);
    ++m_DrawCalls;
}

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
    const uint32_t nodePair = (nodeFlags >> 1) & 3u;
    const uint32_t batchPair = ((uint32_t)batch.state & S::kFlagPairMask) >> S::kFlagPairShift;
    if ((batch.state & S::kConstrainsNodeFlags) != 0 && nodePair != batchPair)
        return kInstancedBatchFlagsDiffer;
    if (node.propertySheetKeys[0] == batch.propertyBlock)
        return kInstancedBatchJoins;
    if (batch.sheet == nullptr)
        return kInstancedBatchNoDynamicSheet;
    const bool wasCompatible = (batch.state & S::kLayoutCompatible) != 0;
    if (node.propertySheetKeys[1] == batch.layout)
        return wasCompatible ? kInstancedBatchJoins : kInstancedBatchLayoutIncompatible;
    batch.layout = node.propertySheetKeys[1];
    // Without a block there is nothing per renderer to place.
    const bool compatible =
        batch.layout == 0 || node.propertySheet == nullptr || IsBlockLayoutCompatible(*node.propertySheet, *batch.sheet);
    batch.state = (uint8_t)((batch.state & ~S::kLayoutCompatible) | (compatible ? S::kLayoutCompatible : 0));
    return wasCompatible && compatible ? kInstancedBatchJoins : kInstancedBatchLayoutIncompatible;
}

// [SECTION] Trackers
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

void LODFadeTracker::SetLODFadeParameters(ShaderPassContext& context, float value)
{
    const float magnitude = fabsf(value);
    const float sixteenths = fminf(floorf(16.0f * magnitude), 15.0f) / 16.0f;
    context.properties.SetVector(PropertyNameToIndex("morva_LODFade"), Vector4f(magnitude, sixteenths, 0.0f, 0.0f),
                                 0);
}

bool LODFadeTracker::Set(RenderNodeBatcher& batcher, ShaderPassContext& context, float value)
{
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
    SetLODFadeParameters(context, value);
    return true;
}

namespace
{
    bool UsesIdentityLightmapST(const RenderNode& node)
    {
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
    context.properties.SetVector(PropertyNameToIndex("morva_LightmapST"), Vector4f(st[0], st[1], st[2], st[3]), 0);
    context.properties.SetVector(PropertyNameToIndex("morva_DynamicLightmapST"),
                                 Vector4f(dynamicST[0], dynamicST[1], dynamicST[2], dynamicST[3]), 0);
}
