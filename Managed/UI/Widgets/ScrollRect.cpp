#include "Managed/UI/Widgets/ScrollRect.h"

#include <limits>

#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Math/Matrix4x4.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"
#include "Managed/UI/Widgets/Scrollbar.h"

namespace MorvaEngine::UI
{
    namespace
    {
        constexpr int32_t kAnchoredPositionX = 2;
        constexpr int32_t kAnchoredPositionY = 4;
        constexpr int32_t kAnchorMinX = 256;
        constexpr int32_t kAnchorMinY = 512;
        constexpr int32_t kAnchorMaxX = 1024;
        constexpr int32_t kAnchorMaxY = 2048;
        constexpr int32_t kSizeDeltaX = 4096;
        constexpr int32_t kSizeDeltaY = 8192;
        constexpr int32_t kViewDriven = kAnchoredPositionX | kAnchoredPositionY | kAnchorMinX | kAnchorMinY | kAnchorMaxX | kAnchorMaxY |
                                        kSizeDeltaX | kSizeDeltaY;

        using FloatAction = Events::MorvaAction<float>;

        Bounds BoxOf(const Rect& rect) { return Bounds(Vector2::op_Implicit(rect.get_center()), Vector2::op_Implicit(rect.get_size())); }
    }

    ScrollRect::ScrollRect()
        : m_Horizontal(true), m_Vertical(true), m_MovementType(MovementType::Elastic), m_Elasticity(0.1f), m_Inertia(true),
          m_DecelerationRate(0.135f), m_ScrollSensitivity(1.0f), m_HorizontalScrollbarVisibility(ScrollbarVisibility::Permanent),
          m_VerticalScrollbarVisibility(ScrollbarVisibility::Permanent), m_HorizontalScrollbarSpacing(0.0f), m_VerticalScrollbarSpacing(0.0f),
          m_Dragging(false), m_HasRebuiltLayout(false), m_HSliderExpand(false), m_VSliderExpand(false), m_HSliderHeight(0.0f),
          m_VSliderWidth(0.0f)
    {
        m_OnValueChanged = New<ScrollRectEvent>();
        m_Corners = Array<Vector3>::New(4);
    }

    // [SECTION] Properties
    void ScrollRect::set_viewport(Ref<RectTransform> value)
    {
        m_Viewport = value;
        SetDirtyCaching();
    }

    void ScrollRect::set_horizontalScrollbar(Ref<Scrollbar> value)
    {
        if (Object::op_Implicit(m_HorizontalScrollbar))
            m_HorizontalScrollbar->get_onValueChanged()->RemoveListener(FloatAction::Bind<&ScrollRect::SetHorizontalNormalizedPosition>(Ref<ScrollRect>(this)));
        m_HorizontalScrollbar = value;
        if (Object::op_Implicit(m_HorizontalScrollbar))
            m_HorizontalScrollbar->get_onValueChanged()->AddListener(FloatAction::Bind<&ScrollRect::SetHorizontalNormalizedPosition>(Ref<ScrollRect>(this)));
        SetDirtyCaching();
    }

    void ScrollRect::set_verticalScrollbar(Ref<Scrollbar> value)
    {
        if (Object::op_Implicit(m_VerticalScrollbar))
            m_VerticalScrollbar->get_onValueChanged()->RemoveListener(FloatAction::Bind<&ScrollRect::SetVerticalNormalizedPosition>(Ref<ScrollRect>(this)));
        m_VerticalScrollbar = value;
        if (Object::op_Implicit(m_VerticalScrollbar))
            m_VerticalScrollbar->get_onValueChanged()->AddListener(FloatAction::Bind<&ScrollRect::SetVerticalNormalizedPosition>(Ref<ScrollRect>(this)));
        SetDirtyCaching();
    }

    void ScrollRect::set_horizontalScrollbarVisibility(ScrollbarVisibility value)
    {
        m_HorizontalScrollbarVisibility = value;
        SetDirtyCaching();
    }

    void ScrollRect::set_verticalScrollbarVisibility(ScrollbarVisibility value)
    {
        m_VerticalScrollbarVisibility = value;
        SetDirtyCaching();
    }

    void ScrollRect::set_horizontalScrollbarSpacing(float value)
    {
        m_HorizontalScrollbarSpacing = value;
        SetDirty();
    }

    void ScrollRect::set_verticalScrollbarSpacing(float value)
    {
        m_VerticalScrollbarSpacing = value;
        SetDirty();
    }

    Ref<RectTransform> ScrollRect::get_viewRect()
    {
        if (Object::op_Equality(m_ViewRect, nullptr))
            m_ViewRect = m_Viewport;
        if (Object::op_Equality(m_ViewRect, nullptr))
            m_ViewRect = Cast<RectTransform>(get_transform());
        return m_ViewRect;
    }

    Ref<RectTransform> ScrollRect::get_rectTransform()
    {
        if (Object::op_Equality(m_Rect, nullptr))
            m_Rect = GetComponent<RectTransform>();
        return m_Rect;
    }

    bool ScrollRect::IsActive() { return UIBehaviour::IsActive() && Object::op_Inequality(m_Content, nullptr); }

    // [SECTION] Normalized position
    Vector2 ScrollRect::get_normalizedPosition() { return Vector2(get_horizontalNormalizedPosition(), get_verticalNormalizedPosition()); }

    void ScrollRect::set_normalizedPosition(Vector2 value)
    {
        SetNormalizedPosition(value.x, 0);
        SetNormalizedPosition(value.y, 1);
    }

    float ScrollRect::get_horizontalNormalizedPosition()
    {
        UpdateBounds();
        if (m_ContentBounds.get_size().x <= m_ViewBounds.get_size().x)
            return m_ViewBounds.get_min().x > m_ContentBounds.get_min().x ? 1.0f : 0.0f;
        return (m_ViewBounds.get_min().x - m_ContentBounds.get_min().x) / (m_ContentBounds.get_size().x - m_ViewBounds.get_size().x);
    }

    float ScrollRect::get_verticalNormalizedPosition()
    {
        UpdateBounds();
        if (m_ContentBounds.get_size().y <= m_ViewBounds.get_size().y)
            return m_ViewBounds.get_min().y > m_ContentBounds.get_min().y ? 1.0f : 0.0f;
        return (m_ViewBounds.get_min().y - m_ContentBounds.get_min().y) / (m_ContentBounds.get_size().y - m_ViewBounds.get_size().y);
    }

    // Moves of 0.01 or less are dropped: the bars call back with the position they were given.
    void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
    {
        EnsureLayoutHasRebuilt();
        UpdateBounds();
        const float hiddenLength = m_ContentBounds.get_size().get_Item(axis) - m_ViewBounds.get_size().get_Item(axis);
        const float contentBoundsMinPosition = m_ViewBounds.get_min().get_Item(axis) - value * hiddenLength;
        Vector3 localPosition = m_Content->get_localPosition();
        const float newLocalPosition = localPosition.get_Item(axis) + contentBoundsMinPosition - m_ContentBounds.get_min().get_Item(axis);
        if (Mathf::Abs(localPosition.get_Item(axis) - newLocalPosition) > 0.01f)
        {
            localPosition.set_Item(axis, newLocalPosition);
            m_Content->set_localPosition(localPosition);
            m_Velocity.set_Item(axis, 0.0f);
            UpdateBounds();
        }
    }

    void ScrollRect::EnsureLayoutHasRebuilt()
    {
        if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
            Canvas::ForceUpdateCanvases();
    }

    // [SECTION] Canvas element and lifecycle
    void ScrollRect::Rebuild(CanvasUpdate executing)
    {
        if (executing == CanvasUpdate::Prelayout)
            UpdateCachedData();
        if (executing == CanvasUpdate::PostLayout)
        {
            UpdateBounds();
            UpdateScrollbars(Vector2::get_zero());
            UpdatePrevData();
            m_HasRebuiltLayout = true;
        }
    }

    void ScrollRect::UpdateCachedData()
    {
        Ref<Transform> own = get_transform();
        m_HorizontalScrollbarRect =
            Object::op_Equality(m_HorizontalScrollbar, nullptr) ? nullptr : As<RectTransform>(m_HorizontalScrollbar->get_transform());
        m_VerticalScrollbarRect = Object::op_Equality(m_VerticalScrollbar, nullptr) ? nullptr : As<RectTransform>(m_VerticalScrollbar->get_transform());

        const bool viewIsChild = Object::op_Equality(get_viewRect()->get_parent(), own);
        const bool hScrollbarIsChild = !Object::op_Implicit(m_HorizontalScrollbarRect) || Object::op_Equality(m_HorizontalScrollbarRect->get_parent(), own);
        const bool vScrollbarIsChild = !Object::op_Implicit(m_VerticalScrollbarRect) || Object::op_Equality(m_VerticalScrollbarRect->get_parent(), own);
        const bool allAreChildren = viewIsChild && hScrollbarIsChild && vScrollbarIsChild;

        m_HSliderExpand = allAreChildren && Object::op_Implicit(m_HorizontalScrollbarRect) &&
                          m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
        m_VSliderExpand = allAreChildren && Object::op_Implicit(m_VerticalScrollbarRect) &&
                          m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
        m_HSliderHeight = Object::op_Equality(m_HorizontalScrollbarRect, nullptr) ? 0.0f : m_HorizontalScrollbarRect->get_rect().get_height();
        m_VSliderWidth = Object::op_Equality(m_VerticalScrollbarRect, nullptr) ? 0.0f : m_VerticalScrollbarRect->get_rect().get_width();
    }

    void ScrollRect::OnEnable()
    {
        UIBehaviour::OnEnable();
        if (Object::op_Implicit(m_HorizontalScrollbar))
            m_HorizontalScrollbar->get_onValueChanged()->AddListener(FloatAction::Bind<&ScrollRect::SetHorizontalNormalizedPosition>(Ref<ScrollRect>(this)));
        if (Object::op_Implicit(m_VerticalScrollbar))
            m_VerticalScrollbar->get_onValueChanged()->AddListener(FloatAction::Bind<&ScrollRect::SetVerticalNormalizedPosition>(Ref<ScrollRect>(this)));
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement>(Ref<ScrollRect>(this)));
    }

    void ScrollRect::OnDisable()
    {
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement>(Ref<ScrollRect>(this)));
        if (Object::op_Implicit(m_HorizontalScrollbar))
            m_HorizontalScrollbar->get_onValueChanged()->RemoveListener(FloatAction::Bind<&ScrollRect::SetHorizontalNormalizedPosition>(Ref<ScrollRect>(this)));
        if (Object::op_Implicit(m_VerticalScrollbar))
            m_VerticalScrollbar->get_onValueChanged()->RemoveListener(FloatAction::Bind<&ScrollRect::SetVerticalNormalizedPosition>(Ref<ScrollRect>(this)));
        m_HasRebuiltLayout = false;
        m_Tracker.Clear();
        m_Velocity = Vector2::get_zero();
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        UIBehaviour::OnDisable();
    }

    void ScrollRect::OnRectTransformDimensionsChange() { SetDirty(); }

    void ScrollRect::SetDirty()
    {
        if (!IsActive())
            return;
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    void ScrollRect::SetDirtyCaching()
    {
        if (!IsActive())
            return;
        CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement>(Ref<ScrollRect>(this)));
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    }

    // [SECTION] Dragging and the wheel
    void ScrollRect::OnInitializePotentialDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left)
            return;
        m_Velocity = Vector2::get_zero();
    }

    void ScrollRect::OnBeginDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left || !IsActive())
            return;
        UpdateBounds();
        m_PointerStartLocalCursor = Vector2::get_zero();
        RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(), eventData->get_pressEventCamera(),
                                                                m_PointerStartLocalCursor);
        m_ContentStartPosition = m_Content->get_anchoredPosition();
        m_Dragging = true;
    }

    void ScrollRect::OnEndDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left)
            return;
        m_Dragging = false;
    }

    void ScrollRect::OnDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left || !IsActive())
            return;
        Vector2 localCursor;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(), eventData->get_pressEventCamera(),
                                                                     localCursor))
            return;
        UpdateBounds();
        const Vector2 pointerDelta = localCursor - m_PointerStartLocalCursor;
        Vector2 position = m_ContentStartPosition + pointerDelta;
        const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
        position = position + offset;
        if (m_MovementType == MovementType::Elastic)
        {
            if (offset.x != 0.0f)
                position.x = position.x - RubberDelta(offset.x, m_ViewBounds.get_size().x);
            if (offset.y != 0.0f)
                position.y = position.y - RubberDelta(offset.y, m_ViewBounds.get_size().y);
        }
        SetContentAnchoredPosition(position);
    }

    void ScrollRect::OnScroll(Ref<EventSystems::PointerEventData> data)
    {
        if (!IsActive())
            return;
        EnsureLayoutHasRebuilt();
        UpdateBounds();
        Vector2 delta = data->get_scrollDelta();
        delta.y = -delta.y;
        if (m_Vertical && !m_Horizontal)
        {
            if (Mathf::Abs(delta.x) > Mathf::Abs(delta.y))
                delta.y = delta.x;
            delta.x = 0.0f;
        }
        if (m_Horizontal && !m_Vertical)
        {
            if (Mathf::Abs(delta.y) > Mathf::Abs(delta.x))
                delta.x = delta.y;
            delta.y = 0.0f;
        }
        Vector2 position = m_Content->get_anchoredPosition();
        position = position + delta * m_ScrollSensitivity;
        if (m_MovementType == MovementType::Clamped)
            position = position + CalculateOffset(position - m_Content->get_anchoredPosition());
        SetContentAnchoredPosition(position);
        UpdateBounds();
    }

    void ScrollRect::SetContentAnchoredPosition(Vector2 position)
    {
        const Vector2 current = m_Content->get_anchoredPosition();
        if (!m_Horizontal)
            position.x = current.x;
        if (!m_Vertical)
            position.y = current.y;
        if (position != current)
        {
            m_Content->set_anchoredPosition(position);
            UpdateBounds();
        }
    }

    // [SECTION] The frame
    void ScrollRect::LateUpdate()
    {
        if (!Object::op_Implicit(m_Content))
            return;
        EnsureLayoutHasRebuilt();
        UpdateScrollbarVisibility();
        UpdateBounds();
        const float deltaTime = Time::get_unscaledDeltaTime();
        const Vector2 offset = CalculateOffset(Vector2::get_zero());
        if (!m_Dragging && (offset != Vector2::get_zero() || m_Velocity != Vector2::get_zero()))
        {
            Vector2 position = m_Content->get_anchoredPosition();
            for (int32_t axis = 0; axis < 2; ++axis)
            {
                if (m_MovementType == MovementType::Elastic && offset.get_Item(axis) != 0.0f)
                {
                    float speed = m_Velocity.get_Item(axis);
                    position.set_Item(axis, Mathf::SmoothDamp(m_Content->get_anchoredPosition().get_Item(axis),
                                                              m_Content->get_anchoredPosition().get_Item(axis) + offset.get_Item(axis), speed,
                                                              m_Elasticity, std::numeric_limits<float>::infinity(), deltaTime));
                    if (Mathf::Abs(speed) < 1.0f)
                        speed = 0.0f;
                    m_Velocity.set_Item(axis, speed);
                }
                else if (m_Inertia)
                {
                    float speed = m_Velocity.get_Item(axis) * Mathf::Pow(m_DecelerationRate, deltaTime);
                    if (Mathf::Abs(speed) < 1.0f)
                        speed = 0.0f;
                    m_Velocity.set_Item(axis, speed);
                    position.set_Item(axis, position.get_Item(axis) + speed * deltaTime);
                }
                else
                {
                    m_Velocity.set_Item(axis, 0.0f);
                }
            }
            if (m_Velocity != Vector2::get_zero())
            {
                if (m_MovementType == MovementType::Clamped)
                    position = position + CalculateOffset(position - m_Content->get_anchoredPosition());
                SetContentAnchoredPosition(position);
            }
        }
        // A frame of no duration (the first, a paused host) has no speed to measure: dividing
        // by it would make the velocity, and the content's position on release, NaN.
        if (m_Dragging && m_Inertia && deltaTime > 0.0f)
        {
            const Vector2 newVelocity = (m_Content->get_anchoredPosition() - m_PrevPosition) / deltaTime;
            const float t = deltaTime * 10.0f;
            m_Velocity = Vector2(Mathf::Lerp(m_Velocity.x, newVelocity.x, t), Mathf::Lerp(m_Velocity.y, newVelocity.y, t));
        }
        if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds || m_Content->get_anchoredPosition() != m_PrevPosition)
        {
            UpdateScrollbars(offset);
            m_OnValueChanged->Invoke(get_normalizedPosition());
            UpdatePrevData();
        }
    }

    void ScrollRect::UpdatePrevData()
    {
        m_PrevPosition = Object::op_Equality(m_Content, nullptr) ? Vector2::get_zero() : m_Content->get_anchoredPosition();
        m_PrevViewBounds = m_ViewBounds;
        m_PrevContentBounds = m_ContentBounds;
    }

    // The bars' values call back SetHorizontal/VerticalNormalizedPosition, which then moves nothing.
    void ScrollRect::UpdateScrollbars(Vector2 offset)
    {
        if (Object::op_Implicit(m_HorizontalScrollbar))
        {
            const float contentWidth = m_ContentBounds.get_size().x;
            m_HorizontalScrollbar->set_size(contentWidth > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().x - Mathf::Abs(offset.x)) / contentWidth)
                                                                : 1.0f);
            m_HorizontalScrollbar->set_value(get_horizontalNormalizedPosition());
        }
        if (Object::op_Implicit(m_VerticalScrollbar))
        {
            const float contentHeight = m_ContentBounds.get_size().y;
            m_VerticalScrollbar->set_size(contentHeight > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().y - Mathf::Abs(offset.y)) / contentHeight)
                                                               : 1.0f);
            m_VerticalScrollbar->set_value(get_verticalNormalizedPosition());
        }
    }

    // [SECTION] Scroll bars and the view's layout
    bool ScrollRect::get_hScrollingNeeded()
    {
        if (Application::get_isPlaying())
            return m_ContentBounds.get_size().x > m_ViewBounds.get_size().x + 0.01f;
        return true;
    }

    bool ScrollRect::get_vScrollingNeeded()
    {
        if (Application::get_isPlaying())
            return m_ContentBounds.get_size().y > m_ViewBounds.get_size().y + 0.01f;
        return true;
    }

    void ScrollRect::UpdateScrollbarVisibility()
    {
        UpdateOneScrollbarVisibility(get_vScrollingNeeded(), m_Vertical, m_VerticalScrollbarVisibility, m_VerticalScrollbar);
        UpdateOneScrollbarVisibility(get_hScrollingNeeded(), m_Horizontal, m_HorizontalScrollbarVisibility, m_HorizontalScrollbar);
    }

    void ScrollRect::UpdateOneScrollbarVisibility(bool xScrollingNeeded, bool xAxisEnabled, ScrollbarVisibility scrollbarVisibility,
                                                  Ref<Scrollbar> scrollbar)
    {
        if (!Object::op_Implicit(scrollbar))
            return;
        const bool active = scrollbarVisibility == ScrollbarVisibility::Permanent ? xAxisEnabled : xScrollingNeeded;
        Ref<GameObject> go = scrollbar->get_gameObject();
        if (go->get_activeSelf() != active)
            go->SetActive(active);
    }

    void ScrollRect::SetLayoutHorizontal()
    {
        m_Tracker.Clear();
        Ref<RectTransform> view = get_viewRect();
        if (m_HSliderExpand || m_VSliderExpand)
        {
            m_Tracker.Add(Ref<Object>(this), view, (DrivenTransformProperties)kViewDriven);
            view->set_anchorMin(Vector2::get_zero());
            view->set_anchorMax(Vector2::get_one());
            view->set_sizeDelta(Vector2::get_zero());
            view->set_anchoredPosition(Vector2::get_zero());
            LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
            m_ViewBounds = BoxOf(view->get_rect());
            m_ContentBounds = GetBounds();
        }
        if (m_VSliderExpand && get_vScrollingNeeded())
        {
            view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
            LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
            m_ViewBounds = BoxOf(view->get_rect());
            m_ContentBounds = GetBounds();
        }
        if (m_HSliderExpand && get_hScrollingNeeded())
        {
            view->set_sizeDelta(Vector2(view->get_sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)));
            m_ViewBounds = BoxOf(view->get_rect());
            m_ContentBounds = GetBounds();
        }
        // The horizontal bar's room may have made vertical scrolling needed after all.
        if (m_VSliderExpand && get_vScrollingNeeded() && view->get_sizeDelta().x == 0.0f && view->get_sizeDelta().y < 0.0f)
            view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
    }

    void ScrollRect::SetLayoutVertical()
    {
        UpdateScrollbarLayout();
        Ref<RectTransform> view = get_viewRect();
        m_ViewBounds = BoxOf(view->get_rect());
        m_ContentBounds = GetBounds();
    }

    void ScrollRect::UpdateScrollbarLayout()
    {
        if (m_VSliderExpand && Object::op_Implicit(m_HorizontalScrollbar))
        {
            m_Tracker.Add(Ref<Object>(this), m_HorizontalScrollbarRect, (DrivenTransformProperties)(kAnchorMinX | kAnchorMaxX | kSizeDeltaX | kAnchoredPositionX));
            m_HorizontalScrollbarRect->set_anchorMin(Vector2(0.0f, m_HorizontalScrollbarRect->get_anchorMin().y));
            m_HorizontalScrollbarRect->set_anchorMax(Vector2(1.0f, m_HorizontalScrollbarRect->get_anchorMax().y));
            m_HorizontalScrollbarRect->set_anchoredPosition(Vector2(0.0f, m_HorizontalScrollbarRect->get_anchoredPosition().y));
            const float width = get_vScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0.0f;
            m_HorizontalScrollbarRect->set_sizeDelta(Vector2(width, m_HorizontalScrollbarRect->get_sizeDelta().y));
        }
        if (m_HSliderExpand && Object::op_Implicit(m_VerticalScrollbar))
        {
            m_Tracker.Add(Ref<Object>(this), m_VerticalScrollbarRect, (DrivenTransformProperties)(kAnchorMinY | kAnchorMaxY | kSizeDeltaY | kAnchoredPositionY));
            m_VerticalScrollbarRect->set_anchorMin(Vector2(m_VerticalScrollbarRect->get_anchorMin().x, 0.0f));
            m_VerticalScrollbarRect->set_anchorMax(Vector2(m_VerticalScrollbarRect->get_anchorMax().x, 1.0f));
            m_VerticalScrollbarRect->set_anchoredPosition(Vector2(m_VerticalScrollbarRect->get_anchoredPosition().x, 0.0f));
            const float height = get_hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0.0f;
            m_VerticalScrollbarRect->set_sizeDelta(Vector2(m_VerticalScrollbarRect->get_sizeDelta().x, height));
        }
    }

    // [SECTION] Bounds
    void ScrollRect::UpdateBounds()
    {
        const Rect view = get_viewRect()->get_rect();
        m_ViewBounds = BoxOf(view);
        m_ContentBounds = GetBounds();
        if (Object::op_Equality(m_Content, nullptr))
            return;
        Vector3 contentSize = m_ContentBounds.get_size();
        Vector3 contentPos = m_ContentBounds.get_center();
        AdjustBounds(m_ViewBounds, m_Content->get_pivot(), contentSize, contentPos);
        m_ContentBounds.set_size(contentSize);
        m_ContentBounds.set_center(contentPos);
    }

    void ScrollRect::AdjustBounds(const Bounds& viewBounds, Vector2 contentPivot, Vector3& contentSize, Vector3& contentPos)
    {
        const Vector3 excess = viewBounds.get_size() - contentSize;
        if (excess.x > 0.0f)
        {
            contentPos.x -= excess.x * (contentPivot.x - 0.5f);
            contentSize.x = viewBounds.get_size().x;
        }
        if (excess.y > 0.0f)
        {
            contentPos.y -= excess.y * (contentPivot.y - 0.5f);
            contentSize.y = viewBounds.get_size().y;
        }
    }

    // The content's corners in the view's space; the corner array is reused.
    Bounds ScrollRect::GetBounds()
    {
        if (Object::op_Equality(m_Content, nullptr))
            return Bounds();
        m_Content->GetWorldCorners(m_Corners);
        const Matrix4x4 viewWorldToLocalMatrix = get_viewRect()->get_worldToLocalMatrix();
        Vector3 vMin(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        Vector3 vMax(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
        for (int32_t j = 0; j < 4; ++j)
        {
            const Vector3 v = viewWorldToLocalMatrix.TransformPointAffine(m_Corners->at(j));
            vMin = Vector3::Min(v, vMin);
            vMax = Vector3::Max(v, vMax);
        }
        Bounds bounds(vMin, Vector3::get_zero());
        bounds.Encapsulate(vMax);
        return bounds;
    }

    Vector2 ScrollRect::CalculateOffset(Vector2 delta)
    {
        return InternalCalculateOffset(m_ViewBounds, m_ContentBounds, m_Horizontal, m_Vertical, m_MovementType, delta);
    }

    Vector2 ScrollRect::InternalCalculateOffset(const Bounds& viewBounds, const Bounds& contentBounds, bool horizontal, bool vertical,
                                                MovementType movementType, Vector2 delta)
    {
        Vector2 offset = Vector2::get_zero();
        if (movementType == MovementType::Unrestricted)
            return offset;
        Vector2 min(contentBounds.get_min().x, contentBounds.get_min().y);
        Vector2 max(contentBounds.get_max().x, contentBounds.get_max().y);
        if (horizontal)
        {
            min.x += delta.x;
            max.x += delta.x;
            if (min.x > viewBounds.get_min().x)
                offset.x = viewBounds.get_min().x - min.x;
            else if (max.x < viewBounds.get_max().x)
                offset.x = viewBounds.get_max().x - max.x;
        }
        if (vertical)
        {
            min.y += delta.y;
            max.y += delta.y;
            if (max.y < viewBounds.get_max().y)
                offset.y = viewBounds.get_max().y - max.y;
            else if (min.y > viewBounds.get_min().y)
                offset.y = viewBounds.get_min().y - min.y;
        }
        return offset;
    }

    float ScrollRect::RubberDelta(float overStretching, float viewSize)
    {
        return (1.0f - 1.0f / (Mathf::Abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretching);
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::ScrollRect::MovementType, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::ScrollRect::ScrollbarVisibility, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER(MorvaEngine::UI::ScrollRect::ScrollRectEvent, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(MorvaEngine::UI::ScrollRect, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Scroll Rect", 37);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    QUORAX_FIELD(m_Content, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Horizontal, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Vertical, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_MovementType, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Elasticity, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Inertia, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_DecelerationRate, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ScrollSensitivity, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Viewport, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_HorizontalScrollbar, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_VerticalScrollbar, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_HorizontalScrollbarVisibility, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_VerticalScrollbarVisibility, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_HorizontalScrollbarSpacing, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_VerticalScrollbarSpacing, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_OnValueChanged, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_PointerStartLocalCursor, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ContentStartPosition, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ViewRect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ContentBounds, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ViewBounds, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Velocity, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Dragging, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_PrevPosition, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_PrevContentBounds, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_PrevViewBounds, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_HasRebuiltLayout, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_HSliderExpand, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_VSliderExpand, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_HSliderHeight, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_VSliderWidth, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Rect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_HorizontalScrollbarRect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_VerticalScrollbarRect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Tracker, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Corners, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_content);
    QUORAX_METHOD(set_content);
    QUORAX_METHOD(get_horizontal);
    QUORAX_METHOD(set_horizontal);
    QUORAX_METHOD(get_vertical);
    QUORAX_METHOD(set_vertical);
    QUORAX_METHOD(get_movementType);
    QUORAX_METHOD(set_movementType);
    QUORAX_METHOD(get_elasticity);
    QUORAX_METHOD(set_elasticity);
    QUORAX_METHOD(get_inertia);
    QUORAX_METHOD(set_inertia);
    QUORAX_METHOD(get_decelerationRate);
    QUORAX_METHOD(set_decelerationRate);
    QUORAX_METHOD(get_scrollSensitivity);
    QUORAX_METHOD(set_scrollSensitivity);
    QUORAX_METHOD(get_viewport);
    QUORAX_METHOD(set_viewport);
    QUORAX_METHOD(get_horizontalScrollbar);
    QUORAX_METHOD(set_horizontalScrollbar);
    QUORAX_METHOD(get_verticalScrollbar);
    QUORAX_METHOD(set_verticalScrollbar);
    QUORAX_METHOD(get_horizontalScrollbarVisibility);
    QUORAX_METHOD(set_horizontalScrollbarVisibility);
    QUORAX_METHOD(get_verticalScrollbarVisibility);
    QUORAX_METHOD(set_verticalScrollbarVisibility);
    QUORAX_METHOD(get_horizontalScrollbarSpacing);
    QUORAX_METHOD(set_horizontalScrollbarSpacing);
    QUORAX_METHOD(get_verticalScrollbarSpacing);
    QUORAX_METHOD(set_verticalScrollbarSpacing);
    QUORAX_METHOD(get_onValueChanged);
    QUORAX_METHOD(set_onValueChanged);
    QUORAX_METHOD(get_velocity);
    QUORAX_METHOD(set_velocity);
    QUORAX_METHOD(get_normalizedPosition);
    QUORAX_METHOD(set_normalizedPosition);
    QUORAX_METHOD(get_horizontalNormalizedPosition);
    QUORAX_METHOD(set_horizontalNormalizedPosition);
    QUORAX_METHOD(get_verticalNormalizedPosition);
    QUORAX_METHOD(set_verticalNormalizedPosition);
    QUORAX_METHOD(StopMovement);
    QUORAX_METHOD(IsActive);
    QUORAX_METHOD(Rebuild);
    QUORAX_METHOD(LayoutComplete);
    QUORAX_METHOD(GraphicUpdateComplete);
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(get_minWidth);
    QUORAX_METHOD(get_preferredWidth);
    QUORAX_METHOD(get_flexibleWidth);
    QUORAX_METHOD(get_minHeight);
    QUORAX_METHOD(get_preferredHeight);
    QUORAX_METHOD(get_flexibleHeight);
    QUORAX_METHOD(get_layoutPriority);
    QUORAX_METHOD(SetLayoutHorizontal);
    QUORAX_METHOD(SetLayoutVertical);
    QUORAX_METHOD(OnInitializePotentialDrag);
    QUORAX_METHOD(OnBeginDrag);
    QUORAX_METHOD(OnEndDrag);
    QUORAX_METHOD(OnDrag);
    QUORAX_METHOD(OnScroll);
    QUORAX_METHOD(get_viewRect, QUORAX_PROTECTED);
    QUORAX_METHOD(get_rectTransform, QUORAX_PROTECTED);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnRectTransformDimensionsChange, QUORAX_PROTECTED);
    QUORAX_METHOD(LateUpdate, QUORAX_PROTECTED);
    QUORAX_METHOD(SetContentAnchoredPosition, QUORAX_PROTECTED);
    QUORAX_METHOD(SetNormalizedPosition, QUORAX_PROTECTED);
    QUORAX_METHOD(SetHorizontalNormalizedPosition, QUORAX_PROTECTED);
    QUORAX_METHOD(SetVerticalNormalizedPosition, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdatePrevData, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdateBounds, QUORAX_PROTECTED);
    QUORAX_METHOD(SetDirty, QUORAX_PROTECTED);
    QUORAX_METHOD(SetDirtyCaching, QUORAX_PROTECTED);
    QUORAX_METHOD(get_hScrollingNeeded, QUORAX_PRIVATE);
    QUORAX_METHOD(get_vScrollingNeeded, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateCachedData, QUORAX_PRIVATE);
    QUORAX_METHOD(EnsureLayoutHasRebuilt, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateScrollbars, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateScrollbarVisibility, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateScrollbarLayout, QUORAX_PRIVATE);
    QUORAX_METHOD(CalculateOffset, QUORAX_PRIVATE);
    QUORAX_METHOD(GetBounds, QUORAX_PRIVATE);
    QUORAX_METHOD(RubberDelta, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateOneScrollbarVisibility, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::ScrollRect::MovementType);
    QUORAX_NESTED(MorvaEngine::UI::ScrollRect::ScrollbarVisibility);
    QUORAX_NESTED(MorvaEngine::UI::ScrollRect::ScrollRectEvent);
}
