#pragma once
// [SECTION] UI::CanvasManager: the one list of canvases that sort by themselves (roots and
// nested canvases that override sorting) and the canvas renderers waiting to be copied into
// their canvas's instructions. Created when the UI module starts, freed when it stops; a
// registered canvas is in exactly one place: the roots, or its parent's nested canvases.
// Main thread.
//
//   CreateCanvasManager();
//   GetCanvasManager().InsertRoot(canvas);   // overlay roots by sorting order
//   GetCanvasManager().SortRoots();

#include <map>

#include "Runtime/Core/Utilities/DynamicArray.h"

namespace UI
{
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    // Per canvas its renderers waiting to be synced, in the order they were marked, each once:
    // a renderer keeps its slot in the list (RegisterDirty), checked against the list, so a
    // list emptied or dropped leaves no stale claim. A flat list: marking a renderer dirty
    // every frame allocates nothing once the list has grown.
    typedef std::map<Canvas*, dynamic_array<CanvasRenderer*>> DirtyRendererMap;

    CanvasManager();

    // [SECTION] Roots
    // Nothing when listed. An overlay canvas goes before the first root whose sorting
    // order is greater than its own; other modes are appended.
    void InsertRoot(Canvas& canvas);
    // Also forgets the canvas's dirty renderers.
    void RemoveRoot(Canvas& canvas);
    // The root order (not stable): mode, then plane distance (farther first) in camera
    // mode or sorting order in overlay mode, then instance ID.
    void SortRoots();
    // The index in the roots; the roots' length when absent.
    int RenderOrder(const Canvas& canvas) const;
    const dynamic_array<Canvas*>& GetRoots() const { return m_Roots; }

    // [SECTION] Nested canvases
    // Appends when absent; the parent's hierarchy becomes dirty.
    void AddNested(Canvas& parent, Canvas& canvas);
    // The parent's hierarchy becomes dirty; the canvas's dirty renderers are forgotten.
    void RemoveNested(Canvas& parent, Canvas& canvas);
    // Sorts a parent's nested canvases with the nested order.
    static void SortNested(Canvas& parent);
    // Every root and every nested canvas below it.
    void MarkAllHierarchyDirty();

    // [SECTION] Dirty renderers
    DirtyRendererMap& GetDirtyRenderers() { return m_DirtyRenderers; }
    // Where a canvas update copies its dirty renderers before syncing them; kept.
    dynamic_array<CanvasRenderer*>& GetSyncList() { return m_SyncList; }

private:
    dynamic_array<Canvas*> m_Roots;
    DirtyRendererMap m_DirtyRenderers;
    dynamic_array<CanvasRenderer*> m_SyncList;
};

// Root order: true when a goes before b.
bool CanvasRootLess(const Canvas& a, const Canvas& b);
// Nested order among siblings: true when a goes before b.
bool CanvasNestedLess(const Canvas& a, const Canvas& b);

void CreateCanvasManager();
void DestroyCanvasManager();
// Created on first use when the module has not made it (tests, tools).
CanvasManager& GetCanvasManager();
CanvasManager* GetCanvasManagerPtr();
}  // namespace UI
