#pragma once
// [SECTION] MorvaEngine.UI.AspectRatioFitter and MorvaEngine.UI.ContentSizeFitter: components
// that size their own rect transform. The aspect ratio fitter applies its ratio at once (on
// enable, on a property change, on every dimension change); the content size fitter only
// asks for a layout pass, in which the rebuilder calls its SetLayoutHorizontal/Vertical and it
// takes the minimum or preferred size LayoutUtility reports. Both declare what they drive to
// a tracker that does nothing at run time. Main thread only.

#include "Managed/Api/Components/RectTransformDriverTracker.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"

namespace MorvaEngine::UI
{
    class AspectRatioFitter : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(AspectRatioFitter, "MorvaEngine.UI", "AspectRatioFitter", EventSystems::UIBehaviour, ILayoutSelfController)

    public:
        enum class AspectMode : int32_t
        {
            None = 0,
            WidthControlsHeight = 1,
            HeightControlsWidth = 2,
            FitInParent = 3,
            EnvelopeParent = 4,
        };
        friend QUORAX_ENUM(AspectMode, "MorvaEngine.UI", "AspectMode")

        AspectRatioFitter() : m_AspectRatio(1.0f) {}

        AspectMode get_aspectMode() { return m_AspectMode; }
        void set_aspectMode(AspectMode value);
        float get_aspectRatio() { return m_AspectRatio; }
        void set_aspectRatio(float value);
        Ref<RectTransform> get_rectTransform();
        virtual void SetLayoutHorizontal() {}
        virtual void SetLayoutVertical() {}

    protected:
        void OnEnable() override { UpdateRect(); }
        void OnDisable() override;
        void OnRectTransformDimensionsChange() override { UpdateRect(); }

    private:
        void UpdateRect();
        float GetSizeDeltaToProduceSize(float size, int32_t axis);
        Vector2 GetParentSize();

        AspectMode m_AspectMode;
        float m_AspectRatio;
        Ref<RectTransform> m_Rect;
        RectTransformDriverTracker m_Tracker;
    };

    class ContentSizeFitter : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(ContentSizeFitter, "MorvaEngine.UI", "ContentSizeFitter", EventSystems::UIBehaviour, ILayoutSelfController)

    public:
        enum class FitMode : int32_t
        {
            Unconstrained = 0,
            MinSize = 1,
            PreferredSize = 2,
        };
        friend QUORAX_ENUM(FitMode, "MorvaEngine.UI", "FitMode")

        ContentSizeFitter() {}

        FitMode get_horizontalFit() { return m_HorizontalFit; }
        void set_horizontalFit(FitMode value);
        FitMode get_verticalFit() { return m_VerticalFit; }
        void set_verticalFit(FitMode value);
        Ref<RectTransform> get_rectTransform();
        virtual void SetLayoutHorizontal();
        virtual void SetLayoutVertical();

    protected:
        void OnEnable() override { SetDirty(); }
        void OnDisable() override;
        void OnRectTransformDimensionsChange() override { SetDirty(); }
        void SetDirty();

    private:
        void HandleSelfFittingAlongAxis(int32_t axis);

        FitMode m_HorizontalFit;
        FitMode m_VerticalFit;
        Ref<RectTransform> m_Rect;
        RectTransformDriverTracker m_Tracker;
    };
}
