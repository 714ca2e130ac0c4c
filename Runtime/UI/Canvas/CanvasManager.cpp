/*
 * Keeps the canvas tree in drawing order: a list of roots in the manager and a list of nested
 * canvases in each parent. A canvas with a parent is in the parent's list unless it overrides
 * sorting, in which case it is listed as a root although it keeps its parent. FindParentCanvas and
 * ApplyOverrideSorting move canvases between the lists, then refresh the matrix and mark hierarchy
 * and batches dirty.
 */
#include "Runtime/UI/Canvas/CanvasManager.h"

#include <algorithm>

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/UI/Canvas/Canvas.h"

namespace UI
{
namespace
{
    CanvasManager* s_CanvasManager = nullptr;

    bool Contains(const dynamic_array<Canvas*>& list, const Canvas* canvas)
    {
        return std::find(list.begin(), list.end(), canvas) != list.end();
    }

    // An absent canvas is ignored, so the removal methods can be called without checking
    // membership.
    void Erase(dynamic_array<Canvas*>& list, const Canvas* canvas)
    {
        Canvas** it = std::find(list.begin(), list.end(), canvas);
        if (it != list.end())
            list.erase(it);
    }

    void MarkHierarchyDirtyBelow(Canvas& canvas)
    {
        canvas.GetInstructionList().MarkHierarchyDirty();
        for (Canvas* nested : canvas.GetNestedCanvases())
            MarkHierarchyDirtyBelow(*nested);
    }

    // Starts with the given canvas itself and does nothing for null.
    void MarkBoundsDirtyUpwards(Canvas* canvas)
    {
        for (; canvas != nullptr; canvas = canvas->GetParentCanvas())
            canvas->MarkHierarchyBoundsDirty();
    }
}

// [SECTION] Orders
bool CanvasRootLess(const Canvas& a, const Canvas& b)
{
    int modeA = a.GetRenderMode();
    int modeB = b.GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    // The larger plane distance comes first, so a canvas at 100 is drawn before one at 10 and ends
    // up beneath it.
    if (modeA == kRenderModeScreenCamera && a.GetPlaneDistance() != b.GetPlaneDistance())
        return a.GetPlaneDistance() > b.GetPlaneDistance();
    if (modeA == kRenderModeScreenOverlay && a.GetSortingOrder() != b.GetSortingOrder())
        return a.GetSortingOrder() < b.GetSortingOrder();
    // The instance id breaks ties, so sorting gives the same order each time.
    return a.GetInstanceID() < b.GetInstanceID();
}

bool CanvasNestedLess(const Canvas& a, const Canvas& b)
{
    if (a.GetRenderMode() != kRenderModeScreenOverlay)
    {
        if (a.GetSortingLayerValue() != b.GetSortingLayerValue())
            return a.GetSortingLayerValue() < b.GetSortingLayerValue();
        if (a.GetSortingOrder() != b.GetSortingOrder())
            return a.GetSortingOrder() < b.GetSortingOrder();
    }
    else if (a.GetSortingOrder() != b.GetSortingOrder())
        return a.GetSortingOrder() < b.GetSortingOrder();
    // An order index of -1 sorts after every other index. Two canvases at -1 count as equal, which
    // std::sort requires of a valid comparison.
    if (a.GetNestedOrderIndex() == -1.0f)
        return false;
    return b.GetNestedOrderIndex() == -1.0f || a.GetNestedOrderIndex() < b.GetNestedOrderIndex();
}

// [SECTION] CanvasManager
CanvasManager::CanvasManager() : m_Roots(kMemRenderer), m_SyncList(kMemRenderer)
{
}

void CanvasManager::InsertRoot(Canvas& canvas)
{
    if (Contains(m_Roots, &canvas))
        return;
    // Other modes are simply appended; their proper place comes from SortRoots.
    if (canvas.GetRenderMode() != kRenderModeScreenOverlay)
    {
        m_Roots.push_back(&canvas);
        return;
    }
    int order = canvas.GetSortingOrder();
    Canvas** it = m_Roots.begin();
    // Stops at the first root with a greater order, so equal orders keep their insertion order.
    // Inserting 5 into 0, 5, 10 puts it between the old 5 and 10.
    while (it != m_Roots.end() && !(order < (*it)->GetSortingOrder()))
        ++it;
    m_Roots.insert(it, &canvas);
}

void CanvasManager::RemoveRoot(Canvas& canvas)
{
    Erase(m_Roots, &canvas);
    // The canvas's entry is dropped together with its place in the list, so no key for it stays
    // behind.
    m_DirtyRenderers.erase(&canvas);
}

void CanvasManager::SortRoots()
{
    std::sort(m_Roots.begin(), m_Roots.end(), [](const Canvas* a, const Canvas* b) { return CanvasRootLess(*a, *b); });
}

int CanvasManager::RenderOrder(const Canvas& canvas) const
{
    // For a canvas that is not a root this is the number of roots, for example 3 when there are
    // three.
    return (int)(std::find(m_Roots.begin(), m_Roots.end(), &canvas) - m_Roots.begin());
}

void CanvasManager::AddNested(Canvas& parent, Canvas& canvas)
{
    if (!Contains(parent.GetNestedCanvases(), &canvas))
        parent.GetNestedCanvases().push_back(&canvas);
    // Marked even when the canvas was already listed.
    parent.GetInstructionList().MarkHierarchyDirty();
}

void CanvasManager::RemoveNested(Canvas& parent, Canvas& canvas)
{
    Erase(parent.GetNestedCanvases(), &canvas);
    parent.GetInstructionList().MarkHierarchyDirty();
    m_DirtyRenderers.erase(&canvas);
}

void CanvasManager::SortNested(Canvas& parent)
{
    dynamic_array<Canvas*>& nested = parent.GetNestedCanvases();
    std::sort(nested.begin(), nested.end(), [](const Canvas* a, const Canvas* b) { return CanvasNestedLess(*a, *b); });
}

// Reaches nested canvases through their parents, starting from the roots.
void CanvasManager::MarkAllHierarchyDirty()
{
    for (Canvas* root : m_Roots)
        MarkHierarchyDirtyBelow(*root);
}

void CreateCanvasManager()
{
    if (s_CanvasManager == nullptr)
        s_CanvasManager = new CanvasManager();
}

void DestroyCanvasManager()
{
    delete s_CanvasManager;
    s_CanvasManager = nullptr;
}

// Creates the manager on demand, unlike GetCanvasManagerPtr, which returns null before creation
// and after destruction.
CanvasManager& GetCanvasManager()
{
    CreateCanvasManager();
    return *s_CanvasManager;
}

CanvasManager* GetCanvasManagerPtr()
{
    return s_CanvasManager;
}

// [SECTION] Canvas tree operations
void Canvas::FindParentCanvas()
{
    Canvas* found = nullptr;
    Transform* transform = GetTransformPtr();
    // The first canvas on an ancestor that is live; a dead one is passed over.
    for (Transform* at = transform != nullptr ? transform->GetParent() : nullptr; at != nullptr; at = at->GetParent())
    {
        Canvas* candidate = at->GetGameObject().QueryComponent<Canvas>();
        if (candidate == nullptr)
            continue;
        // Being added to the manager counts as live even while the game object is inactive, but a
        // removed canvas is never accepted.
        bool live = candidate->GetGameObject().IsActiveInHierarchy() || candidate->IsAddedToManager();
        if (live && !candidate->IsRemoved())
        {
            found = candidate;
            break;
        }
    }
    if (found == m_ParentCanvas)
        return;

    if (m_ParentCanvas != nullptr)
        MarkHierarchyBoundsDirty();
    // Both the old and the new chain of ancestors change their bounds, as one loses this canvas
    // and the other gains it.
    MarkBoundsDirtyUpwards(m_ParentCanvas);
    MarkBoundsDirtyUpwards(found);

    CanvasManager& manager = GetCanvasManager();
    // Must mirror where the canvas is listed now, so it tests the old parent; the insertion below
    // tests the new one. An overriding canvas leaves the root list and goes back into it.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        manager.RemoveRoot(*this);
    else
        manager.RemoveNested(*m_ParentCanvas, *this);
    if (found == nullptr || m_OverrideSorting)
        manager.InsertRoot(*this);
    else
        manager.AddNested(*found, *this);

    // Assigned only after the list changes, which still need the old parent, and before the matrix
    // update.
    m_ParentCanvas = found;
    UpdateCanvasMatrix();
    MarkHierarchyAndBatchesDirty();
}

void Canvas::ApplyOverrideSorting()
{
    m_CachedOverrideSorting = m_OverrideSorting;
    // Without a parent the canvas is a root whatever the flag says, so there is nothing to move.
    if (m_ParentCanvas == nullptr)
        return;
    CanvasManager& manager = GetCanvasManager();
    if (m_OverrideSorting)
    {
        manager.RemoveNested(*m_ParentCanvas, *this);
        manager.InsertRoot(*this);
    }
    else
    {
        manager.AddNested(*m_ParentCanvas, *this);
        manager.RemoveRoot(*this);
    }
    // Sent once the lists are updated, so receivers find the canvas in its new place.
    BroadcastToHierarchy(EngineMessages::OnCanvasHierarchyChanged);
    UpdateCanvasMatrix();
    MarkHierarchyAndBatchesDirty();
}
}  // namespace UI
