#pragma once
// [SECTION] CanvasBatchIntermediateRenderer: one batch of a canvas drawn by a camera for one
// frame (a draw-once renderer, IntermediateRenderer.h). It holds references to the canvas's
// shared vertex and index buffers and to each sub-batch's sheet, joins the canvas's users
// list and lets everything go when the canvas is destroyed. Blocks come from the
// "CanvasBatchIntermediateRenderer" pool, made when the canvas module starts. Main thread.
//
//   UI::SetCanvasBatchEmitter(&UI::CanvasBatchIntermediateRenderer::Emit);  // the module does this

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasBatchData.h"

class FixedBlockPool;

namespace UI
{
struct CanvasBatchEmission;

class CanvasBatchIntermediateRenderer : public IntermediateRenderer, public CanvasUser
{
public:
    // Joins canvas's users, takes a reference on both buffers, bounds from the emission's
    // centre and extent, shadows off, the camera's list (the scene's without one); then the
    // canvas's sorting key and no sorting group. Null without the pool or a block.
    static CanvasBatchIntermediateRenderer* Create(Canvas& canvas, SharedGfxBuffer* vertexBuffer,
                                                   VertexDeclaration* declaration, uint32_t vertexStride,
                                                   uint32_t channelMask, SharedGfxBuffer* indexBuffer,
                                                   const Matrix4x4f& matrix, uint16_t sortPriority,
                                                   const AABB& localBounds, int32_t materialID, int layer,
                                                   Camera* camera);
    // Appends a sub-batch with a reference on its sheet (which may be null).
    void AddSubBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet);
    // The canvas drawing's emitter: a renderer with every sub-batch of the emission.
    static void Emit(const CanvasBatchEmission& emission);

    void Destroy() override;
    // Without sub-batches -1; else the common filling, the sort priority and the draw data
    // (the buffers, the stream values and a copy of the sub-batches in the queue's pages).
    int FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record) override;
    // Both buffers and every sub-batch sheet are let go; no sub-batches remain.
    void OnCanvasDestroyed(Canvas& canvas) override;

    int GetSubBatchCount() const { return (int)m_SubBatches.size(); }
    SharedGfxBuffer* GetVertexBuffer() const { return m_VertexBuffer; }

private:
    CanvasBatchIntermediateRenderer();
    ~CanvasBatchIntermediateRenderer() override;
    void ReleaseDrawData();

    SharedGfxBuffer* m_VertexBuffer;
    SharedGfxBuffer* m_IndexBuffer;
    VertexDeclaration* m_VertexDeclaration;
    uint32_t m_VertexStride;
    uint32_t m_ChannelMask;
    uint16_t m_SortPriority;
    dynamic_array<UISubBatch> m_SubBatches;
};

// The pool, made and destroyed with the canvas module; null outside it.
void CreateCanvasBatchRendererPool();
void DestroyCanvasBatchRendererPool();
FixedBlockPool* GetCanvasBatchRendererPool();
}  // namespace UI
