#pragma once
// [SECTION] UI::UIInstructionList: a canvas's render instructions in the root canvas's space.
// One instruction per placed renderer handle (main or pop), in hierarchy order, each with a
// slot that points back at the handle. The list owns one reference to each instruction's
// mesh data; batch jobs read that data, so the list changes only after the canvas's job.
//
//   UIInstructionHandle handle;                 // inside a canvas renderer
//   UIInstruction& placed = list.Append(handle); // handle now names list, instruction and slot
//   list.SetGeometry(placed, meshData);          // the list takes its own reference
//   list.Release(handle);                        // slot empty, reference given back

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/MeshRecords.h"

class SharedMeshData;
struct JobFence;

namespace UI
{
struct UIInstructionList;

// Where a renderer's instruction sits; list null while it is not placed.
struct UIInstructionHandle
{
    UIInstructionList* list = nullptr;
    int instructionIndex = -1;
    int slotIndex = -1;
    int absoluteDepth = -1;  // main handle only: drawing order inside the sorting canvas

    bool IsPlaced() const { return list != nullptr; }
    void Reset() { *this = UIInstructionHandle(); }
};

// The most materials, and so sub-meshes, one instruction draws.
constexpr int kMaxInstructionSubMeshes = 8;

// An empty box: any point extends it, and it transforms to itself.
MinMaxAABB EmptyMinMaxAABB();
// box grows to hold other (an empty other changes nothing).
void EncapsulateMinMaxAABB(MinMaxAABB& box, const MinMaxAABB& other);

struct UIInstruction
{
    UIInstruction();

    int materials[kMaxInstructionSubMeshes];
    SubMesh subMeshes[kMaxInstructionSubMeshes];
    int subMeshCount = 0;
    int textureID = 0;
    int alphaTextureID = 0;
    float texelInfo[4] = {0, 0, 0, 0};  // 1/width, 1/height, width, height
    SharedMeshData* geometry = nullptr;  // the list's reference; set through SetGeometry
    int ownIndex = 0;
    Matrix4x4f matrix;  // local space of the renderer or nested canvas to canvas space
    MinMaxAABB localBounds;
    MinMaxAABB canvasBounds;
    // (min x, min y, -max x, -max y) then (max x, max y, -min x, -min y) of the canvas bounds.
    float overlapRect[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float inheritedAlpha = 1;
    Rectf clipRect = Rectf(0, 0, 0, 0);
    uint8_t alphaOnlyTexture = 0;
    uint8_t rectClipping = 0;
    uint8_t nestedCanvasPlaceholder = 0;
    uint8_t flat = 1;  // canvas bounds z within +-0.001
    uint8_t cull = 0;
};

// The bounds step: canvas bounds = local bounds through the matrix, then the overlap
// rectangle and the flat byte from them. An empty local box stays empty.
void UpdateCanvasBounds(UIInstruction& instruction);

struct UIInstructionList
{
    enum Flags : uint16_t
    {
        kBatchesDirty = 2,
        kHierarchyDirty = 4,
    };

    UIInstructionList() { canvasMatrix.SetIdentity(); }
    ~UIInstructionList();
    // The list holds mesh references and its handles point at it: never copied.
    UIInstructionList(const UIInstructionList&) = delete;
    UIInstructionList& operator=(const UIInstructionList&) = delete;

    void MarkHierarchyDirty() { flags |= kHierarchyDirty; }
    void MarkBatchesDirty() { flags |= kBatchesDirty; }
    bool IsHierarchyDirty() const { return (flags & kHierarchyDirty) != 0; }
    bool AreBatchesDirty() const { return (flags & kBatchesDirty) != 0; }

    // A default instruction and a slot for handle at the end; handle names both; the list
    // becomes hierarchy- and batch-dirty.
    UIInstruction& Append(UIInstructionHandle& handle);
    // A nested canvas's placeholder at the end: no slot, own index set; the list becomes
    // hierarchy- and batch-dirty.
    UIInstruction& AppendPlaceholder();
    // The handle's instruction gives back its mesh reference and its slot empties; the
    // handle is reset; the list becomes hierarchy- and batch-dirty. Nothing for a handle
    // of another list.
    void Release(UIInstructionHandle& handle);
    // Every slot's handle is reset, every mesh reference given back, slots, instructions
    // and totals emptied. Matrix and flags stay.
    void Clear();

    // The instruction holds a new reference to data (null: none); the old one is given back.
    static void SetGeometry(UIInstruction& instruction, SharedMeshData* data);
    // Waits for the job reading the list (its canvas's batch build). A renderer calls it
    // through its handle, since it may have forgotten its canvas while still placed.
    void WaitForReader();

    UIInstruction& GetInstruction(const UIInstructionHandle& handle) { return instructions[handle.instructionIndex]; }

    Matrix4x4f canvasMatrix;  // world-to-local of the root canvas's transform
    dynamic_array<UIInstructionHandle*> slots;  // null where a renderer let its instruction go
    dynamic_array<UIInstruction> instructions;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    uint16_t flags = 0;
    JobFence* readerFence = nullptr;  // the owning canvas's batch fence
};
}  // namespace UI
