/*
 * Declares a component that plays several parts at once: pointer handler, canvas element, layout
 * element and layout controller. Pointer handlers and LateUpdate share the velocity, the drag flag
 * and the bounds kept in the private fields, so a change to one of these fields touches both input
 * and per-frame code. The four named setters for a normalised position all end in the virtual
 * SetNormalizedPosition, told apart by an axis number. The layout element part is answered here
 * with constants and empty bodies.
 */
#pragma once
// [SECTION] MorvaEngine.UI.ScrollRect: the scroll view. It moves its content rect inside a
// viewport (its own rect when none is set) by dragging, by the wheel and by its two scroll
// bars. Unrestricted content moves freely; elastic content may be pulled past an edge against
// a growing resistance and springs back within about elasticity seconds; clamped content stops
// at the edges. Released content keeps its speed with inertia, losing all but
// decelerationRate of it each second; a speed under 1 unit a second stops. The bars may hide
// when the content fits, and with AutoHideAndExpandViewport the view gives up room to a bar
// only while that bar is needed.
//   scroll->set_content(list);  scroll->set_verticalScrollbar(bar);
//   scroll->get_onValueChanged()->AddListener(MorvaAction<Vector2>::Bind<&Panel::OnScrolled>(panel));
// Without content the scroll view is inactive: no events, no late update. A frame of no
// duration leaves the drag speed as it was. Main thread only.

#include "Managed/Api/Components/RectTransformDriverTracker.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/Api/Math/Bounds.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"

namespace MorvaEngine::UI
{
    // A forward declaration is enough, because this header only names Ref<Scrollbar>. Code that
    // calls a member of the bar has to include Scrollbar.h itself.
    class Scrollbar;

    class ScrollRect : public EventSystems::UIBehaviour
    {
        // The interfaces listed here are matched by the groups of virtual methods below: four for
        // dragging, one for the wheel, then the canvas and layout roles. Dropping one from either
        // place leaves the two out of step.
        QUORAX_CLASS(ScrollRect, "MorvaEngine.UI", "ScrollRect", EventSystems::UIBehaviour, EventSystems::IInitializePotentialDragHandler,
                     EventSystems::IBeginDragHandler, EventSystems::IEndDragHandler, EventSystems::IDragHandler, EventSystems::IScrollHandler,
                     ICanvasElement, ILayoutElement, ILayoutGroup)

    public:
        // The numbers are written out, so inserting or reordering a member cannot silently change
        // what an already kept integer means.
        enum class MovementType : int32_t
        {
            Unrestricted = 0,
            Elastic = 1,
            Clamped = 2,
        };
        friend QUORAX_ENUM(MovementType, "MorvaEngine.UI", "MovementType")
        enum class ScrollbarVisibility : int32_t
        {
            // Each bar has its own setting, so one may hide while the other stays.
            Permanent = 0,
            AutoHide = 1,
            AutoHideAndExpandViewport = 2,
        };
        friend QUORAX_ENUM(ScrollbarVisibility, "MorvaEngine.UI", "ScrollbarVisibility")

        class ScrollRectEvent final : public Events::MorvaEvent<Vector2>
        {
            // The argument is a Vector2, so a listener gets both axes in a single call.
            QUORAX_CLASS(ScrollRectEvent, "MorvaEngine.UI", "ScrollRectEvent", Events::MorvaEvent<Vector2>)

        public:
            ScrollRectEvent() { RefreshEventTypeName(); }
        };

        ScrollRect();

        Ref<RectTransform> get_content() { return m_Content; }
        // Stores the reference and nothing more: the bounds, the velocity and the drag start
        // position still hold what they held for the former content when this returns.
        void set_content(Ref<RectTransform> value) { m_Content = value; }
        bool get_horizontal() { return m_Horizontal; }
        void set_horizontal(bool value) { m_Horizontal = value; }
        bool get_vertical() { return m_Vertical; }
        void set_vertical(bool value) { m_Vertical = value; }
        MovementType get_movementType() { return m_MovementType; }
        // Only the mode changes here; the content is not moved by this call, even if it lies past
        // an edge when the mode becomes Clamped.
        void set_movementType(MovementType value) { m_MovementType = value; }
        float get_elasticity() { return m_Elasticity; }
        // Kept as given, with no range check. It is a time in seconds, so a larger value means a
        // slower return.
        void set_elasticity(float value) { m_Elasticity = value; }
        bool get_inertia() { return m_Inertia; }
        void set_inertia(bool value) { m_Inertia = value; }
        float get_decelerationRate() { return m_DecelerationRate; }
        // The share of the speed that is left after a second, not the share lost: with 0.25, a
        // speed of 100 units a second is 25 after one second and 6.25 after two. The value is
        // stored without clamping.
        void set_decelerationRate(float value) { m_DecelerationRate = value; }
        float get_scrollSensitivity() { return m_ScrollSensitivity; }
        void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
        Ref<RectTransform> get_viewport() { return m_Viewport; }
        void set_viewport(Ref<RectTransform> value);
        Ref<Scrollbar> get_horizontalScrollbar() { return m_HorizontalScrollbar; }
        void set_horizontalScrollbar(Ref<Scrollbar> value);
        Ref<Scrollbar> get_verticalScrollbar() { return m_VerticalScrollbar; }
        void set_verticalScrollbar(Ref<Scrollbar> value);
        ScrollbarVisibility get_horizontalScrollbarVisibility() { return m_HorizontalScrollbarVisibility; }
        void set_horizontalScrollbarVisibility(ScrollbarVisibility value);
        ScrollbarVisibility get_verticalScrollbarVisibility() { return m_VerticalScrollbarVisibility; }
        void set_verticalScrollbarVisibility(ScrollbarVisibility value);
        float get_horizontalScrollbarSpacing() { return m_HorizontalScrollbarSpacing; }
        void set_horizontalScrollbarSpacing(float value);
        float get_verticalScrollbarSpacing() { return m_VerticalScrollbarSpacing; }
        void set_verticalScrollbarSpacing(float value);
        Ref<ScrollRectEvent> get_onValueChanged() { return m_OnValueChanged; }
        // Replaces the whole event object. Listeners added to the former one stay with it and are
        // not carried over.
        void set_onValueChanged(Ref<ScrollRectEvent> value) { m_OnValueChanged = value; }
        Vector2 get_velocity() { return m_Velocity; }
        // In units a second, one component for each axis. The value is overwritten, not added to.
        void set_velocity(Vector2 value) { m_Velocity = value; }
        Vector2 get_normalizedPosition();
        void set_normalizedPosition(Vector2 value);
        float get_horizontalNormalizedPosition();
        // Axis 0 is horizontal and axis 1 is vertical, here and in the other callers of
        // SetNormalizedPosition. The value is passed on unclamped.
        void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
        float get_verticalNormalizedPosition();
        void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

        // Clears the speed alone. The content stays where it is and m_Dragging is not reset, so
        // this does not end a drag.
        void StopMovement() { m_Velocity = Vector2::get_zero(); }
        bool IsActive() override;

        // The canvas element: the pre-layout step caches the bars, the post-layout step places them.
        virtual void Rebuild(CanvasUpdate executing);
        // Both completion callbacks are empty, since the canvas work is done in Rebuild.
        virtual void LayoutComplete() {}
        virtual void GraphicUpdateComplete() {}

        // The layout element: the scroll view asks for no size.
        virtual void CalculateLayoutInputHorizontal() {}
        // The sizes below are constants, so neither axis has anything to compute beforehand.
        virtual void CalculateLayoutInputVertical() {}
        // A size of 0 would itself be a request; -1 stands for having none.
        virtual float get_minWidth() { return -1.0f; }
        virtual float get_preferredWidth() { return -1.0f; }
        virtual float get_flexibleWidth() { return -1.0f; }
        virtual float get_minHeight() { return -1.0f; }
        virtual float get_preferredHeight() { return -1.0f; }
        virtual float get_flexibleHeight() { return -1.0f; }
        virtual int32_t get_layoutPriority() { return -1; }
        // The layout controller: the view makes room for the bars that need it.
        virtual void SetLayoutHorizontal();
        virtual void SetLayoutVertical();

        virtual void OnInitializePotentialDrag(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnBeginDrag(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnEndDrag(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnDrag(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnScroll(Ref<EventSystems::PointerEventData> data);

    protected:
        Ref<RectTransform> get_viewRect();
        Ref<RectTransform> get_rectTransform();
        void OnEnable() override;
        void OnDisable() override;
        void OnRectTransformDimensionsChange() override;
        virtual void LateUpdate();
        virtual void SetContentAnchoredPosition(Vector2 position);
        virtual void SetNormalizedPosition(float value, int32_t axis);
        // Protected twins of the public setters with the same axis numbers. An override of
        // SetNormalizedPosition therefore covers all four.
        void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
        void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
        void UpdatePrevData();
        void UpdateBounds();
        void SetDirty();
        void SetDirtyCaching();

    private:
        bool get_hScrollingNeeded();
        bool get_vScrollingNeeded();
        void UpdateCachedData();
        void EnsureLayoutHasRebuilt();
        void UpdateScrollbars(Vector2 offset);
        void UpdateScrollbarVisibility();
        void UpdateScrollbarLayout();
        Vector2 CalculateOffset(Vector2 delta);
        Bounds GetBounds();
        // Being static, it cannot read the view's fields. It takes plain floats, so the two axes
        // need a call each.
        static float RubberDelta(float overStretching, float viewSize);
        static void UpdateOneScrollbarVisibility(bool xScrollingNeeded, bool xAxisEnabled, ScrollbarVisibility scrollbarVisibility,
                                                 Ref<Scrollbar> scrollbar);
        // The last two parameters are non-const references, so the caller's own size and position
        // can be changed; they must hold the current values on entry.
        static void AdjustBounds(const Bounds& viewBounds, Vector2 contentPivot, Vector3& contentSize, Vector3& contentPos);
        // Bounds, axis switches and movement type come in as arguments, whereas CalculateOffset
        // takes just the delta and has the object's fields to draw on.
        static Vector2 InternalCalculateOffset(const Bounds& viewBounds, const Bounds& contentBounds, bool horizontal, bool vertical,
                                               MovementType movementType, Vector2 delta);

        // The fields down to m_OnValueChanged back the public properties. Those after it are
        // working state without a public accessor, apart from m_Velocity.
        Ref<RectTransform> m_Content;
        // The plain bool, float and enum fields get no value from their declarations, so a new one
        // has to be given its start value in the constructor.
        bool m_Horizontal;
        bool m_Vertical;
        MovementType m_MovementType;
        float m_Elasticity;
        bool m_Inertia;
        float m_DecelerationRate;
        float m_ScrollSensitivity;
        Ref<RectTransform> m_Viewport;
        Ref<Scrollbar> m_HorizontalScrollbar;
        Ref<Scrollbar> m_VerticalScrollbar;
        ScrollbarVisibility m_HorizontalScrollbarVisibility;
        ScrollbarVisibility m_VerticalScrollbarVisibility;
        float m_HorizontalScrollbarSpacing;
        float m_VerticalScrollbarSpacing;
        Ref<ScrollRectEvent> m_OnValueChanged;
        Vector2 m_PointerStartLocalCursor;
        Vector2 m_ContentStartPosition;
        Ref<RectTransform> m_ViewRect;
        Bounds m_ContentBounds;
        Bounds m_ViewBounds;
        Vector2 m_Velocity;
        bool m_Dragging;
        Vector2 m_PrevPosition;
        Bounds m_PrevContentBounds;
        Bounds m_PrevViewBounds;
        bool m_HasRebuiltLayout;
        bool m_HSliderExpand;
        bool m_VSliderExpand;
        float m_HSliderHeight;
        float m_VSliderWidth;
        Ref<RectTransform> m_Rect;
        Ref<RectTransform> m_HorizontalScrollbarRect;
        Ref<RectTransform> m_VerticalScrollbarRect;
        // Held by value rather than through a Ref, so it lives exactly as long as the scroll view.
        RectTransformDriverTracker m_Tracker;
        Ref<Array<Vector3>> m_Corners;
    };
}
