/*
 * Keeps a canvas's instructions in one array and, beside it, slots that point back at the renderer
 * handles. Append links a handle to both, Release unlinks it without moving anything, and Clear
 * unlinks all before a rebuild. Mesh references pass through SetGeometry, which keeps the counts
 * balanced. Callers wait for the batch job before changing a list.
 */
#include "Runtime/UI/Canvas/UIInstructionList.h"

#include <math.h>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Mesh/SharedMeshData.h"

namespace UI
{
MinMaxAABB EmptyMinMaxAABB()
{
    // Minimum above maximum is what marks a box as empty in UpdateCanvasBounds.
    return MinMaxAABB(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
}

void EncapsulateMinMaxAABB(MinMaxAABB& box, const MinMaxAABB& other)
{
    box.m_Min = Vector3f(fminf(box.m_Min.x, other.m_Min.x), fminf(box.m_Min.y, other.m_Min.y), fminf(box.m_Min.z, other.m_Min.z));
    box.m_Max = Vector3f(fmaxf(box.m_Max.x, other.m_Max.x), fmaxf(box.m_Max.y, other.m_Max.y), fmaxf(box.m_Max.z, other.m_Max.z));
}

UIInstruction::UIInstruction() : localBounds(EmptyMinMaxAABB()), canvasBounds(EmptyMinMaxAABB())
{
    for (int& material : materials)
        material = 0;
    matrix.SetIdentity();
}

void UpdateCanvasBounds(UIInstruction& instruction)
{
    const MinMaxAABB& local = instruction.localBounds;
    // An empty box's infinite corners times a zero matrix entry would give NaN bounds.
    const bool empty = !(local.m_Min.x <= local.m_Max.x && local.m_Min.y <= local.m_Max.y && local.m_Min.z <= local.m_Max.z);
    if (empty)
        instruction.canvasBounds = EmptyMinMaxAABB();
    else
        TransformMinMaxAABB(local, instruction.matrix, instruction.canvasBounds);

    const Vector3f& lo = instruction.canvasBounds.m_Min;
    const Vector3f& hi = instruction.canvasBounds.m_Max;
    // The signs let one box's first four values be compared with another's last four using a
    // single "less than" to test overlap. Min (0, 0) and max (2, 1) store 0, 0, -2, -1 and then 2,
    // 1, 0, 0.
    const float overlap[8] = {lo.x, lo.y, -hi.x, -hi.y, hi.x, hi.y, -lo.x, -lo.y};
    for (int i = 0; i < 8; ++i)
        instruction.overlapRect[i] = overlap[i];
    instruction.flat = fabsf(lo.z) <= 0.001f && fabsf(hi.z) <= 0.001f ? 1 : 0;
}

UIInstructionList::~UIInstructionList()
{
    Clear();
}

UIInstruction& UIInstructionList::Append(UIInstructionHandle& handle)
{
    handle.list = this;
    // Both indices are taken before the push, so they name the new entries. The returned reference
    // holds only until the array grows again.
    handle.instructionIndex = (int)instructions.size();
    handle.slotIndex = (int)slots.size();
    instructions.push_back(UIInstruction());
    slots.push_back(&handle);
    flags |= kBatchesDirty | kHierarchyDirty;
    return instructions.back();
}

UIInstruction& UIInstructionList::AppendPlaceholder()
{
    instructions.push_back(UIInstruction());
    UIInstruction& placeholder = instructions.back();
    placeholder.nestedCanvasPlaceholder = 1;
    placeholder.ownIndex = (int)instructions.size() - 1;
    flags |= kBatchesDirty | kHierarchyDirty;
    return placeholder;
}

void UIInstructionList::Release(UIInstructionHandle& handle)
{
    if (handle.list != this)
        return;
    // The instruction stays in the array as an empty entry; removing it would shift the indices
    // other handles hold.
    if (handle.instructionIndex >= 0 && handle.instructionIndex < (int)instructions.size())
        SetGeometry(instructions[handle.instructionIndex], nullptr);
    if (handle.slotIndex >= 0 && handle.slotIndex < (int)slots.size() && slots[handle.slotIndex] == &handle)
        slots[handle.slotIndex] = nullptr;
    handle.Reset();
    flags |= kBatchesDirty | kHierarchyDirty;
}

void UIInstructionList::WaitForReader()
{
    if (readerFence != nullptr)
        SyncFence(*readerFence);
}

void UIInstructionList::Clear()
{
    // Handles live in the renderers and outlast the arrays, so they must forget their indices
    // first.
    for (UIInstructionHandle* handle : slots)
    {
        if (handle != nullptr)
            handle->Reset();
    }
    // UIInstruction has no destructor that gives the mesh back, so clearing the array alone would
    // leak the references.
    for (UIInstruction& instruction : instructions)
        SetGeometry(instruction, nullptr);
    slots.clear();
    instructions.clear();
    vertexTotal = 0;
    indexTotal = 0;
}

void UIInstructionList::SetGeometry(UIInstruction& instruction, SharedMeshData* data)
{
    // Retain comes before Release: if data is the mesh already held, releasing first could drop
    // its last reference.
    if (data != nullptr)
        data->Retain();
    if (instruction.geometry != nullptr)
        instruction.geometry->Release();
    instruction.geometry = data;
}
}  // namespace UI
