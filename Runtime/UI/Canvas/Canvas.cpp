#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasBatching.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/UI/Canvas/CanvasModule.h"

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/UI/Canvas/CanvasManager.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(UI::Canvas, 223, &UI::Canvas::InitializeClass, nullptr, &UI::Canvas::CleanupClass);

namespace UI
{
// [SECTION] Class hooks
void Canvas::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<Canvas>(), EngineMessages::OnTransformChanged,
                                                &Canvas::OnTransformChangedMessage, ::TypeOf<int>());
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<Canvas>(), EngineMessages::OnCanvasHierarchyChanged,
                                                &Canvas::OnCanvasHierarchyChangedMessage, nullptr);
    InitializeCanvasModule();
}

void Canvas::CleanupClass()
{
    ShutdownCanvasModule();
}

void Canvas::OnTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(data.GetData<int>());
}

void Canvas::OnCanvasHierarchyChangedMessage(Object* receiver, int, MessageData&)
{
    static_cast<Canvas*>(receiver)->OnCanvasHierarchyChanged();
}

// [SECTION] Construction
Canvas::Canvas(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode),
      m_RenderMode(kRenderModeWorld),
      m_PlaneDistance(100.0f),
      m_PixelPerfect(false),
      m_ReceivesEvents(true),
      m_OverrideSorting(false),
      m_OverridePixelPerfect(false),
      m_SortingBucketNormalizedSize(0.0f),
      m_AdditionalShaderChannelsFlag(0),
      m_SortingLayerID(0),
      m_SortingOrder(0),
      m_TargetDisplay(0),
      m_ScaleFactor(1.0f),
      m_ReferencePixelsPerUnit(100.0f),
      m_ParentCanvas(nullptr),
      m_NestedCanvases(label),
      m_NestedOrderIndex(-1.0f),
      m_SortingLayerValue(0),
      m_Removed(0),
      m_CachedPlaneDistance(100.0f),
      m_CachedPixelPerfect(0),
      m_CachedOverrideSorting(0),
      m_CachedBucketSize(0.0f),
      m_HierarchyBoundsDirty(1),
      m_HierarchyBounds(EmptyMinMaxAABB())
{
    m_InstructionList.readerFence = &m_BatchData.batchFence;
}

Canvas::~Canvas()
{
}

// [SECTION] Serialized form
template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera");
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    transfer.Transfer(m_AdditionalShaderChannelsFlag, "m_AdditionalShaderChannelsFlag");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kHideInEditorMask);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Older data had no channel choice: texture coordinate 1, normal and tangent.
        if (transfer.IsStoredVersionAtMost(2))
            m_AdditionalShaderChannelsFlag = 25;
    }
}

MORVA_IMPLEMENT_TRANSFERS(Canvas)

// [SECTION] Object overrides
void Canvas::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    MarkHierarchyAndBatchesDirty();
    if ((mode & (1 | 4)) != 0 && IsAddedToManager())
    {
        UpdateCanvasRectTransform(true);
        BroadcastToHierarchy(EngineMessages::OnRectTransformDimensionsChange);
    }
    if ((mode & (1 | 4 | 8)) != 0)
        RecomputeSortingLayerValue();
    if ((mode & (1 | 2)) != 0)
    {
        m_CachedOverrideSorting = m_OverrideSorting;
        m_CachedPixelPerfect = m_PixelPerfect;
        m_CachedPlaneDistance = m_PlaneDistance;
        m_CachedBucketSize = m_SortingBucketNormalizedSize;
    }
    if ((mode & 16) != 0)
    {
        if (m_PlaneDistance != m_CachedPlaneDistance)
        {
            m_CachedPlaneDistance = m_PlaneDistance;
            if (IsRootCanvas())
            {
                GetCanvasManager().SortRoots();
                MarkHierarchyAndBatchesDirty();
            }
        }
        if ((uint8_t)m_PixelPerfect != m_CachedPixelPerfect)
        {
            m_CachedPixelPerfect = m_PixelPerfect;
            BroadcastToHierarchy(EngineMessages::OnRectTransformDimensionsChange);
        }
        if ((uint8_t)m_OverrideSorting != m_CachedOverrideSorting)
            ApplyOverrideSorting();
        if (m_SortingBucketNormalizedSize != m_CachedBucketSize)
        {
            m_SortingBucketNormalizedSize = fminf(fmaxf(m_SortingBucketNormalizedSize, 0.0f), 1.0f);
            if (m_SortingBucketNormalizedSize != m_CachedBucketSize)
            {
                m_CachedBucketSize = m_SortingBucketNormalizedSize;
                MarkHierarchyAndBatchesDirty();
            }
        }
    }
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    m_ScaleFactor = fmaxf(m_ScaleFactor, 0.001f);
    CanvasManager& manager = GetCanvasManager();
    if (m_ParentCanvas != nullptr)
    {
        dynamic_array<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        bool listed = false;
        for (Canvas* c : siblings)
            listed = listed || c == this;
        if (listed && m_OverrideSorting)
        {
            manager.RemoveNested(*m_ParentCanvas, *this);
            manager.InsertRoot(*this);
        }
        else if (!listed && !m_OverrideSorting)
        {
            manager.AddNested(*m_ParentCanvas, *this);
            manager.RemoveRoot(*this);
        }
    }
    if (GetRenderMode() == kRenderModeScreenOverlay)
        manager.SortRoots();
    if (GameObject* go = GetGameObjectPtr())
    {
        if (go->QueryComponent<RectTransform>() == nullptr)
        {
            AddComponentUnchecked(*go, ::TypeOf<RectTransform>());
            if (Transform* transform = go->QueryComponent<Transform>())
                transform->CheckConsistency();
        }
    }
    MarkHierarchyAndBatchesDirty();
}

void Canvas::CleanupBeforeDestroy()
{
    WaitForBatchJob();
    ClearBatchData(m_BatchData);
    m_InstructionList.Clear();
    while (CanvasUser* user = m_Users.front())
    {
        user->RemoveFromList();
        user->OnCanvasDestroyed(*this);
    }
    Super::CleanupBeforeDestroy();
}

void Canvas::ReleaseBatchResources()
{
    ClearBatchData(m_BatchData);
    MarkHierarchyAndBatchesDirty();
}

void Canvas::AddToManager()
{
    GetCanvasManager().InsertRoot(*this);
    m_Removed = 0;
    BroadcastToHierarchy(EngineMessages::OnCanvasHierarchyChanged);
    UpdateCanvasMatrix();
    MarkHierarchyAndBatchesDirty();
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->MarkHierarchyAndBatchesDirty();
}

void Canvas::RemoveFromManager()
{
    CanvasManager& manager = GetCanvasManager();
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        manager.RemoveRoot(*this);
    else
        manager.RemoveNested(*m_ParentCanvas, *this);
    m_Removed = 1;
    BroadcastToHierarchy(EngineMessages::OnCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    WaitForBatchJob();
    m_InstructionList.Clear();
}

// [SECTION] Serialized fields
void Canvas::SetCamera(Camera* camera)
{
    m_Camera = camera;
}

Camera* Canvas::GetCamera() const
{
    return m_Camera.Get();
}

// [SECTION] Properties
int Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderModeScreenCamera && root.GetCamera() == nullptr)
        return kRenderModeScreenOverlay;
    return root.m_RenderMode;
}

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    if (isnan(value))
        return;
    value = fmaxf(value, 0.0001f);
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    root.UpdateCanvasRectTransform(true);
    root.BroadcastToHierarchy(EngineMessages::OnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    // A NaN is stored as it stands (fmaxf would turn it into the bound).
    if (!isnan(value))
        value = fmaxf(value, 0.0001f);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.BroadcastToHierarchy(EngineMessages::OnRectTransformDimensionsChange);
}

int Canvas::GetRenderOrder() const
{
    return GetCanvasManager().RenderOrder(*this);
}

void Canvas::SetOverrideSorting(bool on)
{
    if (IsRootCanvas() || on == m_OverrideSorting)
        return;
    m_OverrideSorting = on;
    ApplyOverrideSorting();
}

void Canvas::SetSortingOrder(int order)
{
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    m_SortingOrder = (int16_t)order;
    if (GetRenderMode() == kRenderModeScreenOverlay)
        GetCanvasManager().SortRoots();
}

void Canvas::SetSortingLayerID(int id)
{
    if (GetRenderMode() == kRenderModeScreenOverlay)
        return;
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    const TagManager* tags = GetTagManagerIfExists();
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid((uint32_t)id))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RecomputeSortingLayerValue();
}

void Canvas::RecomputeSortingLayerValue()
{
    const TagManager* tags = GetTagManagerIfExists();
    m_SortingLayerValue = tags != nullptr ? (int16_t)tags->GetSortingLayerValueFromUniqueID((uint32_t)m_SortingLayerID) : 0;
}

// [SECTION] Rect transform driving
void Canvas::UpdateCanvasRectTransform(bool placeInFront)
{
    GameObject* go = GetGameObjectPtr();
    RectTransform* rect = go != nullptr ? go->QueryComponent<RectTransform>() : nullptr;
    if (IsRootCanvas() && rect != nullptr &&
        (m_RenderMode == kRenderModeScreenOverlay || m_RenderMode == kRenderModeScreenCamera))
    {
        int flags = 0;
        if (m_RenderMode == kRenderModeScreenOverlay)
        {
            Vector3f position = rect->GetLocalPosition();
            if (fabsf(position.z) > 0.000001f)
            {
                position.z = 0.0f;
                rect->SetLocalPositionRotationAndScaleSilently(position, rect->GetLocalRotation(), rect->GetLocalScale());
                flags = kPositionChanged;
            }
        }
        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));

        const bool cameraMode = GetRenderMode() == kRenderModeScreenCamera;
        float width = 0.0f, height = 0.0f, scale = 1.0f;
        if (cameraMode)
        {
            const Camera* camera = GetCamera();
            const Rectf pixels = camera->GetPixelRect();
            width = pixels.width;
            height = pixels.height;
            if (height != 0.0f && !isnan(height))
            {
                const double halfAngle = camera->GetFov() * 0.5f / 360.0f * 2.0f * 3.1415927f;
                const float extent = camera->GetOrthographic() ? 2.0f * camera->GetOrthographicSize()
                                                               : m_PlaneDistance * 2.0f * (float)tan(halfAngle);
                scale = extent / height;
            }
            scale *= m_ScaleFactor;
        }
        else
        {
            GetCanvasDisplaySize(m_TargetDisplay, width, height);
            scale = m_ScaleFactor;
        }

        const Vector2f sizeDelta(width / m_ScaleFactor, height / m_ScaleFactor);
        if (rect->GetSizeDelta() != sizeDelta)
            rect->SetSizeDelta(sizeDelta);

        const Vector3f scales(scale, scale, scale);
        if (cameraMode)
        {
            if (rect->GetLocalScale() != scales)
            {
                rect->SetLocalPositionRotationAndScaleSilently(rect->GetLocalPosition(), rect->GetLocalRotation(), scales);
                flags |= kScaleChanged;
            }
            if (placeInFront)
                flags |= PlaceInFrontOfCamera();
        }
        else
        {
            rect->SetAnchoredPosition(Vector2f(width * 0.5f, height * 0.5f));
            const Vector3f position(width * 0.5f, height * 0.5f, 0.0f);
            if (rect->GetLocalScale() != scales)
                flags |= kScaleChanged;
            if (rect->GetLocalRotation() != Quaternionf::identity)
                flags |= kRotationChanged;
            if (rect->GetLocalPosition() != position)
                flags |= kPositionChanged;
            rect->SetLocalPositionRotationAndScaleSilently(position, Quaternionf::identity, scales);
        }
        if (flags != 0)
            rect->MarkChanged(flags);
    }
    for (Canvas* nested : m_NestedCanvases)
        nested->UpdateCanvasRectTransform(true);
}

int Canvas::PlaceInFrontOfCamera()
{
    if (!IsRootCanvas() || GetRenderMode() != kRenderModeScreenCamera)
        return 0;
    Transform* transform = GetTransformPtr();
    Camera* camera = GetCamera();
    Transform* cameraTransform = camera->GetGameObjectPtr() != nullptr ? camera->GetGameObject().QueryComponent<Transform>() : nullptr;
    if (transform == nullptr || cameraTransform == nullptr || cameraTransform->IsChildOf(*transform))
        return 0;
    Vector3f cameraPosition;
    Quaternionf q;
    cameraTransform->GetPositionAndRotation(cameraPosition, q);
    const Vector3f forward(2.0f * (q.x * q.z + q.y * q.w), 2.0f * (q.y * q.z - q.x * q.w), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const Vector3f target(cameraPosition.x + m_PlaneDistance * forward.x, cameraPosition.y + m_PlaneDistance * forward.y,
                          cameraPosition.z + m_PlaneDistance * forward.z);
    int flags = 0;
    if (transform->GetPosition() != target)
    {
        transform->SetPositionSilently(target);
        flags |= kPositionChanged;
    }
    if (transform->GetRotation() != q)
    {
        transform->SetRotationSilently(q);
        flags |= kRotationChanged;
    }
    return flags;
}

float Canvas::GetCanvasAlpha() const
{
    if (m_ParentCanvas == nullptr)
        return GroupAlpha(GetTransformPtr(), nullptr, 1.0f);
    return GroupAlpha(GetTransformPtr(), m_ParentCanvas->GetTransformPtr(), m_ParentCanvas->GetCanvasAlpha());
}

// [SECTION] Derived values
Canvas& Canvas::GetRootCanvas()
{
    Canvas* c = this;
    while (c->m_ParentCanvas != nullptr)
        c = c->m_ParentCanvas;
    return *c;
}

const Canvas& Canvas::GetRootCanvas() const
{
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

const Canvas& Canvas::GetSortingCanvas() const
{
    const Canvas* c = this;
    while (c->m_ParentCanvas != nullptr && !c->m_OverrideSorting)
        c = c->m_ParentCanvas;
    return *c;
}

const Canvas& Canvas::GetPixelPerfectCanvas() const
{
    const Canvas* c = this;
    while (c->m_ParentCanvas != nullptr && !c->m_OverridePixelPerfect)
        c = c->m_ParentCanvas;
    return *c;
}

const MinMaxAABB& Canvas::HierarchyBounds()
{
    if (!m_HierarchyBoundsDirty)
        return m_HierarchyBounds;
    WaitForBatchJob();
    MinMaxAABB bounds = m_BatchData.bounds;
    for (Canvas* nested : m_NestedCanvases)
        EncapsulateMinMaxAABB(bounds, nested->HierarchyBounds());
    m_HierarchyBounds = bounds;
    m_HierarchyBoundsDirty = 0;
    return m_HierarchyBounds;
}

// [SECTION] Tree helpers
Transform* Canvas::GetTransformPtr() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Transform>() : nullptr;
}

void Canvas::BroadcastToHierarchy(const EngineMessage& message)
{
    if (Transform* transform = GetTransformPtr())
        transform->SendMessageToHierarchy(message);
}

void Canvas::MarkHierarchyAndBatchesDirty()
{
    m_InstructionList.MarkHierarchyDirty();
    m_InstructionList.MarkBatchesDirty();
}

void Canvas::WaitForBatchJob()
{
    SyncFence(m_BatchData.batchFence);
}

void Canvas::UpdateCanvasMatrix()
{
    if (Transform* transform = GetRootCanvas().GetTransformPtr())
        m_InstructionList.canvasMatrix = transform->GetWorldToLocalMatrix();
}

// [SECTION] Messages
void Canvas::OnTransformChanged(int flags)
{
    if (!IsAddedToManager())
        return;
    if ((flags & kParentChanged) != 0)
        FindParentCanvas();
    if ((flags & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->m_InstructionList.MarkHierarchyDirty();
    if (Transform* transform = GetTransformPtr())
        MarkCanvasMoved(*transform);
    UpdateCanvasMatrix();
    MarkHierarchyAndBatchesDirty();
}

void Canvas::OnCanvasHierarchyChanged()
{
    GetCanvasManager().MarkAllHierarchyDirty();
    if (IsAddedToManager())
        FindParentCanvas();
}
}  // namespace UI
