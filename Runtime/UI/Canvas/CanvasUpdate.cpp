/*
 * Turns a canvas's transform tree into a flat instruction list and that list into batches, the
 * parent canvas first and its nested canvases after it by recursion. Gather walks the tree and
 * places renderers and placeholders; VisitDepths then merges the lists of a canvas tree into one
 * numbering by reading the gaps the placeholders leave. Two dirty flags on the list steer the
 * work: a hierarchy rebuild leaves the batch flag set, so the batches follow within the same
 * update. The canvas's batch job must be finished before its list is touched.
 */
#include "Runtime/UI/Canvas/CanvasUpdate.h"

#include <math.h>

#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/Canvas/CanvasManager.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"

namespace UI
{
namespace
{
    float NormalizedBucketSize(const Canvas& canvas)
    {
        const float size = canvas.GetRootCanvas().GetSortingBucketNormalizedSize();
        return size == 0.0f ? 0.1f : size;
    }

    // The placeholder of nested for its parent's list: the nested canvas's rectangle in
    // the shared root space.
    void AppendPlaceholder(UIInstructionList& list, Canvas& nested)
    {
        UIInstruction& placeholder = list.AppendPlaceholder();
        GameObject& go = nested.GetGameObject();
        if (Transform* transform = go.QueryComponent<Transform>())
        {
            // Local to world, then world to the root canvas. Without a transform the matrix stays
            // the identity.
            placeholder.matrix = nested.GetInstructionList().canvasMatrix;
            placeholder.matrix *= transform->GetLocalToWorldMatrix();
        }
        if (RectTransform* rect = go.QueryComponent<RectTransform>())
        {
            const Rectf r = rect->GetRect();
            const Vector3f a(r.x, r.y, 0);
            const Vector3f b(r.x + r.width, r.y + r.height, 0);
            // The corners are sorted because a negative width or height would otherwise give an
            // inverted box, which counts as empty: x 10 with width -4 becomes 6 to 10.
            placeholder.localBounds = MinMaxAABB(Vector3f(fminf(a.x, b.x), fminf(a.y, b.y), 0),
                                                 Vector3f(fmaxf(a.x, b.x), fmaxf(a.y, b.y), 0));
        }
        UpdateCanvasBounds(placeholder);
    }

    // Depth-first, a renderer before its children, so list order is drawing order. The counter
    // numbers only the nested canvases met, not the instructions.
    void Gather(Transform& transform, Canvas& canvas, int& counter)
    {
        GameObject& go = transform.GetGameObject();
        CanvasRenderer* renderer = go.QueryComponent<CanvasRenderer>();
        bool belongs = false;
        if (renderer != nullptr && go.IsActiveInHierarchy())
        {
            Canvas* owner = renderer->FindCanvas();
            if (owner == &canvas)
            {
                CanvasRenderer::Place(*renderer, canvas, renderer->GetInstructionHandle());
                belongs = true;
            }
            else if (owner != nullptr)
            {
                Canvas* nested = owner;
                // The owner may lie several canvases deep; climb to the one directly below this
                // canvas, since only that one gets a placeholder here.
                while (nested->GetParentCanvas() != &canvas && nested->GetParentCanvas() != nullptr)
                    nested = nested->GetParentCanvas();
                // -1 means no placeholder yet. Several renderers of one nested canvas can be
                // reached when its own object has no renderer, and only the first of them adds the
                // placeholder.
                if (nested->GetNestedOrderIndex() == -1.0f)
                {
                    AppendPlaceholder(canvas.GetInstructionList(), *nested);
                    nested->SetNestedOrderIndex((float)counter++);
                }
                return;  // the nested canvas gathers its own children
            }
        }
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            Gather(transform.GetChild(i), canvas, counter);
        // Placed after the recursion, so the pop instruction follows everything drawn by the
        // subtree.
        if (belongs && renderer->GetHasPopInstruction() && go.IsActiveInHierarchy())
            CanvasRenderer::Place(*renderer, canvas, renderer->GetPopHandle());
    }

    // Placeholders have an instruction but no slot, so a handle whose instruction index is ahead
    // of position reveals the placeholders before it. With instructions A, placeholder, B the
    // handles hold 0 and 2: A takes depth 0, the nested canvas is numbered from 1, and B comes
    // after it. The nested canvases must already be sorted into placeholder order.
    void VisitDepths(Canvas& canvas, int& counter)
    {
        dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
        size_t next = 0;
        int position = 0;
        for (UIInstructionHandle* handle : canvas.GetInstructionList().slots)
        {
            if (handle != nullptr)
            {
                while (position < handle->instructionIndex && next < nested.size())
                {
                    VisitDepths(*nested[next++], counter);
                    ++position;
                }
                handle->absoluteDepth = counter++;
            }
            // An emptied slot still stands for an instruction in the array, so position advances
            // without a depth being used up.
            ++position;
        }
        // Placeholders behind the last slot leave no gap to detect; their canvases are numbered
        // here.
        while (next < nested.size())
            VisitDepths(*nested[next++], counter);
    }
}

int BucketSize(const Canvas& canvas)
{
    const RectTransform* rect = canvas.GetGameObject().QueryComponent<RectTransform>();
    if (rect == nullptr)
        return 120;
    const Vector2f& size = rect->GetSizeDelta();
    // A size delta of 800 by 600 at 0.1 gives 80; 12 by 5 gives 1.2, cut to 1. Negative sizes also
    // end at 1.
    const int n = (int)(fmaxf(size.x, size.y) * NormalizedBucketSize(canvas));
    return n < 2 ? 1 : n;
}

void RebuildInstructionList(Canvas& canvas)
{
    UIInstructionList& list = canvas.GetInstructionList();
    if (!list.IsHierarchyDirty())
        return;
    // The job reads mesh data that Clear gives back.
    canvas.WaitForBatchJob();
    list.Clear();
    for (Canvas* nested : canvas.GetNestedCanvases())
        nested->SetNestedOrderIndex(-1.0f);
    int counter = 0;
    if (Transform* transform = canvas.GetGameObject().QueryComponent<Transform>())
        Gather(*transform, canvas, counter);
    CanvasManager::SortNested(canvas);
    // Starts at the sorting canvas, not this one: the counter runs through the whole tree, so a
    // changed instruction count here shifts the depths of whatever is drawn later.
    AssignAbsoluteDepths(const_cast<Canvas&>(canvas.GetSortingCanvas()));
    // Must come after Gather, because appending sets both flags again; a hierarchy flag left
    // standing would force a rebuild on every update.
    list.flags = (uint16_t)((list.flags & ~(UIInstructionList::kBatchesDirty | UIInstructionList::kHierarchyDirty)) |
                            UIInstructionList::kBatchesDirty);
}

void AssignAbsoluteDepths(Canvas& start)
{
    int counter = 0;
    VisitDepths(start, counter);
}

void UpdateCanvas(Canvas& canvas, bool updateRect)
{
    canvas.WaitForBatchJob();
    if (updateRect)
        canvas.UpdateCanvasRectTransform(true);
    const float alpha = canvas.GetCanvasAlpha();
    RebuildInstructionList(canvas);

    CanvasManager& manager = GetCanvasManager();
    CanvasManager::DirtyRendererMap& dirty = manager.GetDirtyRenderers();
    auto found = dirty.find(&canvas);
    if (found != dirty.end())
    {
        // Syncing may register renderers again: work on a copy, then empty the list.
        dynamic_array<CanvasRenderer*>& renderers = manager.GetSyncList();
        renderers.clear();
        for (CanvasRenderer* renderer : found->second)
            renderers.push_back(renderer);
        for (CanvasRenderer* renderer : renderers)
            renderer->SyncToInstructions();
        // Looked up afresh, since syncing may have changed the map after found was taken. Clearing
        // here also drops what was registered for this canvas during the loop.
        dirty[&canvas].clear();
    }

    UIInstructionList& list = canvas.GetInstructionList();
    if (list.AreBatchesDirty())
    {
        BatchBuildInputs inputs;
        // A canvas with alpha 0 builds from no instructions, which empties its batches while the
        // list itself stays intact.
        inputs.instructions = alpha > 0 ? list.instructions.data() : nullptr;
        inputs.instructionCount = alpha > 0 ? (int)list.instructions.size() : 0;
        inputs.vertexTotal = list.vertexTotal;
        inputs.indexTotal = list.indexTotal;
        inputs.screenSpace = canvas.GetRenderMode() != kRenderModeWorld;
        inputs.normalizedBucketSize = NormalizedBucketSize(canvas);
        inputs.bucketSize = BucketSize(canvas);
        inputs.channelFlags = canvas.GetAdditionalShaderChannels();
        inputs.alpha = alpha;
        BuildBatches(canvas.GetBatchData(), inputs);
        list.flags = (uint16_t)(list.flags & ~UIInstructionList::kBatchesDirty);
        // The ancestors are marked too, as new batches here can change the bounds of the hierarchy
        // above.
        for (Canvas* c = &canvas; c != nullptr; c = c->GetParentCanvas())
            c->MarkHierarchyBoundsDirty();
    }

    // By index, read afresh: a nested update never changes this list, but stays safe if it grows.
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    for (size_t i = 0; i < nested.size(); ++i)
        UpdateCanvas(*nested[i], updateRect);
}
}  // namespace UI
