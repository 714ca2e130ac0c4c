#pragma once
// [SECTION] UI::Canvas: the behaviour at the root of every piece of UI. A canvas without a
// parent canvas is a root; a nested one draws inside its parent unless it overrides
// sorting, in which case it sorts among the roots (CanvasManager.h). A screen-space root
// sizes its own rect transform to the screen or its camera's pixel rectangle. Main thread.
//
//   canvas->SetSortingOrder(5);            // an overlay root re-sorts the root list
//   int order = GetCanvasManager().RenderOrder(*canvas);
//
// Sections: serialized form, object overrides, properties, derived values, tree, messages.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/UI/Canvas/CanvasBatchData.h"
#include "Runtime/UI/Canvas/UIInstructionList.h"

class Camera;
class Transform;
struct MessageData;

namespace UI
{
class RectTransform;
class Canvas;

// Something drawn later from a canvas's buffers (a camera's draw-once batch renderer): it
// joins the canvas's users list and is told when the canvas goes away. A dying user
// leaves the list by itself.
class CanvasUser : public ListElement
{
public:
    // Already unlinked when called; the user may destroy itself here.
    virtual void OnCanvasDestroyed(Canvas& canvas) = 0;

protected:
    ~CanvasUser() = default;
};

enum RenderMode
{
    kRenderModeScreenOverlay = 0,
    kRenderModeScreenCamera = 1,
    kRenderModeWorld = 2,
};

class Canvas : public Behaviour
{
    MORVA_OBJECT_CLASS(Canvas, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 223 };

    Canvas(MemLabelIdentifier label, CreationMode mode);

    // The message handlers of the canvas and the canvas module's start (CanvasModule.h).
    static void InitializeClass();
    static void CleanupClass();

    // [SECTION] Object overrides
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Frees the batches and buffers; the next update rebuilds the hierarchy and batches.
    virtual void ReleaseBatchResources();

    // [SECTION] Serialized fields
    int GetStoredRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    void SetCamera(Camera* camera);
    Camera* GetCamera() const;
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    bool GetStoredPixelPerfect() const { return m_PixelPerfect; }
    void SetPixelPerfect(bool on) { m_PixelPerfect = on; }
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool on) { m_OverridePixelPerfect = on; }
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    int GetAdditionalShaderChannels() const { return m_AdditionalShaderChannelsFlag; }
    int GetStoredSortingLayerID() const { return m_SortingLayerID; }
    int GetStoredSortingOrder() const { return m_SortingOrder; }
    int GetTargetDisplay() const { return m_TargetDisplay; }
    void SetTargetDisplay(int display) { m_TargetDisplay = (int8_t)display; }

    // [SECTION] Properties as the managed API sees them
    // The effective render mode: the root's, with a camera mode without live camera as 0.
    int GetRenderMode() const;
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Camera* GetWorldCamera() const { return GetRootCanvas().GetCamera(); }
    float GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }
    // On the root: at least 0.0001; NaN or the current value changes nothing.
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }
    // On the root: at least 0.0001; the current value changes nothing (a NaN is stored).
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() const { return GetPixelPerfectCanvas().m_PixelPerfect; }
    int GetRenderOrder() const;
    // Ignored on a root and when unchanged.
    void SetOverrideSorting(bool on);
    int GetSortingOrder() const { return GetSortingCanvas().m_SortingOrder; }
    // Stored as a 16-bit value; an overlay canvas re-sorts the roots.
    void SetSortingOrder(int order);
    int GetSortingLayerID() const { return GetSortingCanvas().m_SortingLayerID; }
    // Ignored in overlay mode; an ID the tag manager does not know becomes 0.
    void SetSortingLayerID(int id);
    int GetRootTargetDisplay() const { return GetRootCanvas().m_TargetDisplay; }
    // The canvas groups' alpha over this canvas's object and up to its parent canvas's,
    // times the parent's canvas alpha; a root walks to the top.
    float GetCanvasAlpha() const;

    // [SECTION] Rect transform driving
    // A screen-space root sizes, pins and places its rect transform (camera mode in front of
    // its camera when placeInFront); nested canvases follow, placed in front.
    void UpdateCanvasRectTransform(bool placeInFront);
    // A camera-mode root moves to its camera's plane; the transform change flags it caused
    // (the caller raises them). Never moves a canvas that is an ancestor of its camera.
    int PlaceInFrontOfCamera();

    // [SECTION] Derived values
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    const Canvas& GetSortingCanvas() const;
    const Canvas& GetPixelPerfectCanvas() const;
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    int GetSortingLayerValue() const { return m_SortingLayerValue; }
    bool IsRemoved() const { return m_Removed != 0; }

    // [SECTION] Tree (CanvasManager.cpp)
    dynamic_array<Canvas*>& GetNestedCanvases() { return m_NestedCanvases; }
    const dynamic_array<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetNestedOrderIndex() const { return m_NestedOrderIndex; }
    void SetNestedOrderIndex(float index) { m_NestedOrderIndex = index; }
    UIInstructionList& GetInstructionList() { return m_InstructionList; }
    // The instructions change only once the batch job reading them has finished.
    void WaitForBatchJob();
    JobFence& GetBatchFence() { return m_BatchData.batchFence; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    void AddUser(CanvasUser& user) { m_Users.push_back(user); }
    const List<CanvasUser>& GetUsers() const { return m_Users; }
    const UIInstructionList& GetInstructionList() const { return m_InstructionList; }
    // Finds the nearest live ancestor canvas and moves this canvas to its list.
    void FindParentCanvas();
    // Moves a nested canvas between its parent's list and the roots.
    void ApplyOverrideSorting();
    void MarkHierarchyAndBatchesDirty();
    // The instruction list's canvas matrix: world-to-local of the root's transform.
    void UpdateCanvasMatrix();
    // When dirty: the batch bounds united with each nested canvas's hierarchy bounds, in
    // the root's space (waiting for the batch jobs); else the stored box.
    const MinMaxAABB& HierarchyBounds();
    bool IsHierarchyBoundsDirty() const { return m_HierarchyBoundsDirty != 0; }
    void MarkHierarchyBoundsDirty() { m_HierarchyBoundsDirty = 1; }
    void ClearHierarchyBoundsDirty() { m_HierarchyBoundsDirty = 0; }

    // [SECTION] Messages
    void OnTransformChanged(int flags);
    void OnCanvasHierarchyChanged();

protected:
    ~Canvas() override;

private:
    static void OnTransformChangedMessage(Object* receiver, int, MessageData& data);
    static void OnCanvasHierarchyChangedMessage(Object* receiver, int, MessageData& data);
    Transform* GetTransformPtr() const;
    void BroadcastToHierarchy(const struct EngineMessage& message);
    void RecomputeSortingLayerValue();

    // Serialized, in file order.
    int32_t m_RenderMode;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance;
    bool m_PixelPerfect;
    bool m_ReceivesEvents;
    bool m_OverrideSorting;
    bool m_OverridePixelPerfect;
    float m_SortingBucketNormalizedSize;
    int32_t m_AdditionalShaderChannelsFlag;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int8_t m_TargetDisplay;

    // Run time.
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    Canvas* m_ParentCanvas;
    dynamic_array<Canvas*> m_NestedCanvases;
    float m_NestedOrderIndex;
    int16_t m_SortingLayerValue;
    uint8_t m_Removed;
    float m_CachedPlaneDistance;
    uint8_t m_CachedPixelPerfect;
    uint8_t m_CachedOverrideSorting;
    float m_CachedBucketSize;
    uint8_t m_HierarchyBoundsDirty;
    MinMaxAABB m_HierarchyBounds;
    UIInstructionList m_InstructionList;
    CanvasBatchData m_BatchData;  // its batch fence: the job that reads the instructions
    List<CanvasUser> m_Users;
};
}  // namespace UI
