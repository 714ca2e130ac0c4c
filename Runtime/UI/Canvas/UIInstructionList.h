#pragma once
// [SECTION] UI::UIInstructionList: a canvas's render instructions in the root canvas's space.
// Here the canvas matrix, the renderers' totals and the dirty flags that the canvas tree
// raises; the slots and instructions that renderers write come with the canvas renderer.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"

namespace UI
{
struct UIInstructionList
{
    enum Flags : uint16_t
    {
        kBatchesDirty = 2,
        kHierarchyDirty = 4,
    };

    UIInstructionList() { canvasMatrix.SetIdentity(); }

    void MarkHierarchyDirty() { flags |= kHierarchyDirty; }
    void MarkBatchesDirty() { flags |= kBatchesDirty; }
    bool IsHierarchyDirty() const { return (flags & kHierarchyDirty) != 0; }
    bool AreBatchesDirty() const { return (flags & kBatchesDirty) != 0; }

    Matrix4x4f canvasMatrix;  // world-to-local of the root canvas's transform
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    uint16_t flags = 0;
};
}  // namespace UI
